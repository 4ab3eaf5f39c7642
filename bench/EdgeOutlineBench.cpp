// The Zorevudoz's outline over whole frames, in the 8-bit build its plug-in
// has: luma edges stroked at a constant width or between 2 and 8 by a
// chooser map, post-blurred by the pyramid or the smoother pyramid, lit and
// composited, at HD and UHD on one and on four processors. With the peers,
// timed beside it: OpenCV's Canny of the luma plane and a GaussianBlur of
// the edges at the post blur's deviation.
#include "BenchFrames.h"
#include "FrameHost.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#if !ZKT_IS_16BIT
#include "EdgeOutline.h"
#endif

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

#if !ZKT_IS_16BIT
using benchframes::FrameHost;

// Width modes 0 (constant) and 1 (by the chooser), qualities 5 and 6.
void ModesAndFrames(benchmark::internal::Benchmark* b) {
    for (int64_t mode : {0, 1})
        for (int64_t quality : {5, 6})
            for (int64_t cpus : {1, 4}) {
                b->Args({1920, 1080, cpus, mode, quality});
                b->Args({3840, 2160, cpus, mode, quality});
            }
    b->ArgNames({"w", "h", "cpus", "width", "quality"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

void BM_EdgeOutlineRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    ScopedProcessorCount cpus(int(state.range(2)));
    const bool byChooser = state.range(3) == 1;
    FrameHost host(width, height);
    StoredKeyFrame key;
    key.fValues = {{kOutlineThresholdID, 127.0f},
                   {kOutlineDistanceID, 0.0f},
                   {kOutlineMinWidthID, 2.0f},
                   {kOutlineMaxWidthID, byChooser ? 8.0f : 2.0f},
                   {kOutlineColorID, Pix32(255, 235, 235, 235)},
                   {kOutlineAmbientID, 0.0f},
                   {kOutlineFollowID, 0.0f},
                   {kOutlinePreBlurID, 3.0f},
                   {kOutlinePostBlurID, 4.0f},
                   {kOutlineApplyMixID, 100.0f},
                   {kOutlineIntensityID, 50.0f},
                   {kOutlineBlurQualityID, UInt32(state.range(4))},
                   {kOutlineEdgesFromID, 1u},
                   {kOutlineAlphaID, 0u},
                   {kOutlineApplyModeID, 0u},
                   {kOutlineFlickerID, 0u}};
    PixWorld source(width, height), destination(width, height);
    benchframes::Pattern(source, 6);
    std::unique_ptr<ChannelProcessMap> chooser;
    if (byChooser) {
        chooser = std::make_unique<ChannelProcessMap>(height, width, false, true);
        for (SInt32 y = 0; y < height; ++y) {
            SInt32* row = chooser->MapLineStart(y);
            for (SInt32 x = 0; x < width; ++x)
                row[x] = x * 1024 / width;
        }
    }
    auto ours = [&] {
        EdgeOutline outline(&host, key, source, source.Box(), 1);
        benchmark::DoNotOptimize(outline.Render(source, destination, nullptr, chooser.get()));
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    auto luma = std::make_shared<cv::Mat>(height, width, CV_8UC1);
    auto edges = std::make_shared<cv::Mat>(height, width, CV_8UC1);
    auto blurred = std::make_shared<cv::Mat>(height, width, CV_8UC1);
    cv::randu(*luma, 0, 255.0);
    cv::setNumThreads(int(state.range(2)));
    peerbench::Beside(state, ours, [luma, edges, blurred] {
        cv::Canny(*luma, *edges, 75.0, 170.0);
        cv::GaussianBlur(*edges, *blurred, cv::Size(0, 0), 4.0, 4.0);
    });
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_EdgeOutlineRender)->Apply(ModesAndFrames);
#endif

} // namespace
