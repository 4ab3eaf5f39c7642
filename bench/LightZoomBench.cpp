// The Light Zoom render end to end from a key frame: the attenuation map
// from a frame's luma, coloured through a gradient or carrying the frame's
// colours, with the optional noise and angular variance switched off or on,
// on one and four processors.
#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/lighting/LightMapParameters.h"
#include "render/lighting/LightZoomRenderer.h"
#include "render/lightrays/ParametricGradient.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zkt;
using namespace zkt::lightmaps;

namespace {

struct Frame {
    TestHost host;
    StoredKeyFrame keys;
    PixWorld src, dst, colors;
    ShortRect ref;
    ParametricGradient gradient{eColorSpaceRGB, 0, 1, 0, 0, 0, 0, 0, 1, 0, eGradientLoopOff, 0};
    Frame(SInt32 w, SInt32 h, int color, bool extras)
        : src(w, h), dst(w, h), colors(w, h), ref(0, 0, SInt16(h), SInt16(w)) {
        host.fAspectX = float(w);
        host.fAspectY = float(w) * 0.75f;
        benchframes::Pattern(src, 3);
        benchframes::Pattern(colors, 7);
        auto set = [this](uint32_t id, float v) { keys.fValues[id] = ParameterValue(v); };
        auto option = [this](uint32_t id, int v) { keys.fValues[id] = ParameterValue(v); };
        set(kIntensity, 100.0f);
        set(kLightSourceX, 0.43f);
        set(kLightSourceY, 0.37f);
        set(kRayLength, 30.0f);
        set(kApplyMix, 100.0f);
        set(kLightOpacity, 100.0f);
        option(kApplyMode, 7); // screened onto the source
        option(kColor, color);
        option(kReduceFlicker, 1); // 1-2-1
        if (extras) {
            option(kNoiseTarget, 3); // noise on the light
            set(kNoiseStrength, 40.0f);
            set(kNoiseContraction, 50.0f);
            set(kNoiseSize, 2.0f);
            option(kAngularVarianceSwitch, 1);
            set(kVarianceAmount, 30.0f);
            set(kVarianceDetail, 800.0f);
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
        LightZoomRenderer z(&f.host, &f.keys, f.src, f.dst, nullptr, &f.colors, f.ref, LongPoint{});
        z.SetGradient(&f.gradient);
        benchmark::DoNotOptimize(z.Render());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_LightZoomRender)
    ->ArgsProduct({{1920}, {1080}, {1, 4}, {0, 1}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {1, 4}, {0, 1}, {0, 1}})
    ->ArgNames({"w", "h", "cpus", "colour", "extras"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
