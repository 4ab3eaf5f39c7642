// The motion-blur accumulation of a 3D scene: every snapshot's frame added
// into the map, then the average written back, beside OpenCV's accumulate
// into a float image and a scaled conversion back.
#include "render/resampling/MotionBlurPixel.h"

#include "BenchFrames.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#endif

using namespace zkt;

namespace {

// Adds one frame 2^exponent times, 4 or 16 here, into a map made anew in each run, so making the
// map is timed as well. MotionBlurPixMap takes the height first, PixWorld the width.
void BM_MotionBlurAccumulation(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const SInt32 exponent = SInt32(state.range(2));
    PixWorld frame(width, height), out(width, height);
    benchframes::Pattern(frame, 7);
    auto ours = [&] {
        MotionBlurPixMap map(height, width);
        for (SInt32 i = 0; i < (1 << exponent); ++i)
            map.AccumulateImage(frame);
        // The exponent must match the number of frames added, or the result is not their average.
        map.ResolveByLevel(out, exponent);
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    auto src = std::make_shared<cv::Mat>(height, width, type);
    // The upper bound is exclusive, so the largest values drawn are 32768 and 255.
    cv::randu(*src, 0, ZKT_IS_16BIT ? 32769 : 256);
    auto sum = std::make_shared<cv::Mat>();
    auto back = std::make_shared<cv::Mat>();
    auto peer = [=] {
        *sum = cv::Mat::zeros(height, width, CV_32FC4);
        // The float sums stay exact: 16 x 32768 is 524288, well below 2^24.
        for (SInt32 i = 0; i < (1 << exponent); ++i)
            cv::accumulate(*src, *sum);
        sum->convertTo(*back, type, 1.0 / double(1 << exponent));
    };
    cv::setNumThreads(1);
    peerbench::Beside(state, ours, peer);
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    // Counts each pixel once per snapshot, so the rates for 4 and 16 snapshots can be compared.
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height * (1 << exponent));
}

BENCHMARK(BM_MotionBlurAccumulation)
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 4})
    ->Args({3840, 2160, 2})
    ->Args({3840, 2160, 4})
    ->ArgNames({"w", "h", "exponent"})
    ->Unit(benchmark::kMillisecond);

} // namespace
