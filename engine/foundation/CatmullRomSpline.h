// A uniform Catmull-Rom spline through a row of knot values, used to shape
// falloff curves and envelope edges.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

// The cubic of the segment from p[1] to p[2], p[0] and p[3] steering its
// tangents: ((c[3] u + c[2]) u + c[1]) u + p[1].
struct CatmullRomCubic {
    float c1, c2, c3, p1;

    explicit CatmullRomCubic(const float* p)
        : c1(-0.5f * p[0] + 0.5f * p[2]), c2(p[0] - 2.5f * p[1] + 2.0f * p[2] - 0.5f * p[3]),
          c3(-0.5f * p[0] + 1.5f * p[1] - 1.5f * p[2] + 0.5f * p[3]), p1(p[1]) {}
    CatmullRomCubic() : c1(0), c2(0), c3(0), p1(0) {}
    float At(float u) const { return ((c3 * u + c2) * u + c1) * u + p1; }
};

// x is held to 0..1 and runs from knots[1] (x = 0) to knots[count - 2]
// (x = 1); the first and last knots steer the end tangents. Fewer than four
// knots print a note to stderr and give 0.
float CatmullRomSpline(float x, SInt32 count, const float* knots);

// The segment of x (held to 0..1 as above) among count - 3 and the place u
// within it.
inline SInt32 CatmullRomSegment(float x, SInt32 count, float& u) {
    // Not a number reads as the start.
    x = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
    const float t = x * float(count - 3);
    const SInt32 i = std::min<SInt32>(SInt32(t), count - 4);
    u = t - float(i);
    return i;
}

// One spline of kKnots knots (at least four) with its cubics worked once,
// for many points: At(x) is CatmullRomSpline(x, kKnots, knots) to the bit.
template <int kKnots> class CatmullRomCubics {
    static_assert(kKnots >= 4, "a spline has at least four knots");

public:
    CatmullRomCubics() = default;
    explicit CatmullRomCubics(const float* knots) {
        for (int i = 0; i < kKnots - 3; ++i)
            fCubics[i] = CatmullRomCubic(knots + i);
    }
    float At(float x) const {
        float u;
        const SInt32 i = CatmullRomSegment(x, kKnots, u);
        return fCubics[i].At(u);
    }
    // The segment's cubic, from CatmullRomSegment(x, kKnots, u).
    const CatmullRomCubic& Segment(SInt32 i) const { return fCubics[i]; }

private:
    CatmullRomCubic fCubics[kKnots - 3];
};

ZKT_END_NAMESPACE
