// "ZKT Glow": what lies above a threshold (in the colour channels or in one
// chosen channel) blurred, strengthened, coloured through a cyclic two-colour
// gradient in the one-channel case, then laid over the source and mixed back.
#include "PluginEntry.h"
#include "SFilterShell.h"
#include "StandaloneComposite.h"
#include "StandaloneRows.h"
#include "controls/AEControl.h"
#include "controls/AEStandardControls.h"
#include "image/BlendFrames.h"
#include "image/ChannelTriangleBlur.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "platform/XGWorld.h"
#include "render/filters/PixWorldBlur.h"
#include "shell/AEHost.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

// Renders a glow with dst as the working image throughout: threshold the source, blur, strengthen,
// composite with the source, then mix the untouched source back in. RenderCore turns the controls
// into radii and a threshold band, then calls ColourGlow for the first popup choice and
// ChannelGlow for the others. Both leave their glow in dst, where CompositeLight picks it up, so
// that call has to come after them. FrameSetup uses the same GlowRadii to enlarge the output for
// the spread of the blur.
ZKT_BEGIN_NAMESPACE

const StandalonePluginConstants gStandalonePlugin = {"ZKT Glow", 0x200, 5264};

namespace GlowNS {

namespace {

enum : SInt32 {
    kChannelsID = 851,
    kThresholdID = 801,
    kRadiusID = 802,
    kAspectID = 803,
    kIntensityID = 804,
    kCompositingID = 852,
    kLoopsID = 805,
    kPhaseID = 806,
    kMidpointID = 807,
    kBiasID = 811,
    kColorAID = 808,
    kColorBID = 809,
    kAvoidClippingID = 810,
    kMixID = 520,
};

// RenderCore gets the zero-based place in this list: 0 runs ColourGlow, 1 to 7 select a case of
// ChannelValue. Reordering the items means reordering that switch.
constexpr char kChannelItems[] = "RGB Colors|Luminance|Lightness|Brightness|Red|Green|Blue|Alpha";
// The separator (- takes a place of its own, so the places run from 0 to 29, the range RenderCore
// clamps to.
constexpr char kCompositingItems[] =
    "Under|Over|None|(-|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale "
    "Multiply|Scale Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";
// Counted from 0 with the separator as item 3, which puts Add at 15.
constexpr SInt32 kAddItem = 15;

AEParamInfo gRows[] = {
    ZKT_SROW(0, "", 2, 0x20),
    ZKT_SROW(1, "Glow2", 2, 0x20),
    ZKT_SPOPUP(kChannelsID, "Glow Channels", kChannelItems, 0x40),
    ZKT_SROW(kThresholdID, "Glow Threshold", 2, 0x20),
    ZKT_SROW(kRadiusID, "Glow Radius", 2, 0x20),
    ZKT_SROW(kAspectID, "Glow Aspect Ratio", 2, 0x20),
    ZKT_SROW(kIntensityID, "Glow Intensity", 2, 0x20),
    ZKT_SPOPUP(kCompositingID, "Glow Compositing", kCompositingItems, 0),
    ZKT_SROW(kLoopsID, "Color Loops", 2, 0x20),
    ZKT_SROW(kPhaseID, "Color Phase", 2, 0x20),
    ZKT_SROW(kMidpointID, "Color Midpoint", 2, 0x20),
    ZKT_SROW(kBiasID, "A/B Bias", 2, 0x20),
    ZKT_SROW(kColorAID, "Color A", 2, 0x20),
    ZKT_SROW(kColorBID, "Color B", 2, 0x20),
    ZKT_SROW(kAvoidClippingID, "Avoid Clipping", 2, 0x20),
    ZKT_SROW(kMixID, "Mix with Original", 2, 0x20),
    ZKT_MOTION_TRACKER_ROWS,
    ZKT_PIXEL_CHOOSER_ROWS_WITH_APPLY,
};
constexpr SInt32 kRowCount = SInt32(sizeof gRows / sizeof gRows[0]);
// The tracker and pixel chooser macros bring in rows of their own, so a change inside them alters
// the total and stops the build here.
static_assert(kRowCount == 56, "the Glow table has 56 rows");

// The controls the colour glow does not use.
constexpr SInt32 kColouringIDs[] = {kLoopsID, kPhaseID, kMidpointID, kBiasID, kColorAID, kColorBID};

// Horizontal and vertical radii: the aspect shortens one of them.
void GlowRadii(float radius, float aspect, float& rh, float& rv) {
    // Both radii start at half the control's value. A radius of 100 gives 50 and 50 at aspect 0,
    // 50 across and 25 down at 0.5, and 25 across and 50 down at -0.5. At 1 or -1 one radius is 0,
    // which leaves a blur along one axis.
    rh = rv = radius * 0.5f;
    if (aspect > 0.0f)
        rv = (1.0f - aspect) * rv;
    else
        rh = (aspect + 1.0f) * rh;
}

class Glow2 : public SFilterShell {
public:
    Glow2() : SFilterShell(gRows, kRowCount) { InitParameterMap(GetParamInfo()); }

    bool HasFrameSetup() override { return HostSupportsExpandSource(); }
    SInt32 FrameSetup(FrameSetupData& data) override;
    void RenderCore(const PixWorld& src, PixWorld& dst) override;
    bool UsesPixelChooserApplyOption() const override { return true; }
    // The row loops read src over mDestWidth by mDestHeight with no bounds test, so they depend on
    // a source of the output's size.
    bool NeedsDestSizedSource() const override { return true; }
    void SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) override;
    virtual SInt32 GetEffectNumber() const { return 148; }

private:
    void InitParameterMap(ParamDescription& d);
    void ColourGlow(const PixWorld& src, const PixWorld& dst, SInt32 lo, SInt32 hi, float rh,
                    float rv, bool low, float intensity);
    void ChannelGlow(const PixWorld& src, const PixWorld& dst, SInt32 channel, SInt32 lo, SInt32 hi,
                     float rh, float rv, bool low, float intensity);
};

void Glow2::InitParameterMap(ParamDescription& d) {
    // An ID already in the map keeps its descriptor, so running this again does not overwrite it.
    auto add = [&d](SInt32 id, const ParamDescriptor& descriptor) {
        if (!d.exists(id))
            d[id] = descriptor;
    };
    add(kChannelsID, ParamDescriptor(0u, 18, true));
    add(kThresholdID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 50.0f, 0, 0));
    add(kRadiusID, ParamDescriptor(0.0f, 1000.0f, 0.0f, 100.0f, 100.0f, 0, 0));
    add(kAspectID, ParamDescriptor(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 0, 0));
    add(kIntensityID, ParamDescriptor(0.0f, 100.0f, 0.0f, 5.0f, 1.0f, 0, 0));
    add(kCompositingID, ParamDescriptor(UInt32(kAddItem), 18, true));
    add(kLoopsID, ParamDescriptor(1.0f, 100.0f, 1.0f, 10.0f, 1.0f, 0, 0));
    add(kPhaseID, ParamDescriptor(-35999.0f, 35999.0f, -360.0f, 360.0f, 0.0f, 1, 0));
    add(kMidpointID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 50.0f, 0, 0));
    add(kBiasID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 50.0f, 43, 0));
    add(kColorAID, ParamDescriptor(Pix32(255, 0, 0, 0), 12, 0));
    add(kColorBID, ParamDescriptor(Pix32(255, 255, 255, 255), 12, 0));
    add(kAvoidClippingID, ParamDescriptor(0u, 34, true));
    add(kMixID, ParamDescriptor(0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 0, 0));
    InitShellParameters(d);
    AEPixelChooserFilter::InitParameterMap(d, 0x4040);
}

// Choice 0 leads to ColourGlow, which never reads the colouring controls, so they are disabled for
// it and enabled for the other choices. If the popup can't be found, the controls stay as they
// were.
void Glow2::SuperviseEffectControls(PF_ParamDef* params, const PF_ParamUtilsSuite1* suite) {
    auto* channels = dynamic_cast<AEPopupControl*>(GetControl(GetControlNumber(kChannelsID)));
    if (!channels)
        return;
    const bool colour = channels->GetChoice() == 0;
    for (SInt32 id : kColouringIDs) {
        if (colour)
            DisableControl(GetControlNumber(id), params, suite, false);
        else
            EnableControl(GetControlNumber(id), params, suite, nullptr);
    }
}

// Leaves the frame size alone unless Avoid Clipping is on and both geometry controls exist. The
// early exits return 0, just as the normal end does.
SInt32 Glow2::FrameSetup(FrameSetupData& data) {
    AEControl* avoid = GetParamControl(kAvoidClippingID);
    if (avoid == nullptr || !avoid->GetBooleanValue())
        return 0;
    AEControl* radius = GetParamControl(kRadiusID);
    AEControl* aspect = GetParamControl(kAspectID);
    if (radius == nullptr || aspect == nullptr)
        return 0;
    float rh, rv;
    GlowRadii(radius->GetFloatValue(), aspect->GetFloatValue(), rh, rv);
    // The radius control stops at 1000, so the output grows by 1000 at most.
    rh = std::clamp(rh, 0.0f, 500.0f);
    rv = std::clamp(rv, 0.0f, 500.0f);
    // The size grows by a margin on both sides and the origin moves by one margin. At radius 100
    // and aspect 0, a 1920 by 1080 frame becomes 2020 by 1180 with its origin at 50, 50. Fractions
    // are cut separately: a margin of 12.5 adds 25 but moves the origin by 12.
    data.height = SInt32(float(data.height) + 2.0f * rv);
    data.width = SInt32(float(data.width) + 2.0f * rh);
    data.originV = SInt16(rv);
    data.originH = SInt16(rh);
    return 0;
}

// A level of the threshold band: 0 up to lo, 255 above hi.
inline SInt32 Banded(SInt32 v, SInt32 lo, SInt32 hi, SInt32 gain) {
    if (v <= lo)
        return 0;
    if (v > hi)
        return 255;
    // gain carries 8 fractional bits and the 128 rounds. For a band of 109 to 145 the gain is
    // 1813, so level 127 gives (18 x 1813 + 128) >> 8 = 127 and level 145 gives 255.
    return std::min<SInt32>(((v - lo) * gain + 128) >> 8, 255);
}

void Glow2::ColourGlow(const PixWorld& src, const PixWorld& dst, SInt32 lo, SInt32 hi, float rh,
                       float rv, bool low, float intensity) {
    const SInt32 w = mDestWidth, h = mDestHeight;
    // 65280 is 255 x 256, so the band's width is stretched to 0..255 in fixed point. hi must lie
    // above lo; RenderCore's band is 18 to 36 levels wide for thresholds of 0 to 1.
    const SInt32 gain = 65280 / (hi - lo);
    BandedRows(GetHost(), h, 0, [&](SInt32 y) {
        const Pix32* s = src.LineStart(y);
        Pix32* d = dst.LineStart(y);
        for (SInt32 x = 0; x < w; ++x) {
            d[x].alpha = s[x].alpha;
            d[x].red = UInt8(Banded(s[x].red, lo, hi, gain));
            d[x].green = UInt8(Banded(s[x].green, lo, hi, gain));
            d[x].blue = UInt8(Banded(s[x].blue, lo, hi, gain));
        }
    });
    // The blur is skipped when neither radius exceeds 0.1. Otherwise it works in place on dst, as
    // a box at low quality and as a triangle at the others.
    if (rh > 0.1f || rv > 0.1f) {
        if (low)
            PixWorldBoxBlur(mProgress, dst, dst, GetHost()).blur(rh, rv, true, false);
        else
            PixWorldTriangleBlur(mProgress, dst, dst, GetHost()).blur(rh, rv, true, false);
    }
    // Intensity with an 8-bit fraction, applied after the blur and to colour only. 1 becomes 256,
    // which leaves a level unchanged; 2 turns 100 into 200 and holds levels from 128 up at 255.
    const SInt32 strength = SInt32(intensity * 256.0f + 0.5f);
    auto scaled = [strength](UInt8 c) {
        return UInt8(std::min<SInt32>((SInt32(c) * strength + 128) >> 8, 255));
    };
    BandedRows(GetHost(), h, 0, [&](SInt32 y) {
        Pix32* d = dst.LineStart(y);
        for (SInt32 x = 0; x < w; ++x) {
            d[x].red = scaled(d[x].red);
            d[x].green = scaled(d[x].green);
            d[x].blue = scaled(d[x].blue);
        }
    });
}

// Reduces a pixel to one level of 0 to 255. The weights 77, 150 and 29 add up to 256, so white is
// still 255 after the shift. Channel 7 has no case of its own and takes alpha from the default.
inline SInt32 ChannelValue(const Pix32& p, SInt32 channel) {
    switch (channel) {
    case 1:
        return (77 * p.red + 150 * p.green + 29 * p.blue) >> 8;
    case 2:
        // 21845 is about 65536 / 3, so this is the rounded mean without a division: a sum of 765
        // gives 255.
        return ((p.red + p.green + p.blue) * 21845 + 32768) >> 16;
    case 3:
        return std::max({p.red, p.green, p.blue});
    case 4:
        return p.red;
    case 5:
        return p.green;
    case 6:
        return p.blue;
    default:
        return p.alpha;
    }
}

// The 256 colours of the one-channel glow, indexed by the blurred level.
void GlowColourTable(Pix32* table, float loops, float phase, float midpoint, float bias, Pix32 a,
                     Pix32 b, float intensity) {
    // The loops are spread over the 256 levels and phase is added in cycles, so a phase of 0.25
    // starts level 0 a quarter of the way round.
    const double step = double(loops) / 256.0;
    // Maps a bias of 0..1 onto -4..4; 0.5 gives 0, which leaves the ramp straight.
    const double e = double(bias) * 8.0 - 4.0;
    for (SInt32 i = 0; i < 256; ++i) {
        const double x = double(i) * step + double(phase);
        double f = x - std::floor(x);
        // A level landing exactly on the end of a cycle counts as 1, not as the next cycle's 0;
        // with 2 loops and no phase, level 128 does so. It matters at midpoint 0 or 1, where the
        // two ends of a cycle differ in colour.
        if (f == 0.0 && i > 0)
            f = 1.0;
        // u climbs from 0 to 1 at the midpoint and falls back to 0 at the end of the cycle:
        // midpoint 0.5 gives 0.5 at both f = 0.25 and f = 0.75. The last division is reached only
        // with f above the midpoint, and f is at most 1, so its divisor is above 0.
        double u;
        if (f <= double(midpoint))
            u = midpoint > 0.0f ? f / double(midpoint) : 1.0; // the peak for 0 / 0
        else
            u = (1.0 - f) / (1.0 - double(midpoint));
        // Bends the ramp without moving its ends. For u = 0.5, e = 4 gives 0.5 to the fifth power,
        // about 0.031 and close to colour a; e = -4 gives about 0.969, close to colour b.
        const double w = e >= 0.0 ? (u > 0.0 ? std::pow(u, 1.0 + e) : 0.0)
                                  : 1.0 - (u < 1.0 ? std::pow(1.0 - u, 1.0 - e) : 0.0);
        // w = 1 gives 65536, so the shift in between() reaches the second colour exactly.
        const SInt32 k = SInt32(w * 65536.0 + 0.5);
        auto between = [k](UInt8 from, UInt8 to) {
            return UInt8(SInt32(from) + (((SInt32(to) - SInt32(from)) * k) >> 16));
        };
        table[i].red = between(a.red, b.red);
        table[i].green = between(a.green, b.green);
        table[i].blue = between(a.blue, b.blue);
        // Intensity acts on alpha here and leaves the colour alone. At 2, level 100 gets alpha 200
        // and levels from 128 up get 255.
        table[i].alpha = UInt8(std::min<SInt32>(SInt32(float(i) * intensity + 0.5f), 255));
    }
}

// Keeps the chosen channel as a single plane of levels, blurs that plane and only then looks up
// colours. Colouring before the blur would average neighbouring colours of the cycle instead of
// stepping through them.
void Glow2::ChannelGlow(const PixWorld& src, const PixWorld& dst, SInt32 channel, SInt32 lo,
                        SInt32 hi, float rh, float rv, bool low, float intensity) {
    const SInt32 w = mDestWidth, h = mDestHeight;
    ChannelBuffer<unsigned char> level(w, h);
    const SInt32 gain = SInt32(65280.0 / double(hi - lo));
    BandedRows(GetHost(), h, 0, [&](SInt32 y) {
        const Pix32* s = src.LineStart(y);
        unsigned char* l = level.Row(y);
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 v = ChannelValue(s[x], channel);
            l[x] = UInt8(v < lo ? 0 : v > hi ? 255 : ((v - lo) * gain + 128) >> 8);
        }
    });
    if (rh > 0.1f || rv > 0.1f) {
        if (low)
            ChannelBoxBlur<unsigned char>(mProgress, level, level, GetHost()).Blur(rh, rv);
        else
            ChannelTriangleBlur<unsigned char>(mProgress, level, level, GetHost()).Blur(rh, rv);
    }
    std::unique_ptr<Pix32[]> table(new Pix32[256]);
    GlowColourTable(table.get(), GetFloatParam(kLoopsID), GetAngleParam(kPhaseID),
                    GetPercentParam(kMidpointID), GetPercentParam(kBiasID),
                    GetColorParam(kColorAID), GetColorParam(kColorBID), intensity);
    BandedRows(GetHost(), h, 0, [&](SInt32 y) {
        const unsigned char* l = level.Row(y);
        Pix32* d = dst.LineStart(y);
        for (SInt32 x = 0; x < w; ++x)
            d[x] = table[l[x]];
    });
}

void Glow2::RenderCore(const PixWorld& src, PixWorld& dst) {
    const SInt32 channels = GetIntParam(kChannelsID);
    const float threshold = GetPercentParam(kThresholdID);
    const float radius = GetFloatParam(kRadiusID);
    const float aspect = GetFloatParam(kAspectID);
    const float intensity = GetFloatParam(kIntensityID);
    const SInt32 compositing = GetIntParam(kCompositingID);
    const float mix = GetPercentParam(kMixID);
    // Above 99.95 percent the result is practically the source, so the glow is not computed.
    if (mix > 0.9995f) {
        dst.Duplicate(src);
        return;
    }
    // The blur and the composite work in images of the engine's, which end
    // one pixel short of its widest.
    const SInt32 widest = XGWorld::MaxWidth() - 1;
    if (mDestWidth > widest) {
        const std::string text = "ZKT Glow renders frames up to " + std::to_string(widest) +
                                 " pixels wide, not " + std::to_string(mDestWidth);
        // As a status, which the shell answers with this text.
        throw SInt32(ErrorMessage(text.c_str(), memFullErr));
    }
    float rh, rv;
    GlowRadii(radius, aspect, rh, rv);
    // The band reaches 18 levels to either side of the threshold: 0.5 gives 109 to 145. hi is set
    // before lo is raised to 0, so threshold 0 gives 0 to 18 rather than 0 to 36; threshold 1
    // gives 237 to 255.
    SInt32 lo = SInt32(threshold * 255.0f - 18.0f);
    const SInt32 hi = std::min(lo + 36, 255);
    lo = std::max(lo, 0);
    const bool low = GetQuality() == 1;
    if (channels == 0)
        ColourGlow(src, dst, lo, hi, rh, rv, low, intensity);
    else
        ChannelGlow(src, dst, std::clamp<SInt32>(channels, 1, 7), lo, hi, rh, rv, low, intensity);
    CompositeLight(src, dst, std::clamp<SInt32>(compositing, 0, 29), GetHost());
    BlendFrames(dst, src, 1.0f - mix, GetHost());
}

} // namespace

} // namespace GlowNS

// Gives null when the memory for the filter can't be had, since this form of new does not throw
// for that.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) GlowNS::Glow2;
}

ZKT_END_NAMESPACE
