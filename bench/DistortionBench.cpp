// The distortion process on whole frames through a ripple map (area,
// bilinear and nearest), on one processor and on four; with the peers,
// beside OpenCV's remap through the same map with the same thread count.
#include "image/FilterUtil.h"
#include "render/resampling/DistortionProcess.h"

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
#include <memory>

using namespace zkt;

namespace {

// A ripple of a few pixels over the whole frame, one point more each way
// for the area resampler's corners.
std::unique_ptr<FixedDistortionMap> Ripple(SInt32 w, SInt32 h, FilterQuality q) {
    auto map =
        std::make_unique<FixedDistortionMap>(false, w + 1, h + 1, false, false, q, false, true);
    for (SInt32 r = 0; r <= h; ++r) {
        map->SetLineBounds(r, 0, w);
        Fixed24Point* p = map->LineStart(r);
        for (SInt32 c = 0; c <= w; ++c) {
            p[c].v = SInt32(r * 256 + 1500 * std::sin(c * 0.02));
            p[c].h = SInt32(c * 256 + 1500 * std::cos(r * 0.03));
        }
    }
    return map;
}

// Neither pin nor field correction changes this map, so it serves every run.
void Distort(Host* host, const PixWorld& src, const PixWorld& dst, FixedDistortionMap& map,
             FilterUtil& sampler, bool resample) {
    DistortionProcess process(host, dst, src, &map, &sampler, resample, kPinNone, nullptr, 0, 0.0f,
                              nullptr, false);
    process.Process();
}

struct Kind {
    FilterQuality quality;
    bool resample;
};
const Kind kArea{kFilterQualityBilinear, true}, kBilinear{kFilterQualityBilinear, false},
    kNearest{kFilterQualityNearest, false};

void DistortionBench(benchmark::State& state, Kind kind) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 7);
    auto map = Ripple(w, h, kind.quality);
    FilterUtil sampler(src, 0, kind.quality, false);
    for (auto _ : state) {
        Distort(&host, src, dst, *map, sampler, kind.resample);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_DistortionArea(benchmark::State& state) {
    DistortionBench(state, kArea);
}
BENCHMARK(BM_DistortionArea)->Apply(benchframes::FramesAndProcessors);

void BM_DistortionBilinear(benchmark::State& state) {
    DistortionBench(state, kBilinear);
}
BENCHMARK(BM_DistortionBilinear)->Apply(benchframes::FramesAndProcessors);

void BM_DistortionNearest(benchmark::State& state) {
    DistortionBench(state, kNearest);
}
BENCHMARK(BM_DistortionNearest)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

void PeerDistortion(benchmark::State& state, Kind kind) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 7);
    auto map = Ripple(w, h, kind.quality);
    FilterUtil sampler(src, 0, kind.quality, false);
    // The same positions as remap's float maps.
    cv::Mat peerSrc(h, w, kPixelType), peerDst(h, w, kPixelType);
    cv::randu(peerSrc, 0, kEngineChannelMax);
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    for (SInt32 r = 0; r < h; ++r) {
        const Fixed24Point* p = map->LineStart(r);
        for (SInt32 c = 0; c < w; ++c) {
            mapX.at<float>(r, c) = float(p[c].h) / 256.0f;
            mapY.at<float>(r, c) = float(p[c].v) / 256.0f;
        }
    }
    const int interpolation =
        kind.quality == kFilterQualityNearest ? cv::INTER_NEAREST : cv::INTER_LINEAR;
    cv::setNumThreads(cpus);
    peerbench::Beside(
        state, [&] { Distort(&host, src, dst, *map, sampler, kind.resample); },
        [&] { cv::remap(peerSrc, peerDst, mapX, mapY, interpolation, cv::BORDER_CONSTANT); });
}

// The area resampler has no remap counterpart; bilinear remap is its peer.
void BM_PeerDistortionAreaVsCvRemapBilinear(benchmark::State& state) {
    PeerDistortion(state, kArea);
}
BENCHMARK(BM_PeerDistortionAreaVsCvRemapBilinear)->Apply(benchframes::FramesAndProcessors);

void BM_PeerDistortionBilinearVsCvRemapBilinear(benchmark::State& state) {
    PeerDistortion(state, kBilinear);
}
BENCHMARK(BM_PeerDistortionBilinearVsCvRemapBilinear)->Apply(benchframes::FramesAndProcessors);

void BM_PeerDistortionNearestVsCvRemapNearest(benchmark::State& state) {
    PeerDistortion(state, kNearest);
}
BENCHMARK(BM_PeerDistortionNearestVsCvRemapNearest)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
