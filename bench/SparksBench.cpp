// A "ZKT Sparks" frame through its real files at HD and UHD: the defaults,
// and a lifespan of 30 frames with "Optimize Algorithm" on and off, on one
// worker and on four. The depth is the bench program's. There is no open
// peer for the whole frame: it tracks regressions. The overall opacity
// pass is the particle effects' shared one (ParticleSystemBench.cpp); the
// composite's peer, pixman's over, is in CompositingBench.cpp.
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// range(0): width; range(1): 0 defaults, 1 lifespan 30, 2 lifespan 30
// without the closed-form flight; range(2): workers.
void BM_SparksFrame(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0));
    const int32_t height = width * 9 / 16;
    std::vector<std::string> settings;
    if (state.range(1) >= 1)
        settings = {"Spark Lifespan=30"};
    if (state.range(1) == 2)
        settings.push_back("Optimize Algorithm=0");
    const ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT Sparks", width, height, settings);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_SparksFrame)
    ->ArgsProduct({{1920, 3840}, {0, 1, 2}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

} // namespace
