// One pyramid step of a frame-sized float map, down and up, with a border
// of two elements as the motion estimators use it.
#include "image/Float32Map.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace zkt;

namespace {

// This width goes to the constructors of both pyramid maps and again to SetPad, so change it here
// and not at one of the calls.
constexpr SInt32 kPad = 2;

void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void Fill(Float32Map& m) {
    // The fixed seed gives the same values in each run, so timings compare on equal data.
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> value(0.0f, 255.0f);
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            m.SetMapValue(r, c, value(gen));
}

void BM_Float32MapReduce(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    Float32Map src(height, width, kPad, 0, false, false);
    // Integer halves: 1920x1080 becomes 960x540, and both registered sizes divide evenly.
    Float32Map dst(height / 2, width / 2, kPad, 0, false, false);
    Fill(src);
    // Fill writes only rows and columns inside the map, so the border is set after it, and once,
    // outside the timed loop.
    src.SetPad(kPad);
    for (auto _ : state) {
        src.FilterAndSubsample(&dst, 2, 0);
        benchmark::ClobberMemory();
    }
    // The full-size pixels are counted, as in the expand step, so the two rates compare although
    // the small map holds a quarter of them.
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_Float32MapReduce)->Apply(FrameSize);

void BM_Float32MapExpand(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    Float32Map src(height / 2, width / 2, kPad, 0, false, false);
    Float32Map dst(height, width, kPad, 0, false, false);
    Fill(src);
    src.SetPad(kPad);
    for (auto _ : state) {
        src.FilterAndUpSample(&dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_Float32MapExpand)->Apply(FrameSize);

void BM_Float32MapBlur(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // With a pad of 0 there is no border to set, so SetPad is not called here.
    Float32Map src(height, width, 0, 0, false, false), dst(height, width, 0, 0, false, false);
    Fill(src);
    for (auto _ : state) {
        src.BlurFloatMap(&dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_Float32MapBlur)->Apply(FrameSize);

} // namespace
