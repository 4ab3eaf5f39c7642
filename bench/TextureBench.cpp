// The texture renderers over HD and UHD frames, one draw per iteration on
// the calling thread (as the texture effects draw without a host), the
// marble and the clouds also in bands on one and on four workers, and the
// texture frame's passes after the draw. With the peers switched on, libnoise's turbulence
// and Perlin run beside them per sample and over a frame; pixman's over
// beside the composite is in the compositing benchmarks.
#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "params/ParamDescription.h"
#include "render/procedural/ClothTextureRenderer.h"
#include "render/procedural/Clouds.h"
#include "render/procedural/MarbleTextureRenderer.h"
#include "render/procedural/RandomColorTextureRenderer.h"
#include "render/procedural/VeinedMarbleTextureRenderer.h"
#include "render/procedural/WeaveTextureRenderer.h"
#include "render/procedural/WoodTextureRenderer.h"
#include "image/ImageCompositing.h"
#include "render/filters/PixMapApply.h"

#include <benchmark/benchmark.h>
#ifdef ZKT_BENCH_LIBNOISE
#include "PeerBeside.h"

#include <libnoise/noise.h>

#include <vector>
#endif

using namespace zkt;
using benchframes::FrameSizes;

namespace {

// The texture effects' defaults, scale 100 in both directions.
StoredKeyFrame Defaults() {
    StoredKeyFrame k;
    k.fValues[TextureRenderer::kOffsetX] = 0.0f;
    k.fValues[TextureRenderer::kOffsetY] = 0.0f;
    k.fValues[TextureRenderer::kMutation] = 0.5f;
    k.fValues[TextureRenderer::kScaleX] = 100.0f;
    k.fValues[TextureRenderer::kScaleY] = 100.0f;
    k.fValues[TextureRenderer::kRotation] = 10.0f;
    ParamDescription d;
    MarbleTextureRenderer::InitParameterMap(d);
    VeinedMarbleTextureRenderer::InitParameterMap(d, true);
    WeaveTextureRenderer::InitParameterMap(d, true);
    RandomColorTextureRenderer::InitParameterMap(d);
    ClothTextureRenderer::InitParameterMap(d, true);
    WoodTextureRenderer::InitParameterMap(d);
    for (const auto& entry : d.GetMap())
        if ((uint32_t(entry.first) & 0xFFFF0000u) == 0x07D10000u)
            k.fValues[uint32_t(entry.first)] = entry.second.GetDefaultValue();
    return k;
}

template <class Renderer> void BM_Texture(benchmark::State& state) {
    StoredKeyFrame k = Defaults();
    PixWorld world(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        Renderer(nullptr, k, world).DrawTexture();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK_TEMPLATE(BM_Texture, MarbleTextureRenderer)->Apply(FrameSizes);
BENCHMARK_TEMPLATE(BM_Texture, VeinedMarbleTextureRenderer)->Apply(FrameSizes);
BENCHMARK_TEMPLATE(BM_Texture, WeaveTextureRenderer)->Apply(FrameSizes);
BENCHMARK_TEMPLATE(BM_Texture, RandomColorTextureRenderer)->Apply(FrameSizes);
BENCHMARK_TEMPLATE(BM_Texture, ClothTextureRenderer)->Apply(FrameSizes);
// The wood grain: three noise samples a pixel.
BENCHMARK_TEMPLATE(BM_Texture, WoodTextureRenderer)->Apply(FrameSizes);

// The marble through a host's job queue: bands on one worker and on four.
void BM_MarbleBanded(benchmark::State& state) {
    ScopedProcessorCount workers(int(state.range(2)));
    TestHost host;
    StoredKeyFrame k = Defaults();
    PixWorld world(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        MarbleTextureRenderer(&host, k, world).DrawTexture();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_MarbleBanded)->Apply(benchframes::FramesAndProcessors);

// The texture frame's passes after the draw over a half-clear texture: the
// apply with the source (Multiply), the alpha merge and the composite over
// the source at half opacity.
void BM_TextureFramePasses(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld source(width, height), texture(width, height), destination(width, height);
    source.Fill(EnginePixel(Pix32(255, 40, 120, 200)));
    const EnginePixel half(Pix32(128, 200, 100, 50));
    for (auto _ : state) {
        texture.Fill(half);
        PixMapApply apply(source, texture, ePixelApplyMultiply, kBlendWeightFull, kBlendWeightFull);
        apply.Apply(false);
        source.MergeAlpha(texture, source.Box(), destination.Box(), UInt32(kEngineChannelMax / 2));
        destination.Duplicate(source);
        CompositePixMaps(texture, destination, nullptr, 128.0f, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_TextureFramePasses)->Apply(FrameSizes);

// Clouds over the sky colour with a horizon, smooth and turbulent.
Clouds BenchClouds(CloudsType type) {
    Clouds clouds;
    clouds.SetCloudsType(type);
    clouds.SetSkyType(kSkyColor);
    clouds.SetHorizonBoolean(1);
    clouds.SetThreshold(0.5f);
    clouds.SetOpacity(1.0f);
    clouds.SetCurrentTime(1.0f);
    clouds.SetTimeScale(1.0f);
    clouds.SetBillowRate(2.0f);
    clouds.SetSpeed(1.0f);
    clouds.SetXScale(100.0f);
    clouds.SetYScale(100.0f);
    return clouds;
}

void RunClouds(benchmark::State& state, Host* host) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld source(width, height), destination(width, height), layer(width, height);
    Clouds clouds = BenchClouds(CloudsType(state.range(2)));
    clouds.SetHost(host);
    for (auto _ : state) {
        clouds.Render(source, destination, layer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void BM_Clouds(benchmark::State& state) {
    RunClouds(state, nullptr);
}
BENCHMARK(BM_Clouds)
    ->ArgsProduct({{1920}, {1080}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The turbulent clouds in bands on one worker and on four.
void BM_CloudsBanded(benchmark::State& state) {
    ScopedProcessorCount workers(int(state.range(3)));
    TestHost host;
    RunClouds(state, &host);
}
BENCHMARK(BM_CloudsBanded)
    ->ArgsProduct({{1920}, {1080}, {1}, {1, 4}})
    ->ArgsProduct({{3840}, {2160}, {1}, {1, 4}})
    ->ArgNames({"w", "h", "type", "cpus"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef ZKT_BENCH_LIBNOISE
// libnoise's turbulence over its Perlin source, one sample per pixel of a
// frame, one thread.
void BM_LibnoiseTurbulenceFrame(benchmark::State& state) {
    const int64_t width = state.range(0), height = state.range(1);
    noise::module::Perlin source;
    noise::module::Turbulence turbulence;
    turbulence.SetSourceModule(0, source);
    std::vector<float> frame(size_t(width * height));
    for (auto _ : state) {
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                frame[size_t(y * width + x)] =
                    float(turbulence.GetValue(double(x) / 64.0, double(y) / 64.0, 0.5));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_LibnoiseTurbulenceFrame)->Apply(FrameSizes);

// libnoise's Perlin alone over a frame, beside the wood grain.
void BM_LibnoisePerlinFrame(benchmark::State& state) {
    const int64_t width = state.range(0), height = state.range(1);
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(1);
    std::vector<float> frame(size_t(width * height));
    for (auto _ : state) {
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                frame[size_t(y * width + x)] =
                    float(perlin.GetValue(double(x) / 64.0, double(y) / 64.0, 0.5));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_LibnoisePerlinFrame)->Apply(FrameSizes);

// A libnoise fractal sum over a frame, one sample per pixel.
void PeerFrame(const noise::module::Module& module, std::vector<float>& frame, int64_t width,
               int64_t height) {
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x)
            frame[size_t(y * width + x)] =
                float(module.GetValue(double(x) / 64.0, double(y) / 64.0, 0.5));
}

// The marble (seven octaves at lacunarity 2, weights halving) beside
// libnoise's Perlin sum of the same octaves, one thread each.
void BM_MarbleBesideLibnoisePerlin(benchmark::State& state) {
    const int64_t width = state.range(0), height = state.range(1);
    StoredKeyFrame k = Defaults();
    PixWorld world(static_cast<SInt32>(width), static_cast<SInt32>(height));
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(7);
    std::vector<float> frame(size_t(width * height));
    peerbench::Beside(
        state, [&] { MarbleTextureRenderer(nullptr, k, world).DrawTexture(); },
        [&] { PeerFrame(perlin, frame, width, height); });
}
BENCHMARK(BM_MarbleBesideLibnoisePerlin)->Apply(FrameSizes);

// The clouds' seven octaves (lacunarity 2.2, weights 0.6 apart) beside
// libnoise's sums of the same octaves: Perlin for the smooth clouds, Billow
// (absolute values) for the turbulent ones.
void BM_CloudsBesideLibnoise(benchmark::State& state) {
    const int64_t width = state.range(0), height = state.range(1);
    const bool smooth = state.range(2) == 0;
    const SInt32 w = static_cast<SInt32>(width), h = static_cast<SInt32>(height);
    PixWorld source(w, h), destination(w, h), layer(w, h);
    const Clouds clouds = BenchClouds(CloudsType(state.range(2)));
    noise::module::Perlin perlin;
    noise::module::Billow billow;
    perlin.SetOctaveCount(7);
    perlin.SetLacunarity(2.2);
    perlin.SetPersistence(0.6);
    billow.SetOctaveCount(7);
    billow.SetLacunarity(2.2);
    billow.SetPersistence(0.6);
    const noise::module::Module& peer =
        smooth ? static_cast<const noise::module::Module&>(perlin) : billow;
    std::vector<float> frame(size_t(width * height));
    peerbench::Beside(
        state, [&] { clouds.Render(source, destination, layer); },
        [&] { PeerFrame(peer, frame, width, height); });
}
BENCHMARK(BM_CloudsBesideLibnoise)
    ->ArgsProduct({{1920}, {1080}, {0, 1}})
    ->ArgsProduct({{3840}, {2160}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace
