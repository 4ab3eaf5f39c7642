// The table passes of Posterize and MultiTone Mix over whole frames, the
// tables built beforehand: Posterize's three channel tables, MultiTone's
// tone ramp from the luma with colours only and with a layer tone; and
// Posterize whole, with its pre and post blurs. With the peers on, each
// table pass beside OpenCV's LUT (a table per channel over 8-bit pixels,
// the nearest peer at 16 bits too) and Posterize's beside a threshold per
// channel as well. Artist's Poster's eight-class pass with the effect's
// defaults, hard and with its default soften, beside a threshold per
// channel, and whole with its pre and post blurs.
#include "BenchFrames.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/MultiTone.h"
#include "render/filters/Posterize.h"
#include "render/stylize/EightColorPoster.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

enum class Peer { kLut, kThreshold };

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
cv::Mat PeerFrame(int w, int h) {
    cv::Mat m(h, w, CV_8UC4);
    cv::randu(m, 0, 256);
    return m;
}

std::function<void()> OpenCvLut(int w, int h) {
    auto src = std::make_shared<cv::Mat>(PeerFrame(w, h));
    auto dst = std::make_shared<cv::Mat>();
    auto table = std::make_shared<cv::Mat>(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i)
        table->at<cv::Vec4b>(i) =
            cv::Vec4b(UInt8(i / 64 * 85), UInt8(i / 85 * 127), UInt8(i < 128 ? 0 : 255), UInt8(i));
    return [src, dst, table] { cv::LUT(*src, *table, *dst); };
}

// Two levels per channel, each at its own threshold.
std::function<void()> OpenCvThresholds(int w, int h) {
    auto src = std::make_shared<cv::Mat>(PeerFrame(w, h));
    auto planes = std::make_shared<std::vector<cv::Mat>>();
    auto dst = std::make_shared<cv::Mat>();
    return [src, planes, dst] {
        cv::split(*src, *planes);
        const double at[3] = {127, 100, 160};
        for (int c = 0; c < 3; ++c)
            cv::threshold((*planes)[size_t(c)], (*planes)[size_t(c)], at[c], 255,
                          cv::THRESH_BINARY);
        cv::merge(*planes, *dst);
    };
}
#endif

template <class Ours> void Measure(benchmark::State& state, Ours&& ours, Peer peer) {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    peerbench::Beside(state, ours, peer == Peer::kLut ? OpenCvLut(w, h) : OpenCvThresholds(w, h));
#else
    (void)peer;
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

PosterizeParms Parms(float blur) {
    PosterizeParms p;
    for (int c = 0; c < 3; ++c) {
        p.levels[c] = 4 + c;
        p.bias[c] = 20.0f * float(c);
        p.scramble[c] = c;
        p.soften[c] = 10;
    }
    p.maximumScramble = 2;
    p.seed = 7;
    p.preBlur = p.postBlur = blur;
    return p;
}

// No blur and a chooser of every pixel at mix 0: the pass alone.
void BM_PosterizeTablePass(benchmark::State& state, Peer peer) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    PixelChooser* list[2] = {&chooser, nullptr};
    Posterize posterize(nullptr, src, dst, Parms(0.0f), list, 2);
    Measure(
        state, [&] { posterize.DoPosterize(); }, peer);
}
BENCHMARK_CAPTURE(BM_PosterizeTablePass, BesideLut, Peer::kLut)->Apply(benchframes::FrameSizes);
BENCHMARK_CAPTURE(BM_PosterizeTablePass, BesideThresholds, Peer::kThreshold)
    ->Apply(benchframes::FrameSizes);

// The whole frame with a pre and a post blur of one, tables included.
void BM_PosterizeWithBlurs(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    PixelChooser* list[2] = {&chooser, nullptr};
    for (auto _ : state) {
        Posterize posterize(nullptr, src, dst, Parms(1.0f), list, 2);
        posterize.DoPosterize();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_PosterizeWithBlurs)->Apply(benchframes::FrameSizes);

void BM_MultiToneTablePass(benchmark::State& state, bool withLayer) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h), layer(w, h);
    benchframes::Pattern(src, 3);
    benchframes::Pattern(layer, 11);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    constexpr float top = kEngineChannelMax == 255 ? 256.0f : 32768.0f;
    const EnginePixel colours[kToneCount] = {
        EnginePixel(), EnginePixel(255, 27, 57, 78), EnginePixel(255, 165, 165, 165),
        EnginePixel(255, 235, 235, 128), EnginePixel(255, 255, 255, 255)};
    const UInt8 kinds[kToneCount] = {0, 0, UInt8(withLayer ? eToneLayer1 : eToneColour), 0, 0};
    const float levels[kToneCount] = {0.0f, top / 4, top / 2, top * 3 / 4, top};
    MultiToneFilterRender filter(src, dst, src, chooser, eInputLuma, &layer, &layer, kinds);
    if (!chooser.IsValid() || !filter) {
        state.SkipWithError("no filter");
        return;
    }
    filter.MakeMultiToneLookup(colours, kinds, levels);
    Measure(
        state, [&] { filter.DoitBlend(nullptr); }, Peer::kLut);
}
BENCHMARK_CAPTURE(BM_MultiToneTablePass, Colours, false)->Apply(benchframes::FrameSizes);
BENCHMARK_CAPTURE(BM_MultiToneTablePass, WithLayer, true)->Apply(benchframes::FrameSizes);

// The effect's block: thresholds of 50 %, the video-level corner colours,
// one class transparent and one mixed halfway back.
EightColorPosterDataBlock PosterBlock(long soften, float blur) {
    EightColorPosterDataBlock b;
    for (int i = 0; i < 8; ++i)
        b.colors[i] =
            Pix32(255, UInt8(i & 1 ? 235 : 16), UInt8(i & 2 ? 235 : 16), UInt8(i & 4 ? 235 : 16));
    b.modes[6] = ePosterTransparent;
    b.mixLevels[3] = 128;
    b.redThreshold = b.greenThreshold = b.blueThreshold = 128;
    b.soften = soften;
    b.preBlur = b.postBlur = blur;
    return b;
}

// Soften 0 (hard classes) and 20 (the default soft bands); a chooser of
// every pixel at mix 0, as the effect hands it.
void BM_ArtistsPosterPass(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    PixelChooser* list[2] = {&chooser, nullptr};
    const EightColorPosterDataBlock block = PosterBlock(long(state.range(2)), 0.0f);
    Measure(
        state,
        [&] {
            EightColorPoster poster(nullptr, src, dst, src, block, list, 2);
            poster.Render();
        },
        Peer::kThreshold);
}
BENCHMARK(BM_ArtistsPosterPass)->Apply([](benchmark::internal::Benchmark* b) {
    for (int64_t soften : {0, 20})
        b->Args({1920, 1080, soften})->Args({3840, 2160, soften});
    b->ArgNames({"w", "h", "soften"})->Unit(benchmark::kMillisecond);
});

// The whole frame with a pre and a post blur of one and the default soften.
void BM_ArtistsPosterWithBlurs(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    PixelChooser* list[2] = {&chooser, nullptr};
    const EightColorPosterDataBlock block = PosterBlock(20, 1.0f);
    for (auto _ : state) {
        EightColorPoster poster(nullptr, src, dst, src, block, list, 2);
        poster.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_ArtistsPosterWithBlurs)->Apply(benchframes::FrameSizes);

} // namespace
