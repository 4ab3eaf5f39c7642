// The Sphere through its real file, at the bench's depth, on one worker and
// four: the lit sphere turning, drawn once or from 8 motion-blur snapshots,
// with its drop shadow. With ZKT_BENCH_PEERS, OpenCV beside it when the
// build found it: one cv::remap of the frame through a spherical map of
// the same disc (its map made once, outside the timing).
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#endif

#include <string>
#include <vector>

namespace {

// HD and UHD on one worker and four, drawn once (0) or from 8 snapshots.
void SphereFrames(benchmark::internal::Benchmark* b) {
    for (int64_t snapshots : {0, 8})
        for (int64_t cpus : {1, 4}) {
            b->Args({1920, 1080, cpus, snapshots});
            b->Args({3840, 2160, cpus, snapshots});
        }
    b->ArgNames({"w", "h", "cpus", "snapshots"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_SphereEffect(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    std::vector<std::string> settings = {"Spin=0@0,30@1", "Tumble=20"};
    // "Smooth" takes 8 snapshots at the host's high quality.
    if (state.range(3) != 0)
        settings.insert(settings.end(), {"Motion Blur On=1", "Motion Blur=Smooth"});
    benchframes::EffectRender effect("ZKT Sphere", w, h, settings);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_SphereEffect)->Apply(SphereFrames);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The frame wrapped round a sphere of the size the effect draws at its
// defaults (its height across), seen from far away: each pixel of the disc
// reads the frame at its longitude and latitude; outside the disc nothing.
void BM_PeerOpenCvSphereRemap(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::setNumThreads(int(state.range(2)));
    cv::Mat image(height, width, CV_8UC4), out(height, width, CV_8UC4);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::Mat mapX(height, width, CV_32FC1), mapY(height, width, CV_32FC1);
    const double pi = 3.14159265358979323846;
    const double r = height / 2.0, cx = width / 2.0, cy = height / 2.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5 - cx) / r, v = (y + 0.5 - cy) / r;
            const double d = u * u + v * v;
            float sx = -1, sy = -1;
            if (d < 1) {
                const double z = std::sqrt(1 - d);
                const double longitude = std::atan2(u, z), latitude = std::asin(v);
                sx = float((longitude / (2 * pi) + 0.5) * width);
                sy = float((latitude / pi + 0.5) * height);
            }
            mapX.at<float>(y, x) = sx;
            mapY.at<float>(y, x) = sy;
        }
    for (auto _ : state) {
        cv::remap(image, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                  cv::Scalar::all(0));
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvSphereRemap)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
