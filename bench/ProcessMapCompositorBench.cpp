// The compositor's per-frame steps at HD and UHD: a colour filled through
// the map (with and without noise), the unclipped box blur of the map at a
// small and a large radius, and the overdrive mix toward a second map.
// With the peers, OpenCV's box filter of a float map of the same size.
#include "BenchFrames.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/noise/NoiseProcessMap.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// The seed is passed by value, so equal arguments give equal maps and different seeds give
// different ones. top must not be negative, or the divisor below could become zero.
void Levels(ProcessMap& m, UInt32 seed, SInt32 top) {
    for (SInt32 r = 0; r < m.Height(); ++r) {
        SInt32* p = m.MapLineStart(r);
        for (SInt32 c = 0; c < m.Width(); ++c) {
            seed = seed * 1103515245u + 12345u;
            // The modulus is top + 1, so top itself can occur. With seed 1 and top 1024 the first
            // value is 4310654 % 1025 = 529.
            p[c] = SInt32((seed >> 8) % UInt32(top + 1));
        }
    }
}

void FramesAnd(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> third,
               const char* name) {
    for (int64_t t : third)
        b->Args({1920, 1080, t})->Args({3840, 2160, t});
    // The name labels the third argument, whose meaning differs between the benchmarks: a noise
    // switch, a radius or a mode.
    b->ArgNames({"w", "h", name})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_FillColor(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    PixWorld image(width, height);
    ProcessMapCompositor map(height, width, false);
    Levels(map, 1, 1024);
    // The noise map is built from the image, so it has to come after it. It is made even when the
    // run does not use it, which costs nothing in the timed loop.
    NoiseProcessMap noise(&host, NoiseProcessMapDataBlock(), image);
    // Fixed levels from 0 to 4095 are written straight into the map, so the input is repeatable.
    Levels(noise, 2, 4095);
    LongPoint at;
    for (auto _ : state) {
        // A third argument of 0 passes a null noise map and gives the plain fill; the other
        // settings are the same in both runs.
        map.FillColor(image, Pix32(255, 200, 100, 50), 230, at, 1.8f,
                      state.range(2) ? &noise : nullptr, 300.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_FillColor)->Apply([](benchmark::internal::Benchmark* b) {
    FramesAnd(b, {0, 1}, "noise");
});

// Radii in pixels.
void BM_UnclippedBlur(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // The radius is in 1/256 pixel with half a pixel added: 2 becomes 640, or 2.5 pixels, and 32
    // becomes 8320, or 32.5.
    const SInt32 radius = SInt32(state.range(2)) * 256 + 128;
    ProcessMapCompositor map(height, width, false);
    Levels(map, 3, 1024);
    for (auto _ : state) {
        // No host is passed, and the map keeps its contents from one pass to the next.
        map.UnclippedBlur(nullptr, radius, radius);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_UnclippedBlur)->Apply([](benchmark::internal::Benchmark* b) {
    FramesAnd(b, {2, 32}, "radius");
});

void BM_MixOverdriveClip(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    ProcessMapCompositor map(height, width, false), other(height, width, false);
    // Different seeds keep the two maps from being equal, so the mix has a real difference to work
    // on.
    Levels(map, 4, 1024);
    Levels(other, 5, 1024);
    for (auto _ : state) {
        // The mode is a plain number cast to the enumeration, so the registered 0 and 5 depend on
        // the order of its values.
        map.MixOverdriveClip(&other, 400.0f, 40, 8, ProcessMapOverDriveApplyMode(state.range(2)),
                             1024, 0.3f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_MixOverdriveClip)->Apply([](benchmark::internal::Benchmark* b) {
    FramesAnd(b, {0, 5}, "mode");
});

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// A normalised box of the same window over a float map, zero borders.
void BM_PeerOpenCvBoxFilter(benchmark::State& state) {
    // One thread, because the blur this is set beside is called without a host.
    cv::setNumThreads(1);
    const int width = int(state.range(0)), height = int(state.range(1));
    // A radius of 2 gives a window of 5 and 32 gives 65, twice the 2.5 and 32.5 pixels of the blur
    // above.
    const int window = 2 * int(state.range(2)) + 1;
    cv::Mat a(height, width, CV_32F);
    cv::randu(a, cv::Scalar::all(0), cv::Scalar::all(1024));
    cv::Mat out;
    for (auto _ : state) {
        // The -1 depth keeps the output in float, and the (-1, -1) anchor centres the window on
        // its pixel.
        cv::boxFilter(a, out, -1, cv::Size(window, window), cv::Point(-1, -1), true,
                      cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvBoxFilter)->Apply([](benchmark::internal::Benchmark* b) {
    FramesAnd(b, {2, 32}, "radius");
});
#endif

} // namespace
