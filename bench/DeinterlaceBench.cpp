// Deinterlace per frame through its real file ("Only Deinterlace": one comb
// mask and one field rebuilt), its two engine blocks alone, and as a floor
// beside it line doubling of one field by a linear resize.
#include "EffectRender.h"

#include "ZktConfig.h"
#include "image/Deinterlacing.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

// A frame whose fields disagree where x and y run together: combing over
// about half of it.
void Combed(const PixWorld& w) {
    using Channel = decltype(EnginePixel::alpha);
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const SInt32 v = ((x / 64 + y / 64) % 2 == 0 && y % 2 == 1)
                                 ? kEngineChannelMax
                                 : (x * 3) % kEngineChannelMax;
            p[x] = EnginePixel(Channel(kEngineChannelMax), Channel(v), Channel(v / 2),
                               Channel(kEngineChannelMax - v));
        }
    }
}

void BM_DeinterlaceRender(benchmark::State& state) {
    benchframes::EffectRender effect("ZKT Deinterlace", int32_t(state.range(0)),
                                     int32_t(state.range(1)), {"Operation=Only Deinterlace"});
    if (!effect.Ready(state))
        return;
    for (auto _ : state)
        effect.Render();
}
BENCHMARK(BM_DeinterlaceRender)->Apply(Sizes);

void BM_GenerateCombMask(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld frame(width, height);
    Combed(frame);
    PixWorldAccessor view(frame, 0);
    ChannelBuffer<unsigned char> mask(width, height);
    for (auto _ : state) {
        GenerateCombMask(mask, view, 4, 0.5f, height, width);
        benchmark::DoNotOptimize(mask.Row(0));
    }
}
BENCHMARK(BM_GenerateCombMask)->Apply(Sizes);

// Every pixel of the field rebuilt: the mask full.
void BM_InterpolateELA(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    PixWorld frame(width, height), out(width, height);
    Combed(frame);
    PixWorldAccessor view(frame, 0);
    ChannelBuffer<unsigned char> mask(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            mask.Value(x, y) = 255;
    for (auto _ : state) {
        InterpolateELA(out, view, mask, 1, 0, height, width, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InterpolateELA)->Apply(Sizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// One field taken out and stretched back to the frame's height.
void BM_PeerOpenCvResizeOneField(benchmark::State& state) {
    cv::setNumThreads(1);
    const int w = int(state.range(0)), h = int(state.range(1));
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat frame(h, w, type), field(h / 2, w, type), out;
    cv::randu(frame, 0, ZKT_IS_16BIT ? 32768 : 256);
    for (auto _ : state) {
        for (int y = 0; y < field.rows; ++y)
            frame.row(2 * y).copyTo(field.row(y));
        cv::resize(field, out, frame.size(), 0, 0, cv::INTER_LINEAR);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_PeerOpenCvResizeOneField)->Apply(Sizes);
#endif

} // namespace
