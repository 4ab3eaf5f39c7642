// The standalone render road with the chooser off copies no image: the
// probe's whole render through its real file (its colour inversion as the
// core) beside the bare inversion loop over the same frame.
#include "EffectRender.h"

#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

namespace {

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void BM_StandaloneProbeRender(benchmark::State& state) {
    benchframes::EffectRender effect("../test-plugins/ZKT Standalone Probe",
                                     int32_t(state.range(0)), int32_t(state.range(1)), {});
    if (!effect.Ready(state))
        return;
    for (auto _ : state)
        effect.Render();
}
BENCHMARK(BM_StandaloneProbeRender)->Apply(Sizes);

void BM_StandaloneProbeBareCore(benchmark::State& state) {
    using namespace zkt;
    const SInt32 w = SInt32(state.range(0));
    const SInt32 h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    const EngineChannel top = EnginePixel::White.red;
    for (auto _ : state) {
        for (SInt32 y = 0; y < h; ++y) {
            const EnginePixel* in = src.LineStart(y);
            EnginePixel* out = dst.LineStart(y);
            for (SInt32 x = 0; x < w; ++x) {
                out[x] = in[x];
                out[x].red = EngineChannel(top - in[x].red);
                out[x].green = EngineChannel(top - in[x].green);
                out[x].blue = EngineChannel(top - in[x].blue);
            }
        }
        benchmark::DoNotOptimize(dst.LineStart(0));
    }
}
BENCHMARK(BM_StandaloneProbeBareCore)->Apply(Sizes);

} // namespace
