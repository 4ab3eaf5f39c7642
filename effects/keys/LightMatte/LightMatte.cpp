// A matte from light that spreads outward from a point over a channel of the
// layer, shaped by edges, noise and a radial matte, applied to the alpha of
// the output. 8-bit only: the plug-in answers the host itself.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEParamInfo.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/ChannelProcessMap.h"
#include "params/FilterTestParams.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/AlphaProcess.h"
#include "render/lighting/LightAttenuationMap.h"
#include "render/noise/NoiseProcessMap.h"

#include <cmath>
#include <memory>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace LightAttenuationWipeFilterNS {

namespace {

constexpr const char* kName = "ZKT Light Matte";
// More rows than this in gRows fail to compile. Keep it equal to the 88 rows of the table, because
// it is also the parameter count given to the host and the limit for MapControlID.
constexpr SInt16 kParamCount = 88;
// Render's answer when the host reports an abort at the end.
constexpr SInt32 kUserCancelled = 517;
// Render's answer when memory for a map runs out, whether that shows as a bad_alloc or as a
// chooser map that is not valid.
constexpr SInt32 kMemFull = -108;

// The effect's own parameter IDs. Inside the effect class the chooser base's
// member names win over these, so none may share one.
enum : UInt32 {
    kLightSource = 0x5E0001,
    // Has a description but no row in gRows; the point's one control is the kLightSource row.
    kLightSourceY = 0x5E0002,
    kLightIntensity = 0x5E0003,
    // Described in DescribeOwn but without a row, so the user gets no control for it. The same
    // holds for kLightOpacity, kUnused7, kUnused3A and kEdgeStroke.
    kUnused4 = 0x5E0004,
    kLightOpacity = 0x5E0005,
    kOutsideRadius = 0x5E0006,
    kUnused7 = 0x5E0007,
    kOutsideBlend = 0x5E0008,
    kAspect = 0x5E0009,
    kLightFrom = 0x5E000A,
    kRayLength = 0x5E000B,
    kAttenuation = 0x5E000C,
    kMinimumInfluence = 0x5E000D,
    kBiasAmount = 0x5E000F,
    kAttenuationBias = 0x5E0010,
    kHVBias = 0x5E0011,
    kRayHoldout = 0x5E0012,
    kInsideRadius = 0x5E0013,
    kInsideBlend = 0x5E0014,
    kAdvancedStart = 0x5E0015,
    kAdvancedEnd = 0x5E0016,
    kRadialStart = 0x5E0017,
    kRadialEnd = 0x5E0018,
    kRadialOn = 0x5E0019,
    // Chooses where the chooser's map acts. RenderMatte carries out Mix itself and sets Off when
    // the chooser is the light.
    kChooserTarget = 0x5E001A,
    kDirectionalTuning = 0x5E0024,
    kNoiseStart = 0x5E0025,
    kNoiseEnd = 0x5E0026,
    kNoiseAffects = 0x5E0027,
    kNoiseDensity = 0x5E0028,
    kNoiseIntensity = 0x5E0029,
    kNoiseBlur = 0x5E002A,
    kBidirectional = 0x5E002C,
    kSeed = 0x5E002D,
    kPerturbation = 0x5E002E,
    kPerturbationSeed = 0x5E002F,
    kEdgesStart = 0x5E0031,
    kEdgesEnd = 0x5E0032,
    kCartoonThreshold = 0x5E0033,
    // Stands for two settings: supervision labels it Cartoon Thickness or Edge Intensity to suit
    // the chosen channel.
    kThickness = 0x5E0034,
    // The row calls this Smooth Details, but supervision relabels it Edge Pre Blur; kEdgeBloom
    // likewise becomes Edge Post Blur.
    kSmoothDetails = 0x5E0036,
    kEdgeBloom = 0x5E0037,
    kNoiseBlurQuality = 0x5E0038,
    kOffsetRadius = 0x5E0039,
    kUnused3A = 0x5E003A,
    kLightThreshold = 0x5E003B,
    kSourceThreshold = 0x5E003C,
    // When checked, the frame number is added to kSeed before the render, so the noise seed
    // changes over time.
    kAutoAnimate = 0x5E003D,
    kApplyMode = 0x600001,
    kGamma = 0x600002,
    kAlphaOffset = 0x600003,
    kChoke = 0x600004,
    kEdgeStroke = 0x5B000A,
    kChooserOnOff = 0x610021,
    kChooserIntensity = 0x61001D,
};

// Choices the render and the supervision test.
enum : UInt32 {
    // Zero-based positions in the popup strings below. Equal numbers can belong to different
    // popups, as with kViewNoise and kApplyViewMatte, both 4.
    kFromLumaCartoon = 3,
    kFromAlphaCartoon = 4,
    kFromLumaEdges = 5,
    kFromAlphaEdges = 6,
    kFromPixelChooser = 11,
    kNoiseOff = 0,
    kViewNoise = 4,
    kApplyViewMatte = 4,
    kApplyInverseMatte = 5,
    kApplySource = 6,
    kApplyMaskSource = 7,
    kTargetMix = 1,
    kTargetOff = 5,
};

// Order matters in these popup strings: a popup's value is the position of the item, and defaults
// and tests refer to it by number. Appending at the end keeps the old positions.
constexpr const char* kAttenuationItems =
    "Exp Dist SQ|Exp Distance|Expon Dist Sqrt|Dist SQ|Distance|Dist Sqrt";
constexpr const char* kBiasItems = "Off|One Way|Two Way|Contrast";
constexpr const char* kLightFromItems =
    "Luma|Unmultiplied Luma|Alpha|Luma Cartoon Edges|Alpha Cartoon Edges|Luma Edges|Alpha "
    "Edges|Red|Green|Blue|Luma Inverse|Pixel Chooser";
constexpr const char* kApplyItems = "Replace Alpha|Screen Alpha|Mult. Alpha|Diff. Alpha|View "
                                    "Matte|Inverse Matte|Source|Mask Source";
constexpr const char* kNoiseItems = "Off|Source Light|Attenuation|Light|View Noise";
constexpr const char* kBlurItems = "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                   "Higher|Gaussian Highest|Pyramid|Pyramid Smoother";
constexpr const char* kChooserItems =
    "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source";
constexpr const char* kTargetItems = "Light|Mix|Source Light|Attenuation|Attenuation Boost|Off";
constexpr const char* kShapeItems =
    "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside Oval|Distance to Point|Distance "
    "to Edge|Clock Wipe|Linear Gradient|Distance to Line|Distance to Light";
constexpr const char* kChannelItems = "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue "
                                      "|Lightness|RGB Diff|HSL Diff|Chroma Diff|Hue Diff";
constexpr const char* kTypeItems = "Levels|Threshold|Range";

AEParamInfo Popup(SInt32 id, const char* name, const char* items) {
    return AEParamInfo(id, name, NumMenuItems(items), items, 0);
}
AEParamInfo Slider(SInt32 id, const char* name, SInt32 precision, SInt32 flags = 0x20) {
    return AEParamInfo(id, name, precision, "", flags);
}
AEParamInfo Row(SInt32 id, const char* name, SInt32 flags) {
    return AEParamInfo(id, name, 0, "", flags);
}
AEParamInfo Checkbox(SInt32 id, const char* name, SInt32 flags = 0) {
    return AEParamInfo(id, name, 2, "", flags);
}

// One row per control, in control order; rows 0 and 1 stand for the input
// layer and the preset header.
AEParamInfo gRows[kParamCount] = {
    Row(0, "", 0),
    Row(1, kName, 0),
    Row(kLightSource, "Light Source", 0x100),
    Slider(kLightIntensity, "Intensity", 1),
    Popup(kAttenuation, "Attenuation", kAttenuationItems),
    Slider(kRayLength, "Ray Length", 1),
    Slider(kMinimumInfluence, "Minimum Influence", 2),
    Slider(kAspect, "Aspect", 1),
    Row(kAdvancedStart, "Advanced", 0x20),
    Popup(kAttenuationBias, "Attenuation Bias", kBiasItems),
    Slider(kBiasAmount, "Bias Amount", 1),
    Slider(kHVBias, "HV Bias", 1),
    Slider(kRayHoldout, "Ray Holdout Radius", 2),
    Slider(kDirectionalTuning, "Directional Tuning", 1),
    Row(kAdvancedEnd, "", 0x20),
    Slider(kSourceThreshold, "Source Threshold", 1),
    Slider(kLightThreshold, "Light Threshold", 1),
    Popup(kLightFrom, "Light From Channel", kLightFromItems),
    Row(kEdgesStart, "Edges", 0x20),
    Slider(kThickness, "Thickness/Intensity", 1),
    Slider(kSmoothDetails, "Smooth Details", 2),
    Slider(kEdgeBloom, "Edge Bloom", 2),
    Slider(kCartoonThreshold, "Cartoon Threshold", 1),
    Row(kEdgesEnd, "", 0x20),
    Popup(kApplyMode, "Apply Mode", kApplyItems),
    Popup(kNoiseAffects, "Noise Affects", kNoiseItems),
    Row(kNoiseStart, "Noise", 0x20),
    Slider(kNoiseDensity, "Noise Density", 1),
    Slider(kNoiseIntensity, "Noise Intensity", 1),
    Slider(kNoiseBlur, "Noise Blur", 2),
    Popup(kNoiseBlurQuality, "Blur Quality", kBlurItems),
    Checkbox(kBidirectional, "Bidirectional Noise"),
    Slider(kSeed, "Seed", 0),
    Checkbox(kAutoAnimate, "Auto Animate"),
    Slider(kPerturbation, "Perturbation", 1),
    Slider(kPerturbationSeed, "Perturbation Seed", 0),
    Row(kNoiseEnd, "", 0x20),
    Checkbox(kRadialOn, "Radial Matte On"),
    Row(kRadialStart, "Radial Matte", 0x20),
    Slider(kOffsetRadius, "Offset Radius", 1),
    Slider(kInsideRadius, "Inside Radius", 1),
    Slider(kInsideBlend, "Inside Blend", 1),
    Slider(kOutsideRadius, "Outside Radius", 1),
    Slider(kOutsideBlend, "Outside Blend", 1),
    Row(kRadialEnd, "", 0x20),
    Slider(kGamma, "Gamma", 2),
    Slider(kAlphaOffset, "Alpha Offset", 1),
    Slider(kChoke, "Choke", 2),
    Row(0x400828, "Motion Tracker", 0x20),
    Row(0x400015, "Motion Tracker", 0x20),
    AEParamInfo(0x400001, "Tracking Source Layer", 0, 0x20, true, ParameterValue(-1)),
    Checkbox(0x40082A, "Track On-the-Fly", 0x20),
    Row(0x400002, "Tracker Center KF", 0x4),
    Slider(0x40000A, "Target Width", 0, 0x4),
    Row(0x40082F, "Apply", 0x20),
    Slider(0x400006, "Offset X", 2),
    Slider(0x400007, "Offset Y", 2),
    Row(0x400829, "", 0x20),
    Popup(kChooserOnOff, "Pixel Chooser", kChooserItems),
    Row(0x610001, "Pixel Chooser", 0x20),
    Row(0x610002, "Pixel Chooser", 5001),
    Slider(kChooserIntensity, "PC Intensity", 1),
    Popup(kChooserTarget, "Pixel Chooser Target", kTargetItems),
    Row(0x610003, "Region", 0),
    Row(0x610023, "Mask", 0x20),
    Popup(0x610004, "Shape", kShapeItems),
    Row(0x610005, "Point 1", 0x100),
    Row(0x610007, "Point 2", 0x100),
    Slider(0x610009, "From", 1, 0x100),
    Slider(0x61000A, "To", 1, 0x100),
    Slider(0x61001F, "Scale", 1, 0x100),
    Slider(0x61000C, "Stretch/Direction", 2, 0x100),
    Slider(0x61000B, "Region Blend", 1, 0x100),
    Checkbox(0x61000D, "Reverse Range"),
    Row(0x61000E, "", 0x20),
    Row(0x61000F, "Matte", 0),
    Popup(0x610010, "Channel", kChannelItems),
    Row(0x610011, "Layer", 0x20),
    Popup(0x610012, "Type", kTypeItems),
    Slider(0x610013, "Black/Threshold/From", 1),
    Slider(0x610014, "White/To", 1),
    Slider(0x610015, "Matte Softness", 1),
    Row(0x610016, "Color", 0x20),
    Slider(0x610017, "Blur Matte", 1),
    Slider(0x610018, "Choke Matte", 1),
    Checkbox(0x610019, "Invert Matte"),
    Row(0x61001A, "", 0x20),
    Row(0x61001C, "", 0x20),
};

ParamDescriptor SliderEntry(float min, float max, float smin, float smax, float def) {
    return ParamDescriptor(min, max, smin, smax, def, 0, 0);
}

// Describes the ranges and defaults of the effect's parameters. It runs before the chooser base
// adds its entries, and an ID that is already in the map keeps the entry it has.
void DescribeOwn(ParamDescription& d) {
    const bool limited = ValuesLimitedToSliderRange();
    auto add = [&d](UInt32 id, const ParamDescriptor& entry) {
        if (!d.exists(SInt32(id)))
            d[SInt32(id)] = entry;
    };
    // min and max bound the value; smin and smax are the slider's ends, replaced by lmin and lmax
    // when values are limited to the slider. kLightIntensity allows 3000, with a slider to 500, or
    // to 1000 when limited.
    struct SliderRow {
        UInt32 id;
        float min, max, smin, smax, lmin, lmax, def;
    };
    const SliderRow sliders[] = {
        {kLightIntensity, 0, 3000, 0, 500, 0, 1000, 100},
        {kRayLength, 0, 1000, 0, 200, 0, 500, 40},
        {kMinimumInfluence, 0, 1000, 0, 20, 0, 20, 2},
        {kAspect, -30000, 30000, -200, 200, -200, 200, 0},
        {kBiasAmount, -2000, 2000, -100, 100, -100, 100, 100},
        {kHVBias, -2000, 2000, -200, 200, -200, 200, 0},
        {kRayHoldout, -10000, 1000, -20, 20, -20, 100, 1},
        {kDirectionalTuning, 0, 100, 0, 100, 0, 100, 50},
        {kSourceThreshold, 0, 255, 0, 255, 0, 255, 0},
        {kLightThreshold, 0, 2000, 0, 400, 0, 400, 0},
        {kThickness, 0, 10000, 0, 200, 0, 500, 40},
        {kSmoothDetails, 0, 1000, 0, 10, 0, 10, 1.5f},
        {kEdgeBloom, 0, 1000, 0, 10, 0, 10, 1.5f},
        {kCartoonThreshold, 0, 255, 0, 255, 0, 255, 127},
        {kNoiseDensity, 0, 100, 0, 100, 0, 100, 40},
        {kNoiseIntensity, -30000, 30000, -200, 200, -1000, 1000, 60},
        {kNoiseBlur, 0, 1000, 0, 10, 0, 10, 1},
        {kSeed, 0, 30000, 0, 100, 0, 100, 0},
        {kPerturbation, 0, 500, 0, 100, 0, 500, 0},
        {kPerturbationSeed, 0, 30000, 100, 200, 100, 200, 100},
        {kOffsetRadius, -1000, 1000, -200, 200, -200, 200, 0},
        {kInsideRadius, 0, 1000, 0, 200, 0, 200, 0},
        {kInsideBlend, 0, 1000, 0, 200, 0, 200, 20},
        {kOutsideRadius, -1000, 1000, 0, 200, 0, 200, 50},
        {kOutsideBlend, 0, 1000, 0, 200, 0, 200, 20},
        {kGamma, 0, 100, 0, 5, 0, 5, 1},
        {kAlphaOffset, -100, 100, -100, 100, -100, 100, 0},
        {kChoke, -200, 200, -20, 20, -20, 20, 0},
        {kUnused4, 0, 1000, 0, 200, 0, 200, 100},
        {kLightOpacity, 0, 1000, 0, 200, 0, 200, 100},
        {kUnused7, 0, 100, 0, 10, 0, 10, 2},
        {kUnused3A, 0, 1000, 0, 300, 0, 300, 0},
        {kEdgeStroke, 0, 1000, 0, 200, 0, 200, 50},
        {0x4F0082, -2000, 2000, -100, 100, -100, 100, 0},
        {0x4F0083, -200, 200, 0, 100, 0, 100, 0},
        {0x4F0094, -200, 200, 0, 100, 0, 100, 0},
        {0x4F0095, -200, 200, 0, 100, 0, 100, 0},
    };
    for (const SliderRow& s : sliders)
        add(s.id,
            SliderEntry(s.min, s.max, limited ? s.lmin : s.smin, limited ? s.lmax : s.smax, s.def));
    // The light's two coordinates are separate values from 0 to 1, and 0.5 for both puts it in the
    // middle.
    add(kLightSource, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2, 0));
    add(kLightSourceY, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0));
    add(0x4F0078, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2, 0));
    add(0x4F0079, ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 3, 0));
    struct Choice {
        UInt32 id;
        UInt32 def;
    };
    // Defaults are positions in the popup strings: kApplyMode 2 is Mult. Alpha, kAttenuationBias 1
    // is One Way and kNoiseBlurQuality 5 is Pyramid.
    const Choice popups[] = {{kAttenuation, 0}, {kAttenuationBias, 1}, {kLightFrom, 0},
                             {kApplyMode, 2},   {kNoiseAffects, 0},    {kNoiseBlurQuality, 5},
                             {0x4F0075, 0},     {0x4F0076, 0},         {0x4F0077, 0}};
    for (const Choice& p : popups)
        add(p.id, ParamDescriptor(p.def, 18, true));
    const Choice checkboxes[] = {
        {kBidirectional, 1}, {kAutoAnimate, 0}, {kRadialOn, 0}, {0x4F007E, 0}};
    for (const Choice& c : checkboxes)
        add(c.id, ParamDescriptor(c.def, 17, false));
    // Group starts and group ends carry different type codes. Each start row in gRows needs its
    // end row after the group's controls, as with kNoiseStart and kNoiseEnd.
    for (UInt32 id : {kAdvancedStart, kEdgesStart, kNoiseStart, kRadialStart})
        add(id, ParamDescriptor(0u, 23, false));
    for (UInt32 id : {kAdvancedEnd, kEdgesEnd, kNoiseEnd, kRadialEnd})
        add(id, ParamDescriptor(0u, 24, false));
}

SInt32 RoundHalfAway(float v) {
    return SInt32(v >= 0 ? v + 0.5f : v - 0.5f);
}

// The noise map, when noise is on, and the attenuation map over the source.
class LightAttenuationWipeRenderer : public BaseRenderer {
public:
    // Prepares the map objects and leaves computing and writing to Render. The host must not be
    // null, since it is used at once, and src and dst are kept as references, so they have to
    // outlive this object.
    LightAttenuationWipeRenderer(Host* host, KeyFrame& keyFrame, const PixWorld& src,
                                 const PixWorld& dst, ChannelProcessMap* chooserMap)
        : BaseRenderer(host, keyFrame), fDest(dst), fSource(src) {
        // One percent of the output width times the pixel aspect. At a width of 800 and an aspect
        // of 1 it is 8, so a noise blur of 1 becomes 8.
        const float scale = float(dst.Width()) / 100.0f * host->GetPixelAspect();
        fNoiseAffects = UInt8(GetOption(kNoiseAffects));
        fNoiseIntensity = GetParam(kNoiseIntensity) / 100.0f;
        if (fNoiseAffects != kNoiseOff) {
            NoiseProcessMapDataBlock block;
            block.blurAmount = GetParam(kNoiseBlur) * scale;
            block.blurType = UInt8(GetOption(kNoiseBlurQuality));
            block.signedValues = GetOption(kBidirectional) != 0;
            block.seed = UInt32(RoundHalfAway(GetParam(kSeed)));
            block.variationSeed = UInt32(RoundHalfAway(GetParam(kPerturbationSeed)));
            block.variation = GetParam(kPerturbation);
            block.density = GetParam(kNoiseDensity) / 100.0f;
            // Auto animation arrives through kSeed, which RenderMatte has already advanced, so the
            // time seed stays 0.
            block.timeSeed = 0;
            // Without memory for the noise the render goes on without it.
            try {
                fNoiseMap.reset(new NoiseProcessMap(host, block, src));
                // An object can be built and still be unusable, so validity is checked besides the
                // exceptions; each of these failures leaves fNoiseMap null.
                if (!fNoiseMap->IsValid())
                    fNoiseMap.reset();
            } catch (const std::bad_alloc&) {
                fNoiseMap.reset();
            } catch (const LException&) {
                fNoiseMap.reset();
            }
        }
        fApplyMode = UInt8(GetOption(kApplyMode));
        // Gets the noise map as a raw pointer, null when noise is off or could not be had, and the
        // key frame for its settings.
        fMap.reset(new LightAttenuationMap(host, &keyFrame, src, dst, chooserMap, nullptr,
                                           fNoiseMap.get(), nullptr, nullptr));
        fMap->SetLightMapInsideRadiusMode(kInsideRadiusFullLight);
    }

    // True when the user cancelled; nothing is written then.
    bool Render() {
        // A null noise map also skips the noise view, so the light is rendered instead.
        if (fNoiseMap) {
            fNoiseMap->MakeNoiseMap();
            if (fNoiseAffects == kViewNoise) {
                // The view ignores the sign of the intensity. The default 60 has become 0.6, and
                // 0.6 * 64 = 38.4 is cut to 38.
                fNoiseMap->TranslateTo(fDest, SInt32(std::fabs(fNoiseIntensity) * 64.0f), true);
                return false;
            }
        }
        // Computing comes before each of the outputs below, since both the channel map and the
        // alpha are taken from fMap.
        if (fMap->ComputeMap())
            return true;
        // Shows the channel map behind the light, without gamma, alpha offset or choke.
        if (fApplyMode == kApplySource) {
            fMap->GetChannelMap()->TranslateTo(fDest, 1, true);
            return false;
        }
        // The alpha offset goes from percent to a scale of 1024: 50 becomes 512 and -100 becomes
        // -1024.
        fMap->ApplyAlpha(WipeApplyMode(fApplyMode), GetParam(kGamma),
                         RoundHalfAway(GetParam(kAlphaOffset) * 10.24f));
        fChoke = GetParam(kChoke);
        // Choke works on the output's alpha in place. The matte, inverse matte and masked source
        // are views, so they are left unchoked.
        if (fChoke != 0 && fApplyMode != kApplyViewMatte && fApplyMode != kApplyInverseMatte &&
            fApplyMode != kApplyMaskSource) {
            ShortRect bounds = fDest.Box();
            AlphaProcess choke(GetHost(), fDest, fDest, bounds, fChoke, BlurQuality(5), 0.0f);
            choke.RenderSingleChoke();
        }
        return false;
    }

private:
    const PixWorld& fDest;
    const PixWorld& fSource;
    std::unique_ptr<NoiseProcessMap> fNoiseMap;
    // Declared after fNoiseMap so that it is destroyed first, while the noise map it was given
    // still exists.
    std::unique_ptr<LightAttenuationMap> fMap;
    UInt8 fApplyMode = 0;
    UInt8 fNoiseAffects = 0;
    float fNoiseIntensity = 0;
    float fChoke = 0;
};

} // namespace

// Render wraps RenderMatte, which does the work in order: build the choosers, answer a chooser
// view, advance the seed, combine the choosers into one map, run the renderer and, for the Mix
// target, blend by that map. The chooser's settings sit in a local key frame, while the renderer
// reads the light, noise and matte settings from the shell's frame.
class LightAttenuationWipeFilter : public AEPixelChooserFilter, public ParamDescriptionOwner {
public:
    LightAttenuationWipeFilter() { InitParameterMap(GetParamInfo()); }
    ~LightAttenuationWipeFilter() override = default;

    void InitParameterMap(ParamDescription& d) {
        AEControl::CollapseControls(true);
        DescribeOwn(d);
        // The class name is needed in this call, because the one-argument version here hides the
        // base's.
        AEPixelChooserFilter::InitParameterMap(d, 960);
    }

    const char* GetFilterName() const override { return kName; }
    const char* GetPresetMatchName() const override { return kName; }
    SInt16 GetNumberOfParams() const override { return kParamCount; }
    SInt32 About(char* text) const override { return effectframe::About(text, kName); }
    UInt32 GetMyVersion() const override { return effectframe::kVersion; }
    SInt32 GetMyOutFlags() const override { return 4; }

    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5136, 0, 0));
        // Rows 0 and 1 already have controls, so 86 rows starting at control 2 are handed over.
        InitParamObjectArray(gRows + 2, 2, GetNumberOfParams() - 2);
        SetSupervisorParameters();
    }

    // Matches the controls to the current choices after the base class has handled its own. Four
    // settings decide: the light's channel, the attenuation bias, what the noise affects and the
    // radial matte box. Without the suite nothing can be switched, so it returns 0.
    SInt32 HandleUserChangedSupervisorParameter() override {
        AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
        effectframe::Supervision s(*this);
        const PF_ParamUtilsSuite1* suite = s.Suite();
        if (!suite)
            return 0;
        PF_ParamDef* copies = s.Copies();
        auto enable = [&](UInt32 id, const char* name) {
            EnableParameter(SInt32(id), copies, suite, name);
        };
        auto disable = [&](UInt32 id) { DisableParameter(SInt32(id), copies, suite, "Unused"); };
        const SInt32 from = GetParameterPopup(kLightFrom);
        // Edge settings matter for four of the twelve channels. Cartoon edges use all four
        // controls and plain edges do without the threshold, and the thickness label is set to
        // suit the channel.
        if (from == kFromLumaCartoon || from == kFromAlphaCartoon) {
            enable(kSmoothDetails, "Edge Pre Blur");
            enable(kEdgeBloom, "Edge Post Blur");
            enable(kCartoonThreshold, "Cartoon Threshold");
            enable(kThickness, "Cartoon Thickness");
        } else if (from == kFromLumaEdges || from == kFromAlphaEdges) {
            enable(kSmoothDetails, "Edge Pre Blur");
            enable(kEdgeBloom, "Edge Post Blur");
            disable(kCartoonThreshold);
            enable(kThickness, "Edge Intensity");
        } else {
            for (UInt32 id : {kThickness, kCartoonThreshold, kSmoothDetails, kEdgeBloom})
                disable(id);
        }
        // Position 0 is Off, so the bias amount has a use from 1 upward.
        if (GetParameterPopup(kAttenuationBias) > 0)
            enable(kBiasAmount, "Bias Amount");
        else
            disable(kBiasAmount);
        struct Named {
            UInt32 id;
            const char* name;
        };
        const Named noise[] = {{kNoiseDensity, "Noise Density"},
                               {kNoiseIntensity, "Noise Intensity"},
                               {kNoiseBlur, "Noise Blur"},
                               {kNoiseBlurQuality, "Noise Blur Quality"},
                               {kBidirectional, "Bidirectional Noise"},
                               {kSeed, "Seed"},
                               {kAutoAnimate, "Auto Animate"},
                               {kPerturbation, "Perturbation"},
                               {kPerturbationSeed, "Perturbation Seed"}};
        // Off is position 0. View Noise also counts as on, because it needs the noise settings.
        const bool noiseOn = GetParameterPopup(kNoiseAffects) > 0;
        for (const Named& n : noise)
            noiseOn ? enable(n.id, n.name) : disable(n.id);
        const Named radial[] = {{kOffsetRadius, "Offset Radius"},
                                {kInsideRadius, "Inside Radius"},
                                {kInsideBlend, "Inside Blend"},
                                {kOutsideRadius, "Outside Radius"},
                                {kOutsideBlend, "Outside Blend"}};
        const bool radialOn = IsParameterChecked(kRadialOn);
        for (const Named& n : radial)
            radialOn ? enable(n.id, n.name) : disable(n.id);
        return s.Result();
    }

    bool SuperviseAllControls() const override { return false; }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        SInt32 status = 0;
        // A map that cannot be had ends the render before any matte is written.
        try {
            // The lambda hands RenderMatte's result out through status; a bad_alloc that gets this
            // far becomes kMemFull.
            effectframe::WithEngineStatus(*this, [&] { status = RenderMatte(src, dst); });
        } catch (const std::bad_alloc&) {
            return kMemFull;
        }
        return status;
    }

    UInt8 IsMPFilter() override { return 1; }
    ControlNumberingType ControlIndexingMethod() override { return 3; }
    SInt32 MapControlID(SInt16 index) override {
        return index >= 0 && index < GetNumberOfParams() ? gRows[index].GetParamID() : 0;
    }
    bool NeedsTransparentDestImage() const override { return false; }
    bool UsesNewPCScheme() const override { return true; }
    // Points the chooser base at the control that places the light, whatever its row number.
    SInt32 GetPCSpecialControlNumber() override { return GetControlNumber(kLightSource); }
    virtual SInt16 GetFilterNameStringID() const { return 61; }

private:
    SInt32 RenderMatte(const PixWorld& src, const PixWorld& dst) {
        KeyFrame& shellFrame = GetKeyFrame();
        InitializeFilterTestParams(shellFrame, dst.Height(), dst.Width());
        Host* host = GetHost();
        // A second frame for the chooser. Forcing the chooser on below changes this copy and
        // leaves the shell's frame alone.
        KeyFrame keyFrame(host);
        StuffPixelChooserParmsInKeyframe(keyFrame);
        const bool chooserLight = UInt32(GetParameterPopup(kLightFrom)) == kFromPixelChooser;
        // A chooser used as the light has to be on to give a selection, even if its own popup says
        // Off.
        if (chooserLight && keyFrame.GetOption(kChooserOnOff) == 0)
            keyFrame.SetOption(kChooserOnOff, 1);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        if (const SInt32 status = GetErrorStatus())
            return status;
        // A chooser view takes over the output, and the light is not computed.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return GetErrorStatus();
        }
        // The frame number is the tick count divided by the time step, with 1 in place of a zero
        // step. Ticks of 100 and a step of 25 give frame 4, so a seed of 5 becomes 9.
        if (shellFrame.GetOption(kAutoAnimate) != 0) {
            const SInt32 step = GetTimeStep();
            const float frame = float(GetTickCount()) / float(step != 0 ? step : 1);
            const UInt32 seed =
                UInt32(RoundHalfAway(shellFrame.GetParam(kSeed))) + UInt32(SInt32(frame));
            shellFrame.SetParam(kSeed, float(seed));
        }
        // The selection already supplies the light, so it is not applied a second time as a
        // target.
        if (chooserLight)
            SetOption(kChooserTarget, kTargetOff);

        PixelChooser** list = choosers.GetPixelChooserList();
        // Counts the choosers that limit something and remembers the first, which
        // CombineChoosersIntoMap needs. A chooser that chooses everything would change nothing, so
        // it is not counted.
        int count = 0, first = -1;
        for (int i = 0; i < FilterPixelChoosers::kChooserCount; ++i)
            if (list[i] && !list[i]->GetChooseAll()) {
                if (first < 0)
                    first = i;
                ++count;
            }
        // When the chooser is the light there must be a map even if it chooses everything, so
        // chooser 0 is used.
        if (chooserLight && count == 0 && list[0]) {
            first = 0;
            count = 1;
        }
        // Stays null when no map is needed, and the renderer then gets a null chooser map.
        std::unique_ptr<ChannelProcessMap> chooserMap;
        if (count != 0) {
            chooserMap.reset(
                new ChannelProcessMap(dst.Height(), dst.Width(), host->GetFieldRendering(), true));
            if (!chooserMap->IsValid())
                return kMemFull;
            CombineChoosersIntoMap(list, FilterPixelChoosers::kChooserCount, first, *chooserMap);
            // Applies PC Intensity to the combined map: 50 scales it by 0.5.
            chooserMap->Scale(keyFrame.GetParam(kChooserIntensity) / 100.0f, false);
        }
        // Skips the light when the host has already asked to stop.
        if (!host->ProgressReport(0, 0)) {
            LightAttenuationWipeRenderer renderer(host, shellFrame, src, dst, chooserMap.get());
            renderer.Render();
            // For the Mix target the map blends src with the finished output, so this has to
            // follow the render. The other targets are left to the renderer, which was given the
            // same map.
            if (chooserMap && shellFrame.GetOption(kChooserTarget) == kTargetMix)
                chooserMap->MixPixMaps(src, dst, 0);
        }
        chooserMap.reset();
        // The host is asked again, so a cancel during the render is reported from here.
        return host->ProgressReport(0, 0) ? kUserCancelled : 0;
    }
};

} // namespace LightAttenuationWipeFilterNS

// Gives null when there is no memory for the filter object; otherwise the caller gets an owning
// raw pointer.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) LightAttenuationWipeFilterNS::LightAttenuationWipeFilter;
}

const SInt32 gPluginFilterID = 50;

ZKT_END_NAMESPACE
