// What every generated particle has: its place, launch direction and speed,
// timing and colour keys, and the operations through which the generator
// handles a particle without knowing its class. Particles live in contiguous
// arrays of one concrete class, walked with Next; the classes have no virtual
// destructor, so an array is always destroyed as its own class.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "params/Stream.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

class GenerationParticle {
public:
    // position and orientation zero; the four colours opaque black.
    GenerationParticle() = default;

    // Advances the particle from its birth by elapsed frames; true when the
    // life step moved it itself.
    virtual bool Advance(float elapsed, float delayScale) = 0;
    virtual bool Draw(PixWorld* destination) = 0;
    // The next element of the array that holds the particle. The one after the
    // last element is the array's end and must not be read.
    virtual GenerationParticle* Next() = 0;
    // The 36-byte record: position, orientation, speed, birth fraction and
    // age as big-endian floats. Nothing happens while the stream is in
    // error; a field whose bytes are missing keeps its value.
    virtual Stream& Read(Stream& stream);
    virtual Stream& Write(Stream& stream);

    Vector3 position; // y grows downward; z is the sorting depth
    bool visible = false;
    float birthFraction = 0;
    float age = 0;
    Vector3 orientation; // turns of the launch velocity about x, y, z
    float speed = 0;
    // The gradient colour modes keep other values in these slots (a float
    // in startColor, opacities in midColor, an index in endColor); they are
    // read and written with memcpy.
    EnginePixel color;
    EnginePixel startColor;
    EnginePixel midColor;
    EnginePixel endColor;

protected:
    // Exchanges the fields above with another particle's.
    void SwapFields(GenerationParticle& other) noexcept;

    GenerationParticle(const GenerationParticle&) = default;
    GenerationParticle& operator=(const GenerationParticle&) = default;
    ~GenerationParticle() = default;
};

// Comparisons of two particles of an array by depth: ascending runs from the
// smallest to the largest z, descending the other way. Equal depths and
// depths that are not numbers compare as 0, so neither is a strict ordering
// once a depth is NaN.
int CompareDepthAscending(const void* a, const void* b);
int CompareDepthDescending(const void* a, const void* b);

ZKT_END_NAMESPACE
