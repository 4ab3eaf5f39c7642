// Polar positions of the distortions in 24.8 fixed point with lookup tables
// only: 24.8 pixels (256 one pixel) and 24.8 degrees (92160 a full turn),
// sines and cosines in 16.16 from a one-sample-per-degree wave table.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/WaveTable.h"
#include "render/resampling/DistortionMap.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

constexpr SInt32 kFix24Degrees90 = 23040;
constexpr SInt32 kFix24Degrees180 = 46080;
constexpr SInt32 kFix24Degrees360 = 92160;

// Fills gFix24ArcTanDegrees once per process, also when several threads ask.
void FillFix24ArcTanTable();
// Fills, once per process, every table the distortions read in their jobs:
// gFix24ArcTanDegrees, gSineWaveTable, gArcTan and gArcCos.
void FillDistortionTables();

// atan2(y, x) in 24.8 degrees, -180 .. 180, 0 along +x and 90 along +y
// (down); y and x share any scale and (0, 0) gives 0.
SInt32 Fix24ArcTan2Degrees(SInt32 y, SInt32 x);

// The table's value at a 24.8 degree angle of any sign: with
// gSineWaveTable the sine in 16.16, 90 degrees on the cosine.
SInt32 Fix24WaveLookup(SInt32 angle, const WaveTable* table);

// An offset from a centre with its direction in 16.16; callers keep the
// radius at 16 (1/16 pixel) or more.
struct Fix24PolarVector {
    SInt32 radius = 0;
    SInt32 vertical = 0;
    SInt32 horizontal = 0;
    SInt32 cosine = 0;
    SInt32 sine = 0;
    SInt32 angle = 0;

    void SetDirection();
    void SetDirectionAndAngle();
};

// centre + radius * (sine, cosine), in integers below 512 pixels and in
// floating point beyond, where the products would overflow.
void Fix24PolarToPoint(const Fixed24Point& centre, const Fix24PolarVector& direction,
                       Fixed24Point* out, SInt32 radius);

ZKT_END_NAMESPACE
