// The byte box and triangle blurs of a frame-sized 8-bit channel, both
// directions, on one processor and in bands on four; beside OpenCV's box
// filter and a separable tent kernel on CV_8UC1 where the machine has it.
#include "TestHost.h"
#include "image/ChannelTriangleBlur.h"
#include "jobs/ProgressReporter.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

using namespace zkt;

namespace {

using Bytes = ChannelBuffer<unsigned char>;

// Radius 200 takes the triangle's floating-point pass.
void BlurArgs(benchmark::internal::Benchmark* b) {
    // Four radii at two frame sizes give eight runs per benchmark, with the arguments in the order
    // width, height, radius that the runners read back.
    for (int radius : {2, 8, 32, 200}) {
        b->Args({1920, 1080, radius});
        b->Args({3840, 2160, radius});
    }
    // Wall-clock time is reported because the banded runs may work on other threads, which the
    // calling thread's CPU time would not include.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The fixed seed gives every run the same bytes. The distribution draws int because the standard
// does not allow it to be instantiated for unsigned char; 0 to 255 then fits the cast.
void Fill(Bytes& b) {
    std::mt19937 gen(1);
    std::uniform_int_distribution<int> value(0, 255);
    for (SInt32 y = 0; y < b.Height(); ++y)
        for (SInt32 x = 0; x < b.Width(); ++x)
            b.Value(x, y) = static_cast<unsigned char>(value(gen));
}

template <class Blur> void RunBlur(benchmark::State& state, int processors) {
    // The variable stays set for the whole process, so each run overwrites it; otherwise a
    // one-processor run could inherit the four of an earlier benchmark.
    setenv("ZKT_CPUS", std::to_string(processors).c_str(), 1);
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // Gives the blur a fractional radius: argument 2 becomes 1.75 and 200 becomes 199.75.
    const float radius = float(state.range(2)) - 0.25f;
    Bytes src(width, height), dst(width, height);
    Fill(src);
    auto host = std::make_unique<TestHost>();
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    for (auto _ : state) {
        // Built per iteration, so its set-up counts in the time; the buffers, the host and the
        // reporter are made once outside.
        Blur blur(progress, dst, src, host.get());
        blur.Blur(radius, radius);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void BM_ChannelBoxBlurBytes1(benchmark::State& state) {
    RunBlur<ChannelBoxBlur<unsigned char>>(state, 1);
}
BENCHMARK(BM_ChannelBoxBlurBytes1)->Apply(BlurArgs);
// Same input and radii as the one-processor run, so the ratio of the two times shows what the
// bands gain.
void BM_ChannelBoxBlurBytes4(benchmark::State& state) {
    RunBlur<ChannelBoxBlur<unsigned char>>(state, 4);
}
BENCHMARK(BM_ChannelBoxBlurBytes4)->Apply(BlurArgs);
void BM_ChannelTriangleBlurBytes1(benchmark::State& state) {
    RunBlur<ChannelTriangleBlur<unsigned char>>(state, 1);
}
BENCHMARK(BM_ChannelTriangleBlurBytes1)->Apply(BlurArgs);
void BM_ChannelTriangleBlurBytes4(benchmark::State& state) {
    RunBlur<ChannelTriangleBlur<unsigned char>>(state, 4);
}
BENCHMARK(BM_ChannelTriangleBlurBytes4)->Apply(BlurArgs);

#if defined(ZKT_BENCH_OPENCV)
// One thread each: ours with one processor, cv::blur (box) and
// cv::sepFilter2D with the tent's weights, edges repeated.
template <class Blur> void Peer(benchmark::State& state, bool tent) {
    setenv("ZKT_CPUS", "1", 1);
    cv::setNumThreads(1);
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // Kept whole here, unlike in RunBlur, because the peer's kernel has a whole width of 2r + 1
    // cells and both sides must get the same radius.
    const int r = int(state.range(2));
    Bytes src(width, height), dst(width, height);
    Fill(src);
    cv::Mat peerSrc(height, width, CV_8UC1), peerDst;
    // Copied row by row, so the two buffers may differ in row stride. Both sides then blur
    // identical bytes.
    for (SInt32 y = 0; y < height; ++y)
        std::memcpy(peerSrc.ptr(y), src.Row(y), size_t(width));
    cv::Mat kernel(1, 2 * r + 1, CV_32F);
    float total = 0;
    // The weights are summed first so the kernel can be scaled to a total of 1, which keeps flat
    // areas at their level. For r = 2 the weights are 1, 2, 3, 2, 1 and the total is 9.
    for (int o = -r; o <= r; ++o)
        total += float(r + 1 - std::abs(o));
    for (int o = -r; o <= r; ++o)
        kernel.at<float>(0, o + r) = float(r + 1 - std::abs(o)) / total;
    auto host = std::make_unique<TestHost>();
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    peerbench::Beside(
        state,
        [&] {
            Blur blur(progress, dst, src, host.get());
            blur.Blur(float(r), float(r));
        },
        [&] {
            // The same row kernel serves both directions, -1 keeps the 8-bit depth, and the anchor
            // (-1, -1) centres the kernel. peerDst is allocated by the first call and reused
            // afterwards, since its size and type stay the same.
            if (tent)
                cv::sepFilter2D(peerSrc, peerDst, -1, kernel, kernel, cv::Point(-1, -1), 0,
                                cv::BORDER_REPLICATE);
            else
                cv::blur(peerSrc, peerDst, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1),
                         cv::BORDER_REPLICATE);
        });
}

void BM_ChannelBoxBlurBytesBesideOpenCV(benchmark::State& state) {
    // The flag must agree with the blur type: false for the box, true for the triangle. Nothing
    // checks this, and a mismatch would time two different filters against each other.
    Peer<ChannelBoxBlur<unsigned char>>(state, false);
}
BENCHMARK(BM_ChannelBoxBlurBytesBesideOpenCV)->Apply(BlurArgs);
void BM_ChannelTriangleBlurBytesBesideOpenCV(benchmark::State& state) {
    Peer<ChannelTriangleBlur<unsigned char>>(state, true);
}
BENCHMARK(BM_ChannelTriangleBlurBytesBesideOpenCV)->Apply(BlurArgs);
#endif

} // namespace
