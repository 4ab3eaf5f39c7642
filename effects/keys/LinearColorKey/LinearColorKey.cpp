// A matte by colour: pixels near the key colour become transparent, with a
// linear ramp between a full-key and a no-key distance measured in RGB,
// HSL, chroma or hue terms, inside or outside a region; then the matte is
// refined and shown in one of eight output modes.
#include "EffectFrame.h"
#include "keys/common/KeyEffectFrame.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"

#include <new>

// Keys out a colour and keeps its control panel in step with the chosen modes. The effect class
// builds controls 0 to 9 itself and leaves the rest to the shared kTail, which is given index 10.
// A change in a supervised popup leads to the supervisor call, which switches dependent controls
// on or off. Render reads the region once, lets LinearColorKey draw into the destination and then
// lets RefineKey work on that same destination, so the two calls have a fixed order.
ZKT_BEGIN_NAMESPACE

namespace AELinearColorFilterNS {

namespace {
// The position is the control index and the value is its host number: control 11 has number 19,
// and control 14 has number 11. A control inserted in the middle needs its entry at the same
// position, or the later controls take each other's numbers.
constexpr SInt32 kOwnIDs[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                              19, 20, 18, 11, 12, 13, 14, 15, 16, 17};
constexpr SInt32 kOwnCount = SInt32(sizeof kOwnIDs / sizeof kOwnIDs[0]);
enum : SInt32 {
    kCtlOutput = 2,
    kCtlMatching = 3,
    kCtlKeyColor = 4,
    kCtlSimilarity = 5,
    kCtlRedWeight = 6,
    kCtlGreenWeight = 7,
    kCtlBlueWeight = 8,
    kCtlSoftness = 9
};
constexpr effectframe::KeyTail kTail{10};
} // namespace

class AELinearColorFilter : public effectframe::SuiteEffect<FilterShell> {
public:
    AELinearColorFilter() : SuiteEffect(kStrLinearColorKey, kOwnIDs, kOwnCount, 32) {}
    ~AELinearColorFilter() override = default;

    bool SuperviseAllControls() const override { return false; }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override {
        StartControlsCollapsed(false);
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AEPresetHeaderControl(1, kStrLinearColorKey, 5033, 0, 0));
        AEControl::CollapseControls(true);
        auto* output = new AEPopupControl(kCtlOutput, 1, "Output",
                                          "Composite|Composite - Inv Alpha|Show Matte|Show "
                                          "Invert Matte|Gel|Gel - Inv Alpha|Keep Color|Mask "
                                          "Transparent Pixels",
                                          8, 1, -1);
        // SuperviseAllControls returns false, so the popups that other controls depend on are
        // flagged one by one. The flag asks After Effects to report a user's change to this popup.
        output->AddParamFlag(PF_ParamFlag_SUPERVISE);
        SetControl(kCtlOutput, output);
        auto* matching =
            new AEPopupControl(kCtlMatching, 1, "Color Matching", "RGB|HSL|Chroma|Hue", 4, 2, -1);
        matching->AddParamFlag(PF_ParamFlag_SUPERVISE);
        SetControl(kCtlMatching, matching);
        SetControl(kCtlKeyColor, new AEColorControl(kCtlKeyColor, 1, "Key Color", 115));
        effectframe::BuildKeySlider(*this, kCtlSimilarity, "Similarity", 40);
        Weight(kCtlRedWeight, "Red Weight");
        Weight(kCtlGreenWeight, "Green Weight");
        Weight(kCtlBlueWeight, "Blue Weight");
        effectframe::BuildKeySlider(*this, kCtlSoftness, "Softness", 5);
        kTail.Build(*this);
    }

    SInt32 HandleUserChangedSupervisorParameter() override {
        effectframe::Supervision supervision(*this);
        if (!supervision.Suite())
            return 0;
        // Choice counts from zero, so 0 is the first item, "RGB". The three weights are enabled
        // for that method alone.
        const bool rgb = effectframe::Choice(*this, kCtlMatching) == 0;
        for (SInt32 weight : {kCtlRedWeight, kCtlGreenWeight, kCtlBlueWeight})
            effectframe::EnableWhen(*this, supervision, weight, rgb);
        kTail.SuperviseGel(*this, supervision, effectframe::Choice(*this, kCtlOutput));
        return supervision.Result();
    }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        using effectframe::FloatValue;
        const effectframe::KeyArea area = effectframe::ReadKeyArea(*this, src, kTail);
        // The popup position is converted directly to the mode, so the order of the items in the
        // "Output" string must follow the values of AlphaOutputMode. The same holds for "Color
        // Matching" and MatchMethod.
        const auto output = AlphaOutputMode(effectframe::Choice(*this, kCtlOutput));
        LinearColorKey(GetHost(), src, dst, FloatValue(*this, kCtlSimilarity),
                       FloatValue(*this, kCtlRedWeight), FloatValue(*this, kCtlGreenWeight),
                       FloatValue(*this, kCtlBlueWeight), FloatValue(*this, kCtlSoftness),
                       effectframe::KeyColour(*this, kCtlKeyColor), area.x1, area.y1, area.x2,
                       area.y2, area.region, area.clearOutside, output,
                       MatchMethod(effectframe::Choice(*this, kCtlMatching)));
        // The refinement gets the same area and output mode as the key, so both steps agree on the
        // region. Its status becomes the result of the render.
        return RefineKey(GetHost(), dst,
                         effectframe::ReadKeyRefinement(*this, src, kTail, area, output));
    }

private:
    void Weight(SInt32 index, const char* name) {
        SetControl(index, new AEFixSliderControl(index, 1, name, 60, 0, nullptr, nullptr, 0));
    }
};

} // namespace AELinearColorFilterNS

FilterShell* InstantiateFilter() {
    // With nothrow, a failed allocation gives null instead of an exception, so the caller has to
    // test the pointer.
    return new (std::nothrow) AELinearColorFilterNS::AELinearColorFilter;
}

const SInt32 gPluginFilterID = 51;

ZKT_END_NAMESPACE
