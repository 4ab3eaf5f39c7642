// "ZKT Radial Wipe" and "ZKT Multi Stretch Wipe" through their real files
// (the angle and stretch steps, the radial renderer, the mix back) on one
// and on four processors; the multi stretch wipe with its three taffy
// stretches pulling. With the OpenCV peers: blendLinear of two layers by a
// radial weight map made beforehand.
#include "BenchFrames.h"
#include "WipeEffectBench.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_RadialWipeEffect(benchmark::State& state, std::string file,
                         std::vector<std::string> settings) {
    wipebench::RenderEffect(state, file, settings, wipebench::Weights::kRadial);
}

BENCHMARK_CAPTURE(BM_RadialWipeEffect, RadialPlain, "ZKT Radial Wipe", {"Softness=20"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RadialWipeEffect, RadialStretched, "ZKT Radial Wipe",
                  {"Softness=20", "Stretch=180", "Stretch Angle=30", "Rotation Rate=45"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RadialWipeEffect, MultiStretchTaffies, "ZKT MultiStretch Wipe",
                  {"Softness=20", "Taffy Stretch 3=40", "Master Rot. Rate=30"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RadialWipeEffect, MultiStretchPatternAndBorders, "ZKT MultiStretch Wipe",
                  {"Softness=20", "Taffy Stretch 3=40", "Pattern=3 Sines w Noise", "Border On=On"})
    ->Apply(benchframes::FramesAndProcessors);

} // namespace
