// Light streaming outward from a point through the attenuation map: the map
// from the luma of a frame (the exponential law and the constant one, with
// and without carried colours) on one and four processors, and its two
// read-outs. With the peers, OpenCV's radial zoom blur beside the map: the
// frame warped to polar, a running sum along every ray, warped back.
#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/lighting/LightAttenuationMap.h"

#include <benchmark/benchmark.h>

#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"
#include "RadialZoomPeer.h"
#endif

using namespace zkt;
using namespace zkt::lightatten;

namespace {

struct Frame {
    TestHost host;
    StoredKeyFrame keys;
    PixWorld src, dst, colors;
    Frame(SInt32 w, SInt32 h, int law) : src(w, h), dst(w, h), colors(w, h) {
        host.fAspectX = float(w);
        host.fAspectY = float(w) * 0.75f;
        benchframes::Pattern(src, 3);
        benchframes::Pattern(colors, 7);
        keys.fValues[kIntensity] = ParameterValue(100.0f);
        keys.fValues[kLightSourceX] = ParameterValue(0.43f);
        keys.fValues[kLightSourceY] = ParameterValue(0.37f);
        keys.fValues[kRayLength] = ParameterValue(law == 6 ? 90.0f : 30.0f);
        keys.fValues[kAttenuation] = ParameterValue(law);
        keys.fValues[kDirectionalTuning] = ParameterValue(20.0f);
    }
    std::unique_ptr<LightAttenuationMap> Map(bool withColors) {
        return std::make_unique<LightAttenuationMap>(&host, &keys, src, dst, nullptr,
                                                     withColors ? &colors : nullptr, nullptr,
                                                     nullptr, nullptr);
    }
};

void CountPixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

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
    ScopedProcessorCount cpus(int(state.range(2)));
    cv::setNumThreads(int(state.range(2)));
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    Frame f(w, h, 0);
    cv::Mat luma(h, w, CV_8UC1), out;
    cv::randu(luma, 0, 255);
    peerbench::Beside(
        state, [&] { f.Map(false)->ComputeMap(); },
        [&] { peerbench::ZoomBlur(luma, out, cv::Point2f(0.43f * float(w), 0.37f * float(h))); });
    CountPixels(state);
}
BENCHMARK(BM_LightAttenuationBesideZoomBlur)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
