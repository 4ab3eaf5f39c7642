// The procedural bump surfaces: generation of each kind's tables at
// Resolution 256 and 1024, and the lit render of rock and steel plate over
// HD and UHD frames. With the peers switched on, libnoise's Perlin fills a
// height field of the rock's cells at the rock's octave count beside it.
#include "StoredKeyFrame.h"
#include "image/PixWorld.h"
#include "params/ParamDescription.h"
#include "render/procedural/BrickSurface.h"
#include "render/procedural/RockSurface.h"
#include "render/procedural/SteelPlateSurface.h"

#include <benchmark/benchmark.h>
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_LIBNOISE)
#include "PeerBeside.h"

#include <libnoise/noise.h>
#endif

#include <memory>
#include <vector>

using namespace zkt;

namespace {

// The effects' defaults of every surface parameter.
StoredKeyFrame Defaults(float resolution) {
    StoredKeyFrame k;
    ParamDescription d;
    BrickSurface::InitParameterMap(d, true);
    SteelPlateSurface::InitParameterMap(d, true);
    for (const auto& entry : d.GetMap())
        k.fValues[uint32_t(entry.first)] = entry.second.GetDefaultValue();
    k.fValues[BumpMap::kResolution] = resolution;
    return k;
}

// Kinds as the factory numbers them: 2 rock, 3 brick, 4 steel plate,
// 5 scratch.
std::unique_ptr<BumpMap> Make(StoredKeyFrame& k, int kind) {
    switch (kind) {
    case 2:
        return std::unique_ptr<BumpMap>(RockSurface::CreateSurf(&k, nullptr));
    case 3:
        return std::unique_ptr<BumpMap>(BrickSurface::CreateSurf(&k, nullptr));
    case 4:
        return std::unique_ptr<BumpMap>(SteelPlateSurface::CreateSurf(&k, nullptr));
    default: {
        k.fValues[BumpMap::kSurfaceKind] = 5u;
        BumpMap* map = nullptr;
        BumpMap::fCreateMap(nullptr, &k, nullptr, &map);
        return std::unique_ptr<BumpMap>(map);
    }
    }
}

// Arguments: kind, resolution.
void GenerateSizes(benchmark::internal::Benchmark* b) {
    for (int64_t kind : {2, 3, 4, 5})
        for (int64_t resolution : {256, 1024})
            b->Args({kind, resolution});
    b->ArgNames({"kind", "res"})->Unit(benchmark::kMillisecond);
}

void BM_SurfaceGenerate(benchmark::State& state) {
    const int kind = int(state.range(0));
    StoredKeyFrame k = Defaults(float(state.range(1)));
    int64_t cells = 0;
    for (auto _ : state) {
        std::unique_ptr<BumpMap> map = Make(k, kind);
        cells = int64_t(map->Width()) * map->Height();
        benchmark::DoNotOptimize(map.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * cells);
}
BENCHMARK(BM_SurfaceGenerate)->Apply(GenerateSizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_LIBNOISE)
// The rock's generation beside libnoise's Perlin over the same cells at
// the same octave count (Bump Detail 50: five octaves).
void BM_PeerRockBesideLibnoisePerlin(benchmark::State& state) {
    const int resolution = int(state.range(0));
    StoredKeyFrame k = Defaults(float(resolution));
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(5);
    perlin.SetPersistence(0.66);
    std::vector<float> heights(size_t(resolution + 1) * size_t(resolution));
    peerbench::Beside(
        state,
        [&] {
            std::unique_ptr<RockSurface> rock(RockSurface::CreateSurf(&k, nullptr));
            benchmark::DoNotOptimize(rock.get());
        },
        [&] {
            const double step = 8.0 / resolution;
            for (int r = 0; r <= resolution; ++r)
                for (int c = 0; c < resolution; ++c)
                    heights[size_t(r) * size_t(resolution) + size_t(c)] =
                        float(perlin.GetValue(c * step, r * step, 5.236));
            benchmark::DoNotOptimize(heights.data());
        });
}
BENCHMARK(BM_PeerRockBesideLibnoisePerlin)
    ->Arg(256)
    ->Arg(1024)
    ->ArgName("res")
    ->Unit(benchmark::kMillisecond);
#endif

// Arguments: kind, width, height.
void RenderSizes(benchmark::internal::Benchmark* b) {
    for (int64_t kind : {2, 4}) {
        b->Args({kind, 1920, 1080});
        b->Args({kind, 3840, 2160});
    }
    b->ArgNames({"kind", "w", "h"})->Unit(benchmark::kMillisecond);
}

void BM_SurfaceRender(benchmark::State& state) {
    const int kind = int(state.range(0));
    const SInt32 width = SInt32(state.range(1)), height = SInt32(state.range(2));
    StoredKeyFrame k = Defaults(256.0f);
    PixWorld destination(width, height);
    for (auto _ : state) {
        // The render changes the surface's scale in place: one surface per
        // render, as the effects make it.
        state.PauseTiming();
        std::unique_ptr<BumpMap> map = Make(k, kind);
        state.ResumeTiming();
        map->Render(destination);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_SurfaceRender)->Apply(RenderSizes);

} // namespace
