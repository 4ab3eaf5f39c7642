// A whole ray-light render through the light rays renderer: construction
// (map choice, its tables), the light computed from the frame's luma, and
// the output, either coloured through a six-stop gradient or carrying the
// colour layer's colours, over scan-line and polar rays, on one and four
// processors.
#include "LightRayFrame.h"
#include "render/lightrays/LightRaysRenderer.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/lightrays/PolarLightRayMap.h"

#include <benchmark/benchmark.h>

using namespace zkt;
using namespace zkt::lightrays;

namespace {

struct Frame : benchframes::LightRenderFrame {
    Frame(SInt32 w, SInt32 h, bool polar, UInt8 color) : LightRenderFrame(w, h) {
        host.SetDestination(dst);
        Set(kRayLength, 30.0f);
        Set(kSecondMinInfluence, 1000.0f);
        Set(kApplyMix, 100.0f);
        Set(kLightOpacity, 100.0f);
        Set(kSourceOpacity, 100.0f);
        Option(kApplyMode, 3); // "In Front"
        Option(kPolarResolution, polar ? 1 : 0);
        Option(kColor, int(color));
        Option(kRipple, 3);
        for (int i = 0; i < 6; ++i)
            gradient.AddColor(EnginePixel(kEngineChannelMax, EngineChannel(i * 40),
                                          EngineChannel(kEngineChannelMax - i * 30),
                                          EngineChannel(i * 15)));
    }
    void Render() {
        LightRaysRenderer r(&host, &keys, src, dst, nullptr, &colors, area, LongPoint{}, nullptr,
                            0);
        r.SetGradient(&gradient);
        benchmark::DoNotOptimize(r.Render());
    }
};

// Arguments: width, height, processors, polar, output ("Color": 0 Colorize,
// 1 Image).
void BM_LightRaysRendererRender(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    Frame f(w, h, state.range(3) != 0, UInt8(state.range(4)));
    for (auto _ : state)
        f.Render();
    benchframes::CountPixels(state);
}
BENCHMARK(BM_LightRaysRendererRender)
    ->ArgsProduct({{1920}, {1080}, {1, 4}, {0, 1}, {kColorize, kColorImage}})
    ->ArgsProduct({{3840}, {2160}, {1, 4}, {0, 1}, {kColorize, kColorImage}})
    ->ArgNames({"w", "h", "cpus", "polar", "color"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
