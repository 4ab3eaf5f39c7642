// Rotations from Euler angles and an axis, the angle-wrapping rules and the
// decomposition of a rotation matrix into the nearest Euler angles.
#include "RS3dMatrix.h"

#include "foundation/FloatToInt.h"

#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

// The comparison is false for NaN, so a NaN angle is not snapped to a constant.
bool Near(float a, float b) {
    return std::fabs(a - b) < RS3dMath::tol;
}

int Saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int(v));
}

} // namespace

// Wraps an angle into the range from 0 up to a full turn, then snaps values close to the listed
// constants so that later tests see one exact value. For example, -1.0 becomes about 5.283.
float RS3dMath::clamp_rad(float x) {
    if (x < 0) {
        // Beyond this adding a turn at a time takes too long, or never ends
        // once a turn is below the float's resolution.
        if (x < -1e6f)
            x = std::fmod(x, twopi);
        // fmod keeps the sign, so a large negative angle can still be below zero here and needs
        // one more turn.
        while (x < 0)
            x += twopi;
    } else if (x >= twopi) {
        x = std::fmod(x, twopi);
    }
    // A full turn counts as 0: adding a turn to a tiny negative angle can land on twopi.
    if (Near(x, 0) || Near(x, twopi))
        return 0;
    if (Near(x, onehalfpi))
        return onehalfpi;
    if (Near(x, halfpi))
        return halfpi;
    if (Near(x, pi))
        return pi;
    return x;
}

// Wraps v in place and returns the multiple of 360 taken off. 750 gives k = 720 and v = 30; -30
// truncates to 0 turns, so the extra 360 makes k = -360 and v = 330.
int RS3dMath::clamp_deg(float& v) {
    // Formed in 64 bits because the product can exceed int. v = 3.6e9 gives k = 3600000000, which
    // is returned as INT32_MAX although v is reduced by the full k.
    int64_t k = 360 * int64_t(TruncToSInt32(v / 360));
    if (v < 0)
        k -= 360;
    v -= float(k);
    if (Near(v, 0) || Near(v, 360))
        v = 0;
    else if (Near(v, 270))
        v = 270;
    else if (Near(v, 90))
        v = 90;
    else if (Near(v, 180))
        v = 180;
    return Saturate(k);
}

// Wraps this vector's own components; the returned vector holds the removed multiples, not the
// angles.
p3f p3f::clamp_deg() {
    const int kx = RS3dMath::clamp_deg(x);
    const int ky = RS3dMath::clamp_deg(y);
    const int kz = RS3dMath::clamp_deg(z);
    return p3f(float(kx), float(ky), float(kz));
}

// Shifts each angle by at most one turn towards ref: 350 against 10 differs by 340 and becomes
// -10. A difference of exactly 180 is left alone.
p3f p3f::closest_deg_octave(const p3f& ref) const {
    p3f r = *this;
    for (int i = 0; i < 3; ++i) {
        const float d = r[i] - ref[i];
        if (d > 180)
            r[i] -= 360;
        else if (d < -180)
            r[i] += 360;
    }
    return r;
}

// Measures each axis the short way round: 350 and 10 differ by 340, which counts as 20 and adds
// 400 to the sum.
float p3f::euler_distance_sq(const p3f& ref) const {
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        float d = std::fabs((*this)[i] - ref[i]);
        if (d > 180)
            d = 360 - d;
        sum += d * d;
    }
    return sum;
}

m33f m33f::angle(float x, float y, float z, UInt32 order) {
    const float ax = x * 0.017453292f, ay = y * 0.017453292f, az = z * 0.017453292f;
    const float cx = float(std::cos(double(ax))), sx = float(std::sin(double(ax)));
    const float cy = float(std::cos(double(ay))), sy = float(std::sin(double(ay)));
    const float cz = float(std::cos(double(az))), sz = float(std::sin(double(az)));
    const m33f rx(1, 0, 0, 0, cx, -sx, 0, sx, cx);
    // The sine signs are opposite to those axangle gives about y. The element tables below depend
    // on them, so both must change together.
    const m33f ry(cy, 0, -sy, 0, 1, 0, sy, 0, cy);
    const m33f rz(cz, -sz, 0, sz, cz, 0, 0, 0, 1);
    switch (order) {
    case 0:
        return rx * ry * rz;
    case 1:
        return rz * rx * ry;
    case 2:
        return ry * rz * rx;
    case 3:
        return rx * rz * ry;
    case 4:
        return rz * ry * rx;
    case 5:
        return ry * rx * rz;
    default:
        return m33f();
    }
}

m33f m33f::angle(double x, double y, double z, UInt32 order) {
    return angle(float(x), float(y), float(z), order);
}

m33f m33f::angle(const p3f& angles, UInt32 order) {
    return angle(angles.x, angles.y, angles.z, order);
}

// The axis may have any non-zero length, as it is normalized first. About z by 90 degrees, c = 0,
// s = 1 and k = 1 give the rows (0, -1, 0), (1, 0, 0), (0, 0, 1), which take x to y.
m33f m33f::axangle(const p3f& axis, float degrees) {
    const p3f u = axis.normalize();
    const float t = degrees * RS3dMath::deg2rad;
    const float c = std::cos(t), s = std::sin(t), k = 1 - c;
    const float x = u.x, y = u.y, z = u.z;
    return m33f(c + k * x * x, k * x * y - s * z, k * x * z + s * y, //
                k * x * y + s * z, c + k * y * y, k * y * z - s * x, //
                k * x * z - s * y, k * y * z + s * x, c + k * z * z);
}

namespace {

struct Element {
    int r, c;
    float sign;
};

// The element pair (vertical part, horizontal part) whose atan2 gives an
// angle.
struct Pair {
    Element y, x;
};

float Value(const m33f& m, const Element& e) {
    return e.sign * m.row[e.r][e.c];
}

float ClampedAtan2(float y, float x) {
    return RS3dMath::clamp_rad(float(std::atan2(double(y), double(x))));
}

// The general case divides both elements by k: only its sign matters.
float FamilyAngle(const m33f& m, const Pair& p, double k) {
    return RS3dMath::clamp_rad(float(std::atan2(Value(m, p.y) / k, Value(m, p.x) / k)));
}

// The supplement has the same sine and the opposite cosine. It may be negative; ToDegrees wraps it
// later.
float S(float t) {
    return RS3dMath::pi - t;
}

// Places (first other angle, middle angle, second other angle) on the axes
// of the order.
p3f Place(UInt32 order, float first, float middle, float second) {
    switch (order) {
    case 1:
    case 5:
        return p3f(middle, first, second);
    case 2:
    case 3:
        return p3f(first, second, middle);
    default:
        return p3f(first, middle, second);
    }
}

// For each order, the element that holds the sine of the middle factor's angle alone, with its
// sign. Row 0 of Rx Ry Rz ends in -sin y, hence {0, 2, -1}.
constexpr Element kMiddle[6] = {{0, 2, -1}, {2, 1, 1}, {1, 0, 1},
                                {0, 1, -1}, {2, 0, 1}, {1, 2, -1}};

// Each pair holds the sine and cosine of an outer angle, both multiplied by the cosine of the
// middle one, which cancels in atan2. For order 0, -m[1][2] is sin x cos y and m[2][2] is cos x
// cos y.
constexpr Pair kGeneral[6][2] = {
    {{{1, 2, -1}, {2, 2, 1}}, {{0, 1, -1}, {0, 0, 1}}},
    {{{2, 0, 1}, {2, 2, 1}}, {{0, 1, -1}, {1, 1, 1}}},
    {{{1, 2, -1}, {1, 1, 1}}, {{2, 0, 1}, {0, 0, 1}}},
    {{{2, 1, 1}, {1, 1, 1}}, {{0, 2, -1}, {0, 0, 1}}},
    {{{2, 1, 1}, {2, 2, 1}}, {{1, 0, 1}, {0, 0, 1}}},
    {{{0, 2, -1}, {2, 2, 1}}, {{1, 0, 1}, {1, 1, 1}}},
};

constexpr Pair kMiddleZero[6][2] = {
    {{{1, 2, -1}, {2, 2, 1}}, {{1, 0, 1}, {1, 1, 1}}},
    {{{0, 2, -1}, {0, 0, 1}}, {{0, 1, -1}, {1, 1, 1}}},
    {{{1, 2, -1}, {1, 1, 1}}, {{0, 2, -1}, {2, 2, 1}}},
    {{{2, 1, 1}, {1, 1, 1}}, {{2, 0, 1}, {2, 2, 1}}},
    {{{1, 2, -1}, {1, 1, 1}}, {{0, 1, -1}, {1, 1, 1}}},
    {{{0, 2, -1}, {2, 2, 1}}, {{0, 1, -1}, {0, 0, 1}}},
};

// Eight candidates in radians; answers whether the general case applies.
bool Candidates(const m33f& m, UInt32 order, p3f (&c)[8]) {
    const float pi = RS3dMath::pi;
    const Element& e = kMiddle[order];
    const float v = m.row[e.r][e.c];
    // asin as atan2(v, sqrt(1 - v^2)); rounding cannot take the root below 0.
    const float asinV = std::atan2(v, std::sqrt(std::fmax(0.0f, 1 - v * v)));
    const float beta = RS3dMath::clamp_rad(e.sign * asinV);

    // Below this limit k1 would make FamilyAngle divide by nearly zero. When the middle sine is
    // negative, beta lies in the last quarter turn and k2 is negative: 330 degrees gives -150,
    // which turns the atan2 result by half a turn.
    if (beta >= 1e-4f) {
        const Pair* p = kGeneral[order];
        const double k1 = beta, k2 = M_PI - double(beta);
        const float a1 = FamilyAngle(m, p[0], k1), b1 = FamilyAngle(m, p[1], k1);
        float a2 = FamilyAngle(m, p[0], k2), b2 = FamilyAngle(m, p[1], k2);
        float sb2 = S(b2);
        if (order == 2 || order == 3) {
            a2 = a1;
            sb2 = S(b1);
        }
        const float sbeta = S(beta);
        c[0] = Place(order, a1, beta, b1);
        c[1] = Place(order, S(a1), beta, b1);
        c[2] = Place(order, a1, beta, S(b1));
        c[3] = Place(order, S(a1), beta, S(b1));
        c[4] = Place(order, a2, sbeta, b2);
        c[5] = Place(order, S(a2), sbeta, b2);
        c[6] = Place(order, a2, sbeta, sb2);
        c[7] = Place(order, S(a2), sbeta, sb2);
        return true;
    }

    const Pair* p = kMiddleZero[order];
    const float a = ClampedAtan2(Value(m, p[0].y), Value(m, p[0].x));
    float b = ClampedAtan2(Value(m, p[1].y), Value(m, p[1].x));
    // With y = 0, row 1 holds cos x sin z and cos x cos z, which both vanish when x is a quarter
    // turn either way. Row 2 carries sin x instead, so z is read there.
    if (order == 0 && (Near(a, RS3dMath::halfpi) || Near(a, RS3dMath::onehalfpi)))
        b = ClampedAtan2(m.row[2][0], m.row[2][1]);
    // Both branches build the same four candidates in a different sequence. The sequence matters
    // because to_closest_euler keeps the lower index when distances tie.
    if (order == 2 || order == 3) {
        c[0] = Place(order, a, 0, b);
        c[1] = Place(order, S(a), 0, b);
        c[2] = Place(order, a, 0, S(b));
        c[3] = Place(order, S(a), 0, S(b));
    } else {
        c[0] = Place(order, a, 0, b);
        c[1] = Place(order, a, 0, S(b));
        c[2] = Place(order, S(a), 0, b);
        c[3] = Place(order, S(a), 0, S(b));
    }
    const float sign = order == 0 ? -1.0f : 1.0f;
    c[4] = Place(order, sign * a, pi, b);
    c[5] = Place(order, sign * a, pi, S(b));
    c[6] = Place(order, sign * S(a), pi, b);
    c[7] = Place(order, sign * S(a), pi, S(b));
    return false;
}

bool InRange(float v) {
    return v > 90 && v <= 270;
}

// Degrees, wrapped, with the sign rule of the case.
void ToDegrees(p3f& a, UInt32 order, bool general) {
    for (int i = 0; i < 3; ++i) {
        a[i] *= RS3dMath::rad2deg;
        RS3dMath::clamp_deg(a[i]);
    }
    if (order > 5)
        return;
    if (general) {
        // The middle angle decides. A beta of 330 has the supplement -150, wrapped to 210: inside
        // the z range but outside those of x and y, where the negative k2 has already turned the
        // first angle.
        switch (order) {
        case 0:
        case 4:
            if (a.y >= 90 && a.y <= 180)
                a.x = -a.x, a.z = -a.z;
            break;
        case 1:
        case 5:
            if (a.x >= 90 && a.x <= 180)
                a.y = -a.y, a.z = -a.z;
            break;
        default:
            if (a.z >= 90 && a.z <= 270)
                a.x = -a.x, a.y = -a.y;
            break;
        }
        return;
    }
    switch (order) {
    case 0:
        if (InRange(a.x))
            a.z = -a.z;
        break;
    case 1:
        if (InRange(a.z))
            a.y = -a.y;
        break;
    case 4: {
        // Both tests come before either negation. With x = z = 120 both angles change sign;
        // testing z after negating it would leave x at 120.
        const bool xIn = InRange(a.x), zIn = InRange(a.z);
        if (xIn)
            a.z = -a.z;
        if (zIn)
            a.x = -a.x;
        break;
    }
    case 5:
        if (InRange(a.y))
            a.z = -a.z;
        break;
    default:
        if (InRange(a.x))
            a.y = -a.y;
        break;
    }
}

// Written as a negated less-than so that a NaN element fails the check.
bool Rebuilds(const m33f& m, const p3f& angles, UInt32 order) {
    const m33f r = m33f::angle(angles, order);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(r.row[i][j] - m.row[i][j]) < RS3dMath::tol))
                return false;
    return true;
}

} // namespace

p3f m33f::to_closest_euler(const p3f& ref, UInt32 order) const {
    p3f c[8];
    // The order indexes tables of six rows, so a larger code must not reach Candidates.
    const bool general = order <= 5 ? Candidates(*this, order, c) : false;
    bool valid[8];
    bool anyValid = false;
    for (int i = 0; i < 8; ++i) {
        ToDegrees(c[i], order, general);
        valid[i] = Rebuilds(*this, c[i], order);
        anyValid = anyValid || valid[i];
    }
    float bestDistance = 97200; // 3 * 180^2
    int best = -1;
    for (int i = 0; i < 8; ++i) {
        // Candidates that do not rebuild the matrix are passed over, unless none does; then all
        // eight compete on distance alone.
        if (anyValid && !valid[i])
            continue;
        const float d = c[i].euler_distance_sq(ref);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // Every candidate may lie exactly 180 degrees from ref on all axes (or be
    // non-finite): the first one is taken then.
    if (best < 0)
        best = 0;
    // The result follows ref and may leave 0 to 360: a candidate of 5 with ref 350 becomes 365.
    p3f r = c[best].closest_deg_octave(ref);
    r.pad = 0;
    return r;
}

ZKT_END_NAMESPACE
