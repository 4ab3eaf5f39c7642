// The new sphere support's grid mapping (every row's sight lines against the
// sphere, to 24.8 texture positions) for a sphere that fills an HD and a UHD
// frame, on one thread; with the peers, beside the same source map built
// for OpenCV's remap from a vectorised ray-sphere intersection.
#include "image/Matrix4.h"
#include "render/layers3d/SphereDistortionData.h"
#include "foundation/LookupTables.h"
#include "render/sphere/NewSphereSupport.h"

#include "BenchFrames.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#endif

#include <cmath>
#include <memory>

using namespace zkt;

namespace {

constexpr SInt32 kTextureWidth = 1024, kTextureHeight = 512;

// A sphere centred on the frame, its outline just inside the frame's
// height, seen from twice the width away; the texture wraps around it.
struct SphereFrame {
    TestHost host;
    PixWorld texture{kTextureWidth, kTextureHeight};
    PixWorld destination;
    SphereDistortionData data;
    Vector3 camera, centre;
    float radius;

    SphereFrame(SInt32 w, SInt32 h)
        : destination(w, h), camera(w / 2.0f, h / 2.0f, -2.0f * w), centre(w / 2.0f, h / 2.0f, 0),
          radius(0.47f * h) {
        typedef SphereDistortionData D;
        data.SetFloat(D::kWrapFraction, 1);
        data.SetWrapping(kWrapAround);
        data.SetFloat(D::kCropRight, float(kTextureWidth));
        data.SetFloat(D::kCropBottom, float(kTextureHeight));
        data.SetFloat(D::kCameraDistance, 2.0f * w);
        data.SetVector(D::kCameraPosition, camera);
        data.SetVector(D::kCentre, centre);
        data.SetFloat(D::kRadius, radius);
        data.SetFloat(D::kDiscRadius, radius);
        data.SetFloat(D::kColumnsPerRadian, kTextureWidth / kTwoPi);
        data.SetFloat(D::kRowsPerRadian, kTextureHeight / (kTwoPi / 2));
        data.matrix = Matrix4(&host);
    }
};

void MapRows(NewSphereSupport& support, SInt32 h) {
    for (SInt32 r = 0; r <= h; ++r)
        support.MapLine(r);
}

void BM_NewSphereSupportRows(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    SphereFrame frame(w, h);
    NewSphereSupport support(&frame.host, &frame.data, &frame.texture, &frame.destination, false,
                             false);
    for (auto _ : state) {
        MapRows(support, h);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (w + 1) * (h + 1));
}
BENCHMARK(BM_NewSphereSupportRows)->Apply(benchframes::FramesRealTime);

#if defined(ZKT_BENCH_OPENCV)

// remap's float maps from whole-frame matrix arithmetic: the front root of
// each sight line, the hit vector, its longitude and polar angle.
struct PeerMaps {
    cv::Mat tx, ty, mapX, mapY;
    cv::Mat a, b, c, disc, t, dx, dy, dz, xy, longitude, polar;

    PeerMaps(const SphereFrame& f, SInt32 w, SInt32 h) : tx(h, w, CV_32FC1), ty(h, w, CV_32FC1) {
        for (SInt32 r = 0; r < h; ++r)
            for (SInt32 x = 0; x < w; ++x) {
                tx.at<float>(r, x) = (x - f.camera.x) / f.camera.z;
                ty.at<float>(r, x) = (r - f.camera.y) / f.camera.z;
            }
    }

    void Build(const SphereFrame& f) {
        const float ex = f.camera.x - f.centre.x, ey = f.camera.y - f.centre.y;
        const float ez = f.centre.z - f.camera.z;
        // |(ex + s tx, ey + s ty, t)|^2 = r^2 with s = t - ez.
        a = tx.mul(tx) + ty.mul(ty) + 1;
        b = 2 * (ex * tx + ey * ty - ez * (tx.mul(tx) + ty.mul(ty)));
        cv::Mat ox = ex - ez * tx, oy = ey - ez * ty;
        c = ox.mul(ox) + oy.mul(oy) - f.radius * f.radius;
        disc = cv::max(b.mul(b) - 4 * a.mul(c), 0);
        cv::sqrt(disc, disc);
        t = (disc - b) / (2 * a);
        cv::Mat s = t - ez;
        dx = -(s.mul(tx) + ex);
        dy = -(s.mul(ty) + ey);
        dz = t;
        cv::magnitude(dx, dy, xy);
        cv::phase(dx, dy, longitude);
        cv::phase(dz, xy, polar);
        mapX = longitude * (kTextureWidth / (2 * CV_PI));
        mapY = polar * (kTextureHeight / CV_PI);
    }
};

void BM_PeerNewSphereSupportRowsVsCvRemapMaps(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    SphereFrame frame(w, h);
    NewSphereSupport support(&frame.host, &frame.data, &frame.texture, &frame.destination, false,
                             false);
    PeerMaps peer(frame, w + 1, h + 1);
    cv::setNumThreads(1);
    peerbench::Beside(
        state, [&] { MapRows(support, h); }, [&] { peer.Build(frame); });
}
BENCHMARK(BM_PeerNewSphereSupportRowsVsCvRemapMaps)->Apply(benchframes::FramesRealTime);

#endif

} // namespace
