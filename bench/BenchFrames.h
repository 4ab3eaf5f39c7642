// Frame sizes and a test picture shared by the image benchmarks.
#pragma once

#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

namespace benchframes {

// HD and UHD, timed in milliseconds.
inline void FrameSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

// HD and UHD (arguments: width, height), timed in milliseconds of real time.
inline void FramesRealTime(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})
        ->Args({3840, 2160})
        ->ArgNames({"w", "h"})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// HD and UHD on one and on four processors (arguments: width, height,
// processors), timed in milliseconds of real time.
inline void FramesAndProcessors(benchmark::internal::Benchmark* b) {
    for (int64_t cpus : {1, 4}) {
        b->Args({1920, 1080, cpus});
        b->Args({3840, 2160, cpus});
    }
    b->ArgNames({"w", "h", "cpus"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Colours and alphas that run through their ranges.
inline void Pattern(const zkt::PixWorld& w, SInt32 seed) {
    using zkt::EngineChannel;
    using zkt::kEngineChannelMax;
    for (SInt32 y = 0; y < w.Height(); ++y) {
        zkt::EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 a = (x * 3 + y + seed) % (kEngineChannelMax + 1);
            p[x] = zkt::EnginePixel(EngineChannel(a), EngineChannel((x + seed) % kEngineChannelMax),
                                    EngineChannel((y * 2) % kEngineChannelMax),
                                    EngineChannel((x + y) % kEngineChannelMax));
        }
    }
}

} // namespace benchframes
