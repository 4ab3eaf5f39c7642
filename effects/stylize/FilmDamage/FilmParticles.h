// The film's damage drawn as vector shapes: dirt (blobs and soft spots),
// hairs (strands of cubic curves) and vertical scratches. Each particle takes
// its random properties from the thread's runtime generator as it is built,
// is drawn once into the frame and destroyed, so the seed of a pass decides
// every particle of it.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "render/paths/UBlit.h"

ZKT_BEGIN_NAMESPACE

namespace filmdamage {

// lo + rand x k x (hi - lo) in double, k being 1/32767 in single precision.
double RandRangeD(double lo, double hi);
inline float RandRange(float lo, float hi) {
    return float(RandRangeD(lo, hi));
}
// The next draw over 32767.
float Rand01();
// A percentage on 0..255 by the single-precision 2.55, in double.
inline double PercentTo255(double percent) {
    return percent * double(2.55f);
}
inline Pix32 SetPixAlpha(long alpha, Pix32 colour) {
    colour.alpha = UInt8(alpha & 0xFF);
    return colour;
}

class BaseFilmParticle {
public:
    BaseFilmParticle(PixWorld* target, long seed, float minOpacity, float maxOpacity, long refWidth,
                     long refHeight);
    virtual ~BaseFilmParticle() = default;

    bool alive = true;
    Pix32 color;
    long opacity = 0;
    long lifeLeft = 0;
    long seed = 0;
    float x = 0, y = 0;
    PixWorld* target;
    long refWidth, refHeight;
    // The target rows Draw writes (a band's); the draws it takes are the
    // same whatever the rows.
    BlitRows rows;
};

class CVerticalScratch : public BaseFilmParticle {
public:
    CVerticalScratch(PixWorld* target, long frame, long birth, long index, long seed, long minLife,
                     long maxLife, float minOpacity, float maxOpacity, float minWidth,
                     float maxWidth, float speed, long refWidth, long refHeight, Pix32 white,
                     Pix32 black);
    virtual void Draw(long frame, const ShortRect* bounds, long index);

    float velocity = 0;
    float width = 0;
    // Kept in double: 100 % must stay just below 255.
    double minAlpha = 0, maxAlpha = 0;
    long birth;
};

class CFilmDirt : public BaseFilmParticle {
public:
    enum : UInt8 { kBlob = 0, kSpot = 2 };
    CFilmDirt(PixWorld* target, long frame, float minOpacity, float maxOpacity, float minRadius,
              float maxRadius, float complexity, float gradient, long refWidth, long refHeight,
              Pix32 white, Pix32 black);
    virtual void Draw(long frame, const ShortRect* bounds, long index);

    Pix32 blackColor;
    UInt8 shape = kBlob;
    float radius = 0;
    float complexity = 0;
    float gradient = 0;
};

class CFilmHair : public BaseFilmParticle {
public:
    CFilmHair(PixWorld* target, long frame, float minOpacity, float maxOpacity, float thickness,
              float length, float width, long refWidth, long refHeight);
    virtual void Draw(long frame, const ShortRect* bounds, long index);

    float thickness;
    float length = 0;
    float width = 0;
    long hairOpacity = 0;
};

} // namespace filmdamage

ZKT_END_NAMESPACE
