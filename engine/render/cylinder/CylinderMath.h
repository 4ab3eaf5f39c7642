// The small numeric routines of the cylinder's surface geometry: quadratic
// roots, 12- and 16-bit fixed-point products, angle and crop wraps, the
// fixed-point arc sine and the light-level scale.
#pragma once

#include "foundation/ChannelMath.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

// 16.16 radians, truncated (pi is 205887, not the rounded 205888).
constexpr SInt32 kCylinderHalfPi = 102943;
constexpr SInt32 kCylinderPi = 205887;
constexpr SInt32 kCylinderTwoPi = 411774;

// Full scale of a map edge coverage: the build's pixel full scale.
constexpr SInt32 kCylinderCoverageFull = kEngineChannelMax;

// One root of a t^2 + b t + c = 0: the smaller (Minus) or larger (Plus) for
// a > 0. Without a real root, the vertex -b / 2a and *real false.
void SolveQuadraticMinus(const float* a, const float* b, const float* c, float* root, bool* real);
void SolveQuadraticPlus(const float* a, const float* b, const float* c, float* root, bool* real);

// a * b / 4096, a an angle scale, b a 16.16 angle.
SInt32 FixMul12(SInt32 a, SInt32 b);
// a * b / 4096 held to +-8388607 (a 24.8 coordinate of +-32767 pixels).
SInt32 FixMul12Clamped(SInt32 a, SInt32 b);
// a * b / 65536, b a 16.16 sine or cosine.
SInt32 FixMul16(SInt32 a, SInt32 b);

// Raises value by period until it is at least low, then lowers it until it
// is at most high.
SInt32 WrapIntoRange(SInt32 value, SInt32 high, SInt32 low, SInt32 period);
// value into 0 .. period - 1, every other period mirrored (period - 1 is
// followed by period - 1 again).
SInt32 MirrorModulo(SInt32 value, SInt32 period);
// asin(x / r) in 16.16 radians; r > 0.
SInt32 FixedArcSin(SInt32 x, SInt32 r);

// percent * 327.685 truncated: 100 gives 32768.
SInt32 PercentToLightLevel(float percent);
// The same on the line lighter's 0..256 scale (100 gives 256, 50 gives 128).
SInt32 PercentToLighterLevel(float percent);

ShortPoint MakeShortPoint(long v, long h);

ZKT_END_NAMESPACE
