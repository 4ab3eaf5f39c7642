// The cylinder's geometry over a whole map, lines in turn on one thread:
// untumbled (one solve per column, then every line from the column table)
// and tumbled (row bounds, then a solve per point pair), for a picture as
// wide as an HD and a UHD frame wrapped around a cylinder in that frame.
// With the peers, beside OpenCV's cylindrical warper building its maps.
// The whole face (DrawCylinder) and its resample pass alone, at both
// qualities, untumbled and tumbled, on one and four processors; with the
// peers beside the warper's maps and remap, and the rotate stage beside
// warpAffine.
#include "render/cylinder/CylinderPasses.h"
#include "render/cylinder/CylinderSupport.h"
#include "render/cylinder/DrawCylinder.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/FilterUtil.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV_STITCHING)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/warpers.hpp>
#endif

#include <cmath>
#include <memory>

using namespace zkt;

namespace {

struct CylinderFrame {
    TestHost host;
    PixWorld source, destination;
    ShortPoint middle;
    std::unique_ptr<CylinderSupport> support;

    CylinderFrame(SInt32 w, SInt32 h, float tumble)
        : source(w, h), destination(w, h), middle(SInt16(h / 2), SInt16(w / 2)) {
        support = std::make_unique<CylinderSupport>(
            &host, nullptr, &middle, true, &source, &destination, 0, tumble, 20, 0.6f, 0.6f, 0.5f,
            1, false, 0, 0, 100, 0, 0, Pix32(255, 255, 255), 0, 0, 0, 1, 0, true, 0, 0,
            kFilterQualityNone, 0, 0, float(w), float(h), false, 255, 0);
        support->SetupProjection(false);
    }

    void Geometry(bool tumbled) {
        CylinderSupport& c = *support;
        const FixedDistortionMap& map = *c.GetMap();
        if (tumbled) {
            c.MakeTumbleBounds();
            for (long y = 0; y < map.MapHeight(); ++y)
                if (map.LineComputed(y))
                    c.MakeTumbleLine(y, true);
        } else {
            c.MakeUntumbleColumns();
            for (long y = 0; y < map.MapHeight(); ++y)
                c.MakeUntumbleLine(y, true);
        }
    }
};

void Run(benchmark::State& state, float tumble) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    CylinderFrame frame(w, h, tumble);
    for (auto _ : state) {
        frame.Geometry(tumble != 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (w + 1) * (h + 1));
}

void BM_CylinderUntumbledGeometry(benchmark::State& state) {
    Run(state, 0);
}
BENCHMARK(BM_CylinderUntumbledGeometry)->Apply(benchframes::FramesRealTime);

void BM_CylinderTumbledGeometry(benchmark::State& state) {
    Run(state, -25);
}
BENCHMARK(BM_CylinderTumbledGeometry)->Apply(benchframes::FramesRealTime);

// One face of a picture as large as the frame: arguments width, height,
// processors, tumble (degrees), high quality (1) or draft (0).
void DrawFace(Host* host, const PixWorld& source, PixWorld& destination, float tumble, bool high,
              float rotate = 0) {
    const float w = float(source.Width()), h = float(source.Height());
    DrawCylinder(host, source, destination, 0, 0, tumble, 20, rotate, 0, 0, w, h, 0.6f, 0.6f, 4, 1,
                 0, 0, 60, 80, 40, Pix32(255, 255, 255), w / 5, h / 5, w / 2, 17.0f / 3, 0,
                 kRenderFront, 0, high ? 2 : 1, 0, 0, 0, 100, 0);
}

void FaceArgs(benchmark::internal::Benchmark* b) {
    for (int64_t tumble : {0, 30})
        for (int64_t high : {1, 0})
            for (int64_t cpus : {1, 4}) {
                b->Args({1920, 1080, cpus, tumble, high});
                b->Args({3840, 2160, cpus, tumble, high});
            }
    b->ArgNames({"w", "h", "cpus", "tumble", "high"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_DrawCylinder(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld source(w, h), destination(w, h);
    benchframes::Pattern(source, 3);
    for (auto _ : state) {
        DrawFace(&host, source, destination, float(state.range(3)), state.range(4) != 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_DrawCylinder)->Apply(FaceArgs);

// The resample pass alone over a map made once.
void BM_CylinderResample(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    const float tumble = float(state.range(3));
    const bool high = state.range(4) != 0;
    TestHost host;
    PixWorld source(w, h), destination(w, h);
    benchframes::Pattern(source, 3);
    FilterUtil util(source, h, w, 0, high ? kFilterQualityNone : kFilterQualityNearest);
    const ShortPoint middle(SInt16(h / 2), SInt16(w / 2));
    CylinderSupport support(&host, &util, &middle, high, &source, &destination, 0, tumble, 20, 0.6f,
                            0.6f, 4, 1, false, 0, 0, 60, 80, 40, Pix32(255, 255, 255), float(w) / 5,
                            float(h) / 5, float(w) / 2, 17.0f / 3, 0, true, 0, 0,
                            high ? kFilterQualityNone : kFilterQualityNearest, 0, 0, float(w),
                            float(h), false, 255, 0);
    support.SetupProjection(false);
    support.SetupLights();
    if (tumble != 0)
        support.MakeTumbleBounds();
    CylinderGeometryProcess geometry(&host, &support);
    geometry.Process();
    for (auto _ : state) {
        support.Resample(destination);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_CylinderResample)->Apply(FaceArgs);

// The geometry pass through its bands.
void BM_CylinderGeometryPass(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    const float tumble = float(state.range(3));
    CylinderFrame frame(w, h, tumble);
    if (tumble != 0)
        frame.support->MakeTumbleBounds();
    for (auto _ : state) {
        CylinderGeometryProcess geometry(&frame.host, frame.support.get());
        geometry.Process();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (w + 1) * (h + 1));
}
BENCHMARK(BM_CylinderGeometryPass)->Apply(FaceArgs);

#if defined(ZKT_BENCH_OPENCV_STITCHING)

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

// The whole face beside the warper's maps and a bilinear remap of a frame
// of the same size, on the same thread count.
void BM_PeerDrawCylinderVsCvWarperRemap(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    const float tumble = float(state.range(3));
    const bool high = state.range(4) != 0;
    TestHost host;
    PixWorld source(w, h), destination(w, h);
    benchframes::Pattern(source, 3);
    const float f = float(w);
    cv::Mat K = (cv::Mat_<float>(3, 3) << f, 0, w / 2.0f, 0, f, h / 2.0f, 0, 0, 1);
    const float a = tumble * float(CV_PI) / 180;
    cv::Mat R = (cv::Mat_<float>(3, 3) << 1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a),
                 std::cos(a));
    cv::detail::CylindricalWarper warper(f);
    cv::Mat xmap, ymap, peerSrc(h, w, kPixelType), peerDst;
    cv::randu(peerSrc, 0, kEngineChannelMax);
    cv::setNumThreads(cpus);
    peerbench::Beside(
        state, [&] { DrawFace(&host, source, destination, tumble, high); },
        [&] {
            const cv::Rect box = warper.buildMaps(cv::Size(w, h), K, R, xmap, ymap);
            (void)box;
            cv::remap(peerSrc, peerDst, xmap, ymap, high ? cv::INTER_LINEAR : cv::INTER_NEAREST,
                      cv::BORDER_CONSTANT);
        });
}
BENCHMARK(BM_PeerDrawCylinderVsCvWarperRemap)->Apply(FaceArgs);

// A rotated face beside the face unrotated plus warpAffine of the frame.
void BM_PeerCylinderRotateVsCvWarpAffine(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    const bool high = state.range(4) != 0;
    TestHost host;
    PixWorld source(w, h), destination(w, h);
    benchframes::Pattern(source, 3);
    cv::Mat peerSrc(h, w, kPixelType), peerDst;
    cv::randu(peerSrc, 0, kEngineChannelMax);
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(w / 2.0f, h / 2.0f), 30, 1);
    cv::setNumThreads(cpus);
    peerbench::Beside(
        state, [&] { DrawFace(&host, source, destination, float(state.range(3)), high, 30); },
        [&] {
            DrawFace(&host, source, destination, float(state.range(3)), high);
            cv::warpAffine(peerSrc, peerDst, turn, peerSrc.size(),
                           high ? cv::INTER_LINEAR : cv::INTER_NEAREST);
        });
}
BENCHMARK(BM_PeerCylinderRotateVsCvWarpAffine)->Apply(FaceArgs);

// The warper's maps for the same frame: focal length the frame width, the
// camera turned about its horizontal axis by the tumble.
void PeerBeside(benchmark::State& state, float tumble) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    CylinderFrame frame(w, h, tumble);
    const float f = float(w);
    cv::Mat K = (cv::Mat_<float>(3, 3) << f, 0, w / 2.0f, 0, f, h / 2.0f, 0, 0, 1);
    const float a = tumble * float(CV_PI) / 180;
    cv::Mat R = (cv::Mat_<float>(3, 3) << 1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a),
                 std::cos(a));
    cv::detail::CylindricalWarper warper(f);
    cv::Mat xmap, ymap;
    cv::setNumThreads(1);
    peerbench::Beside(
        state, [&] { frame.Geometry(tumble != 0); },
        [&] { warper.buildMaps(cv::Size(w, h), K, R, xmap, ymap); });
}

void BM_PeerCylinderUntumbledVsCvCylindricalWarper(benchmark::State& state) {
    PeerBeside(state, 0);
}
BENCHMARK(BM_PeerCylinderUntumbledVsCvCylindricalWarper)->Apply(benchframes::FramesRealTime);

void BM_PeerCylinderTumbledVsCvCylindricalWarper(benchmark::State& state) {
    PeerBeside(state, -25);
}
BENCHMARK(BM_PeerCylinderTumbledVsCvCylindricalWarper)->Apply(benchframes::FramesRealTime);

#endif

} // namespace
