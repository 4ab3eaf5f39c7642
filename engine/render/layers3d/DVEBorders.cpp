// The layer renderer's source preparation (border, crop, flip) and the
// drawing of single faces for the cube and the page turn.
#include "DVE.h"
#include "DVEParams.h"
#include "image/BandedImageOps.h"
#include "image/BlurAlpha.h"
#include "image/FlatLight.h"
#include "image/ImageCompositing.h"
#include "image/OffsetPixMaps.h"
#include "image/PixMapMix.h"
#include "image/WorkImage.h"
#include "render/resampling/Flipper.h"

#include <cmath>
#include <limits>

// Builds the bordered, cropped or flipped source and draws single faces from it. PrepareBorder
// makes a larger image with the border behind the source and rewrites the key frame's crop to fit
// that image, so later crop reads depend on having passed through it. DrawFrame puts the edge
// blend into its source, then picks a plain copy, a distortion or a straight composite;
// DrawFaceShadow draws the matching shadow. Both rely on fSourceHasAlpha and fFaceFlip, which must
// be set beforehand.
ZKT_BEGIN_NAMESPACE

using namespace dveparams;

namespace {

// A percentage as a channel value of the build.
EngineChannel OpacityChannel(float percent) {
#if ZKT_IS_16BIT
    // The factor is slightly over 327.68 so that 100 percent gives 32768.5 and truncates to
    // exactly full, 32768.
    return EngineChannel(std::trunc(percent * 327.685f));
#else
    // 100 percent gives 255.5 and truncates to 255; 50 percent gives 127.
    return EngineChannel(std::trunc(percent * 2.555f));
#endif
}

// The limits are tested before the cast because converting an out-of-range floating value to an
// integer is undefined.
SInt32 SaturateToSInt32(long double v) {
    if (v >= (long double)std::numeric_limits<SInt32>::max())
        return std::numeric_limits<SInt32>::max();
    if (v <= (long double)std::numeric_limits<SInt32>::min())
        return std::numeric_limits<SInt32>::min();
    return SInt32(v);
}

// Mode 0 softens both border and source, 1 the border alone, 2 the source alone; other modes
// soften neither.
bool SoftensBorder(UInt8 mode) {
    return mode == 0 || mode == 1;
}
bool SoftensSource(UInt8 mode) {
    return mode == 0 || mode == 2;
}

} // namespace

SInt32 DVE::ComputeBorderPixelsH() {
    // The width is a fraction of the frame: 0.01 of 640 is 6.4, which takes 7 whole pixels.
    return SInt32(std::ceil(FrameWidth() * GetParam(kBorderWidth)));
}

SInt32 DVE::ComputeBorderPixelsV() {
    const float f = GetFieldRendering() ? 1.0f : 0.0f;
    // Based on the frame's width, not its height, so the border is equally thick both ways. Field
    // rendering halves the lines: 6.4 becomes 3.2, hence 4 pixels.
    return SInt32(std::ceil(FrameWidth() * GetParam(kBorderWidth) / (f + 1.0f)));
}

float DVE::ComputeBorderSubPixelH() {
    const float h = FrameWidth() * GetParam(kBorderWidth);
    // The part of the outermost pixel the border covers, 0.4 for 6.4; a border of whole pixels
    // gives 0, not 1.
    return h - std::floor(h);
}

float DVE::ComputeBorderSubPixelV() {
    const float f = GetFieldRendering() ? 1.0f : 0.0f;
    const float v = FrameWidth() * GetParam(kBorderWidth) / (f + 1.0f);
    return v - std::floor(v);
}

// Corners run top left, top right, bottom right, bottom left. The remaining coordinates are copied
// from those moved first, so the input must be an upright rectangle.
void DVE::SetPolyToBorder(Vector2* poly) {
    const float h = float(ComputeBorderPixelsH()), v = float(ComputeBorderPixelsV());
    poly[0].y -= v;
    poly[0].x -= h;
    poly[1].x += h;
    poly[1].y = poly[0].y;
    poly[2].x = poly[1].x;
    poly[2].y += v;
    poly[3].x = poly[0].x;
    poly[3].y = poly[2].y;
}

void DVE::SetRectToBorder(ShortRect& r) {
    // Both borders go on the far side because the origin stays: a 100 pixel box with a 7 pixel
    // border becomes 114, and the source has to be shifted by 7 to sit in the middle.
    r.right = SInt16(r.right + 2 * ComputeBorderPixelsH());
    r.bottom = SInt16(r.bottom + 2 * ComputeBorderPixelsV());
}

void DVE::SetRectToBorder(FloatRect& r) {
    r.right += 2.0f * float(ComputeBorderPixelsH());
    r.bottom += 2.0f * float(ComputeBorderPixelsV());
}

bool DVE::HasCrop() {
    return GetParam(kCropLeft) != 0.0f || GetParam(kCropRight) != 0.0f ||
           GetParam(kCropTop) != 0.0f || GetParam(kCropBottom) != 0.0f;
}

void DVE::FlipSource(const PixWorld& src, const PixWorld& dst, FaceFlip flip) {
    if (flip == eFaceFlipNone) {
        src.CopyTo(dst, nullptr);
        return;
    }
    // An unknown flip leaves dst untouched, as does a flipper that is not valid below.
    if (flip > eFaceFlipBoth)
        return;
    FlipperDataBlock settings;
    settings.mode = UInt8(flip - 1);
    Flipper flipper(GetHost(), src, dst, settings);
    if (flipper.IsValid())
        flipper.Render();
}

void DVE::PrepareBorder(const PixWorld& source, PixWorld& dst, bool keepCrop) {
    const PixWorld* src = &source;
    std::unique_ptr<PixWorld> softened;
    // Two percentages are multiplied, so the softness shrinks with the layer: scale 50 and
    // softness 20 give 0.1.
    float softness = GetParam(kScaleX) * GetParam(kBorderSoftness) * 0.0001f;
    EnginePixel colour = GetParamColor(kBorderColor);
    colour.alpha = kEngineChannelMax;
    const UInt8 mode = UInt8(GetOption(kBorderMode) & 0xFF);
    const float opacity = GetParam(kBorderOpacity);
    const SInt16 corners = SInt16(GetOption(kBorderCorners) & 0xFFFF);

    // Must be read before the crop values are rewritten below, while they still refer to the
    // source's size.
    FloatRect crop;
    CalcCropRect(src->Box(), crop);
    FloatRect outer = crop;
    SetRectToBorder(outer);
    // Nothing is left to put a border around, so the source is copied and the crop values stay.
    // With keepCrop the work goes on, because the cropped area must still be cleared.
    if ((outer.right <= 0.0f || outer.bottom <= 0.0f) && !keepCrop) {
        dst.Size(src->Box());
        if (dst.Valid())
            dst.Duplicate(*src);
        return;
    }
    const FloatRect inner = crop.CenterRect(outer);
    ShortRect frame = src->Box();
    SetRectToBorder(frame);
    dst.Size(frame);
    if (!dst.Valid())
        return;

    const float fw = float(frame.Width()), fh = float(frame.Height());
    BaseKeyFrame& key = GetKeyFrame();
    // From here the crop describes dst. A 100 pixel source cropped by 10 on the left with a 7
    // pixel border has outer 10..114 in a 114 pixel frame, so left becomes 10/114 and right 0.
    key.SetParam(kCropLeft, outer.left / fw);
    key.SetParam(kCropRight, (fw - outer.right) / fw);
    key.SetParam(kCropTop, outer.top / fh);
    key.SetParam(kCropBottom, (fh - outer.bottom) / fh);

    if (!fSourceHasAlpha) {
        float scale = 1.0f;
        bool late = false;
        // When late is set, the border is filled and softened at full alpha and the opacity is
        // applied afterwards; otherwise the opacity goes straight into the fill colour.
        if (softness != 0.0f)
            late = opacity < 100.0f && GetOption(kBorderCorners) == 0;
        if (HasCrop())
            late = true;
        if (!late) {
            scale = opacity / 100.0f;
            colour.alpha = OpacityChannel(opacity);
        }
        dst.Fill(frame, colour);
        // The partial edge pixels must carry the same opacity as the fill: a fraction of 0.4 at 50
        // percent becomes 0.2.
        SetBorderAlpha(dst, ComputeBorderSubPixelH() * scale, ComputeBorderSubPixelV() * scale);
        softness /= 4.0f;
        if (softness != 0.0f && HasPreBorder()) {
            if (SoftensBorder(mode)) {
                const bool square = !late && GetOption(kBorderCorners) == 1;
                dst.BlendAlpha(GetHost(), outer.EnclosingRect(), corners, square, false, softness,
                               softness, softness, softness);
            }
            if (late)
                dst.ScaleAlpha(opacity);
            if (SoftensSource(mode)) {
                // The softening goes into a work copy, so the caller's source keeps its alpha.
                softened = MakeWorkImageLike(*src);
                softened->Duplicate(*src);
                src = softened.get();
                softened->BlendAlpha(GetHost(), crop.EnclosingRect(), corners, false, false,
                                     softness, softness, softness, softness);
            }
        } else if (late) {
            dst.ScaleAlpha(opacity);
        }
    } else {
        // The border colour lies under zero alpha, so that where the alpha is spread outwards
        // later, the new pixels already have the right colour.
        EnginePixel clear = colour;
        clear.alpha = 0;
        dst.Fill(frame, clear);
        colour.alpha = OpacityChannel(opacity);
        src->CompositeMask(dst, nullptr, colour);
        if (GetParam(kBorderWidth) != 0.0f) {
            // Wide borders at 16 bits pass 2^31: saturate.
            long double amount =
                std::trunc((long double)GetParam(kBorderWidth) * GetParam(kScaleX) * FrameWidth() /
                               50.0L * 65536.0L +
                           0.5L);
#if ZKT_IS_16BIT
            amount = amount * 32768.0L / 256.0L;
#endif
            dst.ChokeAlphaRect(GetHost(), SaturateToSInt32(amount), dst.Box());
        }
        if (softness != 0.0f && HasPreBorder()) {
            // Saturated first, then quartered by the shift, matching the division by four in the
            // opaque branch. A softness of 0.1 on a 640 frame gives 16.0 in 16.16.
            const SInt32 blur = SaturateToSInt32(std::trunc(
                                    (long double)FrameWidth() * softness * 65536.0L + 0.5L)) >>
                                2;
            const bool fields = GetFieldRendering();
            if (SoftensBorder(mode))
                BlurAlpha(dst, blur, blur, fields, false, GetHost());
            if (SoftensSource(mode)) {
                softened = MakeWorkImageLike(*src);
                softened->Duplicate(*src);
                src = softened.get();
                BlurAlpha(*softened, blur, blur, fields, false, GetHost());
            }
        }
    }

    const ShortRect srcRect = crop.EnclosingRect(), dstRect = inner.EnclosingRect();
    // Replacing pixels is right only for an opaque source with hard edges at full opacity;
    // otherwise the source has to be blended over the border.
    const bool overwrite =
        !fSourceHasAlpha && softness == 0.0f && OpacityChannel(opacity) == kEngineChannelMax;
    CompositeOffsetPixMaps(*src, dst, nullptr, srcRect, dstRect, 256.0f, overwrite);
    if (keepCrop) {
        FloatRect kept;
        // Reads the rewritten crop, which is why it is measured against dst's box and not the
        // source's.
        CalcCropRect(dst.Box(), kept);
        ClearPixMapOutsideBox(dst, kept.EnclosingRect());
    }
}

void DVE::DrawFrame(Vector2* corners, const PixWorld& dst, const PixWorld& src, FlatLight* light,
                    float opacity, UInt8 alphaMatters, PixWorld* mask) {
    // The preview replaces the whole drawing with a white outline call; mask, light and opacity
    // play no part.
    if (GetOption(kOutlinePreview) != 0 && IsSetUp()) {
        EnginePixel white;
        white.alpha = white.red = white.green = white.blue = kEngineChannelMax;
        dst.DrawQuad(corners, white);
        return;
    }
    Vector2 srcQuad[4];
    CropSource(src.Box(), srcQuad, fFaceFlip);
    const bool distorted = IsDistorted(corners, srcQuad);
    const bool notFull = IsNotFullFrame(dst.Box(), corners);
    const bool blended = IsBlended();
    const bool translucent = 100.0f > GetParam(kLayerOpacity);
    const bool lit = HasLight() != 0;
    const bool alphaNeeded = fSourceHasAlpha || blended || alphaMatters != 0 || HasSoftBorder();
    // Duplicate carries no mask, light, blend or placement, so one such need is enough to rule it
    // out.
    if (!distorted && mask == nullptr && !blended && alphaMatters == 0 && !notFull && !lit &&
        !alphaNeeded && !translucent) {
        dst.Duplicate(src);
        return;
    }
    if (blended) {
        const ShortRect crop = CalcCropRect(src.Box());
        const SInt16 shape = SInt16(GetOption(kBlendCorners) & 0xFFFF);
        const float l = GetParam(kEdgeBlendFirst), t = GetParam(kEdgeBlendFirst + 1),
                    r = GetParam(kEdgeBlendFirst + 2), b = GetParam(kEdgeBlendFirst + 3);
        if (alphaNeeded) {
            // The ramp is built apart and multiplied in, so the source's own alpha shape survives.
            // The draws below read src, so its pixels change although it is passed as const.
            auto blendMask = MakeWorkImageLike(src);
            blendMask->BlendAlpha(GetHost(), crop, shape, false, false, l, t, r, b);
            MultiplyAlpha(*blendMask, src, GetHost());
        } else {
            src.BlendAlpha(GetHost(), crop, shape, false, false, l, t, r, b);
        }
    }
    if (distorted) {
        EnginePixel black;
        black.alpha = kEngineChannelMax;
        // The distortion weighs its coverage on the build's channel scale.
        const float scale = ZKT_IS_16BIT ? 32768.0f / 100.0f : 2.56f;
        dst.DistortFrame(GetHost(), src, srcQuad, corners, opacity * scale, 1, 0, 0, black, mask,
                         light, SInt16(GetQuality()));
        return;
    }
    // Undistorted corners form an upright rectangle, so the first and third corner describe it;
    // fractions of a pixel are cut off.
    const ShortRect srcRect(SInt16(srcQuad[0].y), SInt16(srcQuad[0].x), SInt16(srcQuad[2].y),
                            SInt16(srcQuad[2].x));
    const ShortRect dstRect(SInt16(corners[0].y), SInt16(corners[0].x), SInt16(corners[2].y),
                            SInt16(corners[2].x));
    if (light == nullptr)
        CompositeInBands(GetHost(), src, dst, mask, srcRect, dstRect, opacity * 2.56f);
    else
        src.Composite(dst, mask, srcRect, dstRect, opacity * 2.56f, light);
}

void DVE::DrawFaceShadow(Vector2* corners, const PixWorld& src, float opacity, PixWorld* mask) {
    // Moves the corners in the caller's array, so a caller that still needs the face's position
    // must keep a copy.
    ShiftShadow(corners, 4);
    EnginePixel colour = GetParamColor(kShadowColor);
    colour.alpha = kEngineChannelMax;
    // Two percentages to a channel value; divided, so 100 x 100 is full.
    const long double full = ZKT_IS_16BIT ? 32768.0L : 255.0L;
    // Opacity 50 with intensity 50 gives 63.75 at 8 bits, cut to 63.
    const UInt32 level =
        UInt32(std::trunc((long double)opacity * GetParam(kShadowIntensity) * full / 10000.0L));
    Vector2 srcQuad[4];
    CropSource(src.Box(), srcQuad, fFaceFlip);
    const float softness = GetSoftness(kShadowSoftness);
    const PixWorld& dest = GetDestPixMap();
    // With alpha the shadow follows the picture's shape; without it the quadrilateral alone is
    // enough.
    if (fSourceHasAlpha)
        dest.DrawAlphaBlob(GetHost(), src, srcQuad, corners, colour, level, softness, mask,
                           SInt16(GetQuality()));
    else
        dest.DrawPolyBlob(GetHost(), corners, 4, colour, level, softness, mask);
}

ZKT_END_NAMESPACE
