// The scatter's grid set-up and its quick drawings: a whole frame cut into
// particles, each copied back at a shifted position, with and without its
// shape mask. The open floor is a plain copy of the same rectangles.
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/particles/Particle.h"
#include "render/particles/ParticleMap.h"

#include <benchmark/benchmark.h>

#include <vector>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#endif

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

class BenchParticle : public Particle {
public:
    void Move(float) override {}
    Particle* Next() override { return this + 1; }
    Particle* Part(SInt32 n) override { return this + n; }
};

SInt32 Width(int64_t size) {
    return size ? 3840 : 1920;
}
SInt32 Height(int64_t size) {
    return size ? 2160 : 1080;
}

// The grid laid out and its particles placed on their cells, shifted by a
// few pixels so that every block lands beside its start.
struct Cut {
    TestHost host;
    ParticleMap map;
    std::vector<BenchParticle> particles;

    Cut(SInt32 w, SInt32 h, SInt32 count)
        : map(&host, ShortRect(SInt16(w), SInt16(h)), count, float(w) / float(h), 1, 0, 1,
              ScatterMode(0)),
          particles(size_t(map.fParticleCount)) {
        map.fBufferWidth = SInt32(map.fParticleWidth) + 2;
        map.fBufferHeight = SInt32(map.fParticleHeight) + 2;
        map.fBaseOpacity = 200;
        const float cw = map.fBoxWidth / float(map.fColumns);
        const float ch = map.fBoxHeight / float(map.fRows);
        for (SInt32 i = 0; i < map.fParticleCount; ++i) {
            BenchParticle& p = particles[size_t(i)];
            p.InitParticle(float(i % map.fColumns) * cw, float(i / map.fColumns) * ch, &map);
            p.fX = p.fOldX + 3.5f;
            p.fY = p.fOldY - 2.5f;
            p.fOpacityOffset = i % 40;
            p.fShapeNumber = 0;
        }
    }
};

PixWorld Frame(SInt32 w, SInt32 h) {
    PixWorld world(w, h);
    EnginePixel p;
    p.alpha = EngineChannel(kFull);
    p.red = EngineChannel(kFull / 3);
    p.green = EngineChannel(kFull / 2);
    p.blue = EngineChannel(kFull / 5);
    world.Fill(p);
    return world;
}

// Args: 0 for 1920x1080, 1 for 3840x2160; the particle count.
void BM_ScatterGridSetUp(benchmark::State& state) {
    const SInt32 w = Width(state.range(0)), h = Height(state.range(0));
    for (auto _ : state) {
        Cut cut(w, h, SInt32(state.range(1)));
        benchmark::DoNotOptimize(cut.particles.data());
    }
}
BENCHMARK(BM_ScatterGridSetUp)
    ->ArgsProduct({{0, 1}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond);

// Args: size, particle count, then 0 plain, 1 through a round shape mask.
void BM_ScatterDraftDrawing(benchmark::State& state) {
    const SInt32 w = Width(state.range(0)), h = Height(state.range(0));
    Cut cut(w, h, SInt32(state.range(1)));
    const bool masked = state.range(2) != 0;
    PixWorld src = Frame(w, h), dst(w, h);
    PixWorld shape(32, 32);
    for (SInt32 r = 0; r < 32; ++r)
        for (SInt32 c = 0; c < 32; ++c) {
            EnginePixel& p = *shape.PixelPtr(r, c);
            p.alpha = EngineChannel((r - 16) * (r - 16) + (c - 16) * (c - 16) < 256 ? kFull : 0);
        }
    if (masked)
        cut.map.UseShapeMap(&cut.host, &shape, 1, true, false, 0, 0, ParticleShapeMode(0), 1, 0);
    auto ours = [&] {
        for (const BenchParticle& p : cut.particles) {
            if (masked)
                p.DrawDraftWithMap(dst, src, cut.map.fAlphaMap);
            else
                p.DrawDraft(dst, src);
        }
    };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    cv::Mat from(h, w, type, cv::Scalar::all(100)), to(h, w, type);
    const int bw = cut.map.fBufferWidth - 1, bh = cut.map.fBufferHeight - 1;
    auto peer = [&] {
        for (const BenchParticle& p : cut.particles) {
            const int x = std::min(int(p.fOldX), w - bw), y = std::min(int(p.fOldY), h - bh);
            const int dx = std::clamp(int(p.fX), 0, w - bw), dy = std::clamp(int(p.fY), 0, h - bh);
            from(cv::Rect(x, y, bw, bh)).copyTo(to(cv::Rect(dx, dy, bw, bh)));
        }
    };
    peerbench::Beside(state, ours, peer);
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
}
BENCHMARK(BM_ScatterDraftDrawing)
    ->ArgsProduct({{0, 1}, {10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
