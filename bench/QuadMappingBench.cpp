// A frame mapped onto quadrilaterals of a frame, with area sampling and
// with nearest pixels, on one processor and on the machine's queue.
#include "image/PolygonDistorter.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zkt;

namespace {

// Arguments: frame width, height, shape (0 the whole frame, 1 a turned
// quadrilateral inside it, 2 a half-size trapezoid), mode (1 nearest,
// 2 area), processors (0: the machine's).
void BM_QuadMapping(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const SInt16 mode = SInt16(state.range(3));
    std::unique_ptr<ScopedProcessorCount> pin;
    if (state.range(4) > 0)
        pin.reset(new ScopedProcessorCount(int(state.range(4))));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    src.Fill(EnginePixel(EngineChannel(kEngineChannelMax), 10, 200, 30));
    const float fw = float(w), fh = float(h);
    const Vector2 source[4] = {Vector2(0, 0), Vector2(fw, 0), Vector2(fw, fh), Vector2(0, fh)};
    const Vector2 shapes[3][4] = {
        {Vector2(0, 0), Vector2(fw, 0), Vector2(fw, fh), Vector2(0, fh)},
        {Vector2(0.3f * fw, 0.02f * fh), Vector2(0.98f * fw, 0.3f * fh),
         Vector2(0.7f * fw, 0.98f * fh), Vector2(0.02f * fw, 0.7f * fh)},
        {Vector2(0.35f * fw, 0.25f * fh), Vector2(0.65f * fw, 0.25f * fh),
         Vector2(0.75f * fw, 0.75f * fh), Vector2(0.25f * fw, 0.75f * fh)},
    };
    const Vector2* dest = shapes[state.range(2)];
    for (auto _ : state) {
        PolygonDistorter(&host, src, dst, source, dest, float(kEngineChannelMax), 1, 0, 0,
                         EnginePixel::Black, nullptr, nullptr, mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void Shapes(benchmark::internal::Benchmark* b) {
    for (int cpus : {1, 0})
        for (int shape : {0, 1, 2})
            for (int mode : {2, 1}) {
                b->Args({1920, 1080, shape, mode, cpus});
                b->Args({3840, 2160, shape, mode, cpus});
            }
    b->ArgNames({"w", "h", "shape", "mode", "cpus"});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_QuadMapping)->Apply(Shapes);

} // namespace
