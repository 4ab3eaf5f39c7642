// The cylinder's geometry over a whole map, lines in turn on one thread:
// untumbled (one solve per column, then every line from the column table)
// and tumbled (row bounds, then a solve per point pair), for a picture as
// wide as an HD and a UHD frame wrapped around a cylinder in that frame.
// With the peers, beside OpenCV's cylindrical warper building its maps.
#include "render/cylinder/CylinderSupport.h"

#include "BenchFrames.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV_STITCHING)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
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

#if defined(ZKT_BENCH_OPENCV_STITCHING)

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
