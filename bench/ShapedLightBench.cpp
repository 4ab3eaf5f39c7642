// The light-source shapes of the ring and wedge lights: the region
// chooser's ring and sector drawn into a map at HD and UHD on one
// processor and on four (the effects themselves are in
// LightEffectsBench.cpp). With ZKT_BENCH_PEERS, OpenCV's filled circles and ellipse sector with a
// Gaussian blur for the soft edge stand beside them.
#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// The effects' default shapes at the frame's size: the ring of radius 10 %
// and thickness 15 % at scale 150, the wedge of 90 degrees.
PcParms Shape(bool ring, SInt32 w, SInt32 h) {
    PcParms p;
    p.center = Vector2(float(w) * 0.6f, float(h) * 0.4f);
    const float size = float(w) * 1.5f;
    if (ring) {
        p.mode = PcParms::kOval;
        p.low = 0.025f * size;
        p.high = 0.175f * size;
        p.softness = 0.04f * size;
    } else {
        p.mode = PcParms::kClockWipe;
        p.low = -225;
        p.high = -135;
        p.softness = 10;
    }
    return p;
}

void BM_ShapeMap(benchmark::State& state, bool ring) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld dst(w, h);
    ChannelProcessMap map(h, w, 0, true);
    for (auto _ : state) {
        PixelChooser chooser(0, Shape(ring, w, h), dst, &host, 100.0f, nullptr);
        chooser.MakeProcessMap(false, &map);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK_CAPTURE(BM_ShapeMap, Ring, true)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_ShapeMap, Wedge, false)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The same shapes filled into an 8-bit mask and softened by a Gaussian
// blur of the softness.
void BM_PeerOpenCvShapeMask(benchmark::State& state, bool ring) {
    const int w = int(state.range(0)), h = int(state.range(1));
    cv::setNumThreads(int(state.range(2)));
    const PcParms p = Shape(ring, w, h);
    const cv::Point centre(int(p.center.x), int(p.center.y));
    cv::Mat mask(h, w, CV_8UC1), soft;
    const double sigma = ring ? double(p.softness) / 2 : 3.0;
    for (auto _ : state) {
        mask.setTo(0);
        if (ring) {
            cv::circle(mask, centre, int(p.high), cv::Scalar(255), cv::FILLED);
            cv::circle(mask, centre, int(p.low), cv::Scalar(0), cv::FILLED);
        } else {
            cv::ellipse(mask, centre, cv::Size(w + h, w + h), 0, double(p.low), double(p.high),
                        cv::Scalar(255), cv::FILLED);
        }
        cv::GaussianBlur(mask, soft, cv::Size(0, 0), sigma);
        benchmark::DoNotOptimize(soft.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK_CAPTURE(BM_PeerOpenCvShapeMask, Ring, true)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_PeerOpenCvShapeMask, Wedge, false)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
