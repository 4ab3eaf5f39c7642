// A straight band of light across the layer: a centre and a direction give
// its axis, a width, core, shape and fade its profile. It can light the
// layer's edges, go through a gel or matte, light a second layer, and is
// limited by the pixel chooser.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "lights/common/SpotEffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "render/chooser/PixelChooser.h"
#include "render/lighting/SweepLight.h"

#include <new>

// Render sets up the pixel choosers, reads the controls into a sweep block with nested edge
// settings and a light-apply block, and hands everything to SweepLight. Two shortcuts come before
// the light: one shows the chooser mask alone, the other copies the source when the settings would
// change nothing. Chooser maps are built only after both, so neither shortcut pays for them.
// Controls are addressed by their index in the enum, which differs from the host parameter number
// from 13 on, because the ID table skips two numbers.
ZKT_BEGIN_NAMESPACE

namespace LightSweepFilterNS {

namespace {

using namespace effectframe;

// Host parameters 13 and 26 are never used.
constexpr SInt32 kOwnIDs[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16,
                              17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 33};
// Comes to 32. The position in the table is the control index: control 13 is host parameter 14,
// and after the second gap control 25 is host parameter 27.
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
// Control indices, not host parameters. The gaps at 12, 23, 24 and 31 are the group start and end
// controls, which InitParamObjects sets by number.
enum : SInt32 {
    kCtlCenter = 2,
    kCtlDirection = 3,
    kCtlFalloffDistance = 4,
    kCtlConeWidth = 5,
    kCtlCenterPercent = 6,
    kCtlShape = 7,
    kCtlIntensity = 8,
    kCtlLightColor = 9,
    kCtlAmbient = 10,
    kCtlAmbientFollow = 11,
    kCtlEdgesFrom = 13,
    kCtlEdgeElevation = 14,
    kCtlEdgeIntensity = 15,
    kCtlEdgeThreshold = 16,
    kCtlEdgePreBlur = 17,
    kCtlEdgePostBlur = 18,
    kCtlPostBlurQuality = 19,
    kCtlViewEdgesOnly = 20,
    kCtlEdgeColor = 21,
    kCtlEdgeColorMode = 22,
    kCtlApplyMode = 25,
    kCtlApplyMix = 26,
    kCtlShadowTransparent = 27,
    kCtlGelLayer = 28,
    kCtlGelMode = 29,
    kCtlLightApplyLayer = 30
};

// Makes a slider whose lower ends are all 0 and whose last pair repeats the slider range.
// Fixed(200, 100, 10) gives {0, 200, 0, 100, 10, 0, 100}: values are valid up to 200 while the
// slider stops at 100.
SpotSlider Fixed(float validMax, float sliderMax, float def) {
    return SpotSlider{0, validMax, 0, sliderMax, def, 0, sliderMax};
}

} // namespace

class LightSweepFilter : public SuiteEffect<AEPixelChooserFilter> {
public:
    LightSweepFilter() : SuiteEffect(kStrLightSweep, kOwnIDs, kOwnCount, 83) {}
    ~LightSweepFilter() override = default;

    const char* GetFilterCategory() override { return "ZKT3 Lights"; }
    UInt8 IsMPFilter() override { return 1; }
    // The enum holds an index, so it is converted to the control number before it goes to the
    // pixel chooser.
    SInt32 GetPCSpecialControlNumber() override { return GetControlNumber(kCtlCenter); }

    void InitParamObjects() override {
        ResetControlDefaults();
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrLightSweep, 5055, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlCenter, new AEPointControl(kCtlCenter, 1, "Light Center", 93, 94, 1, nullptr,
                                                  nullptr, 0x100));
        SetControl(kCtlDirection,
                   new AEReferenceAngleControl(kCtlDirection, 1, "Direction", 323, nullptr));
        BuildSlider(*this, kCtlFalloffDistance, "Falloff Distance", Fixed(100, 100, 100));
        BuildSlider(*this, kCtlConeWidth, "Cone Width", {0, 1000, 0, 400, 70, 0, 1000});
        BuildSlider(*this, kCtlCenterPercent, "Center %", Fixed(100, 100, 5));
        BuildSlider(*this, kCtlShape, "Shape", Fixed(200, 100, 10));
        BuildSlider(*this, kCtlIntensity, "Intensity", {0, 1500, 0, 200, 30, 0, 500});
        SetControl(kCtlLightColor, new AEColorControl(kCtlLightColor, 1, "Light Color", 56));
        BuildSlider(*this, kCtlAmbient, "Ambient Light", Fixed(100, 100, 100));
        BuildSlider(*this, kCtlAmbientFollow, "Ambient Follow", Fixed(100, 100, 0));
        // Opens the group that control 23 closes, so controls 13 to 22 sit inside it. Controls 24
        // and 31 bracket the "Common" group in the same way.
        SetControl(12, new AEGroupStartControl(12, "Edges"));
        // Render casts this choice straight to ConvolutionChannel, so the item order has to match
        // that type.
        SetControl(kCtlEdgesFrom, new AEPopupControl(kCtlEdgesFrom, 1, "Edges From",
                                                     "Alpha|Luma|Red|Green|Blue", 5, 1, -1));
        BuildSlider(*this, kCtlEdgeElevation, "Edge Light Elevation", Fixed(100, 100, 0));
        BuildSlider(*this, kCtlEdgeIntensity, "Edge Intensity", {0, 500, 0, 200, 0, 0, 500});
        BuildSlider(*this, kCtlEdgeThreshold, "Edge Threshold", Fixed(100, 100, 0));
        BuildSlider(*this, kCtlEdgePreBlur, "Edge Pre Blur", Fixed(200, 20, 0));
        BuildSlider(*this, kCtlEdgePostBlur, "Edge Post Blur", Fixed(200, 40, 1.5f));
        // The item order has to match BlurQuality, to which Render casts the choice; 7 is the
        // number of items.
        SetControl(kCtlPostBlurQuality,
                   new AEPopupControl(kCtlPostBlurQuality, 1, "Post Blur Quality",
                                      "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                      "Higher|Gaussian Highest|Pyramid|Pyramid Smoother",
                                      7, 6, -1));
        SetControl(kCtlViewEdgesOnly, new AECheckboxControl(kCtlViewEdgesOnly, 0, "View Edges Only",
                                                            "View Edges Only", 0, -1));
        SetControl(kCtlEdgeColor, new AEColorControl(kCtlEdgeColor, 1, "Edge Color", 56));
        SetControl(kCtlEdgeColorMode, new AEPopupControl(kCtlEdgeColorMode, 1, "Edge Color Mode",
                                                         "Ignore|Mix|Prefer", 3, 1, -1));
        SetControl(23, new AEGroupEndControl(23));
        SetControl(24, new AEGroupStartControl(24, "Common"));
        // The 23 is the item count of the shared menu string, held here by hand, so a change to
        // that string must be repeated here.
        SetControl(kCtlApplyMode, new AEPopupControl(kCtlApplyMode, 1, "Apply Mode",
                                                     kLightApplyModeMenu, 23, 13, -1));
        BuildSlider(*this, kCtlApplyMix, "Apply Mix", Fixed(100, 100, 100), 0);
        SetControl(kCtlShadowTransparent,
                   new AECheckboxControl(kCtlShadowTransparent, 0, "Shadow Transparent",
                                         "Transparent", 0, -1));
        SetControl(kCtlGelLayer, new AELayerControl(kCtlGelLayer, "Gel-Matte Layer", 0, false));
        SetControl(kCtlGelMode, new AEPopupControl(kCtlGelMode, 1, "Gel-Matte",
                                                   "None|Gel|Matte|Luma Matte", 4, 1, -1));
        SetControl(kCtlLightApplyLayer,
                   new AELayerControl(kCtlLightApplyLayer, "Light Apply Layer", 0, false));
        SetControl(31, new AEGroupEndControl(31));
        // Added after the effect's own 32 controls, so their indices stay as the enum has them.
        InitPixelChooserParamObjects(kPcSpecialPoint | kPcLightDistance);
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        Host* host = GetHost();
        KeyFrame keyFrame(host);
        // The keyframe has to be filled before the set-up below is constructed from it.
        StuffPixelChooserParmsInKeyframe(keyFrame);
        PixelChooserSetup setup(host, keyFrame, dst, GetMaskPaths());
        FilterPixelChoosers choosers(host, GetPixelChooserWorld(src), setup);
        // Ends the render with the host's own status if setting up the choosers failed, before any
        // layer is fetched.
        if (const SInt32 status = GetErrorStatus())
            return status;

        const float w = float(src.Width()), h = float(src.Height());
        // Applied to the settings that are lengths in pixels, so that a reduced preview keeps the
        // look of the full frame. Percentages and angles are left as they are.
        const float ratio = DownsampleRatio(*this, src);
        LightSweepDataBlock sweep;
        const Vector2 center = PointFractions(*this, kCtlCenter);
        sweep.centerRow = center.y * h;
        sweep.centerCol = center.x * w;
        sweep.direction = FloatValue(*this, kCtlDirection);
        // The control gives the full width: 70 becomes 35 at full resolution and 17.5 at a ratio
        // of 0.5.
        sweep.halfWidth = FloatValue(*this, kCtlConeWidth) * 0.5f * ratio;
        sweep.centerFraction = FloatValue(*this, kCtlCenterPercent) / 100.0f;
        // The control is valid up to 200, so this can reach 2.0 and is not confined to 0 to 1.
        sweep.shape = FloatValue(*this, kCtlShape) / 100.0f;
        // Passed on in the control's own units, unlike the two fractions above.
        sweep.falloffDistance = FloatValue(*this, kCtlFalloffDistance);
        FindEdgesDataBlock& edges = sweep.edges;
        edges.channel = ConvolutionChannel(Choice(*this, kCtlEdgesFrom));
        // The edge light shares the band's direction, so one control turns both.
        edges.direction = sweep.direction;
        edges.edgeIntensity = FloatValue(*this, kCtlEdgeIntensity);
        edges.balance = FloatValue(*this, kCtlEdgeThreshold);
        edges.preBlur = FloatValue(*this, kCtlEdgePreBlur) * ratio;
        // Scaled like the pre blur: the default of 1.5 becomes 0.75 at a ratio of 0.5.
        edges.postBlur = FloatValue(*this, kCtlEdgePostBlur) * ratio;
        edges.edgeColor = Colour8(*this, kCtlEdgeColor);
        edges.edgeLightMode = Choice(*this, kCtlEdgeColorMode);
        edges.elevation = FloatValue(*this, kCtlEdgeElevation) / 100.0f;
        edges.blurQuality = BlurQuality(Choice(*this, kCtlPostBlurQuality));

        LightApplyDataBlock apply;
        apply.color = Colour(*this, kCtlLightColor);
        apply.ambient = FloatValue(*this, kCtlAmbient);
        // 100 percent becomes 256, so the default of 30 gives 76.8. The apply mix below uses the
        // same scale.
        apply.lightIntensity = FloatValue(*this, kCtlIntensity) * 2.56f;
        apply.applyMode = ConvertLightApplyMode(LightApplyMode(Choice(*this, kCtlApplyMode)));
        apply.applyMix = FloatValue(*this, kCtlApplyMix) * 2.56f;
        apply.alphaOutput = BooleanValue(*this, kCtlShadowTransparent);
        // Converted before the gel layer is made, because the mode decides whether that layer is
        // fetched.
        apply.gelMode = ConvertSweepLightGelMode(Choice(*this, kCtlGelMode));
        apply.ambientFollow = FloatValue(*this, kCtlAmbientFollow);
        apply.viewEdgesOnly = BooleanValue(*this, kCtlViewEdgesOnly);

        // The gel layer is fetched only when a gel mode is chosen; otherwise an empty LightLayer
        // takes its place.
        const LightLayer gel = apply.gelMode != kLightGelNone
                                   ? LightLayer(*this, kCtlGelLayer, src.Height(), src.Width())
                                   : LightLayer();
        LightLayer lightApply(*this, kCtlLightApplyLayer, src.Height(), src.Width());
        // Host quality 2 maps to filter quality 1, and every other value maps to 2.
        const FilterQuality quality = FilterQuality(GetQuality() == 2 ? 1 : 2);

        // Tested before the shortcut below, so the chooser mask still appears when the light
        // settings are neutral.
        if (setup.GetViewPixelChoosers()) {
            choosers.MaskPixelChooser(dst);
            return 0;
        }
        // With no light, no edge light and ambient at exactly 100 the layer would come out
        // unchanged, so it is copied. An ambient of 99 still goes through the light, and so does
        // the edges-only view, which has to replace the picture.
        if (apply.lightIntensity == 0 && edges.edgeIntensity == 0 && apply.ambient == 100 &&
            !apply.viewEdgesOnly) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        PixelChooser** list = choosers.GetPixelChooserList();
        const SInt32 count = choosers.GetPixelChooserCount();
        // Empty slots in the list are skipped here, yet the list goes to the light with its full
        // count, so slots keep their positions.
        for (SInt32 i = 0; i < count; ++i)
            if (list[i])
                list[i]->MakePixelChooserMap(false, nullptr);
        const PixWorld* gelImage = gel.Image();
        // The light is given pointers and references to the blocks, layers and choosers above.
        // Being declared last, it is destroyed before them.
        SweepLight light(host, src, dst, host->GetFieldRendering(), sweep, apply,
                         gelImage ? *gelImage : src, quality, list, count, lightApply.ApplyImage());
        // A non-zero result becomes 517, whereas an error in the chooser set-up returned the
        // host's own status.
        return light.Render() ? 517 : 0;
    }
};

} // namespace LightSweepFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) LightSweepFilterNS::LightSweepFilter;
}

const SInt32 gPluginFilterID = 74;

ZKT_END_NAMESPACE
