// Float value types of the 3D render system: 2D, 3D and homogeneous points,
// boxes, the integer rectangle, lines and planes. Plain values without error
// reporting: non-finite values propagate.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct m33f;
struct m44f;
struct p4f;

struct RS3dMath {
    // The tolerance of the approximate comparisons.
    static constexpr float tol = 1e-4f;
    static constexpr float pi = 3.1415927f;
    static constexpr float halfpi = 1.5707964f;
    static constexpr float onehalfpi = 4.712389f;
    static constexpr float twopi = 6.2831855f;
    static constexpr float deg2rad = 0.017453292f;
    static constexpr float rad2deg = 57.29578f;

    RS3dMath& operator=(const RS3dMath&) { return *this; }

    // Wraps radians into [0, 2 pi), snapping to 0, pi/2, pi and 3 pi/2.
    static float clamp_rad(float x);
    // Wraps degrees into [0, 360) in place, snapping to 0, 90, 180 and 270;
    // answers the multiple of 360 that was subtracted.
    static int clamp_deg(float& v);
};

struct p2f {
    float x = 0;
    float y = 0;

    p2f() = default;
    p2f(int a, int b) : x(float(a)), y(float(b)) {}
    p2f(float a, float b) : x(a), y(b) {}
    p2f(double a, double b) : x(float(a)), y(float(b)) {}

    p2f& set(float a, float b);
    p2f& set(double a, double b);
    p2f& reset();

    const float* asfloat() const { return &x; }
    operator const float*() const { return &x; }
    // y for 1, x for every other index.
    float& operator[](int i) { return i == 1 ? y : x; }

    p2f operator+(const p2f& b) const { return p2f(x + b.x, y + b.y); }
    p2f operator-(const p2f& b) const { return p2f(x - b.x, y - b.y); }
    p2f operator-() const { return p2f(-x, -y); }
    p2f operator*(float s) const { return p2f(x * s, y * s); }
    p2f operator*(double s) const { return *this * float(s); }
    p2f operator/(float s) const { return p2f(x / s, y / s); }
    p2f operator/(double s) const { return *this / float(s); }
    p2f& operator+=(const p2f& b);
    p2f& operator-=(const p2f& b);
    p2f& operator*=(float s);
    p2f& operator*=(double s) { return *this *= float(s); }
    p2f& operator/=(float s);
    p2f& operator/=(double s) { return *this /= float(s); }

    // Approximate: every difference below RS3dMath::tol.
    bool operator==(const p2f& b) const;
    bool operator!=(const p2f& b) const { return !(*this == b); }

    float dot(const p2f& b) const { return x * b.x + y * b.y; }
    float sqlength() const { return x * x + y * y; }
    float length() const;
    // A unit copy; the vector itself is unchanged.
    p2f normalize() const;
    // Angle between the two directions, 0 when it is not defined.
    float rad(const p2f& b) const;
    float deg(const p2f& b) const { return rad(b) * RS3dMath::rad2deg; }
    // When any component is smaller in magnitude than v, all become v.
    p2f& lowUniClamp(float v);
};

// A fourth word follows x, y, z: it takes part in no arithmetic, is 0 in
// every computed vector and all ones in one made from a p4f.
struct p3f {
    float x = 0;
    float y = 0;
    float z = 0;
    UInt32 pad = 0;

    p3f() = default;
    p3f(float a, float b, float c) : x(a), y(b), z(c) {}
    p3f(double a, double b, double c) : x(float(a)), y(float(b)), z(float(c)) {}
    explicit p3f(const float* p) : x(p[0]), y(p[1]), z(p[2]) {}
    p3f(const p2f& v) : x(v.x), y(v.y) {}
    p3f(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    p3f(const p4f& v);
    p3f& operator=(const p4f& v);

    p3f& set(float a, float b, float c);
    p3f& set(double a, double b, double c);
    // The translation of a 16-float column-major matrix.
    p3f& set(const float* m);
    p3f& reset();

    static p3f xaxis() { return p3f(1.0f, 0.0f, 0.0f); }
    static p3f yaxis() { return p3f(0.0f, 1.0f, 0.0f); }
    static p3f zaxis() { return p3f(0.0f, 0.0f, 1.0f); }

    const float* asfloat() const { return &x; }
    operator float*() { return &x; }
    operator const float*() const { return &x; }
    // y for 1, z for 2, x for every other index.
    float& operator[](int i) { return i == 1 ? y : (i == 2 ? z : x); }
    const float& operator[](int i) const { return i == 1 ? y : (i == 2 ? z : x); }

    p3f operator+(const p3f& b) const { return p3f(x + b.x, y + b.y, z + b.z); }
    p3f operator-(const p3f& b) const { return p3f(x - b.x, y - b.y, z - b.z); }
    p3f operator-() const { return p3f(-x, -y, -z); }
    p3f operator*(float s) const { return p3f(x * s, y * s, z * s); }
    p3f operator*(double s) const { return *this * float(s); }
    p3f operator/(float s) const { return p3f(x / s, y / s, z / s); }
    p3f operator/(double s) const { return *this / float(s); }
    p3f& operator+=(const p3f& b);
    p3f& operator-=(const p3f& b);
    p3f& operator*=(float s);
    p3f& operator*=(double s) { return *this *= float(s); }
    p3f& operator/=(float s);
    p3f& operator/=(double s) { return *this /= float(s); }

    // Approximate: every difference below RS3dMath::tol.
    bool operator==(const p3f& b) const { return equal(b, RS3dMath::tol); }
    bool operator!=(const p3f& b) const { return !(*this == b); }
    bool equal(const p3f& b, float eps) const;

    float dot(const p3f& b) const { return x * b.x + y * b.y + z * b.z; }
    float sqlength() const { return x * x + y * y + z * z; }
    float length() const;
    p3f normalize() const;
    p3f cross(const p3f& b) const;
    // Cross product of the unit copies; its length is the sine of the angle.
    p3f rotax(const p3f& b) const;
    float rad(const p3f& b) const;
    float deg(const p3f& b) const { return rad(b) * RS3dMath::rad2deg; }
    p3f inverse() const { return p3f(-x, -y, -z); }
    p3f& lowUniClamp(float v);

    // M v (the vector is a column on the right); the 4x4 form adds the
    // translation column and ignores row 3.
    p3f operator*(const m33f& m) const;
    p3f operator*(const m44f& m) const;
    p3f& operator*=(const m33f& m);
    p3f& operator*=(const m44f& m);

    // Wraps each angle (degrees) in place; answers the multiples of 360
    // that were subtracted.
    p3f clamp_deg();
    // Each angle moved by at most one turn toward ref.
    p3f closest_deg_octave(const p3f& ref) const;
    // Sum of the squared per-axis angle differences, each at most 180.
    float euler_distance_sq(const p3f& ref) const;
};

struct p4f {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    p4f() = default;
    p4f(float a, float b, float c, float d) : x(a), y(b), z(c), w(d) {}
    p4f(double a, double b, double c, double d)
        : x(float(a)), y(float(b)), z(float(c)), w(float(d)) {}
    p4f(const p3f& v) : x(v.x), y(v.y), z(v.z), w(1) {}
    p4f& operator=(const p3f& v);

    void set(float a, float b, float c, float d);
    void set(double a, double b, double c, double d);
    p4f& reset();

    const float* asfloat() const { return &x; }
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    p4f operator+(const p4f& b) const { return p4f(x + b.x, y + b.y, z + b.z, w + b.w); }
    p4f operator-(const p4f& b) const { return p4f(x - b.x, y - b.y, z - b.z, w - b.w); }
    p4f operator-() const { return p4f(-x, -y, -z, -w); }
    p4f operator*(float s) const { return p4f(x * s, y * s, z * s, w * s); }
    p4f operator/(float s) const { return p4f(x / s, y / s, z / s, w / s); }
    p4f& operator+=(const p4f& b);
    p4f& operator-=(const p4f& b);
    p4f& operator*=(float s);
    p4f& operator/=(float s);
};

// An RGBA colour of floats; o is the opacity.
struct col4f {
    float r = 1;
    float g = 1;
    float b = 1;
    float o = 1;

    col4f() = default;
    col4f(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), o(alpha) {}
    // Channels of 0 .. 255.
    col4f(int red, int green, int blue, int alpha)
        : r(float(red) / 255.0f), g(float(green) / 255.0f), b(float(blue) / 255.0f),
          o(float(alpha) / 255.0f) {}
    col4f(const Pix32& p)
        : r(float(p.red) / 255.0f), g(float(p.green) / 255.0f), b(float(p.blue) / 255.0f),
          o(float(p.alpha) / 255.0f) {}

    // Scales the colour; the result is opaque.
    col4f operator*(float f) const { return col4f(r * f, g * f, b * f, 1.0f); }
};

struct box4f {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;

    box4f() = default;
    // Centre and size.
    box4f(float cx, float cy, float w, float h);
    box4f(double cx, double cy, double w, double h);
    // Centre and side of a square.
    box4f(float cx, float cy, float s) : box4f(cx, cy, s, s) {}
    box4f(double cx, double cy, double s) : box4f(cx, cy, s, s) {}

    // A moved copy; the box itself is unchanged.
    box4f move(float dx, float dy) const;
    box4f move(double dx, double dy) const { return move(float(dx), float(dy)); }

    operator float*() { return &x0; }
    operator const float*() const { return &x0; }
};

// The layout of Rect: top, left, bottom, right.
struct RS3dRect {
    SInt16 top = 0;
    SInt16 left = 0;
    SInt16 bottom = 0;
    SInt16 right = 0;

    RS3dRect() = default;
    // Note the argument order against the stored order.
    RS3dRect(short l, short t, short r, short b) : top(t), left(l), bottom(b), right(r) {}
    RS3dRect(const Rect& r) : top(r.top), left(r.left), bottom(r.bottom), right(r.right) {}
    RS3dRect& operator=(const Rect& r);

    bool operator==(const RS3dRect& r) const;
    bool operator!=(const RS3dRect& r) const { return !(*this == r); }
    bool operator==(const Rect& r) const { return *this == RS3dRect(r); }
    bool operator!=(const Rect& r) const { return !(*this == r); }

    short Width() const;
    short Height() const;
    p2f Center() const;
    // Shared edges count as within.
    bool Within(const RS3dRect& r) const;
    // Same centre, 1/n of the size; n below 1 counts as 1.
    RS3dRect Shrink(int n) const;
};

// The line through p0 and p1.
struct linef {
    p3f p0;
    p3f p1;

    linef(const p3f& a, const p3f& b) : p0(a), p1(b) {}
    // From the origin to b.
    explicit linef(const p3f& b) : p1(b) {}

    // Points from p1 to p0.
    p3f vec() const { return p0 - p1; }
    p3f normalizedVec() const { return vec().normalize(); }
    float sqlength() const { return vec().sqlength(); }
    float length() const { return vec().length(); }
    // The point of this line nearest to the other line; p0 for parallel lines.
    p3f closestTo(const linef& other) const;
    // p0 + ((q - p0) . (p1 - p0)) (p1 - p0): the foot of the perpendicular only
    // for a segment of unit length.
    p3f closestTo(const p3f& q) const;
    bool parallel(const linef&) const { return false; }
    bool intersects(const linef&) const { return false; }
    bool intersects(const p3f&) const { return false; }
};

// A point on the plane and its normal (of any length).
struct planef {
    p3f point;
    p3f normal;

    planef() = default;
    planef(const p3f& pt, const p3f& n) : point(pt), normal(n) {}

    // False for a line parallel to the plane.
    bool intersects(const linef& l) const;
    // Not finite for a parallel line: ask intersects first.
    p3f intersection(const linef& l) const;
};

ZKT_END_NAMESPACE
