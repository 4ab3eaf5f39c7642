// The gradient's table building and colouring through it over whole
// frames; OpenCV's LUT and applyColorMap with a user table beside the
// colouring when the peers run (8-bit images in both engine builds).
#include "BenchFrames.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "render/lightrays/ParametricGradient.h"

#include <benchmark/benchmark.h>

#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

std::unique_ptr<ParametricGradient> FiveColours(ColorSpace space, float hue) {
    auto g = std::make_unique<ParametricGradient>(space, 0.1f, 0.9f, 0.2f, 0.3f, hue, 10, -5, 2, 10,
                                                  eGradientLoopBackAndForth, 20);
    const Pix32 colours[5] = {Pix32(255, 16, 16, 16), Pix32(255, 235, 16, 16),
                              Pix32(255, 127, 127, 160), Pix32(255, 16, 200, 200),
                              Pix32(255, 235, 235, 235)};
    for (const Pix32& c : colours)
        g->AddColor(EnginePixel(c));
    return g;
}

// Arguments: entries, colour space, with or without the HSL adjustment.
void BM_MakeColorTable(benchmark::State& state) {
    auto g = FiveColours(ColorSpace(state.range(1)), state.range(2) ? 30.0f : 0.0f);
    for (auto _ : state) {
        g->MakeColorTable(UInt32(state.range(0)));
        benchmark::DoNotOptimize(g->ColorTable());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeColorTable)
    ->ArgsProduct({{1024, 4097}, {eColorSpaceRGB, eColorSpaceHSL, eColorSpaceHSV}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void CountPixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// A frame coloured by its luma; the table is rebuilt every call, as the
// colourise effects do.
void BM_RenderColorMapLuma(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    auto g = FiveColours(eColorSpaceHSL, 0);
    for (auto _ : state) {
        g->RenderColorMap(src, dst, eInputLuma, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_RenderColorMapLuma)->Apply(benchframes::FrameSizes);

void BM_RenderColorMapChooser(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    ChannelProcessMap map(h, w, false, true);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            map.SetMapValue(y, x, (x * 3 + y) % 1025);
    auto g = FiveColours(eColorSpaceRGB, 0);
    for (auto _ : state) {
        g->RenderColorMap(src, dst, eInputPixelChooser, nullptr, &map);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_RenderColorMapChooser)->Apply(benchframes::FrameSizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The bare lookup: one 256-entry table per channel of a four-channel frame.
void BM_PeerOpenCvLUTColorMap(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    cv::Mat src(h, w, CV_8UC4), dst;
    cv::randu(src, 0, 256);
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b>(i) = cv::Vec4b(UInt8(i), UInt8(255 - i), UInt8(i / 2), 255);
    for (auto _ : state) {
        cv::LUT(src, table, dst);
        benchmark::DoNotOptimize(dst.data);
    }
    CountPixels(state);
}
BENCHMARK(BM_PeerOpenCvLUTColorMap)->Apply(benchframes::FrameSizes);

// The same job as the luma colouring: grey from colour, then a user table.
void BM_PeerOpenCvApplyColorMap(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    cv::Mat src(h, w, CV_8UC3), dst;
    cv::randu(src, 0, 256);
    cv::Mat table(256, 1, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec3b>(i) = cv::Vec3b(UInt8(i), UInt8(255 - i), UInt8(i / 2));
    for (auto _ : state) {
        cv::applyColorMap(src, dst, table);
        benchmark::DoNotOptimize(dst.data);
    }
    CountPixels(state);
}
BENCHMARK(BM_PeerOpenCvApplyColorMap)->Apply(benchframes::FrameSizes);
#endif

} // namespace
