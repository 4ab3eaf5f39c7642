// "ZKT Sparks": identity and supervision.
#include "Sparks.h"
#include "generators/common/ParticleControls.h"
#include "SparksRender.h"
#include "render/particles/ParticleTypes.h"

// Gives the host the effect's identity and parameter tables, then answers two kinds of call. After
// a supervised control changes, the current choices are read and the dependent controls are
// switched live or greyed out. When a frame is wanted, a SparksRender is built for that one call
// and does all the drawing. Control indexes and host IDs are separate numberings, tied together by
// the first table.
ZKT_BEGIN_NAMESPACE

namespace AESparksFilterNS {

namespace {

// The host parameter ID of each control index; saved projects name the
// parameters by these.
constexpr SInt32 kHostIDs[kSparksControlCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  26, 27, 28, 29, 30, 8,  9,  10, 11, 12, 13, 14,
    15, 16, 76, 17, 18, 20, 19, 21, 22, 23, 70, 71, 72, 73, 74, 75, 24, 25, 31, 32,
    33, 34, 35, 39, 40, 41, 42, 43, 44, 49, 56, 57, 58, 59, 60, 61, 62, 63, 64};

// The parameters whose values the render also reads at other frames,
// ended by -1.
constexpr SInt32 kCheckOutIDs[] = {5,  6,  4,  3,  14, 15, 16, 44, 41, 42, 43, 9,
                                   10, 11, 26, 28, 19, 23, 74, 71, 73, 75, -1};

// The entries are host IDs, not control indexes: Width is index 19 but stands here as 14.
static_assert(sizeof kCheckOutIDs / sizeof kCheckOutIDs[0] == 23, "22 IDs and the end mark");

constexpr SInt16 kNameStringID = 90;

} // namespace

AESparksFilter::AESparksFilter()
    : SuiteEffect("ZKT Sparks", kHostIDs, kSparksControlCount, kNameStringID) {}

SInt32 AESparksFilter::GetMyOutFlags() const {
    return effectframe::kParticleOutFlags;
}

const SInt32* AESparksFilter::GetCheckOutControls() const {
    return kCheckOutIDs;
}

// The sign is tested first, so IsLayerUsed is not asked about a negative index.
bool AESparksFilter::LayerChosen(SInt32 index) const {
    const SInt32 hostIndex = HostControlIndex(UInt32(index));
    return hostIndex >= 0 && IsLayerUsed(hostIndex);
}

// Every rule runs on every call, whichever control changed.
SInt32 AESparksFilter::HandleUserChangedSupervisorParameter() {
    effectframe::Supervision supervision(*this);
    if (!supervision.Suite())
        return 0;
    const bool alphaLayer = LayerChosen(kGenerateFromAlpha);
    const bool reflectLayer = LayerChosen(kReflectOffLayer);
    const ParticleColorUse start =
        GetStartColorUseEnum(effectframe::Choice(*this, kStartColorMode));
    // Only the start choice needs mapping: the seventh item is a gradient in the start popup but
    // "Unused" in the end popup.
    const SInt32 end = effectframe::Choice(*this, kEndColorMode);
    const bool gradient =
        start == ColorUseGradientLeftToRight || start == ColorUseGradientTopToBottom;

    supervision.Live(kStartColor, start == ColorUseCustomColor);
    supervision.Live(kEndColor, end == ColorUseCustomColor);
    // A midpoint needs an end colour to lead to. With the end mode unused both midpoint controls
    // go grey, while End Color Mode itself stays live unless the start is a gradient.
    const bool midpoint = end != ColorUseUnused && !gradient;
    supervision.Live(kMidpointLocation, midpoint);
    supervision.Live(kMidpointVariance, midpoint);
    supervision.Live(kEndColorMode, !gradient);
    supervision.Live(kLayerUseChannel, reflectLayer);
    supervision.Live(kLayerEdges, reflectLayer);
    supervision.Live(kBounceFriction, reflectLayer);
    supervision.Live(kWidth, !alphaLayer);
    supervision.Live(kHeight, !alphaLayer);
    supervision.Live(kDepth, !alphaLayer);
    return 0;
}

SInt32 AESparksFilter::Render(PixWorld& source, PixWorld& output) {
    SparksRender render(*this, source, output);
    return render.Run();
}

} // namespace AESparksFilterNS

ZKT_END_NAMESPACE
