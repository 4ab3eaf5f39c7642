// The blend modes over whole frames: ApplyPixelLine line by line in its
// full-strength, opacity and weight forms, by mode family, and PixMapApply
// on its direct and layered paths. With peers, pixman's separable and
// non-separable blend operators over the same frame sizes (8-bit
// premultiplied a8r8g8b8 in both builds: pixman has no 16-bit blends).
#include "image/PixWorld.h"
#include "render/filters/PixMapApply.h"

#include <benchmark/benchmark.h>

#include <vector>

#if ZKT_BENCH_PIXMAN
#include <pixman.h>
#endif

using namespace zkt;

namespace {

using Channel = EngineChannel;

// Blends one synthetic frame onto another at HD and UHD and reports time and bytes per second. The
// line benchmarks take a mode and a height, rebuild the width from the height and walk the rows
// themselves; the PixMapApply ones take width and height and leave the rows to the object. Both
// frames are filled once, before the timed loop, so a blend that writes into its base hands its
// result on to the next iteration. The pixman runs blend buffers of their own at the same sizes.
void FrameSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
}

// Mode families: min/max, products, the screen family, sums and differences,
// the light modes, whole-pixel luma tests and the float hue family.
void ModesAndSizes(benchmark::internal::Benchmark* b) {
    // Fourteen modes at two heights make 28 runs for each benchmark that applies this. The mode
    // goes in as range(0) and the height as range(1), the order in which the line benchmarks read
    // them.
    for (int mode : {ePixelApplyLighten, ePixelApplyMultiply, ePixelApplyScreen, ePixelApplyAdd,
                     ePixelApplyDifference, ePixelApplySubtract, ePixelApplyOverlay,
                     ePixelApplySoftLight, ePixelApplyHardLight, ePixelApplyLighter,
                     ePixelApplyLeastGray, ePixelApply5050Mix, ePixelApplyHue, ePixelApplyColor})
        for (int size : {1080, 2160})
            b->Args({mode, size});
    b->Unit(benchmark::kMicrosecond);
}

// Every channel comes from one value v that wraps at the channel maximum. Alpha falls by a quarter
// of v, so it stays in the upper part of its range and no pixel is fully transparent. With a
// maximum of 255 and seed 0, x = 10 in row 0 gives v = 70: alpha 238, red 70, green 350 % 256 =
// 94, blue 185.
void Ramp(const PixWorld& w, int seed) {
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 v = (x * 7 + y * 3 + seed) % (kEngineChannelMax + 1);
            p[x] = EnginePixel(Channel(kEngineChannelMax - v / 4), Channel(v),
                               Channel((v * 5) % (kEngineChannelMax + 1)),
                               Channel(kEngineChannelMax - v));
        }
    }
}

struct Frame {
    SInt32 width, height;
    PixWorld base, top;
    Frame(SInt32 w, SInt32 h) : width(w), height(h), base(w, h), top(w, h) {
        // The two seeds put the same pixel at different points of the ramp, 0 and 91 at the top
        // left corner, so the blends don't work on identical frames.
        Ramp(base, 0);
        Ramp(top, 91);
    }
};

// Any height other than 2160 gets the HD width, so a new height in ModesAndSizes needs a case
// here: 720 would give 1920 x 720.
SInt32 WidthOf(int64_t height) {
    return height == 2160 ? 3840 : 1920;
}

// The cast comes first so that the whole product is 64-bit. At HD, with 4-byte pixels and two
// images, an iteration adds 16,588,800 bytes.
void CountBytes(benchmark::State& state, SInt32 width, SInt32 height, int64_t images) {
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * images *
                            int64_t(sizeof(EnginePixel)));
}

// Full strength: two frames read, one written in place.
void BM_ApplyPixelLine(benchmark::State& state) {
    const PixelApplyMode mode = PixelApplyMode(state.range(0));
    Frame f(WidthOf(state.range(1)), SInt32(state.range(1)));
    for (auto _ : state) {
        for (SInt32 y = 0; y < f.height; ++y)
            ApplyPixelLine(f.base.LineStart(y), f.top.LineStart(y), f.width, mode);
        benchmark::ClobberMemory();
    }
    CountBytes(state, f.width, f.height, 2);
}
BENCHMARK(BM_ApplyPixelLine)->Apply(ModesAndSizes);

void BM_ApplyPixelLineOpacity(benchmark::State& state) {
    const PixelApplyMode mode = PixelApplyMode(state.range(0));
    Frame f(WidthOf(state.range(1)), SInt32(state.range(1)));
    const long opacity = kBlendWeightFull / 2;
    for (auto _ : state) {
        for (SInt32 y = 0; y < f.height; ++y)
            ApplyPixelLine(f.base.LineStart(y), f.top.LineStart(y), f.width, opacity, mode);
        benchmark::ClobberMemory();
    }
    CountBytes(state, f.width, f.height, 2);
}
BENCHMARK(BM_ApplyPixelLineOpacity)->Apply(ModesAndSizes);

void BM_ApplyPixelLineWeights(benchmark::State& state) {
    const PixelApplyMode mode = PixelApplyMode(state.range(0));
    Frame f(WidthOf(state.range(1)), SInt32(state.range(1)));
    std::vector<long> weights(size_t(f.width));
    // The modulus is one more than full, so weights run from 0 up to and including
    // kBlendWeightFull, then start again. Every row uses the same list, which needs one entry per
    // pixel.
    for (SInt32 x = 0; x < f.width; ++x)
        weights[size_t(x)] = x % (kBlendWeightFull + 1);
    for (auto _ : state) {
        for (SInt32 y = 0; y < f.height; ++y)
            ApplyPixelLine(f.base.LineStart(y), f.top.LineStart(y), f.width, weights.data(), mode);
        benchmark::ClobberMemory();
    }
    CountBytes(state, f.width, f.height, 2);
}
BENCHMARK(BM_ApplyPixelLineWeights)->Apply(ModesAndSizes);

// Direct path (full opacity, mixed with the source) and layered path (part
// opacity through a working image).
void BM_PixMapApply(benchmark::State& state, PixelApplyMode mode, bool layered) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    Frame f(width, height);
    const long opacity = layered ? kBlendWeightFull / 2 : kBlendWeightFull;
    for (auto _ : state) {
        // Built inside the loop, so its set-up is part of the measured time.
        PixMapApply apply(f.base, f.top, mode, opacity, kBlendWeightFull * 3 / 4);
        benchmark::DoNotOptimize(apply.Apply(false));
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height, 2);
}
BENCHMARK_CAPTURE(BM_PixMapApply, MultiplyDirect, ePixelApplyMultiply, false)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixMapApply, MultiplyLayered, ePixelApplyMultiply, true)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixMapApply, ScreenDirect, ePixelApplyScreen, false)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixMapApply, ScreenLayered, ePixelApplyScreen, true)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixMapApply, HueDirect, ePixelApplyHue, false)->Apply(FrameSizes);

void BM_PixMapApplyUnsharp(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    Frame f(width, height);
    for (auto _ : state) {
        PixMapApply apply(f.base, f.top, kBlendWeightFull - 8, kBlendWeightFull / 2,
                          eUnSharpChoosersScaleAmount, nullptr, 0);
        benchmark::DoNotOptimize(apply.ApplyUnSharpMask());
        benchmark::ClobberMemory();
    }
    CountBytes(state, width, height, 2);
}
BENCHMARK(BM_PixMapApplyUnsharp)->Apply(FrameSizes);

#if ZKT_BENCH_PIXMAN
// pixman composites src onto dst with the operator over whole frames.
void BM_PixmanBlend(benchmark::State& state, pixman_op_t op) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint32_t> src(size_t(width) * height), dst(size_t(width) * height);
    for (size_t i = 0; i < src.size(); ++i) {
        // Colour is multiplied by alpha because pixman takes a8r8g8b8 as premultiplied, so no
        // colour exceeds its alpha. Pixel 10 has v = 70 and a = 238, which gives red 65, green 87
        // and blue 172.
        const uint32_t v = uint32_t(i * 7 % 256), a = 255 - v / 4;
        src[i] =
            a << 24 | (v * a / 255) << 16 | ((v * 5 % 256) * a / 255) << 8 | (255 - v) * a / 255;
        dst[i] = 0xFF000000u | uint32_t(i * 3 % 256) << 8;
    }
    // pixman uses the vectors' memory without copying or owning it, so both vectors must outlive
    // the images. The last argument is the row length in bytes.
    pixman_image_t* s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, src.data(), width * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, dst.data(), width * 4);
    for (auto _ : state) {
        pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    // Eight bytes are two 4-byte pixels, the same count CountBytes makes for two images when
    // EnginePixel is 4 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 8);
}
BENCHMARK_CAPTURE(BM_PixmanBlend, Lighten, PIXMAN_OP_LIGHTEN)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, Multiply, PIXMAN_OP_MULTIPLY)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, Screen, PIXMAN_OP_SCREEN)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, Add, PIXMAN_OP_ADD)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, Difference, PIXMAN_OP_DIFFERENCE)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, Overlay, PIXMAN_OP_OVERLAY)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, SoftLight, PIXMAN_OP_SOFT_LIGHT)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, HardLight, PIXMAN_OP_HARD_LIGHT)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, Hue, PIXMAN_OP_HSL_HUE)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PixmanBlend, Color, PIXMAN_OP_HSL_COLOR)->Apply(FrameSizes);
#endif

} // namespace
