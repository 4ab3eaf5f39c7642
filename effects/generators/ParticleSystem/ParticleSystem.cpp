// "ZKT Particle System": identity and supervision.
#include "ParticleSystem.h"
#include "ParticleSystemRender.h"
#include "render/particles/ParticleTypes.h"

// Gives the host the particle effect's parameter IDs and flags, keeps its controls live or greyed
// out, and starts the render. Supervision reads the current choices and derives each control's
// state from them, without keeping any state between calls. Rendering is handed to a
// ParticleSystemRender made for that one frame, whose status is returned unchanged.
ZKT_BEGIN_NAMESPACE

namespace AEParticleSystemsFilterNS {

namespace {

// The host parameter ID of each control index; saved projects name the
// parameters by these.
constexpr SInt32 kHostIDs[kPSControlCount] = {
    0,   1,   2,   116, 86,  136, 5,   6,   7,   95,  8,   9,   10, 11, 12,  102, 21,  15,  16,
    17,  19,  18,  20,  13,  14,  23,  24,  25,  22,  26,  27,  28, 29, 30,  39,  3,   40,  42,
    105, 43,  44,  45,  47,  134, 48,  49,  50,  51,  53,  135, 54, 55, 56,  57,  103, 104, 58,
    59,  41,  60,  88,  89,  90,  130, 92,  31,  123, 36,  35,  32, 33, 34,  132, 133, 93,  37,
    119, 120, 121, 122, 38,  74,  75,  98,  108, 110, 76,  77,  78, 99, 109, 111, 79,  80,  128,
    81,  84,  65,  63,  87,  82,  96,  97,  124, 126, 64,  83,  94, 85, 61,  66,  67,  129, 127,
    68,  69,  70,  71,  112, 72,  113, 114, 115, 107, 117, 118, 73};

// The parameters whose values the render also reads at other frames,
// ended by -1.
constexpr SInt32 kCheckOutIDs[] = {8,  9,  5,  21, 10, 11,  12,  22, 23, 24, 25, 15,  16,  17, 19,
                                   20, 26, 28, 27, 29, 42,  43,  44, 56, 47, 48, 49,  54,  55, 59,
                                   57, 75, 98, 76, 77, 110, 108, 78, 99, 79, 80, 111, 109, -1};

// Stops the build when an ID is added or removed without a matching change to this count.
static_assert(sizeof kCheckOutIDs / sizeof kCheckOutIDs[0] == 44, "43 IDs and the end mark");

constexpr SInt32 kOutFlags = 6; // wide time input, output that varies without a change
constexpr SInt16 kNameStringID = 87;

// With a gradient start, the midpoint and end colour controls are all greyed out by the supervisor
// below.
bool GradientStart(ParticleColorUse use) {
    return use == ColorUseGradientLeftToRight || use == ColorUseGradientTopToBottom;
}

} // namespace

// kHostIDs is read by control index, so its order must follow the control enumeration. Its
// declared size catches surplus entries, but missing ones would compile and read as 0.
AEParticleSystemsFilter::AEParticleSystemsFilter()
    : SuiteEffect("ZKT Particle System", kHostIDs, kPSControlCount, kNameStringID) {}

SInt32 AEParticleSystemsFilter::GetMyOutFlags() const {
    return kOutFlags;
}

// The array is static, so the returned pointer stays valid; readers must stop at the -1.
const SInt32* AEParticleSystemsFilter::GetCheckOutControls() const {
    return kCheckOutIDs;
}

// The index is translated to the host's numbering first, and a negative result ends the test
// before IsLayerUsed sees it.
bool AEParticleSystemsFilter::LayerChosen(SInt32 index) const {
    const SInt32 hostIndex = HostControlIndex(UInt32(index));
    return hostIndex >= 0 && IsLayerUsed(hostIndex);
}

bool AEParticleSystemsFilter::Checked(SInt32 index) {
    const AEControl* control = GetControl(index);
    return control && control->GetBooleanValue();
}

// Every rule runs on every call, whichever control changed: 30 controls
// are shown live or greyed out, none renamed.
SInt32 AEParticleSystemsFilter::HandleUserChangedSupervisorParameter() {
    effectframe::Supervision supervision(*this);
    // Without the suite no control can be changed, so all stay as they are and the call still
    // reports success.
    if (!supervision.Suite())
        return 0;
    // The start popup's choice is converted to the enumeration, whereas the midpoint and end
    // choices below are compared with it directly. The items of those two popups must therefore
    // keep the enumeration's order.
    const ParticleColorUse start =
        GetStartColorUseEnum(effectframe::Choice(*this, kPSStartColorUse));
    const SInt32 midpoint = effectframe::Choice(*this, kPSMidpointColorUse);
    const SInt32 end = effectframe::Choice(*this, kPSEndColorUse);
    const bool useMidpoint = Checked(kPSUseMidpoint);
    const bool gradient = GradientStart(start);
    // A gradient start overrides the choice: with a custom midpoint colour selected, the colour
    // control is still greyed out.
    auto ownColour = [&](SInt32 use) { return use == ColorUseCustomColor && !gradient; };
    // An unused colour needs neither control, so such a midpoint greys out both its colour and its
    // source layer.
    auto sourceLayer = [&](SInt32 use) {
        return use != ColorUseCustomColor && use != ColorUseUnused && !gradient;
    };

    supervision.Live(kPSCustomStartColor, start == ColorUseCustomColor);
    // The exact opposite of the line above, so one of the two is live at any time. A gradient
    // start takes the layer, not the colour.
    supervision.Live(kPSStartColorSourceLayer, start != ColorUseCustomColor);
    supervision.Live(kPSCustomMidpointColor, ownColour(midpoint));
    supervision.Live(kPSMidpointColorSourceLayer, sourceLayer(midpoint));
    supervision.Live(kPSCustomEndColor, ownColour(end));
    supervision.Live(kPSEndColorSourceLayer, sourceLayer(end));
    supervision.Live(kPSMidpointSize, useMidpoint);
    supervision.Live(kPSMidpointOpacity, useMidpoint);
    supervision.Live(kPSMidpointColorUse, !gradient);
    supervision.Live(kPSEndColorUse, !gradient);
    supervision.Live(kPSSparkleFadeSpeed, Checked(kPSSparkleFade));
    const bool customShape = LayerChosen(kPSCustomShape);
    supervision.Live(kPSShapeMode, customShape);
    supervision.Live(kPSShapeAnimation, customShape);
    const bool camera = Checked(kPSCameraView);
    // Relies on the camera controls being consecutive in the enumeration: an index inserted
    // between these two would follow the checkbox as well.
    for (SInt32 index = kPSCameraZoom; index <= kPSTranslation; ++index)
        supervision.Live(index, camera);
    const bool interaction = LayerChosen(kPSInteractionLayer);
    const bool floor = effectframe::Choice(*this, kPSFloorProperties) != 0;
    for (SInt32 index : {kPSLayerMode, kPSLayerUseChannel, kPSLayerEdges})
        supervision.Live(index, interaction);
    // Particles can bounce off the interaction layer or the floor, so either one keeps friction
    // live.
    supervision.Live(kPSBounceFriction, interaction || floor);
    return 0;
}

SInt32 AEParticleSystemsFilter::Render(PixWorld& source, PixWorld& output) {
    // Lives for this call only, so whatever it owns is released before the host gets the status
    // back.
    ParticleSystemRender render(*this, source, output);
    return render.Run();
}

} // namespace AEParticleSystemsFilterNS

ZKT_END_NAMESPACE
