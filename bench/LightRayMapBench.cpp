// Light streaming outward from a point through the scan-line ray map: its
// construction and its computation from the luma of a frame, with and
// without carried colours, on one and four processors. With the peers,
// OpenCV's radial zoom blur beside the map.
#include "LightRayFrame.h"
#include "render/lightrays/CartesianLightRayMap.h"

#include <benchmark/benchmark.h>

using namespace zkt;
using namespace zkt::lightrays;

namespace {

// The map's outputs are not measured here.
using ScanMap = lightframes::BareMap<CartesianLightRayMap>;

void ScanSettings(benchframes::LightRayFrame& f) {
    f.Set(kRayLength, 30.0f);
    f.Set(kDirectionalTuning, 20.0f);
    f.Set(kSecondMinInfluence, 1000.0f);
}

void BM_CartesianLightRayMapConstruct(benchmark::State& state) {
    benchframes::MapConstruct<ScanMap>(state, ScanSettings);
}
BENCHMARK(BM_CartesianLightRayMapConstruct)->Apply(benchframes::MapConstructArgs);

void BM_CartesianLightRayMapComputeMap(benchmark::State& state) {
    benchframes::MapComputeMap<ScanMap>(state, ScanSettings);
}
BENCHMARK(BM_CartesianLightRayMapComputeMap)->Apply(benchframes::MapComputeArgs);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
void BM_CartesianLightRayMapBesideZoomBlur(benchmark::State& state) {
    benchframes::MapBesideZoomBlur<ScanMap>(state, ScanSettings);
}
BENCHMARK(BM_CartesianLightRayMapBesideZoomBlur)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
