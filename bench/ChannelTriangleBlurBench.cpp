// The triangle blur of a frame-sized 32-bit channel, both directions, on
// the calling thread and in bands on four processors.
#include "TestHost.h"
#include "image/ChannelTriangleBlur.h"
#include "jobs/ProgressReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

using namespace zkt;

namespace {

void BlurArgs(benchmark::internal::Benchmark* b) {
    for (int radius : {2, 8, 32, 128}) {
        b->Args({1920, 1080, radius});
        b->Args({3840, 2160, radius});
    }
    // Wall-clock time, so that work done by the bands on other threads is reflected in the result.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Values span 0 to 65535 within the 32-bit cells, and the fixed seed repeats them in every run.
void Fill(ChannelBuffer<SInt32>& b) {
    std::mt19937 gen(1);
    std::uniform_int_distribution<SInt32> value(0, 0xFFFF);
    for (SInt32 y = 0; y < b.Height(); ++y)
        for (SInt32 x = 0; x < b.Width(); ++x)
            b.Value(x, y) = value(gen);
}

void RunBlur(benchmark::State& state, int processors) {
    // Set on every run because the setting outlives the benchmark; the serial and banded runs
    // would otherwise affect each other.
    setenv("ZKT_CPUS", std::to_string(processors).c_str(), 1);
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // A fractional radius keeps the fraction terms of the sums busy.
    const float radius = float(state.range(2)) - 0.25f;
    ChannelBuffer<SInt32> src(width, height), dst(width, height);
    Fill(src);
    auto host = std::make_unique<TestHost>();
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    for (auto _ : state) {
        // Constructing the blur is timed along with both passes. src is only filled once, so each
        // iteration starts from the same input.
        ChannelTriangleBlur<SInt32> blur(progress, dst, src, host.get());
        blur.Blur(radius, radius);
        benchmark::ClobberMemory();
    }
    // Items are pixels whatever the radius, so a falling rate from radius 2 to 128 shows directly
    // how much the cost grows with it.
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void BM_ChannelTriangleBlurSerial(benchmark::State& state) {
    RunBlur(state, 1);
}
BENCHMARK(BM_ChannelTriangleBlurSerial)->Apply(BlurArgs);

void BM_ChannelTriangleBlurBands4(benchmark::State& state) {
    RunBlur(state, 4);
}
BENCHMARK(BM_ChannelTriangleBlurBands4)->Apply(BlurArgs);

} // namespace
