// "ZKT Linear Wipe" through its real file (the linear renderer, then the
// source mixed back by "Mix w Original") on one and on four processors, and
// the mix back alone. With the OpenCV peers: blendLinear of the two layers
// by a ramp of weights made beforehand, and addWeighted beside the mix back.
#include "BenchFrames.h"
#include "WipeEffectBench.h"
#include "image/PixMapMix.h"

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

void BM_LinearWipe(benchmark::State& state, std::vector<std::string> settings) {
    wipebench::RenderEffect(state, "ZKT Linear Wipe", settings, wipebench::Weights::kRamp);
}

BENCHMARK_CAPTURE(BM_LinearWipe, Plain, {"Softness=20"})->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LinearWipe, MixedBack, {"Softness=20", "Mix w Original=40"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LinearWipe, PatternAndBorders,
                  {"Softness=20", "Pattern=3 Sines w Noise", "Border On=On", "Border 2 On=On"})
    ->Apply(benchframes::FramesAndProcessors);

// The mix back alone, on the calling thread.
void BM_WipeMixBack(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 1);
    benchframes::Pattern(dst, 2);
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(1);
    cv::Mat a(h, w, CV_8UC4), b(h, w, CV_8UC4), out;
    cv::randu(a, 0, 256);
    cv::randu(b, 0, 256);
    peerbench::Beside(
        state, [&] { MixPixMapsNoComposite(src, dst, 40 * 2.56f); },
        [&] { cv::addWeighted(a, 0.4, b, 0.6, 0.0, out); });
#else
    for (auto _ : state) {
        MixPixMapsNoComposite(src, dst, 40 * 2.56f);
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_WipeMixBack)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
