// A matte by brightness: the luma or one channel of every pixel, looked up
// in a ramp table by key type (brighter, darker, similar, dissimilar),
// scales its alpha inside or outside a region; then the matte is refined
// and shown in one of seven output modes.
#include "EffectFrame.h"
#include "keys/common/KeyEffectFrame.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace AELinearLumaFilterNS {

namespace {
enum : SInt32 {
    kCtlKeyFrom = 2,
    kCtlOutput = 3,
    kCtlKeyType = 4,
    kCtlThreshold = 5,
    kCtlSimilarity = 6
};
} // namespace

class AELinearLumaFilter : public effectframe::SevenOutputKey {
public:
    AELinearLumaFilter() : SevenOutputKey(kStrLinearLumaKey, 33, 5025, kCtlOutput) {}
    ~AELinearLumaFilter() override = default;

protected:
    void BuildKeyControls() override {
        SetControl(kCtlKeyFrom, new AEPopupControl(kCtlKeyFrom, 1, "Make Key From",
                                                   "Luma|Red|Green|Blue", 4, 1, -1));
        BuildOutput();
        SetControl(kCtlKeyType, new AEPopupControl(kCtlKeyType, "Key Type",
                                                   "Key Out Brighter|Key Out Darker|Key Out "
                                                   "Similar|Key Out Dissimilar",
                                                   4, 2, -1, true));
        SetControl(kCtlThreshold,
                   new AECustomFixSliderControl(kCtlThreshold, "Threshold", -1000, 1000, -100, 400,
                                                100, 1, nullptr, nullptr, 0, false));
        effectframe::BuildKeySlider(*this, kCtlSimilarity, "Similarity", 40);
    }

    void SuperviseKey(effectframe::Supervision& supervision) override {
        const SInt32 type = effectframe::Choice(*this, kCtlKeyType);
        effectframe::EnableWhen(*this, supervision, kCtlSimilarity, type == 2 || type == 3);
    }

    void DrawKey(PixWorld& src, PixWorld& dst, const effectframe::KeyArea& area) override {
        using effectframe::FloatValue;
        LinearLuma(GetHost(), src, dst, FloatValue(*this, kCtlThreshold),
                   FloatValue(*this, kCtlSimilarity), FloatValue(*this, kSoftness),
                   LumaKeyType(effectframe::Choice(*this, kCtlKeyType)),
                   InputChannelChoice(effectframe::Choice(*this, kCtlKeyFrom)), area.x1, area.y1,
                   area.x2, area.y2, area.region, area.clearOutside);
    }
};

} // namespace AELinearLumaFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AELinearLumaFilterNS::AELinearLumaFilter;
}

const SInt32 gPluginFilterID = 52;

ZKT_END_NAMESPACE
