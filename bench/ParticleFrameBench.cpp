// A whole frame of the particle generator (emission of the life span and
// the drawing pass), and its depth sort beside std::sort of the bare depths
// as the floor. There is no open peer for the frame: it tracks regressions.
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/particles/ParticleGenerator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// One frame at the size, with lifeSpan emitters of birthRate births each;
// precision 4 with air resistance turns on the stepped flight.
void Frame(benchmark::State& state, float birthRate, SInt32 lifeSpan, bool stepped) {
    const SInt32 width = state.range(0) ? 3840 : 1920, height = state.range(0) ? 2160 : 1080;
    ScopedProcessorCount processors(int(state.range(1)));
    TestHost host;
    host.fAspectX = float(width);
    host.fAspectY = float(height);
    const ShortRect frame(0, 0, SInt16(height), SInt16(width));
    PixWorld source(width, height), target(width, height);
    std::vector<GenerationEvent> events(static_cast<size_t>(lifeSpan));
    std::vector<GenerationEvent*> list;
    for (SInt32 i = 0; i < lifeSpan; ++i) {
        GenerationEvent& e = events[size_t(i)];
        e.birthRate = birthRate;
        e.velocity = 6;
        e.velocityVariance = 2;
        e.gravity[1] = 0.05f;
        e.spreadAngle = 1.0f;
        e.shape = ShapeBlurs;
        e.startSize = e.endSize = 0.0005f; // particles about 20 pixels wide at 1920
        e.startColorUse = e.midColorUse = e.endColorUse = ColorUseCustomColor;
        e.airResistance = stepped ? 0.3f : 0;
        e.frameSerial = i;
        list.push_back(&e);
    }
    for (auto _ : state) {
        ParticleGenerator g(&host);
        g.InitializeCamera(frame, 0, 0, 0, 1, 1000, 1000, PointCameraCentersUnchanged, false, 1000,
                           1000, Vector3(), false, 0);
        g.InitializeFloor(float(height), 0, FloorRenderComplete, 0, Vector3(), 1, EnginePixel(),
                          FloorMoveNone, 0);
        g.InitializeParticles(list.data(), nullptr, lifeSpan, &source, 1, frame, frame, false,
                              frame, nullptr, 0, false, 0, 0, stepped ? 4.0f : 1.0f, 1, 1, !stepped,
                              false, 0, 0, false, false, nullptr, nullptr);
        g.DrawParticles(target, nullptr, 0, false, false, EnginePixel(), 0, nullptr, CustomUpright,
                        AnimateCurrentTime, false, -1);
        benchmark::ClobberMemory();
    }
    // The emitters keep their centres, so every frame emits the same.
    state.SetItemsProcessed(state.iterations() * SInt64(birthRate) * lifeSpan);
}

// Args: 0 for 1920x1080, 1 for 3840x2160; the processor count.
void BM_ParticleFrameDefaults(benchmark::State& state) {
    Frame(state, 150, 30, false);
}
BENCHMARK(BM_ParticleFrameDefaults)->ArgsProduct({{0, 1}, {1, 4}})->Unit(benchmark::kMillisecond);

void BM_ParticleFrameDense(benchmark::State& state) {
    Frame(state, 500, 100, true);
}
BENCHMARK(BM_ParticleFrameDense)->ArgsProduct({{0, 1}, {1, 4}})->Unit(benchmark::kMillisecond);

// Args: the particle count; 0 the generator's order and move, 1 std::sort
// of the depths alone.
void BM_ParticleDepthSort(benchmark::State& state) {
    const SInt32 n = SInt32(state.range(0));
    TestHost host;
    ParticleGenerator g(&host);
    g.pixelParticles = new PixelParticle[size_t(n)];
    g.firstParticle = g.pixelParticles;
    g.particleCount = n;
    std::vector<float> depths(static_cast<size_t>(n));
    UInt32 s = 1;
    for (SInt32 i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        depths[size_t(i)] = float(s >> 8) / 65536.0f;
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (SInt32 i = 0; i < n; ++i)
            g.pixelParticles[i].position.z = depths[size_t(i)];
        std::vector<float> bare = depths;
        state.ResumeTiming();
        if (state.range(1) == 0)
            g.DrawParticles(PixWorld(), nullptr, 0, false, false, EnginePixel(), 0, nullptr,
                            CustomUpright, AnimateCurrentTime, false, -1);
        else
            std::sort(bare.begin(), bare.end());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * SInt64(n));
}
BENCHMARK(BM_ParticleDepthSort)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
