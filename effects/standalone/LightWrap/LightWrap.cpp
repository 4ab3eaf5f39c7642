// "ZKT Light Wrap": the light of a background layer spilled over the inner
// edge of the foreground's matte. The background is centred, softened and
// lightened or darkened, kept only where the blurred outside of the matte
// reaches, then applied to the foreground or shown alone.
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneComposite.h"
#include "StandaloneRows.h"
#include "image/BlendFrames.h"
#include "image/ChannelTriangleBlur.h"
#include "render/filters/PixWorldBlur.h"
#include "shell/AEHost.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <cmath>
#include <new>

// Builds the wrap in dst, which serves as the working image from start to finish. RenderCore
// centres the background there, softens and lightens it, then multiplies its alpha by a blurred
// inverse of the source's alpha, so light remains where the outside of the matte spreads inward.
// From then on dst's alpha is the strength of the wrap, and the view decides whether it is applied
// to the source or shown by itself. The steps overwrite their input, so their order counts.
ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Light Wrap", 0, 5255};

namespace LightWrapNS {

namespace {

enum : SInt32 {
    kViewID = 852,
    kBackgroundID = 801,
    kLightnessID = 804,
    kSoftnessID = 803,
    kWidthID = 802,
    kApplyModeID = 851,
    kMixID = 520,
};
// These values are the zero-based places in kViewItems and have to follow its order.
enum : SInt32 { kNormal = 0, kWrapOnly = 1, kWrapOnBlack = 2 };

constexpr char kViewItems[] = "Normal|Wrap Only|Wrap On Black";
// The 26 items occupy places 0 to 25, the range RenderCore clamps to. CompositeApplyMode counts
// one higher, hence the mode + 1 there.
constexpr char kApplyItems[] =
    "Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";

AEParamInfo gRows[] = {
    ZKT_SROW(0, "", 2, 0x20),
    ZKT_SROW(1, "LightWrap", 2, 0x20),
    ZKT_SPOPUP(kViewID, "View", kViewItems, 0),
    ZKT_SROW(kBackgroundID, "Background", 2, 0x20),
    ZKT_SROW(kLightnessID, "Lightness", 2, 0x20),
    ZKT_SROW(kSoftnessID, "Softness", 2, 0x20),
    ZKT_SROW(kWidthID, "Width", 2, 0x20),
    ZKT_SPOPUP(kApplyModeID, "Apply Mode", kApplyItems, 0),
    ZKT_SROW(kMixID, "Mix with Original", 2, 0x20),
    ZKT_PIXEL_CHOOSER_ROWS,
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
static_assert(kRowCount == 38, "the Light Wrap table has 38 rows");

// a x b / 255, rounded.
inline SInt32 Mul255(SInt32 a, SInt32 b) {
    // Adding t >> 8 corrects the shift by 256 to a division by 255. 128 x 128 gives 64, and a
    // factor of 255 returns the other one unchanged: 255 x 200 gives 200.
    const SInt32 t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

class LightWrap : public SFilterShell {
public:
    LightWrap() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    bool HasMotionTracker() const override { return false; }
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    virtual SInt32 GetEffectNumber() const { return 131; }

private:
    void InitParameterMap(ParamDescription& d);
};

void LightWrap::InitParameterMap(ParamDescription& d) {
    // Descriptors already in the map are kept; only absent IDs are filled in.
    auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
        if (!d.exists(id))
            d[id] = descriptor;
    };
    add(kViewID, ParamDescriptor(0u, 18, false));
    add(kBackgroundID, ParamDescriptor(AreWeInVKF() ? 0xFFFFFFFFu : 0u, 19, false));
    add(kLightnessID, ParamDescriptor(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0, 0));
    add(kSoftnessID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 10.0f, 0, 0));
    add(kWidthID, ParamDescriptor(0.0f, 1000.0f, 0.0f, 50.0f, 10.0f, 0, 0));
    add(kApplyModeID, ParamDescriptor(0u, 18, false));
    add(kMixID, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0));
    InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, 0x40);
}

void LightWrap::RenderCore(const PixWorld& src, PixWorld& dst) {
    const SInt32 view = GetIntParam(kViewID);
    const float lightness = GetFloatParam(kLightnessID);
    const float soft = GetFloatParam(kSoftnessID);
    const float width = GetFloatParam(kWidthID);
    const SInt32 mode = std::clamp<SInt32>(GetIntParam(kApplyModeID), 0, 25);
    const float mix = GetPercentParam(kMixID);

    // Wide pixels stretch the blurs across; a blur past the largest the
    // blurs take reaches past any frame already, so it stops there.
    const float widthX =
        std::min(width * mDownsampleX * mPixelAspect, ChannelBoxBlur<unsigned char>::kMaxRadius);
    // Scaling by the downsample factor keeps the look the same at reduced resolution: a width of
    // 10 at a factor of 0.5 blurs by 5. The pixel aspect enters the horizontal radii only.
    const float widthY = std::min(width * mDownsampleY, ChannelBoxBlur<unsigned char>::kMaxRadius);
    const float softX = std::min(soft * mDownsampleX * mPixelAspect, PixWorldBlur::kMaxRadius);
    const float softY = std::min(soft * mDownsampleY, PixWorldBlur::kMaxRadius);

    // Checked back in however the render ends.
    ShellLayer background(this, GetControlNumber(kBackgroundID), 0, 0);
    // The layer's pixels are fetched only after IsCheckedOut has passed. Without a background, or
    // with almost no width, there is nothing to wrap and the source goes out as it is.
    if (mix > 0.9995f || width < 0.05f || !background.IsCheckedOut()) {
        dst.Duplicate(src);
        return;
    }
    const SInt32 w = mDestWidth, h = mDestHeight;
    // The source is read within its own bounds; beyond them it is clear.
    const SInt32 sw = std::min(w, src.Width()), sh = std::min(h, src.Height());
    const PixWorld& back = background.GetPixWorldParam();
    const SInt32 bw = back.Width(), bh = back.Height();
    // Centres the background. One 1000 wide in an 800 wide frame gives ox = 100, so column 0 shows
    // background column 100. One 600 wide gives ox = -100, so columns 0 to 99 stay clear and
    // column 100 shows background column 0.
    const SInt32 ox = (bw - w) / 2, oy = (bh - h) / 2;
    for (SInt32 y = 0; y < h; ++y) {
        Pix32* d = dst.LineStart(y);
        const SInt32 by = y + oy;
        const Pix32* b = by >= 0 && by < bh ? back.LineStart(by) : nullptr;
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 bx = x + ox;
            d[x] = b != nullptr && bx >= 0 && bx < bw ? b[bx] : Pix32(0, 0, 0, 0);
        }
    }

    if (soft > 0.1f) {
        // The three slow stages share one progress range: softening takes 0 to 0.5, lightness 0.5
        // to 0.75 and the matte blur the rest.
        mProgress.setLimits(0.0f, 0.5f);
        PixWorldBoxBlur(mProgress, dst, dst, GetHost()).blur(softX, softY, true, false);
    }
    if (std::fabs(lightness) > 0.01f) {
        mProgress.setLimits(0.5f, 0.75f);
        // A 16-bit fraction between 1 and one half, so full lightness moves a colour only halfway
        // to white or black. At 0.5 the factor is 0.75: level 100 becomes 255 - 116 = 139, and at
        // -0.5 it becomes 75.
        const SInt32 s = SInt32((1.0f - 0.5f * std::fabs(lightness)) * 65536.0f);
        for (SInt32 y = 0; y < h; ++y) {
            mProgress.progress(y, h, 0.0f, 1.0f);
            Pix32* d = dst.LineStart(y);
            for (SInt32 x = 0; x < w; ++x) {
                UInt8* channels[] = {&d[x].red, &d[x].green, &d[x].blue};
                for (UInt8* c : channels) {
                    if (lightness < 0.0f)
                        *c = UInt8((SInt32(*c) * s + 32768) >> 16);
                    else
                        *c = UInt8(255 - (((255 - SInt32(*c)) * s + 32768) >> 16));
                }
            }
        }
    }

    // The matte is inverted: 255 where the foreground is absent, including beyond the source's
    // bounds, and 0 where it is opaque. Blurring it carries the outside across the edge into the
    // foreground.
    ChannelBuffer<unsigned char> matte(w, h);
    for (SInt32 y = 0; y < h; ++y) {
        unsigned char* m = matte.Row(y);
        const Pix32* s = y < sh ? src.LineStart(y) : nullptr;
        for (SInt32 x = 0; x < w; ++x)
            m[x] = UInt8(s != nullptr && x < sw ? 255 - s[x].alpha : 255);
    }
    {
        ChannelBoxBlur<unsigned char> blur(mProgress, matte, matte, GetHost());
        mProgress.setLimits(0.75f, 1.0f);
        blur.Blur(widthX, widthY);
    }
    // Far inside the foreground the matte is 0 and the background vanishes; near the edge it keeps
    // a share. Done after the softening, so that blur does not smear the matte's falloff.
    for (SInt32 y = 0; y < h; ++y) {
        const unsigned char* m = matte.Row(y);
        Pix32* d = dst.LineStart(y);
        for (SInt32 x = 0; x < w; ++x)
            d[x].alpha = UInt8(Mul255(m[x], d[x].alpha));
    }

    auto sourceAlpha = [&](SInt32 x, const Pix32* s) {
        return s != nullptr && x < sw ? SInt32(s[x].alpha) : 0;
    };
    if (view == kNormal) {
        ApplyInFront(src, dst, ConvertCompositeApplyMode(CompositeApplyMode(mode + 1)));
        // The source's alpha is put back after the apply step, so the wrap changes colour but
        // never the foreground's coverage.
        for (SInt32 y = 0; y < h; ++y) {
            const Pix32* s = y < sh ? src.LineStart(y) : nullptr;
            Pix32* d = dst.LineStart(y);
            for (SInt32 x = 0; x < w; ++x)
                d[x].alpha = UInt8(sourceAlpha(x, s));
        }
    } else {
        for (SInt32 y = 0; y < h; ++y) {
            const Pix32* s = y < sh ? src.LineStart(y) : nullptr;
            Pix32* d = dst.LineStart(y);
            for (SInt32 x = 0; x < w; ++x) {
                // The smaller of the two alphas keeps the wrap within the foreground, and it is 0
                // beyond the source's bounds.
                const SInt32 m = std::min<SInt32>(d[x].alpha, sourceAlpha(x, s));
                if (view != kWrapOnBlack) {
                    d[x].alpha = UInt8(m);
                } else if (m == 0) {
                    // Alpha comes first in Pix32, so this is opaque black.
                    d[x] = Pix32(255, 0, 0, 0);
                } else if (m < 255) {
                    // Lays the wrap over black by scaling its colour: 200 at m = 128 becomes 100.
                    // At m = 255 the pixel is already opaque and needs no change.
                    d[x].red = UInt8(Mul255(d[x].red, m));
                    d[x].green = UInt8(Mul255(d[x].green, m));
                    d[x].blue = UInt8(Mul255(d[x].blue, m));
                    d[x].alpha = 255;
                }
            }
        }
    }
    BlendFrames(dst, src, 1.0f - mix);
}

} // namespace

} // namespace LightWrapNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) LightWrapNS::LightWrap;
}

ZKT_END_NAMESPACE
