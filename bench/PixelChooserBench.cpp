// The chooser's line blends over whole frames: colour modes per pixel, place
// modes into their map once per chooser (a chooser serves one frame).
#include "BenchFrames.h"

#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <benchmark/benchmark.h>

#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

using namespace zkt;

namespace {

// Builds a PcParms from the four values that vary between the cases; the rest keep the defaults of
// PcParms. The colour is set for every mode, so each benchmark passes the same one whichever mode
// it asks for.
PcParms Parms(long mode, float low, float high, float softness) {
    PcParms p;
    p.mode = mode;
    p.low = low;
    p.high = high;
    p.softness = softness;
    p.color = Pix32(255, 90, 140, 200);
    return p;
}

// Every line of the frame through a fresh chooser.
void RunChooser(benchmark::State& state, PcParms parms, bool centred) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld source(w, h);
    benchframes::Pattern(source, 3);
    // The centre depends on the frame size, which is known only here, so the place modes leave it
    // to this step. A 1920 by 1080 frame gives x 960 and y 540. parms is a copy, so the caller's
    // values stay as they were.
    if (centred) {
        parms.center.y = float(h) / 2;
        parms.center.x = float(w) / 2;
    }
    // One row's blends, reused for every row, so the buffer ends each frame holding the last row
    // only.
    std::vector<SInt32> line(size_t(w) + 1);
    for (auto _ : state) {
        // Built inside the timed loop so that the cost of a place mode's map counts in every
        // frame. A chooser kept across iterations would pay for it once and flatter the oval and
        // the clock wipe.
        PixelChooser chooser(0, parms, source, nullptr, 100.0f, nullptr);
        for (SInt32 y = 0; y < h; ++y)
            chooser.MakeLineBlends(y, line.data(), false);
        benchmark::DoNotOptimize(line.data());
    }
    // Items are pixels, so the rate compares directly between frame sizes.
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void BM_ChooserLuma(benchmark::State& state) {
    RunChooser(state, Parms(PcParms::kLuma, 60, 180, 20), false);
}
BENCHMARK(BM_ChooserLuma)->Apply(benchframes::FrameSizes);

void BM_ChooserRGBDistance(benchmark::State& state) {
    RunChooser(state, Parms(PcParms::kRGBDiff, 0, 40, 10), false);
}
BENCHMARK(BM_ChooserRGBDistance)->Apply(benchframes::FrameSizes);

void BM_ChooserHue(benchmark::State& state) {
    RunChooser(state, Parms(PcParms::kHue, 200, 300, 20), false);
}
BENCHMARK(BM_ChooserHue)->Apply(benchframes::FrameSizes);

void BM_ChooserOval(benchmark::State& state) {
    // range(1) is the frame height, so the upper bound grows with the frame: a height of 1080
    // gives 360. The lower bound and the softness stay at 40 units at every size.
    RunChooser(state, Parms(PcParms::kOval, -40, float(state.range(1)) / 3, 40), true);
}
BENCHMARK(BM_ChooserOval)->Apply(benchframes::FrameSizes);

void BM_ChooserClockWipe(benchmark::State& state) {
    RunChooser(state, Parms(PcParms::kClockWipe, 30, 250, 10), true);
}
BENCHMARK(BM_ChooserClockWipe)->Apply(benchframes::FrameSizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The colour range test's peer: a hard per-channel range into a mask.
void BM_PeerOpenCvInRange(benchmark::State& state) {
    // Holds OpenCV to one thread; the setting is process-wide and outlasts this benchmark.
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat src(h, w, type), mask;
    cv::randu(src, 0, kEngineChannelMax);
    const double f = kEngineChannelMax / 255.0;
    // The first channel's range spans the full scale, so it rejects nothing and the other three
    // decide. f carries the 8-bit bounds to the build's depth; with a channel maximum of 255 it is
    // 1 and the bounds stay 60 and 180.
    const cv::Scalar lower(0, 60 * f, 60 * f, 60 * f), upper(255 * f, 180 * f, 180 * f, 180 * f);
    for (auto _ : state) {
        cv::inRange(src, lower, upper, mask);
        benchmark::DoNotOptimize(mask.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_PeerOpenCvInRange)->Apply(benchframes::FrameSizes);
#endif

} // namespace
