// The key effects through their real files at HD and UHD, on one processor
// and on four: the key with its refinements and output step as the host
// sees it. With the peers on, beside OpenCV's inRange and LUT on the same
// frame size and thread count.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

void BM_KeyEffect(benchmark::State& state, const char* file, std::vector<std::string> settings) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int cpus = int(state.range(2));
    // Pinned before the effect is created and held until the function returns, so setup and
    // rendering run under the same processor count.
    ScopedProcessorCount pin(cpus);
    benchframes::EffectRender effect(file, w, h, settings);
    if (!effect.Ready(state))
        return;
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    // OpenCV gets the same number of threads as the effect, or the comparison would not be even.
    cv::setNumThreads(cpus);
    cv::Mat src(h, w, CV_8UC4), grey, matte, mask;
    // The upper bound is exclusive, so 256 yields bytes from 0 to 255.
    cv::randu(src, 0, 256);
    cv::Mat table(1, 256, CV_8U);
    // A steep ramp between two flat ends: 95 gives 0, 96 gives 51, 99 gives 204, and 100 and above
    // give 255.
    for (int i = 0; i < 256; ++i)
        table.at<uchar>(i) = uchar(i < 95 ? 0 : i < 100 ? (i - 95) * 51 : 255);
    peerbench::Beside(
        state, [&] { effect.Render(); },
        [&] {
            cv::cvtColor(src, grey, cv::COLOR_BGRA2GRAY);
            cv::LUT(grey, table, matte);
            // Bounds are inclusive and in BGRA order: green from 160 up, blue and red up to 80.
            // The range for alpha is 0 to 255, so it never rejects a pixel.
            cv::inRange(src, cv::Scalar(0, 160, 0, 0), cv::Scalar(80, 255, 80, 255), mask);
        });
#else
    for (auto _ : state) {
        effect.Render();
        // Makes the compiler treat the memory as read here, so the writes of a render cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

BENCHMARK_CAPTURE(BM_KeyEffect, ChromaKey, "ZKT Chroma Key", {"Color=40,200,60"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_KeyEffect, LinearColorKeyHSL, "ZKT LinearColorKey", {"Softness=20"})
    ->Apply(benchframes::FramesAndProcessors);
// This run also sets the matching to RGB, which the run above leaves unset, so the gap between the
// two is not the cost of the refinements alone.
BENCHMARK_CAPTURE(BM_KeyEffect, LinearColorKeyRefined, "ZKT LinearColorKey",
                  {"Color Matching=RGB", "Post Blur=2", "Gamma=1.5", "Alpha Offset=-10", "Choke=4",
                   "Output=Show Matte"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_KeyEffect, LinearLumaKey, "ZKT LinearLumaKey", {})
    ->Apply(benchframes::FramesAndProcessors);
// The choke is negative here and positive in the other refined runs, so both signs are timed.
BENCHMARK_CAPTURE(BM_KeyEffect, LinearLumaKeyRefined, "ZKT LinearLumaKey",
                  {"Key Type=Key Out Similar", "Post Blur=2", "Gamma=0.8", "Choke=-4",
                   "Output=Mask Transparent Pixels"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_KeyEffect, TwoWayKey, "ZKT Two Way Key",
                  {"Key Color=40,200,60", "Keep Color=60,180,80", "Keep Similarity=15"})
    ->Apply(benchframes::FramesAndProcessors);
// Keep Color and Keep Similarity are not set here, unlike in the plain run, so the keys themselves
// differ as well.
BENCHMARK_CAPTURE(BM_KeyEffect, TwoWayKeyRefined, "ZKT Two Way Key",
                  {"Key Color=40,200,60", "Post Blur=2", "Gamma=1.5", "Alpha Offset=-10", "Choke=4",
                   "Output=Show Matte"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_KeyEffect, MakeAlpha, "ZKT Make Alpha",
                  {"Input Black=10", "Input White=240", "Gamma=1.4"})
    ->Apply(benchframes::FramesAndProcessors);
// Takes the alpha from another channel setting than the plain run and leaves the input levels
// unset.
BENCHMARK_CAPTURE(BM_KeyEffect, MakeAlphaRefined, "ZKT Make Alpha",
                  {"Alpha From Channel=Green Folded", "Post Blur=2", "Alpha Offset=-10", "Choke=4",
                   "Output=Show Matte"})
    ->Apply(benchframes::FramesAndProcessors);

} // namespace
