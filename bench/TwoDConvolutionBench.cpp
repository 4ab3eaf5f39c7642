// The two-dimensional convolution of whole frames on the host's job queue:
// a 3 x 3 kernel and a 15-tap line laid at 30 degrees, alpha-weighted. With
// ZKT_BENCH_PEERS, OpenCV's filter2D with the same kernels on 8-bit frames
// when the build found OpenCV.
#include "TestHost.h"
#include "render/filters/TwoDConvolution.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>

using namespace zkt;

namespace {

using Channel = decltype(EnginePixel::alpha);

// In radians, the unit in which both benchmarks hand the angle to the line convolution.
constexpr float kLineAngle = 30.0f * 3.14159265f / 180.0f;
constexpr SInt32 kLineTaps = 15;
// The weights sum to 16, with a quarter of that at the centre.
const SInt32 kThreeByThree[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};

// The third argument picks the kernel, 0 for the 3 x 3 and 1 for the line. The OpenCV peer uses
// the same list, so the rows of both can be set side by side.
void Kernels(benchmark::internal::Benchmark* b) {
    for (int line = 0; line <= 1; ++line)
        b->Args({1920, 1080, line})->Args({3840, 2160, line});
    b->ArgNames({"w", "h", "line"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void Ramp(const PixWorld& w) {
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            // Alpha wraps through its full range along a slant, so the alpha-weighted line meets
            // varying weights and hard jumps. With a maximum of 255, x = 250 and y = 2 give 256,
            // which wraps to 0.
            const SInt32 a = (x + 3 * y) % (kEngineChannelMax + 1);
            p[x] = EnginePixel(Channel(a), Channel(x % kEngineChannelMax),
                               Channel(y % kEngineChannelMax), Channel(a / 2));
        }
    }
}

void LineKernel(ConvolutionKernel& k) {
    k.length = kLineTaps;
    // A symmetric triangle of weights, 1 up to 8 at the middle tap i = 7 and down to 1 again, 64
    // in total.
    for (SInt32 i = 0; i < kLineTaps; ++i)
        k.elements[i] = 1 + std::min(i, kLineTaps - 1 - i);
    // Comes last, once the length and every tap are set.
    k.ComputeDerivedValues();
}

void BM_TwoDConvolution(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    PixWorld src(width, height), dst(width, height);
    Ramp(src);
    ConvolutionKernel kernel;
    LineKernel(kernel);
    // Both convolutions are built whichever one is measured, and outside the loop, so kernel setup
    // is not timed.
    TwoDConvolution box(&host, kThreeByThree, 0, src, nullptr, 0);
    TwoDConvolution line(&host, &kernel, kLineAngle, false, src, false, false, ShortRect(),
                         eAlphaWeighted);
    TwoDConvolution& conv = state.range(2) ? line : box;
    for (auto _ : state) {
        conv.ConvolveImage(src, dst);
        benchmark::ClobberMemory();
    }
    state.counters["taps"] = conv.TapCount();
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_TwoDConvolution)->Apply(Kernels);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The same kernels (taps read from our convolution) over four 8-bit
// channels, replicated borders.
void BM_PeerOpenCvFilter2D(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    TestHost host;
    // Serves only to construct the convolutions, which are read for their taps here and never run,
    // so its pixels are left unfilled.
    PixWorld shape(width, height);
    ConvolutionKernel kernel;
    LineKernel(kernel);
    TwoDConvolution box(&host, kThreeByThree, 0, shape, nullptr, 0);
    TwoDConvolution line(&host, &kernel, kLineAngle, false, shape, false, false, ShortRect(),
                         eAlphaWeighted);
    const TwoDConvolution& conv = state.range(2) ? line : box;
    cv::Mat k(conv.Rows(), conv.Columns(), CV_32F);
    double sum = 0;
    // filter2D does not normalise its kernel, so the total is taken first and each tap divided by
    // it; the weights then add up to 1 and flat areas keep their level.
    for (int i = 0; i < conv.Rows(); ++i)
        for (int j = 0; j < conv.Columns(); ++j)
            sum += conv.Tap(i, j);
    for (int i = 0; i < conv.Rows(); ++i)
        for (int j = 0; j < conv.Columns(); ++j)
            k.at<float>(i, j) = float(conv.Tap(i, j) / sum);
    cv::Mat a(height, width, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    cv::randu(a, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::Mat out;
    for (auto _ : state) {
        // A depth of -1 keeps the output at 8 bits, and the anchor of (-1, -1) is the kernel's
        // centre. The output is allocated on the first pass and reused after it.
        cv::filter2D(a, out, -1, k, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvFilter2D)->Apply(Kernels);
#endif

} // namespace
