// zkt-host's PNG frames: writing and reading a rendered frame at HD and UHD,
// 8 and 16 bits per channel. With the peers, OpenCV's imwrite and imread
// (at their defaults) time the same frame beside ours.
#include "ZktConfig.h"

#if !ZKT_IS_16BIT

#include "PlateFrame.h"
#include "PngImage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV_CODECS)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#endif

namespace {

using benchframes::Frame;
using zkthost::PngFrame;

// Uses TMPDIR when it is set and /tmp otherwise, so "write" becomes /tmp/zkt-bench-write.png. The
// name carries no size or depth: successive cases reuse one file, and two runs at the same time
// would collide.
std::string BenchPath(const char* name) {
    return std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zkt-bench-" +
           name + ".png";
}

// A failure is only printed; the benchmark carries on and still reports a time, so look at stderr
// before believing a figure.
void WriteOurs(const Frame& frame, const std::string& path) {
    std::string error;
    if (!PngFrame::Write(path, frame.world, error))
        std::fprintf(stderr, "%s\n", error.c_str());
}

// A new PngFrame per call keeps its setup within the measured time. World is asked for the depth
// that was written, so any work it does for that depth is timed as well.
void ReadOurs(const std::string& path, bool deep) {
    PngFrame frame;
    std::string error;
    if (!frame.Read(path, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    benchmark::DoNotOptimize(frame.World(deep));
}

// The third argument, the bits per channel, arrives as range(2), where 16 selects a deep frame.
// Real time is used because waiting on the file system does not show up as CPU time.
void Frames(benchmark::internal::Benchmark* b) {
    for (int64_t bits : {8, 16}) {
        b->Args({1920, 1080, bits});
        b->Args({3840, 2160, bits});
    }
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV_CODECS)

// The same frame as OpenCV holds it: BGRA, 16-bit samples at full scale.
cv::Mat PeerImage(const Frame& frame) {
    cv::Mat image(frame.height, frame.width, frame.deep ? CV_16UC4 : CV_8UC4);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const size_t i = size_t(y) * size_t(frame.width) + size_t(x);
            if (frame.deep) {
                const PF_Pixel16 p = frame.pixels16[i];
                // Host samples end at 0x8000 where PNG's end at 65535, so deep samples are
                // rescaled; the 8-bit ones below only change order.
                auto full = [](uint16_t v) { return zkthost::Host16ToPng(v); };
                image.at<cv::Vec4w>(y, x) =
                    cv::Vec4w(full(p.blue), full(p.green), full(p.red), full(p.alpha));
            } else {
                const PF_Pixel p = frame.pixels8[i];
                image.at<cv::Vec4b>(y, x) = cv::Vec4b(p.blue, p.green, p.red, p.alpha);
            }
        }
    return image;
}

void BM_PngWrite(benchmark::State& state) {
    const Frame frame(int(state.range(0)), int(state.range(1)), state.range(2) == 16);
    // Converted before the timing, so the peer is charged for imwrite alone.
    const cv::Mat image = PeerImage(frame);
    const std::string ours = BenchPath("write-ours"), peer = BenchPath("write-peer");
    cv::setNumThreads(1);
    // Beside receives the state and both callables, so there is no state loop here. Each side
    // writes to its own path.
    peerbench::Beside(
        state, [&] { WriteOurs(frame, ours); }, [&] { cv::imwrite(peer, image); });
    std::remove(ours.c_str());
    std::remove(peer.c_str());
}

void BM_PngRead(benchmark::State& state) {
    const Frame frame(int(state.range(0)), int(state.range(1)), state.range(2) == 16);
    const std::string ours = BenchPath("read-ours"), peer = BenchPath("read-peer");
    // Each reader gets the file its own library wrote, so the two decode the same picture from
    // differently encoded files.
    WriteOurs(frame, ours);
    cv::imwrite(peer, PeerImage(frame));
    cv::setNumThreads(1);
    // IMREAD_UNCHANGED keeps the alpha channel and the 16-bit depth; imread's default would reduce
    // the image to 8-bit BGR and do different work.
    peerbench::Beside(
        state, [&] { ReadOurs(ours, frame.deep); },
        [&] { benchmark::DoNotOptimize(cv::imread(peer, cv::IMREAD_UNCHANGED)); });
    std::remove(ours.c_str());
    std::remove(peer.c_str());
}

#else

void BM_PngWrite(benchmark::State& state) {
    const Frame frame(int(state.range(0)), int(state.range(1)), state.range(2) == 16);
    const std::string path = BenchPath("write");
    for (auto _ : state)
        WriteOurs(frame, path);
    // Removed after the loop, so deletion is not timed; every iteration writes to the same path.
    std::remove(path.c_str());
}

void BM_PngRead(benchmark::State& state) {
    const Frame frame(int(state.range(0)), int(state.range(1)), state.range(2) == 16);
    const std::string path = BenchPath("read");
    // Written once before the loop, so that only reading is timed.
    WriteOurs(frame, path);
    for (auto _ : state)
        ReadOurs(path, frame.deep);
    std::remove(path.c_str());
}

#endif

// Registered after the conditional, so both variants keep the same names, sizes and depths.
BENCHMARK(BM_PngWrite)->Apply(Frames);
BENCHMARK(BM_PngRead)->Apply(Frames);

} // namespace

#endif
