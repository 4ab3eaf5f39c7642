// The star effect's map preparation over HD and UHD frames: the box blur of
// the map's alpha (a blend of 20 pixels), its choke by "Choke" 10
// (the alpha grown in one-pixel passes) and,
// under Avid, luma into alpha. With the peers switched on, OpenCV runs the
// same job beside each: cv::blur on one channel, cv::dilate with 1x3 and
// 3x1 kernels for as many passes, cv::cvtColor with cv::mixChannels.
#include "BenchFrames.h"
#include "TestHost.h"
#include "foundation/FixedMath.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

constexpr SInt32 kBlendPixels = 20;
// "Choke" 10: the effect's amount, 10 % of the channel's full scale in
// 16.16, grows the map by 25 one-pixel passes in both builds.
const SInt32 kChokeAmount = FloatToFixed(10.0f * 0.01f * (ZKT_IS_16BIT ? 32768.0f : 255.0f));
constexpr int kChokePixels = 25;

template <class Ours, class Peer>
void Run(benchmark::State& state, Ours ours, [[maybe_unused]] Peer peer) {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(1);
    peerbench::Beside(state, ours, peer());
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
std::shared_ptr<cv::Mat> AlphaPlane(int w, int h) {
    auto m = std::make_shared<cv::Mat>(h, w, ZKT_IS_16BIT ? CV_16UC1 : CV_8UC1);
    cv::randu(*m, 0, ZKT_IS_16BIT ? 32769 : 256);
    return m;
}
#endif

void BM_StarsMapBlur(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    auto map = std::make_shared<PixWorld>(w, h);
    benchframes::Pattern(*map, 5);
    auto host = std::make_shared<TestHost>();
    const ShortRect rect(0, 0, SInt16(h), SInt16(w));
    Run(
        state, [=] { map->BlurFixedAlphaRect(host.get(), kBlendPixels << 16, rect); },
        [=] {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
            auto src = AlphaPlane(w, h);
            auto dst = std::make_shared<cv::Mat>();
            return std::function<void()>(
                [src, dst] { cv::blur(*src, *dst, cv::Size(kBlendPixels, kBlendPixels)); });
#else
            return 0;
#endif
        });
}
BENCHMARK(BM_StarsMapBlur)->Apply(benchframes::FrameSizes);

void BM_StarsMapChoke(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    auto map = std::make_shared<PixWorld>(w, h);
    auto host = std::make_shared<TestHost>();
    const ShortRect rect(0, 0, SInt16(h), SInt16(w));
    Run(
        state,
        [=] {
            benchframes::Pattern(*map, 9);
            map->ChokeAlphaRect(host.get(), kChokeAmount, rect);
        },
        [=] {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
            auto src = AlphaPlane(w, h);
            auto dst = std::make_shared<cv::Mat>();
            return std::function<void()>([src, dst] {
                const cv::Mat across = cv::getStructuringElement(cv::MORPH_RECT, {3, 1});
                const cv::Mat down = cv::getStructuringElement(cv::MORPH_RECT, {1, 3});
                src->copyTo(*dst);
                for (int i = 0; i < kChokePixels; ++i) {
                    cv::dilate(*dst, *dst, across);
                    cv::dilate(*dst, *dst, down);
                }
            });
#else
            return 0;
#endif
        });
}
BENCHMARK(BM_StarsMapChoke)->Apply(benchframes::FrameSizes);

void BM_StarsMapLumaToAlpha(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    auto map = std::make_shared<PixWorld>(w, h);
    benchframes::Pattern(*map, 7);
    auto host = std::make_shared<TestHost>();
    Run(
        state, [=] { ConvertLumaToAlpha(*map, false, host.get()); },
        [=] {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
            auto src = std::make_shared<cv::Mat>(h, w, ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4);
            cv::randu(*src, 0, ZKT_IS_16BIT ? 32769 : 256);
            auto grey = std::make_shared<cv::Mat>();
            return std::function<void()>([src, grey] {
                cv::cvtColor(*src, *grey, cv::COLOR_BGRA2GRAY);
                const int fromTo[] = {0, 3};
                cv::mixChannels(grey.get(), 1, src.get(), 1, fromTo, 1);
            });
#else
            return 0;
#endif
        });
}
BENCHMARK(BM_StarsMapLumaToAlpha)->Apply(benchframes::FrameSizes);

} // namespace
