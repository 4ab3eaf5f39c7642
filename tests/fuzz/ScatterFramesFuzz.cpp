// Whole scatter frames from a settings record the input fills field by
// field (any float, NaN and infinities included), over small images, a
// shape and a brightness layer: every mode must draw inside its images and
// end without a crash.
#include "FuzzReader.h"
#include "TestHost.h"
#include "render/particles/DoScatter.h"

#include <cstdlib>
#include <cstring>

using namespace zkt;

namespace {

using fuzz::Reader;

// Reads four bytes in a fixed order (width, height, alpha base, colour base) and derives every
// pixel from the last two, so an image costs the input little however large it is. Sides run from
// 0 to most - 1, so empty images occur too.
PixWorld Image(Reader& in, SInt32 most) {
    const SInt32 w = in.Take<uint8_t>() % most, h = in.Take<uint8_t>() % most;
    PixWorld image(w, h);
    const EngineChannel a = EngineChannel(in.Take<uint8_t>()),
                        v = EngineChannel(in.Take<uint8_t>());
    // Valid() is asked before any pixel is touched, since the pixel memory may be absent; a zero
    // height or width simply skips the loops.
    for (SInt32 r = 0; r < h && image.Valid(); ++r)
        for (SInt32 c = 0; c < w; ++c) {
            EnginePixel& p = *image.PixelPtr(r, c);
            // The mask wraps the ramp into 0 to 255: with a = 250, row 1 gives 257 & 255 = 1.
            p.alpha = EngineChannel((a + r * 7) & 255);
            p.red = p.green = EngineChannel((v + c * 5) & 255);
            p.blue = v;
        }
    return image;
}

} // namespace

// A density or size factor can ask for any grid; a small budget refuses
// the large ones quickly.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libFuzzer runs this before the first input; the final 1 replaces a value already in the
    // environment.
    setenv("ZKT_PARTICLE_BYTES", "16000000", 1);
    return 0;
}

// The order of the Take calls is the input's format: adding, removing or moving one shifts every
// later field and changes what saved inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    TestHost host;
    host.fQuality = in.Take<uint8_t>() % 3;
    // Gives -1 to 10: byte 0 becomes -1, byte 11 becomes 10 and byte 12 wraps back to -1.
    const SInt32 mode = SInt32(in.Take<uint8_t>() % 12) - 1;
    PixWorld source = Image(in, 24), shape = Image(in, 12), bright = Image(in, 24);
    PixWorld dest(in.Take<uint8_t>() % 32, in.Take<uint8_t>() % 32);
    // Value-initialised, so a field not set below is zero or null rather than stack garbage.
    ParticleDataBlock b{};
    // Counts stay small: the budget, not the fuzzer, bounds large ones.
    b.particleCount = SInt32(in.Take<SInt16>()) % 600;
    b.gridAspect = in.Take<float>();
    b.time = in.Take<float>();
    b.speed = in.Take<float>();
    b.speedVariation = in.Take<float>();
    b.gravity = in.Take<float>();
    b.ageCurve = in.Take<float>();
    b.direction = PartDirection(in.Take<uint8_t>() % 9);
    b.centerX = in.Take<float>();
    b.centerY = in.Take<float>();
    b.directionAngle = in.Take<float>();
    b.spiralRadius = in.Take<float>();
    b.angleSpread = in.Take<float>();
    b.gravityDirection = PartDirection(in.Take<uint8_t>() % 5);
    b.gravityCenterX = in.Take<float>();
    b.gravityCenterY = in.Take<float>();
    b.gravityAngle = in.Take<float>();
    b.spinX = in.Take<float>();
    b.spinY = in.Take<float>();
    b.spinZ = in.Take<float>();
    b.spinVariation = in.Take<float>();
    b.depthFactor = in.Take<float>();
    b.speedZFactor = in.Take<float>();
    b.speedZSign = ScatterMode3D(in.Take<uint8_t>() % 3);
    b.spinSign = ScatterMode3D(in.Take<uint8_t>() % 3);
    b.motionBlur = ParticleMB(in.Take<uint8_t>() % 2);
    b.drawAngle = in.Take<float>();
    // One byte carries eight switches: 9, for instance, sets hidePastCenter (1) and supplies the
    // shape (8).
    const uint8_t flags = in.Take<uint8_t>();
    b.hidePastCenter = flags & 1;
    b.edgeCorrection = flags & 2;
    b.startFromSource = flags & 4;
    // The block borrows the address of a local image, which outlives the DoScatter call;
    // shapeCount follows the pointer, so a count of 1 never comes with a null shape.
    b.shapes = flags & 8 ? &shape : nullptr;
    b.shapeCount = b.shapes ? 1 : 0;
    b.shapeUseAlpha = flags & 16;
    b.shapeInvert = flags & 32;
    b.reverseOrder = flags & 64;
    b.solidAtRest = flags & 128;
    b.shapeChoke = in.Take<float>();
    b.shapeMode = ParticleShapeMode(in.Take<uint8_t>() % 4);
    b.cutMode = in.Take<uint8_t>() % 4;
    // Left at full range, negative values included, although at most one shape is supplied.
    b.shapeChoice = in.Take<SInt32>();
    b.seed = in.Take<SInt32>();
    b.jitter = in.Take<float>();
    b.sizeFactor = in.Take<float>();
    b.sizeVariation = in.Take<float>();
    b.density = in.Take<float>();
    b.lightStrength = in.Take<float>();
    b.lightAngle = in.Take<float>();
    b.lightColor = EnginePixel::White;
    // Only red varies; the other channels keep those of White.
    b.lightColor.red = EngineChannel(in.Take<uint8_t>());
    b.particleScale = in.Take<float>();
    b.opacity = in.Take<float>();
    b.opacityVariation = in.Take<float>();
    b.orientation = PartOrientation(in.Take<uint8_t>() % 5);
    b.orderAngle = in.Take<float>();
    b.spread = in.Take<float>();
    b.colorWorld = in.Take<uint8_t>() & 1 ? &bright : nullptr;
    b.zType = ZType(in.Take<uint8_t>() % 4);
    b.channels = in.Take<uint8_t>() % 16;
    b.gridShape = in.Take<float>();
    DoScatter(&host, source, dest, &b, false, ScatterMode(mode));
    return 0;
}
