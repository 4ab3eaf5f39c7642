// The steps after a key over whole frames: post blur, gamma, alpha offset
// and choke with a matte view, alone and after the luma key, on one
// processor and on four.
#include "render/chooser/KeyFunctions.h"
#include "render/chooser/KeyRefinement.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

using namespace zkt;

namespace {

KeyRefinement Chain(SInt32 w, SInt32 h) {
    KeyRefinement r;
    r.postBlur = 2;
    r.blurWidth = w;
    r.gamma = 1.6f;
    r.alphaOffset = -12;
    r.choke = 4;
    r.chokeArea = KeyCornerRect(0, 0, float(w), float(h));
    r.output = eOutputShowMatte;
    return r;
}

template <class Run> void Frames(benchmark::State& state, Run run) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    const KeyRefinement chain = Chain(w, h);
    for (auto _ : state) {
        run(&host, src, dst, chain);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_RefineKey(benchmark::State& state) {
    Frames(state,
           [](Host* host, const PixWorld& src, const PixWorld& dst, const KeyRefinement& chain) {
               src.CopyTo(dst, nullptr);
               RefineKey(host, dst, chain);
           });
}
BENCHMARK(BM_RefineKey)->Apply(benchframes::FramesAndProcessors);

void BM_LinearLumaThenRefineKey(benchmark::State& state) {
    Frames(state,
           [](Host* host, const PixWorld& src, const PixWorld& dst, const KeyRefinement& chain) {
               LinearLuma(host, src, dst, 100, 40, 5, eKeyOutDarker, eInputLuma, 0, 0, 0, 0,
                          kAllRegion, true);
               RefineKey(host, dst, chain);
           });
}
BENCHMARK(BM_LinearLumaThenRefineKey)->Apply(benchframes::FramesAndProcessors);

} // namespace
