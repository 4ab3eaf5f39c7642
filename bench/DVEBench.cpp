// The layer renderer's draw over whole frames, on one processor or four:
// a layer in perspective, still and moving over 8 snapshots. With the
// peers, the still draw beside OpenCV's bilinear warpPerspective of the
// same corners with the same thread count.
#include "render/layers3d/DVE.h"

#include "BenchFrames.h"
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

// The layer turned into perspective; with a speed it moves right by that
// many pixels per unit of the clip's time.
class LayerKeyFrame : public BaseKeyFrame {
public:
    std::map<uint32_t, ParameterValue> fValues;
    Matrix4 fRest;
    float fSpeed = 0.0f;
    float fTime = 0.0f;
    ParameterValue GetParamValue(uint32_t id) override {
        const auto it = fValues.find(id);
        return it == fValues.end() ? ParameterValue(0u) : it->second;
    }
    void SetParamValue(uint32_t id, ParameterValue v) override { fValues[id] = v; }
    void ResetParameters(float t) override { fTime = t; }
    void UpdateMatrix(Matrix4* m) override {
        const Vector2 centring = m->GetCenterOffset();
        *m = fRest;
        float move[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {fSpeed * fTime, 0, 0, 1}};
        m->CancatenateMatrixToWorld(move);
        m->SetCenterOffset(centring);
    }
};

struct DVEFrame {
    TestHost host;
    LayerKeyFrame key;
    PixWorld src, dst;
    DVEFrame(SInt32 w, SInt32 h, bool blur) : src(w, h), dst(w, h) {
        host.fAspectX = float(w);
        host.InitTotal(1);
        host.SetDestination(dst);
        benchframes::Pattern(src, 3);
        src.SetAlpha(kEngineChannelMax);
        key.fRest = Matrix4(nullptr, 12, 18, 8, ShortRect(SInt16(w), SInt16(h)), 0, 0, 0, false);
        key.fValues = {{1, 100.0f}, {2, 100.0f}, {3, 100.0f}, {53, 100.0f}};
        if (blur) {
            // 8 snapshots over a 40-pixel move.
            key.fSpeed = 80.0f;
            key.fValues[283] = 180.0f;
            key.fValues[2055] = 1u;
            key.fValues[2054] = 2u;
        }
    }
    void Run() {
        Matrix4 matrix(key.fRest);
        DVE dve(&host, key, matrix, dst, false);
        dve.DrawDVE(src, false, eFaceFlipNone, nullptr);
    }
};

void DVEBench(benchmark::State& state, bool blur) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    DVEFrame f(w, h, blur);
    for (auto _ : state) {
        f.Run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_DVEPerspective(benchmark::State& state) {
    DVEBench(state, false);
}
BENCHMARK(BM_DVEPerspective)->Apply(benchframes::FramesAndProcessors);

void BM_DVEPerspectiveMotionBlur8(benchmark::State& state) {
    DVEBench(state, true);
}
BENCHMARK(BM_DVEPerspectiveMotionBlur8)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

void BM_PeerDVEPerspectiveVsCvWarpPerspective(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    DVEFrame f(w, h, false);
    Vector2 corners[4] = {Vector2(0, 0), Vector2(float(w), 0), Vector2(float(w), float(h)),
                          Vector2(0, float(h))};
    std::vector<cv::Point2f> from, to;
    for (const Vector2& c : corners)
        from.emplace_back(c.x, c.y);
    f.key.fRest.TransformPoly(corners);
    for (const Vector2& c : corners)
        to.emplace_back(c.x, c.y);
    cv::Mat peerSrc(h, w, kPixelType), peerDst(h, w, kPixelType);
    cv::randu(peerSrc, 0, kEngineChannelMax);
    const cv::Mat m = cv::getPerspectiveTransform(from, to);
    cv::setNumThreads(cpus);
    peerbench::Beside(
        state, [&] { f.Run(); },
        [&] {
            cv::warpPerspective(peerSrc, peerDst, m, peerDst.size(), cv::INTER_LINEAR,
                                cv::BORDER_CONSTANT);
        });
}
BENCHMARK(BM_PeerDVEPerspectiveVsCvWarpPerspective)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
