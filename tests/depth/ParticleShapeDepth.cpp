// Compiled once per engine build; each copy defines its build's function.
#include "ParticleShapeDepth.h"

#include "image/PixWorld.h"
#include "image/RGBMix.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"
#include "render/particles/GenerationEvent.h"
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"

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

// Takes 8-bit inputs into the build's own pixel type, while the int overload below brings drawn
// channels out to the 16-bit scale. A braced list of four values can only match this one.
EnginePixel Widened(const std::array<unsigned char, 4>& p) {
    return EnginePixel(Pix32(p[0], p[1], p[2], p[3]));
}

int Widened(int v) {
#if ZKT_IS_16BIT
    return v;
#else
    return Channel8To16(UInt8(v));
#endif
}

} // namespace

#if ZKT_IS_16BIT
// Draws one particle into a 32 x 32 image without running the generator: the fields are set by
// hand, Draw is called once, and the frame is returned by rows.
Pixels ParticleShapeIn16Bits(const ParticleShapeCase& c)
#else
Pixels ParticleShapeIn8Bits(const ParticleShapeCase& c)
#endif
{
    constexpr SInt32 kSide = 32;
    TestHost host;
    ParticleGenerator generator(&host);
    // World x and y are frame pixels at depth 0.
    generator.camera.Init(0, 0, 0, 1, 1000, 1000, ShortRect(), 1000, 1000, Vector3(), false, false,
                          0, 0);
    generator.shapeCharacter = c.character;
    PixWorld frame(8, 4);
    // A negative shape selects a custom frame, 8 x 4 pixels with red rising to 210 across and
    // green to 180 down, built as the single entry of the generator's custom frames. The event's
    // shape is then 0 instead of the negative number.
    if (c.shape < 0) {
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 8; ++x)
                *frame.PixelPtr(y, x) = Widened({255, UInt8(x * 30), UInt8(y * 60), 200});
        generator.customShapeFrames = new CustomShapeLevels[1];
        generator.customShapeFrameCount = 1;
        generator.customShapeFrames[0].Build(frame, &host);
    }
    GenerationEvent event;
    event.shape = ParticleShapeType(c.shape < 0 ? 0 : c.shape);
    if (c.mixed) {
        CompositeDataBlock block;
        block.fMixApplyMode = ePixelApplyNormal;
        event.mixer = new RGBMix(block);
    }
    PixelParticle particle;
    particle.generator = &generator;
    particle.event = &event;
    particle.visible = true;
    particle.age = 3;
    particle.birthFraction = 0.25f;
    particle.variation = 0.5f;
    particle.position = Vector3(c.x, c.y, 0);
    particle.color = Widened(c.colour);
    particle.size = c.size;
    // For a particle at (16.3, 15.6) the trail point lies at (7.3, 11.6), inside the image. It
    // copies the particle's colour, which must be set by then.
    particle.trail = new ParticleTrailPoint;
    particle.trail->position = Vector3(c.x - 9, c.y - 4, 0);
    particle.trail->color = particle.color;
    PixWorld image(kSide, kSide);
    // Filled before Draw, since the particle is blended over what the image already holds.
    image.Fill(Widened(c.background));
    particle.Draw(&image);
    Pixels out;
    for (SInt32 y = 0; y < kSide; ++y)
        for (SInt32 x = 0; x < kSide; ++x) {
            const EnginePixel p = image.Pixel(y, x);
            out.push_back({Widened(p.alpha), Widened(p.red), Widened(p.green), Widened(p.blue)});
        }
    return out;
}

} // namespace depthtest
