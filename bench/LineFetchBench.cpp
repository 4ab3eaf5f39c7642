// The line fetchers of snapshots that only translate the source (whole
// pixels, a vertical or horizontal fraction, both, and both through the
// anti-flicker filter) over whole frames, in bands of lines on one thread
// or four; with the peers, beside a plain row copy and OpenCV's warpAffine
// by the same translation with the same thread count.
#include "render/resampling/MotionBlurResample.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS)
#include "PeerBeside.h"

#include <algorithm>
#include <cstring>
#endif

#if defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <memory>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

// The kind decides three things together: the offset, the fetcher called in Fetchers::Run, and
// whether the anti-flicker flags are set. A new kind needs an entry in each of those places, or it
// gets a whole-pixel offset and the bilinear fetcher.
enum Kind { kWhole, kVertical, kHorizontal, kBilinear, kAntiFlicker };

// The translation of each kind: whole or half pixels.
void Offset(Kind kind, float& x, float& y) {
    // Halves are exact in a float, so the fraction is exactly 0.5. kVertical gives (3.0, 2.5),
    // kHorizontal (3.5, 2.0), and the last two kinds (3.5, 2.5).
    x = (kind == kHorizontal || kind == kBilinear || kind == kAntiFlicker) ? 3.5f : 3.0f;
    y = (kind == kVertical || kind == kBilinear || kind == kAntiFlicker) ? 2.5f : 2.0f;
}

// Lines [0, h) split into `bands` runs, the first on this thread.
template <class Band> void InBands(SInt32 h, int bands, Band&& band) {
    // Each run ends where the next begins, so no line is skipped or done twice when h does not
    // divide evenly: 10 lines in 4 bands split at 0, 2, 5, 7 and 10.
    std::vector<std::thread> threads;
    // b is captured by value because the loop changes it while the threads run. The rest is
    // captured by reference, which holds only because every thread is joined before the return.
    for (int b = 1; b < bands; ++b)
        threads.emplace_back([&, b] { band(b * h / bands, (b + 1) * h / bands, b); });
    // Band 0 runs here, so one band starts no thread and `bands` threads are busy in all.
    band(0, h / bands, 0);
    // Destroying a std::thread that is still joinable ends the program, and the bands still use
    // this call's locals.
    for (auto& t : threads)
        t.join();
}

// One resampler per band: a resampler's mappers keep the current line.
struct Fetchers {
    Fetchers(const PixWorld& src, SInt32 w, SInt32 h, Kind kind, int bands) : kind(kind) {
        crop = FloatRect{0, 0, float(src.Width()), float(src.Height())};
        float x, y;
        Offset(kind, x, y);
        const float r = x + float(src.Width()), b = y + float(src.Height());
        // The source rectangle moved by the offset without scaling, clockwise from the top left.
        // For a 1920 x 1080 source and kBilinear it runs from (3.5, 2.5) to (1923.5, 1082.5).
        const Vector2 corners[4] = {Vector2(x, y), Vector2(r, y), Vector2(r, b), Vector2(x, b)};
        // kBilinear and kAntiFlicker share their offset and fetcher, so these two flags are all
        // that sets them apart.
        data.compositeFlag = kind == kAntiFlicker ? 1 : 0;
        data.antiFlickerFlag = kind == kAntiFlicker ? 1 : 0;
        for (int i = 0; i < bands; ++i)
            each.push_back(std::make_unique<MotionBlurResample>(nullptr, src, h, w, 0, 0, corners,
                                                                &crop, 0.0f, nullptr, 0, nullptr,
                                                                kLayerWithAlpha, &data, nullptr));
    }
    // The band number picks the resampler, so no two threads use the same one. `bands` must not
    // exceed the count given to the constructor, or the index runs past the end of `each`. The
    // threads are started anew in every call, so their start-up is part of the measured time.
    void Run(const PixWorld& dst, int bands) {
        InBands(dst.Height(), bands, [&](SInt32 y0, SInt32 y1, int b) {
            MotionBlurResample& r = *each[size_t(b)];
            for (SInt32 y = y0; y < y1; ++y) {
                EnginePixel* out = dst.LineStart(y);
                switch (kind) {
                case kWhole:
                    r.FetchWholePixelLine(y, out, 0);
                    break;
                case kVertical:
                    r.FetchVerticalLine(y, out, 0);
                    break;
                case kHorizontal:
                    r.FetchHorizontalLine(y, out, 0);
                    break;
                // Takes both kBilinear and kAntiFlicker; the flags set in the constructor tell
                // them apart.
                default:
                    r.FetchBilinearLine(y, out, 0);
                    break;
                }
            }
        });
    }
    Kind kind;
    FloatRect crop;
    DistortionData data;
    // Declared last and so destroyed first, while crop and data, whose addresses the resamplers
    // were given, still exist.
    std::vector<std::unique_ptr<MotionBlurResample>> each;
};

// The frames and the resamplers are made before the loop, so only the fetching is timed. The
// processor count also serves as the number of bands, both when building the Fetchers and when
// running them.
void LineFetchBench(benchmark::State& state, Kind kind) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    Fetchers f(src, w, h, kind, cpus);
    for (auto _ : state) {
        f.Run(dst, cpus);
        // Makes the compiler treat the written pixels as read, so it cannot drop the stores to
        // dst.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_LineFetchWhole(benchmark::State& state) {
    LineFetchBench(state, kWhole);
}
BENCHMARK(BM_LineFetchWhole)->Apply(benchframes::FramesAndProcessors);

void BM_LineFetchVertical(benchmark::State& state) {
    LineFetchBench(state, kVertical);
}
BENCHMARK(BM_LineFetchVertical)->Apply(benchframes::FramesAndProcessors);

void BM_LineFetchHorizontal(benchmark::State& state) {
    LineFetchBench(state, kHorizontal);
}
BENCHMARK(BM_LineFetchHorizontal)->Apply(benchframes::FramesAndProcessors);

void BM_LineFetchBilinear(benchmark::State& state) {
    LineFetchBench(state, kBilinear);
}
BENCHMARK(BM_LineFetchBilinear)->Apply(benchframes::FramesAndProcessors);

void BM_LineFetchAntiFlicker(benchmark::State& state) {
    LineFetchBench(state, kAntiFlicker);
}
BENCHMARK(BM_LineFetchAntiFlicker)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS)

// The floor of any whole-pixel fetch: each row copied by the shift, the
// uncovered part cleared.
void PeerRowCopy(benchmark::State& state, Kind kind) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    PixWorld src(w, h), dst(w, h), peerDst(w, h);
    benchframes::Pattern(src, 3);
    Fetchers f(src, w, h, kind, cpus);
    // The whole part of what Offset gives: the same shift as kWhole, and the shift of kBilinear
    // without its half pixels. Keep these in step with Offset.
    const SInt32 dx = 3, dy = 2;
    auto copy = [&] {
        InBands(h, cpus, [&](SInt32 y0, SInt32 y1, int) {
            for (SInt32 y = y0; y < y1; ++y) {
                EnginePixel* out = peerDst.LineStart(y);
                std::memset(out, 0, size_t(dx) * sizeof(EnginePixel));
                if (y < dy) {
                    std::memset(out, 0, size_t(w) * sizeof(EnginePixel));
                    continue;
                }
                // Only w - dx pixels fit after the shift: at 1920, 1917 pixels go to columns 3 to
                // 1919, and the last three source columns drop out. Copying w pixels would run
                // past the end of the line.
                std::memcpy(out + dx, src.LineStart(y - dy), size_t(w - dx) * sizeof(EnginePixel));
            }
        });
    };
    // Both sides split their lines through InBands, so both carry the same thread start-up, and
    // they write to separate frames.
    peerbench::Beside(
        state, [&] { f.Run(dst, cpus); }, copy);
}

void BM_PeerLineFetchWholeVsRowCopy(benchmark::State& state) {
    PeerRowCopy(state, kWhole);
}
BENCHMARK(BM_PeerLineFetchWholeVsRowCopy)->Apply(benchframes::FramesAndProcessors);

void BM_PeerLineFetchBilinearVsRowCopy(benchmark::State& state) {
    PeerRowCopy(state, kBilinear);
}
BENCHMARK(BM_PeerLineFetchBilinearVsRowCopy)->Apply(benchframes::FramesAndProcessors);

#endif

#if defined(ZKT_BENCH_OPENCV)

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

void PeerWarpAffine(benchmark::State& state, Kind kind) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    Fetchers f(src, w, h, kind, cpus);
    float x, y;
    Offset(kind, x, y);
    cv::Mat peerSrc(h, w, kPixelType), peerDst(h, w, kPixelType);
    cv::randu(peerSrc, 0, kEngineChannelMax);
    // Without WARP_INVERSE_MAP, warpAffine reads this as the map from source to destination, the
    // same direction as the corners in Fetchers. For kBilinear the source point (10, 10) lands at
    // (13.5, 12.5).
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, x, 0, 1, y);
    const int interpolation = kind == kWhole ? cv::INTER_NEAREST : cv::INTER_LINEAR;
    cv::setNumThreads(cpus);
    peerbench::Beside(
        state, [&] { f.Run(dst, cpus); },
        [&] {
            // The default border value is zero, so the uncovered edge is written as zeros.
            cv::warpAffine(peerSrc, peerDst, shift, peerDst.size(), interpolation,
                           cv::BORDER_CONSTANT);
        });
}

void BM_PeerLineFetchWholeVsCvWarpAffine(benchmark::State& state) {
    PeerWarpAffine(state, kWhole);
}
BENCHMARK(BM_PeerLineFetchWholeVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

void BM_PeerLineFetchVerticalVsCvWarpAffine(benchmark::State& state) {
    PeerWarpAffine(state, kVertical);
}
BENCHMARK(BM_PeerLineFetchVerticalVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

void BM_PeerLineFetchHorizontalVsCvWarpAffine(benchmark::State& state) {
    PeerWarpAffine(state, kHorizontal);
}
BENCHMARK(BM_PeerLineFetchHorizontalVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

void BM_PeerLineFetchBilinearVsCvWarpAffine(benchmark::State& state) {
    PeerWarpAffine(state, kBilinear);
}
BENCHMARK(BM_PeerLineFetchBilinearVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

// The anti-flicker filter has no warpAffine counterpart; bilinear is its peer.
void BM_PeerLineFetchAntiFlickerVsCvWarpAffine(benchmark::State& state) {
    PeerWarpAffine(state, kAntiFlicker);
}
BENCHMARK(BM_PeerLineFetchAntiFlickerVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
