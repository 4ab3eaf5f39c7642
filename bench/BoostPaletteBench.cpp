// The boost blend of two whole frames in each boost mode, as the boost
// effect renders it (pixman's SCREEN and LIGHTEN operators over the same
// frames beside it when pixman is found), and the palette tool's views.
#include "image/Boost.h"
#include "image/PixWorld.h"
#include "image/RGBMix.h"
#include "render/filters/PaletteViews.h"

#include "BenchFrames.h"
#include "PeerBeside.h"

#include <benchmark/benchmark.h>

#include <vector>

#if ZKT_BENCH_PIXMAN
#include <pixman.h>
#endif

using namespace zkt;

namespace {

using benchframes::FrameSizes;
using benchframes::Pattern;

// Times boost blends of two patterned frames, then the drawing of palette views. Block gives every
// boost run the same weights and exponent, so the runs at one size differ in mode alone. Where
// pixman is built in, the boost and a pixman operator go to peerbench::Beside together; otherwise
// a plain loop times the boost. The palette runs exist in 8-bit builds and need no source frame,
// just settings and a destination.
BoostDataBlock Block(BoostMode mode) {
    BoostDataBlock b;
    b.fBoostMode = mode;
    b.fExponent = 0.2f;
    b.fBiasMinWeight = 19;
    b.fBoostMix = 200;
    b.fMixBack = 64;
    return b;
}

struct Frames {
    PixWorld source, layer, dest;
    Frames(SInt32 width, SInt32 height)
        : source(width, height), layer(width, height), dest(width, height) {
        Pattern(source, 0);
        Pattern(layer, 77);
    }
    // Each call builds a new RGBMix, so set-up is included. The mix is given the block's address,
    // so the caller's block must live through Render.
    void Boost(const BoostDataBlock& block) {
        RGBMix mix(source, layer, dest, &block);
        mix.Render(nullptr);
        benchmark::ClobberMemory();
    }
};

#if ZKT_BENCH_PIXMAN
struct PixmanFrames {
    std::vector<uint32_t> srcBits, dstBits;
    pixman_image_t* src;
    pixman_image_t* dst;
    int width, height;
    // Both frames are one solid opaque colour. LIGHTEN keeps the larger channel, so 0xFFC06020
    // onto 0xFF406080 leaves 0xFFC06080, and repeating it changes nothing more.
    PixmanFrames(int w, int h)
        : srcBits(size_t(w) * size_t(h), 0xFFC06020u), dstBits(size_t(w) * size_t(h), 0xFF406080u),
          width(w), height(h) {
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, srcBits.data(), w * 4);
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dstBits.data(), w * 4);
    }
    // This body runs before the vectors are destroyed, so the images are released while the pixels
    // they point to still exist.
    ~PixmanFrames() {
        pixman_image_unref(src);
        pixman_image_unref(dst);
    }
    void Blend(pixman_op_t op) {
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
    }
};
#endif

void BM_BoostBlend(benchmark::State& state, BoostMode mode) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    Frames f(width, height);
    const BoostDataBlock block = Block(mode);
#if ZKT_BENCH_PIXMAN
    PixmanFrames peer(width, height);
    // SCREEN goes with the negative equal-power mode; the other four modes registered below, off
    // included, get LIGHTEN.
    const pixman_op_t op =
        mode == eBoostModeEqualPowerNegative ? PIXMAN_OP_SCREEN : PIXMAN_OP_LIGHTEN;
    // Both callables hold references to the locals f, block and peer, so they must not be kept
    // beyond this function.
    peerbench::Beside(
        state, [&] { f.Boost(block); }, [&] { peer.Blend(op); });
#else
    for (auto _ : state)
        f.Boost(block);
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK_CAPTURE(BM_BoostBlend, Exponential, eBoostModeExponential)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_BoostBlend, EqualPowerPos, eBoostModeEqualPowerPositve)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_BoostBlend, EqualPowerNeg, eBoostModeEqualPowerNegative)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_BoostBlend, Bias, eBoostModeBias)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_BoostBlend, HalfMix, eBoostModeOff)->Apply(FrameSizes);

#if !ZKT_IS_16BIT
void BM_PaletteView(benchmark::State& state, SInt32 view) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld dest(width, height);
    PaletteSettings settings;
    settings.view = view;
    settings.hue = 40;
    settings.tweaks[0] = 30, settings.tweaks[1] = 20, settings.tweaks[2] = -10;
    // The colours count in base 3 with steps of 85: number 14 has the digits 2, 1, 1 and becomes
    // 170, 85, 85. They repeat after 27.
    for (int i = 0; i < kPaletteColours; ++i)
        settings.colours[i] =
            Pix32(UInt8((i % 3) * 85), UInt8(((i / 3) % 3) * 85), UInt8(((i / 9) % 3) * 85));
    for (auto _ : state) {
        DrawPaletteView(settings, width, height, dest);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK_CAPTURE(BM_PaletteView, ColorPicker, ePaletteColorPicker)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PaletteView, Swatches, ePaletteSwatches)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PaletteView, TweakSwatches, ePaletteTweakSwatches)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PaletteView, VaryHueSat, ePaletteVaryHueSat)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PaletteView, VaryRedGreen, ePaletteVaryRedGreen)->Apply(FrameSizes);
// The view is a plain number, so this relies on the value 4 after ePaletteVaryColor1 being a view
// too.
BENCHMARK_CAPTURE(BM_PaletteView, VaryColor, ePaletteVaryColor1 + 4)->Apply(FrameSizes);
#endif

} // namespace
