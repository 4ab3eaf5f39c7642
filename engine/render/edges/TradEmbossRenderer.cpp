/*
 * Renders in two stages: edge lighting works on the destination, then the source is blended over
 * it with the mode and mix read from the effect's parameters. The edge lighting is built once in
 * the constructor and serves each Render until CleanUp drops it; after that Render returns without
 * touching the images.
 */
#include "TradEmbossRenderer.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixelApplyMode.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "render/filters/PixMapApply.h"

ZKT_BEGIN_NAMESPACE

namespace {

constexpr uint32_t EmbossParam(uint32_t index) {
    // Puts 0x65 in the high half and the index in the low half, so index 7 gives 0x650007.
    return (uint32_t(0x65) << 16) | index;
}
constexpr uint32_t kEmbossApplyMode = EmbossParam(7);
constexpr uint32_t kEmbossApplyMix = EmbossParam(8);

} // namespace

TradEmbossRenderer::TradEmbossRenderer(Host* host, BaseKeyFrame& keyFrame, const PixWorld& source,
                                       ShortRect rect, ChannelProcessMap* map)
    : BaseRenderer(host, keyFrame), fEdgeLighting(std::make_unique<EdgeLighting>(
                                        host, keyFrame, source, rect, kEdgeFilterEmboss)),
      fMap(map) {}

TradEmbossRenderer::~TradEmbossRenderer() {
    CleanUp();
}

void TradEmbossRenderer::CleanUp() {
    fEdgeLighting.reset();
}

void TradEmbossRenderer::Render(const PixWorld& source, const PixWorld& destination) {
    // Only the low byte of the option selects the mode.
    const PixelApplyMode mode =
        ConvertCompositeApplyMode(CompositeApplyMode(GetOption(kEmbossApplyMode) & 0xFF));
    const long opacity = TruncPercentTo256(GetParam(kEmbossApplyMix));
    if (fEdgeLighting == nullptr)
        return;
    // Only the progress check below decides whether the blend runs.
    fEdgeLighting->Render(source, destination, nullptr, fMap);
    if (GetHost() != nullptr && GetHost()->ProgressReport(0, 0))
        return;
    // The blend weights are on the build's scale.
    PixMapApply apply(source, destination, mode, BlendWeightFrom256(opacity),
                      BlendWeightFrom256(256));
    // A false answer from Apply is reported as a memory failure.
    if (!apply.Apply(false, GetHost()))
        ThrowPixelMemoryError();
}

ZKT_END_NAMESPACE
