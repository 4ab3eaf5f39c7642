// The twirl (its map fill plus the distortion process, at the best and the
// draft quality) and the page curl's line jobs, at HD and UHD on one
// processor and on four; with the peers, beside OpenCV's remap with 16-bit
// fixed-point maps through the same source positions.
#include "image/PixWorld.h"
#include "render/distortions/PageTurnEffect.h"
#include "render/distortions/TwirlRenderer.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "RemapPeer.h"
#endif

#include <cmath>

using namespace zkt;

namespace {

// A wide Two Way twirl with a soft edge over most of the frame.
StoredKeyFrame TwirlKeys() {
    StoredKeyFrame k;
    // PeerTwirl repeats four of these values as literals in its own profile: 40 as a percentage of
    // the width, 20 as the factor 0.2, 10 as the factor 0.1, and 200 as degrees. Change them in
    // both places, or the remap peer samples other positions than the renderer.
    k.fValues = {{0x64000C, ParameterValue(0.5f)},   {0x64000D, ParameterValue(0.5f)},
                 {0x64000F, ParameterValue(40.0f)},  {0x640012, ParameterValue(20.0f)},
                 {0x640014, ParameterValue(30.0f)},  {0x640010, ParameterValue(10.0f)},
                 {0x640011, ParameterValue(200.0f)}, {0x64000E, ParameterValue(3u)}};
    return k;
}

// Shared body of the two twirl benchmarks; they differ only in the quality written to the host, 2
// for best and 1 for draft.
void Twirl(benchmark::State& state, RenderQuality quality) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    // Declared ahead of the host, so the processor count is set before the host is built and is
    // released only after the host is gone.
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    host.fAspectX = float(w);
    host.fAspectY = 0.75f * float(w);
    host.fQuality = quality;
    StoredKeyFrame keys = TwirlKeys();
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    for (auto _ : state) {
        // Built anew in each iteration so that the map fill is timed along with the distortion;
        // the keys and both frames are reused.
        TwirlRenderer twirl(&host, &keys, src, dst, nullptr, 0);
        twirl.Render();
        benchmark::ClobberMemory();
    }
    // The widened iteration count comes first, so the whole product is 64-bit. At 3840 x 2160 a
    // 32-bit product would overflow after 258 iterations.
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_TwirlBest(benchmark::State& state) {
    Twirl(state, 2);
}
BENCHMARK(BM_TwirlBest)->Apply(benchframes::FramesAndProcessors);

void BM_TwirlDraft(benchmark::State& state) {
    Twirl(state, 1);
}
BENCHMARK(BM_TwirlDraft)->Apply(benchframes::FramesAndProcessors);

// A third of the page turned round a roll of a fifth of the half diagonal.
constexpr float kLight = 60, kShadow = 60, kOffset = 35, kRadius = 20, kDirection = 30;

void PageCurl(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld front(w, h), back(w, h), out(w, h);
    benchframes::Pattern(front, 5);
    benchframes::Pattern(back, 9);
    for (auto _ : state) {
        // The curl object is rebuilt for each pass, so its setup is part of the measured time,
        // while the pages are filled once outside the loop.
        PageTurnEffect curl(&host, 2, &front, &back, &out, kLight, kShadow, 0, kOffset, kRadius,
                            kDirection);
        curl.DrawLines();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(PageCurl)->Name("BM_PageCurl")->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

void PeerTwirl(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    host.fAspectX = float(w);
    host.fAspectY = 0.75f * float(w);
    // The same quality as BM_TwirlDraft, so the two results can be compared.
    host.fQuality = 1;
    StoredKeyFrame keys = TwirlKeys();
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    // The same Two Way profile in floating point (its soft edge left out)
    // gives remap its positions.
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    {
        // Outer radius, inner radius, feather width and the middle of the ring. For a width of
        // 1920 they are 768, 153.6, 76.8 and 460.8 pixels.
        const double R = w / 100.0 * 40, I = R * 0.2, F = R * 0.1, M = (R + I) / 2;
        for (SInt32 r = 0; r < h; ++r)
            for (SInt32 c = 0; c < w; ++c) {
                const double dx = c - w / 2.0, dy = r - h / 2.0, q = std::hypot(dx, dy);
                // The angle in degrees is continuous in q: 0 at R, 200 at M, down through 0 to
                // -200 at I, and back to 0 at I - F. Halfway between M and R, at q = 614.4 for a
                // width of 1920, it is 100. Outside these bands it stays 0 and the pixel maps to
                // itself.
                double a = 0;
                if (q >= M && q < R)
                    a = 200 * (R - q) / (R - M);
                else if (q >= I && q < M)
                    a = 200 - 400 * (M - q) / (R - M);
                else if (q > I - F && q < I)
                    a = 200 * (I - q) / F - 200;
                // Only the angle changes, so the source lies on the same circle as the target. R
                // exceeds half the height of a 16:9 frame, so some positions fall above or below
                // the image.
                const double phi = std::atan2(dy, dx) - a * 3.14159265358979 / 180;
                mapX.at<float>(r, c) = float(w / 2.0 + q * std::cos(phi));
                mapY.at<float>(r, c) = float(h / 2.0 + q * std::sin(phi));
            }
    }
    peerbench::BesideRemap(state, cpus, mapX, mapY, cv::INTER_LINEAR, [&] {
        TwirlRenderer twirl(&host, &keys, src, dst, nullptr, 0);
        twirl.Render();
    });
}
BENCHMARK(PeerTwirl)
    ->Name("BM_PeerTwirlDraftVsCvRemapFixed")
    ->Apply(benchframes::FramesAndProcessors);

// The curl's front-face positions (flat page and lower roll), as remap's map.
void PeerPageCurl(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld front(w, h), back(w, h), out(w, h);
    benchframes::Pattern(front, 5);
    benchframes::Pattern(back, 9);
    // X runs across the fold and Y along it, once the page is rotated by the curl direction.
    const double theta = kDirection * 3.14159265358979 / 180, cs = std::cos(theta),
                 sn = std::sin(theta);
    // For 1920 x 1080, d is about 2204, R about 220 and the fold sits about 253 pixels from the
    // centre along X. The constants are floats, so kOffset / 100 is 0.35 and not a truncated 0.
    const double d = std::hypot(w + 1.0, h + 1.0), R = d / 2 * kRadius / 100,
                 fold = d / 2 - kOffset / 100 * (d + R);
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    for (SInt32 r = 0; r < h; ++r)
        for (SInt32 c = 0; c < w; ++c) {
            // One-based coordinates about the page centre: at a width of 1920, columns 0 and 1919
            // give -959.5 and 959.5.
            const double px = c + 1 - (w + 1) / 2.0, py = r + 1 - (h + 1) / 2.0;
            double X = px * cs + py * sn;
            const double Y = -px * sn + py * cs, v = X - fold;
            // Up to the fold the page is flat and X stays as it is. On the roll the source is the
            // arc length, so at v = R it lies R times pi / 2 past the fold. Beyond the roll there
            // is no page, and 1e6 throws the position far outside the image; the test on R also
            // keeps asin within its domain.
            if (v > 0)
                X = v <= R ? fold + R * std::asin(v / R) : 1e6;
            // Rotates back and undoes the one-based centring, giving the zero-based positions
            // remap expects.
            mapX.at<float>(r, c) = float(X * cs - Y * sn + (w + 1) / 2.0 - 1);
            mapY.at<float>(r, c) = float(X * sn + Y * cs + (h + 1) / 2.0 - 1);
        }
    peerbench::BesideRemap(state, cpus, mapX, mapY, cv::INTER_LINEAR, [&] {
        PageTurnEffect curl(&host, 2, &front, &back, &out, kLight, kShadow, 0, kOffset, kRadius,
                            kDirection);
        curl.DrawLines();
    });
}
BENCHMARK(PeerPageCurl)
    ->Name("BM_PeerPageCurlVsCvRemapFixed")
    ->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
