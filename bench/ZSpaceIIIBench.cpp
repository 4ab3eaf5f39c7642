// Z Space III through its real file at HD, the input on all four layers,
// the light casting shadows and the scene's best shadows, on one worker and
// four. The same frame with every layer fully transparent runs the set-up
// alone (check-outs, key frames, transforms, the renderers' geometry) and
// adds nothing to the scene, so MultiPlane::Process does not run: the two
// rows give the split between the set-up and the scene's drawing.
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kScene = {"Shadows#1=Better",
                                         "Light On#5=1",
                                         "Light Type=Spotlight",
                                         "Light Casts Shadows=1",
                                         "Scale Plane 2=50",
                                         "Tumble Plane 2=30",
                                         "Scale Sphere 1=40",
                                         "Position XY Sphere 1=600,400",
                                         "Position Z Sphere 1=-0.3",
                                         "Scale Sphere 2=40",
                                         "Position XY Sphere 2=1300,600"};

void BM_ZSpaceIII(benchmark::State& state) {
    const bool setUpOnly = state.range(0) != 0;
    ScopedProcessorCount pin(int(state.range(1)));
    std::vector<std::string> settings = kScene;
    if (setUpOnly)
        for (const char* s :
             {"Opacity Plane 1=0", "Opacity Plane 2=0", "Opacity Sphere 1=0", "Opacity Sphere 2=0"})
            settings.push_back(s);
    benchframes::EffectRender effect("ZKT ZSpaceIII", 1920, 1080, settings);
    for (int32_t layer : {44, 62, 86}) // "Plane 2", "Sphere 1", "Sphere 2"
        effect.ShowInputOn(layer);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 1920 * 1080);
    state.SetLabel(setUpOnly ? "set-up alone" : "whole frame");
}
BENCHMARK(BM_ZSpaceIII)
    ->ArgNames({"setUpOnly", "cpus"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
