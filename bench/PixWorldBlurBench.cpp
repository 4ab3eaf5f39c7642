// The image box and triangle blurs (integer and float passes), the
// separable box convolution and both paths of BlurSomePixels over frames,
// with OpenCV's box filters beside them when the peers are asked for.
#include "TestHost.h"
#include "image/PixWorld.h"
#include "jobs/ProgressReporter.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/PixWorldBlur.h"
#include "render/filters/SeparableConvolution.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// Registers an HD and a UHD run per radius. The runners read width, height and radius back as
// state.range(0), (1) and (2), so the order of the arguments matters.
void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<int> radii) {
    for (int radius : radii) {
        b->Args({1920, 1080, radius});
        b->Args({3840, 2160, radius});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BlurArgs(benchmark::internal::Benchmark* b) {
    // The largest radius gives the OpenCV peers a window of 2 * 500 + 1 = 1001 samples, nearly the
    // whole 1080-row height of an HD frame.
    Sizes(b, {2, 8, 32, 128, 500});
}

// Writes the same noise on each call, because the seed is fixed. Columns 0, 3, 6 and so on are
// fully opaque and the others get a random alpha, so the blurs meet both kinds of pixel side by
// side.
void Fill(const PixWorld& image) {
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> value(0, int(convolution::kFullChannel));
    for (SInt32 y = 0; y < image.Height(); ++y) {
        EnginePixel* p = image.LineStart(y);
        for (SInt32 x = 0; x < image.Width(); ++x) {
            p[x].alpha = EngineChannel(x % 3 == 0 ? convolution::kFullChannel : value(gen));
            p[x].red = EngineChannel(value(gen));
            p[x].green = EngineChannel(value(gen));
            p[x].blue = EngineChannel(value(gen));
        }
    }
}

// Shared body of the box and triangle benchmarks: BlurType picks the filter, forceFloat asks for
// the float passes, and processors sets the thread budget. The radius is a quarter below the
// argument, so 2 runs as 1.75.
template <class BlurType> void RunBlur(benchmark::State& state, bool forceFloat, int processors) {
    // The variable outlives this benchmark in the process, so each runner that depends on it
    // overwrites it before starting.
    setenv("ZKT_CPUS", std::to_string(processors).c_str(), 1);
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // A fractional radius keeps the fraction terms busy.
    const float radius = float(state.range(2)) - 0.25f;
    PixWorld src(width, height), dst(width, height);
    Fill(src);
    auto host = std::make_unique<TestHost>();
    ProgressReporter reporter(nullptr, 0.0f, 0.0f, 10);
    for (auto _ : state) {
        // The host is passed only when more than one processor is asked for; otherwise the blur
        // gets a null host. Building the object inside the loop makes its set-up part of the
        // measured time.
        BlurType blur(reporter, dst, src, processors > 1 ? host.get() : nullptr);
        blur.blur(radius, radius, true, forceFloat);
        // Makes the compiler treat the written pixels as observed, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    // Items are pixels, so the rate reads as pixels per second. Widening comes first because a UHD
    // frame has 8294400 pixels, and 259 iterations already exceed a signed 32-bit count.
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void BM_PixWorldBoxBlurInt(benchmark::State& s) {
    RunBlur<PixWorldBoxBlur>(s, false, 1);
}
BENCHMARK(BM_PixWorldBoxBlurInt)->Apply(BlurArgs);
void BM_PixWorldBoxBlurFloat(benchmark::State& s) {
    RunBlur<PixWorldBoxBlur>(s, true, 1);
}
BENCHMARK(BM_PixWorldBoxBlurFloat)->Apply(BlurArgs);
void BM_PixWorldTriangleBlurInt(benchmark::State& s) {
    RunBlur<PixWorldTriangleBlur>(s, false, 1);
}
BENCHMARK(BM_PixWorldTriangleBlurInt)->Apply(BlurArgs);
void BM_PixWorldTriangleBlurFloat(benchmark::State& s) {
    RunBlur<PixWorldTriangleBlur>(s, true, 1);
}
BENCHMARK(BM_PixWorldTriangleBlurFloat)->Apply(BlurArgs);
// The integer triangle blur again, but with four processors and therefore with the host passed in.
// Comparing it with BM_PixWorldTriangleBlurInt shows the gain from threads.
void BM_PixWorldTriangleBlurBands4(benchmark::State& s) {
    RunBlur<PixWorldTriangleBlur>(s, false, 4);
}
BENCHMARK(BM_PixWorldTriangleBlurBands4)->Apply(BlurArgs);

void BM_SeparableConvolution(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height), work(width, height), dst(width, height);
    Fill(src);
    const SInt32 radius = SInt32(state.range(2));
    for (auto _ : state) {
        // The horizontal pass must come first, since the vertical one reads its result from work.
        // src is left as it was, so each iteration repeats the same job.
        DoHorizontalConvolution(src, work, radius, 100, true);
        DoVerticalConvolution(work, dst, radius, 100, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_SeparableConvolution)->Apply(BlurArgs);

// The exact flag chooses between the two paths; everything else is equal, so the fast and exact
// results can be compared directly.
void RunBlurSomePixels(benchmark::State& state, bool exact) {
    setenv("ZKT_CPUS", "1", 1);
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height), dst(width, height), mask;
    Fill(src);
    TestHost host;
    // The amount is the radius times 256, so radius 8 is passed as 2048, the same both ways.
    const long amount = long(state.range(2)) * 256;
    for (auto _ : state) {
        BlurSomePixels(&host, src, dst, mask, amount, amount, PcParms(), 100.0f, 0,
                       eBlurAllChannels, eAlphaWeighted, exact, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
void BM_BlurSomePixelsFast(benchmark::State& s) {
    RunBlurSomePixels(s, false);
}
BENCHMARK(BM_BlurSomePixelsFast)->Apply(BlurArgs);
void BM_BlurSomePixelsExact(benchmark::State& s) {
    RunBlurSomePixels(s, true);
}
BENCHMARK(BM_BlurSomePixelsExact)->Apply(BlurArgs);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// OpenCV's box filters over four channels of the build's depth.
void RunOpenCV(benchmark::State& state, bool boxFilter) {
    const int width = int(state.range(0)), height = int(state.range(1));
    // The radius becomes an odd window width, so radius 2 covers 5 samples and the window has a
    // centre.
    const int k = 2 * int(state.range(2)) + 1;
#if ZKT_IS_16BIT
    const int type = CV_16UC4;
#else
    const int type = CV_8UC4;
#endif
    cv::Mat src(height, width, type), dst(height, width, type);
    cv::randu(src, 0, double(convolution::kFullChannel));
    for (auto _ : state) {
        // Depth -1 keeps the source's depth, and boxFilter normalises by default, so both branches
        // compute the same mean through different entry points.
        if (boxFilter)
            cv::boxFilter(src, dst, -1, cv::Size(k, k));
        else
            cv::blur(src, dst, cv::Size(k, k));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
void BM_PeerOpenCVBlur(benchmark::State& s) {
    RunOpenCV(s, false);
}
BENCHMARK(BM_PeerOpenCVBlur)->Apply(BlurArgs);
void BM_PeerOpenCVBoxFilter(benchmark::State& s) {
    RunOpenCV(s, true);
}
BENCHMARK(BM_PeerOpenCVBoxFilter)->Apply(BlurArgs);
#endif

} // namespace
