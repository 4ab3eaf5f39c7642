// The scatter particles over caller-given layers and settings: the input
// sets the grid, a shape layer, the buffer size and a particle's place, and
// every drawing of the particle must stay inside its images.
#include "FuzzReader.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "render/particles/Particle.h"
#include "render/particles/ParticleMap.h"

#include <cstring>
#include <vector>

using namespace zkt;

namespace {

using fuzz::Reader;

// A particle that stays where the fuzzer puts it, since Move does nothing. Next and Part step in
// units of FuzzParticle, the object's real size. Only one is ever made here, so Part(0) is the
// only step that lands on a real object.
class FuzzParticle : public Particle {
public:
    void Move(float) override {}
    Particle* Next() override { return this + 1; }
    Particle* Part(SInt32 n) override { return this + n; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    TestHost host;
    host.fQuality = in.Take<uint8_t>() % 3;
    const SInt16 boxW = SInt16(in.Take<uint8_t>() % 64), boxH = SInt16(in.Take<uint8_t>() % 64);
    // Taken whole, so negative and huge counts reach the ParticleMap constructor as well.
    const SInt32 count = in.Take<SInt32>();
    const float ratio = in.Take<float>(), variation = in.Take<float>(), scale = in.Take<float>();
    const SInt32 mode = in.Take<uint8_t>() % 9;
    ParticleMap map(&host, ShortRect(boxW, boxH), count, ratio, 1.0f, variation, scale,
                    ScatterMode(mode));

    const SInt32 shapeW = in.Take<uint8_t>() % 24, shapeH = in.Take<uint8_t>() % 24;
    PixWorld shape(shapeW, shapeH);
    for (SInt32 r = 0; r < shapeH && shape.Valid(); ++r)
        for (SInt32 c = 0; c < shapeW; ++c) {
            // Each pixel takes two bytes, alpha then one grey for all three colours, so a 23 by 23
            // shape uses 1058 bytes before the later settings are read.
            EnginePixel& p = *shape.PixelPtr(r, c);
            p.alpha = EngineChannel(in.Take<uint8_t>());
            p.red = p.green = p.blue = EngineChannel(in.Take<uint8_t>());
        }
    map.UseShapeMap(&host, &shape, 1, in.Take<uint8_t>() & 1, in.Take<uint8_t>() & 1, 0,
                    in.Take<float>(), ParticleShapeMode(in.Take<uint8_t>() % 4),
                    in.Take<uint8_t>() % 3, 0);

    // Set after construction, so these sides (0 to 19) replace whatever the map held; they must be
    // final before the buffer below is sized from them.
    map.fBufferWidth = in.Take<uint8_t>() % 20;
    map.fBufferHeight = in.Take<uint8_t>() % 20;
    map.fBaseOpacity = in.Take<SInt16>();
    map.SetOffset(in.Take<SInt8>(), in.Take<SInt8>());

    FuzzParticle particle;
    particle.InitParticle(in.Take<float>(), in.Take<float>(), &map);
    // Written after InitParticle, so the drawing starts from these values whatever that call
    // stored.
    particle.fX = in.Take<float>();
    particle.fY = in.Take<float>();
    particle.fOpacityOffset = in.Take<SInt16>();
    // Gives -1, 0 or 1, while UseShapeMap was given a single shape.
    particle.fShapeNumber = in.Take<uint8_t>() % 3 - 1;

    PixWorld src(boxW, boxH);
    PixWorld dst(in.Take<uint8_t>() % 48, in.Take<uint8_t>() % 48);
    // Sized from the same fields the drawing uses, so the two agree; a zero side gives an empty
    // vector, whose data() may be null.
    std::vector<EnginePixel> buffer(size_t(map.fBufferWidth) * size_t(map.fBufferHeight));
    try {
        particle.DrawDraft(dst, src);
        particle.DrawDraftWithMap(dst, src, map.fAlphaMap);
        particle.CopyFromSource(dst, src);
        // The same buffer goes on to CopyFromBuffer and SculptParticle, so this order matters; an
        // LException from any call skips the rest.
        particle.DrawFinal(dst, buffer.data());
        particle.CopyFromBuffer(dst, buffer.data());
        map.fAlphaMap.SculptParticle(buffer.data(), map.fBufferWidth, map.fBufferHeight, 256, 0, 0,
                                     0, 0, 0, particle.fShapeNumber, false);
    } catch (const LException&) {
        // Masks that do not fit end the drawing, as they end a draw job.
    }
    return 0;
}
