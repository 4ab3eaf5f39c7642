// The particle system's history loop through its real files: a frame whose
// whole life span generates, one event per step read from about fifty host
// check-outs and check-ins, at "Life Span" 1000 and 10000 on a small frame,
// so that the host's cost per step shows. There is no open peer for it: it
// tracks regressions.
#include "EffectRender.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_ParticleHistoryLoop(benchmark::State& state) {
    const std::string life = std::to_string(state.range(0));
    // Locked to a start frame as long ago as the life span, every step of
    // the history generates.
    const std::vector<std::string> settings = {"Life Span=" + life, "Manual Animation=on",
                                               "Start on Frame=" + life};
    benchframes::EffectRender effect("ZKT ParticleSys", 64, 48, settings);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
}
BENCHMARK(BM_ParticleHistoryLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
