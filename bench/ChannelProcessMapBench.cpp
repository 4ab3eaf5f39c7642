// Mixing an effect's result back toward its source through a channel map,
// the step most renders end with, at HD and UHD sizes; the bytes counted
// are the source, the map and the destination read and written, for a
// comparison with a plain copy of the frame.
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

using namespace zkt;

namespace {

void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

void FillFrame(const PixWorld& w, UInt32 seed) {
    UInt32 state = seed;
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            state = state * 1103515245u + 12345u;
            const SInt32 v = SInt32((state >> 8) % UInt32(kEngineChannelMax + 1));
            p[x] = EnginePixel(EngineChannel(kEngineChannelMax), EngineChannel(v),
                               EngineChannel(kEngineChannelMax - v), EngineChannel(v / 2));
        }
    }
}

void FillWeights(ChannelProcessMap& m) {
    UInt32 state = 3;
    for (SInt32 r = 0; r < m.Height(); ++r) {
        SInt32* p = m.MapLineStart(r);
        for (SInt32 c = 0; c < m.Width(); ++c) {
            state = state * 1103515245u + 12345u;
            p[c] = SInt32((state >> 8) % 1025u);
        }
    }
}

void RunMix(benchmark::State& state, SInt32 amount, bool normalize) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height), dst(width, height);
    FillFrame(src, 1);
    FillFrame(dst, 2);
    ChannelProcessMap map(height, width, false, true);
    FillWeights(map);
    for (auto _ : state) {
        if (normalize)
            map.MixPixMapsNormalize(src, dst, amount);
        else
            map.MixPixMaps(src, dst, amount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height *
                            int64_t(3 * sizeof(EnginePixel) + sizeof(SInt32)));
}

void BM_ChannelMixPixMaps(benchmark::State& state) {
    RunMix(state, 0, false);
}
BENCHMARK(BM_ChannelMixPixMaps)->Apply(FrameSize);

void BM_ChannelMixPixMapsAmount(benchmark::State& state) {
    RunMix(state, 100, false);
}
BENCHMARK(BM_ChannelMixPixMapsAmount)->Apply(FrameSize);

// Past the source: the clamped path.
void BM_ChannelMixPixMapsExtrapolated(benchmark::State& state) {
    RunMix(state, 2048, true);
}
BENCHMARK(BM_ChannelMixPixMapsExtrapolated)->Apply(FrameSize);

} // namespace
