// A choke of a frame's alpha (blur, levels, alpha written back with the
// colour copied) at 1920 x 1080 by choke amount and quality: the spread
// blur's Gaussian qualities and the two pyramid (triangle) blurs. Bands
// run on four processors.
#include "FrameHost.h"
#include "image/PixWorld.h"
#include "render/compositing/AlphaProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

using namespace zkt;

namespace {

using benchframes::FrameHost;

// A soft-edged matte: a disc of noise-free alpha over random colour.
void Matte(const PixWorld& w) {
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> value(0, kEngineChannelMax);
    const double cx = w.Width() / 2.0, cy = w.Height() / 2.0, r = w.Height() / 3.0;
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
            *w.PixelPtr(y, x) = EnginePixel(EngineChannel(inside ? kEngineChannelMax : 0),
                                            EngineChannel(value(gen)), EngineChannel(value(gen)),
                                            EngineChannel(value(gen)));
        }
}

void BM_AlphaProcessChoke(benchmark::State& state) {
    const SInt32 width = 1920, height = 1080;
    const float amount = float(state.range(0));
    const BlurQuality quality = BlurQuality(state.range(1));
    setenv("ZKT_CPUS", "4", 1);
    FrameHost host(width, height);
    PixWorld source(width, height), destination(width, height);
    Matte(source);
    ShortRect rect = source.Box();
    for (auto _ : state) {
        AlphaProcess choke(&host, source, destination, rect, amount, quality, 0.0f);
        benchmark::DoNotOptimize(choke.Render());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_AlphaProcessChoke)
    ->ArgsProduct({{2, 10, -10, 40}, {0, 2, 5, 6}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
