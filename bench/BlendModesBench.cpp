// The blend effects' mixers over the 27 modes of their menus: the layer
// mixer (one mode, per-channel weights) and the layered composite (laid in
// front by the layer opacity), at HD and UHD. With ZKT_BENCH_PEERS and
// pixman, pixman's blend operators on premultiplied 8-bit frames beside
// them. The mix layer's 3D placement is the DVE's draw (DVEBench, beside
// OpenCV's warpPerspective).
#include "render/compositing/LayeredComposite.h"

#include "image/PixWorld.h"
#include "image/RGBMix.h"

#include "BenchFrames.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_PIXMAN)
#include <pixman.h>
#endif

#include <cstdint>
#include <vector>

using namespace zkt;

namespace {

using benchframes::FrameSizes;
using benchframes::Pattern;

// Runs each of the 27 menu modes through two mixers at HD and UHD, 54 runs apiece. The menu number
// travels as the first benchmark argument, and MenuMode turns it into the pixel mode stored in the
// mixer's data block. Both mixers read patterned frames that are filled once and get a separate
// destination; the mixer is built again in each iteration, so its set-up is timed with its Render.
// The pixman runs, in 8-bit builds, name their operator at registration instead.
void Modes(benchmark::internal::Benchmark* b) {
    for (int mode = 0; mode < 27; ++mode) {
        b->Args({mode, 1920, 1080});
        b->Args({mode, 3840, 2160});
    }
    b->ArgNames({"menu", "w", "h"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The data blocks hold a PixelApplyMode, a different enumeration from the menu's, so a menu number
// must pass through here first.
PixelApplyMode MenuMode(int64_t choice) {
    return ConvertCompositeApplyMode(CompositeApplyMode(choice));
}

void BM_RGBMixMode(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(1)), height = SInt32(state.range(2));
    PixWorld back(width, height), layer(width, height), dest(width, height);
    Pattern(back, 0);
    Pattern(layer, 90);
    CompositeDataBlock data;
    // Red and green get a lower weight than blue and alpha, so one weight cannot stand for all
    // four channels.
    data.fRedMix = data.fGreenMix = 200;
    data.fBlueMix = data.fAlphaMix = 256;
    data.fMixApplyMode = MenuMode(state.range(0));
    for (auto _ : state) {
        // back fills both of the first two places, layer the third.
        RGBMix mix(back, back, layer, dest, data, 0, nullptr);
        mix.Render(nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_RGBMixMode)->Apply(Modes);

void BM_LayeredCompositeMode(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(1)), height = SInt32(state.range(2));
    PixWorld back(width, height), layer(width, height), dest(width, height);
    Pattern(back, 0);
    Pattern(layer, 90);
    LayeredCompositeDataBlock block;
    block.fLayerOpacity = 256;
    // The mode sits one level down here, in the composite block nested inside the layered one.
    block.fCompositeData.fMixApplyMode = MenuMode(state.range(0));
    block.fCompositeData.fIsVKFComposite = true;
    for (auto _ : state) {
        LayeredComposite composite(back, layer, dest, block, 0, nullptr);
        composite.Render(nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_LayeredCompositeMode)->Apply(Modes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_PIXMAN) && !ZKT_IS_16BIT
// pixman's operators with a counterpart in the menus.
void BM_PeerPixmanBlend(benchmark::State& state, pixman_op_t op) {
    const int width = int(state.range(0)), height = int(state.range(1));
    std::vector<uint32_t> srcBits(size_t(width) * height), dstBits(size_t(width) * height);
    // The multipliers scatter the colour bits over neighbouring pixels and the OR forces alpha to
    // 255, so premultiplied and straight colour are the same. Pixel 1 is 0xFF9E3779 in the source
    // and 0xFF009E37 in the destination.
    for (size_t i = 0; i < srcBits.size(); ++i) {
        srcBits[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        dstBits[i] = 0xFF000000u | uint32_t(i * 40503u);
    }
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, srcBits.data(), width * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, dstBits.data(), width * 4);
    for (auto _ : state) {
        // dst is both backdrop and result and is not refilled, so later iterations blend onto
        // earlier output.
        pixman_image_composite32(op, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
// FrameSizes does not ask for real time as Modes does, so these rates come from processor time.
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Multiply, PIXMAN_OP_MULTIPLY)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Screen, PIXMAN_OP_SCREEN)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Overlay, PIXMAN_OP_OVERLAY)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Darken, PIXMAN_OP_DARKEN)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Lighten, PIXMAN_OP_LIGHTEN)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Difference, PIXMAN_OP_DIFFERENCE)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, SoftLight, PIXMAN_OP_SOFT_LIGHT)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, HardLight, PIXMAN_OP_HARD_LIGHT)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Add, PIXMAN_OP_ADD)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Hue, PIXMAN_OP_HSL_HUE)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Saturation, PIXMAN_OP_HSL_SATURATION)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Color, PIXMAN_OP_HSL_COLOR)->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_PeerPixmanBlend, Luminosity, PIXMAN_OP_HSL_LUMINOSITY)->Apply(FrameSizes);
#endif

} // namespace
