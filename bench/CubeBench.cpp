// The Cube through its real file, at the bench's depth, on one worker and
// four: six lit faces with their shadows, the front translucent so that
// every face is drawn. With ZKT_BENCH_PEERS, OpenCV beside it when the
// build found it: six perspective warps of the frame into one image.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <string>
#include <vector>

namespace {

void BM_CubeEffect(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT Cube", w, h,
                                     {"Tumble=30", "Spin=35", "Front Opacity=60", "Shadows On=1",
                                      "Shadow Intensity=60", "Shadow Distance=5"});
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_CubeEffect)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// Six quadrilaterals of about the size the cube's faces take.
void BM_PeerOpenCvSixWarps(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::setNumThreads(int(state.range(2)));
    cv::Mat image(height, width, CV_8UC4), out(height, width, CV_8UC4);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    const float w = float(width), h = float(height);
    const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<cv::Mat> maps;
    for (int i = 0; i < 6; ++i) {
        const float s = 0.1f + 0.05f * float(i);
        const cv::Point2f to[4] = {{w * s, h * s},
                                   {w * (1 - s), h * s * 1.5f},
                                   {w * (1 - s * 0.5f), h * (1 - s)},
                                   {w * s * 0.5f, h * (1 - s * 1.2f)}};
        maps.push_back(cv::getPerspectiveTransform(from, to));
    }
    for (auto _ : state) {
        for (const cv::Mat& m : maps)
            cv::warpPerspective(image, out, m, out.size(), cv::INTER_LINEAR,
                                cv::BORDER_TRANSPARENT);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvSixWarps)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
