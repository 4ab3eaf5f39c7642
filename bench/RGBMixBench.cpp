// The layer mixer over whole frames: RGBMix::Render in one blend mode, a
// cross-fade of two, through the brightness and contrast tables, and with
// the per-pixel mix back from the background's alpha. pixman's blend
// operators over the same frame sizes are the peers of ApplyPixelLineBench.
#include "image/PixWorld.h"
#include "image/RGBMix.h"

#include <benchmark/benchmark.h>

using namespace zkt;

namespace {

using Channel = EngineChannel;

void FrameSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

// Translucent and opaque pixels in varied colours.
void Ramp(const PixWorld& w, int seed) {
    constexpr SInt32 range = kEngineChannelMax + 1;
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 v = (x * 7 + y * 3 + seed) % range;
            const SInt32 a = (x + seed) % 3 == 0 ? kEngineChannelMax : kEngineChannelMax - v / 2;
            p[x] = EnginePixel(Channel(a), Channel(v), Channel((v * 5) % range),
                               Channel(kEngineChannelMax - v));
        }
    }
}

void BM_RGBMixRender(benchmark::State& state, CompositeDataBlock d) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld bottom(width, height), top(width, height), dest(width, height);
    Ramp(bottom, 0);
    Ramp(top, 91);
    for (auto _ : state) {
        RGBMix mix(bottom, bottom, top, dest, d, 0, nullptr);
        mix.Render(nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 3 *
                            int64_t(sizeof(EnginePixel)));
}

CompositeDataBlock Settings(PixelApplyMode mode) {
    CompositeDataBlock d;
    d.fRedMix = d.fGreenMix = d.fBlueMix = d.fAlphaMix = 256;
    d.fMixApplyMode = mode;
    return d;
}

CompositeDataBlock TwoModes() {
    CompositeDataBlock d = Settings(ePixelApplyScreen);
    d.fMixToApplyMode = ePixelApplyMultiply;
    d.fApplyMix = 100;
    return d;
}

CompositeDataBlock Lookup() {
    CompositeDataBlock d = Settings(ePixelApplyScreen);
    d.fRedBrightness = 20.0f, d.fRedContrast = 30.0f;
    d.fGreenBrightness = 20.0f, d.fGreenContrast = 30.0f;
    d.fBlueBrightness = -10.0f, d.fBlueContrast = -40.0f;
    return d;
}

CompositeDataBlock MixBack() {
    CompositeDataBlock d = Settings(ePixelApplyScreen);
    d.fMixBackType = eMixBackFromAlpha;
    d.fMixBackMin = -64.0f, d.fMixBackMax = 200.0f;
    return d;
}

BENCHMARK_CAPTURE(BM_RGBMixRender, OneMode, Settings(ePixelApplyScreen))->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_RGBMixRender, TwoModes, TwoModes())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_RGBMixRender, Lookup, Lookup())->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_RGBMixRender, MixBack, MixBack())->Apply(FrameSizes);

} // namespace
