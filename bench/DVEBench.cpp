// The layer renderer's draw over whole frames, on one processor or four:
// a layer in perspective, still and moving over 8 snapshots, and the lit
// polygon draw under one or three spot lights, still and moving over 8
// snapshots, and the layer renderer's lit draw moving over 8 snapshots. With the peers, the still
// draw beside OpenCV's bilinear warpPerspective of the same corners, and
// the lit one beside that warp followed by a per-pixel multiply by a light
// map, with the same thread count.
#include "render/layers3d/DVE.h"
#include "render/resampling/PolygonLightBlur.h"

#include "BenchFrames.h"
#include "LayerKeyFrame.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <map>
#include <vector>

using namespace zkt;

namespace {

using benchlayers::LayerKeyFrame;

// The benches fill this by position, so the member order matters: {true, false} means blurred and
// unlit. The two flags are independent, and the constructor adds the settings for each one
// separately.
struct DVESetup {
    bool blur = false;
    bool lit = false;
};

// Everything the draw needs is built once in the constructor, so filling the source and setting
// the key stay outside the timed loop, which calls only Run.
struct DVEFrame {
    TestHost host;
    LayerKeyFrame key;
    PixWorld src, dst;
    DVEFrame(SInt32 w, SInt32 h, DVESetup setup) : src(w, h), dst(w, h) {
        const bool blur = setup.blur;
        host.fAspectX = float(w);
        host.InitTotal(1);
        host.SetDestination(dst);
        benchframes::Pattern(src, 3);
        // Set after the pattern so that it replaces whatever alpha the pattern left; the layer is
        // then opaque throughout.
        src.SetAlpha(kEngineChannelMax);
        // The numbers match those of LitFrame's camera, so both kinds of bench draw under the same
        // perspective. The casts limit each side of the frame to 32767.
        key.fRest = Matrix4(nullptr, 12, 18, 8, ShortRect(SInt16(w), SInt16(h)), 0, 0, 0, false);
        // This assignment replaces the whole table, so it has to come before the blur and lit
        // blocks, which add to it. The lit block also overwrites one entry: 53 is 100 here and 40
        // when lit.
        key.fValues = {{1, 100.0f}, {2, 100.0f}, {3, 100.0f}, {53, 100.0f}};
        if (blur) {
            // 8 snapshots over a 40-pixel move.
            key.fSpeed = 80.0f;
            key.fValues[283] = 180.0f;
            key.fValues[2055] = 1u;
            key.fValues[2054] = 2u;
        }
        if (setup.lit) {
            // The first light above the layer's centre, aimed at it, white,
            // at full mix, over an ambient of 40.
            key.fValues[53] = 40.0f;
            key.fValues[464] = 100.0f;
            key.fValues[459] = 1.0f;
            for (const uint32_t id : {457u, 458u, 460u, 461u})
                key.fValues[id] = 0.5f;
            key.fValues[456] = 100.0f;
            key.fValues[466] = ParameterValue(Pix32(255, 255, 255, 255));
            key.fValues[2091] = 1u;
        }
    }
    // The draw gets a copy of the rest matrix, so each iteration starts from the same transform
    // whatever the draw does to its own. The DVE object is built anew each time, which puts its
    // construction inside the timing.
    void Run() {
        Matrix4 matrix(key.fRest);
        DVE dve(&host, key, matrix, dst, false);
        dve.DrawDVE(src, false, eFaceFlipNone, nullptr);
    }
};

// The count must stay from 1 to 3, since LitFrame has room for three lights.
struct LitSetup {
    SInt32 lights = 1;
    bool blur = false;
};

// The data block points at this object's own corners, camera, lights and snapshots. The frame must
// therefore stay where it was built: a copy's data would still point into the first object.
struct LitFrame {
    TestHost host;
    PixWorld src, dst;
    Matrix4 camera;
    // Corners is declared before rect because rect is initialised from it. Rect keeps the flat
    // frame, while the constructor's body later projects corners in place.
    Vector2 corners[4], rect[4];
    SpotLightDataBlock spots[3];
    LightApplyDataBlock applies[3];
    FindEdgesDataBlock edges[3];
    DistortionData data;
    QuadriLateral snapshots[8];

    LitFrame(SInt32 w, SInt32 h, LitSetup setup)
        : src(w, h), dst(w, h),
          camera(nullptr, 12, 18, 8, ShortRect(SInt16(w), SInt16(h)), 0, 0, 0, false),
          corners{Vector2(0, 0), Vector2(float(w), 0), Vector2(float(w), float(h)),
                  Vector2(0, float(h))},
          rect{corners[0], corners[1], corners[2], corners[3]} {
        host.fAspectX = float(w);
        benchframes::Pattern(src, 3);
        src.SetAlpha(kEngineChannelMax);
        // This has to come before the snapshots are made, as they are shifted copies of the
        // projected corners.
        camera.TransformPoly(corners);
        // All three lights are filled whatever the setup asks for; lightCount alone sets how many
        // are announced to the draw.
        for (SInt32 i = 0; i < 3; ++i) {
            SpotLightDataBlock& s = spots[i];
            s.lightType = 1;
            // The sources are spread evenly across the width: at 1920 wide they stand at columns
            // 480, 960 and 1440. All of them aim at the middle of the frame, so with three lights
            // they come in from different sides.
            s.sourceCol = float(w) * float(i + 1) / 4;
            s.sourceRow = float(h) / 3;
            s.sourceHeight = float(w) / 2;
            s.targetCol = float(w) / 2;
            s.targetRow = float(h) / 2;
            s.coneAngle = 50;
            s.edgeFalloff = 0.4f;
            s.endKnot = 1;
            s.deferredSetup = 1;
            s.layerFlag = 1;
            s.cameraCol = float(w) / 2;
            s.cameraRow = float(h) / 2;
            s.cameraHeight = float(w);
            applies[i].lightIntensity = 256;
            applies[i].ambient = 40;
            applies[i].applyMix = 256;
            applies[i].color = EnginePixel::White;
        }
        data.shutterOpenPoly = corners;
        data.sourceRect = rect;
        data.camera = &camera;
        data.lightCount = setup.lights;
        data.spotLightBlocks = spots;
        data.lightApplyBlocks = applies;
        data.findEdgesBlocks = edges;
        if (setup.blur) {
            // 8 snapshots over a 40-pixel move.
            for (SInt32 i = 0; i < 8; ++i) {
                // Only x moves, by 5 pixels a step. Snapshot 0 lies on the projected corners and
                // snapshot 7 is 35 pixels to the right, so the eight steps divide the 40 pixels
                // and leave out the end point.
                Vector2 moved[4];
                for (SInt32 k = 0; k < 4; ++k)
                    moved[k] = Vector2(corners[k].x + 5.0f * float(i), corners[k].y);
                snapshots[i].SetCornersFromPoly(moved);
            }
            // The count must agree with the loop above and the size of the array. Without blur
            // these fields keep their defaults and the snapshots are not handed over.
            data.motionBlur = true;
            data.snapshotPolygons = snapshots;
            data.numSnapShots = 8;
            data.binarySplit = 3;
        }
    }
    void Run() {
        PolygonLightBlur blur(&host, dst, nullptr, data);
        blur.Render(src);
    }
};

// Frames of the state's size drawn over and over.
template <class Frame, class Arg> void FrameBench(benchmark::State& state, Arg arg) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    // Declared before the frame, so the processor count is in place while the frame is built and
    // is released only after it is gone.
    ScopedProcessorCount pin(int(state.range(2)));
    Frame f(w, h, arg);
    for (auto _ : state) {
        f.Run();
        // Makes the compiler treat the pixels written as observed, so it cannot drop or defer
        // those stores between iterations.
        benchmark::ClobberMemory();
    }
    // An item is one pixel, 2,073,600 per iteration at 1920 x 1080, so rates can be compared
    // across frame sizes.
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_DVEPerspective(benchmark::State& state) {
    FrameBench<DVEFrame>(state, DVESetup{false, false});
}
BENCHMARK(BM_DVEPerspective)->Apply(benchframes::FramesAndProcessors);

void BM_DVEPerspectiveMotionBlur8(benchmark::State& state) {
    FrameBench<DVEFrame>(state, DVESetup{true, false});
}
BENCHMARK(BM_DVEPerspectiveMotionBlur8)->Apply(benchframes::FramesAndProcessors);

void BM_DVEPerspectiveLitMotionBlur8(benchmark::State& state) {
    FrameBench<DVEFrame>(state, DVESetup{true, true});
}
BENCHMARK(BM_DVEPerspectiveLitMotionBlur8)->Apply(benchframes::FramesAndProcessors);

void BM_LitPolygonOneLight(benchmark::State& state) {
    FrameBench<LitFrame>(state, LitSetup{1, false});
}
BENCHMARK(BM_LitPolygonOneLight)->Apply(benchframes::FramesAndProcessors);

void BM_LitPolygonThreeLights(benchmark::State& state) {
    FrameBench<LitFrame>(state, LitSetup{3, false});
}
BENCHMARK(BM_LitPolygonThreeLights)->Apply(benchframes::FramesAndProcessors);

void BM_LitPolygonThreeLightsMotionBlur8(benchmark::State& state) {
    FrameBench<LitFrame>(state, LitSetup{3, true});
}
BENCHMARK(BM_LitPolygonThreeLightsMotionBlur8)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

// Follows the build's channel depth, so the peer handles pixels as wide as ours.
constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

// The bilinear warp of from onto to (four corners each) beside our draw;
// with a light map, the warp then multiplied by it pixel by pixel.
template <class Frame>
void WarpBeside(benchmark::State& state, Frame& f, const Vector2* from4, const Vector2* to4,
                bool lightMap) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    std::vector<cv::Point2f> from, to;
    // Points are paired by index, so both arrays must list the corners in the same order.
    for (SInt32 i = 0; i < 4; ++i) {
        from.emplace_back(from4[i].x, from4[i].y);
        to.emplace_back(to4[i].x, to4[i].y);
    }
    cv::Mat peerSrc(h, w, kPixelType), peerDst(h, w, kPixelType), lit(h, w, kPixelType);
    cv::Mat light(h, w, kPixelType);
    // The upper bound of randu is exclusive, so full scale itself does not occur.
    cv::randu(peerSrc, 0, kEngineChannelMax);
    cv::randu(light, 0, kEngineChannelMax);
    // Maps source to destination; warpPerspective inverts it itself, as no inverse flag is passed.
    const cv::Mat m = cv::getPerspectiveTransform(from, to);
    cv::setNumThreads(int(state.range(2)));
    peerbench::Beside(
        state, [&] { f.Run(); },
        [&] {
            cv::warpPerspective(peerSrc, peerDst, m, peerDst.size(), cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT);
            // Dividing by full scale keeps the product in range: full times full gives full again
            // instead of saturating.
            if (lightMap)
                cv::multiply(peerDst, light, lit, 1.0 / kEngineChannelMax);
        });
}

void BM_PeerDVEPerspectiveVsCvWarpPerspective(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    DVEFrame f(w, h, DVESetup{false, false});
    const Vector2 frame[4] = {Vector2(0, 0), Vector2(float(w), 0), Vector2(float(w), float(h)),
                              Vector2(0, float(h))};
    Vector2 corners[4] = {frame[0], frame[1], frame[2], frame[3]};
    // Projects the frame's corners through the matrix our draw starts from, so the peer warps onto
    // the same quadrilateral.
    f.key.fRest.TransformPoly(corners);
    WarpBeside(state, f, frame, corners, false);
}
BENCHMARK(BM_PeerDVEPerspectiveVsCvWarpPerspective)->Apply(benchframes::FramesAndProcessors);

void BM_PeerLitPolygonVsCvWarpAndMultiply(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    LitFrame f(w, h, LitSetup{1, false});
    // The LitFrame constructor has already projected corners, so the flat and projected sets are
    // passed as they are.
    WarpBeside(state, f, f.rect, f.corners, true);
}
BENCHMARK(BM_PeerLitPolygonVsCvWarpAndMultiply)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
