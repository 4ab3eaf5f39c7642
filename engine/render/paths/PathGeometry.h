// Geometry of the path library's two segment kinds, lines and quadratics:
// lengths, evaluation, normals, nearest points, extrema and splitting.
// Coordinates are 16.16, curve parameters 2.30, lengths and distances
// doubles in pixels.
#pragma once

#include "ContourWalker.h"

ZKT_BEGIN_NAMESPACE

// Sign of (p - prev) x (next - p), exact: +1, -1 or 0.
int CrossSign(const FixedPoint& prev, const FixedPoint& p, const FixedPoint& next);

// The unit normal (2.30) of the direction dx, dy of rounded length length:
// the direction turned a quarter turn from +x towards +y, or for a length
// under 64 units, too short to divide by, the normal of the nearer axis.
FractPoint UnitNormal(SInt32 dx, SInt32 dy, SInt32 length);

// The nearest point of the line start..control to p: writes nearest - p
// into offset and answers its parameter (2.30).
SInt32 SegmentClosestPoint(const PathSegment& line, const FixedPoint* p, FixedPoint* offset);

// Lengths in pixels: the line's exact length; the quadratic's by the
// trapezoid rule over 32 equal parameter steps of its speed.
double LineLength(const PathSegment& line);
double QuadLength(const PathSegment& quad);
// 2.30 parameters at the given distances (pixels from the start,
// ascending) or, for null, at count evenly spaced distances. A curve that
// does not move gives 0 everywhere; distances at or before the start give
// 0, beyond the end 1.0.
void QuadParamsAtDistances(const PathSegment& quad, SInt32 count, const double* distances,
                           SInt32* params);
// Unit normals (2.30) at the parameters, or for null at 0, 1/(count+1), ...
void QuadNormalsAt(const PathSegment& quad, SInt32 count, const SInt32* params,
                   FractPoint* normals);
// The point at parameter t (2.30), de Casteljau with rounded products.
void QuadEval(const PathSegment& quad, SInt32 t, FixedPoint* out);
SInt32 QuadEvalCoord(SInt32 t, SInt32 a, SInt32 k, SInt32 b);

// The nearest point of the curve to p: writes nearest - p into offset and
// answers its parameter (2.30). A straight curve (control at the midpoint
// of its ends) is measured as its line.
SInt32 QuadClosestPoint(const PathSegment& quad, const FixedPoint* p, FixedPoint* offset);
// Squared distance in pixels from p to the curve's point at t (clamped to
// the ends); writes that point minus p into offset when given.
double QuadPointOffset(double t, const PathSegment& quad, const FixedPoint* p, FixedPoint* offset);
// Real roots of x^3 + a x^2 + b x + c = 0, coeffs = {c, b, a}; answers how
// many were written (1 to 3; a double root is written twice).
int SolveCubic(const double coeffs[3], double roots[3]);

// False for a curve that is a straight line, which it may rewrite with its
// control at the end.
bool QuadIsCurved(PathSegment& quad);
// Clamps the control into the box of the end points.
void QuadClampControl(PathSegment& quad);
// True when the coordinate a, k, b is not monotonic; t (2.30) where it
// turns.
bool QuadExtremum(SInt32* t, SInt32 a, SInt32 k, SInt32 b);
// Splits at count ascending parameters in (0, 1) into count + 1 pieces.
void QuadSplit(const PathSegment& quad, SInt32 count, const SInt32* params, PathSegment* pieces);
// Splits into at most three pieces monotonic in x and y; answers the count.
int QuadSplitMonotonic(const PathSegment& quad, PathSegment pieces[3]);
// The parameter where a monotonic coordinate a, k, b (relative to a level)
// crosses 0.
SInt32 QuadSolveCrossing(SInt32 a, SInt32 k, SInt32 b);

ZKT_END_NAMESPACE
