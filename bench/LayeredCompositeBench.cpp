// The layered composite of a frame as the time and blend effects run it:
// one mode at a layer opacity, two cross-faded modes, and the faded copy of
// the layer behind the background.
#include "render/compositing/LayeredComposite.h"

#include "image/PixWorld.h"

#include "BenchFrames.h"

#include <benchmark/benchmark.h>

using namespace zkt;

namespace {

using benchframes::FrameSizes;
using benchframes::Pattern;

void BM_LayeredComposite(benchmark::State& state, PixelApplyMode a, PixelApplyMode b,
                         float behind) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld back(width, height), layer(width, height), dest(width, height);
    Pattern(back, 0);
    Pattern(layer, 90);
    LayeredCompositeDataBlock block;
    block.fLayerOpacity = 200;
    block.fBehindAmount = behind;
    block.fCompositeData.fMixApplyMode = a;
    block.fCompositeData.fMixToApplyMode = b;
    block.fCompositeData.fApplyMix = b == ePixelApplyNormal ? 256 : 100;
    for (auto _ : state) {
        LayeredComposite composite(back, layer, dest, block, 0, nullptr);
        composite.Render(nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

BENCHMARK_CAPTURE(BM_LayeredComposite, Multiply, ePixelApplyMultiply, ePixelApplyNormal, 0.0f)
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_LayeredComposite, MultiplyToScreen, ePixelApplyMultiply, ePixelApplyScreen,
                  0.0f)
    ->Apply(FrameSizes);
BENCHMARK_CAPTURE(BM_LayeredComposite, MultiplyBehind, ePixelApplyMultiply, ePixelApplyNormal,
                  128.0f)
    ->Apply(FrameSizes);

} // namespace
