// DeNoise per frame through its real file (three frames checked out, 27
// samples a pixel), and as a floor beside it three 3 x 3 box filters over
// three frames, the plain mean without the tolerance test.
#include "EffectRender.h"

#include "ZktConfig.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void BM_DeNoiseRender(benchmark::State& state) {
    benchframes::EffectRender effect("ZKT DeNoise", int32_t(state.range(0)),
                                     int32_t(state.range(1)), {"Value Range=25"});
    if (!effect.Ready(state))
        return;
    for (auto _ : state)
        effect.Render();
}
BENCHMARK(BM_DeNoiseRender)->Apply(Sizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
void BM_PeerOpenCvBoxFilterThreeFrames(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat frames[3], out[3];
    for (cv::Mat& f : frames) {
        f.create(h, w, type);
        cv::randu(f, 0, ZKT_IS_16BIT ? 32768 : 256);
    }
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k)
            cv::boxFilter(frames[k], out[k], -1, cv::Size(3, 3));
        benchmark::DoNotOptimize(out[2].data);
    }
}
BENCHMARK(BM_PeerOpenCvBoxFilterThreeFrames)->Apply(Sizes);
#endif

} // namespace
