// The variable-radius blurs at frame sizes: building the tables, then one
// sample per pixel with a radius that grows across the frame (16.16, up to
// the maximum of 32). OpenCV's integral image is the peer of the box table.
#include "image/PixWorld.h"
#include "render/filters/VariablePWBlur.h"

#include <benchmark/benchmark.h>

#include <random>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// Handed to the blur constructors as both maximum radii, and the base of the radius ramp in
// Sample. With 32 the ramp's top is 30, so changing it here moves the tables and the sampled radii
// together.
constexpr SInt32 kMaxRadius = 32;

// The two arguments come back as range(0), the width, and range(1), the height. UseRealTime bases
// the timing on wall-clock time, not on the main thread's CPU time.
void FrameArgs(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080});
    b->Args({3840, 2160});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The fixed seed gives repeated runs of one build the same pixels, so the box and triangle blurs
// read the same picture. The distribution includes its upper bound, so a channel can reach
// kEngineChannelMax itself.
PixWorld RandomFrame(SInt32 width, SInt32 height) {
    PixWorld src(width, height);
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> value(0, kEngineChannelMax);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            *src.PixelPtr(y, x) = EnginePixel(EngineChannel(value(gen)), EngineChannel(value(gen)),
                                              EngineChannel(value(gen)), EngineChannel(value(gen)));
    return src;
}

// Only initialize() is timed: the frame and the Blur object are made once, before the loop, and
// the same object is initialized again on each pass.
template <class Blur> void Initialize(benchmark::State& state) {
    const PixWorld src = RandomFrame(SInt32(state.range(0)), SInt32(state.range(1)));
    Blur blur(nullptr, src, kMaxRadius, kMaxRadius);
    for (auto _ : state) {
        blur.initialize();
        benchmark::ClobberMemory();
    }
    // Items are pixels, so the reported rate is pixels per second: one HD pass counts 1920 * 1080
    // = 2,073,600.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}

// Times the lookups alone. initialize() has to come before the first getBlur call and stays
// outside the loop, so the cost of the tables doesn't enter this figure.
template <class Blur> void Sample(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const PixWorld src = RandomFrame(width, height);
    PixWorld dst(width, height);
    Blur blur(nullptr, src, kMaxRadius, kMaxRadius);
    blur.initialize();
    // Whole radii below the maximum; getBlur reads one above.
    const SInt64 top = SInt64(kMaxRadius - 2) << 16;
    for (auto _ : state) {
        for (SInt32 y = 0; y < height; ++y) {
            EnginePixel* out = dst.LineStart(y);
            // The product needs 64 bits: top is 30 << 16 = 1,966,080, and times row 2159 it passes
            // 4.2 billion. Since y stays below height, ry stays below top. Row 540 of 1080 gives
            // 983,040, a radius of exactly 15, and row 0 gives zero.
            const SInt32 ry = SInt32(top * y / height);
            for (SInt32 x = 0; x < width; ++x)
                blur.getBlur(out + x, x, y, SInt32(top * x / width), ry);
        }
        // Makes the compiler treat memory as read here, so the pixels written to dst count as
        // used.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void BM_VariableBoxBlurInitialize(benchmark::State& state) {
    Initialize<VariablePWBoxBlur>(state);
}
BENCHMARK(BM_VariableBoxBlurInitialize)->Apply(FrameArgs);

void BM_VariableTriangleBlurInitialize(benchmark::State& state) {
    Initialize<VariablePWTriangleBlur>(state);
}
BENCHMARK(BM_VariableTriangleBlurInitialize)->Apply(FrameArgs);

void BM_VariableBoxBlurSample(benchmark::State& state) {
    Sample<VariablePWBoxBlur>(state);
}
BENCHMARK(BM_VariableBoxBlurSample)->Apply(FrameArgs);

void BM_VariableTriangleBlurSample(benchmark::State& state) {
    Sample<VariablePWTriangleBlur>(state);
}
BENCHMARK(BM_VariableTriangleBlurSample)->Apply(FrameArgs);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// Four channels of 64-bit sums, as the box table holds.
void BM_PeerOpenCVIntegral(benchmark::State& state) {
    // Holds OpenCV to one thread. The setting is process-wide and outlasts this function.
    cv::setNumThreads(1);
    const int width = int(state.range(0)), height = int(state.range(1));
    // sums starts empty. cv::integral allocates it on the first pass, one row and one column
    // larger than src, and reuses it afterwards.
    cv::Mat src(height, width, CV_8UC4), sums;
    // The upper bound of randu is exclusive, so 256 gives bytes from 0 to 255.
    cv::randu(src, 0, 256);
    for (auto _ : state) {
        cv::integral(src, sums, CV_64F);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCVIntegral)->Apply(FrameArgs);
#endif

} // namespace
