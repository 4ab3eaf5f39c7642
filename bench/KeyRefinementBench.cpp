// The steps after a key over whole frames: post blur, gamma, alpha offset
// and choke with a matte view, alone and after the luma key, on one
// processor and on four; with the peers on, the chain alone beside
// OpenCV's nearest steps on an 8-bit matte (Gaussian blur, LUT, offset and
// erosion) with the same thread count.
#include "render/chooser/KeyFunctions.h"
#include "render/chooser/KeyRefinement.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#endif

using namespace zkt;

namespace {

// Both benchmarks share these settings, and the peer lambda in BM_RefineKey repeats them as
// literals: 1.6 in its table, 12 in its subtraction, 2 in its blur deviation. A value changed here
// must change there too, or the two sides stop doing like work.
KeyRefinement Chain(SInt32 w, SInt32 h) {
    KeyRefinement r;
    r.postBlur = 2;
    r.blurWidth = w;
    r.gamma = 1.6f;
    r.alphaOffset = -12;
    r.choke = 4;
    r.chokeArea = KeyCornerRect(0, 0, float(w), float(h));
    r.output = eOutputShowMatte;
    return r;
}

// The source is patterned once, outside the timed loop; run must rebuild dst from it on each pass.
template <class Run> void Frames(benchmark::State& state, Run run) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    ScopedProcessorCount pin(int(state.range(2)));
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    const KeyRefinement chain = Chain(w, h);
    for (auto _ : state) {
        run(&host, src, dst, chain);
        benchmark::ClobberMemory();
    }
    // Widening before multiplying matters: a 3840 x 2160 frame has 8,294,400 pixels, so 259
    // iterations already exceed a signed 32-bit count.
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
}

void BM_RefineKey(benchmark::State& state) {
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const int cpus = int(state.range(2));
    ScopedProcessorCount pin(cpus);
    cv::setNumThreads(cpus);
    TestHost host;
    PixWorld src(w, h), dst(w, h);
    benchframes::Pattern(src, 5);
    const KeyRefinement chain = Chain(w, h);
    cv::Mat matte(h, w, CV_8U), blurred, bent, chokes;
    cv::randu(matte, 0, 256);
    cv::Mat table(1, 256, CV_8U);
    // Rounded gamma curve with exponent 1/1.6: entry 64 becomes 107, while 0 and 255 stay put.
    for (int i = 0; i < 256; ++i)
        table.at<uchar>(i) = uchar(std::lround(255 * std::pow(i / 255.0, 1 / 1.6)));
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    peerbench::Beside(
        state,
        [&] {
            // RefineKey works on dst in place, so without this copy each iteration would refine
            // the previous result again.
            src.CopyTo(dst, nullptr);
            RefineKey(&host, dst, chain);
        },
        [&] {
            // The empty size lets OpenCV derive the kernel from the deviation, which follows the
            // frame width: 0.75 at 1920, 1.5 at 3840.
            cv::GaussianBlur(matte, blurred, cv::Size(0, 0), w * 2 / 5120.0);
            cv::LUT(blurred, table, bent);
            // Subtraction on 8-bit data saturates, so a value of 5 becomes 0 and does not wrap.
            bent -= cv::Scalar(12);
            cv::erode(bent, chokes, kernel);
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * w * h);
#else
    Frames(state,
           [](Host* host, const PixWorld& src, const PixWorld& dst, const KeyRefinement& chain) {
               src.CopyTo(dst, nullptr);
               RefineKey(host, dst, chain);
           });
#endif
}
BENCHMARK(BM_RefineKey)->Apply(benchframes::FramesAndProcessors);

void BM_LinearLumaThenRefineKey(benchmark::State& state) {
    Frames(state,
           [](Host* host, const PixWorld& src, const PixWorld& dst, const KeyRefinement& chain) {
               // The key writes dst from src, which replaces the plain copy used in BM_RefineKey.
               LinearLuma(host, src, dst, 100, 40, 5, eKeyOutDarker, eInputLuma, 0, 0, 0, 0,
                          kAllRegion, true);
               RefineKey(host, dst, chain);
           });
}
BENCHMARK(BM_LinearLumaThenRefineKey)->Apply(benchframes::FramesAndProcessors);

} // namespace
