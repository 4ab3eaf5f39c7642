// A "ZKT Sparks" frame through its real files at HD and UHD: the defaults,
// and a lifespan of 30 frames with "Optimize Algorithm" on and off, on one
// worker and on four. The depth is the bench program's. There is no open
// peer for the whole frame: it tracks regressions. The overall opacity
// pass alone runs beside OpenCV's multiply of an alpha plane (with the
// peers switched on); the composite's peer, pixman's over, is in
// CompositingBench.cpp.
#include "EffectRender.h"
#include "PeerBeside.h"
#include "ScopedProcessorCount.h"
#include "SparksRender.h"

#include <benchmark/benchmark.h>

#ifdef ZKT_BENCH_OPENCV
#include <opencv2/core.hpp>
#endif

#include <memory>
#include <string>
#include <vector>

namespace {

// range(0): width; range(1): 0 defaults, 1 lifespan 30, 2 lifespan 30
// without the closed-form flight; range(2): workers.
void BM_SparksFrame(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0));
    const int32_t height = width * 9 / 16;
    std::vector<std::string> settings;
    if (state.range(1) >= 1)
        settings = {"Spark Lifespan=30"};
    if (state.range(1) == 2)
        settings.push_back("Optimize Algorithm=0");
    const ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT Sparks", width, height, settings);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_SparksFrame)
    ->ArgsProduct({{1920, 3840}, {0, 1, 2}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

void BM_SparksOpacityPass(benchmark::State& state) {
    using namespace zkt;
    using AESparksFilterNS::ScaleAlpha;
    const SInt32 width = SInt32(state.range(0)), height = width * 9 / 16;
    PixWorld world(width, height);
    world.Fill(EnginePixel(Pix32(100, 200, 100, 50)));
    // Twice, then half: the alpha stays in range from run to run.
    bool up = true;
    auto ours = [&] {
        ScaleAlpha(world, width, height, up ? 2.0f : 0.5f);
        up = !up;
    };
#ifdef ZKT_BENCH_OPENCV
    cv::Mat plane(height, width, ZKT_IS_16BIT ? CV_16UC1 : CV_8UC1, cv::Scalar(100));
    bool peerUp = true;
    peerbench::Beside(state, ours, [&] {
        cv::multiply(plane, cv::Scalar(peerUp ? 2.0 : 0.5), plane);
        peerUp = !peerUp;
    });
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_SparksOpacityPass)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);

} // namespace
