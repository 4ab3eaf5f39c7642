// Point tracker matching of targets from 8 to 40 pixels in search areas up
// to four times their size, and a 30-frame tracking run at 1920x1080;
// OpenCV's squared-difference template match beside the matching when the
// peers run.
#include "image/Float32Map.h"
#include "image/PixWorld.h"
#include "render/tracker/MotionTrackerAE.h"
#include "render/tracker/PointTracker.h"

#include "TrackerScene.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

constexpr SInt32 kWidth = 1920, kHeight = 1080;
constexpr float kCentreV = 540.0f, kCentreH = 960.0f;
constexpr float kMoveV = 1.3f, kMoveH = -2.6f;

// Target half sizes 4, 10 and 20 (8 to 40 pixels), search areas of two and
// four times the target.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int half : {4, 10, 20})
        for (int factor : {2, 4})
            b->Args({half, factor});
    b->Unit(benchmark::kMicrosecond);
}

void FillSpots(Float32Map& m, float cy, float cx) {
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            m.SetMapValue(r, c, trackertest::SceneLuma(float(r), float(c), cy, cx));
}

void BM_PointTrackerMatch(benchmark::State& state) {
    const SInt16 half = SInt16(state.range(0)), search = SInt16(half * state.range(1));
    Float32Map reference(kHeight, kWidth, 0, 0, false, false);
    Float32Map current(kHeight, kWidth, 0, 0, false, false);
    FillSpots(reference, kCentreV, kCentreH);
    FillSpots(current, kCentreV + kMoveV, kCentreH + kMoveH);
    PointTracker tracker(1, nullptr, 0, 0);
    tracker.SetPrecision(0.125f);
    const SInt16 v = SInt16(kCentreV), h = SInt16(kCentreH);
    for (auto _ : state) {
        tracker.SetRegions(ShortPoint(v - search, h - search), ShortPoint(v + search, h + search),
                           ShortPoint(v - half, h - half), ShortPoint(v + half, h + half), kCentreV,
                           kCentreH, kCentreV, kCentreH);
        tracker.MatchTrackerRegion(&current, 1, &reference, 0, false, false);
        tracker.TrackStep();
        benchmark::DoNotOptimize(tracker.LastDisplacement());
    }
}
BENCHMARK(BM_PointTrackerMatch)->Apply(Sizes);

// The clip's frames are copied from one ground frame as a host hands
// layers over, with the spots drawn in.
class BenchOwner : public trackertest::SceneOwner {
public:
    BenchOwner() : SceneOwner(kWidth, kHeight, 29), fGround(kWidth, kHeight) {
        fSpots = {kCentreV, kCentreH, 0.35f, 0.6f};
        const auto grey = EngineChannel(std::lround(40.0 / 255.0 * kEngineChannelMax));
        for (SInt32 y = 0; y < kHeight; ++y)
            for (SInt32 x = 0; x < kWidth; ++x)
                fGround.LineStart(y)[x] =
                    EnginePixel(EngineChannel(kEngineChannelMax), grey, grey, grey);
    }
    SInt16 LoadTrackingLayer(const PixWorld& image, float frame) override {
        image.Duplicate(fGround);
        trackertest::DrawScene(image, fSpots.V(frame), fSpots.H(frame), 40);
        return 0;
    }
    PixWorld fGround;
};

void BM_TrackingRun30Frames(benchmark::State& state) {
    BenchOwner owner;
    MotionTrackerAE set(nullptr, 1, &owner);
    const ShortRect frame(0, 0, kHeight, kWidth);
    for (auto _ : state) {
        set.ResetTransformer();
        set.Analyze(frame, -1, -1);
        benchmark::DoNotOptimize(set.GetDataBlock(0, 29)->position);
    }
    state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_TrackingRun30Frames)->Unit(benchmark::kMillisecond);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// Squared differences of the target over every whole-pixel placement in
// the search area, and the best one.
void BM_PeerOpenCvMatchTemplate(benchmark::State& state) {
    cv::setNumThreads(1);
    const int half = int(state.range(0)), search = int(half * state.range(1));
    cv::Mat reference(2 * search, 2 * search, CV_32F), current(2 * search, 2 * search, CV_32F);
    for (int r = 0; r < 2 * search; ++r)
        for (int c = 0; c < 2 * search; ++c) {
            reference.at<float>(r, c) =
                trackertest::SceneLuma(float(r), float(c), float(search), float(search));
            current.at<float>(r, c) = trackertest::SceneLuma(
                float(r), float(c), float(search) + kMoveV, float(search) + kMoveH);
        }
    const cv::Mat target = reference(cv::Rect(search - half, search - half, 2 * half, 2 * half));
    cv::Mat result;
    for (auto _ : state) {
        cv::matchTemplate(current, target, result, cv::TM_SQDIFF);
        double best;
        cv::Point at;
        cv::minMaxLoc(result, &best, nullptr, &at, nullptr);
        benchmark::DoNotOptimize(at);
    }
}
BENCHMARK(BM_PeerOpenCvMatchTemplate)->Apply(Sizes);
#endif

} // namespace
