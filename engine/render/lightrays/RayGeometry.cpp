/*
 * Provides the geometry and sampling helpers behind the rays: moving points, building polygon
 * paths, finding a light's centre and fitting an image to a path as a texture. Coordinates are
 * mostly 16.16 fixed point, computed in floating point and brought back through Truncate, or added
 * with Add so that overflow wraps instead of being undefined. The functions keep no state between
 * calls. MakeFractionalPolygon builds its outline from repeated AddPolygonSide calls, which depend
 * on the builder's current point.
 */
#include "RayGeometry.h"

#include "foundation/FixedMath.h"
#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "image/PolygonCoverage.h"
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/LPath.h"
#include "foundation/MatrixRecord.h"
#include "zktport/Statuses.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Truncated toward zero and held to 32 bits; not-a-number gives 0.
SInt32 Truncate(double v) {
    // Written as a negated comparison so that not-a-number lands here too, along with values at or
    // below the lowest integer.
    if (!(v > -2147483648.0))
        return v != v ? 0 : SInt32(-2147483647 - 1);
    return v >= 2147483647.0 ? SInt32(2147483647) : SInt32(v);
}

// Sums of coordinates wrap as 32-bit integers.
SInt32 Add(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) + UInt32(b));
}

// One side from angle theta through sweep on the circle of radius r about
// (cx, cy), scaled per axis; a bulge puts a quadratic control point on the
// side's bisector between the chord's midpoint and the tangents' meeting.
void AddPolygonSide(CFixedPathBuilder& builder, SInt32 theta, SInt32 sweep, Fixed bulge, Fixed cx,
                    Fixed cy, Fixed r, float xScale, float yScale) {
    auto point = [&](SInt32 angle, Fixed radius, SInt32& x, SInt32& y) {
        x = Truncate(double(FractMultiply(FractCos(angle), radius)) * xScale + cx);
        y = Truncate(double(FractMultiply(FractSin(angle), radius)) * yScale + cy);
    };
    SInt32 x, y;
    if (bulge != 0) {
        const SInt32 half = sweep >> 1;
        const Fract c = FractCos(half);
        // The chord's midpoint lies at r times the cosine of half the sweep, the tangents' meeting
        // at r divided by it. For a 90 degree side of radius 1 these are 0.707 and 1.414, and a
        // bulge of one half puts the control point at 1.061.
        const SInt32 inner = FractMultiply(r, c);
        const SInt32 outer = FractDiv(r, c);
        // 128 bits: the span and the bulge may each take 32 bits.
        const __int128 bowed = __int128(SInt64(outer) - inner) * bulge + 0x8000;
        const SInt32 reach = Add(inner, PinToLong(SInt64(bowed >> 16)));
        point(Add(theta, half), reach, x, y);
        builder.Curve2To(x, y);
    }
    point(Add(theta, sweep), r, x, y);
    builder.LineTo(x, y);
}

} // namespace

// Turns from the x axis toward the y axis: 90 degrees takes an offset of (1, 0) to (0, 1). Both
// offsets are taken before point is overwritten.
void RotatePoint(const FixedPoint& center, FixedPoint& point, float degrees) {
    const float theta = degrees * floatPi / 180.0f;
    const double c = std::cos(theta), s = std::sin(theta);
    const double dx = double(point.x) - center.x, dy = double(point.y) - center.y;
    point.x = Truncate(center.x + dx * c - dy * s);
    point.y = Truncate(center.y + dy * c + dx * s);
}

// The angle is in radians here, unlike the degrees of RotatePoint.
void DisplacePolar(const FixedPoint& from, float distance, float angle, FixedPoint& to) {
    const float dx = distance * std::cos(angle), dy = distance * std::sin(angle);
    to.x = Add(from.x, DoubleToFixed(dx));
    to.y = Add(from.y, DoubleToFixed(dy));
}

void MidPoint(const FixedPoint& a, const FixedPoint& b, FixedPoint& out) {
    // The 64-bit sum cannot overflow, and the shift rounds down: -1 and 0 give -1.
    out.x = SInt32((SInt64(a.x) + b.x) >> 1);
    out.y = SInt32((SInt64(a.y) + b.y) >> 1);
}

// Builds a polygon with a 16.16 number of sides, starting at vertex. A positive aspect stretches x
// and any other stretches y: 0.5 gives an x scale of 1.5, -0.5 a y scale of 1.5.
LPath* MakeFractionalPolygon(Fixed sides, Fixed bulge, const FixedPoint* center,
                             const FixedPoint* vertex, float aspect) {
    float xScale = 1, yScale = 1;
    if (aspect > 0)
        xScale = 1 + aspect;
    else
        yScale = 1 - aspect;
    const SInt32 dx = SInt32(UInt32(vertex->x) - UInt32(center->x));
    const SInt32 dy = SInt32(UInt32(vertex->y) - UInt32(center->y));
    // Measured before the aspect is applied, since AddPolygonSide scales each axis itself.
    const Fixed radius = Truncate(std::sqrt(double(dx) * dx + double(dy) * dy) + 0.5);
    SInt32 theta = FixedAtan2(dx, dy);

    CFixedPathBuilder builder;
    const SInt32 whole = sides / 0x10000;
    // Two whole sides, with any fraction, or more than 400 are drawn as a circle.
    if (whole == 2 || whole > 400) {
        builder.MoveTo(Add(center->x, radius), center->y, false);
        builder.ArcTo(0, kFixed2Pi, radius, *center, false);
        return builder.GetLPath();
    }
    builder.MoveTo(Truncate(center->x + double(dx) * xScale),
                   Truncate(center->y + double(dy) * yScale), false);

    // Above one half the fraction becomes 2f - 1 of a side.
    const SInt32 fraction = sides & 0xFFFF;
    Fixed effective = sides - fraction;
    // 5.75 sides count as 5.5, making the step 360 / 5.5, about 65.5 degrees. 5.25 sides count as
    // 5, so a small fraction adds nothing.
    if (fraction > 0x8000)
        effective += FixedDiv(fraction - 0x8000, 0x8000);
    const SInt32 step = FixedDiv(kFixed2Pi, effective);

    // Without a bulge the fill's closing line is the last whole side.
    for (SInt64 k = 0x10000; bulge != 0 ? k <= sides : k < sides; k += 0x10000) {
        AddPolygonSide(builder, theta, step, bulge, center->x, center->y, radius, xScale, yScale);
        theta = Add(theta, step);
    }
    // The leftover part of a side gets the same part of the step: for 5.5 that is half, about 32.7
    // degrees.
    const SInt32 partial = effective & 0xFFFF;
    if (partial != 0)
        AddPolygonSide(builder, theta, SInt32((SInt64(step) * partial + 0x8000) >> 16), bulge,
                       center->x, center->y, radius, xScale, yScale);
    return builder.GetLPath();
}

// Averages pixel centres weighted by alpha or luma. Other types, and images whose weights are all
// zero, give the middle of the image; without engine pixels that is (0, 0).
void ComputeLightCenter(const PixWorld& image, LightCenterType type, Vector2& out) {
    const bool pixels = pixrows::HasEnginePixels(image);
    const SInt32 w = pixels ? image.Width() : 0;
    const SInt32 h = pixels ? image.Height() : 0;
    std::vector<float> columns(size_t(w > 0 ? w : 0));
    for (SInt32 x = 0; x < w; ++x)
        columns[size_t(x)] = float(x) + 0.5f;

    SInt64 sum = 0;
    float sx = 0, sy = 0;
    if (type == eLightCenterAlpha || type == eLightCenterLuma) {
        for (SInt32 y = 0; y < h; ++y) {
            const EnginePixel* row = image.LineStart(y);
            const float cy = float(y) + 0.5f;
            for (SInt32 x = 0; x < w; ++x) {
                const EnginePixel& p = row[x];
                // The luma weights add up to 256, so the shift returns the result to the range of
                // the channels.
                const SInt32 v = type == eLightCenterAlpha
                                     ? SInt32(p.alpha)
                                     : (77 * p.red + 150 * p.green + 29 * p.blue) >> 8;
                sum += v;
                sx += float(v) * columns[size_t(x)];
                sy += float(v) * cy;
            }
        }
    }
    if (sx != 0 && sy != 0) {
        out.x = sx / float(sum);
        out.y = sy / float(sum);
    } else {
        out.x = float(w) / 2;
        out.y = float(h) / 2;
    }
}

EnginePixel ComputeObscurationPixel(const PixWorld& image, float width, float height,
                                    FixedPoint center) {
    // Sizes below half a pixel are raised to it, so the sampled area does not vanish: a width of
    // 0.2 about 10 covers 9.75 to 10.25.
    width = width < 0.5f ? 0.5f : width;
    height = height < 0.5f ? 0.5f : height;
    const float cx = float(center.x) / 65536.0f, cy = float(center.y) / 65536.0f;
    const float x0 = cx - width / 2, x1 = cx + width / 2;
    const float y0 = cy - height / 2, y1 = cy + height / 2;
    return PixelArea::GetPixel(image, Vector2(x0, y0), Vector2(x1, y0), Vector2(x0, y1),
                               Vector2(x1, y1));
}

float ScaleCycleScale(float base, float exponent) {
    if (exponent == 0)
        return 1;
    return float(std::pow(double(base), double(exponent)));
}

// Returns a heap block the caller owns, obtained from operator new and holding a plain copy of the
// record.
TFixedTexture* CreateBitmapTexture(const PixWorld& image, LPath* path, float, float, float scale,
                                   Vector2 offset) {
    // Filled in a full record, then copied into a block of the kind's size.
    TFixedTexture record = {};
    record.kind = kBitmapTexture;
    record.bitmap.flags = kBitmapTile;
    // Left unfaded: the path library reads this word as the opacity.
    record.bitmap.opacity = kFract1;
    MatrixSetIdentity(&record.bitmap.matrix);

    const ShortRect& box = image.Box();
    const Fixed w = Fixed((box.right - box.left) * 0x10000);
    const Fixed h = Fixed((box.bottom - box.top) * 0x10000);
    FixedRect bounds;
    if (path)
        path->GetBounds(&bounds);
    // An empty path's bounds are inverted: its extents wrap, never trap.
    const Fixed bw = SInt32(UInt32(bounds.right) - UInt32(bounds.left));
    const Fixed bh = SInt32(UInt32(bounds.bottom) - UInt32(bounds.top));
    // Stretches the image to the path's bounds, then by scale: a 100 wide image on a 200 wide path
    // with scale 1 gets a factor of 2.
    const Fixed sx = Truncate(float(FixedDiv(bw, w)) * scale);
    const Fixed sy = Truncate(float(FixedDiv(bh, h)) * scale);
    MatrixScale(&record.bitmap.matrix, sx, sy, 0, 0);
    // Comes after the scaling so that the bounds' corner and the offset are not multiplied by it.
    MatrixTranslate(&record.bitmap.matrix, Add(bounds.left, DoubleToFixed(offset.x)),
                    Add(bounds.top, DoubleToFixed(offset.y)));

    const size_t size = TextureSize(&record);
    // The nothrow form returns null, so a failure is reported as the engine's LException rather
    // than std::bad_alloc.
    void* block = ::operator new(size, std::nothrow);
    if (!block)
        throw LException(memFullErr);
    std::memcpy(block, &record, size);
    return static_cast<TFixedTexture*>(block);
}

ZKT_END_NAMESPACE
