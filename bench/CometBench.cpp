// A "ZKT Comet" frame through its real files at HD and UHD: the defaults
// and "Blur" 1, on one worker and on four, at frame 0 of a 90-frame layer
// with every slot of the lifespan live. The depth is the bench program's. There is no open peer for
// the whole frame: it tracks regressions. The comet's blur alone, at the radii of "Blur" 0.6 and 1
// on the frame's width (24.8 fixed point), runs beside two box passes of OpenCV (cv::blur) of about
// that radius, with the peers switched on.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PcParms.h"
#include "render/filters/BlurSomePixels.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"
#include "PeerFrames.h"
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace {

// range(0): width; range(1): "Blur" x 10; range(2): workers.
void BM_CometFrame(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0));
    const int32_t height = width * 9 / 16;
    const std::vector<std::string> settings = {
        "Blur=" + std::to_string(double(state.range(1)) / 10), "Start on Frame=-40"};
    const ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT Comet", width, height, settings, ".aex", 9000);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_CometFrame)
    ->ArgsProduct({{1920, 3840}, {6, 10}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

// range(0): width; range(1): "Blur" x 10; range(2): workers.
void BM_CometBlur(benchmark::State& state) {
    using namespace zkt;
    const SInt32 width = SInt32(state.range(0)), height = width * 9 / 16;
    const float blur = float(state.range(1)) / 10;
    const long radius = long(double(float(blur * float(width) / 360)) * 128);
    const int cpus = int(state.range(2));
    const ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld world(width, height);
    benchframes::Pattern(world, 3);
    auto ours = [&] {
        BlurSomePixels(&host, world, world, world, radius, radius, PcParms(), 0, 0, eBlurRGB,
                       eAlphaWeighted, false, false);
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(cpus);
    const cv::Mat src = peerbench::NoiseFrame(width, height);
    cv::Mat dst;
    const int half = std::max(1, int(radius / 256 / 2));
    const cv::Size box(2 * half + 1, 2 * half + 1);
    peerbench::Beside(state, ours, [&] {
        cv::blur(src, dst, box);
        cv::blur(dst, dst, box);
    });
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_CometBlur)
    ->ArgsProduct({{1920, 3840}, {6, 10}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
