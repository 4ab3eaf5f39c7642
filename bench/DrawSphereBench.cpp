// The free sphere renderer over whole frames, on one processor or four: a
// lit, turned sphere with the frame wrapped round it, filling most of the
// frame's height. With the peers, beside OpenCV's bilinear remap through
// maps worked out beforehand, at the same thread count: the resample half
// alone.
#include "render/sphere/DrawSphere.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#endif

using namespace zkt;

namespace {

struct SphereFrame {
    TestHost host;
    PixWorld src, dst;

    SphereFrame(SInt32 w, SInt32 h) : src(w, h), dst(w, h) {
        benchframes::Pattern(src, 5);
        src.SetAlpha(kEngineChannelMax);
    }

    void Run() {
        DrawSphere(&host, src, dst, kWrapAround, 0.9f, 1, 0.5f, 20, 35, 10, 0, 0, 1e6f, 1e6f,
                   kFilterQualityNone, kRenderFront, 0, 30, 70, 40, Pix32(255, 255, 255, 255),
                   float(src.Width()) / 3, float(src.Height()) / 3, 400, 12, 0, 0, 0, 0, 0, 100,
                   host.fQuality, nullptr, 0, 0);
        benchmark::DoNotOptimize(dst.LineStart(0));
    }
};

void BM_DrawSphere(benchmark::State& state) {
    ScopedProcessorCount pin(int(state.range(2)));
    SphereFrame f(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state)
        f.Run();
}
BENCHMARK(BM_DrawSphere)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

void BM_PeerDrawSphereVsCvRemap(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    SphereFrame f(w, h);
    // An orthographic sphere of the same outline: each pixel's texture
    // position by its angles, worked out once.
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    const float r = 0.45f * float(h), cx = float(w) / 2, cy = float(h) / 2;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const float dx = (float(x) - cx) / r, dy = (float(y) - cy) / r;
            const float d2 = dx * dx + dy * dy;
            if (d2 > 1) {
                mapX.at<float>(y, x) = -1;
                mapY.at<float>(y, x) = -1;
                continue;
            }
            const float dz = std::sqrt(1 - d2);
            mapX.at<float>(y, x) = (std::atan2(dx, dz) / 6.2831853f + 0.5f) * float(w);
            mapY.at<float>(y, x) = std::acos(-dy) / 3.1415927f * float(h);
        }
    cv::Mat peerSrc(h, w, kPixelType), out(h, w, kPixelType);
    cv::randu(peerSrc, 0, kEngineChannelMax);
    cv::setNumThreads(int(state.range(2)));
    peerbench::Beside(
        state, [&] { f.Run(); },
        [&] { cv::remap(peerSrc, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT); });
}
BENCHMARK(BM_PeerDrawSphereVsCvRemap)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
