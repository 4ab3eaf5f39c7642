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
#include <string>
#include <vector>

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

// One face of a picture as large as the frame.
void DrawFace(Host* host, const PixWorld& source, PixWorld& destination, float tumble, bool high,
              float rotate) {
    const float w = float(source.Width()), h = float(source.Height());
    DrawCylinder(host, source, destination, 0, 0, tumble, 20, rotate, 0, 0, w, h, 0.6f, 0.6f, 4, 1,
                 0, 0, 60, 80, 40, Pix32(255, 255, 255), w / 5, h / 5, w / 2, 17.0f / 3, 0,
                 kRenderFront, 0, high ? 2 : 1, 0, 0, 0, 100, 0);
}

// Arguments: width, height, processors, tumble (degrees) and, unless
// geometry only, high quality (1) or draft (0).
void Args(benchmark::internal::Benchmark* b, bool withQuality) {
    for (int64_t tumble : {0, 30})
        for (int64_t cpus : {1, 4})
            for (int64_t high : {1, 0}) {
                if (!withQuality && high == 0)
                    continue;
                std::vector<int64_t> hd = {1920, 1080, cpus, tumble},
                                     uhd = {3840, 2160, cpus, tumble};
                if (withQuality) {
                    hd.push_back(high);
                    uhd.push_back(high);
                }
                b->Args(hd)->Args(uhd);
            }
    std::vector<std::string> names = {"w", "h", "cpus", "tumble"};
    if (withQuality)
        names.push_back("high");
    b->ArgNames(names)->Unit(benchmark::kMillisecond)->UseRealTime();
}
void FaceArgs(benchmark::internal::Benchmark* b) {
    Args(b, true);
}
void GeometryArgs(benchmark::internal::Benchmark* b) {
    Args(b, false);
}

// The frame of a face benchmark: its picture, pinned processors and host.
struct FaceFrame {
    explicit FaceFrame(const benchmark::State& state)
        : w(SInt32(state.range(0))), h(SInt32(state.range(1))), cpus(int(state.range(2))),
          tumble(float(state.range(3))), high(state.range(4) != 0), pin(cpus), source(w, h),
          destination(w, h) {
        benchframes::Pattern(source, 3);
    }
    void Draw(float rotate = 0) { DrawFace(&host, source, destination, tumble, high, rotate); }
    void Count(benchmark::State& state) const {
        state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
    }

    SInt32 w, h;
    int cpus;
    float tumble;
    bool high;
    ScopedProcessorCount pin;
    TestHost host;
    PixWorld source, destination;
};

void BM_DrawCylinder(benchmark::State& state) {
    FaceFrame f(state);
    for (auto _ : state) {
        f.Draw();
        benchmark::ClobberMemory();
    }
    f.Count(state);
}
BENCHMARK(BM_DrawCylinder)->Apply(FaceArgs);

// The resample pass alone over a map made once.
void BM_CylinderResample(benchmark::State& state) {
    FaceFrame f(state);
    const FilterQuality quality = f.high ? kFilterQualityNone : kFilterQualityNearest;
    FilterUtil util(f.source, f.h, f.w, 0, quality);
    const ShortPoint middle(SInt16(f.h / 2), SInt16(f.w / 2));
    CylinderSupport support(&f.host, &util, &middle, f.high, &f.source, &f.destination, 0, f.tumble,
                            20, 0.6f, 0.6f, 4, 1, false, 0, 0, 60, 80, 40, Pix32(255, 255, 255),
                            float(f.w) / 5, float(f.h) / 5, float(f.w) / 2, 17.0f / 3, 0, true, 0,
                            0, quality, 0, 0, float(f.w), float(f.h), false, 255, 0);
    support.SetupProjection(false);
    support.SetupLights();
    if (f.tumble != 0)
        support.MakeTumbleBounds();
    CylinderGeometryProcess geometry(&f.host, &support);
    geometry.Process();
    for (auto _ : state) {
        support.Resample(f.destination);
        benchmark::ClobberMemory();
    }
    f.Count(state);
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
BENCHMARK(BM_CylinderGeometryPass)->Apply(GeometryArgs);

#if defined(ZKT_BENCH_OPENCV_STITCHING)

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

// The whole face beside the warper's maps and a remap of a frame of the
// same size, on the same thread count.
void BM_PeerDrawCylinderVsCvWarperRemap(benchmark::State& state) {
    FaceFrame f(state);
    const float fl = float(f.w);
    cv::Mat K = (cv::Mat_<float>(3, 3) << fl, 0, f.w / 2.0f, 0, fl, f.h / 2.0f, 0, 0, 1);
    const float a = f.tumble * float(CV_PI) / 180;
    cv::Mat R = (cv::Mat_<float>(3, 3) << 1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a),
                 std::cos(a));
    cv::detail::CylindricalWarper warper(fl);
    cv::Mat xmap, ymap, peerSrc(f.h, f.w, kPixelType), peerDst;
    cv::randu(peerSrc, 0, kEngineChannelMax);
    cv::setNumThreads(f.cpus);
    peerbench::Beside(
        state, [&] { f.Draw(); },
        [&] {
            warper.buildMaps(cv::Size(f.w, f.h), K, R, xmap, ymap);
            cv::remap(peerSrc, peerDst, xmap, ymap, f.high ? cv::INTER_LINEAR : cv::INTER_NEAREST,
                      cv::BORDER_CONSTANT);
        });
}
BENCHMARK(BM_PeerDrawCylinderVsCvWarperRemap)->Apply(FaceArgs);

// A rotated face beside the face unrotated plus warpAffine of the frame.
void BM_PeerCylinderRotateVsCvWarpAffine(benchmark::State& state) {
    FaceFrame f(state);
    cv::Mat peerSrc(f.h, f.w, kPixelType), peerDst;
    cv::randu(peerSrc, 0, kEngineChannelMax);
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(f.w / 2.0f, f.h / 2.0f), 30, 1);
    cv::setNumThreads(f.cpus);
    peerbench::Beside(
        state, [&] { f.Draw(30); },
        [&] {
            f.Draw();
            cv::warpAffine(peerSrc, peerDst, turn, peerSrc.size(),
                           f.high ? cv::INTER_LINEAR : cv::INTER_NEAREST);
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
