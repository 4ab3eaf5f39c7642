// An elliptical spot of light shone into the alpha channel only: the pool's
// two corners give the light, solved as the Reverse Spotlight's is; the
// colour channels pass unchanged.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "lights/common/SpotEffectFrame.h"
#include "controls/AEPresetHeaderControl.h"
#include "params/ParamDescriptionOwner.h"
#include "render/lighting/AlphaSpotLight.h"

#include <new>

// Render works backwards from the pool of light to the lamp: the two corners and the squeeze
// define an ellipse, and the solver finds the light geometry that would cast it. That geometry is
// merged with the falloff and gel settings and given to AlphaSpotLight with the intensity and
// apply mode. If no light can be solved, the source is copied through. The controls are numbered
// by the enum below, whose values also serve as host parameter numbers.
ZKT_BEGIN_NAMESPACE

namespace AlphaSpotlightFilterNS {

namespace {

using namespace effectframe;

constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Taken from the array, so the control count follows when an ID is added.
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
// Controls 0 and 1, the input layer and the preset header, have no name here and are set by number
// in InitParamObjects. Since MapControlID returns the index itself, renumbering an entry also
// moves its host parameter.
enum : SInt32 {
    kNear = 2,
    kFar = 3,
    kDisplace = 4,
    kElevation = 5,
    kSqueeze = 6,
    kIntensity = 7,
    kCenterFalloff = 8,
    kEdgeFalloff = 9,
    kApplyMode = 10,
    kGelLayer = 11,
    kGelMode = 12,
    kBestGel = 13
};

// By default the near corner lies at (0, 1) and the far corner at (0.5, 0.5), as fractions of the
// layer.
const OwnEntry kDictionary[] = {
    {381, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.0f, 2, 0)},
    {382, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 1.0f, 3, 0)},
    {383, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 2, 0)},
    {384, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 3, 0)},
    {385, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 2, 0)},
    {386, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 3, 0)},
    {387, ParamDescriptor(0.0f, 100.0f, 80.0f, 0, 0)},
    {388, ParamDescriptor(0.0f, 60.0f, 30.0f, 0, 0)},
    {389, ParamDescriptor(0.0f, 2000.0f, 0.0f, 200.0f, 50.0f, 0, 0)},
    {266, ParamDescriptor(0.001f, 100.0f, 5.0f, 100.0f, 10.0f, 0, 0)},
    {267, ParamDescriptor(-100.0f, 100.0f, 0.0f, 0, 0)},
};

// "None|Gel|Matte" as the light's gel modes: the gel and the matte by luma.
LightGelMode GelModeOf(SInt32 choice) {
    // Choices count from 0, and a value other than 1 or 2 means no gel.
    return choice == 1 ? kLightGelLumaGel : choice == 2 ? kLightGelLumaMatte : kLightGelNone;
}

} // namespace

class AlphaSpotlightFilter : public SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    AlphaSpotlightFilter() : SuiteEffect(kStrAlphaSpotlight, kOwnIDs, kOwnCount, 85) {
        DescribeIfAbsent(GetParamInfo(), kDictionary);
    }
    ~AlphaSpotlightFilter() override = default;

    // Each control's own index is its host parameter.
    SInt32 MapControlID(SInt16 index) override { return FilterShell::MapControlID(index); }
    UInt8 IsMPFilter() override { return 1; }
    bool NeedsBackgroundTrackInAVX() const override { return true; }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }
    void HasAVXGeometrics(bool& geometrics, bool& second) override {
        geometrics = false;
        second = false;
    }

    void InitParamObjects() override {
        ResetControlDefaults();
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrAlphaSpotlight, 5056, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kNear,
                   new AEPointControl(kNear, 1, "Near Corner", 381, 382, 1, nullptr, nullptr, 0));
        SetControl(kFar,
                   new AEPointControl(kFar, 1, "Far Corner", 383, 384, 1, nullptr, nullptr, 0));
        SetControl(kDisplace, new AEPointControl(kDisplace, 1, "Displace Light", 4, 5, 1, nullptr,
                                                 nullptr, 0));
        BuildSlider(*this, kElevation, "Light Elevation", {0, 100, 0, 100, 80, 0, 100});
        BuildSlider(*this, kSqueeze, "Light Squeeze", {0, 100, 0, 100, 30, 0, 100});
        BuildSlider(*this, kIntensity, "Intensity", {0, 2000, 0, 200, 100, 0, 500});
        BuildSlider(*this, kCenterFalloff, "Center Falloff", {-100, 100, -100, 100, 0, -100, 100});
        BuildSlider(*this, kEdgeFalloff, "Edge Falloff", {0.01f, 100, 5, 100, 10, 1, 100});
        // The 6 is the number of items in the string and must change with it. Render casts the
        // choice straight to AlphaLightMode, so the item order has to match that type.
        SetControl(kApplyMode,
                   new AEPopupControl(kApplyMode, 1, "Apply Mode",
                                      "Normal|Invert|Add|Subtract|Multiply|Screen", 6, 5, -1));
        SetControl(kGelLayer, new AELayerControl(kGelLayer, "Gel-Matte Layer", 0, false));
        SetControl(kGelMode,
                   new AEPopupControl(kGelMode, 1, "Gel-Matte", "None|Gel|Matte", 3, 1, -1));
        SetControl(kBestGel, new AECheckboxControl(kBestGel, 0, "Best Quality Gel", "Best", 1, -1));
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const PoolCorners corners = ReadPoolCorners(*this, src, kNear, kFar, kDisplace);
        const float squeeze = PoolSqueeze(FloatValue(*this, kSqueeze));
        // The downsample ratio goes into the height so that the lamp is solved at the resolution
        // of the source being rendered.
        const float height =
            PoolLightHeight(squeeze, FloatValue(*this, kElevation), DownsampleRatio(*this, src));
        SpotLightGeometryDataBlock solved;
        // Corners for which no light can be solved are not an error: the layer passes unchanged
        // and the render reports 0.
        if (!SolvePoolLight(PoolEllipse(corners, squeeze), height, solved)) {
            src.CopyTo(dst, nullptr);
            return 0;
        }
        // SpotBlock returns a whole block, so it has to come before AimAsSolved; the other way
        // round it would overwrite the solved aim.
        SpotLightDataBlock spot = SpotBlock(*this, kCenterFalloff, kEdgeFalloff, kBestGel);
        AimAsSolved(spot, solved);
        LightApplyDataBlock apply;
        // Turns percent into a scale where 100 becomes 256.
        apply.lightIntensity = FloatValue(*this, kIntensity) * 2.56f;
        const SInt32 gelChoice = Choice(*this, kGelMode);
        // The light and the layer loader get different modes for one choice. For choice 2 the
        // light is told to read the matte by luma, while GelMatteLayer below is asked for
        // kLightGelMatte.
        apply.gelMode = GelModeOf(gelChoice);
        // The matte is fitted to the frame, the gel comes at its own size.
        const LightLayer gel =
            GelMatteLayer(*this, kGelLayer, gelChoice == 2 ? kLightGelMatte : gelChoice, src);
        const PixWorld* gelImage = gel.Image();
        // With no gel image the source fills that argument, which is dereferenced and so cannot be
        // null.
        AlphaSpotLight light(GetHost(), src, dst, spot, apply,
                             AlphaLightMode(Choice(*this, kApplyMode)), gelImage ? *gelImage : src);
        // A non-zero result from the light is reported to the caller as the single status 517.
        return light.Render() ? 517 : 0;
    }
};

} // namespace AlphaSpotlightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AlphaSpotlightFilterNS::AlphaSpotlightFilter;
}

const SInt32 gPluginFilterID = 71;

ZKT_END_NAMESPACE
