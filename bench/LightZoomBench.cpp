// The Light Zoom render end to end from a key frame: the attenuation map
// from a frame's luma, coloured through a gradient or carrying the frame's
// colours, with the optional noise and angular variance switched off or on,
// on one and four processors.
#include "LightRayFrame.h"
#include "render/lighting/LightMapParameters.h"
#include "render/lighting/LightZoomRenderer.h"
#include "render/lightrays/ParametricGradient.h"

#include <benchmark/benchmark.h>

using namespace zkt;
using namespace zkt::lightmaps;

namespace {

struct Frame : benchframes::LightRenderFrame {
    Frame(SInt32 w, SInt32 h, int color, bool extras) : LightRenderFrame(w, h) {
        Set(kRayLength, 30.0f);
        Set(kApplyMix, 100.0f);
        Set(kLightOpacity, 100.0f);
        Option(kApplyMode, 7); // screened onto the source
        Option(kColor, color);
        Option(kReduceFlicker, 1); // 1-2-1
        if (extras) {
            Option(kNoiseTarget, 3); // noise on the light
            Set(kNoiseStrength, 40.0f);
            Set(kNoiseContraction, 50.0f);
            Set(kNoiseSize, 2.0f);
            Option(kAngularVarianceSwitch, 1);
            Set(kVarianceAmount, 30.0f);
            Set(kVarianceDetail, 800.0f);
        }
        gradient.AddColor(EnginePixel::Black);
        gradient.AddColor(EnginePixel::White);
    }
};

// Arguments: width, height, processors, colour mode, noise and variance.
void BM_LightZoomRender(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)), int(state.range(3)),
            state.range(4) != 0);
    for (auto _ : state) {
        LightZoomRenderer z(&f.host, &f.keys, f.src, f.dst, nullptr, &f.colors, f.area,
                            LongPoint{});
        z.SetGradient(&f.gradient);
        benchmark::DoNotOptimize(z.Render());
    }
    benchframes::CountPixels(state);
}
BENCHMARK(BM_LightZoomRender)
    ->ArgsProduct({{1920}, {1080}, {1, 4}, {0, 1}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {1, 4}, {0, 1}, {0, 1}})
    ->ArgNames({"w", "h", "cpus", "colour", "extras"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
