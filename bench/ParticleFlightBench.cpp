// A particle's flight from birth to the rendered time, and the pass that
// turns an image into an interaction layer.
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/particles/InteractionLayer.h"
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"
#include "zktport/CRandom.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
#include "PeerBeside.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

using namespace zkt;

namespace {

// Times two particle passes: flying 10000 particles to a given age, and turning a noisy image into
// an interaction layer. Flight ties one host, generator and event, and for stepped flight an
// attractor and a layer, to every particle through raw pointers. Its Run reseeds the random
// numbers and puts each particle back at its start, so every iteration repeats the same flight.
// The interaction pass instead works in place on one layer, so from the second iteration on it
// reads what the previous one left there.
constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;
constexpr int kParticles = 10000;

// A frame's worth of particles of one emitter, launched in a fan from the
// top of the frame over a layer whose lower third is solid.
struct Flight {
    // The order of the members matters: generator takes the address of host, and list that of
    // event. Because the object points into itself, it has to stay where it was built.
    TestHost host;
    ParticleGenerator generator{&host};
    GenerationEvent event;
    GenerationEvent* list[1] = {&event};
    std::unique_ptr<PixWorld> layer;
    std::unique_ptr<PixelParticle[]> particles{new PixelParticle[kParticles]};
    Vector3 attractor;
    float radii[2] = {600, 20};
    float strengths[2] = {0.5f, 0.1f};

    Flight(bool stepped, SInt32 width, SInt32 height) {
        generator.InitializeCamera(ShortRect(0, 0, SInt16(height), SInt16(width)), 0, 0, 0, 1, 1000,
                                   1000, PointCameraThroughCamera, false, 1000, 1000, Vector3(),
                                   false, 0);
        generator.events = list;
        generator.eventCount = 1;
        generator.lifeSpan = 120;
        // Without stepped the event has only gravity and spread, and the closed form is asked for.
        // The air resistance, attractor and layer below are set only for the stepped flight.
        generator.closedFormMotion = !stepped;
        generator.stepsPerFrame = 4;
        event.startSize = event.endSize = 1;
        event.startColorUse = event.midColorUse = event.endColorUse = ColorUseCustomColor;
        event.gravity[1] = 0.2f;
        event.spreadAngle = 1.5f;
        if (stepped) {
            event.airResistance = 0.3f;
            // For a 1920x1080 frame this is (480, -108, 0). The event gets only the addresses of
            // attractor, radii and strengths, so they are members rather than locals.
            attractor = Vector3(width * 0.25f, height * -0.1f, 0);
            event.attractorPositions = &attractor;
            event.attractorRadii = radii;
            event.attractorStrengths = strengths;
            event.attractorCount = 1;
            layer.reset(new PixWorld(width, height));
            // Multiplying first keeps the integer division exact for both sizes: rows 720 to 1079
            // of 1080, or 1440 to 2159 of 2160.
            for (SInt32 y = height * 2 / 3; y < height; ++y)
                for (SInt32 x = 0; x < width; ++x)
                    layer->PixelPtr(y, x)->alpha = EngineChannel(kFull);
            event.interactionLayer = layer.get();
            event.layerMode = 3;
        }
        // These fields are set once, as Run resets only position and size. The speeds cycle
        // through 4 to 10.
        for (int i = 0; i < kParticles; ++i) {
            PixelParticle& p = particles[i];
            p.generator = &generator;
            p.event = &event;
            p.speed = 4 + float(i % 7);
        }
    }

    void Run(float age) {
        // The seed comes before the loop, so the particles share one random sequence that starts
        // afresh with each pass.
        zkt_srand(7);
        for (int i = 0; i < kParticles; ++i) {
            PixelParticle& p = particles[i];
            // Births lie in 100 columns from x = -50 to 49, all at y = -200; particle 250 starts
            // at x = 0.
            p.position = Vector3(float(i % 100) - 50, -200, 0);
            p.size = 0.01f;
            p.Advance(age, 1);
        }
    }
};

// Args: age, then 0 closed form, 1 sub-stepped over a 1920x1080 layer, 2
// over a 3840x2160 layer.
void BM_ParticleAdvance(benchmark::State& state) {
    const float age = float(state.range(0));
    const int kind = int(state.range(1));
    Flight flight(kind != 0, kind == 2 ? 3840 : 1920, kind == 2 ? 2160 : 1080);
    for (auto _ : state) {
        flight.Run(age);
        benchmark::DoNotOptimize(flight.particles[kParticles - 1].position);
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticleAdvance)->ArgsProduct({{30, 100}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// A layer of noisy colour at full alpha.
std::unique_ptr<PixWorld> ColourLayer(SInt32 width, SInt32 height) {
    std::unique_ptr<PixWorld> layer(new PixWorld(width, height));
    // A fixed seed gives the same image in every run; the unsigned product wraps, which the
    // recurrence relies on.
    UInt32 state = 1;
    for (SInt32 y = 0; y < height; ++y) {
        EnginePixel* row = layer->LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The modulus is kFull + 1 so that full scale itself can occur. The shifts skip the
            // lowest bits, which repeat with very short periods in a generator of this kind.
            row[x] = EnginePixel(EngineChannel(kFull), EngineChannel((state >> 8) % (kFull + 1)),
                                 EngineChannel((state >> 16) % (kFull + 1)),
                                 EngineChannel((state >> 4) % (kFull + 1)));
        }
    }
    return layer;
}

#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
// Grey into the alpha channel: cvtColor to one channel, mixChannels back.
std::function<void()> OpenCvLumaToAlpha(SInt32 width, SInt32 height) {
    const int type = ZKT_IS_16BIT ? CV_16UC4 : CV_8UC4;
    auto image = std::make_shared<cv::Mat>(height, width, type);
    auto grey = std::make_shared<cv::Mat>();
    // The upper bound of randu is exclusive for integers, so the values run from 0 to kFull - 1.
    cv::randu(*image, 0, kFull);
    // The closure shares ownership of both images, which keeps them alive after this function
    // returns.
    return [image, grey] {
        cv::cvtColor(*image, *grey, cv::COLOR_RGBA2GRAY);
        // Channel 0 of grey goes to channel 3 of the image. The conversion reads only channels 0
        // to 2, so each pass starts from the same colours.
        const int pairs[2] = {0, 3};
        cv::mixChannels(grey.get(), 1, image.get(), 1, pairs, 1);
    };
}
#endif

// Args: the channel value (2 Luma, 10 PremultLuma), then 0 for 1920x1080, 1
// for 3840x2160.
void BM_InitializeInteractionLayer(benchmark::State& state) {
    const PGMMChannel channel = PGMMChannel(state.range(0));
    const SInt32 width = state.range(1) ? 3840 : 1920, height = state.range(1) ? 2160 : 1080;
    std::unique_ptr<PixWorld> layer = ColourLayer(width, height);
    auto ours = [&] { InitializeInteractionLayer(layer.get(), channel); };
#if defined(ZKT_BENCH_PEERS) && defined(ZKT_BENCH_OPENCV)
    cv::setNumThreads(1);
    peerbench::Beside(state, ours, OpenCvLumaToAlpha(width, height));
#else
    for (auto _ : state) {
        ours();
        benchmark::ClobberMemory();
    }
#endif
    state.SetItemsProcessed(state.iterations() * SInt64(width) * height);
}
BENCHMARK(BM_InitializeInteractionLayer)
    ->ArgsProduct({{2, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
