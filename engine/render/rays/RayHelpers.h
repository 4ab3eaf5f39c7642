// Small helpers of the ray bursts: colour widening, luma, the colour
// multiply kernel, the spread blur's quality table, the intensity wave of
// angular splits, the normalisation of split intensities and the trace.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct SingleRay;

inline Pix64 ToPix64(const Pix32Base& p) {
    return Pix64(p);
}

// (77 r + 150 g + 29 b) >> 8 on the channels as they stand.
inline UInt32 Luma8(const Pix64Base& p) {
    return (77u * p.red + 150u * p.green + 29u * p.blue) >> 8;
}

// b when a is full scale, else a b >> 15.
inline UInt16 MultiplyChannel64(UInt16 a, UInt16 b) {
    return a == 0x8000 ? b : UInt16((UInt32(a) * b) >> 15);
}

// The colour channels of destination multiplied by the source's; alpha stays.
inline void MultiplyPixel64(Pix64Base& destination, const Pix64Base& source) {
    destination.red = MultiplyChannel64(destination.red, source.red);
    destination.green = MultiplyChannel64(destination.green, source.green);
    destination.blue = MultiplyChannel64(destination.blue, source.blue);
}

// The spread blur's setting for Gaussian quality 0..5; 0 outside.
int SpreadBlurQualityValue(int quality);

// 0.75 + 0.25 cos(0.1 x).
float RayIntensityWave(float x);

// Divides every intensity by the root of the sum of their squares;
// nothing changes when that sum is 0.
void NormalizeRayIntensities(SingleRay* rays, int count);

// printf to stderr while the lens-flare trace switch is on.
__attribute__((format(printf, 1, 2))) void RayTrace(const char* format, ...);

ZKT_END_NAMESPACE
