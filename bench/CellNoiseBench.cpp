// Cellular noise per sample (the two-nearest query of the skin texture and
// the star field's nearest and three-nearest queries), then granite, animal
// skin, planks and the star field (four layers and galaxies) over HD and UHD
// frames on the calling thread. With the peers switched on, libnoise's
// Voronoi module runs beside the cell queries per sample.
#include "BenchFrames.h"
#include "StoredKeyFrame.h"
#include "params/ParamDescription.h"
#include "render/noise/CellNoise.h"
#include "render/noise/GradientNoise.h"
#include "render/procedural/AnimalSkinTextureRenderer.h"
#include "render/procedural/GraniteTextureRenderer.h"
#include "render/procedural/PlankTextureRenderer.h"
#include "render/procedural/Stars.h"

#include <benchmark/benchmark.h>
#ifdef ZKT_BENCH_LIBNOISE
#include <libnoise/noise.h>
#endif

using namespace zkt;
using benchframes::FrameSizes;

namespace {

// Each timed iteration walks this many sample points, so the timer and the loop bookkeeping are
// spread over a batch instead of weighing on a single query.
constexpr int kSamples = 4096;

// Calls f(x, y) along a slanted line and counts samples as items, so the items-per-second figures
// of the different queries can be compared directly. x starts at 0.1234 and after 4095 steps of
// 0.0173 ends near 70.97, while y runs from about 3.36 to 38.8.
template <class F> void PerSample(benchmark::State& state, F f) {
    float sink = 0;
    for (auto _ : state) {
        // Starting over here gives each iteration the same points; carrying x on would make the
        // work depend on the iteration count.
        float x = 0.1234f;
        for (int i = 0; i < kSamples; ++i, x += 0.0173f)
            sink += f(x, 0.5f * x + 3.3f);
        // The sum has to reach this barrier, or the compiler could drop calls whose results nobody
        // reads.
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void BM_PoissonCellNoise(benchmark::State& state) {
    // Built outside the timed loop, so only the queries are measured.
    PoissonCellNoise cells(2);
    PerSample(state, [&cells](float x, float y) { return cells.CellNoise(x, y); });
}
BENCHMARK(BM_PoissonCellNoise);

void BM_StarCellNoiseNearest(benchmark::State& state) {
    // The four output arguments are required by the call but dropped; only the returned value
    // enters the sum.
    PerSample(state, [](float x, float y) {
        float wx, wy, ox, oy;
        return StarCellNoise(x, y, wx, wy, ox, oy);
    });
}
BENCHMARK(BM_StarCellNoiseNearest);

void BM_StarCellNoiseThreeNearest(benchmark::State& state) {
    PerSample(state, [](float x, float y) {
        // The list is reset for each sample, inside the timing: last = -1 means no entry yet, and
        // maxLast = 2 is the highest index, which leaves room for entries 0, 1 and 2.
        NEIGHBORARRAY list;
        list.last = -1;
        list.maxLast = 2;
        return StarCellNoise(x, y, list);
    });
}
BENCHMARK(BM_StarCellNoiseThreeNearest);

#ifdef ZKT_BENCH_LIBNOISE
void BM_LibnoiseVoronoi(benchmark::State& state) {
    noise::module::Voronoi module;
    module.SetFrequency(1.0);
    // With the distance enabled the output depends on how far the sample lies from its seed point;
    // otherwise it would be just a constant value per cell. Samples stay on the z = 0 plane of
    // this 3D module.
    module.EnableDistance(true);
    PerSample(state, [&module](float x, float y) { return float(module.GetValue(x, y, 0.0)); });
}
BENCHMARK(BM_LibnoiseVoronoi);
#endif

// Builds one key frame that serves all three texture renderers: the shared placement values are
// set by hand, then the renderers' own defaults are added from a common description.
StoredKeyFrame Defaults() {
    StoredKeyFrame k;
    k.fValues[TextureRenderer::kOffsetX] = 0.0f;
    k.fValues[TextureRenderer::kOffsetY] = 0.0f;
    k.fValues[TextureRenderer::kMutation] = 0.5f;
    k.fValues[TextureRenderer::kScaleX] = 100.0f;
    k.fValues[TextureRenderer::kScaleY] = 100.0f;
    k.fValues[TextureRenderer::kRotation] = 10.0f;
    ParamDescription d;
    GraniteTextureRenderer::InitParameterMap(d, true);
    AnimalSkinTextureRenderer::InitParameterMap(d);
    PlankTextureRenderer::InitParameterMap(d, true);
    // Only ids whose upper 16 bits are 0x07D1 are copied: 0x07D10003 would pass, 0x07D20003 would
    // not. A default copied here would replace a value set above under the same id.
    for (const auto& entry : d.GetMap())
        if ((uint32_t(entry.first) & 0xFFFF0000u) == 0x07D10000u)
            k.fValues[uint32_t(entry.first)] = entry.second.GetDefaultValue();
    return k;
}

template <class Renderer> void BM_CellTexture(benchmark::State& state) {
    InitNoiseTables();
    StoredKeyFrame k = Defaults();
    PixWorld world(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        // A temporary renderer is made for each draw, so its construction is part of the measured
        // time. The key frame and the world are reused, and each draw goes over the previous
        // result.
        Renderer(nullptr, k, world).DrawTexture();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK_TEMPLATE(BM_CellTexture, GraniteTextureRenderer)->Apply(FrameSizes);
BENCHMARK_TEMPLATE(BM_CellTexture, AnimalSkinTextureRenderer)->Apply(FrameSizes);
BENCHMARK_TEMPLATE(BM_CellTexture, PlankTextureRenderer)->Apply(FrameSizes);

// The base layer, both side layers, the map layer over an opaque map and
// galaxies, with spikes and twinkle.
void BM_StarField(benchmark::State& state) {
    InitNoiseTables();
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld source(w, h), dest(w, h), map(w, h);
    benchframes::Pattern(source, 3);
    // Filled once before timing, as is the source pattern, so neither is charged to the render.
    map.Fill(map.Box(), EnginePixel(Pix32(255, 0, 0, 0)));
    for (auto _ : state) {
        // A new object per iteration keeps state from one render out of the next; the setter calls
        // are therefore timed too. The fixed time of 2 asks for the same moment in every
        // iteration.
        Stars s;
        s.SetDirection(20);
        s.SetSpeed(5);
        s.SetCurrentTime(2);
        s.SetTimeScale(1);
        s.SetFrequency(40);
        s.SetLayerFrequency(2);
        s.SetMaxSize(30);
        s.SetMinSize(5);
        s.SetBlend(20);
        s.SetSkyType(kSkyOverSource);
        s.SetXScale(1);
        s.SetYScale(1);
        s.SetTwinkle(50);
        s.SetLayerBoolean(1);
        s.SetAddGalaxyBoolean(true);
        s.SetMultLayerBoolean(true);
        s.SetAddShiningStarsBoolean(true);
        s.SetGalaxyDensity(0.2f);
        s.SetGalaxySize(0.5f);
        s.SetPixelAspect(1);
        s.SetMoveType(kMoveSide);
        s.Render(source, dest, map, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_StarField)->Apply(FrameSizes);

} // namespace
