// "ZKT Comet": identity and supervision.
#include "Comet.h"
#include "CometRender.h"
#include "generators/common/ParticleControls.h"

ZKT_BEGIN_NAMESPACE

namespace AECometFilterNS {

namespace {

// The host parameter ID of each control index; saved projects name the
// parameters by these.
constexpr SInt32 kHostIDs[kCometControlCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  43, 44, 45, 46, 48, 72, 10, 11, 12, 13,
    29, 30, 15, 73, 9,  14, 69, 16, 17, 18, 19, 70, 21, 22, 23, 71, 25, 26, 27,
    28, 31, 32, 33, 34, 35, 36, 37, 39, 41, 42, 62, 63, 64, 65, 66, 67, 68};

// The parameters whose values the render also reads at other frames,
// ended by -1.
constexpr SInt32 kCheckOutIDs[] = {7,  33, 34, 44, 45, 46, 35, 36, 37, 39, 14, 16,
                                   17, 27, 19, 21, 22, 23, 25, 26, 30, 28, -1};

static_assert(sizeof kCheckOutIDs / sizeof kCheckOutIDs[0] == 23, "22 IDs and the end mark");

constexpr SInt16 kNameStringID = 86;

} // namespace

SInt32 CometControlID(SInt32 index) {
    return index >= 0 && index < kCometControlCount ? kHostIDs[index] : 0;
}

AECometFilter::AECometFilter()
    : SuiteEffect("ZKT Comet", kHostIDs, kCometControlCount, kNameStringID) {}

SInt32 AECometFilter::GetMyOutFlags() const {
    return effectframe::kParticleOutFlags;
}

const SInt32* AECometFilter::GetCheckOutControls() const {
    return kCheckOutIDs;
}

bool AECometFilter::LayerChosen(SInt32 index) const {
    const SInt32 hostIndex = HostControlIndex(UInt32(index));
    return hostIndex >= 0 && IsLayerUsed(hostIndex);
}

// Every rule runs on every call, whichever control changed; the answer is
// the host's answer to the state request.
SInt32 AECometFilter::HandleUserChangedSupervisorParameter() {
    effectframe::Supervision supervision(*this);
    if (!supervision.Suite())
        return 0;
    const AEControl* midpoint = GetControl(kUseMidpoint);
    const bool useMidpoint = midpoint && midpoint->GetBooleanValue();
    const bool startLayer = LayerChosen(kStartColorSource);
    const bool midLayer = LayerChosen(kMidpointColorSource);
    const bool endLayer = LayerChosen(kEndColorSource);
    supervision.Live(kStartColor, !startLayer);
    supervision.Live(kMidpointColor, !midLayer);
    supervision.Live(kEndColor, !endLayer);
    supervision.Live(kMidpointSize, useMidpoint);
    supervision.Live(kMidpointOpacity, useMidpoint);
    return supervision.Result();
}

SInt32 AECometFilter::Render(PixWorld& source, PixWorld& output) {
    CometRender render(*this, source, output);
    return render.Run();
}

} // namespace AECometFilterNS

ZKT_END_NAMESPACE
