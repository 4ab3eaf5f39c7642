// The frame-pair warp of the Optical Flow render: WarpFramePair (two
// bilinear samples per pixel) and the three frame blends of
// "Bi-Directional Mix", at HD and UHD in this build's depth, on a smooth
// field of a few pixels. With the peers, OpenCV does the same work: two
// remaps (INTER_LINEAR) along the same field and addWeighted for the blends.
#include "render/flow/OpticalFlowWarper.h"
#include "TestHost.h"
#include "image/FrameBlend.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define ZKT_WARP_PEERS 1
#endif

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr SInt32 kFull = 0x8000;
#else
constexpr SInt32 kFull = 255;
#endif

// The field at a pixel, in pixels: a slow swirl of up to three pixels.
double FieldX(SInt32 r, SInt32) {
    return 3.0 * std::sin(r * 0.01) + 0.5;
}
double FieldY(SInt32, SInt32 c) {
    return 2.0 * std::cos(c * 0.013) - 0.25;
}

void Paint(const PixWorld& w, SInt32 seed) {
    for (SInt32 r = 0; r < w.Height(); ++r) {
        EnginePixel* row = w.PixelPtr(r, 0);
        for (SInt32 c = 0; c < w.Width(); ++c) {
            row[c].alpha = EngineChannel(kFull);
            row[c].red = EngineChannel((c * 7 + r * 3 + seed) % 256 * kFull / 255);
            row[c].green = EngineChannel((c * 3 + 40) % 256 * kFull / 255);
            row[c].blue = EngineChannel((255 - (r * 5) % 256) * kFull / 255);
        }
    }
}

// The render's images: padded frames, their warps and the output-size
// results, and a warper holding the field.
struct WarpFrames {
    TestHost host;
    KeyFrame keyFrame{&host};
    SInt32 width, height;
    PixWorld a, b, warpedA, warpedB, out, buffer, resultA, resultB;
    std::unique_ptr<OpticalFlowWarper> warper;
    WarpFrames(SInt32 w, SInt32 h)
        : width(w), height(h), a(w + 2, h + 2), b(w + 2, h + 2), warpedA(w + 2, h + 2),
          warpedB(w + 2, h + 2), out(w, h), buffer(w, h), resultA(w, h), resultB(w, h) {
        Paint(a, 0);
        Paint(b, 17);
        warper =
            std::make_unique<OpticalFlowWarper>(&host, &keyFrame, &a, &b, &out, nullptr, nullptr);
        for (SInt32 r = 0; r < h + 2; ++r)
            for (SInt32 c = 0; c < w + 2; ++c) {
                warper->GetFlowX()->SetMapValue(r, c, SInt32(FieldX(r, c) * 65536));
                warper->GetFlowY()->SetMapValue(r, c, SInt32(FieldY(r, c) * 65536));
            }
    }
};

void BM_FramePairWarp(benchmark::State& state) {
    WarpFrames f(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        f.warper->WarpFramePair(f.a, f.warpedA, f.b, f.warpedB, 0.4f, false);
        f.resultA.CopyCentered(f.warpedA);
        f.resultB.CopyCentered(f.warpedB);
        FrameBlend(&f.host, f.a, f.resultA, f.out, 1.0f, false);
        FrameBlend(&f.host, f.b, f.resultB, f.buffer, 1.0f, false);
        FrameBlend(&f.host, f.out, f.buffer, f.out, 0.4f, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_FramePairWarp)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef ZKT_WARP_PEERS
// Two remaps along the same field (A back by t, B on by 1 - t) and the
// blends as addWeighted, on one thread.
void BM_FramePairWarpPeerOpenCV(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat a(h, w, type), b(h, w, type);
    cv::randu(a, 0, kFull);
    cv::randu(b, 0, kFull);
    cv::Mat mapAX(h, w, CV_32F), mapAY(h, w, CV_32F), mapBX(h, w, CV_32F), mapBY(h, w, CV_32F);
    const float t = 0.4f;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            mapAX.at<float>(r, c) = float(c - t * FieldX(r, c));
            mapAY.at<float>(r, c) = float(r - t * FieldY(r, c));
            mapBX.at<float>(r, c) = float(c + (1 - t) * FieldX(r, c));
            mapBY.at<float>(r, c) = float(r + (1 - t) * FieldY(r, c));
        }
    const int previous = cv::getNumThreads();
    cv::setNumThreads(1);
    cv::Mat warpedA, warpedB, out, buffer;
    for (auto _ : state) {
        cv::remap(a, warpedA, mapAX, mapAY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::remap(b, warpedB, mapBX, mapBY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        cv::addWeighted(a, 0.0, warpedA, 1.0, 0.0, out);
        cv::addWeighted(b, 0.0, warpedB, 1.0, 0.0, buffer);
        cv::addWeighted(out, 1.0 - t, buffer, t, 0.0, out);
        benchmark::ClobberMemory();
    }
    cv::setNumThreads(previous);
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK(BM_FramePairWarpPeerOpenCV)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif

} // namespace
