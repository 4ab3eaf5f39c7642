// "ZKT Criss-Cross Wipe" (two stripe sets per pixel) and "ZKT Textured Wipe"
// (the influence map and the fractal texture per pixel) through their real
// files on one and on four processors. With the OpenCV peers: blendLinear
// of the two layers by a ramp of weights made beforehand, as beside the
// linear wipe.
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

using namespace zkt;

void BM_StripeWipe(benchmark::State& state, std::string file, std::vector<std::string> settings) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    benchframes::EffectRender effect(file, w, h, settings);
    if (!effect.Ready(state))
        return;
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(cpus);
    cv::Mat a(h, w, CV_8UC4), b(h, w, CV_8UC4), out;
    cv::randu(a, 0, 256);
    cv::randu(b, 0, 256);
    cv::Mat wa(h, w, CV_32FC1), wb(h, w, CV_32FC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = float(x) / float(w - 1);
            wa.at<float>(y, x) = t;
            wb.at<float>(y, x) = 1.0f - t;
        }
    peerbench::Beside(
        state, [&effect] { effect.Render(); }, [&] { cv::blendLinear(a, b, wa, wb, out); });
#else
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

BENCHMARK_CAPTURE(BM_StripeWipe, CrissCrossIntersect, "ZKT CrissCross Wipe", {"Softness=20"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_StripeWipe, CrissCrossRandomUnion, "ZKT CrissCross Wipe",
                  {"Softness=20", "Combine=Union", "Randomize=Position and Width",
                   "Randomize#2=Position and Width", "Border On=On"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_StripeWipe, TexturedInfluence, "ZKT Textured Wipe", {"Softness=20"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_StripeWipe, TexturedFractal, "ZKT Textured Wipe",
                  {"Softness=20", "Texture=Fractal and White Noise", "Border On=On"})
    ->Apply(benchframes::FramesAndProcessors);

} // namespace
