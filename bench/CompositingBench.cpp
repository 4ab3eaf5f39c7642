// Whole-frame composites on the host's job queue: the banded composite in
// each of its coverage cases, the frame blend and the banded image
// compositor. With ZKT_BENCH_PEERS, OpenCV's addWeighted (beside the opaque
// frame blend) and pixman's OVER (beside the source-alpha composite) when
// the build found them.
#include "TestHost.h"
#include "image/FrameBlend.h"
#include "image/ImageCompositing.h"
#include "image/PixWorldCompositor.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include <opencv2/core.hpp>
#endif
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_PIXMAN)
#include <pixman.h>
#endif

#include <vector>

using namespace zkt;

namespace {

using Channel = decltype(EnginePixel::alpha);

// Wall time is used because the composites run on the host's job queue, and the main thread's CPU
// time would miss what other threads do.
void FrameSizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void CountPixels(benchmark::State& state, SInt32 width, SInt32 height) {
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

// Every alpha, over a ramp of colours.
void Ramp(const PixWorld& w, SInt32 shift) {
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x) {
            // The modulus is one above the maximum, so alpha can reach both 0 and
            // kEngineChannelMax, while the x and y colour ramps stop one short of it. A different
            // shift for each frame keeps their patterns from lining up. With a maximum of 255, x =
            // 200, y = 100 and shift = 77 give alpha 377 % 256 = 121 and a last channel of 60.
            const SInt32 a = (x + y + shift) % (kEngineChannelMax + 1);
            p[x] = EnginePixel(Channel(a), Channel((x + shift) % kEngineChannelMax),
                               Channel(y % kEngineChannelMax), Channel(a / 2));
        }
    }
}

// One row of kCases. The rows hold every mix of the two opacities, opaqueSource and mask except
// one: 256 with an opaque source and no mask.
struct CompositeCase {
    float opacity;
    bool opaqueSource, mask;
};
// Cases 2 to 8 of the composite.
const CompositeCase kCases[] = {
    {256.0f, true, true},   {200.0f, true, false}, {200.0f, true, true},   {256.0f, false, true},
    {256.0f, false, false}, {200.0f, false, true}, {200.0f, false, false},
};

void BM_CompositePixMapsBanded(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    // Case numbers start at 2, so case 5 reads index 3: opacity 256, source not opaque, with a
    // mask. The index is unchecked, so registered cases must stay within 2 to 8.
    const CompositeCase& c = kCases[state.range(2) - 2];
    TestHost host;
    PixWorld src(width, height), dst(width, height), mask(width, height);
    Ramp(src, 0);
    Ramp(dst, 77);
    Ramp(mask, 31);
    // dst isn't refilled, so each pass composites over the result of the last; a refill inside the
    // loop would be timed too.
    for (auto _ : state) {
        CompositePixMaps(src, dst, c.mask ? &mask : nullptr, c.opacity, c.opaqueSource, &host,
                         false);
        benchmark::ClobberMemory();
    }
    CountPixels(state, width, height);
}
BENCHMARK(BM_CompositePixMapsBanded)->Apply([](benchmark::internal::Benchmark* b) {
    // This range has to match kCases: a new row there runs only once the upper bound is raised.
    for (int kind = 2; kind <= 8; ++kind)
        b->Args({1920, 1080, kind})->Args({3840, 2160, kind});
    b->ArgNames({"w", "h", "case"})->Unit(benchmark::kMicrosecond)->UseRealTime();
});

void BM_FrameBlend(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    const bool opaque = state.range(2) != 0;
    TestHost host;
    // The result goes to a third frame, so both inputs stay the same for every iteration.
    PixWorld a(width, height), b(width, height), out(width, height);
    Ramp(a, 0);
    Ramp(b, 101);
    for (auto _ : state) {
        FrameBlend(&host, a, b, out, 0.3f, opaque);
        benchmark::ClobberMemory();
    }
    CountPixels(state, width, height);
}
BENCHMARK(BM_FrameBlend)->Apply([](benchmark::internal::Benchmark* b) {
    for (int opaque = 0; opaque <= 1; ++opaque)
        b->Args({1920, 1080, opaque})->Args({3840, 2160, opaque});
    b->ArgNames({"w", "h", "opaque"})->Unit(benchmark::kMicrosecond)->UseRealTime();
});

void BM_PixWorldCompositor(benchmark::State& state) {
    const SInt32 width = SInt32(state.range(0)), height = SInt32(state.range(1));
    TestHost host;
    PixWorld src(width, height), dst(width, height);
    Ramp(src, 0);
    Ramp(dst, 55);
    const PixWorldCompositor compositor(&host);
    for (auto _ : state) {
        compositor.Composite(src, dst, nullptr, src.Box(), dst.Box(), 200.0f, nullptr);
        benchmark::ClobberMemory();
    }
    CountPixels(state, width, height);
}
BENCHMARK(BM_PixWorldCompositor)->Apply(FrameSizes);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// The opaque frame blend's peer: a weighted sum of two 8-bit frames.
void BM_PeerOpenCvAddWeighted(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::Mat a(height, width, CV_8UC4, cv::Scalar(10, 20, 30, 255));
    cv::Mat b(height, width, CV_8UC4, cv::Scalar(200, 100, 50, 255));
    cv::Mat out;
    for (auto _ : state) {
        // The weights add up to 1, which keeps the result in range: the first channel gives 10 *
        // 0.3 + 200 * 0.7 = 143 and the fourth stays 255.
        cv::addWeighted(a, 0.3, b, 0.7, 0.0, out);
        benchmark::DoNotOptimize(out.data);
    }
    CountPixels(state, width, height);
}
BENCHMARK(BM_PeerOpenCvAddWeighted)->Apply(FrameSizes);
#endif

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_PIXMAN)
// The source-alpha composite's peer: premultiplied OVER of whole frames.
void BM_PeerPixmanOver(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    // These vectors own the pixels and the pixman images only point into them, so they must
    // outlive both images and not be resized while those exist.
    std::vector<uint32_t> srcBits(size_t(width) * height), dstBits(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Premultiplied colour may not exceed alpha, which the divisions by 2, 3 and 4 ensure.
            // At x = 200 and y = 100, a = 300 & 0xFF = 44 and the pixel is 0x2C160E0B.
            const uint32_t a = uint32_t(x + y) & 0xFF;
            srcBits[size_t(y) * width + x] = (a << 24) | ((a / 2) << 16) | ((a / 3) << 8) | a / 4;
            dstBits[size_t(y) * width + x] = 0xFF406080u;
        }
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, srcBits.data(), width * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, dstBits.data(), width * 4);
    for (auto _ : state) {
        // The backdrop starts opaque and OVER keeps it so, however many passes pile up in dst.
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, width,
                                 height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    CountPixels(state, width, height);
}
BENCHMARK(BM_PeerPixmanOver)->Apply(FrameSizes);
#endif

} // namespace
