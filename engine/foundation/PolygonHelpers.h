// Placing quadrilaterals and polygons on the pixel grid: bounds, rotation,
// per-line spans, the shape class of a quadrilateral, source-stepping
// coefficients and edge coverage. Coordinates are float pixels; Vector2
// stores y first.
#pragma once

#include "Geometry2D.h"

ZKT_BEGIN_NAMESPACE

// Floor of the smallest and ceiling of the largest corner coordinates,
// within the 16-bit range.
void BoxCorners(ShortRect& out, const Vector2* corners);
// The same in 32 bits, for corners that may lie far outside a frame.
void BoxCorners(LongRect& out, const Vector2* corners);

// Rotates (py, px) about centre by angle radians.
void RotateDPoint(Vector2& out, float py, float px, const Vector2& centre, float angle);

// The turn at each point: the direction of the edge arriving at point i
// minus that of the edge arriving at point i - 1 (radians). At most four
// points are used.
void PolygonCornerAngles(const Vector2* points, float* angles, SInt32 count);

enum QuadClass : SInt32 {
    kQuadAxisAligned = 0,    // first edge horizontal
    kQuadAxisTransposed = 1, // first edge vertical
    kQuadRotatedRect = 2,
    kQuadGeneral = 3,
};

// The coordinate tolerance is strict, the angle tolerance inclusive.
SInt32 ClassifyQuad(const Vector2* quad, float angleTolerance, float coordinateTolerance);

// The horizontal span, smaller value first, where image line `line` crosses
// the rectangle; hit is false when it misses.
void QuadLineExtent(const Vector2* rect, float* span, SInt32 line, SInt32 unused, bool& hit);

// Steps (1/256 source pixel per destination pixel, at least 256) and start
// positions that map the source rectangle onto the quadrilateral; index 0 is
// vertical, 1 horizontal. Answers 0 for no scaling, 1 for scaling only
// vertically, 2 only horizontally, 3 otherwise.
SInt32 ComputeQuadMapping(const Vector2* quad, FloatRect source, SInt32* steps, float* starts,
                          bool addOrigin);

// Integer and float bounds of the corners (of the frame when corners is
// null) and for each of the frame's lines whether it is used and its span.
void ComputePolygonLineExtents(const Vector2* corners, const ShortRect& frame, LongRect& bounds,
                               FloatRect& floatBounds, bool* used, SInt32* starts, SInt32* ends);

void UnionBounds(LongRect& bounds, FloatRect& floatBounds, const LongRect& addBounds,
                 const FloatRect& addFloatBounds);

// Fraction of pixel column [column, column + 1] left of an edge running from
// x = a at one end of the line to x = b at the other.
float PixelEdgeCoverage(float a, float b, float column);

// An empty list gives the empty rectangle.
void PolygonBoundingRect(FloatRect& out, const Vector2* points, SInt32 count);

// Largest distance between a[i] and b[i]; 0 for an empty list.
float MaximumDistance(const Vector2* a, const Vector2* b, SInt32 count);

ZKT_END_NAMESPACE
