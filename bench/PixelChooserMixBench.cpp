// Mixing an effect's output back with its source through a chooser: a fresh
// chooser per frame, so each run makes the map (blurred and choked where
// asked) and mixes from it, as a render does.
#include "BenchFrames.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// Picks a case in ParmsOf. These values are not the chooser's mode numbers: kLuma is 0 here but
// sets mode 1, and kOval is 3 but sets mode 11.
enum Kind { kLuma, kRGBDistance, kHue, kOval, kClockWipe };

// Sets what all kinds share, lets the switch add or override per kind, then applies softening.
// Width and height matter only to the oval and the clock wipe, which sit at the frame's centre.
PcParms ParmsOf(Kind kind, bool soften, SInt32 w, SInt32 h) {
    PcParms p;
    p.stretchIsAmount = true;
    p.blurQuality = 5;
    p.softness = 20.0f;
    switch (kind) {
    case kLuma:
        p.mode = 1;
        p.low = 60.0f;
        p.high = 180.0f;
        break;
    case kRGBDistance:
        p.mode = 9;
        p.low = 0.0f;
        p.high = 120.0f;
        p.color = Pix32(255, 200, 80, 40);
        break;
    case kHue:
        p.mode = 7;
        p.low = 30.0f;
        p.high = 150.0f;
        break;
    case kOval:
        p.mode = 11;
        p.center = Vector2(float(w) / 2.0f, float(h) / 2.0f);
        p.low = -20.0f;
        // A third of the height keeps the oval in proportion to the frame: a height of 1080 gives
        // 360.
        p.high = float(h) / 3.0f;
        break;
    case kClockWipe:
        p.mode = 14;
        p.center = Vector2(float(w) / 2.0f, float(h) / 2.0f);
        p.low = 20.0f;
        p.high = 250.0f;
        // Replaces the softness of 20 set before the switch, so this must stay after that line.
        p.softness = 10.0f;
        break;
    }
    // Comes after the switch so that it works for whichever kind was chosen. Without it, blur and
    // choke keep the defaults of PcParms.
    if (soften) {
        p.blur = 4.0f;
        p.choke = 20.0f;
    }
    return p;
}

void MixThroughChooser(benchmark::State& state, Kind kind, bool soften) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld source(w, h), effect(w, h), dest(w, h);
    benchframes::Pattern(source, 1);
    benchframes::Pattern(effect, 7);
    // The host is set up before the loop because each chooser is given its address; it must
    // outlive them all.
    TestHost host;
    host.SetDestination(dest);
    host.fAspectX = float(w);
    const PcParms parms = ParmsOf(kind, soften, w, h);
    for (auto _ : state) {
        // dest goes into the mix as the effect's output and comes out as the result. Without this
        // refill, every iteration after the first would mix a frame that was already mixed. The
        // pause keeps the copy out of the measured time.
        state.PauseTiming();
        effect.CopyTo(dest, nullptr);
        state.ResumeTiming();
        PixelChooser chooser(0, parms, source, &host, 100.0f, nullptr);
        chooser.MixPixMaps(source, dest);
        // Makes the result count as used, so the compiler cannot drop the work that leads to it.
        benchmark::DoNotOptimize(dest.LineStart(0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

// BENCHMARK registers a function that takes only the state, so each of these wrappers fixes one
// kind and one softening flag for MixThroughChooser.
void BM_MixPixMapsLuma(benchmark::State& s) {
    MixThroughChooser(s, kLuma, false);
}
void BM_MixPixMapsLumaBlurChoke(benchmark::State& s) {
    MixThroughChooser(s, kLuma, true);
}
void BM_MixPixMapsRGBDistance(benchmark::State& s) {
    MixThroughChooser(s, kRGBDistance, false);
}
void BM_MixPixMapsRGBDistanceBlurChoke(benchmark::State& s) {
    MixThroughChooser(s, kRGBDistance, true);
}
void BM_MixPixMapsHue(benchmark::State& s) {
    MixThroughChooser(s, kHue, false);
}
void BM_MixPixMapsHueBlurChoke(benchmark::State& s) {
    MixThroughChooser(s, kHue, true);
}
// Location choosers take no blur or choke of their own.
void BM_MixPixMapsOval(benchmark::State& s) {
    MixThroughChooser(s, kOval, false);
}
void BM_MixPixMapsClockWipe(benchmark::State& s) {
    MixThroughChooser(s, kClockWipe, false);
}

// A kind that takes blur and choke is registered twice, plain and softened; the difference between
// the two times is the cost of the softening at that size.
BENCHMARK(BM_MixPixMapsLuma)->Apply(benchframes::FrameSizes);
BENCHMARK(BM_MixPixMapsLumaBlurChoke)->Apply(benchframes::FrameSizes);
BENCHMARK(BM_MixPixMapsRGBDistance)->Apply(benchframes::FrameSizes);
BENCHMARK(BM_MixPixMapsRGBDistanceBlurChoke)->Apply(benchframes::FrameSizes);
BENCHMARK(BM_MixPixMapsHue)->Apply(benchframes::FrameSizes);
BENCHMARK(BM_MixPixMapsHueBlurChoke)->Apply(benchframes::FrameSizes);
BENCHMARK(BM_MixPixMapsOval)->Apply(benchframes::FrameSizes);
BENCHMARK(BM_MixPixMapsClockWipe)->Apply(benchframes::FrameSizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The mix alone against a ready per-pixel weight: OpenCV's blendLinear.
void BM_PeerOpenCvBlendLinear(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    // The frames are 8 bits per channel whatever depth the build uses, so only an 8-bit build
    // compares like with like. dst starts empty and OpenCV allocates it on the first call, then
    // reuses it.
    cv::Mat source(h, w, CV_8UC4), effect(h, w, CV_8UC4), dst;
    // The upper bound of randu is exclusive, so 256 yields samples from 0 to 255.
    cv::randu(source, 0, 256);
    cv::randu(effect, 0, 256);
    cv::Mat weights(h, w, CV_32F), inverse;
    cv::randu(weights, 0.0f, 1.0f);
    // Each pair of weights sums to 1: a weight of 0.25 takes a quarter of the effect and three
    // quarters of the source. Both maps are made before the loop, so only the blend is timed.
    inverse = 1.0f - weights;
    for (auto _ : state) {
        cv::blendLinear(effect, source, weights, inverse, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_PeerOpenCvBlendLinear)->Apply(benchframes::FrameSizes);
#endif

} // namespace
