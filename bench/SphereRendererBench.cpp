// The sphere layer renderer's set-up over HD and UHD frames: the sphere's
// records from its key frame and transform and its hand-over to a new
// scene, whose sphere layer builds its support there. Nothing is drawn.
#include "render/layers3d/SphereRenderer.h"

#include "BenchFrames.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "params/KeyFrame.h"
#include "render/layers3d/MultiPlane.h"

#include <benchmark/benchmark.h>

using namespace zkt;

namespace {

void BM_SphereRendererSetUp(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    TestHost host;
    StoredKeyFrame sceneKey;
    sceneKey.fValues[53] = 100.0f;
    PixWorld src(w / 2, h / 2), dst(w, h);
    host.SetDestination(dst);
    benchframes::Pattern(src, 7);
    KeyFrame key(&host);
    key.SetParamValue(103, ParameterValue(70.0f));
    key.SetParamValue(7, ParameterValue(20.0f));
    Matrix4 matrix(&host);
    matrix.PostGeometry(key, 0, dst.Box());
    for (auto _ : state) {
        MultiPlane scene(&host, &dst, sceneKey);
        SphereRenderer sphere(&host, key, matrix, dst, SphereRenderer::kFrontAndBack);
        sphere.AddSphereToMultiPlane(scene, src, src, dst);
        benchmark::DoNotOptimize(scene.GetLayerCount());
    }
}
BENCHMARK(BM_SphereRendererSetUp)->Apply(benchframes::FrameSizes);

} // namespace
