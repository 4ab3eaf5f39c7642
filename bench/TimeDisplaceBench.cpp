// The time displacement's pixel pass over 3 and 21 fetched frames, every
// pixel blended from two of them, beside a copy of the bytes it writes and
// gathers (its floor) and, when the peers run, OpenCV's remap as a gather
// from one frame.
#include "BenchFrames.h"
#include "TestHost.h"
#include "TimeDisplacementRenderer.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;
using namespace zkt::TimeDisplacementFilterNS;

namespace {

// Arguments: frames, width, height.
void PassArgs(benchmark::internal::Benchmark* b) {
    for (int64_t frames : {3, 21})
        for (int64_t h : {1080, 2160})
            b->Args({frames, h * 16 / 9, h});
    b->ArgNames({"frames", "w", "h"})->Unit(benchmark::kMillisecond);
}

// A map whose levels cover the whole window, so that nearly every pixel
// mixes two frames.
void Ramp(PixWorld& map) {
    for (SInt32 y = 0; y < map.Height(); ++y)
        for (SInt32 x = 0; x < map.Width(); ++x) {
            EnginePixel& p = *map.PixelPtr(y, x);
            using C = decltype(p.alpha);
            const SInt32 v = SInt32((int64_t(x) * 7919 + y * 31) % (kTopLevel + 1));
            p.alpha = C(kFullAlpha);
            p.red = p.green = p.blue = C(ZKT_IS_16BIT ? v << 3 : v);
        }
}

void BM_TimeDisplacePass(benchmark::State& state) {
    const long frames = long(state.range(0));
    const SInt32 w = SInt32(state.range(1)), h = SInt32(state.range(2));
    TestHost host;
    KeyFrame keys(&host);
    keys.SetParamValue(kKeyAmount, ParameterValue(float(frames - 1)));
    keys.SetParamValue(kKeyReferenceLevel, ParameterValue(127.5f));
    keys.SetParamValue(kKeyGamma, ParameterValue(1.0f));
    keys.SetParamValue(kKeyWhiteLevel, ParameterValue(255.0f));
    keys.SetParamValue(kKeyFrameBlending, ParameterValue(1));
    keys.SetParamValue(kKeyChannel, ParameterValue(0));
    std::vector<std::unique_ptr<PixWorld>> images;
    std::vector<const PixWorld*> worlds;
    for (long i = 0; i < frames; ++i) {
        images.push_back(std::make_unique<PixWorld>(w, h));
        benchframes::Pattern(*images.back(), int(i) + 3);
        worlds.push_back(images.back().get());
    }
    PixWorld map(w, h), out(w, h);
    Ramp(map);
    for (auto _ : state) {
        TimeDisplacementRenderer renderer(&host, keys, false);
        renderer.SetMapWorld(&map);
        if (renderer.ComputeFrameRange(100, 400) != frames) {
            state.SkipWithError("unexpected window");
            break;
        }
        renderer.SetFrameWorlds(worlds.data());
        renderer.Render(out);
        benchmark::ClobberMemory();
    }
    // Each output pixel reads the map and two frames and writes once.
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * 4 * int64_t(sizeof(EnginePixel)));
}
BENCHMARK(BM_TimeDisplacePass)->Apply(PassArgs);

// The floor: the same bytes copied.
void BM_TimeDisplaceFloor(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(1)), h = SInt32(state.range(2));
    const size_t bytes = size_t(w) * size_t(h) * sizeof(EnginePixel);
    std::vector<unsigned char> a(bytes * 3, 1), out(bytes * 3);
    for (auto _ : state) {
        std::memcpy(out.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes) * 4);
}
BENCHMARK(BM_TimeDisplaceFloor)->Apply(PassArgs);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// A gather of every pixel from one frame by a map of coordinates.
void BM_TimeDisplacePeerRemap(benchmark::State& state) {
    const int w = int(state.range(1)), h = int(state.range(2));
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat source(h, w, type, cv::Scalar(10, 20, 30, 255)), out(h, w, type);
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            mapX.at<float>(y, x) = float((x * 7) % w) + 0.5f;
            mapY.at<float>(y, x) = float(y);
        }
    for (auto _ : state) {
        cv::remap(source, out, mapX, mapY, cv::INTER_LINEAR);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(w) * h * 4 *
                            int64_t(ZKT_IS_16BIT ? 8 : 4));
}
BENCHMARK(BM_TimeDisplacePeerRemap)->Apply(PassArgs);
#endif

} // namespace
