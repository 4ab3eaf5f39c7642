// The particle system's animated captures: 31 history steps of a boundary
// and an interaction layer copied into working worlds and turned into maps,
// at frame sizes; with the peers, beside a plain copy of the same bytes.
#include "ParticleSystemState.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#ifdef ZKT_BENCH_PEERS
#include "PeerBeside.h"
#endif

using namespace zkt;
using namespace zkt::AEParticleSystemsFilterNS;

namespace {

constexpr int kSteps = 31;

struct Captures {
    Captures(SInt32 width, SInt32 height)
        : boundaryLayer(width, height), interactionLayer(width, height), boundary(kSteps),
          interaction(kSteps) {
        using Channel = decltype(EnginePixel::alpha);
        for (SInt32 y = 0; y < height; ++y) {
            EnginePixel* p = boundaryLayer.LineStart(y);
            for (SInt32 x = 0; x < width; ++x)
                p[x] = EnginePixel(kEngineChannelMax, Channel(x % kEngineChannelMax),
                                   Channel(y % kEngineChannelMax), Channel((x + y) / 2 % 200));
        }
        interactionLayer.Duplicate(boundaryLayer);
    }
    // What the render does once per frame: every step's copy, then the maps.
    void Run() {
        const ShortRect box = boundaryLayer.Box();
        for (int i = 0; i < kSteps; ++i) {
            boundary[i].Size(box);
            boundary[i].Duplicate(boundaryLayer);
            interaction[i].Size(box);
            interaction[i].Duplicate(interactionLayer);
        }
        MakeLayerMaps(interaction.data(), kSteps, 1, boundary.data(), kSteps);
    }
    PixWorld boundaryLayer, interactionLayer;
    std::vector<PixWorld> boundary, interaction;
};

void BM_ParticleAnimatedCaptures(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    Captures captures(width, height);
    const size_t bytes = size_t(width) * height * sizeof(EnginePixel);
#ifdef ZKT_BENCH_PEERS
    std::vector<std::vector<unsigned char>> plain(2 * kSteps, std::vector<unsigned char>(bytes));
    const auto* from = reinterpret_cast<const unsigned char*>(
        captures.boundaryLayer.LineStart(captures.boundaryLayer.IsBottomUp() ? height - 1 : 0));
    peerbench::Beside(
        state, [&] { captures.Run(); },
        [&] {
            for (std::vector<unsigned char>& to : plain)
                std::memcpy(to.data(), from, bytes);
        });
#else
    for (auto _ : state) {
        captures.Run();
        benchmark::ClobberMemory();
    }
#endif
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * 2 * kSteps);
}
BENCHMARK(BM_ParticleAnimatedCaptures)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

} // namespace
