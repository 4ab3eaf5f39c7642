// The time effects' temporal noise far from frame 0, beside the generator
// stepped draw by draw, one effect insert of each kind over whole frames,
// and the jitter's and the looper's curve views over a long clip; OpenCV's
// blurs, scaling and HLS conversion beside them when the peers run.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "TestHost.h"
#include "render/time/TemporalBlur.h"
#include "render/time/TemporalNoise.h"
#include "render/time/TrailInsert.h"
#include "foundation/MinMax.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// --- Noise -------------------------------------------------------------------

// The generator stepped draw by draw: index k is k + 1 draws from the seed.
float SteppedSample(long seed, long k) {
    uint32_t state = uint32_t(seed);
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return long((state >> 16) & 0x7FFF);
    };
    if (k < 0) {
        state = uint32_t(next());
        k = -k;
    }
    long d = 0;
    for (long i = 0; i <= k; ++i)
        d = next();
    return float(d * 2.0 / 32768.0 - 1.0);
}

// Each kind at a frame with timing 2 and ratio 1, every draw stepped.
float SteppedValue(int kind, long frame) {
    const long seed = 11;
    switch (kind) {
    case kNoiseJumps:
        return SteppedSample(seed, long(frame * 2.0) - long(PositiveFmod(float(frame * 2), 4)));
    case kNoiseRandomWalk: {
        const long n = frame - long(PositiveFmod(float(frame), 2));
        float sum = 0;
        for (long t = 0; t < n; t += 2)
            sum += SteppedSample(seed, t * 2);
        return sum;
    }
    default: {
        // A window of 5 around the frame; the walk's running sum from 1.
        float sum = 0;
        float base = 0;
        if (kind == kNoiseSmoothWalk)
            for (long i = 1; i < frame - 2; ++i)
                base += SteppedSample(seed, i);
        for (long i = frame - 2; i <= frame + 2; ++i) {
            const float s = SteppedSample(seed, i);
            base += kind == kNoiseSmoothWalk ? s : 0;
            sum += kind == kNoiseSmoothWalk ? base : s;
        }
        return sum;
    }
    }
}

void NoiseArgs(benchmark::internal::Benchmark* b, bool stepped) {
    for (int kind = 0; kind < 4; ++kind)
        for (long frame : {100L, 10000L, 1000000L}) {
            // Stepping every walk term costs frame^2 draws.
            if (stepped && kind != kNoiseJumps && kind != kNoiseSmooth && frame > 10000)
                continue;
            b->Args({kind, frame});
        }
    b->Unit(benchmark::kMicrosecond);
}

// A fresh generator each time: the running sums are built as a render
// would build them.
void BM_TemporalNoiseValue(benchmark::State& state) {
    const int kind = int(state.range(0));
    const long frame = long(state.range(1));
    for (auto _ : state) {
        TemporalNoise noise;
        noise.Setup(11, char(kind), 2, 1);
        benchmark::DoNotOptimize(noise.Value(frame));
    }
}
BENCHMARK(BM_TemporalNoiseValue)->Apply([](benchmark::internal::Benchmark* b) {
    NoiseArgs(b, false);
});

void BM_TemporalNoiseValueStepped(benchmark::State& state) {
    const int kind = int(state.range(0));
    const long frame = long(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(SteppedValue(kind, frame));
}
BENCHMARK(BM_TemporalNoiseValueStepped)->Apply([](benchmark::internal::Benchmark* b) {
    NoiseArgs(b, true);
});

// --- Inserts -------------------------------------------------------------------

void InsertArgs(benchmark::internal::Benchmark* b) {
    for (int effect = 0; effect < 16; ++effect)
        for (int size : {1080, 2160})
            b->Args({effect, size});
    b->Unit(benchmark::kMillisecond);
}

void BM_TrailInsert(benchmark::State& state) {
    const SInt32 h = SInt32(state.range(1)), w = h * 16 / 9;
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    TrailInsert insert;
    insert.effect = UInt8(state.range(0));
    insert.status = kInsertStatusSingle;
    insert.amount = 40;
    insert.parameter = 10;
    insert.color = EnginePixel(Pix32(200, 60, 20));
    if (insert.effect == kInsertBlur)
        insert.amount = 5; // a radius of 0.5 % of the width
    for (auto _ : state) {
        ApplyTrailInsert(&host, src, dst, insert, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_TrailInsert)->Apply(InsertArgs);

// --- Frame blending -----------------------------------------------------------

// Arguments: frames, width, height. The window is a flat one of that many
// frames; each run adds every frame and resolves.
void BlendArgs(benchmark::internal::Benchmark* b) {
    for (int64_t frames : {7, 31})
        for (int64_t h : {1080, 2160})
            b->Args({frames, h * 16 / 9, h});
    b->ArgNames({"frames", "w", "h"})->Unit(benchmark::kMillisecond);
}

void BM_TemporalBlurBlend(benchmark::State& state) {
    const SInt32 frames = SInt32(state.range(0));
    const SInt32 w = SInt32(state.range(1)), h = SInt32(state.range(2));
    TestHost host;
    PixWorld a(w, h), b(w, h), out(w, h);
    benchframes::Pattern(a, 3);
    benchframes::Pattern(b, 7);
    TemporalBlurSettings settings;
    settings.amount = float(frames / 2) + 0.5f;
    settings.shape = 1;
    settings.falloff = 0;
    for (auto _ : state) {
        TemporalBlur blur(&host, settings, 100, 200, false);
        blur.AllocateSums(a.Box());
        for (SInt32 k = 0; k < blur.GetFrameCount(); ++k)
            blur.AddFrame(k % 2 ? b : a, k);
        blur.Finish(a, out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * frames *
                            int64_t(sizeof(EnginePixel)));
}
BENCHMARK(BM_TemporalBlurBlend)->Apply(BlendArgs);

// --- Jitter curve view ---------------------------------------------------------

// "Full Effect" over a clip of 3000 frames: every frame of it evaluates a
// noise jitter, which reads its seven values at that frame.
void BM_JitterCurveView(benchmark::State& state) {
    benchframes::EffectRender effect("ZKT Jitter", int32_t(state.range(0)), int32_t(state.range(1)),
                                     {"Curve View=Curves: Render", "Shape Jitter 1=Smooth Noise",
                                      "Timing Jitter 1=5", "Destination 1 Jitter 1=Position X"},
                                     ".aex", 3000 * 100);
    if (!effect.Ready(state))
        return;
    for (auto _ : state)
        effect.Render();
    state.SetItemsProcessed(state.iterations() * 3001);
}
BENCHMARK(BM_JitterCurveView)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

// The looper's curve over "Full Effect" of 3000 frames: the cycles of a
// two-frame loop walked once across the view, both cycles' settings read
// again at every cycle.
void BM_LooperCurveView(benchmark::State& state) {
    benchframes::EffectRender effect("ZKT Looper", int32_t(state.range(0)), int32_t(state.range(1)),
                                     {"Composite Curve=Curves: Render", "Loop Length=2"}, ".aex",
                                     3000 * 100);
    if (!effect.Ready(state))
        return;
    for (auto _ : state)
        effect.Render();
    state.SetItemsProcessed(state.iterations() * 3001);
}
BENCHMARK(BM_LooperCurveView)->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)

int PeerType() {
    return ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
}

template <class Run> void Peer(benchmark::State& state, Run run) {
    const int h = int(state.range(0)), w = h * 16 / 9;
    cv::Mat src(h, w, PeerType(), cv::Scalar(10, 120, 200, 255)), dst;
    cv::randu(src, 0, ZKT_IS_16BIT ? 32768 : 255);
    for (auto _ : state) {
        run(src, dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}

void PeerSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond);
}

// The blur insert's radius at Amount 5: 0.5 % of the width.
void BM_OpenCVGaussianBlur(benchmark::State& state) {
    Peer(state, [&](const cv::Mat& s, cv::Mat& d) {
        const double radius = s.cols * 0.005;
        cv::GaussianBlur(s, d, cv::Size(0, 0), radius / 2);
    });
}
BENCHMARK(BM_OpenCVGaussianBlur)->Apply(PeerSizes);

void BM_OpenCVBoxFilter(benchmark::State& state) {
    Peer(state, [&](const cv::Mat& s, cv::Mat& d) {
        const int k = 2 * int(s.cols * 0.005) + 1;
        cv::boxFilter(s, d, -1, cv::Size(k, k));
    });
}
BENCHMARK(BM_OpenCVBoxFilter)->Apply(PeerSizes);

// Brightness and contrast as a scale and offset (8 bits per channel).
void BM_OpenCVConvertScaleAbs(benchmark::State& state) {
    Peer(state, [&](const cv::Mat& s, cv::Mat& d) { cv::convertScaleAbs(s, d, 1.4, 20); });
}
BENCHMARK(BM_OpenCVConvertScaleAbs)->Apply(PeerSizes);

// Hue and saturation go through HLS and back.
void BM_OpenCVHlsRoundTrip(benchmark::State& state) {
    const int h = int(state.range(0)), w = h * 16 / 9;
    cv::Mat src(h, w, CV_8UC3), hls, dst;
    cv::randu(src, 0, 255);
    for (auto _ : state) {
        cv::cvtColor(src, hls, cv::COLOR_BGR2HLS);
        cv::cvtColor(hls, dst, cv::COLOR_HLS2BGR);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_OpenCVHlsRoundTrip)->Apply(PeerSizes);

// The frame blend's peer: a chain of weighted accumulations into a float
// image, then the conversion back.
void BM_OpenCVAccumulateWeighted(benchmark::State& state) {
    const int frames = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2));
    cv::Mat a(h, w, PeerType()), b(h, w, PeerType()), sum, out;
    cv::randu(a, 0, ZKT_IS_16BIT ? 32768 : 255);
    cv::randu(b, 0, ZKT_IS_16BIT ? 32768 : 255);
    for (auto _ : state) {
        sum = cv::Mat::zeros(h, w, CV_32FC4);
        for (int k = 0; k < frames; ++k)
            cv::accumulateWeighted(k % 2 ? b : a, sum, 1.0 / (k + 1));
        sum.convertTo(out, PeerType());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * frames *
                            int64_t(ZKT_IS_16BIT ? 8 : 4));
}
BENCHMARK(BM_OpenCVAccumulateWeighted)->Apply(BlendArgs);

// The jittered copy's peer: one perspective warp per motion-blur sample,
// summed into a float image, then the conversion back.
void BM_OpenCVWarpPerspectiveSamples(benchmark::State& state) {
    const int samples = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2));
    cv::Mat src(h, w, PeerType()), warped, sum, out;
    cv::randu(src, 0, ZKT_IS_16BIT ? 32768 : 255);
    for (auto _ : state) {
        sum = cv::Mat::zeros(h, w, CV_32FC4);
        for (int k = 0; k < samples; ++k) {
            const double a = 0.01 * k, c = std::cos(a), s = std::sin(a);
            const cv::Matx33d m(c, -s, w / 2.0 * (1 - c) + h / 2.0 * s, s, c,
                                h / 2.0 * (1 - c) - w / 2.0 * s, 0, 0, 1);
            cv::warpPerspective(src, warped, m, src.size(), cv::INTER_LINEAR);
            cv::accumulate(warped, sum);
        }
        sum.convertTo(out, PeerType(), 1.0 / samples);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * h);
}
BENCHMARK(BM_OpenCVWarpPerspectiveSamples)
    ->Args({16, 1920, 1080})
    ->Args({16, 3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#endif

} // namespace
