// The radial wipe's render (plain; texture and white noise; three borders;
// the matte path with a post blur; a background through a blend mode) on one
// and on four processors. With the peers: libavfilter's xfade circle-open
// transition on the same frames, and a memory-bound floor, OpenCV's
// blendLinear of two frames with weights made beforehand.
#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "WipeEffectBench.h"
#include "WipeKeyFrames.h"
#include "image/ChannelProcessMap.h"
#include "image/RGBMix.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#if defined(ZKT_BENCH_PEERS) && (defined(ZKT_BENCH_AVFILTER) || defined(ZKT_BENCH_OPENCV))
#include "PeerBeside.h"
#endif
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_AVFILTER)
#include "XfadePeer.h"
#endif
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#endif

namespace {

using namespace zkt;

// Picks the case in WipeSetup's constructor; kPlain has none of its own and falls to the default,
// leaving the shared settings as they are.
enum WipeVariant { kPlain, kTextured, kBorders, kMatte, kBlendedBackground };

// Owns everything a render needs. The renderer is given pointers to these members, so a WipeSetup
// has to outlive each Render call, which it does because the renderer is local to that call.
struct WipeSetup {
    TestHost host;
    StoredKeyFrame key;
    PixWorld source, dest, background;
    // Stays null except for kTextured, and Render then passes that null on.
    std::unique_ptr<ChannelProcessMap> texture;
    CompositeDataBlock composite;
    // Decides whether Render hands over composite or a null pointer; filling in composite alone
    // has no effect on the render.
    bool blend = false;

    WipeSetup(SInt32 w, SInt32 h, WipeVariant variant)
        : source(w, h), dest(w, h), background(w, h) {
        benchframes::Pattern(source, 1);
        benchframes::Pattern(background, 2);
        // The defaults go in first, then softness and radius for all variants, then the variant's
        // own values, so the later assignments are the ones that stand.
        wipekeys::Defaults(key);
        key.fValues[radialparams::kSoftness] = ParameterValue(30.0f);
        key.fValues[radialparams::kRadius] = ParameterValue(40.0f);
        switch (variant) {
        case kTextured: {
            key.fValues[wipeparams::kTexture] = ParameterValue(3u);
            key.fValues[wipeparams::kTextureIntensity] = ParameterValue(50.0f);
            key.fValues[wipeparams::kNoiseIntensity] = ParameterValue(20.0f);
            key.fValues[wipeparams::kFractalIntensity] = ParameterValue(20.0f);
            // The map takes height before width, the reverse of PixWorld's constructor, and
            // SetMapValue likewise takes the row first.
            texture = std::make_unique<ChannelProcessMap>(h, w, false, true);
            // A diagonal sawtooth: the mask wraps each value into 0 to 1023. At x = 300, y = 100
            // the sum is 900 + 500 = 1400, stored as 376.
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x)
                    texture->SetMapValue(y, x, (x * 3 + y * 5) & 1023);
            break;
        }
        case kBorders:
            // The three borders differ in their numbers: 5, 8 and 11 for the first, 0, 40 and 80
            // in the colour, and 0, 4 and 8 after it.
            for (int i = 0; i < 3; ++i)
                wipekeys::SetBorder(key, i, 5.0f + 3 * i, Pix32(255, 200, 40 * i, 90), 4.0f * i, 40,
                                    20);
            break;
        case kMatte:
            key.fValues[wipeparams::kPostBlur] = ParameterValue(10.0f);
            break;
        case kBlendedBackground:
            composite.fMixApplyMode = ePixelApplyScreen;
            blend = true;
            break;
        default:
            break;
        }
    }

    // Builds a new renderer for each call, so its construction and destruction are part of the
    // measured time. The background is passed for each variant, but the composite block only when
    // blend is set.
    void Render() {
        RadialWipeRenderer renderer(&host, &key, source, dest, source, texture.get(), nullptr,
                                    nullptr, 0, &background, blend ? &composite : nullptr,
                                    kRadialEllipse);
        renderer.Render();
    }
};

void BM_RadialWipe(benchmark::State& state, WipeVariant variant) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    // A named object, so it lives until the function returns and covers both the setup and the
    // timed runs; an unnamed temporary would end with this statement.
    ScopedProcessorCount pin(cpus);
    WipeSetup setup(w, h, variant);
    auto ours = [&setup] { setup.Render(); };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_AVFILTER)
    peerbench::XfadePeer peer(w, h, cpus, "circleopen");
    // Leaves before any timing, so when the graph can't be built the row reports an error and
    // shows no figure for the wipe either.
    if (!peer.Ready()) {
        state.SkipWithError("libavfilter could not build the xfade graph");
        return;
    }
    peerbench::Beside(state, ours, [&peer] { peer.Run(); });
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// The last argument is bound to variant, and the middle one becomes part of the reported name.
// FramesAndProcessors has to supply three ranges, as the function reads width, height and
// processors.
BENCHMARK_CAPTURE(BM_RadialWipe, Plain, kPlain)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RadialWipe, TextureAndNoise, kTextured)
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RadialWipe, ThreeBorders, kBorders)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RadialWipe, MattePostBlur, kMatte)->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RadialWipe, BlendedBackground, kBlendedBackground)
    ->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The floor of any wipe: two frames mixed by weights made beforehand.
void BM_RadialWipeBesideBlendLinear(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    WipeSetup setup(w, h, kPlain);
    // OpenCV keeps its own thread count, so it is set to the same number that pin was given.
    cv::setNumThreads(cpus);
    cv::Mat a(h, w, CV_8UC4), b(h, w, CV_8UC4), out, wa, wb;
    cv::randu(a, 0, 256);
    cv::randu(b, 0, 256);
    // Made once, outside the timed calls, so the peer's cost is the mixing alone. The weight of a
    // rises from 0 at the centre to 1 at half the width: in an HD frame, 480 pixels to the right
    // of the centre gives 480 / 960 = 0.5 for both layers.
    wipebench::MakeWeights(w, h, wipebench::Weights::kRadial, wa, wb);
    peerbench::Beside(
        state, [&setup] { setup.Render(); }, [&] { cv::blendLinear(a, b, wa, wb, out); });
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_RadialWipeBesideBlendLinear)->Apply(benchframes::FramesAndProcessors);
#endif

} // namespace
