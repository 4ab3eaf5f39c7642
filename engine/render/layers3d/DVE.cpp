/*
 * Draws one picture as a layer in 3D, with optional edge blend, flip, border, shadow, lights and
 * motion blur. DrawDVE prepares the source in work images and draws either straight into the
 * destination or into a separate layer that is composited over its shadow. DrawFrame projects the
 * picture's corners at the current time and at each motion blur snapshot, and DrawBlurPolygon
 * fills the shared request fDistortion and picks the renderer. Key frame and matrix are shared
 * state: moving them to another time must be undone before the draw goes on.
 */
#include "DVE.h"

#include "DVEParams.h"
#include "foundation/PolygonHelpers.h"
#include "image/ImageCompositing.h"
#include "image/OffsetPixMaps.h"
#include "image/PixMapMix.h"
#include "image/PixWorldBands.h"
#include "image/WorkImage.h"
#include "render/lighting/SceneLights.h"
#include "render/resampling/PolygonBlur.h"
#include "render/resampling/PolygonLightBlur.h"
#include "render/stylize/SimpleShadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

ZKT_BEGIN_NAMESPACE

using namespace dveparams;

namespace {

// Bounds the snapshot polygons and matrices; the largest split of 4 gives exactly 1 << 4 = 16.
constexpr SInt32 kMaxSnapShots = 16;

// Down is truncation; up adds one to a positive value with a fraction.
float SnapDown(float v) {
    return std::trunc(v);
}
// 2.3 becomes 3 and 2.0 stays 2, but a negative value is truncated like in SnapDown, so -1.5 gives
// -1 in both.
float SnapUp(float v) {
    const float t = std::trunc(v);
    return v > 0.0f && t != v ? t + 1.0f : t;
}

} // namespace

DVE::DVE(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix, const PixWorld& destination,
         bool flag)
    : BaseShapeRenderer(host, keyFrame, matrix, destination), fFlag(flag) {
    // The blocks and the request start as their own defaults give them: no
    // polygons, one snapshot, no lights, opaque black colours.
}

// Assigns this class's own members only; the BaseShapeRenderer part is not assigned and keeps its
// state.
DVE& DVE::operator=(const DVE& other) {
    fSourceHasAlpha = other.fSourceHasAlpha;
    fFaceFlip = other.fFaceFlip;
    for (int i = 0; i < kLightCount; ++i) {
        fFindEdges[i] = other.fFindEdges[i];
        fLightApply[i] = other.fLightApply[i];
        fSpotLights[i] = other.fSpotLights[i];
    }
    fDistortion = other.fDistortion;
    fMotionBlurSet = other.fMotionBlurSet;
    fFlag = other.fFlag;
    return *this;
}

bool DVE::HasMotionBlur() {
    if (GetParam(kShutterAngle) == 0.0f)
        return false;
    return GetOption(kMotionBlurOn) != 0;
}

// The parameters are reset first because the matrix is then updated from the key frame. Both
// changes outlast the call, so a caller sampling another time has to move back.
void DVE::MoveToTime(float t) {
    GetKeyFrame().ResetParameters(t);
    GetKeyFrame().UpdateMatrix(&GetMatrix());
}

// Fills all four corners and transforms them with the matrix as it stands, so the result belongs
// to the time last moved to.
void DVE::LayerPolygon(Vector2* poly, ShortRect frame, ShortRect source) {
    SetPolyToFrame(poly, frame, source, true, false);
    GetMatrix().TransformPoly(poly);
}

float DVE::FrameWidth() {
    return float(GetDestRect().Width()) / GetAspectX();
}

// src always points at the latest prepared picture, and the owners declared at the top keep each
// stage alive until the draw ends. The order matters: blend, then flip, then border, so the border
// is not blended or flipped with the picture.
UInt8 DVE::DrawDVE(const PixWorld& source, bool srcHasAlpha, FaceFlip flip, PixWorld* mask) {
    const PixWorld* src = &source;
    std::unique_ptr<PixWorld> blended, flipped, bordered, layer;
    if (IsBlended()) {
        // The blend goes into a duplicate, since the caller's picture is const and must stay as it
        // is.
        blended = MakeWorkImageLike(*src);
        blended->Duplicate(*src, GetHost());
        const ShortRect crop = CalcCropRect(src->Box());
        const SInt16 shape = SInt16(GetOption(kBlendCorners) & 0xFFFF);
        const float l = GetParam(kEdgeBlendFirst), t = GetParam(kEdgeBlendFirst + 1),
                    r = GetParam(kEdgeBlendFirst + 2), b = GetParam(kEdgeBlendFirst + 3);
        // A source with its own alpha gets the blend in a separate matte that is multiplied in,
        // which keeps the existing shape; otherwise the blend can be written directly as the
        // alpha.
        if (srcHasAlpha) {
            auto blendMask = MakeWorkImageLike(*src);
            blendMask->BlendAlpha(GetHost(), crop, shape, false, false, l, t, r, b);
            MultiplyAlpha(*blendMask, *blended, GetHost());
        } else {
            blended->BlendAlpha(GetHost(), crop, shape, false, false, l, t, r, b);
        }
        srcHasAlpha = true;
        src = blended.get();
    }
    fSourceHasAlpha = srcHasAlpha;
    fFaceFlip = flip;
    if (fFaceFlip != eFaceFlipNone) {
        flipped = MakeWorkImageLike(*src);
        FlipSource(*src, *flipped, fFaceFlip);
        src = flipped.get();
    }
    const PixWorld& dest = GetDestPixMap();
    // Without a shadow no intermediate layer is needed, so the picture goes straight to the
    // destination and the mask is applied there.
    if (!HasShadow()) {
        if (HasPreBorder()) {
            bordered = std::make_unique<PixWorld>();
            PrepareBorder(*src, *bordered, false);
            src = bordered.get();
        }
        DrawFrame(*src, dest, nullptr, nullptr);
        if (mask != nullptr)
            MultiplyAlpha(*mask, dest, nullptr);
        return 1;
    }

    SetShadowOffset();
    const LongPoint pixelOffset = GetShadowPixMapOffset();
    LongPoint drawOffset;
    // The layer image has its own origin: an offset of -20 puts destination column 0 at layer
    // column 20, and srcRect below uses the same negation to find the way back.
    drawOffset.h = -pixelOffset.h;
    drawOffset.v = -pixelOffset.v;
    layer = MakeWorkImage(ComputeUnClippedRect());
    FillInBands(GetHost(), *layer, EnginePixel{});
    if (HasPreBorder()) {
        bordered = std::make_unique<PixWorld>();
        PrepareBorder(*src, *bordered, false);
        src = bordered.get();
    }
    ShortRect destBox = dest.Box();
    // Passing the destination box as the frame lays the picture out for the destination's size,
    // not for that of the layer image.
    DrawFrame(*src, *layer, &drawOffset, &destBox);
    if (mask != nullptr)
        MaskAlphaWithOffset(*mask, *layer, -pixelOffset.h, -pixelOffset.v);

    // Softness follows the layer's scale and the frame width: 10 at scale 100 on a width of 720
    // gives 72.
    const float softness = GetParam(kShadowSoftness) * GetParam(kScaleX) * 0.0001f * FrameWidth();
    // The shadow fades with its layer: intensity 50 at layer opacity 80 gives 40.
    const float opacity = GetParam(kShadowIntensity) * GetParam(kLayerOpacity) / 100.0f;
    const Pix32 colour = GetParamPix32(kShadowColor);
    const Vector2 shadowOffset = GetShadowOffset();
    {
        SimpleShadow shadow(GetHost(), *layer, dest, colour, shadowOffset.y, shadowOffset.x,
                            pixelOffset.h, pixelOffset.v, opacity, softness, false, nullptr,
                            BlurQuality(5), 1.0f);
        // The shadow has to reach the destination before the layer is composited over it.
        shadow.Render();
    }
    const ShortRect srcRect(SInt16(-pixelOffset.v), SInt16(-pixelOffset.h),
                            SInt16(-pixelOffset.v + dest.Height()),
                            SInt16(-pixelOffset.h + dest.Width()));
    // The layer over its shadow, in bands on the host's queue.
    if (srcRect == destBox && srcRect == layer->Box() && destBox == dest.Box())
        CompositePixMaps(*layer, dest, nullptr, 256.0f, false, GetHost(), false);
    else
        CompositePixMaps(*layer, dest, nullptr, srcRect, destBox, 256.0f, false, GetHost(), false);
    return 1;
}

// Leaves dst untouched when src is not valid. The offset moves the finished polygons, while frame
// replaces dst's box for the layout only if both are given.
void DVE::DrawFrame(const PixWorld& src, const PixWorld& dst, LongPoint* offset, ShortRect* frame) {
    if (!src.Valid())
        return;
    const ShortRect frameRect = offset != nullptr && frame != nullptr ? *frame : dst.Box();
    // Centres the source in dst: widths of 720 and 640 give a horizontal offset of 40. It is set
    // before the first polygon is transformed and before the matrix is copied.
    GetMatrix().SetCenterOffset(Vector2(float(dst.Width() - src.Width()) / 2.0f,
                                        float(dst.Height() - src.Height()) / 2.0f));
    Vector2 poly[4];
    LayerPolygon(poly, frameRect, src.Box());

    bool doBlur = GetParam(kShutterAngle) > 0.0f && GetOption(kMotionBlurOn) != 0;
    MotionBlurResampleType type = GetOption(kAdaptiveBlur) != 0 ? 3 : 0;
    const bool extra = type == 1 || type == 2;
    // Quality above the snapshot tables' 16 counts as the best.
    SInt32 split = SInt32(std::min<UInt32>(GetOption(kBlurQuality), 3)) + 1;
    // Every slot starts as the current matrix, so a draw without blur hands on a usable first
    // entry.
    std::vector<Matrix4> matrices(kMaxSnapShots, GetMatrix());

    const float t0 = GetHost()->GetTime();
    // A host that counts no frames counts one.
    const float frames = float(std::max<SInt32>(GetTotal(), 1));
    float shutter = 0.0f, distance = 0.0f;
    if (doBlur) {
        shutter = GetParam(kShutterAngle);
        // Fields double the shutter angle.
        if (GetFieldRendering() || GetHost()->IsFieldDoubled() || GetHost()->ReservedFieldQuery())
            shutter *= 2.0f;
        // Time runs from 0 to 1 over the whole effect, so a 180 degree shutter over 100 frames
        // spans 180 / 36000 = 0.005. The end is held at 1.
        const float tEnd = std::min(1.0f, t0 + shutter / (frames * 360.0f));
        MoveToTime(tEnd);
        Vector2 polyEnd[4];
        LayerPolygon(polyEnd, frameRect, src.Box());
        matrices[0] = GetMatrix();
        MoveToTime(t0);
        // The corner movement over the open shutter decides whether blur is worth drawing; no
        // movement turns it off.
        distance = MaximumDistance(poly, polyEnd, 4);
        if (distance == 0.0f)
            doBlur = false;
    }
    // Quality 1 halves the two highest counts: 16 becomes 8, and 8 becomes 4.
    if (GetQuality() == 1 && split >= 3)
        --split;
    if (!doBlur) {
        split = 0;
        type = 0;
    }
    SInt32 count = SInt32(1) << split;
    SInt32 snapshots = count + (extra ? 1 : 0);
    QuadriLateral polygons[kMaxSnapShots];
    const float threshold = 50.0f * std::min(1.0f, FrameWidth());
    if (doBlur) {
        SInt32 divisor = count;
        // Adaptive blur takes fewer snapshots for short movements: a count of 16 with distance 20
        // and threshold 50 gives 6.4, so 6, and never under 2. Type 3 stays only while the number
        // is below count; otherwise the plain type 0 is used.
        if (type == 3) {
            if (distance < threshold) {
                SInt32 n = SInt32(float(count) * distance / threshold);
                n = std::max<SInt32>(n, 2);
                snapshots = divisor = n;
                if (n == count)
                    type = 0;
            } else {
                type = 0;
                snapshots = divisor = count;
            }
        }
        snapshots = std::min(snapshots, kMaxSnapShots);
        for (SInt32 i = 0; i < snapshots; ++i) {
            // Snapshots start at t0 and stop one step short of the shutter's end: four of them lie
            // at 0, 1/4, 1/2 and 3/4 of it.
            const float t =
                std::min(1.0f, t0 + (float(i) / float(divisor)) * shutter / (frames * 360.0f));
            MoveToTime(t);
            Vector2 p[4];
            LayerPolygon(p, frameRect, src.Box());
            polygons[i].SetCornersFromPoly(p);
            matrices[size_t(i)] = GetMatrix();
            // Back to the frame's own time, because DrawBlurPolygon reads parameters and the
            // matrix again.
            MoveToTime(t0);
        }
    } else {
        snapshots = 1;
        split = 0;
        polygons[0].SetCornersFromPoly(poly);
    }
    // The outline and all snapshots in use move together, or the blur would drift away from the
    // layer.
    if (offset != nullptr) {
        const float dh = float(offset->h), dv = float(offset->v);
        for (auto& c : poly) {
            c.x += dh;
            c.y += dv;
        }
        for (SInt32 i = 0; i < snapshots; ++i)
            for (auto& c : polygons[i].corners) {
                c.x += dh;
                c.y += dv;
            }
    }
    DrawBlurPolygon(poly, src, dst, doBlur || fMotionBlurSet, type, split, polygons, snapshots,
                    matrices.data());
}

// The unused blocks are removed after extraction, and the remaining number becomes the request's
// light count.
void DVE::RefillLights(ShortRect bounds) {
    ExtractSpotLightDataBlocks(bounds, &GetKeyFrame(), fSpotLights, fLightApply, fFindEdges,
                               nullptr, GetQuality(), GetHost());
    fDistortion.lightCount =
        SInt32(RemoveUnusedLights(fSpotLights, fLightApply, fFindEdges, nullptr));
}

void DVE::DrawBlurPolygon(Vector2* dstPoly, const PixWorld& src, const PixWorld& dst,
                          bool doMotionBlur, MotionBlurResampleType type, SInt32 binarySplit,
                          QuadriLateral* snapshotPolys, SInt32 snapshotCount,
                          Matrix4* snapshotMatrices) {
    // Must come before HasSpotLight, which reads the blocks filled here.
    RefillLights(dst.Box());

    Vector2 srcPoly[4];
    CropSource(src.Box(), srcPoly, eFaceFlipNone);
    // Rounds the crop outwards to whole pixels, so partly covered edge pixels stay in: 10.4 to
    // 99.2 becomes 10 to 100.
    srcPoly[0] = Vector2(SnapDown(srcPoly[0].x), SnapDown(srcPoly[0].y));
    srcPoly[1] = Vector2(SnapUp(srcPoly[1].x), SnapDown(srcPoly[1].y));
    srcPoly[2] = Vector2(SnapUp(srcPoly[2].x), SnapUp(srcPoly[2].y));
    srcPoly[3] = Vector2(SnapDown(srcPoly[3].x), SnapUp(srcPoly[3].y));

    const bool distorted = IsDistorted(dstPoly, srcPoly);
    const bool notFull = IsNotFullFrame(dst.Box(), dstPoly);
    const bool blended = IsBlended();
    const bool translucent = 100.0f > GetParam(kLayerOpacity);
    const bool spot = HasSpotLight();
    const bool alphaMatters = fSourceHasAlpha || blended || HasSoftBorder();
    // Alpha is measured only when something can have made it matter; under 20 per cent transparent
    // counts as kLayerWithAlpha, from 20 on as kLayerGuessTransparent.
    UInt8 transparency = kLayerOpaque;
    if (alphaMatters)
        transparency =
            PercentTransparent(src, 200) < 20.0f ? kLayerWithAlpha : kLayerGuessTransparent;
    // A layer scaled to zero in either direction covers nothing, so dst is left as it is.
    if (GetParam(kScaleX) == 0.0f || GetParam(kScaleY) == 0.0f)
        return;
    // A plain copy is enough only when no geometry, alpha, opacity, light or blur would change a
    // pixel; one such condition sends the layer through a renderer.
    if (!distorted && !blended && !notFull && !spot && !alphaMatters && !translucent &&
        !doMotionBlur) {
        dst.Duplicate(src, GetHost());
        return;
    }

    DistortionData& d = fDistortion;
    // When fMotionBlurSet is on, the request already carries its snapshots; they are neither
    // replaced here nor cleared after the draw.
    if (!fMotionBlurSet) {
        d.snapshotPolygons = snapshotPolys;
        d.motionBlur = doMotionBlur;
        d.motionBlurResampleType = type;
        d.snapshotCameras = snapshotMatrices;
        d.binarySplit = binarySplit;
        d.numSnapShots = snapshotCount;
    }
    d.shutterOpenPoly = dstPoly;
    d.sourceRect = srcPoly;
    d.spotLightBlocks = fSpotLights;
    d.lightApplyBlocks = fLightApply;
    d.findEdgesBlocks = fFindEdges;
    d.camera = &GetMatrix();
    d.layerTransparency = transparency;
    d.compositeFlag = fFlag ? 1 : 0;
    d.antiFlickerFlag = GetOption(kAntiFlicker) != 0 ? 1 : 0;
    d.backgroundFlag = GetOption(kNoPreBorder) != 0 ? 1 : 0;
    EnginePixel colour = GetParamColor(kBackgroundColour);
    // The background colour goes in fully opaque whatever alpha the parameter held.
    colour.alpha = kEngineChannelMax;
    d.secondColour = colour;
    if (spot) {
        PolygonLightBlur blur(GetHost(), dst, nullptr, d);
        blur.Render(src);
    } else {
        PolygonBlur blur(GetHost(), dst, nullptr, d, true, false);
        blur.Render(src);
    }
    // The request's pointers were only good for this draw.
    d.shutterOpenPoly = nullptr;
    d.sourceRect = nullptr;
    if (!fMotionBlurSet) {
        d.snapshotPolygons = nullptr;
        d.snapshotCameras = nullptr;
    }
}

// Ambient below 100 already counts, since it darkens the layer even with no light shining.
bool DVE::HasSpotLight() {
    for (int i = 0; i < kLightCount; ++i)
        if (fLightApply[i].ambient < 100.0f || fLightApply[i].lightIntensity != 0.0f ||
            fLightApply[i].specularIntensity != 0.0f || fFindEdges[i].edgeIntensity != 0.0f)
            return true;
    return false;
}

// A flip counts as distortion, which keeps a flipped layer out of the plain copy in
// DrawBlurPolygon.
bool DVE::IsDistorted(Vector2* destination, Vector2* source) {
    return BaseShapeRenderer::IsDistorted(destination, source) != 0 || fFaceFlip != eFaceFlipNone;
}

// Compares exactly, with corners clockwise from the top left and the frame moved to the origin; a
// corner half a pixel off already answers true.
bool DVE::IsNotFullFrame(ShortRect frame, Vector2* destination) {
    const float w = float(frame.right - frame.left), h = float(frame.bottom - frame.top);
    const Vector2 corners[4] = {Vector2(0.0f, 0.0f), Vector2(w, 0.0f), Vector2(w, h),
                                Vector2(0.0f, h)};
    for (int i = 0; i < 4; ++i)
        if (destination[i].x != corners[i].x || destination[i].y != corners[i].y)
            return true;
    return false;
}

// One edge with a nonzero amount is enough. The answer both starts the blend in DrawDVE and rules
// out the plain copy later; Cube overrides it to false.
bool DVE::IsBlended() {
    for (uint32_t i = 0; i < 4; ++i)
        if (GetParam(kEdgeBlendFirst + i) != 0.0f)
            return true;
    return false;
}

// Needs width, opacity and softness together; DrawBlurPolygon then treats the layer as having
// alpha.
bool DVE::HasSoftBorder() {
    return GetParam(kBorderWidth) != 0.0f && GetParam(kBorderOpacity) != 0.0f &&
           GetParam(kBorderSoftness) != 0.0f;
}

// The option overrules the parameters; otherwise a border needs both width and opacity, as a zero
// in either would draw nothing.
bool DVE::HasPreBorder() {
    if (GetOption(kNoPreBorder) != 0)
        return false;
    return GetParam(kBorderWidth) != 0.0f && GetParam(kBorderOpacity) != 0.0f;
}

ZKT_END_NAMESPACE
