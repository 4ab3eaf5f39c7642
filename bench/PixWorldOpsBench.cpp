// Whole-frame image operations that effects run every frame: fill, copy,
// depth conversion and composite over.
#include "image/PixWorld.h"
#include "platform/XIImageNative.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zkt;

namespace {

void FrameSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

void CountBytes(benchmark::State& state, SInt32 width, SInt32 height, int64_t bytesPerPixel) {
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * bytesPerPixel);
}

constexpr SInt32 kOtherDepth = ZKT_IS_16BIT ? 32 : 64;

// A frame whose alpha runs through every value, over a ramp of colours.
void Ramp(const PixWorld& w) {
    using Channel = decltype(EnginePixel::alpha);
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 a = (x + y) % (kEngineChannelMax + 1);
            p[x] = EnginePixel(Channel(a), Channel(x % kEngineChannelMax),
                               Channel(y % kEngineChannelMax), Channel(a / 2));
        }
    }
}

void BM_PixWorldFill(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld w(width, height);
    for (auto _ : state) {
        w.Fill(EnginePixel::Controls);
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height, sizeof(EnginePixel));
}
BENCHMARK(BM_PixWorldFill)->Apply(FrameSizes);

void BM_PixWorldCopyTo(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height), dst(width, height);
    Ramp(src);
    for (auto _ : state) {
        src.CopyTo(dst, nullptr);
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height, 2 * sizeof(EnginePixel));
}
BENCHMARK(BM_PixWorldCopyTo)->Apply(FrameSizes);

// Engine depth into the other depth (8 to 16 bits in the 8-bit build).
void BM_PixWorldDuplicateToOtherDepth(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height);
    PixWorld dst(static_cast<XIImageAlloc*>(new XIImageNative(kOtherDepth, width, height)));
    Ramp(src);
    for (auto _ : state) {
        dst.Duplicate(src);
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height, 12);
}
BENCHMARK(BM_PixWorldDuplicateToOtherDepth)->Apply(FrameSizes);

void BM_PixWorldDuplicateFromOtherDepth(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(static_cast<XIImageAlloc*>(new XIImageNative(kOtherDepth, width, height)));
    PixWorld dst(width, height);
    for (auto _ : state) {
        dst.Duplicate(src);
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height, 12);
}
BENCHMARK(BM_PixWorldDuplicateFromOtherDepth)->Apply(FrameSizes);

// The source, its alpha through every value, over a frame of one colour;
// the destination is refilled outside the timing.
void CompositeOver(benchmark::State& state, const EnginePixel& colour) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height), dst(width, height), background(width, height);
    Ramp(src);
    background.Fill(colour);
    for (auto _ : state) {
        state.PauseTiming();
        background.CopyTo(dst, nullptr);
        state.ResumeTiming();
        src.Composite(dst);
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height, 2 * sizeof(EnginePixel));
}

// Over an opaque frame, the usual end of an effect's render.
void BM_PixWorldCompositeOverOpaque(benchmark::State& state) {
    CompositeOver(state, EnginePixel::Controls);
}
BENCHMARK(BM_PixWorldCompositeOverOpaque)->Apply(FrameSizes);

// Over a translucent frame: the general over with its division.
void BM_PixWorldCompositeOverTranslucent(benchmark::State& state) {
    CompositeOver(state,
                  EnginePixel(decltype(EnginePixel::alpha)(kEngineChannelMax / 2), 10, 20, 30));
}
BENCHMARK(BM_PixWorldCompositeOverTranslucent)->Apply(FrameSizes);

// Through a mask whose alpha runs the other way, over a translucent frame:
// coverage from the mask and the source alpha together.
void BM_PixWorldCompositeThroughMask(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld src(width, height), dst(width, height), background(width, height), mask(width, height);
    Ramp(src);
    for (SInt32 y = 0; y < height; ++y) {
        EnginePixel* p = mask.LineStart(y);
        for (SInt32 x = 0; x < width; ++x)
            p[x].alpha = decltype(EnginePixel::alpha)(kEngineChannelMax -
                                                      (x + 2 * y) % (kEngineChannelMax + 1));
    }
    background.Fill(EnginePixel(decltype(EnginePixel::alpha)(kEngineChannelMax / 2), 10, 20, 30));
    for (auto _ : state) {
        state.PauseTiming();
        background.CopyTo(dst, nullptr);
        state.ResumeTiming();
        src.Composite(dst, &mask, src.Box(), dst.Box(), 256.0f, nullptr);
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height, 3 * sizeof(EnginePixel));
}
BENCHMARK(BM_PixWorldCompositeThroughMask)->Apply(FrameSizes);

} // namespace
