// The 2D value types of the renderers. Points and integer rectangles put
// the vertical coordinate first (the Mac convention); FloatRect, FixedRect
// and LongPoint put the horizontal one first.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct ShortPoint {
    SInt16 v = 0;
    SInt16 h = 0;

    constexpr ShortPoint() = default;
    constexpr ShortPoint(SInt16 vert, SInt16 horiz) : v(vert), h(horiz) {}
};

// One Rect: top, left, bottom, right; bottom and right lie just outside.
struct ShortRect : Rect {
    constexpr ShortRect() : Rect{0, 0, 0, 0} {}
    constexpr ShortRect(SInt16 t, SInt16 l, SInt16 b, SInt16 r) : Rect{t, l, b, r} {}
    constexpr ShortRect(SInt16 width, SInt16 height) : Rect{0, 0, height, width} {}
    constexpr ShortRect(const Rect& r) : Rect(r) {}

    constexpr SInt16 Width() const { return SInt16(right - left); }
    constexpr SInt16 Height() const { return SInt16(bottom - top); }
};

constexpr bool operator==(const ShortRect& a, const ShortRect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
constexpr bool operator!=(const ShortRect& a, const ShortRect& b) {
    return !(a == b);
}

struct LongRect {
    SInt32 top = 0;
    SInt32 left = 0;
    SInt32 bottom = 0;
    SInt32 right = 0;
};

// Horizontal first.
struct LongPoint {
    SInt32 h = 0;
    SInt32 v = 0;
};

// 24.8 fixed point (256 is one pixel), row first.
struct Fixed24Point {
    SInt32 v = 0;
    SInt32 h = 0;
};

// 16.16 fixed point, horizontal first.
// 16.16 and 2.30 points of the path library, horizontal first.
struct FixedPoint {
    Fixed x = 0;
    Fixed y = 0;
};

inline bool operator==(const FixedPoint& a, const FixedPoint& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(const FixedPoint& a, const FixedPoint& b) {
    return !(a == b);
}

struct FractPoint {
    SInt32 x = 0;
    SInt32 y = 0;
};

struct FixedRect {
    Fixed left = 0;
    Fixed top = 0;
    Fixed right = 0;
    Fixed bottom = 0;
};

// Stored y (vertical) first; the constructor takes x first.
struct Vector2 {
    float y = 0;
    float x = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float px, float py) : y(py), x(px) {}

    Vector2& operator+=(const Vector2& o) {
        y += o.y;
        x += o.x;
        return *this;
    }
    constexpr bool operator==(const Vector2& o) const { return y == o.y && x == o.x; }
};

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float px, float py, float pz) : x(px), y(py), z(pz) {}
};

struct FloatRect {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    constexpr FloatRect() = default;
    constexpr FloatRect(SInt32 width, SInt32 height)
        : left(0), top(0), right(float(width)), bottom(float(height)) {}
    constexpr FloatRect(float l, float t, float r, float b)
        : left(l), top(t), right(r), bottom(b) {}
    explicit FloatRect(const FixedRect& f);

    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }

    FloatRect& Translate(float dx, float dy);
    // Grows or shrinks about the centre.
    FloatRect& Scale(float sx, float sy);
    FloatRect CenterRect(const FloatRect& outer) const;
    // What is left of frame after cutting the given fractions from each side.
    void CropRect(float l, float t, float r, float b, const ShortRect& frame);
    FixedRect MakeFixedRect() const;
    void ClipToShortRect(ShortRect& out) const;
    // Smallest integer rectangle around this one, within the 16-bit range.
    ShortRect EnclosingRect() const;
    // Largest integer rectangle inside this one, within the 16-bit range.
    ShortRect EnclosedRect() const;
};

// Four corners in order around the shape, then integer bounds.
struct QuadriLateral {
    // A float no real coordinate takes (bits 0xCD60E0E1): the corner is not set.
    static constexpr float kUnset = -235802128.0f;

    Vector2 corners[4];
    ShortRect bounds;

    QuadriLateral();

    void SetCornersFromPoly(const Vector2* four);
    void AddOffset(const ShortPoint& offset);
    void ComputeBounds(ShortRect clip);
    // Spans are those of the bounds box, not of the edges.
    void ComputeLineArrays(SInt32* starts, SInt32* ends, bool* used, SInt32 count) const;
    void ComputeUnionLineArrays(SInt32* starts, SInt32* ends, bool* used, SInt32 count,
                                const QuadriLateral& other) const;
    void ComputeUnionLineArrays(SInt32* starts, SInt32* ends, bool* used, SInt32 count,
                                const QuadriLateral& other1, const QuadriLateral& other2) const;
    void EncloseWithRect(FloatRect& r, bool init) const;
};

ZKT_END_NAMESPACE
