// The scaling and rotation resamplers on whole frames, on one processor
// and on four; with the peers, beside OpenCV's area resize and affine warp
// with the same thread count.
#include "render/resampling/RotateResample.h"
#include "render/resampling/ScaledResample.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>

using namespace zkt;

namespace {

// The frame drawn from a source twice its size (down) or half its size (up).
struct ScaleCase {
    // Source width and height, then destination width and height, in pixels.
    SInt32 sw, sh, dw, dh;
    ScaleCase(const benchmark::State& state, bool down) {
        dw = SInt32(state.range(0));
        dh = SInt32(state.range(1));
        // The benchmark's arguments give the destination, and the source follows from it: for 1920
        // by 1080 it is 3840 by 2160 going down and 960 by 540 going up. The halving is an integer
        // division, so an odd size rounds down.
        sw = down ? 2 * dw : dw / 2;
        sh = down ? 2 * dh : dh / 2;
    }
};

// Maps the whole of src onto the whole of dst, so the ratio comes from the two worlds' sizes
// alone. The resampler is built on each call, which puts its setup inside the measured time.
bool Scale(Host* host, const PixWorld& src, const PixWorld& dst) {
    ScaledResample r(host, src, dst, 0, 0, float(dst.Width()), float(dst.Height()), 0, 0,
                     float(src.Width()), float(src.Height()), false, false);
    return r.Resample();
}

bool Rotate(Host* host, const PixWorld& src, const PixWorld& dst, bool bilinear) {
    // Half sizes are taken in float so that an odd width keeps its true middle: 1921 gives 960.5,
    // not 960.
    const float cx = src.Width() / 2.0f, cy = src.Height() / 2.0f;
    RotateResample r(host, src, dst, 30.0f, 0, 0, 1.0f, cx, cy, false, bilinear,
                     kFieldRenderFrames);
    return r.Resample();
}

void ScaleBench(benchmark::State& state, bool down) {
    const ScaleCase c(state, down);
    // The third argument is the processor count. The pin is a local of the whole function, so it
    // is still in place while the loop runs.
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(c.sw, c.sh), dst(c.dw, c.dh);
    benchframes::Pattern(src, 3);
    for (auto _ : state) {
        Scale(&host, src, dst);
        benchmark::ClobberMemory();
    }
    // Counts destination pixels, so both directions report the same number of items for a frame,
    // although the source going down has 16 times the pixels of the source going up.
    state.SetItemsProcessed(int64_t(state.iterations()) * c.dw * c.dh);
}

void BM_ScaledResampleDown(benchmark::State& state) {
    ScaleBench(state, true);
}
BENCHMARK(BM_ScaledResampleDown)->Apply(benchframes::FramesAndProcessors);

void BM_ScaledResampleUp(benchmark::State& state) {
    ScaleBench(state, false);
}
BENCHMARK(BM_ScaledResampleUp)->Apply(benchframes::FramesAndProcessors);

// Source and destination have the same size, so a frame turned by 30 degrees does not cover the
// destination's corners.
void RotateBench(benchmark::State& state, bool bilinear) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    for (auto _ : state) {
        Rotate(&host, src, dst, bilinear);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_RotateResampleNearest(benchmark::State& state) {
    RotateBench(state, false);
}
BENCHMARK(BM_RotateResampleNearest)->Apply(benchframes::FramesAndProcessors);

void BM_RotateResampleBilinear(benchmark::State& state) {
    RotateBench(state, true);
}
BENCHMARK(BM_RotateResampleBilinear)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

// Four channels at the build's own depth, so that both sides move the same number of bytes per
// pixel.
constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

// A random image for OpenCV's side. cv::Mat takes rows before columns, hence h before w, and randu
// leaves out its upper bound, so the channels stay below kEngineChannelMax.
cv::Mat Peer(SInt32 w, SInt32 h) {
    cv::Mat m(h, w, kPixelType);
    cv::randu(m, 0, kEngineChannelMax);
    return m;
}

// opaque: a source of whole pixels, as most footage is.
void PeerScale(benchmark::State& state, bool down, bool opaque = false) {
    const ScaleCase c(state, down);
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(c.sw, c.sh), dst(c.dw, c.dh);
    benchframes::Pattern(src, 3);
    // Overwrites the pattern's alpha before any timing starts. Only our source changes; the peer's
    // image keeps its random fourth channel.
    if (opaque)
        for (SInt32 y = 0; y < c.sh; ++y)
            for (SInt32 x = 0; x < c.sw; ++x)
                src.LineStart(y)[x].alpha = EngineChannel(kEngineChannelMax);
    cv::Mat peerSrc = Peer(c.sw, c.sh), peerDst(c.dh, c.dw, kPixelType);
    // The pin does not reach OpenCV's own thread setting, so the same count is given to both;
    // otherwise the two sides could run on different numbers of threads.
    cv::setNumThreads(cpus);
    // The zero factors make resize derive the ratio from the two sizes. Going down, INTER_AREA
    // averages the 2 by 2 source pixels under each destination pixel; going up, it behaves much
    // like a nearest-pixel resize.
    peerbench::Beside(
        state, [&] { Scale(&host, src, dst); },
        [&] { cv::resize(peerSrc, peerDst, peerDst.size(), 0, 0, cv::INTER_AREA); });
}

void BM_PeerScaledResampleDownVsCvResizeArea(benchmark::State& state) {
    PeerScale(state, true);
}
BENCHMARK(BM_PeerScaledResampleDownVsCvResizeArea)->Apply(benchframes::FramesAndProcessors);

void BM_PeerScaledResampleDownOpaqueVsCvResizeArea(benchmark::State& state) {
    PeerScale(state, true, true);
}
BENCHMARK(BM_PeerScaledResampleDownOpaqueVsCvResizeArea)->Apply(benchframes::FramesAndProcessors);

void BM_PeerScaledResampleUpVsCvResizeArea(benchmark::State& state) {
    PeerScale(state, false);
}
BENCHMARK(BM_PeerScaledResampleUpVsCvResizeArea)->Apply(benchframes::FramesAndProcessors);

void PeerRotate(benchmark::State& state, bool bilinear) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    cv::Mat peerSrc = Peer(w, h), peerDst(h, w, kPixelType);
    // The same turn of 30 degrees about the middle, as a destination-to-
    // source map.
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(w / 2.0f, h / 2.0f), 30.0, 1.0);
    // WARP_INVERSE_MAP makes warpAffine use m as it stands, from destination to source. Without
    // the flag it would invert m first, and the image would turn 30 degrees the other way.
    const int flags = (bilinear ? cv::INTER_LINEAR : cv::INTER_NEAREST) | cv::WARP_INVERSE_MAP;
    cv::setNumThreads(cpus);
    // Images, matrix and flags are ready by now, so the peer's lambda holds the warp alone, while
    // ours also builds its resampler. BORDER_CONSTANT fills destination pixels whose source
    // position lies outside the image.
    peerbench::Beside(
        state, [&] { Rotate(&host, src, dst, bilinear); },
        [&] { cv::warpAffine(peerSrc, peerDst, m, peerDst.size(), flags, cv::BORDER_CONSTANT); });
}

void BM_PeerRotateResampleNearestVsCvWarpAffine(benchmark::State& state) {
    PeerRotate(state, false);
}
BENCHMARK(BM_PeerRotateResampleNearestVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

void BM_PeerRotateResampleBilinearVsCvWarpAffine(benchmark::State& state) {
    PeerRotate(state, true);
}
BENCHMARK(BM_PeerRotateResampleBilinearVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
