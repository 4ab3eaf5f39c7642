// Z Space I through its real file: the input on its three planes and the
// background, both spotlights on, the scene's best shadows, at HD and UHD,
// on one worker and four, drawn once and under "Smoothest" motion blur (the
// first plane moving, sixteen snapshots of the whole scene).
#include "EffectRender.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Positions as fractions of the frame, given in its pixels.
std::vector<std::string> Scene(int32_t w, int32_t h) {
    auto at = [&](double x, double y) {
        return std::to_string(int(x * w)) + "," + std::to_string(int(y * h));
    };
    return {"Shadows#1=Better",
            "Spotlight 1 On=1",
            "Source XY Spotlight 1=" + at(0.3, 0.3),
            "Target XY Spotlight 1=" + at(0.45, 0.55),
            "Width Spotlight 1=40",
            "Spotlight 2 On=1",
            "Source XY Spotlight 2=" + at(0.7, 0.3),
            "Target XY Spotlight 2=" + at(0.6, 0.6),
            "Width Spotlight 2=40",
            "Scale X Plane 1=60",
            "Scale X Plane 2=50",
            "Tumble Plane 2=30",
            "Position XY Plane 2=" + at(0.3, 0.6),
            "Position Z Plane 2=-0.2",
            "Scale X Plane 3=40",
            "Position XY Plane 3=" + at(0.7, 0.5),
            "Position Z Plane 3=-0.3",
            "Position Z Background=1"};
}

void BM_ZSpaceI(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = w * 9 / 16;
    const bool blurred = state.range(1) != 0;
    ScopedProcessorCount pin(int(state.range(2)));
    std::vector<std::string> settings = Scene(w, h);
    if (blurred) {
        settings.push_back("Motion Blur=Smoothest");
        settings.push_back("Position XY Plane 1=" + std::to_string(w / 2) + "," +
                           std::to_string(h / 2) + "@0," + std::to_string(w / 2 + w / 20) + "," +
                           std::to_string(h / 2) + "@1");
    }
    benchframes::EffectRender effect("ZKT ZSpaceI", w, h, settings);
    for (int32_t layer : {48, 69, 90}) // "Plane 2", "Plane 3", "Background"
        effect.ShowInputOn(layer);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
    state.SetLabel(blurred ? "Smoothest" : "drawn once");
}
BENCHMARK(BM_ZSpaceI)
    ->ArgNames({"w", "blur", "cpus"})
    ->ArgsProduct({{1920, 3840}, {0, 1}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
