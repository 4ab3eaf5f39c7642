// The shared stylize renderers per frame at HD and UHD: misalignment, chroma
// key, eight-colour poster (hard and soft thresholds) and rough glow. With
// the peers, OpenCV's Gaussian blur with a weighted add (the glow), inRange
// (the key) and a lookup table (the poster) over frames of the same size.
#include "BenchFrames.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/stylize/ChromaKeyer.h"
#include "render/stylize/EightColorPoster.h"
#include "render/stylize/MisalignmentRenderer.h"
#include "render/stylize/RoughGlowRenderer.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// Times the stylize renderers and, in builds with the peers, comparable OpenCV calls on one
// thread. Each benchmark makes its frames and settings before the timed loop, then renders the
// same input buffers over and over. The poster and the glow are also constructed inside the loop,
// so their setup counts in the time, while the misalignment renderer and the keyer are built once
// outside it. Frames registers the two sizes alone; FramesAnd adds a third argument, which the
// benchmark reads back as state.range(2).
void FramesAnd(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> third,
               const char* name) {
    for (int64_t t : third)
        b->Args({1920, 1080, t})->Args({3840, 2160, t});
    // Wall time is reported because the calling thread's CPU time would leave out work done on
    // other threads.
    b->ArgNames({"w", "h", name})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Frames(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->ArgNames({"w", "h"});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_MisalignmentRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    StoredKeyFrame key;
    key.fValues[MisalignmentRenderer::Param(2)] = ParameterValue(0.503f);
    key.fValues[MisalignmentRenderer::Param(3)] = ParameterValue(0.497f);
    key.fValues[MisalignmentRenderer::Param(8)] = ParameterValue(0.49f);
    key.fValues[MisalignmentRenderer::Param(10)] = ParameterValue(20.0f);
    PixWorld src(width, height), dst(width, height);
    benchframes::Pattern(src, 1);
    // Built after the key values are set, since the constructor is what receives the key. It also
    // takes dst, and Render below is given that same world.
    MisalignmentRenderer r(&host, key, dst);
    for (auto _ : state) {
        r.Render(src, dst);
        benchmark::ClobberMemory();
    }
    // The rate is in pixels per second, so HD and UHD results compare directly. At UHD the product
    // passes 2^31 after 259 frames, hence the 64-bit arithmetic.
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_MisalignmentRender)->Apply(Frames);

void BM_ChromaKeyerProcess(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    StoredKeyFrame key;
    key.fValues[59] = ParameterValue(Pix32(255, 20, 200, 40));
    key.fValues[66] = ParameterValue(30.0f);
    key.fValues[158] = ParameterValue(50.0f);
    key.fValues[24] = ParameterValue(0.05f);
    PixWorld image(width, height);
    benchframes::Pattern(image, 2);
    ChromaKeyer keyer(&host, key);
    // Keyed in place again each time: the same work per pixel.
    for (auto _ : state) {
        keyer.Process(image);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_ChromaKeyerProcess)->Apply(Frames);

// Soften 0: the hard corners with a transparent one; 30: the trilinear mix.
void BM_EightColorPosterRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    PixWorld src(width, height), dst(width, height), bg(width, height);
    benchframes::Pattern(src, 3);
    benchframes::Pattern(bg, 4);
    EightColorPosterDataBlock s;
    for (int i = 0; i < 8; ++i) {
        // The factors keep each channel within a byte and the eight colours distinct: i = 7 gives
        // 224, 45 and 119.
        s.colors[i] = Pix32(255, UInt8(i * 32), UInt8(255 - i * 30), UInt8(i * 17));
        // Corner 3 alone gets a nonzero mix level; the other seven stay at 0.
        s.mixLevels[i] = i == 3 ? 64 : 0;
    }
    s.modes[5] = 1;
    s.soften = long(state.range(2));
    for (auto _ : state) {
        EightColorPoster poster(&host, src, dst, bg, s, nullptr, 0);
        poster.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_EightColorPosterRender)->Apply([](benchmark::internal::Benchmark* b) {
    // Gives four runs: soften 0 at both sizes, then soften 30 at both.
    FramesAnd(b, {0, 30}, "soften");
});

// Blur amount in pixels; in place and screened onto the source.
void BM_RoughGlowRender(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    host.fAspectX = float(width);
    StoredKeyFrame key;
    // The amounts are passed as floats, the quality and the apply mode as unsigned. Keep the
    // suffixes when changing a number, as a plain 2 is a signed int and may select another
    // constructor.
    key.fValues[RoughGlowRenderer::kBlurAmount] = ParameterValue(float(state.range(2)));
    key.fValues[RoughGlowRenderer::kSpread] = ParameterValue(30.0f);
    key.fValues[RoughGlowRenderer::kOverdriveAmount] = ParameterValue(3.0f);
    key.fValues[RoughGlowRenderer::kSoftness] = ParameterValue(2.0f);
    key.fValues[RoughGlowRenderer::kBlurQuality] = ParameterValue(2u);
    key.fValues[RoughGlowRenderer::kApplyMode] = ParameterValue(7u);
    key.fValues[RoughGlowRenderer::kApplyMix] = ParameterValue(100.0f);
    key.fValues[RoughGlowRenderer::kGlowScale] = ParameterValue(100.0f);
    key.fValues[RoughGlowRenderer::kGlowOpacityScale] = ParameterValue(80.0f);
    PixWorld src(width, height), dst(width, height);
    benchframes::Pattern(src, 5);
    // The order is top, left, bottom, right, so the height comes before the width. The 16-bit
    // casts hold for sides up to 32767, well above the 3840 used here.
    const ShortRect all(0, 0, SInt16(height), SInt16(width));
    for (auto _ : state) {
        RoughGlowRenderer glow(&host, key, src, dst, all);
        glow.Render();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_RoughGlowRender)->Apply([](benchmark::internal::Benchmark* b) {
    FramesAnd(b, {4, 20}, "blur");
});

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
cv::Mat PeerFrame(int width, int height) {
    // OpenCV takes rows before columns, the reverse of PixWorld's width and height.
    cv::Mat m(height, width, CV_8UC4);
    // The upper bound is exclusive, so 256 yields bytes from 0 to 255. The generator is not seeded
    // here, so the contents depend on what was drawn before.
    cv::randu(m, cv::Scalar::all(0), cv::Scalar::all(256));
    return m;
}

// The glow's road in OpenCV: a Gaussian of the same deviation laid over
// the frame by a weighted add.
void BM_PeerOpenCvGlowBlurAdd(benchmark::State& state) {
    cv::setNumThreads(1);
    const int width = int(state.range(0)), height = int(state.range(1));
    const double sigma = double(state.range(2));
    const cv::Mat frame = PeerFrame(width, height);
    // Kept outside the loop so that OpenCV allocates the buffers on the first pass and reuses them
    // afterwards, as size and type do not change.
    cv::Mat blurred, out;
    for (auto _ : state) {
        // A zero size lets OpenCV derive the kernel from sigma. For 8-bit frames that is about six
        // sigma plus one: 25 taps at sigma 4 and 121 at sigma 20, so the cost grows with the blur.
        cv::GaussianBlur(frame, blurred, cv::Size(0, 0), sigma);
        // The sum saturates instead of wrapping: 200 + 0.8 * 100 is stored as 255.
        cv::addWeighted(frame, 1.0, blurred, 0.8, 0.0, out);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvGlowBlurAdd)->Apply([](benchmark::internal::Benchmark* b) {
    FramesAnd(b, {4, 20}, "blur");
});

void BM_PeerOpenCvInRangeKey(benchmark::State& state) {
    cv::setNumThreads(1);
    const int width = int(state.range(0)), height = int(state.range(1));
    const cv::Mat frame = PeerFrame(width, height);
    cv::Mat mask;
    for (auto _ : state) {
        // Both bounds are inclusive and every channel must pass for the mask to get 255. Channels
        // 0 and 3 accept any byte, so channels 1 and 2 decide: (10, 100, 200, 7) passes, (10, 121,
        // 200, 7) does not. On uniform random bytes about a fifth of the pixels pass.
        cv::inRange(frame, cv::Scalar(0, 0, 150, 0), cv::Scalar(255, 120, 255, 255), mask);
        benchmark::DoNotOptimize(mask.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvInRangeKey)->Apply(Frames);

// A 256-entry table per channel, the poster's hard thresholds as levels.
void BM_PeerOpenCvPosterLut(benchmark::State& state) {
    cv::setNumThreads(1);
    const int width = int(state.range(0)), height = int(state.range(1));
    const cv::Mat frame = PeerFrame(width, height);
    cv::Mat table(1, 256, CV_8UC4), out;
    // Each channel is looked up by its own value in its own column of the table, with the step
    // between 127 and 128. A pixel (200, 100, 128, 7) becomes (255, 20, 90, 255); the last channel
    // is 255 whatever comes in. The table does not depend on the frame, so it is filled before
    // timing.
    for (int v = 0; v < 256; ++v)
        table.at<cv::Vec4b>(0, v) =
            v > 127 ? cv::Vec4b(255, 200, 90, 255) : cv::Vec4b(0, 20, 40, 255);
    for (auto _ : state) {
        cv::LUT(frame, table, out);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}
BENCHMARK(BM_PeerOpenCvPosterLut)->Apply(Frames);
#endif

} // namespace
