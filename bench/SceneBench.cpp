// A scene of flat layers over whole frames, on one processor or four: 1, 3
// and 8 layers parallel to the screen, in perspective, or crossing each
// other in pairs, still and moving over 8 snapshots. With the peers, the
// perspective scene beside OpenCV's bilinear warpPerspective of each
// layer's corners, the warps added up by addWeighted, with the same thread
// count. A sphere, turned and wrapped round by the frame, with one flat
// layer behind it, beside that flat layer alone. Three flat layers and a
// sphere without shadows, with the hard or the soft scene shadow, and with
// one light casting the layers' shadows: the shadows' cost; with the peers,
// beside OpenCV's warpPerspective of a projected alpha and a GaussianBlur
// of it, an approximate floor of a soft shadow.
#include "render/layers3d/DVE.h"
#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/ZSpaceSphereLayer.h"

#include "BenchFrames.h"
#include "LayerKeyFrame.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <map>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

enum class Placement { kFlat, kPerspective, kCrossing };

using benchlayers::LayerKeyFrame;

struct SceneSetup {
    SInt32 layers = 1;
    Placement placement = Placement::kFlat;
    bool blur = false;
    bool sphere = false;
    bool shadow = false;
    float softness = 0;
    bool lightShadows = false;
};

struct SceneFrame {
    TestHost host;
    StoredKeyFrame sceneKey;
    std::vector<std::unique_ptr<LayerKeyFrame>> keys;
    PixWorld src, dst;
    SceneSetup setup;

    SceneFrame(SInt32 w, SInt32 h, SceneSetup s) : src(w, h), dst(w, h), setup(s) {
        host.fAspectX = float(w);
        host.InitTotal(1);
        host.SetDestination(dst);
        benchframes::Pattern(src, 3);
        src.SetAlpha(kEngineChannelMax);
        if (s.blur) {
            sceneKey.fValues[283] = 180.0f;
            sceneKey.fValues[2055] = 1u;
            sceneKey.fValues[2059] = 2u; // 8 snapshots
        }
        if (s.shadow) {
            // A black scene shadow at 45 degrees that every layer casts and
            // receives.
            sceneKey.fValues[2094] = 1u;
            sceneKey.fValues[14] = 100.0f;
            sceneKey.fValues[562] = 45.0f;
            sceneKey.fValues[561] = 30.0f;
            sceneKey.fValues[567] = s.softness;
        }
        if (s.lightShadows) {
            // One white light over the frame's upper left, casting at full
            // strength.
            sceneKey.fValues[2130] = 1u;
            sceneKey.fValues[2091] = 1u;
            sceneKey.fValues[2124] = 1u;
            sceneKey.fValues[457] = 0.25f;
            sceneKey.fValues[458] = 0.25f;
            sceneKey.fValues[459] = 1.0f;
            sceneKey.fValues[460] = 0.5f;
            sceneKey.fValues[461] = 0.5f;
            sceneKey.fValues[456] = 100.0f;
            sceneKey.fValues[464] = 100.0f;
            sceneKey.fValues[466] = ParameterValue(Pix32(255, 255, 255, 255));
            sceneKey.fValues[717] = 100.0f;
            sceneKey.fValues[53] = 20.0f;
        }
        const ShortRect box{SInt16(w), SInt16(h)};
        for (SInt32 i = 0; i < s.layers; ++i) {
            auto key = std::make_unique<LayerKeyFrame>();
            float turn = 0.0f;
            if (s.placement == Placement::kPerspective)
                turn = 12.0f + 4.0f * float(i);
            else if (s.placement == Placement::kCrossing)
                turn = i % 2 == 0 ? 25.0f : -25.0f;
            key->fRest = Matrix4(nullptr, 0, turn, 0, box, 0, 0, 0, false);
            key->fValues = {{1, 100.0f}, {2, 100.0f}, {3, 100.0f}, {53, 100.0f}};
            // Each pair a little apart, half transparent after the first.
            key->fShift = float(w) / 16 * float(i / 2);
            if (i > 0)
                key->fValues[3] = 60.0f;
            if (s.blur)
                key->fSpeed = 80.0f;
            if (s.shadow || s.lightShadows) {
                key->fValues[2105] = 1u;
                key->fValues[2097] = 1u;
            }
            if (s.lightShadows)
                key->fValues[2124] = 1u; // the light reaches the layer
            keys.push_back(std::move(key));
        }
    }
    // A third of the frame's height round its middle, seen from twice its
    // width, the frame once round it, turned 30 degrees.
    SphereDistortionData Sphere() {
        typedef SphereDistortionData D;
        const float w = float(dst.Width()), h = float(dst.Height());
        SphereDistortionData d;
        d.SetFloat(D::kWrapFraction, 1);
        d.SetWrapping(kWrapAround);
        d.SetFloat(D::kCropRight, w);
        d.SetFloat(D::kCropBottom, h);
        d.SetFloat(D::kOpacity, 256);
        d.SetFloat(D::kOuterOpacity, 256);
        d.SetFloat(D::kInnerOpacity, 256);
        d.SetFaceMode(kRenderFront);
        const Vector3 camera(w / 2, h / 2, -2 * w), centre(w / 2, h / 2, -h / 3);
        d.SetFloat(D::kCameraDistance, centre.z - camera.z);
        d.SetVector(D::kCameraPosition, camera);
        d.SetVector(D::kCentre, centre);
        d.SetFloat(D::kRadius, h / 3);
        d.SetFloat(D::kDiscRadius, h / 3);
        d.SetFloat(D::kRowsPerRadian, h / 3.14159265f);
        d.SetFloat(D::kColumnsPerRadian, w / 6.28318531f);
        d.matrix = Matrix4(&host, 0, 30, 0, ShortRect{SInt16(dst.Width()), SInt16(dst.Height())});
        return d;
    }
    void Run() {
        MultiPlane scene(&host, &dst, sceneKey);
        if (setup.sphere) {
            SphereDistortionData sphere = Sphere();
            ZSpaceLayerData data;
            data.fOpacity = 256;
            data.lightApply[0].ambient = 100;
            data.fCastsShadows = setup.shadow || setup.lightShadows;
            scene.AddSphereLayer(src, src, &sphere, &data, false);
        }
        if (scene.HasMotionBlur()) {
            scene.SetMotionBlur(3);
            for (SInt32 i = 0; i < scene.GetNumSnapShots(); ++i)
                scene.SetSnapShotData(i, sceneKey);
        }
        for (auto& key : keys) {
            Matrix4 matrix(key->fRest);
            key->UpdateMatrix(&matrix);
            DVE dve(&host, *key, matrix, dst, false);
            dve.AddLayerToMultiPlane(scene, src, dst, true, eFaceFlipNone, scene.HasMotionBlur());
        }
        scene.Process();
    }
};

void SceneBench(benchmark::State& state, SceneSetup setup) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    SceneFrame f(w, h, setup);
    for (auto _ : state) {
        f.Run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

#define ZKT_SCENE_BENCH(name, layers, placement, blur)                                             \
    void BM_Scene##name(benchmark::State& state) {                                                 \
        SceneBench(state, SceneSetup{layers, Placement::placement, blur});                         \
    }                                                                                              \
    BENCHMARK(BM_Scene##name)->Apply(benchframes::FramesAndProcessors)

void BM_SceneOneSphereAndOneFlatLayer(benchmark::State& state) {
    SceneBench(state, SceneSetup{1, Placement::kFlat, false, true});
}
BENCHMARK(BM_SceneOneSphereAndOneFlatLayer)->Apply(benchframes::FramesAndProcessors);

// Beside BM_SceneThreePerspectiveLayers: the hard scene shadows' cost.
void BM_SceneThreePerspectiveLayersWithSceneShadow(benchmark::State& state) {
    SceneSetup setup{3, Placement::kPerspective, false, false};
    setup.shadow = true;
    SceneBench(state, setup);
}
BENCHMARK(BM_SceneThreePerspectiveLayersWithSceneShadow)->Apply(benchframes::FramesAndProcessors);

// Three layers in perspective and a sphere: without shadows, then the
// cost of each kind of shadow beside it.
void BM_SceneThreeLayersAndSphere(benchmark::State& state) {
    SceneBench(state, SceneSetup{3, Placement::kPerspective, false, true});
}
BENCHMARK(BM_SceneThreeLayersAndSphere)->Apply(benchframes::FramesAndProcessors);

void BM_SceneThreeLayersAndSphereHardShadow(benchmark::State& state) {
    SceneSetup setup{3, Placement::kPerspective, false, true};
    setup.shadow = true;
    SceneBench(state, setup);
}
BENCHMARK(BM_SceneThreeLayersAndSphereHardShadow)->Apply(benchframes::FramesAndProcessors);

void BM_SceneThreeLayersAndSphereSoftShadow(benchmark::State& state) {
    SceneSetup setup{3, Placement::kPerspective, false, true};
    setup.shadow = true;
    setup.softness = 20.0f;
    SceneBench(state, setup);
}
BENCHMARK(BM_SceneThreeLayersAndSphereSoftShadow)->Apply(benchframes::FramesAndProcessors);

void BM_SceneThreeLayersAndSphereLightShadow(benchmark::State& state) {
    SceneSetup setup{3, Placement::kPerspective, false, true};
    setup.lightShadows = true;
    SceneBench(state, setup);
}
BENCHMARK(BM_SceneThreeLayersAndSphereLightShadow)->Apply(benchframes::FramesAndProcessors);

ZKT_SCENE_BENCH(OneFlatLayer, 1, kFlat, false);
ZKT_SCENE_BENCH(ThreeFlatLayers, 3, kFlat, false);
ZKT_SCENE_BENCH(EightFlatLayers, 8, kFlat, false);
ZKT_SCENE_BENCH(OnePerspectiveLayer, 1, kPerspective, false);
ZKT_SCENE_BENCH(ThreePerspectiveLayers, 3, kPerspective, false);
ZKT_SCENE_BENCH(EightPerspectiveLayers, 8, kPerspective, false);
ZKT_SCENE_BENCH(ThreeCrossingLayers, 3, kCrossing, false);
ZKT_SCENE_BENCH(EightCrossingLayers, 8, kCrossing, false);
ZKT_SCENE_BENCH(OneFlatLayerMotionBlur8, 1, kFlat, true);
ZKT_SCENE_BENCH(ThreePerspectiveLayersMotionBlur8, 3, kPerspective, true);
ZKT_SCENE_BENCH(EightCrossingLayersMotionBlur8, 8, kCrossing, true);

#if defined(ZKT_BENCH_OPENCV)

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

// Each layer warped from the frame onto its corners and added to the
// composite at the layer's weight.
void ScenePeer(benchmark::State& state, SInt32 layers) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    SceneFrame f(w, h, SceneSetup{layers, Placement::kPerspective, false});
    const Vector2 frame[4] = {Vector2(0, 0), Vector2(float(w), 0), Vector2(float(w), float(h)),
                              Vector2(0, float(h))};
    std::vector<cv::Point2f> from;
    for (const Vector2& p : frame)
        from.emplace_back(p.x, p.y);
    std::vector<cv::Mat> warps;
    for (auto& key : f.keys) {
        Matrix4 matrix(key->fRest);
        key->UpdateMatrix(&matrix);
        Vector2 corners[4] = {frame[0], frame[1], frame[2], frame[3]};
        matrix.TransformPoly(corners);
        std::vector<cv::Point2f> to;
        for (const Vector2& p : corners)
            to.emplace_back(p.x, p.y);
        warps.push_back(cv::getPerspectiveTransform(from, to));
    }
    cv::Mat peerSrc(h, w, kPixelType), warped(h, w, kPixelType), composite(h, w, kPixelType);
    cv::randu(peerSrc, 0, kEngineChannelMax);
    cv::setNumThreads(int(state.range(2)));
    peerbench::Beside(
        state, [&] { f.Run(); },
        [&] {
            composite.setTo(cv::Scalar::all(0));
            for (size_t i = 0; i < warps.size(); ++i) {
                cv::warpPerspective(peerSrc, warped, warps[i], warped.size(), cv::INTER_LINEAR,
                                    cv::BORDER_CONSTANT);
                const double a = i == 0 ? 1.0 : 0.6;
                cv::addWeighted(warped, a, composite, 1.0 - a, 0.0, composite);
            }
        });
}

void BM_PeerScenePerspectiveVsCvWarpPerspective(benchmark::State& state) {
    ScenePeer(state, SInt32(state.range(3)));
}
BENCHMARK(BM_PeerScenePerspectiveVsCvWarpPerspective)->Apply([](benchmark::internal::Benchmark* b) {
    for (int64_t layers : {1, 3, 8})
        for (int64_t cpus : {1, 4}) {
            b->Args({1920, 1080, cpus, layers});
            b->Args({3840, 2160, cpus, layers});
        }
    b->ArgNames({"w", "h", "cpus", "layers"})->Unit(benchmark::kMillisecond)->UseRealTime();
});

// A soft shadow's floor: one layer's alpha projected onto the receiver and
// blurred by the penumbra's width.
void BM_PeerSoftShadowVsCvWarpAndGaussianBlur(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    SceneSetup setup{3, Placement::kPerspective, false, true};
    setup.shadow = true;
    setup.softness = 20.0f;
    SceneFrame f(w, h, setup);
    std::vector<cv::Point2f> from = {{0, 0}, {float(w), 0}, {float(w), float(h)}, {0, float(h)}};
    std::vector<cv::Point2f> to = {{float(w) * 0.05f, float(h) * 0.1f},
                                   {float(w) * 0.9f, 0},
                                   {float(w), float(h) * 0.95f},
                                   {0, float(h)}};
    const cv::Mat warp = cv::getPerspectiveTransform(from, to);
    cv::Mat alpha(h, w, ZKT_IS_16BIT ? CV_16UC1 : CV_8UC1), projected, blurred;
    cv::randu(alpha, 0, kEngineChannelMax);
    cv::setNumThreads(int(state.range(2)));
    peerbench::Beside(
        state, [&] { f.Run(); },
        [&] {
            cv::warpPerspective(alpha, projected, warp, alpha.size(), cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT);
            cv::GaussianBlur(projected, blurred, cv::Size(0, 0), 4.0);
        });
}
BENCHMARK(BM_PeerSoftShadowVsCvWarpAndGaussianBlur)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
