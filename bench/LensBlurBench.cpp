// The finishing blur of the ray and flare renderers at each quality over
// HD and UHD frames, on one processor and on four, at a light and a heavy
// amount (amount / 1000 is the Gaussian deviation; the pyramids blur by
// amount x 0.32 in 1/256 pixel, per pass). The image is blurred in place,
// again each iteration. With the peers on, OpenCV beside it on frames of
// the build's depth and the same thread count: GaussianBlur of the same
// deviation for the Gaussian qualities, and for the pyramids the box
// passes (cv::blur) nearest to their triangle passes.
#include "render/lightrays/LensFilterSupport.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"
#include "PeerFrames.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#endif

using namespace zkt;

namespace {

class Blur : public LensFilterSupport {
public:
    using LensFilterSupport::ApplyBlur;
    using LensFilterSupport::LensFilterSupport;
};

// width, height, processors, quality, amount.
void BlurArgs(benchmark::internal::Benchmark* b) {
    for (int64_t quality = 0; quality <= 6; ++quality)
        for (int64_t amount : {2000, 16000})
            for (int64_t cpus : {1, 4}) {
                b->Args({1920, 1080, cpus, quality, amount});
                b->Args({3840, 2160, cpus, quality, amount});
            }
    b->ArgNames({"w", "h", "cpus", "quality", "amount"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

struct Run {
    SInt32 width, height;
    int cpus;
    UInt32 quality;
    float amount;
    explicit Run(const benchmark::State& state)
        : width(SInt32(state.range(0))), height(SInt32(state.range(1))), cpus(int(state.range(2))),
          quality(UInt32(state.range(3))), amount(float(state.range(4))) {}
};

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The triangle radius of one pyramid pass (BlurSomePixels' scale of its
// 1/256-pixel amount), as two boxes of about half of it.
void PeerPyramid(const cv::Mat& src, cv::Mat& dst, float amount, int passes) {
    const float r = amount / 1000.0f;
    const long n = long(passes == 2 ? r * 320.0f * 0.95f / 1.35f : r * 320.0f);
    const int half = std::max(1, int(float(n) * 0.0065f / 2.0f + 0.5f));
    const cv::Size box(2 * half + 1, 2 * half + 1);
    cv::blur(src, dst, box);
    for (int i = 1; i < 2 * passes; ++i)
        cv::blur(dst, dst, box);
}
#endif

void BM_LensApplyBlur(benchmark::State& state) {
    const Run run(state);
    ScopedProcessorCount pin(run.cpus);
    TestHost host;
    StoredKeyFrame keys;
    keys.fValues[kLensBlurQualityID] = ParameterValue(run.quality);
    const Blur blur(&host, &keys, ShortRect(SInt16(run.width), SInt16(run.height)));
    PixWorld world(run.width, run.height);
    benchframes::Pattern(world, 3);
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(run.cpus);
    const cv::Mat src = peerbench::NoiseFrame(run.width, run.height);
    cv::Mat dst;
    const float sigma = run.amount / 1000.0f;
    peerbench::Beside(
        state, [&] { blur.ApplyBlur(world, run.amount); },
        [&] {
            if (run.quality < 5)
                cv::GaussianBlur(src, dst, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
            else
                PeerPyramid(src, dst, run.amount, run.quality == 6 ? 2 : 1);
        });
#else
    for (auto _ : state) {
        blur.ApplyBlur(world, run.amount);
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * run.width * run.height);
}
BENCHMARK(BM_LensApplyBlur)->Apply(BlurArgs);

} // namespace
