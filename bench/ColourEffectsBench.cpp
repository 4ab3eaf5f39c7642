// The colour effects' passes: the lookup pass of the table effects with
// its table built beforehand, the HSL pass and the colour-difference
// matte, bare and through the effect's real plug-in file, at HD and UHD;
// with the peers on, each beside OpenCV's LUT (one 256-entry table over
// 8-bit channels, the nearest peer at 16 bits too), its HLS round trip,
// absdiff with inRange (the matte) or GaussianBlur with addWeighted (the
// unsharp mask). Unsharp Mask runs at one and at four processors.
#include "EffectRender.h"
#include "ScopedProcessorCount.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/HSLFilters.h"
#include "render/filters/PixelFilter.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

void FrameSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void Fill(const PixWorld& w) {
    constexpr SInt32 range = kEngineChannelMax + 1;
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 v = (x * 7 + y * 3) % range;
            p[x] =
                EnginePixel(EngineChannel(kEngineChannelMax), EngineChannel(v),
                            EngineChannel((v * 5) % range), EngineChannel(kEngineChannelMax - v));
        }
    }
}

void Count(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
std::function<void()> OpenCvLut(int w, int h) {
    auto src = std::make_shared<cv::Mat>(h, w, CV_8UC4, cv::Scalar(10, 120, 200, 255));
    auto dst = std::make_shared<cv::Mat>();
    auto table = std::make_shared<cv::Mat>(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        table->at<UInt8>(i) = UInt8(255 - i);
    return [src, dst, table] { cv::LUT(*src, *table, *dst); };
}

std::function<void()> OpenCvHls(int w, int h) {
    auto src = std::make_shared<cv::Mat>(h, w, CV_8UC3);
    auto hls = std::make_shared<cv::Mat>();
    auto dst = std::make_shared<cv::Mat>();
    cv::randu(*src, 0, 256);
    return [src, hls, dst] {
        cv::cvtColor(*src, *hls, cv::COLOR_BGR2HLS);
        cv::cvtColor(*hls, *dst, cv::COLOR_HLS2BGR);
    };
}

// The distance to a reference colour and a range test on it.
std::function<void()> OpenCvMatch(int w, int h) {
    auto src = std::make_shared<cv::Mat>(h, w, CV_8UC4);
    auto diff = std::make_shared<cv::Mat>();
    auto matte = std::make_shared<cv::Mat>();
    cv::randu(*src, 0, 256);
    return [src, diff, matte] {
        cv::absdiff(*src, cv::Scalar(90, 140, 40, 255), *diff);
        cv::inRange(*diff, cv::Scalar(0, 0, 0, 0), cv::Scalar(40, 40, 40, 255), *matte);
    };
}

// Sharpening against a Gaussian blur.
std::function<void()> OpenCvSharpen(int w, int h) {
    auto src = std::make_shared<cv::Mat>(h, w, CV_8UC4);
    auto blur = std::make_shared<cv::Mat>();
    auto dst = std::make_shared<cv::Mat>();
    cv::randu(*src, 0, 256);
    return [src, blur, dst] {
        cv::GaussianBlur(*src, *blur, cv::Size(0, 0), 3.0);
        cv::addWeighted(*src, 2.0, *blur, -1.0, 0.0, *dst);
    };
}
#endif

enum class Peer { kLut, kHls, kMatch, kSharpen };

// Runs ours alone, or beside the peer when the peers are on.
template <class Ours> void Measure(benchmark::State& state, Ours&& ours, Peer which) {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    const std::function<void()> peer = which == Peer::kHls       ? OpenCvHls(w, h)
                                       : which == Peer::kMatch   ? OpenCvMatch(w, h)
                                       : which == Peer::kSharpen ? OpenCvSharpen(w, h)
                                                                 : OpenCvLut(w, h);
    peerbench::Beside(state, ours, peer);
#else
    (void)which;
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    Count(state);
}

// The lookup pass of a table filter, the table made once before.
enum class Table { kBrightnessContrast, kLevelsGamma, kColorBalance, kTritone, kBCLevels };

void BM_LookupPass(benchmark::State& state, Table table) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    Fill(src);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    const short kinds[] = {10, 14, 11, 13, 8};
    const short kind = kinds[int(table)];
    std::unique_ptr<PixelFilter> filter =
        table == Table::kTritone
            ? std::make_unique<PixelFilter>(src, dst, src, 0.0f, kind, chooser, 0, eInputLuma)
            : std::make_unique<PixelFilter>(src, dst, src, 0.0f, kind, chooser, 0);
    if (!chooser.IsValid() || !*filter) {
        state.SkipWithError("no filter");
        return;
    }
    constexpr EngineChannel full = EngineChannel(kEngineChannelMax);
    switch (table) {
    case Table::kBrightnessContrast:
        filter->MakeBCLookup(20, 30);
        break;
    case Table::kLevelsGamma:
        filter->MakeLGLookup(10, 240, 1.4f, 0, 255);
        break;
    case Table::kColorBalance:
        filter->MakeCCLookup(30, -20, 10, eCorrectGain);
        break;
    case Table::kTritone:
        filter->MakeTritoneLookup(EnginePixel(full, 0, 0, 0),
                                  EnginePixel(full, full / 4, full / 2, full / 3),
                                  EnginePixel(full, full, full, full), 128, 1, eLoopBackAndForth);
        break;
    case Table::kBCLevels:
        filter->MakeBCLevelsLookup(20, 30, 0.1f * full, 0.9f * full);
        break;
    }
    Measure(
        state,
        [&] {
            if (table == Table::kBrightnessContrast || table == Table::kBCLevels)
                filter->DoRGBLookup(nullptr);
            else if (table == Table::kTritone)
                filter->DoLookup3(nullptr);
            else
                filter->DoitBlend(nullptr);
        },
        Peer::kLut);
}
BENCHMARK_CAPTURE(BM_LookupPass, BrightnessContrast, Table::kBrightnessContrast)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_LookupPass, LevelsGamma, Table::kLevelsGamma)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_LookupPass, ColorBalance, Table::kColorBalance)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_LookupPass, Tritone, Table::kTritone)->Apply(FrameSizes);
// Brightness, contrast and output levels of the two correction effects.
BENCHMARK_CAPTURE(BM_LookupPass, BrightnessContrastOutput, Table::kBCLevels)->Apply(FrameSizes);

void BM_HSLPass(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    Fill(src);
    Measure(
        state, [&] { HSL(nullptr, src, dst, src, PcParms(), 0, 40, 20, -10, 0); }, Peer::kHls);
}
BENCHMARK(BM_HSLPass)->Apply(FrameSizes);

// The selection matte of Correct Selected Color: a colour-difference chooser
// making its map.
void BM_ColourMatte(benchmark::State& state, long mode) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h);
    Fill(src);
    PcParms parms;
    parms.mode = mode;
    parms.low = -10;
    parms.high = 35;
    parms.softness = 10;
    parms.color = Pix32(255, 90, 140, 40);
    Measure(
        state,
        [&] {
            PixelChooser chooser(0, parms, src, nullptr, 100.0f, nullptr);
            chooser.MakePixelChooserMap(false, nullptr);
            benchmark::DoNotOptimize(chooser.GetMap());
        },
        Peer::kMatch);
}
BENCHMARK_CAPTURE(BM_ColourMatte, RGB, long(PcParms::kRGBDiff))->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_ColourMatte, HSL, long(PcParms::kHSLDiff))->Apply(FrameSizes);

// A whole render through the effect's file: the host's set-up once, then
// RENDER calls (the 8-bit bench sends 8-bit frames, which the 16-bit build
// hands to its twin).
void BM_ThroughTheEffect(benchmark::State& state, const char* file,
                         std::vector<std::string> settings, Peer peer, int processors = 0) {
    // The job queue counts the processors when the render makes it.
    std::unique_ptr<ScopedProcessorCount> pin;
    if (processors > 0)
        pin = std::make_unique<ScopedProcessorCount>(processors);
    benchframes::EffectRender effect(file, int32_t(state.range(0)), int32_t(state.range(1)),
                                     settings);
    if (effect.Ready(state))
        Measure(
            state, [&] { effect.Render(); }, peer);
}
BENCHMARK_CAPTURE(BM_ThroughTheEffect, BrightnessContrast, "ZKT Bright-Contr",
                  {"Brightness=20", "Contrast=30"}, Peer::kLut)
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_ThroughTheEffect, LevelsGamma, "ZKT Levels-Gamma",
                  {"Input Black=10", "Input White=240", "Gamma=1.4"}, Peer::kLut)
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_ThroughTheEffect, ColorBalance, "ZKT Color Balance",
                  {"Red Balance=30", "Green Balance=-20", "Blue Balance=10"}, Peer::kLut)
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_ThroughTheEffect, Tritone, "ZKT Tritone", {}, Peer::kLut)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_ThroughTheEffect, HueSatLightness, "ZKT Hue-Sat-Light",
                  {"Hue=40", "Saturation=20", "Lightness=-10"}, Peer::kHls)
    ->Apply(FrameSizes);

BENCHMARK_CAPTURE(BM_ThroughTheEffect, ColorCorrection, "ZKT Color Correct",
                  {"Hue=40", "Saturation=20", "Contrast=30", "Output White=220"}, Peer::kHls)
    ->Apply(FrameSizes);
// Matching, matte, correction and mix; then with the Gaussian blur too.
BENCHMARK_CAPTURE(BM_ThroughTheEffect, CorrectSelected, "ZKT Correct Sel",
                  {"Color=90,140,40", "Hue=30", "Contrast=20"}, Peer::kMatch)
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_ThroughTheEffect, CorrectSelectedBlur, "ZKT Correct Sel",
                  {"Color=90,140,40", "Hue=30", "Blur Amount=2", "Blur Quality=Gaussian Medium"},
                  Peer::kSharpen)
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_ThroughTheEffect, UnsharpMask1CPU, "ZKT Unsharp Mask",
                  {"Radius=3", "Amount=100"}, Peer::kSharpen, 1)
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_ThroughTheEffect, UnsharpMask4CPUs, "ZKT Unsharp Mask",
                  {"Radius=3", "Amount=100"}, Peer::kSharpen, 4)
    ->Apply(FrameSizes);

} // namespace
