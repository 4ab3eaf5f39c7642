// The two standalone film effects through their 8-bit files: Film Grain's
// three passes at grain sizes 4 and 10 with "Pyramid" and "Gaussian Medium",
// and Dust and Scratches at radius 2 and 10 replacing every counted pixel,
// on one worker and four. With the peers: OpenCV's uniform noise and
// Gaussian blur of the same radius per pass, and its median blur of the same
// window. Both ship in 8 bits only, so only the 8-bit bench runs them.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

#if !ZKT_IS_16BIT

template <class Peer>
void RenderBeside(benchmark::State& state, const char* file,
                  const std::vector<std::string>& settings, Peer peer) {
    const int w = int(state.range(0)), h = int(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect(file, w, h, settings, ".ab8");
    if (!effect.Ready(state))
        return;
    auto ours = [&effect] { effect.Render(); };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(int(state.range(2)));
    auto theirs = peer(w, h);
    peerbench::Beside(state, ours, theirs);
#else
    (void)peer;
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

void BM_FilmGrainEffect(benchmark::State& state, const char* quality, int size) {
    const std::vector<std::string> settings = {"Monochromatic=0",
                                               "Red Amount=20",
                                               "Green Amount=20",
                                               "Blue Amount=20",
                                               "Red Grain Size=" + std::to_string(size),
                                               "Green Grain Size=" + std::to_string(size),
                                               "Blue Grain Size=" + std::to_string(size),
                                               std::string("Blur Quality=") + quality};
    RenderBeside(state, "ZKT Film Grain", settings, [size](int w, int h) {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
        // The renderer's radius at this width: (s^1.2 + 2s) w / 1280, s = size / 4.
        const double s = size / 4.0;
        const double sigma = (std::pow(s, 1.2) + 2 * s) * w / 1280.0;
        return [w, h, sigma] {
            cv::Mat noise(h, w, CV_32SC1), grain(h, w, CV_32SC1);
            for (int pass = 0; pass < 3; ++pass) {
                cv::randu(noise, 118, 138);
                cv::GaussianBlur(noise, grain, cv::Size(0, 0), sigma);
            }
        };
#else
        (void)w, (void)h, (void)size;
        return 0;
#endif
    });
}
BENCHMARK_CAPTURE(BM_FilmGrainEffect, PyramidSize4, "Pyramid", 4)
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_FilmGrainEffect, PyramidSize10, "Pyramid", 10)
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_FilmGrainEffect, GaussianMediumSize4, "Gaussian Medium", 4)
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_FilmGrainEffect, GaussianMediumSize10, "Gaussian Medium", 10)
    ->Apply(benchframes::FramesAndProcessors);

void BM_DustNScratchesEffect(benchmark::State& state, int radius) {
    const std::vector<std::string> settings = {"Radius=" + std::to_string(radius), "Threshold=0"};
    RenderBeside(state, "ZKT DustNScratches", settings, [radius](int w, int h) {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
        cv::Mat src(h, w, CV_8UC4), dst;
        cv::randu(src, 0, 256);
        return [src, dst, radius]() mutable { cv::medianBlur(src, dst, 2 * radius + 1); };
#else
        (void)w, (void)h, (void)radius;
        return 0;
#endif
    });
}
BENCHMARK_CAPTURE(BM_DustNScratchesEffect, Radius2, 2)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_DustNScratchesEffect, Radius10, 10)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
