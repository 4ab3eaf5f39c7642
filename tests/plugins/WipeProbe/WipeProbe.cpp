// A plug-in on the wipe effect base with a small control set of its own:
// the renderer is chosen by a popup among the five, and the render is the
// base's whole frame around it, as every wipe effect's render is.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEParamInfo.h"
#include "image/PixelApplyMode.h"
#include "render/wipes/CrissCrossWipeRenderer.h"
#include "render/wipes/LinearWipeRenderer.h"
#include "render/wipes/RadialWipeRenderer.h"
#include "render/wipes/RectangularWipeRenderer.h"
#include "render/wipes/TexturedWipeRenderer.h"
#include "shell/AEHost.h"
#include "shell/BaseWipeFilter.h"

#include <memory>
#include <new>

// Offers several wipe renderers behind one popup and leaves the frame around them to
// BaseWipeFilter. The constructor describes the parameters, the probe's own first and then the
// base's, and InitParamObjects turns the table into controls after the input layer. Render reads
// the chosen kind, prepares the extra parameters that one kind needs, and passes RenderWipe a
// callback that builds the matching renderer from the inputs it is given.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr const char* kName = "ZKT Wipe Probe";
constexpr SInt32 kMemFull = -108;

// The probe's own parameters.
enum : UInt32 {
    kWipeKind = 0x7100F0,
    kStripeCount = 0x710062,
    kCombine = 0x710083,
    kTextureDepth = 0x710059,
    // Has neither a table row nor an entry in kOwn; Render sets it from Rotation for the
    // criss-cross kind.
    kSecondAngle = 0x711006
};
// Must stay in the order of the "Wipe Kind" menu, because the popup's value is compared with these
// directly: Radial is 0, Multi Stripe 2, Textured 5.
enum WipeKind : UInt32 { kRadial, kLinear, kStripes, kCrissCross, kRectangular, kTextured };

#define ROW(id, name, count) AEParamInfo(id, name, count, "", 0)
#define POPUP(id, name, text) AEParamInfo(id, name, NumMenuItems(text), text, 0)

// A row's position decides its control index, which is one more than its place in this array
// because control 0 is the input layer.
AEParamInfo gRows[] = {
    POPUP(kWipeKind, "Wipe Kind", "Radial|Linear|Multi Stripe|Criss Cross|Rectangular|Textured"),
    ROW(0x710003, "Wipe Amount", 1),
    ROW(0x710004, "Softness", 1),
    ROW(0x710006, "Rotation", 1),
    POPUP(0x710038, "Animation", "Manual|Auto|Pct. Done"),
    ROW(0x710039, "Percent Done", 1),
    ROW(0x71003A, "Invert Wipe", 2),
    POPUP(0x710009, "Output",
          "Mult. Alpha|View Matte|Replace Alpha|Screen Alpha|Diff. Alpha|Zoom|Zoom "
          "Independent|Borders Only|Borders w Source"),
    POPUP(0x710075, "Pattern",
          "Off|Noise|Noise Symm 2|Noise Symm 3|Noise Symm 4|Noise Symm 6|Noise Symm 8|Noise Symm "
          "12|Noise Symm 16|Smooth Fractal Noise|Rough Fractal Noise|Sine 1|Sine 2|Sine "
          "3|Triangle|Wave|Opposing Noise|Opposing Waves|Sine Variable Noise|3 Sines|3 Sines w "
          "Noise|3 Spectra|3 Spectra w Noise|Variable Wave Bunch|(-|(-|(-"),
    ROW(0x5E0044, "Pattern Amount", 1),
    ROW(0x5E0045, "Pattern Detail", 1),
    ROW(0x710078, "Pattern Variation", 1),
    POPUP(0x710021, "Texture", "Off|Fractal Noise|White Noise|Fractal and White Noise"),
    ROW(0x710026, "Texture Intensity", 1),
    ROW(0x5E008F, "Fractal Intensity", 1),
    POPUP(0x5E0097, "Downsample", "Off|2"),
    POPUP(0x710025, "Influence", "Off|On|View"),
    ROW(0x710016, "Influence Intensity", 1),
    ROW(0x710019, "Inf. Layer", 0),
    ROW(0x71003F, "Background", 0),
    AEParamInfo(0x710040, "Blend", kCompositeApplyModeCount, kCompositeApplyModeMenu, 0),
    ROW(0x710041, "Blend Brightness", 1),
    ROW(0x710042, "Blend Contrast", 1),
    ROW(0x71004D, "Border On", 2),
    ROW(0x710043, "Border Thickness", 1),
    ROW(0x710045, "Border Color", 2),
    ROW(0x710049, "Border Layer", 0),
    ROW(0x710051, "Borders On", 2),
    ROW(0x710050, "Master Offset", 1),
    ROW(kStripeCount, "Stripe Count", 0),
    POPUP(kCombine, "Combine", "Intersect|Union|Stripes 1|Stripes 2"),
    ROW(kTextureDepth, "Texture Depth", 1),
};

#undef ROW
#undef POPUP

// The extra one is the input layer: 32 rows make 33 parameters, and the last valid control index
// is 32.
constexpr SInt32 kParamCount = SInt32(sizeof gRows / sizeof gRows[0]) + 1;

// Covers the parameters that belong to the probe itself. Linear is the kind given here for the
// popup.
const effectframe::OwnEntry kOwn[] = {
    {SInt32(kWipeKind), ParamDescriptor(UInt32(kLinear), 18, true)},
    {SInt32(kStripeCount), ParamDescriptor(1.0f, 1000.0f, 1.0f, 30.0f, 4.0f, 0, 0)},
    {SInt32(kCombine), ParamDescriptor(0u, 18, true)},
    {SInt32(kTextureDepth), ParamDescriptor(-1000.0f, 1000.0f, 0.0f, 100.0f, 50.0f, 0, 0)},
};

class WipeProbeFilter : public BaseWipeFilter {
public:
    WipeProbeFilter() {
        effectframe::DescribeIfAbsent(GetParamInfo(), kOwn);
        InitParameterMap(GetParamInfo(), kParameterMapFlags);
    }

    const char* GetFilterName() const override { return kName; }
    SInt16 GetNumberOfParams() const override { return SInt16(kParamCount); }
    SInt32 About(char* text) const override { return effectframe::About(text, kName); }
    SInt32 GetMyOutFlags() const override { return 4; }
    SInt32 MapControlID(SInt16 index) override {
        // Index 1 maps to gRows[0]. The input layer at 0, negative indices and those past the
        // table answer 0, so the array is not read out of bounds.
        return index > 0 && index < kParamCount ? gRows[index - 1].GetParamID() : 0;
    }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        InitParamObjectArray(gRows, 1, kParamCount - 1);
    }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        const UInt32 kind = GetOption(kWipeKind);
        UInt32 steps = kWithPatternPresets;
        // The criss-cross kind takes a second set of values, stored at the first set's IDs plus
        // 0x1000. They are derived here before RenderWipe runs: the angle is turned by 90, so a
        // Rotation of 30 gives 120, while the stripe count and wipe amount are copied as they are.
        if (kind == kCrissCross) {
            steps |= kWithStripeScaling;
            SetParam(kSecondAngle, KeyValue(0x710006) + 90.0f);
            SetParam(kStripeCount + 0x1000, KeyValue(kStripeCount));
            SetParam(0x711003, KeyValue(0x710003));
        }
        Host* host = GetHost();
        KeyFrame* key = &GetKeyFrame();
        // Captures locals by reference, so it may be called only while Render is still running.
        // Foreground, destination and influence are dereferenced and must be present; texture,
        // background and composite are handed on as they come.
        auto make = [&](const RendererInputs& in) -> std::unique_ptr<WipeRenderer> {
            switch (kind) {
            case kRadial:
                return std::make_unique<RadialWipeRenderer>(
                    host, key, *in.foreground, *in.destination, *in.influence, in.texture, nullptr,
                    nullptr, 0, in.background, in.composite, kRadialEllipse);
            // Both kinds use the same class and differ only in the mode passed to it below.
            case kStripes:
            case kLinear:
                return std::make_unique<LinearWipeRenderer>(
                    host, key, *in.foreground, *in.destination, *in.influence, in.texture, nullptr,
                    in.background, in.composite,
                    kind == kStripes ? kLinearWipeStripes : kLinearWipeLinear, 0);
            case kCrissCross:
                return std::make_unique<CrissCrossWipeRenderer>(
                    host, key, *in.foreground, *in.destination, *in.influence, in.texture,
                    in.background, in.composite);
            case kRectangular:
                return std::make_unique<RectangularWipeRenderer>(
                    host, key, *in.foreground, *in.destination, *in.influence, in.texture, nullptr,
                    in.background, in.composite);
            // Takes Textured and also any value outside the enum, so the callback always returns a
            // renderer or throws.
            default:
                return std::make_unique<TexturedWipeRenderer>(
                    host, key, *in.foreground, *in.destination, *in.influence, in.texture, nullptr,
                    in.background, in.composite);
            }
        };
        // The renderers are made with make_unique, which throws when memory runs out. That one
        // exception becomes an error code here; others pass through to the caller.
        try {
            return RenderWipe(source, destination, make, steps);
        } catch (const std::bad_alloc&) {
            return kMemFull;
        }
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    // Covers only the allocation of the filter object, which gives null on failure; an exception
    // from the constructor would still get out.
    return new (std::nothrow) WipeProbeFilter;
}

const SInt32 gPluginFilterID = 9911;

ZKT_END_NAMESPACE
