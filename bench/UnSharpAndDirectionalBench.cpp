// The unsharp mask and a directional line blur over a 1920 x 1080 frame on
// four processors. The unsharp mask's box passes cost the same at every
// deviation; the directional blur's two-dimensional pass grows with the
// line's length.
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/filters/DirectionalBlur.h"
#include "render/filters/UnSharpMask.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

using namespace zkt;

namespace {

// Full weight at either channel depth; the mask is given half of it, 0x4000 or 128.
constexpr SInt32 kWeight = ZKT_IS_16BIT ? 0x8000 : 256;

std::unique_ptr<TestHost> FourProcessorHost() {
    // Must precede the host's construction for the host to see four processors. The last argument
    // replaces a value already in the environment, and the setting outlasts this function.
    setenv("ZKT_CPUS", "4", 1);
    return std::make_unique<TestHost>();
}

void FillNoise(const PixWorld& w) {
    // A fixed seed, so repeated runs blur the same noise; alpha is random too.
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> value(0, kEngineChannelMax);
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            *w.PixelPtr(y, x) = EnginePixel(EngineChannel(value(gen)), EngineChannel(value(gen)),
                                            EngineChannel(value(gen)), EngineChannel(value(gen)));
}

void BM_UnSharpMask(benchmark::State& state) {
    auto host = FourProcessorHost();
    PixWorld src(1920, 1080), dst(1920, 1080);
    FillNoise(src);
    const float sigma = float(state.range(0));
    for (auto _ : state) {
        // Constructed inside the loop, so the setup for each deviation counts towards the time.
        UnSharpMask mask(host.get(), src, dst, sigma, sigma, false, src.Box(), kEngineChannelMax,
                         kWeight / 2, eUnSharpChoosersScaleAmount, nullptr, 0);
        mask.Render();
        benchmark::DoNotOptimize(dst.LineStart(0));
    }
}
// The deviation grows fourfold at each step, which would expose a cost that rises with it. Real
// time is reported because the main thread's CPU time would miss work done on other threads.
BENCHMARK(BM_UnSharpMask)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DirectionalBlur(benchmark::State& state) {
    auto host = FourProcessorHost();
    PixWorld src(1920, 1080), dst(1920, 1080);
    FillNoise(src);
    const float length = float(state.range(0));
    for (auto _ : state) {
        // Only the length varies between runs; the angle stays at 30 degrees.
        DirectionalBlur blur(host.get(), src, dst, length, 30.0f, 0.0f, false, ePixelApplyNormal, 0,
                             false, src.Box(), 0.0f, 0.0f, eAlphaWeighted, 255.0f);
        if (!blur.IsValid())
            state.SkipWithError("not valid");
        benchmark::DoNotOptimize(blur.Render());
    }
}
BENCHMARK(BM_DirectionalBlur)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
