// A stepped row pass then column pass over frame-sized images, with kernels
// of eight levels at growing radii: the running step sums keep the time per
// pixel the same whatever the radius. Serial and in bands on four processors.
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/filters/OneDConvolution.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

using namespace zkt;

namespace {

void PassArgs(benchmark::internal::Benchmark* b) {
    for (int radius : {4, 32, 128, 512}) {
        b->Args({1920, 1080, radius});
        b->Args({3840, 2160, radius});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Eight levels falling from the centre: eight steps at any radius.
void EightLevels(ConvolutionKernel& k, SInt32 radius) {
    const SInt32 extent = radius + 1;
    for (SInt32 d = 0; d < extent; ++d) {
        const SInt32 w = 8 - (8 * d) / extent;
        k.elements[extent - 1 - d] = w;
        k.elements[extent - 1 + d] = w;
    }
    k.length = 2 * extent - 1;
    k.extent = extent;
    k.symmetric = 1;
    k.ComputeDerivedValues();
}

void RunPasses(benchmark::State& state, int processors) {
    setenv("ZKT_CPUS", std::to_string(processors).c_str(), 1);
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height), work(width, height), dst(width, height);
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> value(0, kEngineChannelMax);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            *src.PixelPtr(y, x) = EnginePixel(EngineChannel(value(gen)), EngineChannel(value(gen)),
                                              EngineChannel(value(gen)), EngineChannel(value(gen)));
    ConvolutionKernel kernel;
    EightLevels(kernel, SInt32(state.range(2)));
    auto host = std::make_unique<TestHost>();
    ShortRect area;
    area.top = 0;
    area.left = 0;
    area.bottom = SInt16(height);
    area.right = SInt16(width);
    SteppedConvolution pass(host.get(), kernel, area, eAlphaWeighted, 0, 0, 0, 0.0f, 0);
    for (auto _ : state) {
        pass.ConvolveImageRows(src, work, 0);
        pass.ConvolveImageColumns(work, dst, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void BM_SteppedConvolutionSerial(benchmark::State& state) {
    RunPasses(state, 1);
}
BENCHMARK(BM_SteppedConvolutionSerial)->Apply(PassArgs);

void BM_SteppedConvolutionBands4(benchmark::State& state) {
    RunPasses(state, 4);
}
BENCHMARK(BM_SteppedConvolutionBands4)->Apply(PassArgs);

} // namespace
