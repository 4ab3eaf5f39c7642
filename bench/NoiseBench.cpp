// The gradient noise per sample, its fractal sums, and the noise renderer
// into frame-sized maps, serial and banded on the host's queue. A plain
// Perlin noise written here (Perlin's 2002 reference form over a
// permutation of its own) is the yardstick of one sample; with the peers
// switched on, libnoise's Perlin, Billow and RidgedMulti run beside them,
// per sample and over whole frames.
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/Float32Map.h"
#include "render/noise/GradientNoise.h"
#include "render/noise/ProcNoiseRenderer.h"

#include <benchmark/benchmark.h>
#ifdef ZKT_BENCH_LIBNOISE
#include <libnoise/noise.h>

#include <vector>
#endif

#include <cmath>
#include <numeric>
#include <random>

using namespace zkt;

namespace {

// Perlin's improved noise, as he published it.
class PlainPerlin {
public:
    // The shuffle has a fixed seed, so repeated runs hash through the same table. The second half
    // of p repeats the first, which lets Noise add a coordinate to a table value without wrapping
    // again: the largest index it forms is 255 + 255 + 1 = 511.
    PlainPerlin() {
        std::iota(p, p + 256, 0);
        std::shuffle(p, p + 256, std::mt19937(1));
        for (int i = 0; i < 256; ++i)
            p[256 + i] = p[i];
    }
    float Noise(float x, float y, float z) const {
        // The mask wraps the lattice every 256 cells and also holds for negative input: x = -0.25
        // floors to -1, which becomes cell 255.
        const int X = int(std::floor(x)) & 255, Y = int(std::floor(y)) & 255,
                  Z = int(std::floor(z)) & 255;
        // The cell indices must be taken before this step, since from here x, y and z keep only
        // their position inside the cell, 0.75 for x = -0.25.
        x -= std::floor(x);
        y -= std::floor(y);
        z -= std::floor(z);
        const float u = Fade(x), v = Fade(y), w = Fade(z);
        // Hashing is chained, x into y into z. The first letter picks the near (A) or far (B) side
        // in x, the second the side in y, and the far side in z is reached below by adding 1.
        const int A = p[X] + Y, AA = p[A] + Z, AB = p[A + 1] + Z, B = p[X + 1] + Y, BA = p[B] + Z,
                  BB = p[B + 1] + Z;
        // Each corner's gradient is applied to the offset from that corner, hence the - 1 on far
        // sides. The eight results are blended along x, then y, then z.
        return Lerp(
            w,
            Lerp(v, Lerp(u, Grad(p[AA], x, y, z), Grad(p[BA], x - 1, y, z)),
                 Lerp(u, Grad(p[AB], x, y - 1, z), Grad(p[BB], x - 1, y - 1, z))),
            Lerp(v, Lerp(u, Grad(p[AA + 1], x, y, z - 1), Grad(p[BA + 1], x - 1, y, z - 1)),
                 Lerp(u, Grad(p[AB + 1], x, y - 1, z - 1), Grad(p[BB + 1], x - 1, y - 1, z - 1))));
    }

private:
    // Maps 0 to 0, 0.5 to 0.5 and 1 to 1, with zero first and second derivatives at both ends, so
    // neighbouring cells join without a visible seam.
    static float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static float Lerp(float t, float a, float b) { return a + t * (b - a); }
    static float Grad(int hash, float x, float y, float z) {
        const int h = hash & 15;
        // Sixteen hash values share twelve edge directions, so four repeat: h = 12 gives y + x,
        // the same as h = 0, and h = 13 gives z - y, the same as h = 9.
        const float u = h < 8 ? x : y, v = h < 4 ? y : h == 12 || h == 14 ? x : z;
        return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
    }
    int p[512];
};

constexpr int kSamples = 4096;

template <class F> void PerSample(benchmark::State& state, F f) {
    // Done before the timed loop, so building the tables is not counted.
    InitNoiseTables();
    float sink = 0;
    for (auto _ : state) {
        // Restarting x makes every iteration walk the same path, from about 0.12 to 71 in x, with
        // z fixed.
        float x = 0.1234f;
        for (int i = 0; i < kSamples; ++i, x += 0.0173f)
            sink += f(x, 0.5f * x + 3.3f, 1.7f);
        // The sum is handed over as used, otherwise the calls to f could be dropped as dead code.
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void BM_Noise3(benchmark::State& state) {
    PerSample(state, [](float x, float y, float z) { return Noise3(x, y, z); });
}
BENCHMARK(BM_Noise3);

void BM_PlainPerlinYardstick(benchmark::State& state) {
    // Static, so the table is built once outside the timed loop, and the lambda can use it without
    // a capture.
    static const PlainPerlin perlin;
    PerSample(state, [](float x, float y, float z) { return perlin.Noise(x, y, z); });
}
BENCHMARK(BM_PlainPerlinYardstick);

void BM_fBm(benchmark::State& state) {
    const float octaves = float(state.range(0));
    PerSample(state,
              [octaves](float x, float y, float z) { return fBm(x, y, z, 0.5f, 2.0f, octaves); });
}
BENCHMARK(BM_fBm)->Arg(4)->Arg(8);

void BM_Turbulence(benchmark::State& state) {
    const float octaves = float(state.range(0));
    PerSample(state, [octaves](float x, float y, float z) {
        return Turbulence(x, y, z, 0.5f, 2.0f, octaves);
    });
}
BENCHMARK(BM_Turbulence)->Arg(4)->Arg(8);

void BM_MultiFractal(benchmark::State& state) {
    const float octaves = float(state.range(0));
    PerSample(state, [octaves](float x, float y, float z) {
        return MultiFractal(x, y, z, 0.5f, 2.0f, octaves, 1.5f);
    });
}
BENCHMARK(BM_MultiFractal)->Arg(4)->Arg(8);

// Frame width, height, octaves; the host's queue when there is one.
void FrameSizes(benchmark::internal::Benchmark* b) {
    // Three octave counts at two sizes make six cases. Wall time is reported because work done on
    // other threads would not show in the main thread's CPU time.
    for (int64_t octaves : {1, 4, 8})
        b->Args({1920, 1080, octaves})->Args({3840, 2160, octaves});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_ProcNoiseRendererFloatMap(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    ProcNoiseDataBlock block;
    block.octaves = UInt32(state.range(2));
    ProcNoiseRenderer renderer(&host, nullptr, block);
    // The map takes height before width, the reverse of the benchmark's arguments.
    Float32Map map(height, width, 0, 0, false, false);
    for (auto _ : state) {
        renderer.RenderToFloatMap(&map);
        // Makes the map's contents count as read, so the writes of each pass must really happen.
        benchmark::ClobberMemory();
    }
    // The product is widened first: at 3840 x 2160 it passes the 32-bit signed range after 259
    // iterations.
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_ProcNoiseRendererFloatMap)->Apply(FrameSizes);

void BM_ProcNoiseRendererProcessMap(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    ProcNoiseDataBlock block;
    block.octaves = UInt32(state.range(2));
    block.mode = ProcNoiseDataBlock::kTurbulent;
    ProcNoiseRenderer renderer(&host, nullptr, block);
    ChannelProcessMap map(height, width, false, true);
    for (auto _ : state) {
        renderer.RenderToProcessMap(&map);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_ProcNoiseRendererProcessMap)->Apply(FrameSizes);

#ifdef ZKT_BENCH_LIBNOISE
// One libnoise module per sample at the given octave count.
template <class Module> void LibnoiseSample(benchmark::State& state) {
    // Built and configured once, so the loop pays only for GetValue.
    Module module;
    module.SetOctaveCount(int(state.range(0)));
    PerSample(state,
              [&module](float x, float y, float z) { return float(module.GetValue(x, y, z)); });
}
BENCHMARK_TEMPLATE(LibnoiseSample, noise::module::Perlin)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK_TEMPLATE(LibnoiseSample, noise::module::Billow)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK_TEMPLATE(LibnoiseSample, noise::module::RidgedMulti)->Arg(1)->Arg(4)->Arg(8);

// libnoise's Perlin over a whole frame, one thread, beside the renderer.
void BM_LibnoisePerlinFrame(benchmark::State& state) {
    const int64_t width = state.range(0), height = state.range(1);
    noise::module::Perlin module;
    module.SetOctaveCount(int(state.range(2)));
    std::vector<float> frame(size_t(width * height));
    for (auto _ : state) {
        // One noise cell spans 64 pixels, so a 1920-pixel row crosses 30 cells. The frame is
        // filled row by row.
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width; ++x)
                frame[size_t(y * width + x)] =
                    float(module.GetValue(double(x) / 64.0, double(y) / 64.0, 0.5));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_LibnoisePerlinFrame)->Apply(FrameSizes);
#endif

} // namespace
