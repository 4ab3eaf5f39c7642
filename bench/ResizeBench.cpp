// Frame resizes as the shell and the layer effects ask for them, by the
// aspect resampler and by the polygon resampler, on one processor and on
// the machine's queue.
#include "render/resampling/ResizePixMap.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zkt;

namespace {

void Fill(const PixWorld& w) {
    UInt32 seed = 1;
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* row = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = EnginePixel(EngineChannel((seed >> 8) % (kEngineChannelMax + 1)),
                                 EngineChannel((seed >> 12) & 0xff),
                                 EngineChannel((seed >> 16) & 0xff), EngineChannel(seed >> 24));
        }
    }
}

// Arguments: source width, height, destination width, height, opaque,
// second flag, processors (0: the machine's).
void BM_Resize(benchmark::State& state) {
    const SInt32 sw = SInt32(state.range(0)), sh = SInt32(state.range(1));
    const SInt32 dw = SInt32(state.range(2)), dh = SInt32(state.range(3));
    const bool opaque = state.range(4) != 0, second = state.range(5) != 0;
    std::unique_ptr<ScopedProcessorCount> pin;
    if (state.range(6) > 0)
        pin.reset(new ScopedProcessorCount(int(state.range(6))));
    TestHost host;
    PixWorld src(sw, sh), dst(dw, dh);
    Fill(src);
    for (auto _ : state) {
        ResizePixMap(&host, src, dst, opaque, second);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * dw * dh);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int cpus : {1, 4}) {
        // Aspect resampler: width changes, half height, half both.
        b->Args({1920, 1080, 1440, 1080, 0, 0, cpus});
        b->Args({1920, 1080, 2560, 1080, 0, 0, cpus});
        b->Args({3840, 2160, 2880, 2160, 1, 0, cpus});
        b->Args({1920, 1080, 1920, 540, 0, 0, cpus});
        b->Args({3840, 2160, 1920, 1080, 0, 0, cpus});
        // Polygon resampler: footprint average, with alpha, opaque.
        b->Args({1920, 1080, 1280, 720, 0, 0, cpus});
        b->Args({1920, 1080, 1280, 720, 0, 1, cpus});
        b->Args({1920, 1080, 1280, 720, 1, 1, cpus});
        b->Args({3840, 2160, 1280, 720, 0, 0, cpus});
        b->Args({1920, 1080, 3840, 2160, 0, 0, cpus});
        b->Args({3840, 2160, 1920, 1080, 0, 1, cpus});
    }
    b->ArgNames({"sw", "sh", "dw", "dh", "opaque", "second", "cpus"});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_Resize)->Apply(Sizes);

} // namespace
