// The matte passes at HD and UHD on one and on four processors: Alpha
// Process's render from its key frame (blur 5 both ways, levels, Most
// Opaque at apply mix 60) with the Gaussian (quality 2) and the pyramid
// (5), premultiplying against a matte colour, the choke composite (the
// difference of chokes 4 and -4) and, in the 8-bit build, Glow Matte's
// glow map (luma or luma edges, spread 5, shaped, softened, written as
// alpha). With the peers, timed beside them: OpenCV's GaussianBlur of the
// alpha plane with the same deviation, multiply of the colour planes by
// the alpha, erode and dilate of the alpha plane by the chokes' reach, and
// GaussianBlur of the luma plane.
#include "BenchFrames.h"
#include "FrameHost.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixMapMix.h"
#include "render/compositing/AlphaProcess.h"
#if !ZKT_IS_16BIT
#include "GlowMatteRenderer.h"
#endif

#include <benchmark/benchmark.h>

#include <functional>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// Planes of the build's depth.
#if ZKT_IS_16BIT
constexpr int kPlane = CV_16UC1, kColourPlanes = CV_16UC3;
#else
constexpr int kPlane = CV_8UC1, kColourPlanes = CV_8UC3;
#endif
#endif

using benchframes::FrameHost;

// Relies on the first two arguments being width and height, in every benchmark that goes through
// Run.
void Count(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}

// Ours alone, or beside the peer when the peers are built.
void Run(benchmark::State& state, const std::function<void()>& ours,
         const std::function<void()>& peer) {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    // The third argument must be the processor count; a fourth, where there is one, belongs to the
    // benchmark itself.
    cv::setNumThreads(int(state.range(2)));
    peerbench::Beside(state, ours, peer);
#else
    (void)peer;
    // Without the peers, `peer` is an empty function here, and calling it would throw.
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    Count(state);
}

// Registers eight cases: two qualities by two processor counts by two frame sizes. The order of
// the arguments must match the state.range indices read in the benchmarks and in Run.
void QualitiesAndFrames(benchmark::internal::Benchmark* b) {
    for (int64_t quality : {2, 5})
        for (int64_t cpus : {1, 4}) {
            b->Args({1920, 1080, cpus, quality});
            b->Args({3840, 2160, cpus, quality});
        }
    b->ArgNames({"w", "h", "cpus", "quality"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_AlphaProcessRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    ScopedProcessorCount cpus(int(state.range(2)));
    FrameHost host(width, height);
    StoredKeyFrame key;
    // The quality argument is stored under 2052. The two 5.0f entries are the blur that the peer's
    // deviations repeat, so change them together.
    key.fValues = {{2052, UInt32(state.range(3))},
                   {2053, 1u},
                   {228, 60.0f},
                   {395, 5.0f},
                   {396, 5.0f},
                   {397, 10.0f},
                   {398, 240.0f},
                   {399, 1.2f},
                   {400, 0.0f}};
    PixWorld source(width, height), destination(width, height);
    benchframes::Pattern(source, 3);
    ShortRect rect = source.Box();
    // The process is built again in every run, so its set-up is timed along with Render.
    auto ours = [&] {
        AlphaProcess process(&host, key, source, destination, rect, eAlphaProcessLevels);
        benchmark::DoNotOptimize(process.Render());
    };
    std::function<void()> peer;
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    // The planes are held by shared_ptr so that the lambda, whose captures are const, can still
    // write to them, and copying the std::function copies no pixels.
    auto alpha = std::make_shared<cv::Mat>(height, width, kPlane);
    auto blurred = std::make_shared<cv::Mat>(height, width, kPlane);
    cv::randu(*alpha, 0, double(kEngineChannelMax));
    // An empty size makes OpenCV derive the kernel from the deviation: 31 taps for 8-bit planes
    // and 41 for 16-bit ones at 5.0. The peer ignores the quality argument, so both qualities are
    // set against the same blur.
    peer = [alpha, blurred] { cv::GaussianBlur(*alpha, *blurred, cv::Size(0, 0), 5.0, 5.0); };
#endif
    Run(state, ours, peer);
}
BENCHMARK(BM_AlphaProcessRender)->Apply(QualitiesAndFrames);

void BM_PreMultiplyWithColor(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    ScopedProcessorCount cpus(int(state.range(2)));
    PixWorld source(width, height), destination(width, height);
    benchframes::Pattern(source, 4);
    const EnginePixel matte(Pix32(255, 200, 30, 90));
    auto ours = [&] { PreMultiplyWithColor(source, destination, matte, 0); };
    std::function<void()> peer;
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    auto colour = std::make_shared<cv::Mat>(height, width, kColourPlanes);
    // multiply works element by element and needs equal channel counts, so the alpha has three
    // channels like the colour.
    auto alpha = std::make_shared<cv::Mat>(height, width, kColourPlanes);
    auto out = std::make_shared<cv::Mat>(height, width, kColourPlanes);
    cv::randu(*colour, 0, double(kEngineChannelMax));
    cv::randu(*alpha, 0, double(kEngineChannelMax));
    peer = [colour, alpha, out] {
        // The scale brings the product back into range: full alpha leaves the colour as it is and
        // half alpha halves it. No matte colour is added, so the peer does less than ours.
        cv::multiply(*colour, *alpha, *out, 1.0 / double(kEngineChannelMax));
    };
#endif
    Run(state, ours, peer);
}
BENCHMARK(BM_PreMultiplyWithColor)->Apply(benchframes::FramesAndProcessors);

void BM_CompositeChoker(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    ScopedProcessorCount cpus(int(state.range(2)));
    FrameHost host(width, height);
    StoredKeyFrame key;
    // Quality again goes under 2052; 402 and 403 hold the two opposite chokes.
    key.fValues = {
        {2051, 2u}, {2052, UInt32(state.range(3))}, {402, 4.0f}, {403, -4.0f}, {404, 0.0f}};
    PixWorld source(width, height), destination(width, height);
    benchframes::Pattern(source, 5);
    ShortRect rect = source.Box();
    auto ours = [&] {
        CompositeChoker choker(&host, key, source, destination, rect);
        benchmark::DoNotOptimize(choker.Render());
    };
    std::function<void()> peer;
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    auto alpha = std::make_shared<cv::Mat>(height, width, kPlane);
    auto eroded = std::make_shared<cv::Mat>(height, width, kPlane);
    auto dilated = std::make_shared<cv::Mat>(height, width, kPlane);
    cv::randu(*alpha, 0, double(kEngineChannelMax));
    peer = [alpha, eroded, dilated] {
        // A 5 x 5 element reaches two pixels from its centre. It is made inside the lambda, so its
        // construction is timed too.
        const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
        cv::erode(*alpha, *eroded, disc);
        cv::dilate(*alpha, *dilated, disc);
        // What remains is a band along the edges. Flat areas give 0, while next to a step from 0
        // to 200 the dilated plane holds 200, the eroded one 0, and the difference is 200. Writing
        // over `eroded` is fine, since the next run computes it again from alpha.
        cv::absdiff(*eroded, *dilated, *eroded);
    };
#endif
    Run(state, ours, peer);
}
BENCHMARK(BM_CompositeChoker)->Apply(QualitiesAndFrames);

#if !ZKT_IS_16BIT
// Like QualitiesAndFrames, but the fourth argument is the value stored under kGlowChannelID.
void ChannelsAndFrames(benchmark::internal::Benchmark* b) {
    for (int64_t channel : {0, 5})
        for (int64_t cpus : {1, 4}) {
            b->Args({1920, 1080, cpus, channel});
            b->Args({3840, 2160, cpus, channel});
        }
    b->ArgNames({"w", "h", "cpus", "channel"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Construction and rendering are both timed.
void BM_GlowMatteMap(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    ScopedProcessorCount cpus(int(state.range(2)));
    FrameHost host(width, height);
    StoredKeyFrame key;
    key.fValues = {{kGlowChannelID, UInt32(state.range(3))},
                   {kGlowCartoonThresholdID, 127.0f},
                   {kGlowThicknessID, 40.0f},
                   {kGlowEdgePreBlurID, 1.5f},
                   {kGlowEdgePostBlurID, 1.5f},
                   {kGlowBlurAmountID, 5.0f},
                   {kGlowSpreadID, 50.0f},
                   {kGlowThresholdID, 6.0f},
                   {kGlowOverdriveID, 100.0f},
                   {kGlowOverdriveApplyID, 0u},
                   {kGlowIntensityID, 100.0f},
                   {kGlowOverdriveOffsetID, 0.0f},
                   {kGlowSoftnessID, 1.5f},
                   {kGlowBlurQualityID, 0u},
                   {kGlowOutputID, 0u},
                   {kGlowOverdriveSoftenID, 0.0f},
                   {kGlowAlphaOffsetID, 0.0f},
                   {kGlowGammaID, 1.0f},
                   {kGlowChokeID, 0.0f}};
    PixWorld source(width, height), destination(width, height);
    benchframes::Pattern(source, 6);
    auto ours = [&] {
        GlowMatteRenderer renderer(&host, key, source, destination, nullptr);
        renderer.Render(source);
    };
    std::function<void()> peer;
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    auto luma = std::make_shared<cv::Mat>(height, width, kPlane);
    auto blurred = std::make_shared<cv::Mat>(height, width, kPlane);
    cv::randu(*luma, 0, double(kEngineChannelMax));
    // This repeats only the blur of 5, with none of the shaping or softening, and it is the same
    // for both channels. It is a floor for the map, not an equal amount of work.
    peer = [luma, blurred] { cv::GaussianBlur(*luma, *blurred, cv::Size(0, 0), 5.0, 5.0); };
#endif
    Run(state, ours, peer);
}
BENCHMARK(BM_GlowMatteMap)->Apply(ChannelsAndFrames);
#endif

} // namespace
