// The bulge (best and draft), the displacement map and the ripple (unlit
// and lit), at HD and UHD on one processor and on four; with the peers,
// beside OpenCV's remap through the same source positions.
#include "image/PixWorld.h"
#include "render/distortions/DisplacementMap.h"
#include "render/distortions/FixedBulge.h"
#include "render/distortions/FixedRipple.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "RemapPeer.h"
#endif

#include <cmath>

using namespace zkt;

namespace {

// Times three distortions, each over a patterned frame that is filled once before the loop, with
// the destination kept apart from the source. Shared constants and small helpers hold the
// settings, so a plain run and its OpenCV peer start from the same numbers. A peer run first works
// out the source position to read for each output pixel, stores the positions as two float maps,
// then hands the maps and the distortion to peerbench::BesideRemap. The processor count is pinned
// before the host is made, since the host counts processors when it makes its queue.
constexpr float kBulgeAmount = 0.02f, kBulgeShape = 0.03f, kBulgeRadius = 0.3f;

void Bulge(benchmark::State& state, RenderQuality quality) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    for (auto _ : state) {
        FixedBulge(&host, src, dst, kBulgeAmount, kBulgeShape, kBulgeRadius, 0, 1, 20, kPinNone,
                   0.5f, 0.5f, kFilterQualityNone, 0, quality, nullptr, 0, nullptr, 0, false,
                   false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

// Quality 2 is the best render and 1 the draft; PeerBulge passes the same 1.
void BM_BulgeBest(benchmark::State& state) {
    Bulge(state, 2);
}
BENCHMARK(BM_BulgeBest)->Apply(benchframes::FramesAndProcessors);

void BM_BulgeDraft(benchmark::State& state) {
    Bulge(state, 1);
}
BENCHMARK(BM_BulgeDraft)->Apply(benchframes::FramesAndProcessors);

DisplacementMapDataBlock DisplaceSettings() {
    DisplacementMapDataBlock s;
    // By PeerDisplacement's formula, red shifts the reading position sideways by up to 12 pixels
    // and green shifts it vertically by up to 8 with the opposite sign; 128 means no shift.
    s.amounts[0] = 12;
    s.amounts[1] = -8;
    s.neutralValues[0] = s.neutralValues[1] = 128;
    s.quality = kFilterQualityBilinear;
    return s;
}

void BM_DisplacementMap(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h), map(w, h);
    benchframes::Pattern(src, 3);
    benchframes::Pattern(map, 11);
    const DisplacementMapDataBlock s = DisplaceSettings();
    for (auto _ : state) {
        DisplacementMap d(&host, src, dst, map, s, false, nullptr, 0, nullptr);
        d.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_DisplacementMap)->Apply(benchframes::FramesAndProcessors);

RippleBackEndDataBlock RippleRecord(SInt32 w, bool lit) {
    RippleBackEndDataBlock r;
    r.wavelength = 20;
    r.radialAmplitude = 6;
    r.tangentialAmplitude = 3;
    // The radius follows the frame, 480 pixels at a width of 1920 and 960 at 3840, while
    // wavelength and amplitudes stay fixed, so the larger frame holds more waves.
    r.radius = 0.25f * float(w);
    r.tangentialMode = 1;
    r.aspect = 1.3f;
    r.ellipseAngle = 30;
    if (lit) {
        r.lightAmount = 120;
        r.highlightWidth = 20;
        r.riseWidth = 10;
        r.fallWidth = 10;
        r.directionality = 40;
    }
    return r;
}

void Ripple(benchmark::State& state, bool lit) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    const RippleBackEndDataBlock record = RippleRecord(w, lit);
    for (auto _ : state) {
        FixedRipple(&host, src, dst, record, 2, false, nullptr, 0, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_RippleUnlit(benchmark::State& state) {
    Ripple(state, false);
}
BENCHMARK(BM_RippleUnlit)->Apply(benchframes::FramesAndProcessors);

void BM_RippleLit(benchmark::State& state) {
    Ripple(state, true);
}
BENCHMARK(BM_RippleLit)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

// The bulge's own source points as remap's map.
void PeerBulge(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    // The bulge's sizes in pixels, from the same constants the render gets. At a width of 1920,
    // amount is 1920 * sqrt(0.16) = 768, shape about 1709 and radius 576.
    const float amount = float(w) * std::sqrt(8 * kBulgeAmount);
    const float shape = float(w) * std::sqrt(8 * kBulgeShape) + amount;
    const float radius = float(w) * kBulgeRadius;
    FilterUtil sampler(h, w, 0, kFilterQualityNearest, 0);
    FixedBulgeSupport support(Vector2(w / 2.0f - 0.5f, h / 2.0f - 0.5f), amount, radius, shape, 0,
                              1, 1, radius / 5, h, w, 0, kPinNone, sampler, 0, nullptr, nullptr, 0,
                              0, false);
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    std::vector<Fixed24Point> line(size_t(w) + 1);
    for (SInt32 r = 0; r < h; ++r) {
        // Starts each pixel as its own source, in steps of 1/256 pixel, so column 10 is 2560. All
        // rows share the buffer, and BulgeLineSource is not called for a row that RowUsed turns
        // down; without this refill such a row would keep an earlier row's points.
        for (SInt32 c = 0; c < w; ++c)
            line[size_t(c)] = Fixed24Point{r * 256, c * 256};
        if (support.RowUsed(r))
            support.BulgeLineSource(r, line.data());
        for (SInt32 c = 0; c < w; ++c) {
            mapX.at<float>(r, c) = float(line[size_t(c)].h) / 256.0f;
            mapY.at<float>(r, c) = float(line[size_t(c)].v) / 256.0f;
        }
    }
    // The maps are finished before this call, so the cost of building them stays out of the
    // comparison. Nearest sampling is set beside the draft quality, the 1 in the call below.
    peerbench::BesideRemap(state, cpus, mapX, mapY, cv::INTER_NEAREST, [&] {
        FixedBulge(&host, src, dst, kBulgeAmount, kBulgeShape, kBulgeRadius, 0, 1, 20, kPinNone,
                   0.5f, 0.5f, kFilterQualityNone, 0, 1, nullptr, 0, nullptr, 0, false, false);
    });
}
BENCHMARK(PeerBulge)
    ->Name("BM_PeerBulgeDraftVsCvRemapNearest")
    ->Apply(benchframes::FramesAndProcessors);

// The displacement's positions (map red and green against neutral 128).
void PeerDisplacement(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(w, h), dst(w, h), map(w, h);
    benchframes::Pattern(src, 3);
    benchframes::Pattern(map, 11);
    const DisplacementMapDataBlock s = DisplaceSettings();
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    // Brings a channel to 0..255 in either build depth, so that it can be compared with the
    // neutral 128.
    const double scale = 255.0 / kEngineChannelMax;
    for (SInt32 r = 0; r < h; ++r)
        for (SInt32 c = 0; c < w; ++c) {
            const EnginePixel p = map.Pixel(r, c);
            const double a = p.alpha / double(kEngineChannelMax);
            // At full alpha, red 0 reads 12 pixels to the right, 128 reads in place and 255 about
            // 11.9 to the left; half alpha halves the shift. Green does the same for rows with -8.
            mapX.at<float>(r, c) = float(c + s.amounts[0] * a * (128 - p.red * scale) / 128);
            mapY.at<float>(r, c) = float(r + s.amounts[1] * a * (128 - p.green * scale) / 128);
        }
    peerbench::BesideRemap(state, cpus, mapX, mapY, cv::INTER_LINEAR, [&] {
        DisplacementMap d(&host, src, dst, map, s, false, nullptr, 0, nullptr);
        d.Render();
    });
}
BENCHMARK(PeerDisplacement)
    ->Name("BM_PeerDisplacementMapVsCvRemapLinear")
    ->Apply(benchframes::FramesAndProcessors);

// A circular ripple's radial waves in floating point.
void PeerRipple(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 3);
    RippleBackEndDataBlock record = RippleRecord(w, false);
    // The map below holds radial waves around a circle, so the ellipse and the tangential part are
    // turned off to keep both sides on the same shape.
    record.aspect = 1;
    record.tangentialAmplitude = 0;
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    const double R = record.radius, outer = 2 * R, cx = w / 2.0, cy = h / 2.0;
    for (SInt32 r = 0; r < h; ++r)
        for (SInt32 c = 0; c < w; ++c) {
            const double dx = c - cx, dy = r - cy, q = std::hypot(dx, dy);
            double d = 0;
            if (q < outer && q > 0) {
                // The last factor turns degrees into radians. Wavelength 20 gives 9 degrees a
                // pixel, so a full wave spans 40 pixels. At q = 10 the sine is 1 and d = 6, which
                // reads from 16 pixels out.
                d = record.radialAmplitude * std::sin(180.0 / record.wavelength * q * 0.0174533);
                // Fades the wave in a straight line from full at R to nothing at 2R: with R = 480,
                // q = 720 keeps half.
                if (q > R)
                    d *= (outer - q) / (outer - R);
            }
            // k scales the offset from the centre; the test avoids dividing by zero at the centre
            // itself.
            const double k = q > 0 ? (q + d) / q : 1;
            mapX.at<float>(r, c) = float(cx + dx * k);
            mapY.at<float>(r, c) = float(cy + dy * k);
        }
    peerbench::BesideRemap(state, cpus, mapX, mapY, cv::INTER_LINEAR, [&] {
        FixedRipple(&host, src, dst, record, 1, false, nullptr, 0, nullptr);
    });
}
BENCHMARK(PeerRipple)
    ->Name("BM_PeerRippleDraftVsCvRemapLinear")
    ->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
