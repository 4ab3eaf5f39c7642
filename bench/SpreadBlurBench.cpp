// The spread blur over frame-sized images, process maps and alpha maps at
// growing deviations and three qualities. The stepped passes cost one
// running sum per weight level, so the time follows the quality's level
// count (at most 2, 7 and 100 levels for qualities 0, 2 and 5) and stops
// growing with the deviation once a profile has all its levels. Images
// and maps run in bands on four processors; alpha maps run on the calling
// thread. With ZKT_BENCH_PEERS, OpenCV's GaussianBlur on four threads
// beside the image blur when the build found it.
#include "TestHost.h"
#include "image/AlphaMap.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/filters/SpreadBlur.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerFrames.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdlib>
#include <memory>
#include <random>

using namespace zkt;

namespace {

void BlurArgs(benchmark::internal::Benchmark* b) {
    for (int quality : {0, 2, 5})
        for (int sigma : {2, 8, 32, 128}) {
            b->Args({1920, 1080, sigma, quality});
            b->Args({3840, 2160, sigma, quality});
        }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

struct Frame {
    SInt32 width, height;
    float sigma;
    BlurQuality quality;
    explicit Frame(const benchmark::State& state)
        : width(SInt32(state.range(0))), height(SInt32(state.range(1))),
          sigma(float(state.range(2))), quality(BlurQuality(state.range(3))) {}
};

std::unique_ptr<TestHost> FourProcessors() {
    setenv("ZKT_CPUS", "4", 1);
    return std::make_unique<TestHost>();
}

void Noise(const PixWorld& w) {
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> value(0, kEngineChannelMax);
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            *w.PixelPtr(y, x) = EnginePixel(EngineChannel(value(gen)), EngineChannel(value(gen)),
                                            EngineChannel(value(gen)), EngineChannel(value(gen)));
}

void CountPixels(benchmark::State& state, const Frame& f) {
    state.SetItemsProcessed(int64_t(state.iterations()) * f.width * f.height);
}

void BM_SpreadBlurImage(benchmark::State& state) {
    const Frame f(state);
    auto host = FourProcessors();
    PixWorld src(f.width, f.height), dst(f.width, f.height);
    Noise(src);
    for (auto _ : state) {
        SpreadBlur blur(host.get(), src, dst, f.sigma, f.sigma, src.Box(), f.quality, 0.0f,
                        eWeightedSumOrdinary, BlurPixelChooserOption(0), nullptr, nullptr, nullptr,
                        eAlphaWeighted);
        benchmark::DoNotOptimize(blur.Render());
        benchmark::ClobberMemory();
    }
    CountPixels(state, f);
}
BENCHMARK(BM_SpreadBlurImage)->Apply(BlurArgs);

void BM_SpreadBlurProcessMap(benchmark::State& state) {
    const Frame f(state);
    auto host = FourProcessors();
    PixWorld image(f.width, f.height), out;
    ProcessMap src(f.height, f.width, kProcessMapChannel),
        dst(f.height, f.width, kProcessMapChannel);
    std::mt19937 gen(2);
    std::uniform_int_distribution<SInt32> value(0, 1024);
    for (SInt32 y = 0; y < f.height; ++y)
        for (SInt32 x = 0; x < f.width; ++x)
            src.SetMapValue(y, x, value(gen));
    for (auto _ : state) {
        SpreadBlur blur(host.get(), image, out, f.sigma, f.sigma, image.Box(), f.quality, 0.0f,
                        eWeightedSumOrdinary, BlurPixelChooserOption(0), nullptr, nullptr, nullptr,
                        eAlphaWeighted);
        benchmark::DoNotOptimize(blur.RenderProcessMap(&src, &dst, 10));
        benchmark::ClobberMemory();
    }
    CountPixels(state, f);
}
BENCHMARK(BM_SpreadBlurProcessMap)->Apply(BlurArgs);

void BM_SpreadBlurAlphaMap(benchmark::State& state) {
    const Frame f(state);
    auto host = FourProcessors();
    PixWorld image(f.width, f.height), out;
    AlphaMap src(host.get(), f.height, f.width), dst(host.get(), f.height, f.width);
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> value(0, kEngineChannelMax);
    for (SInt32 y = 0; y < f.height; ++y)
        for (SInt32 x = 0; x < f.width; ++x)
            src.rows[y][x] = AlphaMap::Value(value(gen));
    for (auto _ : state) {
        SpreadBlur blur(host.get(), image, out, f.sigma, f.sigma, image.Box(), f.quality, 0.0f,
                        eWeightedSumOrdinary, BlurPixelChooserOption(0), nullptr, nullptr, nullptr,
                        eAlphaWeighted);
        benchmark::DoNotOptimize(blur.RenderToAlphaMap(&src, &dst));
        benchmark::ClobberMemory();
    }
    CountPixels(state, f);
}
BENCHMARK(BM_SpreadBlurAlphaMap)->Apply(BlurArgs);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The peer has no quality: one run per size and deviation.
void PeerArgs(benchmark::internal::Benchmark* b) {
    for (int sigma : {2, 8, 32, 128}) {
        b->Args({1920, 1080, sigma, 0});
        b->Args({3840, 2160, sigma, 0});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The image blur's peer: a Gaussian of the same deviation on four-channel
// frames of the build's depth, its kernel sized by OpenCV from sigma.
void BM_PeerOpenCvGaussianBlur(benchmark::State& state) {
    const Frame f(state);
    cv::setNumThreads(4);
    const cv::Mat src = peerbench::NoiseFrame(f.width, f.height);
    cv::Mat dst;
    for (auto _ : state) {
        cv::GaussianBlur(src, dst, cv::Size(0, 0), f.sigma, f.sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(dst.data);
    }
    CountPixels(state, f);
}
BENCHMARK(BM_PeerOpenCvGaussianBlur)->Apply(PeerArgs);
#endif

} // namespace
