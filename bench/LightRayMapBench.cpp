// Light streaming outward from a point through the scan-line ray map: its
// construction and its computation from the luma of a frame, with and
// without carried colours, on one and four processors. With the peers,
// OpenCV's radial zoom blur beside the map.
#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/lightrays/CartesianLightRayMap.h"

#include <benchmark/benchmark.h>

#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"
#include "RadialZoomPeer.h"
#endif

using namespace zkt;
using namespace zkt::lightrays;

namespace {

// The map's outputs are not measured here.
class ScanMap : public CartesianLightRayMap {
public:
    using CartesianLightRayMap::CartesianLightRayMap;
    void ApplyAlpha(WipeApplyMode, float, long) override {}
    void RenderImage(LightMixDataBlock&) override {}
};

struct Frame {
    TestHost host;
    StoredKeyFrame keys;
    PixWorld src, dst, colors;
    Frame(SInt32 w, SInt32 h) : src(w, h), dst(w, h), colors(w, h) {
        host.fAspectX = float(w);
        host.fAspectY = float(w) * 0.75f;
        benchframes::Pattern(src, 3);
        benchframes::Pattern(colors, 7);
        keys.fValues[kIntensity] = ParameterValue(100.0f);
        keys.fValues[kLightSourceX] = ParameterValue(0.43f);
        keys.fValues[kLightSourceY] = ParameterValue(0.37f);
        keys.fValues[kRayLength] = ParameterValue(30.0f);
        keys.fValues[kDirectionalTuning] = ParameterValue(20.0f);
        keys.fValues[kSecondMinInfluence] = ParameterValue(1000.0f);
    }
    std::unique_ptr<ScanMap> Map(bool withColors) {
        return std::make_unique<ScanMap>(&host, &keys, src, dst, nullptr,
                                         withColors ? &colors : nullptr, nullptr, nullptr, nullptr);
    }
};

void CountPixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Arguments: width, height, processors, colours.
void BM_CartesianLightRayMapConstruct(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Map(state.range(3) != 0));
    CountPixels(state);
}
BENCHMARK(BM_CartesianLightRayMapConstruct)
    ->ArgsProduct({{1920}, {1080}, {1}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {1}, {0, 1}})
    ->ArgNames({"w", "h", "cpus", "colour"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CartesianLightRayMapComputeMap(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        auto map = f.Map(state.range(3) != 0);
        benchmark::DoNotOptimize(map->ComputeMap());
    }
    CountPixels(state);
}
BENCHMARK(BM_CartesianLightRayMapComputeMap)
    ->ArgsProduct({{1920}, {1080}, {1, 4}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {1, 4}, {0, 1}})
    ->ArgNames({"w", "h", "cpus", "colour"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
void BM_CartesianLightRayMapBesideZoomBlur(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    cv::setNumThreads(int(state.range(2)));
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    Frame f(w, h);
    cv::Mat luma(h, w, CV_8UC1), out;
    cv::randu(luma, 0, 255);
    peerbench::Beside(
        state, [&] { f.Map(false)->ComputeMap(); },
        [&] { peerbench::ZoomBlur(luma, out, cv::Point2f(0.43f * float(w), 0.37f * float(h))); });
    CountPixels(state);
}
BENCHMARK(BM_CartesianLightRayMapBesideZoomBlur)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
