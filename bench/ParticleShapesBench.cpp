// The particle shape renderers over full frames: soft discs and trail lines;
// and the custom shape's chain of halved copies.
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/particles/CustomShapeLevels.h"
#include "render/particles/FadingCircle.h"
#include "render/particles/ParticleCamera.h"
#include "render/particles/ParticleTrailPoint.h"
#include "render/particles/SolidLine.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// Times the drawing of soft discs and trail lines at 1000 pseudo-random centres, and the building
// of a custom shape's chain of halved copies. Canvas supplies the host, camera, image, colour and
// centres for the first two; the renderer objects are made inside the timed closure, so their
// setup counts. The image is not cleared between iterations, so later passes draw over earlier
// ones. With the OpenCV peers, each benchmark hands its closure and an OpenCV one to
// peerbench::Beside instead of running its own loop.
constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;
constexpr int kShapes = 1000;

// The host comes before the camera because the camera is constructed with its address. Renderers
// receive pointers to host, colour and camera, so a Canvas has to outlive them.
struct Canvas {
    TestHost host;
    ParticleCamera camera{&host};
    std::unique_ptr<PixWorld> image;
    // The products are formed before the division: at 8 bits the four channels are 191, 255, 127
    // and 63.
    EnginePixel colour{EngineChannel(kFull * 3 / 4), EngineChannel(kFull), EngineChannel(kFull / 2),
                       EngineChannel(kFull / 4)};
    std::vector<Vector3> centres;

    Canvas(SInt32 width, SInt32 height) : image(new PixWorld(width, height)) {
        // World x and y are frame pixels at depth 0.
        camera.Init(0, 0, 0, 1, 1000, 1000, ShortRect(), 1000, 1000, Vector3(), false, false, 0, 0);
        // The fixed seed gives the same centres for every Canvas of one size, so radii and peers
        // are compared on equal positions.
        UInt32 state = 5;
        for (int i = 0; i < kShapes; ++i) {
            state = state * 1664525u + 1013904223u;
            // x is stored before the state moves on, so x and y come from successive states.
            // Centres fall anywhere in the frame, so discs near a border reach past it.
            const float x = float((state >> 8) % UInt32(width));
            state = state * 1664525u + 1013904223u;
            centres.push_back(Vector3(x, float((state >> 8) % UInt32(height)), 0));
        }
    }
};

// Args: radius, then 0 for 1920x1080, 1 for 3840x2160.
void BM_FadingCircleDiscs(benchmark::State& state) {
    const float radius = float(state.range(0));
    const SInt32 w = state.range(1) ? 3840 : 1920, h = state.range(1) ? 2160 : 1080;
    Canvas c(w, h);
    auto ours = [&] {
        // One disc object serves all the centres of a pass.
        FadingCircle disc(&c.host, &c.colour, radius, 0, nullptr, 0);
        for (const Vector3& p : c.centres)
            disc.Draw(c.image.get(), p.x, p.y, 0, 0, 0, 0, &c.camera, false);
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    // Each disc drawn into a scratch layer and blended over the frame in its
    // bounding box.
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    auto frame = std::make_shared<cv::Mat>(h, w, type, cv::Scalar::all(0));
    auto layer = std::make_shared<cv::Mat>(h, w, type, cv::Scalar::all(0));
    auto centres = c.centres;
    auto peer = [frame, layer, centres, radius] {
        for (const Vector3& p : centres) {
            const cv::Point at(int(p.x), int(p.y));
            // The box leaves one pixel around the disc for its soft edge and is cut to the frame,
            // since OpenCV rejects a region outside the image. Radius 10 at x = 5 spans -6 to 16
            // and is cut to 0 to 16, 17 columns. A centre always lies in the frame, so the box is
            // never empty.
            const cv::Rect box = cv::Rect(at.x - int(radius) - 1, at.y - int(radius) - 1,
                                          2 * int(radius) + 3, 2 * int(radius) + 3) &
                                 cv::Rect(0, 0, frame->cols, frame->rows);
            cv::circle(*layer, at, int(radius), cv::Scalar::all(kFull), cv::FILLED, cv::LINE_AA);
            // The regions share the frame's pixels, and the output already has the right size and
            // type, so the result is written straight into the frame.
            cv::addWeighted((*frame)(box), 0.5, (*layer)(box), 0.5, 0, (*frame)(box));
        }
    };
    cv::setNumThreads(1);
    peerbench::Beside(state, ours, peer);
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * kShapes);
}
BENCHMARK(BM_FadingCircleDiscs)
    ->ArgsProduct({{10, 100, 400}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Anti-aliased trails of eight points fading toward both ends of each
// segment. Arg: 0 for 1920x1080, 1 for 3840x2160.
void BM_SolidLineTrails(benchmark::State& state) {
    const SInt32 w = state.range(0) ? 3840 : 1920, h = state.range(0) ? 2160 : 1080;
    Canvas c(w, h);
    std::vector<std::unique_ptr<ParticleTrailPoint>> trails;
    for (const Vector3& p : c.centres) {
        std::unique_ptr<ParticleTrailPoint> head(new ParticleTrailPoint);
        // head keeps the start of the list while last walks along it, linking each new point
        // behind the one before.
        ParticleTrailPoint* last = head.get();
        last->position = Vector3(p.x + 30, p.y + 10, 0);
        last->color = c.colour;
        for (int k = 2; k <= 8; ++k) {
            last->next = new ParticleTrailPoint;
            last = last->next;
            // The points zigzag with growing swings: offset (60, -20) for k = 2, (90, 30) for k =
            // 3 and (240, -80) for k = 8. Trails starting near the right edge therefore leave the
            // frame.
            last->position = Vector3(p.x + 30 * k, p.y + 10 * k * (k % 2 ? 1 : -1), 0);
            last->color = c.colour;
        }
        trails.push_back(std::move(head));
    }
    auto ours = [&] {
        for (size_t i = 0; i < trails.size(); ++i) {
            // A line is built for each trail because the constructor takes the trail. The index
            // pairs trail i with centre i, so both lists must keep the same order.
            SolidLine line(&c.host, &c.colour, trails[i].get(), 4, 0, 3, 0, nullptr);
            line.Draw(c.image.get(), c.centres[i].x, c.centres[i].y, 0, trails[i].get(), &c.camera,
                      false);
        }
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    auto frame = std::make_shared<cv::Mat>(h, w, type, cv::Scalar::all(0));
    std::vector<std::vector<cv::Point>> paths;
    for (size_t i = 0; i < trails.size(); ++i) {
        // The centre comes first, then the eight trail points, which gives eight segments per
        // path. Coordinates are truncated to whole pixels.
        std::vector<cv::Point> path{cv::Point(int(c.centres[i].x), int(c.centres[i].y))};
        for (ParticleTrailPoint* p = trails[i].get(); p; p = p->next)
            path.push_back(cv::Point(int(p->position.x), int(p->position.y)));
        paths.push_back(path);
    }
    auto peer = [frame, paths] {
        for (const auto& path : paths)
            for (size_t k = 1; k < path.size(); ++k)
                cv::line(*frame, path[k - 1], path[k], cv::Scalar::all(kFull), 1, cv::LINE_AA);
    };
    cv::setNumThreads(1);
    peerbench::Beside(state, ours, peer);
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * kShapes);
}
BENCHMARK(BM_SolidLineTrails)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The halving chain of a 1024 x 1024 frame (levels 1024 down to 4).
void BM_CustomShapeLevelsBuild(benchmark::State& state) {
    constexpr SInt32 kSide = 1024;
    TestHost host;
    PixWorld frame(kSide, kSide);
    for (SInt32 y = 0; y < kSide; ++y)
        for (SInt32 x = 0; x < kSide; ++x)
            *frame.PixelPtr(y, x) =
                EnginePixel(EngineChannel(kFull), EngineChannel(x % (kFull + 1)),
                            EngineChannel(y % (kFull + 1)), 0);
    // The levels are created and destroyed within the closure, so allocating and freeing the
    // copies is part of the time.
    auto ours = [&] {
        CustomShapeLevels levels;
        levels.Build(frame, &host);
        benchmark::DoNotOptimize(levels.levels);
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    auto top = std::make_shared<cv::Mat>(kSide, kSide, type, cv::Scalar::all(kFull / 2));
    auto peer = [top] {
        // The first entry shares the pixels of top; only the smaller levels are allocated.
        std::vector<cv::Mat> chain{*top};
        // A width of 8 still passes (4 > 3) and adds the 4-pixel level, where 2 > 3 ends the loop.
        // From 1024 that makes nine levels.
        while (chain.back().cols / 2 > 3) {
            cv::Mat next;
            cv::pyrDown(chain.back(), next);
            chain.push_back(next);
        }
        benchmark::DoNotOptimize(chain.data());
    };
    cv::setNumThreads(1);
    peerbench::Beside(state, ours, peer);
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
}
BENCHMARK(BM_CustomShapeLevelsBuild)->Unit(benchmark::kMillisecond);

} // namespace
