// A matte by brightness: the luma or one channel of every pixel, looked up
// in a ramp table by key type (brighter, darker, similar, dissimilar),
// scales its alpha inside or outside a region; then the matte is refined
// and shown in one of seven output modes.
#include "EffectFrame.h"
#include "keys/common/KeyEffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace AELinearLumaFilterNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 16, 9, 10, 11, 12, 13, 14, 15};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
enum : SInt32 {
    kCtlKeyFrom = 2,
    kCtlOutput = 3,
    kCtlKeyType = 4,
    kCtlThreshold = 5,
    kCtlSimilarity = 6,
    kCtlSoftness = 7
};
constexpr effectframe::KeyTail kTail{8};
} // namespace

class AELinearLumaFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    AELinearLumaFilter() : SuiteEffect(kStrLinearLumaKey, kOwnIDs, kOwnCount, 33) {}
    ~AELinearLumaFilter() override = default;

    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrLinearLumaKey, 5025, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlKeyFrom, new AEPopupControl(kCtlKeyFrom, 1, "Make Key From",
                                                   "Luma|Red|Green|Blue", 4, 1, -1));
        auto* output = new AEPopupControl(kCtlOutput, "Output",
                                          "Composite|Composite - Inv Alpha|Show Matte|Show "
                                          "Invert Matte|Gel|Gel - Inv Alpha|Mask Transparent "
                                          "Pixels",
                                          7, 1, -1, true);
        SetControl(kCtlOutput, output);
        SetControl(kCtlKeyType, new AEPopupControl(kCtlKeyType, "Key Type",
                                                   "Key Out Brighter|Key Out Darker|Key Out "
                                                   "Similar|Key Out Dissimilar",
                                                   4, 2, -1, true));
        SetControl(kCtlThreshold,
                   new AECustomFixSliderControl(kCtlThreshold, "Threshold", -1000, 1000, -100, 400,
                                                100, 1, nullptr, nullptr, 0, false));
        effectframe::BuildKeySlider(*this, kCtlSimilarity, "Similarity", 40);
        effectframe::BuildKeySlider(*this, kCtlSoftness, "Softness", 5);
        kTail.Build(*this);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        const SInt32 type = effectframe::Choice(*this, kCtlKeyType);
        effectframe::EnableWhen(*this, supervision, kCtlSimilarity, type == 2 || type == 3);
        kTail.SuperviseGel(*this, supervision, effectframe::Choice(*this, kCtlOutput));
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        using effectframe::FloatValue;
        const effectframe::KeyArea area = effectframe::ReadKeyArea(*this, src, kTail);
        LinearLuma(GetHost(), src, dst, FloatValue(*this, kCtlThreshold),
                   FloatValue(*this, kCtlSimilarity), FloatValue(*this, kCtlSoftness),
                   LumaKeyType(effectframe::Choice(*this, kCtlKeyType)),
                   InputChannelChoice(effectframe::Choice(*this, kCtlKeyFrom)), area.x1, area.y1,
                   area.x2, area.y2, area.region, area.clearOutside);
        const AlphaOutputMode output =
            effectframe::KeyOutputMode(effectframe::Choice(*this, kCtlOutput), 6);
        return RefineKey(GetHost(), dst,
                         effectframe::ReadKeyRefinement(*this, src, kTail, area, output));
    }
};

} // namespace AELinearLumaFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AELinearLumaFilterNS::AELinearLumaFilter;
}

const SInt32 gPluginFilterID = 52;

ZKT_END_NAMESPACE
