// The linear, multi-stripe (16 and 128 stripes), criss-cross, rectangular
// and textured wipes' renders on one and on four processors. With the
// peers: libavfilter's xfade wipeleft, rectcrop and dissolve transitions on
// the same frames (the radial wipe's bench holds the blendLinear floor).
#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "WipeKeyFrames.h"
#include "image/ChannelProcessMap.h"
#include "render/wipes/CrissCrossWipeRenderer.h"
#include "render/wipes/LinearWipeRenderer.h"
#include "render/wipes/RectangularWipeRenderer.h"
#include "render/wipes/TexturedWipeRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_AVFILTER)
#include "PeerBeside.h"
#include "XfadePeer.h"
#endif

namespace {

using namespace zkt;

// One value steers three things: the key values set in Setup, the renderer class chosen in Render
// and the transition the peer runs.
enum Kind { kLinear, kStripes16, kStripes128, kCrissCross, kRectangular, kTextured };

const char* PeerTransition(Kind kind) {
    switch (kind) {
    case kRectangular:
        return "rectcrop";
    case kTextured:
        return "dissolve";
    // The linear, striped and criss-cross kinds all land here, so the striped and criss-cross
    // wipes are compared with a transition that has a single moving edge.
    default:
        return "wipeleft";
    }
}

// Holds the frames, the key and the texture that the renderers borrow by pointer, and must outlive
// each Render call. One Setup serves one Kind.
struct Setup {
    TestHost host;
    StoredKeyFrame key;
    PixWorld source, dest, background;
    std::unique_ptr<ChannelProcessMap> texture;
    Kind kind;

    Setup(SInt32 w, SInt32 h, Kind k) : source(w, h), dest(w, h), background(w, h), kind(k) {
        benchframes::Pattern(source, 1);
        benchframes::Pattern(background, 2);
        wipekeys::Defaults(key);
        // Stores a float whatever literal is given, so set(id, 20) writes 20.0f. The two values
        // that have to be unsigned, kFitStripes and kTexture, are written directly instead.
        auto set = [this](uint32_t id, float v) { key.fValues[id] = ParameterValue(v); };
        set(0x710004, 20);
        set(0x710006, 30);
        set(0x711006, 120);
        set(0x710003, 30);
        set(0x711003, 30);
        key.fValues[linearparams::kFitStripes] = ParameterValue(1u);
        // Kinds other than kStripes128 get 16, even those that aren't striped. The count is
        // written twice, at its own id and again kSetOffset higher, so both sets of parameters
        // agree.
        const float stripes = kind == kStripes128 ? 128 : 16;
        set(linearparams::kStripeCount, stripes);
        set(linearparams::kStripeCount + linearparams::kSetOffset, stripes);
        set(0x710059, 0);
        if (kind == kTextured) {
            key.fValues[wipeparams::kTexture] = ParameterValue(1u);
            set(wipeparams::kTextureIntensity, 100);
            set(wipeparams::kFractalIntensity, 50);
            // Height comes first here, unlike in PixWorld. Only kTextured makes the map; the other
            // kinds leave the pointer null and their renderers are passed nullptr.
            texture = std::make_unique<ChannelProcessMap>(h, w, false, true);
            // Values climb by 3 per column and 5 per row and wrap at 1024, so row 300 starts at
            // 1500 & 1023 = 476.
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x)
                    texture->SetMapValue(y, x, (x * 3 + y * 5) & 1023);
        }
    }

    // Builds the renderer for kind and runs it once, so allocation, construction and destruction
    // are timed with the drawing.
    void Render() {
        // Starts null and is filled by the switch. Each Kind has a case, so the call at the end
        // finds an object; a new Kind needs a case too, or that call would go through a null
        // pointer.
        std::unique_ptr<WipeRenderer> r;
        switch (kind) {
        case kLinear:
        case kStripes16:
        case kStripes128:
            // Three kinds share this class. The mode argument separates the plain linear wipe from
            // the stripes, while 16 and 128 stripes differ only in the key that the constructor
            // filled.
            r = std::make_unique<LinearWipeRenderer>(
                &host, &key, source, dest, source, nullptr, nullptr, &background, nullptr,
                kind == kLinear ? kLinearWipeLinear : kLinearWipeStripes, 0);
            break;
        case kCrissCross:
            r = std::make_unique<CrissCrossWipeRenderer>(&host, &key, source, dest, source, nullptr,
                                                         &background, nullptr);
            break;
        case kRectangular:
            r = std::make_unique<RectangularWipeRenderer>(&host, &key, source, dest, source,
                                                          nullptr, nullptr, &background, nullptr);
            break;
        case kTextured:
            r = std::make_unique<TexturedWipeRenderer>(
                &host, &key, source, dest, source, texture.get(), nullptr, &background, nullptr);
            break;
        }
        r->Render();
    }
};

void BM_Wipe(benchmark::State& state, Kind kind) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    // Declared before the setup and the peer, so it is destroyed after both of them.
    ScopedProcessorCount pin(cpus);
    Setup setup(w, h, kind);
    auto ours = [&setup] { setup.Render(); };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_AVFILTER)
    // The peer gets the same frame size and thread count as the wipe, and the transition that
    // PeerTransition maps to this kind.
    peerbench::XfadePeer peer(w, h, cpus, PeerTransition(kind));
    // Returning here skips the timed part; the benchmark is reported as an error and not as a
    // time.
    if (!peer.Ready()) {
        state.SkipWithError("libavfilter could not build the xfade graph");
        return;
    }
    peerbench::Beside(state, ours, [&peer] { peer.Run(); });
#else
    (void)PeerTransition;
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    // Counts the pixels of one frame per iteration, which makes rows of different frame sizes
    // comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// Registers BM_Wipe once per Kind, with the label in the reported name and the value bound to the
// kind parameter. All six run over the same list of sizes and processor counts.
BENCHMARK_CAPTURE(BM_Wipe, Linear, kLinear)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_Wipe, Stripes16, kStripes16)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_Wipe, Stripes128, kStripes128)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_Wipe, CrissCross, kCrissCross)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_Wipe, Rectangular, kRectangular)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_Wipe, Textured, kTextured)->Apply(benchframes::FramesAndProcessors);

} // namespace
