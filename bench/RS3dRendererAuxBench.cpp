// The OpenGL light effects' 8-bit compositors over whole frames, beside
// pixman's SCREEN and OVER where the peers are built, and the source drawn
// as one textured quad with its read-back.
#include "ZktConfig.h"

#if ZKT_BPC == 8

#include "image/PixWorld.h"
#include "rs3d/RS3dRendererAux.h"
#include "rs3d/RenderSystem3d.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#if ZKT_BENCH_PIXMAN
#include <pixman.h>
#endif

using namespace zkt;

namespace {

void FrameSize(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

void SetBytes(benchmark::State& state, SInt32 width, SInt32 height) {
    // Four bytes for each pixel of one frame are counted, not those of every frame read or
    // written. The pixman runs use the same count, so their rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}

// Every alpha from 0 to 255 and varied colours.
PixWorld Frame(SInt32 width, SInt32 height, int seed) {
    PixWorld world(width, height);
    for (SInt32 y = 0; y < height; ++y) {
        Pix32* row = world.LineStart(y);
        // The casts wrap at 256: with seed 1, column 300 gets alpha 301 - 256 = 45. A row must be
        // at least 256 pixels wide to hold every alpha.
        for (SInt32 x = 0; x < width; ++x)
            row[x] = Pix32(UInt8(x + seed), UInt8(y * 3 + seed), UInt8(x ^ y), UInt8(x * 7 + y));
    }
    return world;
}

void BM_CompositeWithAlphaEffect(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // The seeds shift the ramps, so the layers differ: in each column the alpha of the second is
    // one step ahead of the first, wrapping from 255 to 0.
    const PixWorld under = Frame(width, height, 1), over = Frame(width, height, 2);
    const PixWorld dest = Frame(width, height, 3);
    for (auto _ : state) {
        CompositeWithAlphaEffect(under, dest, over, 0.3f);
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_CompositeWithAlphaEffect)->Apply(FrameSize);

void BM_CompositeWithAlphaEffectForLensFlare(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const PixWorld under = Frame(width, height, 1), over = Frame(width, height, 2);
    const PixWorld dest = Frame(width, height, 3);
    for (auto _ : state) {
        // The argument order differs from CompositeWithAlphaEffect, which takes under, dest, over.
        // All three have the same type, so the compiler would not notice a swap.
        CompositeWithAlphaEffectForLensFlare(over, under, dest, 0.3f);
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_CompositeWithAlphaEffectForLensFlare)->Apply(FrameSize);

void BM_CompositeLensFlareSource(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const PixWorld source = Frame(width, height, 1), dest = Frame(width, height, 3);
    for (auto _ : state) {
        CompositeLensFlareSource(source, dest);
        benchmark::ClobberMemory();
    }
    SetBytes(state, width, height);
}
BENCHMARK(BM_CompositeLensFlareSource)->Apply(FrameSize);

#if ZKT_BENCH_PIXMAN
// pixman's operator over premultiplied frames of the same size.
void PixmanComposite(benchmark::State& state, pixman_op_t op) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint32_t> srcBits(size_t(width) * size_t(height)),
        dstBits(size_t(width) * size_t(height));
    for (size_t i = 0; i < srcBits.size(); ++i) {
        // The alpha runs through 0 to 255 and repeats every 256 pixels.
        const uint32_t a = uint32_t(i & 0xFF);
        // Premultiplied colour may not exceed alpha, which the modulus a + 1 ensures. Pixel 100
        // has alpha 100, red 300 % 101 = 98 and green 100; at alpha 0 the modulus is 1, so the
        // colour is 0 as well.
        srcBits[i] = (a << 24) | (((i * 3) % (a + 1)) << 16) | ((i % (a + 1)) << 8);
        // The destination starts opaque, with its colour varying from pixel to pixel.
        dstBits[i] = 0xFF000000u | uint32_t((i * 7) & 0xFFFFFF);
    }
    // pixman works directly on the vector's memory and neither copies nor frees it, so the vectors
    // must outlive the images. The last argument is the row stride in bytes, not pixels.
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, srcBits.data(), width * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, dstBits.data(), width * 4);
    for (auto _ : state) {
        // There is no mask, and the destination is not reset, so each pass composites onto the
        // result of the one before.
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    // This releases the image objects only; the pixels still belong to the vectors.
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetBytes(state, width, height);
}

void BM_PixmanScreen(benchmark::State& state) {
    PixmanComposite(state, PIXMAN_OP_SCREEN);
}
BENCHMARK(BM_PixmanScreen)->Apply(FrameSize);

void BM_PixmanOver(benchmark::State& state) {
    PixmanComposite(state, PIXMAN_OP_OVER);
}
BENCHMARK(BM_PixmanOver)->Apply(FrameSize);
#endif

// The source as one textured quad, read back into the destination.
void BM_DrawSourceReadBack(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // Set up once before the loop and matched by Clear after it, so neither is part of the
    // measured time.
    RenderSystem3d::Initialize(3, nullptr);
    const PixWorld source = Frame(width, height, 1);
    PixWorld dest(width, height);
    for (auto _ : state) {
        // One pass is a complete frame: Begin receives the destination, the projection is set
        // before the quad is drawn, and End closes the frame. Drawing has to stay between Begin
        // and End.
        RenderSystem3d::Begin(static_cast<XGWorld&>(dest), false, true);
        RenderSystem3d::OrthogonalProjection(true);
        DrawSource(source);
        RenderSystem3d::End(true);
        // Placed after End, so the pixels read back count as used in every pass.
        benchmark::ClobberMemory();
    }
    RenderSystem3d::Clear();
    SetBytes(state, width, height);
}
BENCHMARK(BM_DrawSourceReadBack)->Apply(FrameSize);

} // namespace

#endif
