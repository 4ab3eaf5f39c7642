// Z Space II through its real file at the bench's depth, HD and UHD, on one
// worker and four: five planes and the background (the input on each),
// turned, at their own depths, casting the scene's best shadows on one
// another, drawn once or from 16 motion-blur snapshots of the container
// moving a twentieth of the frame over the shutter. With ZKT_BENCH_PEERS,
// OpenCV beside it when the build found it: six perspective warps laid
// over one another per snapshot, the snapshots summed.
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

std::string At(int32_t x, int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}

void BM_ZSpaceII(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int64_t snapshots = state.range(3);
    ScopedProcessorCount pin(int(state.range(2)));
    std::vector<std::string> settings = {"Shadows#1=Better",
                                         "Scale X Plane 1=60",
                                         "Tumble Plane 1=20",
                                         "Scale X Plane 2=40",
                                         "Position XY Plane 2=" + At(w * 3 / 10, h * 3 / 10),
                                         "Position Z Plane 2=-0.3",
                                         "Scale Plane 3=35",
                                         "Position XY Plane 3=" + At(w * 7 / 10, h * 3 / 10),
                                         "Position Z Plane 3=-0.2",
                                         "Scale Plane 4=35",
                                         "Spin Plane 4=15",
                                         "Position XY Plane 4=" + At(w * 3 / 10, h * 7 / 10),
                                         "Scale Plane 5=30",
                                         "Position XY Plane 5=" + At(w * 7 / 10, h * 7 / 10),
                                         "Position Z Plane 5=-0.4"};
    if (snapshots > 1) {
        settings.push_back("Position XY Container=" + At(w / 2, h / 2) + "@0," +
                           At(w / 2 + w / 20, h / 2) + "@1");
        settings.push_back("Motion Blur=Smoothest");
        settings.push_back("Shutter Angle=360");
    }
    benchframes::EffectRender effect("ZKT ZSpaceII", w, h, settings, ".aex", 400);
    for (int32_t layer : {45, 64, 78, 92, 106}) // "Plane 2" to "Plane 5", "Background"
        effect.ShowInputOn(layer);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void FramesProcessorsAndSnapshots(benchmark::internal::Benchmark* b) {
    for (int64_t snapshots : {1, 16})
        for (int64_t cpus : {1, 4}) {
            b->Args({1920, 1080, cpus, snapshots});
            b->Args({3840, 2160, cpus, snapshots});
        }
    b->ArgNames({"w", "h", "cpus", "snapshots"})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_ZSpaceII)->Apply(FramesProcessorsAndSnapshots);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// Six layers warped over one another per snapshot, each snapshot a little
// further along, the snapshots summed and averaged.
void BM_PeerOpenCvSixLayerWarps(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const int snapshots = int(state.range(3));
    cv::setNumThreads(int(state.range(2)));
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat image(height, width, type), frame(height, width, type);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(ZKT_IS_16BIT ? 32768 : 255));
    cv::Mat sum(height, width, CV_32FC4), out(height, width, type);
    const float w = float(width), h = float(height);
    const cv::Point2f from[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // The background, then five quads of the planes' sizes and places.
    const float boxes[6][3] = {{0.5f, 0.5f, 1.0f},  {0.5f, 0.5f, 0.6f},  {0.3f, 0.3f, 0.4f},
                               {0.7f, 0.3f, 0.35f}, {0.3f, 0.7f, 0.35f}, {0.7f, 0.7f, 0.3f}};
    std::vector<std::vector<cv::Mat>> maps{size_t(snapshots)};
    for (int s = 0; s < snapshots; ++s)
        for (const auto& b : boxes) {
            const float dx = snapshots > 1 ? 0.05f * w * float(s) / float(snapshots) : 0.0f;
            const float cx = b[0] * w + dx, cy = b[1] * h, hw = b[2] * w / 2, hh = b[2] * h / 2;
            const float lean = 0.05f * hw;
            const cv::Point2f to[4] = {{cx - hw + lean, cy - hh},
                                       {cx + hw - lean, cy - hh},
                                       {cx + hw, cy + hh},
                                       {cx - hw, cy + hh}};
            maps[size_t(s)].push_back(cv::getPerspectiveTransform(from, to));
        }
    for (auto _ : state) {
        sum.setTo(cv::Scalar::all(0));
        for (const std::vector<cv::Mat>& layers : maps) {
            frame.setTo(cv::Scalar::all(0));
            for (const cv::Mat& m : layers)
                cv::warpPerspective(image, frame, m, frame.size(), cv::INTER_LINEAR,
                                    cv::BORDER_TRANSPARENT);
            if (snapshots > 1)
                cv::accumulate(frame, sum);
        }
        if (snapshots > 1)
            sum.convertTo(out, type, 1.0 / snapshots);
        benchmark::DoNotOptimize(out.data);
        benchmark::DoNotOptimize(frame.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvSixLayerWarps)->Apply(FramesProcessorsAndSnapshots);
#endif

} // namespace
