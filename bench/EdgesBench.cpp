// Edges and strokes over whole frames on the host's job queue: the 3 x 3
// map convolution, binary edges stroked at fixed, fractional and per-pixel
// widths, edge maps for the compositor, and RGB Edges through its real
// file. With ZKT_BENCH_PEERS, OpenCV's filter2D (3 x 3), Sobel and
// boxFilter over maps of 32-bit values, and per-channel Sobel with
// Gaussian blurs beside RGB Edges, when the build found OpenCV.
#include "BenchFrames.h"
#include "EffectRender.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "params/BaseKeyFrame.h"
#include "render/edges/BinaryEdges.h"
#include "render/edges/BoxConvolution.h"
#include "render/edges/EdgeProcessor.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace zkt;

namespace {

// Every parameter at 0 unless set.
class Keys : public BaseKeyFrame {
public:
    std::map<uint32_t, ParameterValue> values;
    ParameterValue GetParamValue(uint32_t id) override {
        auto it = values.find(id);
        return it == values.end() ? ParameterValue(0u) : it->second;
    }
};

// Soft discs on a transparent frame: outlines everywhere.
void Discs(const PixWorld& w) {
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            const double dx = (x % 200) - 100.0, dy = (y % 160) - 80.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const SInt32 a = r < 50 ? kEngineChannelMax : r < 60 ? kEngineChannelMax / 2 : 0;
            p[x] = EnginePixel(EngineChannel(a), EngineChannel(x % kEngineChannelMax),
                               EngineChannel(y % kEngineChannelMax), EngineChannel(a / 2));
        }
    }
}

void MapPattern(ProcessMap& m) {
    for (SInt32 y = 0; y < m.Height(); ++y) {
        SInt32* row = m.MapLineStart(y);
        for (SInt32 x = 0; x < m.Width(); ++x)
            row[x] = (x * 7 + y * 3) % 1025;
    }
}

void BM_BoxConvolution(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    ProcessMap src(height, width, kProcessMapChannel), dst(height, width, kProcessMapChannel);
    MapPattern(src);
    BoxConvolution conv(&host, 4, src.Box());
    for (auto _ : state) {
        conv.Convolve(&src, &dst, true, 999999);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_BoxConvolution)->Apply(benchframes::FrameSizes)->UseRealTime();

// Stroke widths 1, 3.5 and 10 (x 10 in the third argument), and 0 for a
// width map from 1 to 10.
void Strokes(benchmark::internal::Benchmark* b) {
    for (int w : {10, 35, 100, 0})
        b->Args({1920, 1080, w})->Args({3840, 2160, w});
    b->ArgNames({"w", "h", "width10"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_MakeEdgesAndStroke(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    PixWorld image(ShortRect(0, 0, SInt16(height), SInt16(width)));
    Discs(image);
    ChannelProcessMap widths(height, width, false, true);
    MapPattern(widths);
    BinaryEdgesDataBlock s;
    s.channel = kConvolutionAlpha;
    s.edgeKernel = 1;
    s.edgeLevel = 128;
    s.shadowWidth = 1;
    s.strokeKernel = 4;
    s.strokeClip = 16 * 1024;
    s.preBlur = 2;
    s.preBlurIterations = 1;
    s.preBlurGamma = 1;
    s.preBlurWhite = 255;
    s.initStrokeSecond = 2;
    s.initStrokeLevel = 1024;
    const bool mapped = state.range(2) == 0;
    s.minWidth = mapped ? 1.0f : float(state.range(2)) / 10.0f;
    s.maxWidth = mapped ? 10.0f : s.minWidth;
    for (auto _ : state) {
        BinaryEdges edges(&host, s, mapped ? &widths : nullptr);
        edges.MakeEdgesAndStroke(image);
        benchmark::DoNotOptimize(edges.GetOutput());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_MakeEdgesAndStroke)->Apply(Strokes);

void BM_EdgeLightingRenderProcessMap(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    host.fAspectX = float(width);
    Keys keys;
    PixWorld image(ShortRect(0, 0, SInt16(height), SInt16(width)));
    Discs(image);
    EdgeLighting lighting(&host, keys, image, image.Box(), kEdgeFilterCompositorMaps);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            lighting.RenderProcessMap(image, 2.0f, kConvolutionAlpha, 4.0f, nullptr));
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_EdgeLightingRenderProcessMap)->Apply(benchframes::FrameSizes)->UseRealTime();

// The whole effect at the bench's depth: pre blur, the three channels'
// lit edges, their post blurs and the apply.
void BM_RGBEdgesEffect(benchmark::State& state, std::vector<std::string> settings) {
    const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    benchframes::EffectRender effect("ZKT RGB Edges", w, h, settings);
    if (!effect.Ready(state))
        return;
    for (auto _ : state) {
        effect.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}
BENCHMARK_CAPTURE(BM_RGBEdgesEffect, Defaults, std::vector<std::string>{})
    ->Apply(benchframes::FramesAndProcessors);
BENCHMARK_CAPTURE(BM_RGBEdgesEffect, GaussianHighest,
                  std::vector<std::string>{"Pre Blur=10", "Post Blur Quality=Gaussian Highest"})
    ->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The peer of RGB Edges: each channel pre-blurred, its Sobel slope along the
// light's direction and that slope post-blurred, on 8-bit channels.
void BM_PeerOpenCvRGBEdges(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::setNumThreads(int(state.range(2)));
    cv::Mat image(height, width, CV_8UC3), blurred, dx, dy, slope, lit;
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(255));
    std::vector<cv::Mat> channels;
    for (auto _ : state) {
        cv::GaussianBlur(image, blurred, cv::Size(0, 0), 3.0);
        cv::split(blurred, channels);
        for (cv::Mat& c : channels) {
            cv::Sobel(c, dx, CV_16S, 1, 0, 3);
            cv::Sobel(c, dy, CV_16S, 0, 1, 3);
            cv::addWeighted(dx, 0.7071, dy, 0.7071, 0.0, slope, CV_32F);
            cv::GaussianBlur(slope, lit, cv::Size(0, 0), 10.0);
            benchmark::DoNotOptimize(lit.data);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvRGBEdges)->Apply(benchframes::FramesAndProcessors);

// One 32-bit value a pixel, as our maps hold; replicated borders. 0: the
// binomial kernel through filter2D, 1: Sobel across, 2: an unnormalised
// 3 x 3 box.
void PeerKernels(benchmark::internal::Benchmark* b) {
    for (int k = 0; k <= 2; ++k)
        b->Args({1920, 1080, k})->Args({3840, 2160, k});
    b->ArgNames({"w", "h", "op"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_PeerOpenCvMap3x3(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::Mat a(height, width, CV_32F), out;
    cv::randu(a, cv::Scalar::all(0), cv::Scalar::all(1024));
    const float binomial[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
    const cv::Mat k(3, 3, CV_32F, const_cast<float*>(binomial));
    for (auto _ : state) {
        switch (state.range(2)) {
        case 0:
            cv::filter2D(a, out, -1, k, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
            break;
        case 1:
            cv::Sobel(a, out, -1, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
            break;
        default:
            cv::boxFilter(a, out, -1, cv::Size(3, 3), cv::Point(-1, -1), false,
                          cv::BORDER_REPLICATE);
            break;
        }
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvMap3x3)->Apply(PeerKernels);
#endif

} // namespace
