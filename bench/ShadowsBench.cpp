// The drop shadow (Gaussian quality 2 and the pyramid, quality 5) and the
// multi shadow with three shadows at HD and UHD: a layer with soft alpha
// casts a shadow 20 pixels away, blurred by 8 pixels. With the peers,
// OpenCV's GaussianBlur of the frame followed by addWeighted of the source
// over it, once per shadow.
#include "BenchFrames.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/Matrix4.h"
#include "render/stylize/DropShadowRenderer.h"
#include "render/stylize/MultiShadowRenderer.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerFrames.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// Both renderers' settings take these two values, so their runs stay comparable. The OpenCV peer
// writes its blur of 8.0 out by itself, so a change here does not reach it.
constexpr float kDistance = 20.0f;
constexpr float kSoftness = 10.0f; // R80 = 8 pixels at scale 1

// Counts frame pixels, not shadows: a 1920x1080 run adds 2,073,600 items per iteration whether it
// draws one shadow or three. Arguments 0 and 1 must therefore be width and height in every
// registration that ends here.
void Count(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}

void BM_DropShadowRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    StoredKeyFrame key;
    key.fValues = {{1, 100.0f},     {3, 100.0f}, {14, 80.0f},
                   {15, kDistance}, {16, 45.0f}, {17, Pix32(255, 20, 20, 40)},
                   {23, kSoftness}};
    PixWorld source(width, height), dest(width, height);
    benchframes::Pattern(source, 1);
    for (auto _ : state) {
        // Built inside the timed loop, so the cost of setting up the renderer counts with each
        // render; the host, settings and frames are made once outside it.
        DropShadowRenderer r(&host, key, Matrix4(&host), dest, 256, nullptr, 1.0f,
                             BlurQuality(state.range(2)), 1.0f);
        r.Render(source, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    Count(state);
}
BENCHMARK(BM_DropShadowRender)->Apply([](benchmark::internal::Benchmark* b) {
    // Two qualities at two sizes give four runs. The order of the arguments must match the
    // range(0), range(1) and range(2) reads above.
    for (int q : {2, 5})
        b->Args({1920, 1080, q})->Args({3840, 2160, q});
    b->ArgNames({"w", "h", "quality"})->Unit(benchmark::kMillisecond)->UseRealTime();
});

void BM_MultiShadowRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    StoredKeyFrame key;
    key.fValues = {{0x6B0002, 2u},     {0x6B0003, 100.0f}, {0x6B0004, 100.0f},
                   {0x6B0005, 100.0f}, {0x6B0007, 0u},     {0x6B0008, 100.0f},
                   {0x6B0017, 1.0f},   {0x6B0018, 5u},     {0x6B001B, 100.0f}};
    // Each shadow's settings lie 0x1000 after the previous one's, so 0x6B000A becomes 0x6B100A and
    // then 0x6B200A. The loop must follow the braced assignment, which replaces the whole
    // contents.
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t d = 0x1000 * i;
        key.fValues[0x6B000A + d] = 1u;
        key.fValues[0x6B000C + d] = kDistance;
        key.fValues[0x6B000D + d] = 70.0f;
        key.fValues[0x6B000E + d] = kSoftness;
        // Gives 0, 80 and 160. The cast holds up to i = 3 (240); a fifth shadow's 320 would wrap
        // to 64.
        key.fValues[0x6B000F + d] = Pix32(255, UInt8(80 * i), 40, 200);
        key.fValues[0x6B0012 + d] = 120.0f * float(i);
        key.fValues[0x6B0013 + d] = i == 1 ? 7u : 0u; // Multiply, Behind
        key.fValues[0x6B0014 + d] = 100.0f;
        key.fValues[0x6B0019 + d] = 1.0f;
    }
    PixWorld source(width, height), dest(width, height);
    benchframes::Pattern(source, 2);
    for (auto _ : state) {
        MultiShadowRenderer r(&host, key, Matrix4(&host), dest, nullptr, 1.0f, nullptr);
        r.Render(source, 0);
        benchmark::ClobberMemory();
    }
    Count(state);
}
BENCHMARK(BM_MultiShadowRender)->Apply(benchframes::FramesRealTime);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// One blurred copy of the frame per shadow, the source added over it.
void BM_PeerOpenCvShadows(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const int shadows = int(state.range(2));
    // This setting is global to OpenCV and outlasts the benchmark.
    cv::setNumThreads(4);
    const cv::Mat src = peerbench::NoiseFrame(width, height);
    cv::Mat blurred, out;
    for (auto _ : state) {
        out = src;
        for (int i = 0; i < shadows; ++i) {
            // With an empty size OpenCV derives the kernel from sigma: 8 gives 49 taps for 8-bit
            // pixels and 65 for deeper ones.
            cv::GaussianBlur(out, blurred, cv::Size(0, 0), 8.0, 8.0, cv::BORDER_REPLICATE);
            cv::addWeighted(src, 0.5, blurred, 0.5, 0.0, out);
        }
        benchmark::DoNotOptimize(out.data);
    }
    Count(state);
}
BENCHMARK(BM_PeerOpenCvShadows)->Apply([](benchmark::internal::Benchmark* b) {
    // One shadow stands beside the drop shadow, three beside the multi shadow.
    for (int n : {1, 3})
        b->Args({1920, 1080, n})->Args({3840, 2160, n});
    b->ArgNames({"w", "h", "shadows"})->Unit(benchmark::kMillisecond)->UseRealTime();
});
#endif

} // namespace
