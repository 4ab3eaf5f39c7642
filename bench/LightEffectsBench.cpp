// The band light and the alpha spot light over whole frames at HD and UHD
// on one processor and on four, and the four light effects through their
// real files at HD: the effects add only the set-up of the light's blocks;
// Light Zoom and the ray effects at HD and UHD. With ZKT_BENCH_PEERS,
// OpenCV's Sobel, threshold and box blur over a luma map stand beside
// Radiant Edges' edge source (its convolution, gate and bloom).
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/lighting/AlphaSpotLight.h"
#include "render/lighting/SweepLight.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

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
// The ray lights on the family's frame: the edge source of Radiant Edges
// (its light over the rays alone, and over the edges), the ripple pass of
// Ripply inside the polar map, and Vera Zovarar's plain rays.
BENCHMARK_CAPTURE(BM_LightEffect, RadiantEdges, "ZKT Radiant Edges", {})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RadiantEdgesBloomed, "ZKT Radiant Edges",
                  {"Smooth Details=100", "Bloom=100", "Light over Edges=1"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RipplyLight, "ZKT Ripply Light", {})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RipplyLightOff, "ZKT Ripply Light", {"Ripple=Off"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, VeraZovarar, "ZKT Duzizoz Light", {})
    ->Apply(benchframes::FramesAndProcessors);
// The ray lights from a shape: the ring's and the wedge's rays, and each
// shape viewed alone (its chooser map without the rays).
BENCHMARK_CAPTURE(BM_LightEffect, RaysRing, "ZKT Ring Light", {})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RaysRingView, "ZKT Ring Light", {"Ring=View"})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RaysWedge, "ZKT Wedge Light", {})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_LightEffect, RaysWedgeView, "ZKT Wedge Light", {"Wedge=View"})
    ->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The peer of the edge source: a luma map's Sobel magnitude, gated by a
// threshold and bloomed by a 5 x 5 box, in 32-bit floats.
void BM_PeerOpenCvEdgeSource(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::setNumThreads(int(state.range(2)));
    cv::Mat luma(height, width, CV_32F), dx, dy, magnitude, gated, bloomed;
    cv::randu(luma, cv::Scalar::all(0), cv::Scalar::all(255));
    for (auto _ : state) {
        cv::Sobel(luma, dx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
        cv::Sobel(luma, dy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
        cv::magnitude(dx, dy, magnitude);
        cv::threshold(magnitude, gated, 140.0, 0.0, cv::THRESH_TOZERO);
        cv::blur(gated, bloomed, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(bloomed.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvEdgeSource)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
