// The fire generator over whole frames, free and on a layer, with and
// without smoke. With the peers switched on, libnoise's turbulence over the
// same frame runs beside the free fire, at the flame sum's octave count.
#include "image/PixWorld.h"
#include "render/noise/GradientNoise.h"
#include "render/procedural/Fire.h"

#include <benchmark/benchmark.h>
#ifdef ZKT_BENCH_LIBNOISE
#include "PeerBeside.h"

#include <libnoise/noise.h>

#include <vector>
#endif

using namespace zkt;

namespace {

constexpr float kDetail = 0.5f; // 3.05 octaves: four noise calls per sample

// Both benchmarks below take their flame from here, so a changed value moves the plain timings and
// the comparison together.
void Configure(Fire& f, bool layer, bool smoke) {
    f.SetAppearanceType(kFireAndSmoke);
    f.SetFireType(kFireTypeNoise);
    f.SetFireColorType(kFireColorFire);
    f.SetLayerBoolean(layer);
    f.SetFlickerRate(1.0f);
    f.SetXTextureScale(1.0f), f.SetYTextureScale(1.0f);
    f.SetXSmokeTextureScale(1.0f), f.SetYSmokeTextureScale(1.0f);
    f.SetXScale(1.0f), f.SetYScale(1.0f);
    f.SetWidth(0.2f), f.SetHeight(0.3f), f.SetBottom(0.2f);
    // Smoke is switched by its amount alone: the appearance stays fire and smoke in both cases,
    // and a smokiness of 0 marks the run without it.
    f.SetSmokiness(smoke ? 0.5f : 0.0f), f.SetSmokeAngle(20), f.SetSmokeOpacity(0.6f);
    f.SetPosition(0.5f, 0.6f);
    f.SetDirection(0), f.SetSpeed(1.0f), f.SetOpacity(0.9f);
    f.SetCurrentTime(12), f.SetTimeScale(24);
    f.SetWind(0.2f), f.SetWindVariance(0.5f);
    f.SetHeightCutOff(0.2f), f.SetBottomCutOff(0.1f), f.SetEdgeSoft(0.3f);
    f.SetWiggle(0.2f), f.SetWiggleFreq(1.0f), f.SetDetail(kDetail);
    f.SetFireStrength(0.2f), f.SetBias(0.5f), f.SetGain(0.5f);
    f.SetColor(0, Pix32(255, 90, 90, 90));
}

// A layer with an opaque disc in its lower middle.
PixWorld DiscLayer(int width, int height) {
    PixWorld layer(width, height);
    // At 1920 x 1080 the centre is (960, 720) and the radius 216, so the disc covers rows 504 to
    // 936 and lies wholly inside the frame.
    const int cx = width / 2, cy = height * 2 / 3, r = height / 5;
    for (int y = 0; y < height; ++y) {
        EnginePixel* line = layer.LineStart(y);
        // The null test sits in the loop condition, so a row without storage is skipped rather
        // than written.
        for (int x = 0; line && x < width; ++x) {
            const bool in = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
            line[x] = in ? EnginePixel(Pix32(255, 120, 80, 40)) : EnginePixel(Pix32(0, 0, 0, 0));
        }
    }
    return layer;
}

// Two sizes for each pairing of layer and smoke, eight runs in all; the argument order must match
// the range indices BM_FireRender reads.
void FireSizes(benchmark::internal::Benchmark* b) {
    for (int layer = 0; layer < 2; ++layer)
        for (int smoke = 0; smoke < 2; ++smoke) {
            b->Args({1920, 1080, layer, smoke});
            b->Args({3840, 2160, layer, smoke});
        }
    b->ArgNames({"w", "h", "layer", "smoke"})->Unit(benchmark::kMillisecond);
}

void BM_FireRender(benchmark::State& state) {
    // The tables are filled ahead of the loop, which keeps their cost out of the timing.
    InitNoiseTables();
    const int width = int(state.range(0)), height = int(state.range(1));
    const bool layer = state.range(2) != 0, smoke = state.range(3) != 0;
    PixWorld source, destination(width, height);
    // Drawn once before timing; the free fire gets an empty world instead.
    const PixWorld layerWorld = layer ? DiscLayer(width, height) : PixWorld();
    for (auto _ : state) {
        // A new generator each pass, so construction and the setters are timed with the render.
        Fire fire;
        Configure(fire, layer, smoke);
        fire.Render(source, destination, layerWorld, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_FireRender)->Apply(FireSizes);

#ifdef ZKT_BENCH_LIBNOISE
// The free fire beside libnoise's turbulence of a Perlin source over the
// same frame, both at the flame sum's octave count.
void BM_FireBesideLibnoiseTurbulence(benchmark::State& state) {
    InitNoiseTables();
    const int width = int(state.range(0)), height = int(state.range(1));
    // With detail 0.5 the sum is 5.9 * 0.5 + 0.1 = 3.05, cut to 3, and the added one covers the
    // fractional octave: 4.
    const int octaves = int(5.9f * kDetail + 0.1f) + 1;
    PixWorld source, layer, destination(width, height);
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(octaves);
    noise::module::Turbulence turbulence;
    // The module keeps a reference to its source, so perlin has to outlive turbulence.
    turbulence.SetSourceModule(0, perlin);
    // Roughness is the octave count of the three Perlin modules that displace the point, so one
    // GetValue sums 4 x 4 = 16 octaves, source included.
    turbulence.SetRoughness(octaves);
    std::vector<float> frame(size_t(width) * size_t(height));
    peerbench::Beside(
        state,
        [&] {
            Fire fire;
            Configure(fire, false, false);
            fire.Render(source, destination, layer, 0);
        },
        [&] {
            // Both coordinates are divided by the height, which keeps the noise unstretched: at
            // 1920 x 1080 x runs to about 1.78 and y to 1.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    frame[size_t(y) * size_t(width) + size_t(x)] =
                        float(turbulence.GetValue(double(x) / height, double(y) / height, 0.5));
        });
}
BENCHMARK(BM_FireBesideLibnoiseTurbulence)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace
