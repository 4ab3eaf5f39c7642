// The band light and the alpha spot light over whole frames at HD and UHD
// on one processor and on four, and the four light effects through their
// real files at HD: the effects add only the set-up of the light's blocks;
// Light Zoom and the two ray effects at HD and UHD.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/lighting/AlphaSpotLight.h"
#include "render/lighting/SweepLight.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace zkt;

namespace {

void BM_SweepLightRender(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    LightSweepDataBlock sweep;
    sweep.centerRow = float(h) * 0.4f;
    sweep.centerCol = float(w) * 0.6f;
    sweep.direction = 30.0f;
    sweep.halfWidth = float(w) / 8;
    sweep.centerFraction = 0.05f;
    sweep.shape = 0.1f;
    sweep.falloffDistance = 100.0f;
    LightApplyDataBlock apply;
    apply.color = EnginePixel(Pix32(255, 255, 240, 200));
    apply.ambient = 40.0f;
    apply.lightIntensity = 256.0f;
    apply.applyMode = ePixelApplyAdd;
    apply.applyMix = 256.0f;
    SweepLight light(&host, src, dst, false, sweep, apply, src, FilterQuality(1), nullptr, 0,
                     nullptr);
    for (auto _ : state) {
        light.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_SweepLightRender)->Apply(benchframes::FramesAndProcessors);

void BM_AlphaSpotLightRender(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 6);
    SpotLightDataBlock spot;
    spot.targetRow = float(h) / 2;
    spot.targetCol = float(w) / 2;
    spot.sourceRow = float(h) / 3;
    spot.sourceCol = float(w) / 3;
    spot.sourceHeight = float(h);
    spot.lightType = 1;
    spot.coneAngle = 60.0f;
    spot.edgeFalloff = 0.1f;
    spot.endKnot = 1.0f;
    spot.gelQuality = FilterQuality(2);
    LightApplyDataBlock apply;
    apply.lightIntensity = 256.0f;
    AlphaSpotLight light(&host, src, dst, spot, apply, kAlphaLightMultiply, src);
    for (auto _ : state) {
        light.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_AlphaSpotLightRender)->Apply(benchframes::FramesAndProcessors);

void BM_LightEffect(benchmark::State& state, const char* file, std::vector<std::string> settings) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect(file, w, h, settings);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void HD(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080, 1})->Args({1920, 1080, 4});
    b->ArgNames({"w", "h", "cpus"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(BM_LightEffect, Spotlight, "ZKT Spotlight", {})->Apply(HD);
BENCHMARK_CAPTURE(BM_LightEffect, ReverseSpotlight, "ZKT Reverse Spot", {})->Apply(HD);
BENCHMARK_CAPTURE(BM_LightEffect, ZorovEvazu, "ZKT Zorov Evazu", {})->Apply(HD);
BENCHMARK_CAPTURE(BM_LightEffect, ZevidOdodevazo, "ZKT Alpha Spot", {})->Apply(HD);

// The light-zoom and ray effects at HD and UHD: what they add to their
// renderers is the working copy of a grown frame, the spot map and the
// texture.
BENCHMARK_CAPTURE(BM_LightEffect, LightZoom, "ZKT Light  Zoom", {})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, LightZoomExpanded, "ZKT Light  Zoom", {"Expand Source %=50"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RadiantSpotlight, "ZKT Radiant Spotlight", {})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RadiantSpotlightView, "ZKT Radiant Spotlight", {"Spotlight=View"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RaysTextured, "ZKT Textured Light", {})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RaysTexturedView, "ZKT Textured Light", {"Texture=View"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RaysTexturedViewDown2, "ZKT Textured Light",
                  {"Texture=View", "Downsample=2"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RaysTexturedViewDown8, "ZKT Textured Light",
                  {"Texture=View", "Downsample=4"})
    ->Apply(benchframes::FramesAndProcessors);

} // namespace
