// The lookup-table colour filters, HSL and the channel copy-back over whole
// frames; OpenCV's LUT and HLS conversion beside them when the peers run.
#include "image/PixWorld.h"
#include "render/filters/ChannelMixer.h"
#include "render/filters/HSLFilters.h"
#include "render/filters/PixelFilter.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

using Channel = EngineChannel;

// Frames and the peers read range(0) as the width and range(1) as the height, so the order within
// each pair matters.
void FrameSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

// Fills the frame with a repeating pattern whose first channel stays at the maximum. The modulus
// keeps v within 0 to kEngineChannelMax, and the steps of 7 and 3 make neighbours differ along
// both axes. With a maximum of 255, x = 40 and y = 10 give v = 310 % 256 = 54, then 270 % 256 = 14
// and 255 - 54 = 201.
void Ramp(const PixWorld& w) {
    constexpr SInt32 range = kEngineChannelMax + 1;
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 v = (x * 7 + y * 3) % range;
            p[x] = EnginePixel(Channel(kEngineChannelMax), Channel(v), Channel((v * 5) % range),
                               Channel(kEngineChannelMax - v));
        }
    }
}

void CountPixels(benchmark::State& state, SInt32 w, SInt32 h) {
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
    // Each pixel counts twice, once read from the source and once written to the destination.
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * 2 * sizeof(EnginePixel));
}

// Runs one filter over a pair of frames. Allocation and the ramp stay outside the timed loop, and
// the source is filled just once, so run must write only to dst or later iterations would measure
// different input.
template <class Run> void Frames(benchmark::State& state, Run run) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    Ramp(src);
    for (auto _ : state) {
        run(src, dst);
        benchmark::ClobberMemory();
    }
    CountPixels(state, w, h);
}

void BM_LevelsGamma(benchmark::State& state) {
    Frames(state, [](const PixWorld& s, const PixWorld& d) {
        LevelsGamma(nullptr, s, d, s, PcParms(), 100, 10, 240, 1.4f, 0, 255, eOutputRGB, 0);
    });
}
BENCHMARK(BM_LevelsGamma)->Apply(FrameSizes);

// Uses the same levels as BM_LevelsGamma with only the output selector changed, so the gap between
// the two times shows what limiting the output to red costs or saves.
void BM_LevelsGammaRedOnly(benchmark::State& state) {
    Frames(state, [](const PixWorld& s, const PixWorld& d) {
        LevelsGamma(nullptr, s, d, s, PcParms(), 100, 10, 240, 1.4f, 0, 255, eOutputRed, 0);
    });
}
BENCHMARK(BM_LevelsGammaRedOnly)->Apply(FrameSizes);

void BM_BrightnessContrast(benchmark::State& state) {
    Frames(state, [](const PixWorld& s, const PixWorld& d) {
        BrightnessContrast(nullptr, s, d, s, PcParms(), 100, 20, 30, eOutputRGB, 0);
    });
}
BENCHMARK(BM_BrightnessContrast)->Apply(FrameSizes);

void BM_ColorCorrect(benchmark::State& state) {
    Frames(state, [](const PixWorld& s, const PixWorld& d) {
        ColorCorrect(nullptr, s, d, s, PcParms(), 100, 30, -20, 10, eCorrectGain, 0);
    });
}
BENCHMARK(BM_ColorCorrect)->Apply(FrameSizes);

void BM_Tint(benchmark::State& state) {
    constexpr Channel full = Channel(kEngineChannelMax);
    const EnginePixel dark{full, 0, 0, 0};
    const EnginePixel light{full, full, Channel(kEngineChannelMax / 2), 0};
    Frames(state, [&](const PixWorld& s, const PixWorld& d) {
        Tint(nullptr, s, d, s, PcParms(), 100, dark, light, 1.5f, eLoopBackAndForth, eInputLuma,
             eOutputRGB, 0);
    });
}
BENCHMARK(BM_Tint)->Apply(FrameSizes);

void BM_HSL(benchmark::State& state) {
    Frames(state, [](const PixWorld& s, const PixWorld& d) {
        HSL(nullptr, s, d, s, PcParms(), 100, 40, 20, -10, 0);
    });
}
BENCHMARK(BM_HSL)->Apply(FrameSizes);

void BM_InvertLightness(benchmark::State& state) {
    Frames(state, [](const PixWorld& s, const PixWorld& d) {
        Invert(nullptr, s, d, s, PcParms(), 100, eInvertLightness, 0);
    });
}
BENCHMARK(BM_InvertLightness)->Apply(FrameSizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The single-table filters' peer: one 256-entry table over four channels.
void BM_PeerOpenCvLUT(benchmark::State& state) {
    // This sets OpenCV's thread count for the whole process, not just for this benchmark.
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    cv::Mat src(h, w, CV_8UC4, cv::Scalar(10, 120, 200, 255)), dst;
    // A one-channel table serves all four channels, the fourth included: (10, 120, 200, 255)
    // becomes (245, 135, 55, 0).
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        table.at<UInt8>(i) = UInt8(255 - i);
    for (auto _ : state) {
        cv::LUT(src, table, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    CountPixels(state, w, h);
}
BENCHMARK(BM_PeerOpenCvLUT)->Apply(FrameSizes);

// HSL's peer: to HLS and back (the shift itself left out).
void BM_PeerOpenCvHLS(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    cv::Mat src(h, w, CV_8UC3), hls, dst;
    // The upper bound is exclusive, so bytes run from 0 to 255. Noise gives the conversion mixed
    // hues rather than one flat colour.
    cv::randu(src, 0, 256);
    for (auto _ : state) {
        // The way back goes to dst and not to src, so rounding losses don't build up from one
        // iteration to the next.
        cv::cvtColor(src, hls, cv::COLOR_BGR2HLS);
        cv::cvtColor(hls, dst, cv::COLOR_HLS2BGR);
        benchmark::DoNotOptimize(dst.data);
    }
    CountPixels(state, w, h);
}
BENCHMARK(BM_PeerOpenCvHLS)->Apply(FrameSizes);
#endif

} // namespace
