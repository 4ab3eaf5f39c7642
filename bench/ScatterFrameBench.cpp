// Whole scatter frames through the entry point, on one processor and on
// four: the flat mode at 10^4 particles in high quality (each particle
// resampled and put down), the distortion of the whole frame, and a depth
// mode drawn through the resizing path. With the peers: OpenCV's
// translation-only warpAffine of the same rectangles, and remap through an
// equal map.
#include "render/particles/DoScatter.h"

#include "BenchFrames.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"
#include "RemapPeer.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>

using namespace zkt;

namespace {

// A frame shortly after the start: every particle has moved by a few
// pixels, by fractions.
ParticleDataBlock Block(SInt32 count) {
    ParticleDataBlock b{};
    b.particleCount = count;
    b.time = 2.5f;
    b.speed = 1e6f;
    b.centerX = b.centerY = 0.5f;
    b.spiralRadius = 1;
    b.gravityDirection = PartDirection(1);
    b.gravityCenterX = b.gravityCenterY = 0.5f;
    b.spinZ = 15;
    b.spinX = 8;
    b.speedZFactor = 1;
    b.speedZSign = b.spinSign = ScatterMode3D(1);
    b.seed = 1;
    b.jitter = 0.3f;
    b.sizeFactor = 1;
    b.density = 1;
    b.lightColor = EnginePixel::White;
    b.particleScale = 1;
    b.opacity = 100;
    b.solidAtRest = true;
    return b;
}

struct Scene {
    ScopedProcessorCount pin;
    TestHost host;
    PixWorld src, dst;
    Scene(benchmark::State& state)
        : pin(int(state.range(2))), src(SInt32(state.range(0)), SInt32(state.range(1))),
          dst(SInt32(state.range(0)), SInt32(state.range(1))) {
        benchframes::Pattern(src, 3);
    }
    void Render(const ParticleDataBlock& b, SInt32 mode) {
        DoScatter(&host, src, dst, &b, false, ScatterMode(mode));
    }
};

void Run(benchmark::State& state, SInt32 mode, SInt32 count) {
    Scene s(state);
    const ParticleDataBlock b = Block(count);
    for (auto _ : state) {
        s.Render(b, mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * s.src.Width() * s.src.Height());
}

void BM_ScatterFlatHighQuality(benchmark::State& state) {
    Run(state, 0, 10000);
}
BENCHMARK(BM_ScatterFlatHighQuality)->Apply(benchframes::FramesAndProcessors);

void BM_ScatterDistortion(benchmark::State& state) {
    Run(state, 1, 1);
}
BENCHMARK(BM_ScatterDistortion)->Apply(benchframes::FramesAndProcessors);

void BM_ScatterDepthResized(benchmark::State& state) {
    Run(state, 2, 10000);
}
BENCHMARK(BM_ScatterDepthResized)->Apply(benchframes::FramesAndProcessors);

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)

constexpr int kPixelType = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;

// Each of the 10^4 grid rectangles of the frame moved by a fraction with
// warpAffine, as the flat mode moves its particles.
void BM_PeerScatterFlatVsCvWarpAffine(benchmark::State& state) {
    Scene s(state);
    const ParticleDataBlock b = Block(10000);
    const int w = s.src.Width(), h = s.src.Height();
    const int columns = int(std::sqrt(10000.0 * w / h)), rows = 10000 / columns;
    const int cw = w / columns + 1, ch = h / rows + 1;
    cv::Mat from(h, w, kPixelType), to(h, w, kPixelType);
    cv::randu(from, 0, kEngineChannelMax);
    cv::Mat piece(ch + 1, cw + 1, kPixelType);
    cv::setNumThreads(int(state.range(2)));
    peerbench::Beside(
        state, [&] { s.Render(b, 0); },
        [&] {
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const int x = std::min(c * w / columns, w - cw);
                    const int y = std::min(r * h / rows, h - ch);
                    const double dx = 0.25 + (c % 7) * 0.1, dy = 0.5 - (r % 5) * 0.1;
                    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
                    cv::warpAffine(from(cv::Rect(x, y, cw, ch)), piece, shift, piece.size(),
                                   cv::INTER_LINEAR, cv::BORDER_CONSTANT);
                    const int tx = std::min(x + 2, w - cw - 1), ty = std::min(y + 1, h - ch - 1);
                    piece.copyTo(to(cv::Rect(tx, ty, cw + 1, ch + 1)));
                }
        });
}
BENCHMARK(BM_PeerScatterFlatVsCvWarpAffine)->Apply(benchframes::FramesAndProcessors);

// The distortion's particles at rest give the identity; remap runs an
// equal map shifted by a fraction.
void BM_PeerScatterDistortionVsCvRemap(benchmark::State& state) {
    Scene s(state);
    const ParticleDataBlock b = Block(1);
    const int w = s.src.Width(), h = s.src.Height();
    cv::Mat mapX(h, w, CV_32FC1), mapY(h, w, CV_32FC1);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            mapX.at<float>(r, c) = float(c) + 0.3f;
            mapY.at<float>(r, c) = float(r) + 0.6f;
        }
    peerbench::BesideRemap(state, int(state.range(2)), mapX, mapY, cv::INTER_LINEAR,
                           [&] { s.Render(b, 1); });
}
BENCHMARK(BM_PeerScatterDistortionVsCvRemap)->Apply(benchframes::FramesAndProcessors);

#endif

} // namespace
