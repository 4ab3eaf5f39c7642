// Film Damage's costs: the grain renderer's three passes (the effect's map
// blur and the spread blur of mode 1) on a frame, and the whole effect
// through its 8-bit file at its defaults and with flicker and shake on, on one
// worker and four. With the peers: OpenCV's uniform noise and Gaussian blur
// for a grain pass, its border copy and affine warp for the shake. Both users
// of the grain ship in 8 bits, so only the 8-bit bench runs them.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#if !ZKT_IS_16BIT
#include "FilmDamage.h"
#include "foundation/RandomOrder.h"
#include "params/KeyFrame.h"
#include "render/stylize/FilmGrain.h"
#endif

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

#if !ZKT_IS_16BIT
using namespace zkt;

void BM_FilmGrainRender(benchmark::State& state, long mode) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld source(w, h), destination(w, h);
    benchframes::Pattern(source, 3);
    auto ours = [&] {
        FilmGrain grain(&host, nullptr, 7, &source, &destination);
        for (int k = 0; k < 3; ++k) {
            grain.Settings().amount[k] = 20;
            grain.Settings().grainSize[k] = 4;
        }
        grain.Settings().seedOffset = 50;
        grain.Settings().blurMode = mode;
        grain.Render();
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(int(state.range(2)));
    cv::Mat noise(h, w, CV_32SC1), grain(h, w, CV_32SC1);
    peerbench::Beside(state, ours, [&] {
        for (int k = 0; k < 3; ++k) {
            cv::randu(noise, 118, 138);
            cv::GaussianBlur(noise, grain, cv::Size(0, 0), 3.0 * 1.35);
        }
    });
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK_CAPTURE(BM_FilmGrainRender, MapBlur, long(kFilmGrainMapBlur))
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_FilmGrainRender, SpreadBlur, 1L)->Apply(benchframes::FramesAndProcessors);

void BM_FilmDamageRender(benchmark::State& state, std::vector<std::string> settings) {
    const int w = int(state.range(0)), h = int(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT Film Damage", w, h, settings, ".ab8");
    if (!effect.Ready(state))
        return;
    auto ours = [&effect] { effect.Render(); };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(int(state.range(2)));
    cv::Mat src(h, w, CV_8UC4), bordered, dst;
    cv::randu(src, 0, 256);
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, 7, 0, 1, -5);
    peerbench::Beside(state, ours, [&] {
        cv::copyMakeBorder(src, bordered, 8, 8, 8, 8, cv::BORDER_REFLECT);
        cv::warpAffine(src, dst, shift, src.size(), cv::INTER_NEAREST, cv::BORDER_REFLECT);
    });
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK_CAPTURE(BM_FilmDamageRender, Defaults, std::vector<std::string>{})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_FilmDamageRender, FlickerAndShake,
                  std::vector<std::string>{"Flicker On=1", "Shake On=1", "Flicker Speed=5000",
                                           "Shake Speed=5000"})
    ->Apply(benchframes::FramesAndProcessors);

// A flicker walk at frame 10^4 and "Flicker Speed" 5000: 500000 steps.
void BM_FilmDamageWalk(benchmark::State& state) {
    TestHost host;
    KeyFrame keys(&host);
    PixWorld source(8, 8), destination(8, 8);
    filmdamage::FilmDamage damage(&host, keys, 10000, source, destination, 8, 8);
    for (auto _ : state) {
        SeedInitRandCache(0);
        benchmark::DoNotOptimize(damage.RandomWalk(1.0f / 50.0f, 20, true));
    }
}
BENCHMARK(BM_FilmDamageWalk)->Unit(benchmark::kMillisecond);
#endif

} // namespace
