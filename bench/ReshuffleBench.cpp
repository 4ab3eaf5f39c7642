// The flipper (flips and a soft-seamed mirror) and the pixelator (block map
// down, flat blocks up) on whole frames, on one processor and on four; with
// the peers, beside OpenCV's flip, its area resize down and its nearest
// resize up with the same thread count.
#include "render/resampling/Flipper.h"
#include "render/resampling/Pixelator.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// About 54 blocks across and down: 300^(1 - 0.3).
constexpr double kPixelAmount = 0.3;

// Draws src into dst once, building the flipper anew, so its setup is part of the measured time.
// The blend width and axis offset are set for every mode, the plain flips included.
void Flip(Host* host, const PixWorld& src, const PixWorld& dst, UInt8 mode) {
    FlipperDataBlock data;
    data.mode = mode;
    data.blendWidth = 24.5f;
    data.axisOffset = 0.1f;
    Flipper f(host, src, dst, data);
    f.Render();
}

void FlipBench(benchmark::State& state, UInt8 mode) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    // Stays in force until the function returns, and so covers the whole loop; the third argument
    // is the processor count.
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    for (auto _ : state) {
        Flip(&host, src, dst, mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_FlipperHalfTurn(benchmark::State& state) {
    // Mode 2 reverses both axes, which is why its peer further down uses flip code -1.
    FlipBench(state, 2);
}
BENCHMARK(BM_FlipperHalfTurn)->Apply(benchframes::FramesAndProcessors);

void BM_FlipperMirrorLeft(benchmark::State& state) {
    // The mirrors, modes 3 and 5, are timed without a peer: cv::flip reverses whole axes and has
    // no seam to blend.
    FlipBench(state, 3);
}
BENCHMARK(BM_FlipperMirrorLeft)->Apply(benchframes::FramesAndProcessors);

void BM_FlipperMirrorTop(benchmark::State& state) {
    FlipBench(state, 5);
}
BENCHMARK(BM_FlipperMirrorTop)->Apply(benchframes::FramesAndProcessors);

void BM_Pixelator(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    for (auto _ : state) {
        // Building the pixelator makes the block map and DrawPixelated paints it at full size.
        // Both steps fall inside the loop here, while the two peer benchmarks below time them
        // apart.
        Pixelator p(&host, src, kPixelAmount, kPixelAmount);
        p.DrawPixelated(dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_Pixelator)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

// Matches the build's channel depth, so that OpenCV handles pixels of the same size as ours.
constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

// Rows come before columns in cv::Mat, so the height goes first. The contents are random and
// unrelated to the pattern in our source; only size and depth agree.
cv::Mat Peer(SInt32 w, SInt32 h) {
    cv::Mat m(h, w, kPixelType);
    cv::randu(m, 0, kEngineChannelMax);
    return m;
}

// Mode 0, 1, 2 against flip codes 1 (around the vertical axis), 0 and -1.
void PeerFlip(benchmark::State& state, UInt8 mode, int code) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    cv::Mat peerSrc = Peer(w, h), peerDst(h, w, kPixelType);
    cv::setNumThreads(cpus);
    // mode and code have to name the same flip, since nothing here compares the two results. With
    // code 1 and a width of 1920, column 0 lands in column 1919.
    peerbench::Beside(
        state, [&] { Flip(&host, src, dst, mode); }, [&] { cv::flip(peerSrc, peerDst, code); });
}

void BM_PeerFlipperLeftRightVsCvFlip(benchmark::State& state) {
    PeerFlip(state, 0, 1);
}
BENCHMARK(BM_PeerFlipperLeftRightVsCvFlip)->Apply(benchframes::FramesAndProcessors);

void BM_PeerFlipperTopBottomVsCvFlip(benchmark::State& state) {
    PeerFlip(state, 1, 0);
}
BENCHMARK(BM_PeerFlipperTopBottomVsCvFlip)->Apply(benchframes::FramesAndProcessors);

void BM_PeerFlipperHalfTurnVsCvFlip(benchmark::State& state) {
    PeerFlip(state, 2, -1);
}
BENCHMARK(BM_PeerFlipperHalfTurnVsCvFlip)->Apply(benchframes::FramesAndProcessors);

// The block map (ours: construction) beside an area resize to its size.
void BM_PeerPixelatorDownVsCvResizeArea(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(w, h);
    benchframes::Pattern(src, 5);
    // Built outside the measured work to learn the size of the block map, which the peer's
    // destination then takes, so both sides reduce the frame to the same number of blocks.
    Pixelator probe(&host, src, kPixelAmount, kPixelAmount);
    const PixWorld* map = probe.GetPixMap();
    cv::Mat peerSrc = Peer(w, h), peerDst(map->Height(), map->Width(), kPixelType);
    cv::setNumThreads(cpus);
    peerbench::Beside(
        state,
        [&] {
            // A new pixelator for every run, because construction is the step being measured;
            // reusing the probe would leave almost nothing to time. DoNotOptimize keeps the unused
            // map from being dropped.
            Pixelator p(&host, src, kPixelAmount, kPixelAmount);
            benchmark::DoNotOptimize(p.GetPixMap());
        },
        [&] { cv::resize(peerSrc, peerDst, peerDst.size(), 0, 0, cv::INTER_AREA); });
}
BENCHMARK(BM_PeerPixelatorDownVsCvResizeArea)->Apply(benchframes::FramesAndProcessors);

// Drawing the blocks beside a nearest resize from the map's size.
void BM_PeerPixelatorUpVsCvResizeNearest(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    // Built once, ahead of the measurement, so the timed lambda only draws. The map is read here
    // just for its size, which becomes the size of the peer's source.
    Pixelator p(&host, src, kPixelAmount, kPixelAmount);
    const PixWorld* map = p.GetPixMap();
    cv::Mat peerSrc = Peer(map->Width(), map->Height()), peerDst(h, w, kPixelType);
    cv::setNumThreads(cpus);
    // Nearest sampling repeats each source pixel as a flat block, without blending between
    // neighbours: a map 54 pixels wide drawn to 1920 gives blocks 35 or 36 pixels wide.
    peerbench::Beside(
        state, [&] { p.DrawPixelated(dst); },
        [&] { cv::resize(peerSrc, peerDst, peerDst.size(), 0, 0, cv::INTER_NEAREST); });
}
BENCHMARK(BM_PeerPixelatorUpVsCvResizeNearest)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
