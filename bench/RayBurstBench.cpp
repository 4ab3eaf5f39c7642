// The ray bursts: the angular focus map's scaling of a frame's alpha and a
// burst of 20 and 200 rays drawn into a frame, the Rays effect through its
// real file with glow and blur, and in the 8-bit build the Star Matte's
// radial matte with its apply pass and the whole Star Matte. With the
// peers, OpenCV's angle of coordinate maps and a multiply of the alpha by
// a map beside the scaling, and a multiply of the alpha by a matte beside
// the radial matte's pass.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"
#include "RaysKeys.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/rays/RayBurst.h"
#include "render/rays/RayBurstRenderer.h"
#include "render/rays/RaysParams.h"
#include "render/rays/ScaleMaps.h"
#if !ZKT_IS_16BIT
#include "SpikedRadialWipeRenderer.h"
#include "image/PixMapMix.h"
#endif

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#endif

using namespace zkt;
using namespace zkt::rays;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A map of 20 soft bumps about the frame's centre, falling off from a
// quarter of the width; every pixel takes the angle, the root and the
// lookups, and its alpha stays above 0 for the next pass.
void MakeMap(AngularScaleMap& map, Host* host, SInt32 w, SInt32 h) {
    map.Setup(0.5f, host, 0.25f * float(w), 0.3f * float(w), 2.0f * float(w + h), false);
    for (int i = 0; i < 20; ++i)
        map.AddBump(0.5f, float(i * kPi / 10), 0.6f, 0.1f);
    map.BuildFixedTable();
    map.SetCenter({Fixed(w) << 15, Fixed(h) << 15});
    map.SetStretch(1, 1);
}

// A white frame and its map.
struct MapFrame {
    TestHost host;
    SInt32 w, h;
    PixWorld world;
    AngularScaleMap map;
    explicit MapFrame(const benchmark::State& state)
        : w(SInt32(state.range(0))), h(SInt32(state.range(1))), world(w, h) {
        world.Fill(EnginePixel::White);
        MakeMap(map, &host, w, h);
    }
};

void BM_AngularScaleMapScaleWorld(benchmark::State& state) {
    MapFrame f(state);
    const SInt32 w = f.w, h = f.h;
    for (auto _ : state) {
        f.map.ScaleWorld(f.world, 1.0f, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_AngularScaleMapScaleWorld)->Apply(benchframes::FramesRealTime);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
void BM_AngularScaleMapBesidePhaseMultiply(benchmark::State& state) {
    MapFrame f(state);
    const SInt32 w = f.w, h = f.h;
    cv::Mat xs(h, w, CV_32F), ys(h, w, CV_32F), angle, alpha(h, w, CV_32F, cv::Scalar(1));
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            xs.at<float>(y, x) = float(x) + 0.5f - 0.5f * float(w);
            ys.at<float>(y, x) = float(y) + 0.5f - 0.5f * float(h);
        }
    peerbench::Beside(
        state, [&] { f.map.ScaleWorld(f.world, 1.0f, 1); },
        [&] {
            cv::phase(xs, ys, angle, true);
            cv::multiply(alpha, angle, alpha, 1.0 / 360);
        });
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_AngularScaleMapBesidePhaseMultiply)->Apply(benchframes::FramesRealTime);
#endif

void BM_RayBurstRender(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    TestHost host;
    RaysKeys keys;
    keys.Set(kCountID, float(state.range(2)));
    keys.Option(kGlowOnID, 1);
    keys.Option(kFocusMatteOnID, 1);
    keys.Option(kUniformAngularFocusID, 0);
    PixWorld source(w, h), destination(w, h);
    source.Fill(EnginePixel::Black);
    for (auto _ : state) {
        destination.Fill(EnginePixel::Transparent);
        RayBurstRenderer renderer(&host, &keys, source, destination);
        benchmark::DoNotOptimize(renderer.GetBurst(0)->Render(destination, 1.0f, 0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_RayBurstRender)
    ->Args({1920, 1080, 20})
    ->Args({1920, 1080, 200})
    ->Args({3840, 2160, 20})
    ->Args({3840, 2160, 200})
    ->ArgNames({"w", "h", "rays"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole effect: the burst, its glow, the blur and the composite onto
// the source after the render.
void BM_RaysEffect(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(int(state.range(3)));
    benchframes::EffectRender effect("ZKT Rays", w, h,
                                     {"Count=" + std::to_string(state.range(2)), "Glow On=1",
                                      "Blur=1", "Composite on Original=After Render"});
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_RaysEffect)
    ->ArgsProduct({{1920}, {1080}, {20, 200}, {1, 4}})
    ->ArgsProduct({{3840}, {2160}, {20, 200}, {1, 4}})
    ->ArgNames({"w", "h", "rays", "cpus"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#if !ZKT_IS_16BIT
// One pass of the radial matte over the matte's alpha (blends on both
// rings, so every pixel takes its weight), then the matte replaces the
// source's alpha.
void BM_StarMatteRadialMatteAndApply(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    TestHost host;
    PixWorld source(w, h), matte(w, h), destination(w, h);
    benchframes::Pattern(source, 7);
    benchframes::Pattern(matte, 8);
    const float unit = float(w) / 100;
    auto sq = [](float v) { return v * v; };
    const Vector2 centre(float(h) / 2, float(w) / 2);
    auto ours = [&] {
        SuperimposeRadialWipe wipe(&host, matte, -sq(10 * unit), sq(10 * unit), sq(60 * unit),
                                   sq(40 * unit), 0.0f, centre);
        wipe.Render();
        source.CopyTo(destination, nullptr);
        CopyAlpha(matte, destination, &host);
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::Mat alpha(h, w, CV_8UC1), weights(h, w, CV_8UC1), out;
    cv::randu(alpha, 0, 255);
    cv::randu(weights, 0, 255);
    peerbench::Beside(state, ours, [&] { cv::multiply(alpha, weights, out, 1.0 / 255); });
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_StarMatteRadialMatteAndApply)->Apply(benchframes::FramesRealTime);

// The whole Star Matte through its real file: the focus matte of 20 rays,
// gamma, the radial matte and a choke.
void BM_StarMatteEffect(benchmark::State& state) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT Star Matte", w, h,
                                     {"Radial Matte On=1", "Gamma=1.5", "Choke=2"}, ".ab8");
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_StarMatteEffect)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
