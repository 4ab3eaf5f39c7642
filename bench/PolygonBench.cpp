// The polygon resampler over whole frames, on one processor or four: a
// scaled rectangle, a rotated one and a perspective polygon, and a moving
// polygon blurred over 2, 8 and 16 snapshots. With the peers, the first
// three beside OpenCV's bilinear warpAffine and warpPerspective of the same
// mapping with the same thread count.
#include "render/resampling/PolygonBlur.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <vector>

using namespace zkt;

namespace {

// A new shape needs its own case in Corners, whose default is the perspective polygon, and a look
// at PeerWarp, which treats everything but kPerspective as affine.
enum Shape { kRectangle, kRotated, kPerspective };

// The destination corners (column, line) of a w x h source, clockwise from
// the top left.
void Corners(Shape shape, float w, float h, float dx, Vector2* out) {
    switch (shape) {
    case kRectangle:
        // Scaled by 0.9 about the centre: no pure translation.
        out[0] = Vector2(0.05f * w + dx, 0.05f * h);
        // At 1920 by 1080 with dx 0 the columns run from 96 to 1824 and the lines from 54 to 1026.
        out[1] = Vector2(0.95f * w + dx, 0.05f * h);
        out[2] = Vector2(0.95f * w + dx, 0.95f * h);
        out[3] = Vector2(0.05f * w + dx, 0.95f * h);
        break;
    case kRotated: {
        // The scale of 0.8 is folded into the cosine and sine, giving about 0.773 and 0.207, so
        // the loop below turns and shrinks in one step.
        const float a = 15.0f * 3.14159265f / 180.0f, c = std::cos(a) * 0.8f,
                    s = std::sin(a) * 0.8f;
        // The shift goes into the centre, so a moving polygon slides sideways without changing its
        // angle.
        const float cx = w / 2 + dx, cy = h / 2;
        // The corners are taken relative to the centre, which makes the rotation turn about the
        // middle of the frame. At 1920 by 1080 the top left one, (-960, -540), ends near (330,
        // -76), so part of the polygon lies above the frame.
        const float x[4] = {-w / 2, w / 2, w / 2, -w / 2}, y[4] = {-h / 2, -h / 2, h / 2, h / 2};
        for (int i = 0; i < 4; ++i)
            out[i] = Vector2(cx + c * x[i] - s * y[i], cy + s * x[i] + c * y[i]);
        break;
    }
    // Opposite sides are not parallel here, so no affine mapping can produce this polygon.
    default:
        out[0] = Vector2(0.2f * w + dx, 0.1f * h);
        out[1] = Vector2(0.85f * w + dx, 0.02f * h);
        out[2] = Vector2(0.98f * w + dx, 0.97f * h);
        out[3] = Vector2(0.05f * w + dx, 0.85f * h);
        break;
    }
}

// One render set-up: the source, the destination and the record.
struct PolygonRender {
    PolygonRender(SInt32 w, SInt32 h, Shape shape, SInt32 split)
        : src(w, h), dst(w, h), from{Vector2(0, 0), Vector2(float(w), 0),
                                     Vector2(float(w), float(h)), Vector2(0, float(h))} {
        benchframes::Pattern(src, 5);
        Corners(shape, float(w), float(h), 0, quad);
        // The settings are given this object's own arrays, so keep the object in place and alive
        // while they are in use.
        data.shutterOpenPoly = quad;
        data.sourceRect = from;
        // A split of 0 leaves the snapshot and motion blur fields of data as DistortionData set
        // them.
        if (split > 0) {
            // Snapshots spread over 4 % of the width.
            const SInt32 n = 1 << split;
            snapshots.resize(size_t(n));
            for (SInt32 i = 0; i < n; ++i) {
                Vector2 c[4];
                // The shift divides by n and not n - 1, so the full 4 % is never reached: with 8
                // snapshots at width 1920 the steps are 9.6 pixels and the last shift is 67.2 of
                // 76.8. The first snapshot has no shift and matches quad.
                Corners(shape, float(w), float(h), 0.04f * float(w) * float(i) / float(n), c);
                snapshots[size_t(i)].SetCornersFromPoly(c);
            }
            // The pointer is taken after the vector has its final size; resizing it later could
            // move the storage. The count must stay two to the power of binarySplit.
            data.snapshotPolygons = snapshots.data();
            data.numSnapShots = n;
            data.binarySplit = split;
            data.motionBlur = true;
        }
    }
    void Run(Host* host) {
        // The blur object is built for each render, so its set-up is part of the measured time.
        PolygonBlur blur(host, dst, nullptr, data, true, false);
        blur.Render(src);
    }

    PixWorld src, dst;
    // Corners are paired by index between the two arrays, both clockwise from the top left.
    Vector2 from[4], quad[4];
    std::vector<QuadriLateral> snapshots;
    DistortionData data;
};

// The processor count is pinned before the host and the render set-up exist, and being declared
// first it is released after them.
void PolygonBench(benchmark::State& state, Shape shape, SInt32 split) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PolygonRender r(w, h, shape, split);
    for (auto _ : state) {
        r.Run(&host);
        benchmark::ClobberMemory();
    }
    // An item is one destination pixel whatever the number of snapshots, so the rates show
    // directly what extra snapshots cost.
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_PolygonRectangle(benchmark::State& state) {
    PolygonBench(state, kRectangle, 0);
}
BENCHMARK(BM_PolygonRectangle)->Apply(benchframes::FramesAndProcessors);

void BM_PolygonRotated(benchmark::State& state) {
    PolygonBench(state, kRotated, 0);
}
BENCHMARK(BM_PolygonRotated)->Apply(benchframes::FramesAndProcessors);

void BM_PolygonPerspective(benchmark::State& state) {
    PolygonBench(state, kPerspective, 0);
}
BENCHMARK(BM_PolygonPerspective)->Apply(benchframes::FramesAndProcessors);

// The last argument is the binary logarithm of the snapshot count: 1 gives 2 snapshots, and below
// 3 gives 8 and 4 gives 16.
void BM_PolygonMotionBlur2(benchmark::State& state) {
    PolygonBench(state, kPerspective, 1);
}
BENCHMARK(BM_PolygonMotionBlur2)->Apply(benchframes::FramesAndProcessors);

void BM_PolygonMotionBlur8(benchmark::State& state) {
    PolygonBench(state, kPerspective, 3);
}
BENCHMARK(BM_PolygonMotionBlur8)->Apply(benchframes::FramesAndProcessors);

void BM_PolygonMotionBlur16(benchmark::State& state) {
    PolygonBench(state, kPerspective, 4);
}
BENCHMARK(BM_PolygonMotionBlur16)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_OPENCV)

// Four channels at the built depth, so the peer's pixels match the range used to fill them.
constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

// The same source-to-destination mapping, warped bilinearly.
void PeerWarp(benchmark::State& state, Shape shape) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    TestHost host;
    PolygonRender r(w, h, shape, 0);
    // cv::Mat takes rows before columns, the reverse of PolygonRender.
    cv::Mat peerSrc(h, w, kPixelType), peerDst(h, w, kPixelType);
    cv::randu(peerSrc, 0, kEngineChannelMax);
    std::vector<cv::Point2f> from, to;
    for (int i = 0; i < 4; ++i) {
        // The corners come from the render set-up itself, so both sides map the same points.
        from.emplace_back(r.from[i].x, r.from[i].y);
        to.emplace_back(r.quad[i].x, r.quad[i].y);
    }
    cv::setNumThreads(cpus);
    if (shape == kPerspective) {
        const cv::Mat m = cv::getPerspectiveTransform(from, to);
        peerbench::Beside(
            state, [&] { r.Run(&host); },
            [&] {
                // The matrix maps source to destination; without WARP_INVERSE_MAP OpenCV inverts
                // it itself. Destination pixels that fall outside the source become zero.
                cv::warpPerspective(peerSrc, peerDst, m, peerDst.size(), cv::INTER_LINEAR,
                                    cv::BORDER_CONSTANT);
            });
        return;
    }
    // Three point pairs fix an affine mapping, and only the first three are read. The fourth
    // corner follows because the rectangle and the rotated shape are parallelograms.
    const cv::Mat m = cv::getAffineTransform(from.data(), to.data());
    peerbench::Beside(
        state, [&] { r.Run(&host); },
        [&] {
            cv::warpAffine(peerSrc, peerDst, m, peerDst.size(), cv::INTER_LINEAR,
                           cv::BORDER_CONSTANT);
        });
}

void BM_PeerPolygonRectangleVsCvWarpAffine(benchmark::State& state) {
    PeerWarp(state, kRectangle);
}
BENCHMARK(BM_PeerPolygonRectangleVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

void BM_PeerPolygonRotatedVsCvWarpAffine(benchmark::State& state) {
    PeerWarp(state, kRotated);
}
BENCHMARK(BM_PeerPolygonRotatedVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

void BM_PeerPolygonPerspectiveVsCvWarpPerspective(benchmark::State& state) {
    PeerWarp(state, kPerspective);
}
BENCHMARK(BM_PeerPolygonPerspectiveVsCvWarpPerspective)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
