// The key functions over whole frames: the luma and colour keys in every
// match method, the two-colour key, an oval region and the alpha from
// another image's channel; OpenCV's inRange and LUT beside them when the
// peers run.
#include "BenchFrames.h"
#include "image/PixWorld.h"
#include "render/chooser/KeyFunctions.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// A colour on the 0..255 scale, on the build's scale.
EnginePixel Colour(SInt32 r, SInt32 g, SInt32 b) {
    // The product is formed before the division, as r / 255 alone would be 0 for any r below 255.
    // With a maximum of 255 the value is unchanged; with 32768, 200 becomes 25700.
    const SInt32 f = kEngineChannelMax;
    return EnginePixel(EngineChannel(f), EngineChannel(r * f / 255), EngineChannel(g * f / 255),
                       EngineChannel(b * f / 255));
}

void CountPixels(benchmark::State& state, SInt32 w, SInt32 h) {
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
    // The factor 2 counts each pixel once as read from the source and once as written to the
    // destination.
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * 2 * sizeof(EnginePixel));
}

// The shared body of the key benchmarks: it makes both images, paints only the source, and calls
// run once per iteration. Whatever run needs beyond the two images and their size must be
// captured, and prepared before this call to stay untimed.
template <class Run> void Frames(benchmark::State& state, Run run) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    for (auto _ : state) {
        run(src, dst, w, h);
        benchmark::ClobberMemory();
    }
    CountPixels(state, w, h);
}

void BM_LinearLuma(benchmark::State& state) {
    Frames(state, [](const PixWorld& s, const PixWorld& d, SInt32, SInt32) {
        LinearLuma(nullptr, s, d, 120, 30, 20, eKeyOutSimilar, eInputLuma, 0, 0, 0, 0, kAllRegion,
                   false);
    });
}
BENCHMARK(BM_LinearLuma)->Apply(benchframes::FrameSizes);

void BM_LinearLumaInsideOval(benchmark::State& state) {
    Frames(state, [](const PixWorld& s, const PixWorld& d, SInt32 w, SInt32 h) {
        // The region is given in pixels, from a tenth to nine tenths of each side: 192 to 1728
        // across and 108 to 972 down at 1920x1080.
        LinearLuma(nullptr, s, d, 120, 0, 20, eKeyOutBrighter, eInputLuma, w * 0.1f, h * 0.1f,
                   w * 0.9f, h * 0.9f, kInsideOval, true);
    });
}
BENCHMARK(BM_LinearLumaInsideOval)->Apply(benchframes::FrameSizes);

// Only the match method and the red weight vary between callers. Key colour and the other numbers
// are fixed here, so differences in time come from those two.
void ColorKey(benchmark::State& state, MatchMethod method, float redWeight) {
    const EnginePixel key = Colour(20, 200, 40);
    // Capturing by reference is fine because Frames finishes its loop before key goes out of
    // scope.
    Frames(state, [&](const PixWorld& s, const PixWorld& d, SInt32, SInt32) {
        LinearColorKey(nullptr, s, d, 40, redWeight, 0, 0, 15, key, 0, 0, 0, 0, kAllRegion, false,
                       eOutputComposite, method);
    });
}
void BM_LinearColorKeyRGB(benchmark::State& state) {
    ColorKey(state, eMatchRGB, 0);
}
BENCHMARK(BM_LinearColorKeyRGB)->Apply(benchframes::FrameSizes);
void BM_LinearColorKeyWeighted(benchmark::State& state) {
    ColorKey(state, eMatchRGB, 2);
}
BENCHMARK(BM_LinearColorKeyWeighted)->Apply(benchframes::FrameSizes);
void BM_LinearColorKeyHSL(benchmark::State& state) {
    ColorKey(state, eMatchHSL, 0);
}
BENCHMARK(BM_LinearColorKeyHSL)->Apply(benchframes::FrameSizes);
void BM_LinearColorKeyHue(benchmark::State& state) {
    ColorKey(state, eMatchHue, 0);
}
BENCHMARK(BM_LinearColorKeyHue)->Apply(benchframes::FrameSizes);

void BM_TwoWayKey(benchmark::State& state) {
    const EnginePixel key = Colour(20, 200, 40), keep = Colour(60, 180, 60);
    Frames(state, [&](const PixWorld& s, const PixWorld& d, SInt32, SInt32) {
        TwoWayKey(nullptr, s, d, 40, 15, 15, key, keep, 0, 0, 0, 0, kAllRegion, false);
    });
}
BENCHMARK(BM_TwoWayKey)->Apply(benchframes::FrameSizes);

void BM_MakeAlpha(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld alphaSource(w, h);
    // Painted with another argument than the 3 used for the source in Frames, and before the timed
    // loop starts.
    benchframes::Pattern(alphaSource, 11);
    Frames(state, [&](const PixWorld& s, const PixWorld& d, SInt32, SInt32) {
        // Brings the levels 10, 240 and 255 to the build's channel scale; at a maximum of 255 the
        // factor is 1.
        const float k = float(kEngineChannelMax) / 255.0f;
        MakeAlpha(nullptr, s, alphaSource, eAlphaInputDefault, d, s, PcParms(), 100, 10 * k,
                  240 * k, 1.4f, 0, 255 * k, eFromLuma, 0);
    });
}
BENCHMARK(BM_MakeAlpha)->Apply(benchframes::FrameSizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The keys' peer: a luma matte through a soft table, cut by a colour range
// test, put into the alpha channel.
void BM_PeerOpenCvInRangeLUT(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    cv::Mat src(h, w, CV_8UC4), gray, matte, mask;
    cv::randu(src, 0, 256);
    cv::Mat table(1, 256, CV_8U);
    // Full below 100, then a falling ramp: 100 still gives 255, 110 gives 127, 119 gives 12, and
    // from 120 on it is 0.
    for (int i = 0; i < 256; ++i)
        table.at<UInt8>(i) = UInt8(i < 100 ? 255 : i < 120 ? (120 - i) * 255 / 20 : 0);
    // One pair of channel indexes: channel 0 of the matte goes to channel 3, the alpha of src.
    const int toAlpha[] = {0, 3};
    for (auto _ : state) {
        cv::cvtColor(src, gray, cv::COLOR_BGRA2GRAY);
        cv::LUT(gray, table, matte);
        cv::inRange(src, cv::Scalar(0, 160, 0, 0), cv::Scalar(80, 255, 80, 255), mask);
        // Clears the matte wherever the range test matched; it has to run before the matte is
        // copied into the alpha.
        matte.setTo(0, mask);
        // This writes into src itself, yet each iteration does the same work: the grey conversion
        // ignores alpha, and the range test accepts any alpha from 0 to 255.
        cv::mixChannels(&matte, 1, &src, 1, toAlpha, 1);
        benchmark::DoNotOptimize(src.data);
    }
    CountPixels(state, w, h);
}
BENCHMARK(BM_PeerOpenCvInRangeLUT)->Apply(benchframes::FrameSizes);
#endif

} // namespace
