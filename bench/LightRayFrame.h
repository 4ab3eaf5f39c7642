// The light benchmarks' frame: the light frame of the tests over a patterned
// source and colour layer, the light from (0.43, 0.37); and the map
// benchmarks that differ only by the map and its settings.
#pragma once

#include "BenchFrames.h"
#include "LightFrames.h"
#include "ScopedProcessorCount.h"
#include "render/lightrays/ParametricGradient.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"
#include "RadialZoomPeer.h"
#endif

namespace benchframes {

struct LightRayFrame : lightframes::LightFrame {
    LightRayFrame(SInt32 w, SInt32 h, SInt32 sourceSeed = 3) : LightFrame(w, h, 0.43f, 0.37f) {
        Pattern(src, sourceSeed);
        Pattern(colors, 7);
    }
};

// A whole render's frame: the area rendered, all of it, and the gradient
// that colours the light.
struct LightRenderFrame : LightRayFrame {
    zkt::ShortRect area;
    zkt::ParametricGradient gradient{zkt::eColorSpaceRGB,   0, 1, 0, 0, 0, 0, 0, 1, 0,
                                     zkt::eGradientLoopOff, 0};
    LightRenderFrame(SInt32 w, SInt32 h, SInt32 sourceSeed = 3)
        : LightRayFrame(w, h, sourceSeed), area(0, 0, SInt16(h), SInt16(w)) {}
};

// A benchmark's own settings of the light.
using LightSettings = void (*)(LightRayFrame&);

// Items are the frame's pixels (arguments: width, height, ...).
inline void CountPixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Arguments: width, height, processors, colours.
template <class Map> void MapConstruct(benchmark::State& state, LightSettings settings) {
    ScopedProcessorCount cpus(int(state.range(2)));
    LightRayFrame f(SInt32(state.range(0)), SInt32(state.range(1)));
    settings(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.MakeMap<Map>(state.range(3) != 0));
    CountPixels(state);
}

template <class Map> void MapComputeMap(benchmark::State& state, LightSettings settings) {
    ScopedProcessorCount cpus(int(state.range(2)));
    LightRayFrame f(SInt32(state.range(0)), SInt32(state.range(1)));
    settings(f);
    for (auto _ : state) {
        auto map = f.MakeMap<Map>(state.range(3) != 0);
        benchmark::DoNotOptimize(map->ComputeMap());
    }
    CountPixels(state);
}

// HD and UHD on one processor, without and with colours.
inline void MapConstructArgs(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{1920}, {1080}, {1}, {0, 1}})
        ->ArgsProduct({{3840}, {2160}, {1}, {0, 1}})
        ->ArgNames({"w", "h", "cpus", "colour"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// HD and UHD on one and four processors, without and with colours.
inline void MapComputeArgs(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{1920}, {1080}, {1, 4}, {0, 1}})
        ->ArgsProduct({{3840}, {2160}, {1, 4}, {0, 1}})
        ->ArgNames({"w", "h", "cpus", "colour"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The map's computation beside OpenCV's radial zoom blur about the same
// point (arguments: width, height, processors).
template <class Map> void MapBesideZoomBlur(benchmark::State& state, LightSettings settings) {
    ScopedProcessorCount cpus(int(state.range(2)));
    cv::setNumThreads(int(state.range(2)));
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    LightRayFrame f(w, h);
    settings(f);
    cv::Mat luma(h, w, CV_8UC1), out;
    cv::randu(luma, 0, 255);
    peerbench::Beside(
        state, [&] { f.MakeMap<Map>()->ComputeMap(); },
        [&] { peerbench::ZoomBlur(luma, out, cv::Point2f(0.43f * float(w), 0.37f * float(h))); });
    CountPixels(state);
}
#endif

} // namespace benchframes
