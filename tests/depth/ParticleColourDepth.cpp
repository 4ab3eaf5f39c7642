// Compiled once per engine build; each copy defines its build's function.
#include "ParticleColourDepth.h"

#include "image/PixWorld.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"
#include "zktport/CRandom.h"

#include <deque>
#include <utility>
#include <vector>

// The test host of each build stays in its own copy.
namespace {
#include "TestHost.h"
} // namespace

namespace depthtest {

using namespace zkt;

namespace {

EnginePixel Widened(const std::array<unsigned char, 4>& p) {
    return EnginePixel(Pix32(p[0], p[1], p[2], p[3]));
}

// Converting to Pix32 brings the build's own pixel to 8-bit channels, the scale on which the test
// compares the builds.
std::array<int, 4> Narrowed(const EnginePixel& p) {
    const Pix32 q(p);
    return {q.alpha, q.red, q.green, q.blue};
}

} // namespace

#if ZKT_IS_16BIT
// Sets up a generator, an event and a particle by hand, samples the layer into the particle's
// colour keys, then reads its colour at fixed ages. They point at one another and at the source
// image, all locals of this function, so these must stay alive until the last ColorAt.
Colours ParticleColoursIn16Bits(const ParticleColourCase& c, const ColourLayer& layer)
#else
Colours ParticleColoursIn8Bits(const ParticleColourCase& c, const ColourLayer& layer)
#endif
{
    PixWorld source(ShortRect(0, 0, SInt16(layer.height), SInt16(layer.width)));
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
            *source.PixelPtr(y, x) = Widened(layer.pixels[size_t(y * layer.width + x)]);
    TestHost host;
    ParticleGenerator generator(&host);
    generator.InitializeCamera(ShortRect(0, 0, SInt16(layer.height), SInt16(layer.width)), 0, 0, 0,
                               1, 1000, 1000, PointCameraThroughCamera, false, 1000, 1000,
                               Vector3(), false, 0);
    generator.startColorSource = generator.midColorSource = generator.endColorSource = &source;
    ParticleSystemProperties properties;
    properties.startBrightnessVariance = c.variance;
    // The middle key takes the opposite sign: a case variance of 0.4 gives 0.4, -0.4 and 0.4.
    properties.midBrightnessVariance = -c.variance;
    properties.endBrightnessVariance = c.variance;
    properties.sameBrightnessVariation = c.linked;
    generator.properties = &properties;
    generator.lifeSpan = 10;
    GenerationEvent event;
    event.startColorUse = ParticleColorUse(c.startUse);
    event.midColorUse = ParticleColorUse(c.midUse);
    event.endColorUse = ParticleColorUse(c.endUse);
    event.useMidpoint = c.useMidpoint;
    event.productionWidth = float(layer.width);
    event.productionHeight = float(layer.height);
    PixelParticle particle;
    particle.generator = &generator;
    particle.event = &event;
    particle.midpointLocation = 0.5f;
    particle.position = Vector3(c.x, c.y, 0);
    particle.startColor = Widened(c.start);
    particle.midColor = Widened(c.mid);
    particle.endColor = Widened(c.end);
    // Reseeded right before the sampling, so each call starts from the same random state whatever
    // earlier cases drew.
    zkt_srand(7);
    particle.SampleLayerColors(c.x, c.y, 0);
    Colours out;
    // A start use of 7 or 8 leaves the three keys out: the result then holds 7 colours instead of
    // 10, and index 0 is age 0 rather than the start key.
    const bool gradient = c.startUse == 7 || c.startUse == 8;
    if (!gradient) {
        out.push_back(Narrowed(particle.startColor));
        out.push_back(Narrowed(particle.midColor));
        out.push_back(Narrowed(particle.endColor));
    }
    // With a life of 10 and the midpoint at 0.5, age 5 falls on the midpoint, and 0 and 10 on the
    // two ends.
    for (float age : {0.0f, 1.0f, 2.5f, 5.0f, 6.0f, 7.5f, 10.0f})
        out.push_back(Narrowed(particle.ColorAt(age)));
    return out;
}

} // namespace depthtest
