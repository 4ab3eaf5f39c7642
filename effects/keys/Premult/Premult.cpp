// A straight alpha premultiplied against a matte colour; the alpha stays.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/PixMapMix.h"

#include <new>

// Sets up a single colour control and, on render, hands its value with the source and destination
// to PreMultiplyWithColor, which does the pixel work.
ZKT_BEGIN_NAMESPACE

namespace PremultFilterNS {

namespace {
constexpr SInt32 kOwnIDs[] = {0, 1, 2};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
constexpr char kName[] = "ZKT Premult";
} // namespace

class PremultFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    PremultFilter() : SuiteEffect(kName, kOwnIDs, kOwnCount, 63) {}
    ~PremultFilter() override = default;

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kName, 5120, 0, 0));
        AEControl::CollapseControls(true);
        SetControl(2, new AEColorControl(2, 1, "Premult with Color", 115));
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        auto* colour = dynamic_cast<AEColorControl*>(GetControl(2));
        // If control 2 is missing or of another type, the cast gives null and a default-built
        // pixel serves as the matte colour.
        const EnginePixel matte = colour ? colour->GetColorValue() : EnginePixel();
        PreMultiplyWithColor(src, dst, matte, 0);
        return 0;
    }

    UInt8 IsMPFilter() override { return 1; }
    UInt32 GetNumberRTLayersinAVX() const override { return 2; }
};

} // namespace PremultFilterNS

FilterShell* InstantiateFilter() {
    // The caller owns the new object and gets null, not an exception from new, when memory runs
    // out.
    return new (std::nothrow) PremultFilterNS::PremultFilter;
}

const SInt32 gPluginFilterID = 60;

ZKT_END_NAMESPACE
