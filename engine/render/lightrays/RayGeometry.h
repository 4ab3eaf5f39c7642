// Free helpers of the rays, star and lens-flare renderers: 16.16 point
// arithmetic, regular polygons with a fractional number of sides, the
// weighted light centre of an image, the obscuration sample under a small
// rectangle and the bitmap texture that lays an image over a path.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "render/paths/TFixedTexture.h"

ZKT_BEGIN_NAMESPACE

class LPath;
class PixWorld;

// The weight of ComputeLightCenter; other values weigh nothing.
enum LightCenterType : UInt8 { eLightCenterOff = 0, eLightCenterAlpha = 1, eLightCenterLuma = 2 };

// Rotates point about center; with y pointing down a positive angle turns
// clockwise on screen. Results are truncated toward zero.
void RotatePoint(const FixedPoint& center, FixedPoint& point, float degrees);
// to = from moved distance pixels in direction angle (radians).
void DisplacePolar(const FixedPoint& from, float distance, float angle, FixedPoint& to);
// Halves of the sums, rounded toward minus infinity.
void MidPoint(const FixedPoint& a, const FixedPoint& b, FixedPoint& out);

// A closed regular polygon about center with vertex as its first corner.
// sides is 16.16: a fraction above one half grows a last side from nothing
// to a full one; sides 2 or above 400 give the circle through vertex.
// bulge (16.16) bows the sides outward (1.0: onto the tangents at the
// corners), negative values inward. aspect > 0 widens by 1 + aspect,
// aspect < 0 heightens by 1 - aspect. The caller owns the path.
LPath* MakeFractionalPolygon(Fixed sides, Fixed bulge, const FixedPoint* center,
                             const FixedPoint* vertex, float aspect);

// The centroid of the image's pixel centres weighted by alpha or luma, in
// pixels; the image centre when nothing weighs (0, 0 without pixels).
void ComputeLightCenter(const PixWorld& image, LightCenterType type, Vector2& out);

// The average colour under the width x height rectangle (each held to at
// least half a pixel) centred on center (16.16).
EnginePixel ComputeObscurationPixel(const PixWorld& image, float width, float height,
                                    FixedPoint center);

// 1 for a zero exponent, otherwise base to the exponent.
float ScaleCycleScale(float base, float exponent);

// A new bitmap texture (freed by DisposeTexture) that scales the image to
// the path's bounds and then by scale, its top-left corner at the bounds'
// one moved by offset (pixels). The two unnamed values are not used.
TFixedTexture* CreateBitmapTexture(const PixWorld& image, LPath* path, float, float, float scale,
                                   Vector2 offset);

ZKT_END_NAMESPACE
