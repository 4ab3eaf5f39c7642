// Light streaming outward from a point through the attenuation map: the map
// from the luma of a frame (the exponential law and the constant one, with
// and without carried colours) on one and four processors, and its two
// read-outs. With the peers, OpenCV's radial zoom blur beside the map: the
// frame warped to polar, a running sum along every ray, warped back.
#include "LightRayFrame.h"
#include "render/lighting/LightAttenuationMap.h"

#include <benchmark/benchmark.h>

using namespace zkt;
using namespace zkt::lightatten;
using benchframes::CountPixels;
using benchframes::LightRayFrame;

namespace {

// law: the "Attenuation" entry (0 and 6 are measured; 6 over longer rays).
void LawSettings(LightRayFrame& f, int law) {
    f.Set(kRayLength, law == 6 ? 90.0f : 30.0f);
    f.Option(kAttenuation, law);
    f.Set(kDirectionalTuning, 20.0f);
}

struct Frame : LightRayFrame {
    Frame(SInt32 w, SInt32 h, int law) : LightRayFrame(w, h) { LawSettings(*this, law); }
    std::unique_ptr<LightAttenuationMap> Map(bool withColors) {
        return MakeMap<LightAttenuationMap>(withColors);
    }
};

// Arguments: width, height, processors, law, colours.
void BM_LightAttenuationComputeMap(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)), int(state.range(3)));
    for (auto _ : state) {
        auto map = f.Map(state.range(4) != 0);
        benchmark::DoNotOptimize(map->ComputeMap());
    }
    CountPixels(state);
}
BENCHMARK(BM_LightAttenuationComputeMap)
    ->ArgsProduct({{1920}, {1080}, {1, 4}, {0, 6}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {1, 4}, {0, 6}, {0, 1}})
    ->ArgNames({"w", "h", "cpus", "law", "colour"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LightAttenuationApplyAlpha(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)), 0);
    auto map = f.Map(false);
    map->ComputeMap();
    for (auto _ : state) {
        map->ApplyAlpha(kWipeReplaceAlpha, 1.0f, 0);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_LightAttenuationApplyAlpha)->Apply(benchframes::FramesAndProcessors);

void BM_LightAttenuationMixColorMap(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)), 0);
    auto map = f.Map(true);
    map->ComputeMap();
    LightMixDataBlock block;
    block.levels[0] = 1.0f;
    block.levels[1] = 1.0f;
    for (auto _ : state) {
        map->MixColorMap(block);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_LightAttenuationMixColorMap)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
void BM_LightAttenuationBesideZoomBlur(benchmark::State& state) {
    benchframes::MapBesideZoomBlur<LightAttenuationMap>(
        state, [](LightRayFrame& f) { LawSettings(f, 0); });
}
BENCHMARK(BM_LightAttenuationBesideZoomBlur)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
