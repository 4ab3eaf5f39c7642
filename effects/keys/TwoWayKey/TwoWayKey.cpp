// A matte by two colours: pixels near the key colour become transparent,
// pixels near the keep colour are pushed away from the key, inside or
// outside a region; then the matte is refined and shown in one of seven
// output modes.
#include "EffectFrame.h"
#include "keys/common/KeyEffectFrame.h"
#include "PluginEntry.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace AETwoWayKeyFilterNS {

namespace {
enum : SInt32 {
    kCtlOutput = 2,
    kCtlKeyColor = 3,
    kCtlSimilarity = 4,
    kCtlKeepColor = 5,
    kCtlKeepSimilarity = 6
};
} // namespace

class AETwoWayKeyFilter : public effectframe::SevenOutputKey {
public:
    AETwoWayKeyFilter() : SevenOutputKey(kStrTwoWayKey, 37, 5010, kCtlOutput) {}
    ~AETwoWayKeyFilter() override = default;

protected:
    void BuildKeyControls() override {
        BuildOutput();
        SetControl(kCtlKeyColor, new AEColorControl(kCtlKeyColor, 1, "Key Color", 115));
        effectframe::BuildKeySlider(*this, kCtlSimilarity, "Similarity", 40);
        SetControl(kCtlKeepColor, new AEColorControl(kCtlKeepColor, 1, "Keep Color", 115));
        SetControl(kCtlKeepSimilarity,
                   new AEFixSliderControl(kCtlKeepSimilarity, 1, "Keep Similarity", 127, 0, nullptr,
                                          nullptr, 0));
    }

    void DrawKey(PixWorld& src, PixWorld& dst, const effectframe::KeyArea& area) override {
        using effectframe::FloatValue;
        TwoWayKey(GetHost(), src, dst, FloatValue(*this, kCtlSimilarity),
                  FloatValue(*this, kCtlKeepSimilarity), FloatValue(*this, kSoftness),
                  effectframe::KeyColour(*this, kCtlKeyColor),
                  effectframe::KeyColour(*this, kCtlKeepColor), area.x1, area.y1, area.x2, area.y2,
                  area.region, area.clearOutside);
    }
};

} // namespace AETwoWayKeyFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) AETwoWayKeyFilterNS::AETwoWayKeyFilter;
}

const SInt32 gPluginFilterID = 66;

ZKT_END_NAMESPACE
