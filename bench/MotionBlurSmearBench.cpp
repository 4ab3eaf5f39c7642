// The Motion Blur smear at HD and UHD in this build's depth: the motion
// lengths of a smooth field and the smear of one pass each of 3, 4 and 5
// taps, in Blur and in Smear mode. With the peers, OpenCV's remap
// (INTER_LINEAR) runs once per tap along the same sample positions, and
// the taps are summed with addWeighted.
#include "OfloMotionBlur.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#ifdef ZKT_BENCH_PEERS
#include "PeerBeside.h"
#if defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#define ZKT_SMEAR_PEERS 1
#endif
#endif

using namespace zkt;

namespace {

#if ZKT_IS_16BIT
constexpr SInt32 kFull = 0x8000;
#else
constexpr SInt32 kFull = 255;
#endif

// Up to about six pixels of motion, varying slowly over the frame.
double FieldX(SInt32 r, SInt32) {
    return 5.0 * std::sin(r * 0.01) + 1.0;
}
double FieldY(SInt32, SInt32 c) {
    return 3.0 * std::cos(c * 0.013) - 0.5;
}

struct SmearFrames {
    SInt32 width, height;
    PixWorld first, second, out, work, result;
    std::unique_ptr<OfloMotionBlur> smear;
    SmearFrames(SInt32 w, SInt32 h)
        : width(w), height(h), first(w, h), second(w, h), out(w, h), work(w, h), result(w, h) {
        for (SInt32 r = 0; r < h; ++r) {
            EnginePixel* row = first.PixelPtr(r, 0);
            for (SInt32 c = 0; c < w; ++c) {
                row[c].alpha = EngineChannel(kFull);
                row[c].red = EngineChannel((c * 7 + r * 3) % 256 * kFull / 255);
                row[c].green = EngineChannel((c * 3 + 40) % 256 * kFull / 255);
                row[c].blue = EngineChannel((255 - (r * 5) % 256) * kFull / 255);
            }
        }
        second.Duplicate(first);
        // Without an effect the smear reports no progress.
        smear = std::make_unique<OfloMotionBlur>(nullptr, &first, &second, &out, nullptr, nullptr,
                                                 false, false, 0.0f, 0.0f);
        for (SInt32 r = 0; r < h; ++r)
            for (SInt32 c = 0; c < w; ++c) {
                smear->GetFlowX()->SetMapValue(r, c, SInt32(FieldX(r, c) * 65536));
                smear->GetFlowY()->SetMapValue(r, c, SInt32(FieldY(r, c) * 65536));
            }
        SInt32 largest = 0;
        OfloMotionBlur::BuildMagnitudeMap(smear->GetFlowX(), smear->GetFlowY(),
                                          smear->GetMagnitudeMap(), &largest);
    }
    void Smear(bool smearMode) {
        work.Duplicate(first);
        smear->Smear(work, result, smear->GetFlowX(), smear->GetFlowY(), smear->GetMagnitudeMap(),
                     0x10000, {0, 0, 0, 1, 1, 1}, 25, smearMode ? 0.7095115f : 0.0f, smearMode);
    }
};

void BM_MotionMagnitudeMap(benchmark::State& state) {
    SmearFrames f(SInt32(state.range(0)), SInt32(state.range(1)));
    for (auto _ : state) {
        SInt32 largest = 0;
        OfloMotionBlur::BuildMagnitudeMap(f.smear->GetFlowX(), f.smear->GetFlowY(),
                                          f.smear->GetMagnitudeMap(), &largest);
        benchmark::DoNotOptimize(largest);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_MotionMagnitudeMap)
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef ZKT_SMEAR_PEERS
// The same 12 taps as remaps along the motion, summed: the first pass's
// three, the second's four and the third's five, each pass on the last.
void SmearPeer(const cv::Mat& source, cv::Mat& out, const SmearFrames& f, bool smearMode) {
    static const SInt32 kTaps[] = {3, 4, 5};
    SInt32 step = 0x10000;
    cv::Mat current = source.clone(), sample, sum;
    cv::Mat mapX(f.height, f.width, CV_32F), mapY(f.height, f.width, CV_32F);
    for (SInt32 taps : kTaps) {
        step /= taps;
        const double s = double(step) / 65536.0;
        sum = cv::Mat::zeros(source.size(), CV_32FC4);
        for (SInt32 k = 0; k < taps; ++k) {
            const double offset = smearMode ? k : (taps - 1) / 2.0 - k;
            for (SInt32 r = 0; r < f.height; ++r)
                for (SInt32 c = 0; c < f.width; ++c) {
                    mapX.at<float>(r, c) = float(c + offset * s * FieldX(r, c));
                    mapY.at<float>(r, c) = float(r + offset * s * FieldY(r, c));
                }
            cv::remap(current, sample, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            cv::accumulateWeighted(sample, sum, 1.0 / taps);
        }
        sum.convertTo(current, source.type());
    }
    out = current;
}
#endif

void BM_MotionSmear(benchmark::State& state) {
    SmearFrames f(SInt32(state.range(0)), SInt32(state.range(1)));
    const bool smearMode = state.range(2) != 0;
#ifdef ZKT_SMEAR_PEERS
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat source(f.height, f.width, type), out;
    cv::randu(source, 0, kFull);
    const int previous = cv::getNumThreads();
    cv::setNumThreads(1);
    peerbench::Beside(
        state, [&] { f.Smear(smearMode); }, [&] { SmearPeer(source, out, f, smearMode); });
    cv::setNumThreads(previous);
#else
    for (auto _ : state) {
        f.Smear(smearMode);
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}
BENCHMARK(BM_MotionSmear)
    ->ArgNames({"w", "h", "smear"})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 0})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
