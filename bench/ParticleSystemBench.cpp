// A "ZKT Particle System" frame through its real files at HD and UHD, with
// the system started 100 frames before: the defaults, and "Life Span" 100
// with "Birth Rate" 500, on one worker and on four. The depth is the bench
// program's. There is no open peer for the re-simulation: it tracks
// regressions. The particle effects' opacity pass alone runs beside
// OpenCV's multiply of an alpha plane (with the peers switched on).
#include "EffectRender.h"
#include "generators/common/ParticleOpacity.h"
#include "PeerBeside.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#ifdef ZKT_BENCH_OPENCV
#include <opencv2/core.hpp>
#endif

#include <string>
#include <vector>

namespace {

// range(0): width; range(1): 0 defaults, 1 the dense system; range(2):
// workers.
void BM_ParticleSystemFrame(benchmark::State& state) {
    const int32_t width = int32_t(state.range(0));
    const int32_t height = width * 9 / 16;
    std::vector<std::string> settings = {"Start on Frame=-99"};
    if (state.range(1) == 1)
        settings.insert(settings.end(), {"Life Span=100", "Birth Rate=500"});
    const ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT ParticleSys", width, height, settings);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_ParticleSystemFrame)
    ->ArgsProduct({{1920, 3840}, {0, 1}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

void BM_ParticleOpacityPass(benchmark::State& state) {
    using namespace zkt;
    const SInt32 width = SInt32(state.range(0)), height = width * 9 / 16;
    PixWorld world(width, height);
    world.Fill(EnginePixel(Pix32(100, 200, 100, 50)));
    // Twice, then half: the alpha stays in range from run to run.
    bool up = true;
    auto ours = [&] {
        effectframe::ScaleAlpha(world, width, height, up ? 2.0f : 0.5f);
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
BENCHMARK(BM_ParticleOpacityPass)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);

} // namespace
