// The spot light over whole frames at HD and UHD: Normal, Screen and Hue,
// each plain, through a gel sampled per pixel, and with an edge light. With
// the peers, a memory-bound floor beside it: OpenCV multiplying the frame by
// a precomputed level map and adding the light (the least a light with a
// known level per pixel can cost).
#include "BenchFrames.h"
#include "PeerBeside.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/lighting/SpotLight.h"

#include <benchmark/benchmark.h>

#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif

using namespace zkt;

namespace {

enum LightKind { kPlain = 0, kGel = 1, kEdgeLight = 2 };

const PixelApplyMode kModes[] = {ePixelApplyNormal, ePixelApplyScreen, ePixelApplyHue};

void Cases(benchmark::internal::Benchmark* b) {
    for (int64_t mode = 0; mode < 3; ++mode)
        for (int64_t kind : {kPlain, kGel, kEdgeLight})
            b->Args({1920, 1080, mode, kind})->Args({3840, 2160, mode, kind});
    b->ArgNames({"w", "h", "mode", "kind"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// A light from above the upper left, aimed at the centre, its cone covering
// most of the frame; the gel and the edges are the source itself.
struct LitFrame {
    TestHost host;
    PixWorld source, dest;
    SpotLightDataBlock block;
    LightApplyDataBlock apply;
    FindEdgesDataBlock edges;
    std::unique_ptr<SpotLight> light;

    LitFrame(SInt32 width, SInt32 height, PixelApplyMode mode, int kind)
        : source(width, height), dest(width, height) {
        benchframes::Pattern(source, 3);
        block.targetRow = float(height) / 2;
        block.targetCol = float(width) / 2;
        block.sourceRow = float(height) / 3;
        block.sourceCol = float(width) / 3;
        block.sourceHeight = float(height);
        block.lightType = 1;
        block.coneAngle = 70.0f;
        block.centerFalloff = 0.2f;
        block.edgeFalloff = 0.3f;
        block.endKnot = 1.0f;
        block.gelQuality = kind == kGel ? FilterQuality(1) : kFilterQualityNone;
        apply.color = EnginePixel(Pix32(255, 255, 230, 190));
        apply.ambient = 20.0f;
        apply.lightIntensity = 256.0f;
        apply.applyMode = mode;
        apply.applyMix = 256.0f;
        apply.gelMode = kind == kGel ? kLightGelGel : kLightGelNone;
        if (kind == kEdgeLight) {
            edges.edgeIntensity = 1.0f;
            edges.edgeColor = Pix32(255, 40, 80, 255);
            edges.edgeLightMode = 1;
            edges.elevation = 0.5f;
            edges.edgeScale = 128.0f;
            edges.direction = 45.0f;
        }
        light = std::make_unique<SpotLight>(&host, source, dest, source, nullptr, block, apply,
                                            kind == kEdgeLight ? &edges : nullptr);
    }
};

void BM_SpotLightRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    LitFrame f(width, height, kModes[state.range(2)], int(state.range(3)));
    auto ours = [&] { f.light->Render(); };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    // The floor: frame times level, plus the light, both precomputed.
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat frame(height, width, type), levels(height, width, type), lightTerm(height, width, type);
    cv::Mat out, scaled;
    cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(kEngineChannelMax));
    cv::randu(levels, cv::Scalar::all(0), cv::Scalar::all(kEngineChannelMax));
    cv::randu(lightTerm, cv::Scalar::all(0), cv::Scalar::all(kEngineChannelMax / 2));
    const double scale = 1.0 / kEngineChannelMax;
    auto peer = [&] {
        cv::multiply(frame, levels, scaled, scale);
        cv::add(scaled, lightTerm, out);
    };
    peerbench::Beside(state, ours, peer);
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_SpotLightRender)->Apply(Cases);

} // namespace
