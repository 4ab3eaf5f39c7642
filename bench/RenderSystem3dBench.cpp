// An off-screen OpenGL frame: Begin, clear and End with its read-back into
// the world, beside a memcpy of the same bytes, the floor of the read-back.
#include "ZktConfig.h"

#if ZKT_BPC == 8

#include "platform/XGWorld.h"
#include "rs3d/RenderSystem3d.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace zkt;

namespace {

void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void SetBytes(benchmark::State& state, SInt32 width, SInt32 height) {
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}

void BM_OffScreenReadBack(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    RenderSystem3d::Initialize(3, nullptr);
    XGWorld world(width, height);
    for (auto _ : state) {
        RenderSystem3d::Begin(world, false, true);
        RenderSystem3d::ClearBuffer(RenderSystem3d::fColorBuffer);
        RenderSystem3d::End(true);
        benchmark::ClobberMemory();
    }
    RenderSystem3d::Clear();
    SetBytes(state, width, height);
}
BENCHMARK(BM_OffScreenReadBack)->Apply(FrameSize);

void BM_OffScreenReadBackMemcpy(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_OffScreenReadBackMemcpy)->Apply(FrameSize);

} // namespace

#endif
