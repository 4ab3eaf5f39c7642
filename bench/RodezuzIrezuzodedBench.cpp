// Rodezuz Irezuzoded through its real file, at the bench's depth, on one
// worker and four: the Blur method (its triangle blur is built without a
// host, so it runs on the calling thread alone and four workers gain
// nothing there), the Sharpen method and the scrambled Mosaic, each over
// the whole frame. With ZKT_BENCH_PEERS, OpenCV beside them when the build
// found it: two box filters for the triangle blur, and an area reduction
// followed by a nearest-neighbour enlargement for the mosaic.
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

// The inverted region of no size chooses the whole frame.
std::vector<std::string> Everywhere(std::vector<std::string> settings) {
    for (const char* s : {"Region Radius=0", "Softness=0", "Invert=1"})
        settings.push_back(s);
    return settings;
}

void BM_RodezuzIrezuzodedEffect(benchmark::State& state, std::vector<std::string> settings) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT VedarurIzerava", w, h, Everywhere(settings));
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
// Amount 50: radius 100 pixels.
BENCHMARK_CAPTURE(BM_RodezuzIrezuzodedEffect, Blur,
                  std::vector<std::string>{"Amount/Brightness=50"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RodezuzIrezuzodedEffect, Sharpen,
                  std::vector<std::string>{"Amount/Brightness=-100"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RodezuzIrezuzodedEffect, Mosaic,
                  std::vector<std::string>{"Effect Method=Mosaic", "Amount/Brightness=30",
                                           "Contrast/Scramble=80"})
    ->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// A tent of radius 100 as two boxes of width 101, across and down.
void BM_PeerOpenCvTriangleBlur(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::setNumThreads(int(state.range(2)));
    cv::Mat image(height, width, CV_8UC4), once, twice;
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    for (auto _ : state) {
        cv::boxFilter(image, once, -1, cv::Size(101, 101));
        cv::boxFilter(once, twice, -1, cv::Size(101, 101));
        benchmark::DoNotOptimize(twice.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvTriangleBlur)->Apply(benchframes::FramesAndProcessors);

// Cells of about 60 pixels: an area average down, then flat blocks up.
void BM_PeerOpenCvMosaic(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::setNumThreads(int(state.range(2)));
    cv::Mat image(height, width, CV_8UC4), small, out;
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    const cv::Size cells(width / 60, height / 60);
    for (auto _ : state) {
        cv::resize(image, small, cells, 0, 0, cv::INTER_AREA);
        cv::resize(small, out, image.size(), 0, 0, cv::INTER_NEAREST);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvMosaic)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
