// A matte by two colours: pixels near the key colour become transparent,
// pixels near the keep colour are pushed away from the key, inside or
// outside a region; then the matte is refined and shown in one of seven
// output modes.
#include "EffectFrame.h"
#include "keys/common/KeyEffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace AETwoWayKeyFilterNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 16, 9, 10, 11, 12, 13, 14, 15};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
enum : SInt32 {
    kCtlOutput = 2,
    kCtlKeyColor = 3,
    kCtlSimilarity = 4,
    kCtlKeepColor = 5,
    kCtlKeepSimilarity = 6,
    kCtlSoftness = 7
};
constexpr effectframe::KeyTail kTail{8};
} // namespace

class AETwoWayKeyFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    AETwoWayKeyFilter() : SuiteEffect(kStrTwoWayKey, kOwnIDs, kOwnCount, 37) {}
    ~AETwoWayKeyFilter() override = default;

    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrTwoWayKey, 5010, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(kCtlOutput, new AEPopupControl(kCtlOutput, "Output",
                                                  "Composite|Composite - Inv Alpha|Show "
                                                  "Matte|Show Invert Matte|Gel|Gel - Inv "
                                                  "Alpha|Mask Transparent Pixels",
                                                  7, 1, -1, true));
        SetControl(kCtlKeyColor, new AEColorControl(kCtlKeyColor, 1, "Key Color", 115));
        effectframe::BuildKeySlider(*this, kCtlSimilarity, "Similarity", 40);
        SetControl(kCtlKeepColor, new AEColorControl(kCtlKeepColor, 1, "Keep Color", 115));
        SetControl(kCtlKeepSimilarity,
                   new AEFixSliderControl(kCtlKeepSimilarity, 1, "Keep Similarity", 127, 0, nullptr,
                                          nullptr, 0));
        effectframe::BuildKeySlider(*this, kCtlSoftness, "Softness", 5);
        kTail.Build(*this);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        kTail.SuperviseGel(*this, supervision, effectframe::Choice(*this, kCtlOutput));
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        using effectframe::FloatValue;
        const effectframe::KeyArea area = effectframe::ReadKeyArea(*this, src, kTail);
        TwoWayKey(GetHost(), src, dst, FloatValue(*this, kCtlSimilarity),
                  FloatValue(*this, kCtlKeepSimilarity), FloatValue(*this, kCtlSoftness),
                  effectframe::KeyColour(*this, kCtlKeyColor),
                  effectframe::KeyColour(*this, kCtlKeepColor), area.x1, area.y1, area.x2, area.y2,
                  area.region, area.clearOutside);
        const AlphaOutputMode output =
            effectframe::KeyOutputMode(effectframe::Choice(*this, kCtlOutput), 6);
        return RefineKey(GetHost(), dst,
                         effectframe::ReadKeyRefinement(*this, src, kTail, area, output));
    }
};

} // namespace AETwoWayKeyFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AETwoWayKeyFilterNS::AETwoWayKeyFilter;
}

const SInt32 gPluginFilterID = 66;

ZKT_END_NAMESPACE
