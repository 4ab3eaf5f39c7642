// Per-frame process-map work: the box blur on this thread and in bands on
// the job queue, the triangle blur in bands, and the pyramid steps, at HD
// and UHD sizes.
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ProcessMap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace zkt;

namespace {

void FrameAndRadius(benchmark::internal::Benchmark* b) {
    for (int64_t radius : {2, 8, 32, 128}) {
        b->Args({1920, 1080, radius});
        b->Args({3840, 2160, radius});
    }
    b->Unit(benchmark::kMillisecond);
}

// Bands on one worker and on four: their times' ratio is the banding's gain.
void FrameRadiusAndWorkers(benchmark::internal::Benchmark* b) {
    for (int64_t workers : {1, 4})
        for (int64_t radius : {2, 8, 32, 128}) {
            // The order matters: the benchmarks read the radius from range(2) and the workers from
            // range(3).
            b->Args({1920, 1080, radius, workers});
            b->Args({3840, 2160, radius, workers});
        }
    b->ArgNames({"w", "h", "radius", "workers"});
    b->Unit(benchmark::kMillisecond);
}

void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void FillLevels(ProcessMap& m) {
    // The fixed start value gives every run the same map.
    UInt32 state = 1;
    for (SInt32 r = 0; r < m.Height(); ++r) {
        SInt32* p = m.MapLineStart(r);
        for (SInt32 c = 0; c < m.Width(); ++c) {
            // A linear congruential step that relies on unsigned wrap-around at 32 bits.
            state = state * 1103515245u + 12345u;
            // Bits 16 to 23 are used because the low bits of such a generator repeat after short
            // periods. The first step gives 1103527590, whose level is 198.
            p[c] = SInt32((state >> 16) & 0xFF);
        }
    }
}

void SetCounters(benchmark::State& state, SInt32 width, SInt32 height) {
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

// The host decides between the two box benchmarks: the serial one passes null, the banded one a
// TestHost.
void RunBoxBlur(benchmark::State& state, Host* host) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // Half a pixel is added to the whole-number argument, so 2 is blurred with 2.5. The triangle
    // benchmark passes its argument unchanged.
    const float radius = float(state.range(2)) + 0.5f;
    // ProcessMap takes the height before the width, the reverse of the benchmark's arguments.
    ProcessMap map(height, width, kProcessMapLevels);
    FillLevels(map);
    for (auto _ : state) {
        // The map is not refilled between passes, so a pass starts from whatever the previous one
        // left. Refilling here would add the generator's time to the result.
        map.BlurMap(radius, host, true, 255);
        benchmark::ClobberMemory();
    }
    SetCounters(state, width, height);
}

void BM_BoxBlurSerial(benchmark::State& state) {
    RunBoxBlur(state, nullptr);
}
BENCHMARK(BM_BoxBlurSerial)->Apply(FrameAndRadius);

void BM_BoxBlurBanded(benchmark::State& state) {
    ScopedProcessorCount workers(int(state.range(3)));
    TestHost host;
    RunBoxBlur(state, &host);
}
// Wall-clock time is needed because work done on other threads does not show in the calling
// thread's processor time.
BENCHMARK(BM_BoxBlurBanded)->Apply(FrameRadiusAndWorkers)->UseRealTime();

void BM_TriangleBlurBanded(benchmark::State& state) {
    ScopedProcessorCount workers(int(state.range(3)));
    TestHost host;
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    ProcessMap map(height, width, kProcessMapLevels);
    FillLevels(map);
    for (auto _ : state) {
        map.BlurMap(float(state.range(2)), &host, false, 255);
        benchmark::ClobberMemory();
    }
    SetCounters(state, width, height);
}
BENCHMARK(BM_TriangleBlurBanded)->Apply(FrameRadiusAndWorkers)->UseRealTime();

void BM_PyramidReduce(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // Both sides are halved to match the subsampling: 1920 by 1080 goes to 960 by 540.
    ProcessMap map(height, width, kProcessMapFixed), half(height / 2, width / 2, kProcessMapFixed);
    FillLevels(map);
    for (auto _ : state) {
        map.FilterAndSubsample(&half, 0, 2);
        benchmark::ClobberMemory();
    }
    // The rate counts pixels of the full-size map, as the expand step does, so the two can be
    // compared.
    SetCounters(state, width, height);
}
BENCHMARK(BM_PyramidReduce)->Apply(FrameSize);

void BM_PyramidExpand(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    ProcessMap half(height / 2, width / 2, kProcessMapFixed), map(height, width, kProcessMapFixed);
    // Only the small map is filled, as it is the input here; the large one receives the result.
    FillLevels(half);
    for (auto _ : state) {
        half.UpsampleScaled(&map);
        benchmark::ClobberMemory();
    }
    SetCounters(state, width, height);
}
BENCHMARK(BM_PyramidExpand)->Apply(FrameSize);

void BM_BinomialBlur(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // The output has the same size as the input, since this step does not subsample.
    ProcessMap map(height, width, kProcessMapFixed), out(height, width, kProcessMapFixed);
    FillLevels(map);
    for (auto _ : state) {
        map.BlurFixedMap(&out);
        benchmark::ClobberMemory();
    }
    SetCounters(state, width, height);
}
BENCHMARK(BM_BinomialBlur)->Apply(FrameSize);

} // namespace
