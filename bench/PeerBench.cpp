// Our per-frame core operations beside their open peers in the same run,
// one thread each, at HD and UHD: each benchmark times both, alternately,
// and reports ours, the peer's and their ratio (ours / peer; below 1 is
// ahead). Built with ZKT_BENCH_PEERS only (OpenCV, pixman).
#if defined(ZKT_BENCH_OPENCV) && defined(ZKT_BENCH_PIXMAN)

#include "PeerBeside.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ChannelTriangleBlur.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/ProgressReporter.h"
#include "platform/XIImageNative.h"
#include "render/resampling/ResizePixMap.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace zkt;

namespace {

// One thread for the peer, as for ours.
template <class Ours, class Peer> void Beside(benchmark::State& state, Ours&& ours, Peer&& peer) {
    // OpenCV keeps its thread count process-wide, so it is set again on each call before anything
    // is timed.
    cv::setNumThreads(1);
    peerbench::Beside(state, ours, peer);
}

// The two arguments are the frame's width and height, read back as state.range(0) and
// state.range(1). An iteration runs ours and the peer, so the benchmark's own time is their sum;
// the counters set by peerbench::Beside hold the comparison.
void Frames(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Adds the radius as a third argument, state.range(2), with an HD and a UHD run for each radius.
void FramesAndRadii(benchmark::internal::Benchmark* b) {
    for (int64_t radius : {2, 8, 32, 128}) {
        b->Args({1920, 1080, radius});
        b->Args({3840, 2160, radius});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// OpenCV sums 32-bit integers in 32 bits only while the window holds at
// most 2^16 samples.
void FramesAndSmallRadii(benchmark::internal::Benchmark* b) {
    // Radius 32 gives a 65 x 65 window of 4225 samples, well under 65536. Radius 128 would give
    // 257 x 257 = 66049, just over, so it is left out here and kept in FramesAndRadii.
    for (int64_t radius : {2, 8, 32}) {
        b->Args({1920, 1080, radius});
        b->Args({3840, 2160, radius});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Fills n contiguous values with noise from 0 to top, both included. The seed is fixed, so each
// call with the same top writes the same sequence and runs stay comparable.
void RandomLevels(SInt32* p, size_t n, SInt32 top) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<SInt32> value(0, top);
    for (size_t i = 0; i < n; ++i)
        p[i] = value(gen);
}

// The reference is const but the pixels behind it are written. Rows are reached through LineStart
// one at a time, so no assumption is made about how they are spaced in memory.
void RandomPixels(const PixWorld& w) {
    std::mt19937 gen(3);
    std::uniform_int_distribution<SInt32> value(0, kEngineChannelMax);
    using Channel = decltype(EnginePixel::alpha);
    for (SInt32 y = 0; y < w.Height(); ++y) {
        EnginePixel* p = w.LineStart(y);
        for (SInt32 x = 0; x < w.Width(); ++x)
            p[x] = EnginePixel(Channel(value(gen)), Channel(value(gen)), Channel(value(gen)),
                               Channel(value(gen)));
    }
}

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
// Bits per pixel of the depth this build does not use: four channels of 8 bits make 32, four of 16
// make 64.
constexpr SInt32 kOtherDepth = ZKT_IS_16BIT ? 32 : 64;

// --- process-map box blur against cv::blur on 32-bit values ---------------

void BoxBlur(benchmark::State& state, int cvType, SInt32 top) {
    // The arguments come as width then height, but ProcessMap and cv::Mat are built with height
    // first; swapping them would still compile.
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const SInt32 radius = SInt32(state.range(2));
    ProcessMap map(h, w, kProcessMapLevels);
    std::vector<SInt32> levels(size_t(w) * h);
    RandomLevels(levels.data(), levels.size(), top);
    // A single copy fills the whole map, which relies on its rows lying end to end with no
    // padding.
    std::memcpy(map.MapLineStart(0), levels.data(), levels.size() * sizeof(SInt32));
    // src only wraps the vector's memory, and convertTo then gives peerSrc its own pixels in the
    // type under test. Ours and the peer therefore start from the same levels.
    cv::Mat src(h, w, CV_32S, levels.data()), peerSrc, peerDst;
    src.convertTo(peerSrc, cvType);
    // A radius counts samples on either side of the centre, so radius 8 makes a 17 x 17 window.
    // The anchor (-1, -1) below keeps it centred.
    const cv::Size window(2 * radius + 1, 2 * radius + 1);
    Beside(
        state, [&] { map.BlurMap(float(radius), nullptr, true, top); },
        [&] { cv::blur(peerSrc, peerDst, window, cv::Point(-1, -1), cv::BORDER_REPLICATE); });
}

// With levels up to 255, the largest window sum here is 4225 * 255 = 1077375, which fits easily in
// 32 bits.
void BM_PeerBoxBlurVsCv32S(benchmark::State& state) {
    BoxBlur(state, CV_32S, 255);
}
BENCHMARK(BM_PeerBoxBlurVsCv32S)->Apply(FramesAndSmallRadii);

// The 2^16 sample limit concerns integer images, so the float peer can also take radius 128.
void BM_PeerBoxBlurVsCv32F(benchmark::State& state) {
    BoxBlur(state, CV_32F, 255);
}
BENCHMARK(BM_PeerBoxBlurVsCv32F)->Apply(FramesAndRadii);

// Levels of the 16-bit channel scale, whose window sums outgrow floats.
void BM_PeerBoxBlurWideLevelsVsCv32S(benchmark::State& state) {
    // At radius 32 a window sum can reach 4225 * 32768 = 138444800. That still fits a signed
    // 32-bit integer but is beyond 2^24 = 16777216, up to which a float holds every whole number.
    BoxBlur(state, CV_32S, 0x8000);
}
BENCHMARK(BM_PeerBoxBlurWideLevelsVsCv32S)->Apply(FramesAndSmallRadii);

void BM_PeerBoxBlurWideLevelsVsCv32F(benchmark::State& state) {
    // Radius 128 is included here, and its sum can reach 66049 * 32768 = 2164293632, which is past
    // the signed 32-bit maximum of 2147483647.
    BoxBlur(state, CV_32F, 0x8000);
}
BENCHMARK(BM_PeerBoxBlurWideLevelsVsCv32F)->Apply(FramesAndRadii);

// --- channel triangle blur against two box passes ------------------------

void BM_PeerTriangleBlurVsTwoCvBlurs(benchmark::State& state) {
    // Ours is handed a host below, so the processor count is held at one while this object lives,
    // to match the single-threaded peer.
    ScopedProcessorCount one(1);
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    const SInt32 radius = SInt32(state.range(2));
    ChannelBuffer<SInt32> src(w, h), dst(w, h);
    // The buffer is filled row by row. RandomLevels reseeds on each call, so all rows carry the
    // same noise.
    for (SInt32 y = 0; y < h; ++y)
        RandomLevels(&src.Value(0, y), size_t(w), 0xFFFF);
    cv::Mat peerSrc(h, w, CV_32F), peerMid, peerDst;
    cv::randu(peerSrc, 0.0f, 65535.0f);
    auto host = std::make_unique<TestHost>();
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    // Two box passes of width radius + 1 combine into a triangle reaching radius samples each way.
    // For radius 2, 1 1 1 applied twice weighs the samples 1 2 3 2 1. The radii used are even, so
    // the window is odd and stays centred.
    const cv::Size window(radius + 1, radius + 1);
    Beside(
        state,
        [&] {
            // The blur object is built inside the timed call, so its set-up counts towards our
            // time.
            ChannelTriangleBlur<SInt32> blur(progress, dst, src, host.get());
            blur.Blur(float(radius), float(radius));
        },
        [&] {
            cv::blur(peerSrc, peerMid, window);
            cv::blur(peerMid, peerDst, window);
        });
}
BENCHMARK(BM_PeerTriangleBlurVsTwoCvBlurs)->Apply(FramesAndRadii);

// --- pyramid steps against cv::pyrDown / cv::pyrUp -----------------------

void BM_PeerPyramidReduceVsCvPyrDown(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    // Both frame sizes are even, so halving is exact: 1920 x 1080 becomes 960 x 540, the size
    // pyrDown picks by default.
    ProcessMap map(h, w, kProcessMapFixed), half(h / 2, w / 2, kProcessMapFixed);
    RandomLevels(map.MapLineStart(0), size_t(w) * h, 0xFFFF);
    cv::Mat peerSrc(h, w, CV_32F), peerDst;
    cv::randu(peerSrc, 0.0f, 1.0f);
    Beside(
        state, [&] { map.FilterAndSubsample(&half, 0, 2); },
        [&] { cv::pyrDown(peerSrc, peerDst); });
}
BENCHMARK(BM_PeerPyramidReduceVsCvPyrDown)->Apply(Frames);

void BM_PeerPyramidExpandVsCvPyrUp(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    // The source is the small map here. pyrUp doubles its input by default, so 960 x 540 grows
    // back to the full 1920 x 1080.
    ProcessMap half(h / 2, w / 2, kProcessMapFixed), map(h, w, kProcessMapFixed);
    RandomLevels(half.MapLineStart(0), size_t(w / 2) * (h / 2), 0xFFFF);
    cv::Mat peerSrc(h / 2, w / 2, CV_32F), peerDst;
    cv::randu(peerSrc, 0.0f, 1.0f);
    Beside(
        state, [&] { half.UpsampleScaled(&map); }, [&] { cv::pyrUp(peerSrc, peerDst); });
}
BENCHMARK(BM_PeerPyramidExpandVsCvPyrUp)->Apply(Frames);

// --- fill, copy and depth conversion -------------------------------------

void BM_PeerFillVsMemset(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld frame(w, h);
    std::vector<EnginePixel> peer(size_t(w) * h);
    // memset can only repeat one byte, so it does not produce our pixel value. It shows what plain
    // storing over the same number of bytes costs.
    Beside(
        state, [&] { frame.Fill(EnginePixel::Controls); },
        [&] { std::memset(peer.data(), 0x5A, peer.size() * sizeof(EnginePixel)); });
}
BENCHMARK(BM_PeerFillVsMemset)->Apply(Frames);

void BM_PeerFillVsCvSetTo(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld frame(w, h);
    cv::Mat peer(h, w, kPixelType);
    // Four different channel values make the peer store a real pixel pattern, which a repeated
    // byte could not express.
    Beside(
        state, [&] { frame.Fill(EnginePixel::Controls); },
        [&] { peer.setTo(cv::Scalar(1, 2, 3, 4)); });
}
BENCHMARK(BM_PeerFillVsCvSetTo)->Apply(Frames);

void BM_PeerCopyVsMemcpy(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h);
    RandomPixels(src);
    // The peer's source is not given noise, since the cost of memcpy does not depend on the values
    // copied.
    std::vector<EnginePixel> a(size_t(w) * h), b(size_t(w) * h);
    Beside(
        state, [&] { src.CopyTo(dst, nullptr); },
        [&] { std::memcpy(b.data(), a.data(), a.size() * sizeof(EnginePixel)); });
}
BENCHMARK(BM_PeerCopyVsMemcpy)->Apply(Frames);

// 8 to 16 bits in the 8-bit build, 16 to 8 in the 16-bit one, and back.
void BM_PeerToOtherDepthVsCvConvertTo(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h);
    PixWorld dst(static_cast<XIImageAlloc*>(new XIImageNative(kOtherDepth, w, h)));
    RandomPixels(src);
    cv::Mat peerSrc(h, w, kPixelType), peerDst;
    cv::randu(peerSrc, 0, kEngineChannelMax);
    const int otherType = ZKT_IS_16BIT ? CV_8UC4 : CV_16UC4;
    // Full scale is 255 in 8 bits and 32768 in 16 bits, so going up multiplies by about 128.502:
    // 255 becomes 32768 and 128 becomes 16448.
    const double scale = ZKT_IS_16BIT ? 255.0 / 32768.0 : 32768.0 / 255.0;
    Beside(
        state, [&] { dst.Duplicate(src); }, [&] { peerSrc.convertTo(peerDst, otherType, scale); });
}
BENCHMARK(BM_PeerToOtherDepthVsCvConvertTo)->Apply(Frames);

void BM_PeerFromOtherDepthVsCvConvertTo(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(static_cast<XIImageAlloc*>(new XIImageNative(kOtherDepth, w, h)));
    PixWorld dst(w, h);
    const int otherType = ZKT_IS_16BIT ? CV_8UC4 : CV_16UC4;
    cv::Mat peerSrc(h, w, otherType), peerDst;
    cv::randu(peerSrc, 0, ZKT_IS_16BIT ? 255 : 32768);
    // The inverse of the scale used in the other direction: 16448 * 255 / 32768 is about 127.998,
    // which rounds back to 128.
    const double scale = ZKT_IS_16BIT ? 32768.0 / 255.0 : 255.0 / 32768.0;
    Beside(
        state, [&] { dst.Duplicate(src); }, [&] { peerSrc.convertTo(peerDst, kPixelType, scale); });
}
BENCHMARK(BM_PeerFromOtherDepthVsCvConvertTo)->Apply(Frames);

// --- resizes -------------------------------------------------------------

void Resize(benchmark::State& state, double factor, bool againstPixman) {
    ScopedProcessorCount one(1);
    const SInt32 dw = SInt32(state.range(0)), dh = SInt32(state.range(1));
    // The benchmark arguments give the destination, and the source follows from the factor. For
    // 1920 x 1080, factor 2.0 reads a 960 x 540 source and factor 0.5 reads 3840 x 2160.
    const SInt32 sw = SInt32(dw / factor), sh = SInt32(dh / factor);
    TestHost host;
    PixWorld src(sw, sh), dst(dw, dh);
    RandomPixels(src);
    if (!againstPixman) {
        // peerDst is allocated up front because its size is what tells the OpenCV calls below how
        // large a result to make.
        cv::Mat peerSrc(sh, sw, kPixelType), peerDst(dh, dw, kPixelType);
        cv::randu(peerSrc, 0, kEngineChannelMax);
        const bool up = factor > 1.0;
        Beside(
            state, [&] { ResizePixMap(&host, src, dst, false, false); },
            [&] {
                if (up) {
                    // warpAffine takes the source-to-destination map, and the offset lines up
                    // pixel centres rather than corners. With factor 2 the offset is 0.5, so
                    // destination 0 samples source -0.25 and destination 1 samples 0.25.
                    // Replicated borders supply the sample left of the edge.
                    const double m[6] = {factor, 0,      0.5 * factor - 0.5,
                                         0,      factor, 0.5 * factor - 0.5};
                    cv::warpAffine(peerSrc, peerDst, cv::Mat(2, 3, CV_64F, (void*)m),
                                   peerDst.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
                } else {
                    cv::resize(peerSrc, peerDst, peerDst.size(), 0, 0, cv::INTER_AREA);
                }
            });
        return;
    }
    // pixman has no 16-bit channels: its 8-bit bilinear stands in for both.
    cv::Mat peerSrc(sh, sw, CV_8UC4), peerDst(dh, dw, CV_8UC4);
    cv::randu(peerSrc, 0, 255);
    // The pixman images only wrap the Mats' pixels, with the stride in bytes, so both Mats must
    // outlive them.
    pixman_image_t* ps = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, sw, sh, reinterpret_cast<uint32_t*>(peerSrc.data), int(peerSrc.step));
    pixman_image_t* pd = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, dw, dh, reinterpret_cast<uint32_t*>(peerDst.data), int(peerDst.step));
    pixman_transform_t t;
    // A pixman transform maps destination to source, so the scale is the inverse of the factor:
    // enlarging by 2 steps 0.5 source pixels at a time.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / factor),
                                pixman_double_to_fixed(1.0 / factor));
    pixman_image_set_transform(ps, &t);
    pixman_image_set_filter(ps, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Without padding, samples beyond the edge would count as transparent and bleed into the
    // border pixels.
    pixman_image_set_repeat(ps, PIXMAN_REPEAT_PAD);
    Beside(
        state, [&] { ResizePixMap(&host, src, dst, false, false); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, dw, dh);
        });
    // This releases the pixman wrappers only; the pixels still belong to the Mats.
    pixman_image_unref(ps);
    pixman_image_unref(pd);
}

void BM_PeerResizeUp2VsCvWarpAffine(benchmark::State& state) {
    Resize(state, 2.0, false);
}
BENCHMARK(BM_PeerResizeUp2VsCvWarpAffine)->Apply(Frames);

void BM_PeerResizeUp2VsPixmanBilinear(benchmark::State& state) {
    Resize(state, 2.0, true);
}
BENCHMARK(BM_PeerResizeUp2VsPixmanBilinear)->Apply(Frames);

void BM_PeerResizeDownHalfVsCvInterArea(benchmark::State& state) {
    Resize(state, 0.5, false);
}
BENCHMARK(BM_PeerResizeDownHalfVsCvInterArea)->Apply(Frames);

// --- over onto a translucent destination ---------------------------------

#if !ZKT_IS_16BIT
void BM_PeerOverTranslucentVsPixmanOver(benchmark::State& state) {
    const SInt32 w = SInt32(state.range(0)), h = SInt32(state.range(1));
    PixWorld src(w, h), dst(w, h), background(w, h);
    RandomPixels(src);
    // pixman expects premultiplied colour, so pb holds this pixel in that form: alpha 0x80 is 128,
    // and 10, 20, 30 times 128 / 255 truncate to 5, 10, 15, the bytes 05 0A 0F.
    background.Fill(EnginePixel(128, 10, 20, 30));
    std::vector<uint32_t> ps(size_t(w) * h), pd(size_t(w) * h), pb(size_t(w) * h, 0x80050A0Fu);
    std::mt19937 gen(5);
    for (uint32_t& p : ps) {
        // The low byte of one draw is the alpha and a second draw supplies the colours. With alpha
        // 128, a channel of 200 becomes 200 * 128 / 255 = 100.
        const uint32_t a = gen() & 0xFF, c = gen();
        // Premultiplied: no channel above alpha.
        p = (a << 24) | ((((c >> 16) & 0xFF) * a / 255) << 16) |
            ((((c >> 8) & 0xFF) * a / 255) << 8) | ((c & 0xFF) * a / 255);
    }
    // The rows are packed, so the stride is four bytes per pixel times the width. The vectors own
    // the memory and must outlive both images.
    pixman_image_t* is = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, ps.data(), w * 4);
    pixman_image_t* id = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pd.data(), w * 4);
    // Both destinations are refilled inside the timing by the same work, a
    // copy of a kept background, so the over is what tells them apart.
    Beside(
        state,
        [&] {
            background.CopyTo(dst, nullptr);
            src.Composite(dst);
        },
        [&] {
            std::memcpy(pd.data(), pb.data(), pd.size() * sizeof(uint32_t));
            pixman_image_composite32(PIXMAN_OP_OVER, is, nullptr, id, 0, 0, 0, 0, 0, 0, w, h);
        });
    pixman_image_unref(is);
    pixman_image_unref(id);
}
BENCHMARK(BM_PeerOverTranslucentVsPixmanOver)->Apply(Frames);
#endif

} // namespace

#endif
