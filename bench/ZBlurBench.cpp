// Z-Blur per frame through its real file, the picture its own Z layer (its
// luminance the depth, so most pixels lie outside the default zone): the
// summed tables once, then one constant-time window a pixel, at "Max Blur"
// 10 and 100, box and tent. The floor beside it: OpenCV's integral image and
// its box filter at the largest radius.
#include "EffectRender.h"

#include "ZktConfig.h"

#include <benchmark/benchmark.h>

#include <string>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// "Z Layer" among the host's parameters.
constexpr int32_t kZLayerParam = 4;

// Width, height, "Max Blur", and 1 for "Smoother".
void Rows(benchmark::internal::Benchmark* b) {
    for (int64_t size : {1, 2})
        for (int64_t radius : {10, 100})
            for (int64_t tent : {0, 1})
                b->Args({1920 * size, 1080 * size, radius, tent});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_ZBlurRender(benchmark::State& state) {
    benchframes::EffectRender effect(
        "ZKT ZBlur", int32_t(state.range(0)), int32_t(state.range(1)),
        {"Max Blur=" + std::to_string(state.range(2)),
         std::string("Blur Type=") + (state.range(3) != 0 ? "Smoother" : "Faster")},
        ".ab8");
    if (!effect.Ready(state))
        return;
    effect.ShowInputOn(kZLayerParam);
    for (auto _ : state)
        effect.Render();
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_ZBlurRender)->Apply(Rows);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
void BM_PeerOpenCvIntegralAndBoxFilter(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    cv::Mat frame(h, w, ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4), sums, out;
    cv::randu(frame, 0, ZKT_IS_16BIT ? 32768 : 256);
    for (auto _ : state) {
        cv::integral(frame, sums, CV_64F);
        cv::boxFilter(frame, out, -1, cv::Size(201, 201), cv::Point(-1, -1), true,
                      cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(sums.data);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_PeerOpenCvIntegralAndBoxFilter)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
