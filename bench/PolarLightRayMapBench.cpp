// Light cast along a fan of rays through the polar ray map: its
// construction (ray extents and per-radius tables) and its computation from
// the luma of a frame, on one and four processors, and the polar position of
// every pixel. With the peers, OpenCV's polar warp into a fan and back beside
// the map, and its cartesian-to-polar conversion beside the positions.
#include "LightRayFrame.h"
#include "render/lightrays/PolarLightRayMap.h"

#include <benchmark/benchmark.h>

#include <cmath>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;
using namespace zkt::lightrays;
using benchframes::CountPixels;
using benchframes::LightRayFrame;

namespace {

using PolarMap = lightframes::BareMap<PolarLightRayMap>;

// The construct and compute templates receive it as their settings function, and the other
// benchmarks call it on the frame before they make a map from it, so one configuration is measured
// throughout.
void PolarSettings(LightRayFrame& f) {
    f.Set(kRayLength, 30.0f);
    f.Set(kSecondMinInfluence, 1000.0f);
    f.Option(kRipple, 3);
}

void BM_PolarLightRayMapConstruct(benchmark::State& state) {
    benchframes::MapConstruct<PolarMap>(state, PolarSettings);
}
BENCHMARK(BM_PolarLightRayMapConstruct)->Apply(benchframes::MapConstructArgs);

void BM_PolarLightRayMapComputeMap(benchmark::State& state) {
    benchframes::MapComputeMap<PolarMap>(state, PolarSettings);
}
BENCHMARK(BM_PolarLightRayMapComputeMap)->Apply(benchframes::MapComputeArgs);

// The fixed-point polar position of every pixel of the frame.
void PolarPositions(const PolarMap& map, SInt32 w, SInt32 h) {
    // Every radius and column goes into the sum, so no PolarPosition call has a result that goes
    // unused.
    long sum = 0;
    for (SInt32 y = 0; y < h; ++y) {
        long dy24, dy2;
        // Both offsets depend on the line alone, so they are fetched once per line and shared by
        // its pixels.
        map.GetRowOffsetFixed(y, dy24, dy2);
        for (SInt32 x = 0; x < w; ++x) {
            long radius, column;
            // The horizontal offset is in 1/256 pixel, the same unit as mCenterXFixed. With a
            // centre at 960.5 pixels, or 245888, column 1000 gives 256000 - 245888 = 10112, which
            // is 39.5 pixels to the right. Columns left of the centre give negative offsets.
            map.PolarPosition(dy24, dy2, long(x) * 256 - map.mCenterXFixed, radius, column);
            sum += radius + column;
        }
    }
    // Without this the sum would be dead and the compiler could remove both loops.
    benchmark::DoNotOptimize(sum);
}

void BM_PolarLightRayMapPolarPosition(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    LightRayFrame f(w, h);
    PolarSettings(f);
    // Made once before the loop, so the time covers the positions and not the map's construction.
    auto map = f.MakeMap<PolarMap>();
    for (auto _ : state)
        PolarPositions(*map, w, h);
    CountPixels(state);
}
BENCHMARK(BM_PolarLightRayMapPolarPosition)->Apply(benchframes::FramesRealTime);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
void BM_PolarLightRayMapBesideWarpPolar(benchmark::State& state) {
    ScopedProcessorCount cpus(int(state.range(2)));
    // OpenCV keeps a thread count of its own, so it is set from the same argument as the scoped
    // count above.
    cv::setNumThreads(int(state.range(2)));
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    LightRayFrame f(w, h);
    PolarSettings(f);
    cv::Mat luma(h, w, CV_8UC1), fan, back;
    cv::randu(luma, 0, 255);
    const cv::Point2f centre(0.43f * float(w), 0.37f * float(h));
    // The diagonal is the longest distance inside the frame, so the fan reaches every corner from
    // the off-centre origin. A 1920 by 1080 frame gives 2202.9, hence 2202 fan columns.
    const double radius = std::hypot(double(w), double(h));
    // warpPolar lays angles out along the rows and radii along the columns; a width of 1920 gives
    // 2688 rows.
    const int rays = int(float(w) * 1.4f);
    // The map is made anew inside the timed call, so its construction counts along with
    // ComputeMap.
    peerbench::Beside(
        state, [&] { f.MakeMap<PolarMap>()->ComputeMap(); },
        [&] {
            cv::warpPolar(luma, fan, cv::Size(int(radius), rays), centre, radius,
                          cv::INTER_LINEAR | cv::WARP_POLAR_LINEAR);
            // The way back must use the same centre and radius as the way out, or the fan would
            // land on other pixels.
            cv::warpPolar(fan, back, cv::Size(w, h), centre, radius,
                          cv::INTER_LINEAR | cv::WARP_POLAR_LINEAR | cv::WARP_INVERSE_MAP);
        });
    CountPixels(state);
}
BENCHMARK(BM_PolarLightRayMapBesideWarpPolar)->Apply(benchframes::FramesAndProcessors);

void BM_PolarPositionBesideCartToPolar(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    LightRayFrame f(w, h);
    PolarSettings(f);
    auto map = f.MakeMap<PolarMap>();
    cv::Mat xs(h, w, CV_32F), ys(h, w, CV_32F), mag, ang;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            // The offsets from the map's own centre are prepared before timing, since cartToPolar
            // takes them as whole arrays.
            xs.at<float>(y, x) = float(x) - map->mCenterX;
            ys.at<float>(y, x) = float(y) - map->mCenterY;
        }
    peerbench::Beside(
        state, [&] { PolarPositions(*map, w, h); },
        [&] { cv::cartToPolar(xs, ys, mag, ang, true); });
    CountPixels(state);
}
BENCHMARK(BM_PolarPositionBesideCartToPolar)
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->ArgNames({"w", "h", "cpus"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
