// Light Matte through its real file at HD and UHD, on one processor and on
// four, beside the attenuation map's own benchmarks (LightAttenuationBench):
// what the effect's chooser set-up, noise map and alpha application add to
// the map. The effect is built in 8 bits only.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#if !ZKT_IS_16BIT

namespace {

void BM_LightMatte(benchmark::State& state, std::vector<std::string> settings) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT Light Matte", w, h, settings, ".ab8");
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

BENCHMARK_CAPTURE(BM_LightMatte, Defaults, {})->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightMatte, NoiseAndChoke, {"Noise Affects=Light", "Choke=3"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightMatte, RadialMatte, {"Radial Matte On=1", "Outside Radius=40"})
    ->Apply(benchframes::FramesAndProcessors);

} // namespace

#endif
