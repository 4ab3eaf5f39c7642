// Whole frames through the per-line runs, row by row as renderers walk them.
#include "image/PixWorld.h"
#include "image/PixelRuns.h"

#include <benchmark/benchmark.h>

using namespace zkt;

namespace {

// Each benchmark here runs at both sizes; range(0) is the width and range(1) the height.
void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

// Counts one frame of pixels per iteration, even for the copy and the multiply, which touch two.
// With 4-byte pixels a 1920 by 1080 frame counts as 8,294,400 bytes. The widening to 64 bits comes
// first so that the product over many iterations does not overflow.
void SetFrameCounters(benchmark::State& state, SInt32 width, SInt32 height) {
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height *
                            int64_t(sizeof(EnginePixel)));
}

void BM_FillFrame(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld world(width, height);
    for (auto _ : state) {
        // The cursor is taken afresh for each frame, since the loop below leaves it one row past
        // the end. Stepping it finds each row's start without assuming that rows are packed.
        PixLine line = world.Line(0);
        for (SInt32 row = 0; row < height; ++row, ++line)
            FillPixels(line.Start(), EnginePixel::Controls, width);
        // Every pass writes the same values, so without this barrier the compiler could treat the
        // earlier stores as dead.
        benchmark::ClobberMemory();
    }
    SetFrameCounters(state, width, height);
}
BENCHMARK(BM_FillFrame)->Apply(FrameSize);

void BM_CopyFrame(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height), dst(width, height);
    for (auto _ : state) {
        // Both cursors step together, so a row is copied to the row of the same index even if the
        // two frames differ in stride.
        PixLine in = src.Line(0), out = dst.Line(0);
        for (SInt32 row = 0; row < height; ++row, ++in, ++out)
            CopyPixels(in.Start(), out.Start(), width);
        benchmark::ClobberMemory();
    }
    SetFrameCounters(state, width, height);
}
BENCHMARK(BM_CopyFrame)->Apply(FrameSize);

void BM_MultiplyAlphaFrame(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld mask(width, height), dst(width, height);
    for (auto _ : state) {
        // The mask is the first argument of the run and the destination the second, which is
        // updated in place.
        PixLine m = mask.Line(0), out = dst.Line(0);
        for (SInt32 row = 0; row < height; ++row, ++m, ++out)
            MultiplyAlphaRun(m.Start(), out.Start(), width);
        benchmark::ClobberMemory();
    }
    SetFrameCounters(state, width, height);
}
BENCHMARK(BM_MultiplyAlphaFrame)->Apply(FrameSize);

} // namespace
