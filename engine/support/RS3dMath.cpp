/*
 * Carries out the arithmetic of the small vector, box, rectangle, line and plane types. Compound
 * operators change the object and return it, while normalize, cross, move and Shrink return new
 * values. Angles are found by normalizing both vectors and passing their dot product to AngleOf.
 * Lines and planes are built on p3f, with directions taken as differences of two points. Divisors
 * are mostly left unchecked, so callers have to expect non-finite results from degenerate input.
 */
#include "RS3dMath.h"

#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

// acos of the dot product of unit vectors, 0 when it falls outside -1 .. 1
// (rounding, or a zero-length input).
float AngleOf(float d) {
    // A NaN fails both comparisons and so also gives 0.
    return (d >= -1 && d <= 1) ? std::acos(d) : 0.0f;
}

} // namespace

// p2f

p2f& p2f::set(float a, float b) {
    x = a;
    y = b;
    return *this;
}

p2f& p2f::set(double a, double b) {
    return set(float(a), float(b));
}

p2f& p2f::reset() {
    return set(0.0f, 0.0f);
}

p2f& p2f::operator+=(const p2f& b) {
    x += b.x;
    y += b.y;
    return *this;
}

p2f& p2f::operator-=(const p2f& b) {
    x -= b.x;
    y -= b.y;
    return *this;
}

p2f& p2f::operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
}

p2f& p2f::operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
}

bool p2f::operator==(const p2f& b) const {
    // A difference of NaN is never below the tolerance, so such points compare as unequal.
    return std::fabs(x - b.x) < RS3dMath::tol && std::fabs(y - b.y) < RS3dMath::tol;
}

float p2f::length() const {
    return std::sqrt(sqlength());
}

p2f p2f::normalize() const {
    // A zero vector has length 0, and the division then gives non-finite components.
    return *this / length();
}

float p2f::rad(const p2f& b) const {
    const p2f u = normalize(), v = b.normalize();
    return AngleOf(u.y * v.y + u.x * v.x);
}

p2f& p2f::lowUniClamp(float v) {
    // One small component replaces both: with v = 0.01, (0.001, 5) becomes (0.01, 0.01).
    if (std::fabs(x) < v || std::fabs(y) < v)
        x = y = v;
    return *this;
}

// p3f

p3f::p3f(const p4f& v) : x(v.x), y(v.y), z(v.z), pad(~0u) {}

// Drops w without dividing by it.
p3f& p3f::operator=(const p4f& v) {
    x = v.x;
    y = v.y;
    z = v.z;
    pad = ~0u;
    return *this;
}

// Leaves pad alone, so a vector made from a p4f keeps its all-ones word.
p3f& p3f::set(float a, float b, float c) {
    x = a;
    y = b;
    z = c;
    return *this;
}

p3f& p3f::set(double a, double b, double c) {
    return set(float(a), float(b), float(c));
}

p3f& p3f::set(const float* m) {
    return set(m[12], m[13], m[14]);
}

p3f& p3f::reset() {
    return set(0.0f, 0.0f, 0.0f);
}

p3f& p3f::operator+=(const p3f& b) {
    x += b.x;
    y += b.y;
    z += b.z;
    return *this;
}

p3f& p3f::operator-=(const p3f& b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
    return *this;
}

p3f& p3f::operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

p3f& p3f::operator/=(float s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

bool p3f::equal(const p3f& b, float eps) const {
    return std::fabs(x - b.x) < eps && std::fabs(y - b.y) < eps && std::fabs(z - b.z) < eps;
}

float p3f::length() const {
    return std::sqrt(sqlength());
}

p3f p3f::normalize() const {
    return *this / length();
}

p3f p3f::cross(const p3f& b) const {
    // The x axis crossed with the y axis gives the z axis.
    return p3f(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
}

p3f p3f::rotax(const p3f& b) const {
    return normalize().cross(b.normalize());
}

float p3f::rad(const p3f& b) const {
    const p3f u = normalize(), v = b.normalize();
    return AngleOf(u.y * v.y + u.x * v.x + u.z * v.z);
}

p3f& p3f::lowUniClamp(float v) {
    if (std::fabs(x) < v || std::fabs(y) < v || std::fabs(z) < v)
        x = y = z = v;
    return *this;
}

// p4f

p4f& p4f::operator=(const p3f& v) {
    set(v.x, v.y, v.z, 1.0f);
    return *this;
}

void p4f::set(float a, float b, float c, float d) {
    x = a;
    y = b;
    z = c;
    w = d;
}

void p4f::set(double a, double b, double c, double d) {
    set(float(a), float(b), float(c), float(d));
}

p4f& p4f::reset() {
    set(0.0f, 0.0f, 0.0f, 1.0f);
    return *this;
}

p4f& p4f::operator+=(const p4f& b) {
    // w is added too: two points with w = 1 sum to w = 2.
    return *this = *this + b;
}

p4f& p4f::operator-=(const p4f& b) {
    return *this = *this - b;
}

p4f& p4f::operator*=(float s) {
    return *this = *this * s;
}

p4f& p4f::operator/=(float s) {
    return *this = *this / s;
}

// box4f

box4f::box4f(float cx, float cy, float w, float h)
    : x0(cx - w / 2), y0(cy - h / 2), x1(cx + w / 2), y1(cy + h / 2) {}

box4f::box4f(double cx, double cy, double w, double h)
    : box4f(float(cx), float(cy), float(w), float(h)) {}

box4f box4f::move(float dx, float dy) const {
    box4f b = *this;
    b.x0 += dx;
    b.y0 += dy;
    b.x1 += dx;
    b.y1 += dy;
    return b;
}

// RS3dRect

RS3dRect& RS3dRect::operator=(const Rect& r) {
    return *this = RS3dRect(r);
}

bool RS3dRect::operator==(const RS3dRect& r) const {
    return top == r.top && left == r.left && bottom == r.bottom && right == r.right;
}

short RS3dRect::Width() const {
    // The absolute value keeps the width positive even when left and right are swapped.
    return short(std::abs(right - left));
}

short RS3dRect::Height() const {
    return short(std::abs(bottom - top));
}

p2f RS3dRect::Center() const {
    return p2f(left + Width() * 0.5f, top + Height() * 0.5f);
}

bool RS3dRect::Within(const RS3dRect& r) const {
    return top >= r.top && bottom <= r.bottom && left >= r.left && right <= r.right;
}

RS3dRect RS3dRect::Shrink(int n) const {
    if (n < 1)
        n = 1;
    const int w = Width(), h = Height();
    // Half sizes are whole numbers, so the result always has even sides. A width of 101 from left
    // 0 with n = 2 gives hw = 25 and cx = 50, hence 25 to 75.
    const int hw = w / (2 * n), hh = h / (2 * n);
    const int cx = left + w / 2, cy = top + h / 2;
    RS3dRect r;
    r.top = SInt16(cy - hh);
    r.left = SInt16(cx - hw);
    r.bottom = SInt16(cy + hh);
    r.right = SInt16(cx + hw);
    return r;
}

// linef

p3f linef::closestTo(const linef& other) const {
    const p3f e1 = p1 - p0, e2 = other.p1 - other.p0, r = p0 - other.p0;
    const float a = e1.dot(e1), b = e1.dot(e2), c = e2.dot(e2), d = e1.dot(r), e = e2.dot(r);
    const float den = a * c - b * b;
    // den is the product of the squared lengths times the squared sine of the angle, so very short
    // segments count as parallel too.
    if (std::fabs(den) <= 1e-4f)
        return p0;
    // s is measured in lengths of p1 - p0 and is not limited to 0 .. 1. For a line from the origin
    // to (1, 0, 0) and another through (3, 1, 1) and (3, 2, 1), s is 3 and the point (3, 0, 0).
    const float s = (b * e - c * d) / den;
    return p0 + e1 * s;
}

p3f linef::closestTo(const p3f& q) const {
    const p3f e = p1 - p0;
    return p0 + e * (q - p0).dot(e);
}

// planef

bool planef::intersects(const linef& l) const {
    return std::fabs(normal.dot(l.p0 - l.p1)) > RS3dMath::tol;
}

p3f planef::intersection(const linef& l) const {
    const p3f d = l.p0 - l.p1;
    // The length of the normal cancels out, as does the backward direction of d. For the plane z =
    // 0 and a line from (0, 0, 4) to (0, 0, 2), t = -4 / 2 = -2, which lands on the origin.
    const float t = normal.dot(point - l.p0) / normal.dot(d);
    return l.p0 + d * t;
}

ZKT_END_NAMESPACE
