// Colorize's render through its 8-bit file: the gradient colouring by luma
// over the whole frame, plain and with a half mix; OpenCV's applyColorMap
// with a user table beside it when the peers run. The effect has no 16-bit
// build, so only the 8-bit bench runs it.
#include "BenchFrames.h"
#include "EffectRender.h"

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

namespace {

#if !ZKT_IS_16BIT
// Grey from colour, then a 256-entry colour table: the same job.
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
std::function<void()> OpenCvColorMap(int w, int h) {
    auto src = std::make_shared<cv::Mat>(h, w, CV_8UC3);
    auto dst = std::make_shared<cv::Mat>();
    cv::randu(*src, 0, 256);
    auto table = std::make_shared<cv::Mat>(256, 1, CV_8UC3);
    for (int i = 0; i < 256; ++i)
        table->at<cv::Vec3b>(i) = cv::Vec3b(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    return [src, dst, table] { cv::applyColorMap(*src, *dst, *table); };
}
#endif

void BM_ColorizeRender(benchmark::State& state, std::vector<std::string> settings) {
    const int w = int(state.range(0)), h = int(state.range(1));
    benchframes::EffectRender effect("ZKT Colorize", w, h, settings, ".ab8");
    if (!effect.Ready(state))
        return;
    auto ours = [&effect] { effect.Render(); };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(1);
    peerbench::Beside(state, ours, OpenCvColorMap(w, h));
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK_CAPTURE(BM_ColorizeRender, Luma, std::vector<std::string>{})
    ->Apply(benchframes::FrameSizes);
BENCHMARK_CAPTURE(BM_ColorizeRender, LumaHalfMix, std::vector<std::string>{"Mix with Original=50"})
    ->Apply(benchframes::FrameSizes);
BENCHMARK_CAPTURE(BM_ColorizeRender, FiveColoursHSL,
                  std::vector<std::string>{"Color Space=HSL", "Color 2 On=on", "Color 4 On=on",
                                           "Color 5 On=on"})
    ->Apply(benchframes::FrameSizes);
#endif

} // namespace
