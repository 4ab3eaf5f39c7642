// The visiting orders over a frame-sized grid: shuffling once, the copy each
// band job takes, and a walk through the swept order.
#include "foundation/RandomOrder.h"

#include <benchmark/benchmark.h>

using namespace zkt;

namespace {

// The arguments reach the benchmarks as state.range(0) and state.range(1), width first, then
// height.
void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({720, 486})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

void BM_RandomOrderShuffle(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    for (auto _ : state) {
        // Built inside the loop, so each iteration pays for a whole shuffle; handing an element to
        // DoNotOptimize keeps that work from being optimized away.
        RandomOrder order(width, height, 7, 0, 0);
        benchmark::DoNotOptimize(order.GetElement(0));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_RandomOrderShuffle)->Apply(FrameSize);

void BM_RandomOrderCopy(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // Built once before the loop, so the timing covers the copy and not the shuffle.
    const RandomOrder source(width, height, 7, 0, 0);
    for (auto _ : state) {
        RandomOrder copy(&source);
        benchmark::DoNotOptimize(copy.GetElement(0));
    }
}
BENCHMARK(BM_RandomOrderCopy)->Apply(FrameSize);

void BM_LineOrderWalk(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    LineOrder order(width, height, 0.6f);
    for (auto _ : state) {
        int64_t sum = 0;
        // Start begins the walk again in each iteration, and -1 ends it. The sum is 64-bit because
        // the indices 0 to 2073599 of a 1920 by 1080 grid, taken once each, add up to about
        // 2.1e12.
        for (SInt32 e = order.Start(); e != -1; e = order.Next())
            sum += e;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_LineOrderWalk)->Apply(FrameSize);

} // namespace
