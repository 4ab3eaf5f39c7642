// Pixel noise over HD and UHD frames beside a plain copy of the frame (the
// memory-speed floor), and the noise map the multi-shadow fills.
#include "BenchFrames.h"
#include "TestHost.h"
#include "render/noise/NoiseProcessMap.h"
#include "render/noise/PixelNoise.h"

#include <benchmark/benchmark.h>

using namespace zkt;

namespace {

// Sets no byte or item counter, as the noise benchmarks below set none either; compare them by
// time per iteration at the same frame size.
void BM_FrameCopy(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld source(w, h), dest(w, h);
    benchframes::Pattern(source, 1);
    for (auto _ : state) {
        source.CopyTo(dest, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FrameCopy)->Apply(benchframes::FrameSizes);

// The registrations below vary only the lock flag and the density; the three amounts of 40 and the
// seed-like constants stay equal, so a difference in time comes from those two arguments.
void BM_PixelNoiseRGB(benchmark::State& state, bool locked, float density) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld source(w, h), dest(w, h);
    benchframes::Pattern(source, 1);
    // Built once outside the loop, so its construction is not timed. The height goes before the
    // width here, the reverse of PixWorld's order.
    PixelNoise noise(source, dest, density, 40, 40, 40, locked, true, 7, h, w, nullptr, 0,
                     kNoiseChooserBoth, 0, 0);
    for (auto _ : state) {
        noise.RenderRGB();
        benchmark::ClobberMemory();
    }
}
// The second macro argument becomes part of the reported name, as in BM_PixelNoiseRGB/Free; the
// values after it are passed on as locked and density.
BENCHMARK_CAPTURE(BM_PixelNoiseRGB, Free, false, 1.0f)->Apply(benchframes::FrameSizes);
BENCHMARK_CAPTURE(BM_PixelNoiseRGB, Locked, true, 1.0f)->Apply(benchframes::FrameSizes);
BENCHMARK_CAPTURE(BM_PixelNoiseRGB, HalfDensity, false, 0.5f)->Apply(benchframes::FrameSizes);

void BM_PixelNoiseAlpha(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld source(w, h), dest(w, h);
    benchframes::Pattern(source, 1);
    // This constructor takes a kNoiseAlpha mode where the RGB one takes its two flags. Height
    // again goes before width.
    PixelNoise noise(source, dest, 0.7f, 60, 0, kNoiseAlphaBothWays, 7, h, w, nullptr, 0,
                     kNoiseChooserBoth, 0, 0);
    for (auto _ : state) {
        noise.RenderAlpha();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PixelNoiseAlpha)->Apply(benchframes::FrameSizes);

void BM_NoiseMap(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    TestHost host;
    // The host carries the frame's own width and height, set before the map is given its address.
    host.fAspectX = float(w);
    host.fAspectY = float(h);
    // No pattern is drawn into this image, unlike the other benchmarks' sources; it is handed to
    // the map as created.
    const PixWorld image(w, h);
    NoiseProcessMapDataBlock block;
    block.density = 0.5f;
    block.seed = 3;
    block.signedValues = true;
    block.blurAmount = 2.0f;
    block.blurType = 5;
    // The settings block must be complete before this line. The map is then kept for the whole
    // run, so the loop times repeated MakeNoiseMap calls without the construction.
    NoiseProcessMap map(&host, block, image);
    for (auto _ : state) {
        map.MakeNoiseMap();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NoiseMap)->Apply(benchframes::FrameSizes);

} // namespace
