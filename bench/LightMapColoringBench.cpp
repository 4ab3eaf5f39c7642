// A computed scan-line light map coloured through the gradient's table:
// behind the source, alone, and blended onto it with Screen and with a
// boost, on one and four processors. With the peers, OpenCV's table lookup
// of an 8-bit light image followed by a weighted sum with the source.
#include "LightRayFrame.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/lightrays/CartesianLightRayMap.h"
#include "render/lightrays/ParametricGradient.h"

#include <benchmark/benchmark.h>

#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#endif

using namespace zkt;
using namespace zkt::lightrays;
using benchframes::CountPixels;

namespace {

using ScanMap = lightframes::BareMap<CartesianLightRayMap>;

EnginePixel Grey(SInt32 v) {
    return EnginePixel(EngineChannel(kEngineChannelMax), EngineChannel(v), EngineChannel(v / 2),
                       EngineChannel(kEngineChannelMax - v));
}

struct Frame : benchframes::LightRenderFrame {
    std::unique_ptr<ScanMap> map;
    Frame(SInt32 w, SInt32 h) : LightRenderFrame(w, h, 5) {
        Set(kSecondMinInfluence, 1000.0f);
        map = MakeMap<ScanMap>();
        map->ComputeMap();
        gradient.AddColor(Grey(0));
        gradient.AddColor(Grey(kEngineChannelMax / 3));
        gradient.AddColor(Grey(kEngineChannelMax));
        gradient.MakeColorTable(1024);
    }
};

// Composite 0 behind, 1 alone, 2 Screen, 3 a boost (composite 2).
LightMixDataBlock BlockOf(int64_t kind) {
    LightMixDataBlock b;
    b.compositeMode = LightCompositeMode(kind >= 2 ? 2 : kind);
    b.applyMode = kind == 3 ? ePixelApplyBoostEqualPowerPositive : ePixelApplyScreen;
    b.levels[0] = 0.8f; // apply mix
    b.levels[1] = 1.0f; // light opacity
    b.levels[2] = 1.0f; // source opacity
    return b;
}

// Arguments: width, height, processors, kind.
void BM_RenderFromLightRayMap(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)));
    LightMixDataBlock block = BlockOf(state.range(3));
    for (auto _ : state) {
        f.gradient.RenderFromLightRayMap(f.src, f.dst, f.map.get(), block, &f.host);
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(BM_RenderFromLightRayMap)
    ->ArgsProduct({{1920}, {1080}, {1, 4}, {0, 1, 2, 3}})
    ->ArgsProduct({{3840}, {2160}, {1, 4}, {0, 1, 2, 3}})
    ->ArgNames({"w", "h", "cpus", "kind"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The peer colours an 8-bit light image through a 256-entry table and mixes
// it with the source; ours colours the map through its 1024 entries with a
// Screen blend, on one processor.
void BM_RenderFromLightRayMapBesideOpenCv(benchmark::State& state) {
    ScopedProcessorCount cpus(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    Frame f(w, h);
    LightMixDataBlock block = BlockOf(2);
    cv::Mat light(h, w, CV_8UC4), source(h, w, CV_8UC4), coloured, out;
    cv::randu(light, 0, 256);
    cv::randu(source, 0, 256);
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b>(i) = cv::Vec4b(UInt8(i), UInt8(i / 2), UInt8(255 - i), 255);
    cv::setNumThreads(1);
    peerbench::Beside(
        state, [&] { f.gradient.RenderFromLightRayMap(f.src, f.dst, f.map.get(), block, &f.host); },
        [&] {
            cv::LUT(light, table, coloured);
            cv::addWeighted(coloured, 0.8, source, 0.2, 0.0, out);
        });
    CountPixels(state);
}
BENCHMARK(BM_RenderFromLightRayMapBesideOpenCv)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
