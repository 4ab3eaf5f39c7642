// The DVE through its real file, at the bench's depth, on one worker and
// four: the layer tumbled, cropped and blended, drawn once or from 2, 8 or
// 16 motion-blur snapshots of a layer moving a tenth of the frame over the
// shutter. With ZKT_BENCH_PEERS, OpenCV beside it when the build found it:
// one perspective warp of the frame per snapshot.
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

// The "Blur Quality" item of a snapshot count; 1: no motion blur.
const char* QualityOf(int64_t snapshots) {
    switch (snapshots) {
    case 2:
        return "Rough";
    case 4:
        return "Medium";
    case 8:
        return "Smooth";
    default:
        return "Smoothest";
    }
}

void BM_DVEEffect(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int64_t snapshots = state.range(3);
    ScopedProcessorCount pin(int(state.range(2)));
    std::vector<std::string> settings = {"Tumble=20", "Spin=15",
                                         "Crop Top-Left=" + std::to_string(w / 10) + "," +
                                             std::to_string(h / 10),
                                         "Blend Left=20", "Lock Blend=1"};
    if (snapshots > 1) {
        settings.push_back("Position XY=" + std::to_string(w / 2) + "," + std::to_string(h / 2) +
                           "@0," + std::to_string(w / 2 + w / 10) + "," + std::to_string(h / 2) +
                           "@1");
        settings.push_back("Motion Blur On=1");
        settings.push_back("Shutter Angle=360");
        settings.push_back("Adaptive Motion Blur=0");
        settings.push_back(std::string("Blur Quality=") + QualityOf(snapshots));
    }
    benchframes::EffectRender effect("ZKT DVE", w, h, settings, ".aex", 400);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void FramesProcessorsAndSnapshots(benchmark::internal::Benchmark* b) {
    for (int64_t snapshots : {1, 2, 8, 16})
        for (int64_t cpus : {1, 4}) {
            b->Args({1920, 1080, cpus, snapshots});
            b->Args({3840, 2160, cpus, snapshots});
        }
    b->ArgNames({"w", "h", "cpus", "snapshots"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_DVEEffect)->Apply(FramesProcessorsAndSnapshots);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// One perspective warp per snapshot, each a little further along.
void BM_PeerOpenCvSnapshotWarps(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const int snapshots = int(state.range(3));
    cv::setNumThreads(int(state.range(2)));
    cv::Mat image(height, width, CV_8UC4), out(height, width, CV_8UC4);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    const float w = float(width), h = float(height);
    const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::vector<cv::Mat> maps;
    for (int i = 0; i < snapshots; ++i) {
        const float dx = 0.1f * w * float(i) / float(snapshots);
        const cv::Point2f to[4] = {{w * 0.1f + dx, h * 0.12f},
                                   {w * 0.92f + dx, h * 0.08f},
                                   {w * 0.88f + dx, h * 0.9f},
                                   {w * 0.12f + dx, h * 0.86f}};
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
BENCHMARK(BM_PeerOpenCvSnapshotWarps)->Apply(FramesProcessorsAndSnapshots);
#endif

} // namespace
