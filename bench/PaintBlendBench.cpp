// The paint blend: three paint layers over a frame with a height per pixel,
// as the blend effect renders them; a constant height with an opaque Normal
// layer on top (pixel by pixel too); and a constant height through whole
// layer composites. pixman's MULTIPLY of one layer runs beside them as a
// peer when it is found.
#include "render/compositing/PaintBlend.h"

#include "image/PixWorld.h"

#include "BenchFrames.h"

#include <benchmark/benchmark.h>

#include <vector>

#if ZKT_BENCH_PIXMAN
#include <pixman.h>
#endif

using namespace zkt;

namespace {

using benchframes::FrameSizes;
using benchframes::Pattern;

PaintBlendLayerDataBlock Layer(float separation, float thickness, PixelApplyMode mode, float mix) {
    PaintBlendLayerDataBlock b;
    b.fSeparation = separation;
    b.fThickness = thickness;
    b.fApplyMode = mode;
    b.fApplyMix = mix;
    return b;
}

struct Frame {
    PixWorld source, destination, paint[3];
    std::vector<float> heights;
    Frame(SInt32 width, SInt32 height)
        : source(width, height),
          destination(width, height), paint{PixWorld(width, height), PixWorld(width, height),
                                            PixWorld(width, height)},
          heights(size_t(width) * size_t(height)) {
        Pattern(source, 0);
        for (SInt32 i = 0; i < 3; ++i)
            Pattern(paint[i], 50 * (i + 1));
        for (size_t i = 0; i < heights.size(); ++i)
            heights[i] = float(i % 97) * 0.5f;
    }
};

void Render(Frame& f, float viewer, const float* heights, PixelApplyMode top,
            bool normalize = true) {
    PaintBlend blend(nullptr, f.source, f.destination, viewer, normalize, nullptr);
    blend.AddPaintLayer(Layer(0, 10, ePixelApplyMultiply, 100));
    blend.AddPaintLayer(Layer(5, 10, ePixelApplyScreen, 60));
    blend.AddPaintLayer(Layer(5, 10, top, 100));
    blend.RavararaInits();
    blend.GetTopLayerNeeded(viewer + (heights ? 48.5f * blend.GetHeightFactor() : 0.0f));
    for (SInt32 i = 0; i < 3; ++i)
        blend.SetPaintLayer(i, &f.paint[i]);
    benchmark::DoNotOptimize(blend.Render(heights));
}

void BM_PaintBlendPerPixelHeights(benchmark::State& state) {
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        Render(f, 20.0f, f.heights.data(), ePixelApplyOverlay);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_PaintBlendPerPixelHeights)->Apply(FrameSizes);

// A constant height over an opaque Normal layer renders pixel by pixel too.
void BM_PaintBlendPerPixelConstantHeight(benchmark::State& state) {
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        Render(f, 110.0f, nullptr, ePixelApplyNormal);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_PaintBlendPerPixelConstantHeight)->Apply(FrameSizes);

// Without normalising nothing counts as opaque above: whole layers.
void BM_PaintBlendConstantHeight(benchmark::State& state) {
    Frame f(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        Render(f, 35.0f, nullptr, ePixelApplyOverlay, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_PaintBlendConstantHeight)->Apply(FrameSizes);

#if ZKT_BENCH_PIXMAN
void BM_PeerPixmanMultiplyLayer(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint32_t> srcBits(size_t(width) * size_t(height), 0x80C06020u);
    std::vector<uint32_t> dstBits(size_t(width) * size_t(height), 0xFF406080u);
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, srcBits.data(), width * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, dstBits.data(), width * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_MULTIPLY, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width,
                                 height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerPixmanMultiplyLayer)->Apply(FrameSizes);
#endif

} // namespace
