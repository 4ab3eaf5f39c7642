/*
 * Converts float rectangles to 16-bit and 16.16 ones, pinning values before the integer casts, and
 * turns four-cornered shapes into per-row spans. For a QuadriLateral the corners come first, then
 * any offset, then ComputeBounds; the line array methods read only the stored bounds, never the
 * corners. A union is taken over boxes, so its spans can cover ground that lies in none of the
 * shapes.
 */
#include "Geometry2D.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

float ClampToShort(float v) {
    // NaN fails this test; without it the max below would turn NaN into -32768.
    if (!(v == v))
        return 0;
    return std::min(32767.0f, std::max(-32768.0f, v));
}

// Truncated toward zero, raised by one when positive and not whole.
SInt32 CeilPositive(float v) {
    // The cast needs v already in integer range, which callers ensure with ClampToShort. 2.25
    // gives 3, while -2.25 gives -2, truncation being the ceiling below zero.
    SInt32 t = SInt32(v);
    return (v > 0 && float(t) != v) ? t + 1 : t;
}

// Conversions that would leave the 32-bit range saturate instead.
SInt32 SaturateToInt32(double v) {
    if (!(v == v))
        return 0;
    // Both limits are exact in double; a float would round 2147483647 up to 2^31.
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return SInt32(v);
}

SInt32 Trunc32(float v) {
    return SaturateToInt32(v);
}

SInt32 TruncCeil(float v) {
    SInt32 t = SaturateToInt32(v);
    // The INT32_MAX test stops t + 1 from overflowing once the value has saturated, as 3e9 does.
    return (v > 0 && double(t) != double(v) && t != INT32_MAX) ? t + 1 : t;
}

struct Box {
    SInt32 top, left, bottom, right;
};

// Index i is the row itself, so top 2 and bottom 4 mark rows 2, 3 and 4. Unmarked rows keep their
// old starts and ends, so used must be checked first.
void FillLineArrays(const Box& b, SInt32* starts, SInt32* ends, bool* used, SInt32 count) {
    for (SInt32 i = 0; i < count; ++i) {
        used[i] = b.top <= i && i <= b.bottom;
        if (used[i]) {
            starts[i] = b.left;
            ends[i] = b.right;
        }
    }
}

Box BoxOf(const ShortRect& r) {
    return Box{r.top, r.left, r.bottom, r.right};
}

Box Union(Box a, const ShortRect& r) {
    a.top = std::min<SInt32>(a.top, r.top);
    a.left = std::min<SInt32>(a.left, r.left);
    a.bottom = std::max<SInt32>(a.bottom, r.bottom);
    a.right = std::max<SInt32>(a.right, r.right);
    return a;
}

} // namespace

// Scaling by a power of two is exact; only Fixed values of more than 24 significant bits round on
// becoming float.
FloatRect::FloatRect(const FixedRect& f)
    : left(f.left * (1.0f / 65536)), top(f.top * (1.0f / 65536)), right(f.right * (1.0f / 65536)),
      bottom(f.bottom * (1.0f / 65536)) {}

FloatRect& FloatRect::Translate(float dx, float dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

FloatRect& FloatRect::Scale(float sx, float sy) {
    // Only the size of this temporary matters, as CenterRect supplies the position: 10..30 scaled
    // by 0.5 becomes 15..25.
    FloatRect sized(0.0f, 0.0f, Width() * sx, Height() * sy);
    *this = sized.CenterRect(*this);
    return *this;
}

FloatRect FloatRect::CenterRect(const FloatRect& outer) const {
    FloatRect r;
    float w = Width();
    float h = Height();
    // A rectangle larger than outer gets a negative margin and overhangs equally on both sides.
    r.left = outer.left + (outer.Width() - w) / 2;
    r.top = outer.top + (outer.Height() - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

// Earlier sides are overwritten. For a frame spanning 0..200, l = 0.25 and r = 0.1 give 50..180.
void FloatRect::CropRect(float l, float t, float r, float b, const ShortRect& frame) {
    SInt16 w = SInt16(frame.right - frame.left);
    SInt16 h = SInt16(frame.bottom - frame.top);
    left = frame.left + w * l;
    right = frame.right - w * r;
    top = frame.top + h * t;
    bottom = frame.bottom - h * b;
}

FixedRect FloatRect::MakeFixedRect() const {
    // The product by 65536 is exact in float; the half is added in double.
    auto fix = [](float v) { return SaturateToInt32(double(v * 65536.0f) + 0.5); };
    FixedRect f;
    f.left = fix(left);
    f.top = fix(top);
    f.right = fix(right);
    f.bottom = fix(bottom);
    return f;
}

void FloatRect::ClipToShortRect(ShortRect& out) const {
    out.left = SInt16(ClampToShort(left));
    out.top = SInt16(ClampToShort(top));
    out.right = SInt16(ClampToShort(right));
    out.bottom = SInt16(ClampToShort(bottom));
}

// Positive sides 1.2..3.4 become 1..4 here and 2..3 in EnclosedRect.
ShortRect FloatRect::EnclosingRect() const {
    ShortRect r;
    r.left = SInt16(ClampToShort(left));
    r.top = SInt16(ClampToShort(top));
    r.right = SInt16(CeilPositive(ClampToShort(right)));
    r.bottom = SInt16(CeilPositive(ClampToShort(bottom)));
    return r;
}

ShortRect FloatRect::EnclosedRect() const {
    ShortRect r;
    r.left = SInt16(CeilPositive(ClampToShort(left)));
    r.top = SInt16(CeilPositive(ClampToShort(top)));
    r.right = SInt16(ClampToShort(right));
    r.bottom = SInt16(ClampToShort(bottom));
    return r;
}

QuadriLateral::QuadriLateral() {
    for (Vector2& c : corners)
        c.x = c.y = kUnset;
}

void QuadriLateral::SetCornersFromPoly(const Vector2* four) {
    for (int i = 0; i < 4; ++i)
        corners[i] = four[i];
}

// Moves the corners only; bounds stay stale until ComputeBounds runs again.
void QuadriLateral::AddOffset(const ShortPoint& offset) {
    for (Vector2& c : corners) {
        c.y += offset.v;
        c.x += offset.h;
    }
}

// A shape wholly below clip yields bottom above top: rows 300..400 against 0..240 give top 300,
// bottom 240, and the line arrays then mark no row.
void QuadriLateral::ComputeBounds(ShortRect clip) {
    float minY = corners[0].y, maxY = corners[0].y;
    float minX = corners[0].x, maxX = corners[0].x;
    for (const Vector2& c : corners) {
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
    }
    // Clipping in 32 bits keeps corners outside the 16-bit range from wrapping.
    bounds.top = SInt16(std::max<SInt32>(Trunc32(minY), clip.top));
    bounds.left = SInt16(std::max<SInt32>(Trunc32(minX), clip.left));
    bounds.bottom = SInt16(std::min<SInt32>(TruncCeil(maxY), clip.bottom));
    bounds.right = SInt16(std::min<SInt32>(TruncCeil(maxX), clip.right));
}

void QuadriLateral::ComputeLineArrays(SInt32* starts, SInt32* ends, bool* used,
                                      SInt32 count) const {
    FillLineArrays(BoxOf(bounds), starts, ends, used, count);
}

void QuadriLateral::ComputeUnionLineArrays(SInt32* starts, SInt32* ends, bool* used, SInt32 count,
                                           const QuadriLateral& other) const {
    FillLineArrays(Union(BoxOf(bounds), other.bounds), starts, ends, used, count);
}

void QuadriLateral::ComputeUnionLineArrays(SInt32* starts, SInt32* ends, bool* used, SInt32 count,
                                           const QuadriLateral& other1,
                                           const QuadriLateral& other2) const {
    FillLineArrays(Union(Union(BoxOf(bounds), other1.bounds), other2.bounds), starts, ends, used,
                   count);
}

// Pass init as true for the first shape and false for later ones to accumulate a common box.
// Seeding from a corner keeps the origin out of it.
void QuadriLateral::EncloseWithRect(FloatRect& r, bool init) const {
    if (init)
        r = FloatRect(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const Vector2& c : corners) {
        r.left = std::min(r.left, c.x);
        r.right = std::max(r.right, c.x);
        r.top = std::min(r.top, c.y);
        r.bottom = std::max(r.bottom, c.y);
    }
}

ZKT_END_NAMESPACE
