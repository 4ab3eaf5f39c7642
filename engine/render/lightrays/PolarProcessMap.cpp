/*
 * Stores light by whole radius and ray, and turns column numbers back into angles. The constructor
 * picks a full circle or a fan, and from that fixes the start angle, the step and the map size
 * that the other methods rely on. RayAngle reverses that layout, PolarValue blends four cells, and
 * AngularBlur rewrites the cells in place. mFullCircle and mLastColumn are the shared state that
 * decides whether a read past the last ray wraps to column 0 or finds darkness.
 */
#include "PolarProcessMap.h"

#include "RayFixedPoint.h"
#include "foundation/FloatToInt.h"
#include "foundation/MathSolvers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

ZKT_BEGIN_NAMESPACE

using namespace lightrays;

namespace {

double CornerAngle(double y, double x, double b, double a) {
    return std::atan2(y - b, x - a) * 180.0 / kPi;
}

} // namespace

PolarProcessMap::PolarProcessMap(const ShortRect& box, const float centre[2], unsigned long n,
                                 float sx, float sy, long)
    : ProcessMap(kProcessMapFixed), mLightCenterY(centre[0]), mLightCenterX(centre[1]), mBox(box) {
    mBoxWidth = UInt16(box.right - box.left);
    mBoxHeight = UInt16(box.bottom - box.top);
    const float a = centre[1] / sx, b = centre[0] / sy;
    const float Wm = float(mBoxWidth) / sx, Hm = float(mBoxHeight) / sy;
    const float Rright = float(box.right) / sx, Rbottom = float(box.bottom) / sy;

    const float cornerX[4] = {0, Wm, 0, Wm}, cornerY[4] = {0, 0, Hm, Hm};
    double farthest = 0;
    for (int i = 0; i < 4; ++i)
        farthest = std::max(farthest, std::hypot(double(cornerX[i] - a), double(cornerY[i] - b)));
    mMaxRadius = CeilPositive(farthest);

    unsigned long columns;
    // The test allows one unit of margin around the image, in coordinates divided by sx and sy, so
    // a centre just outside still gets the full circle.
    if (a >= -1 && a <= Rright + 1 && b >= -1 && b <= Rbottom + 1) {
        // At least two rays: the angular wrap reads two columns.
        const unsigned long rays = std::max(n, 2ul);
        mFullCircle = true;
        mAngleStep = 360.0f / float(rays);
        mMinRadius = 0;
        // Rays sit in the middle of their sectors: 4 rays give a step of 90 and angles 45, 135,
        // 225 and 315.
        mStartAngle = mAngleStep * 0.5f;
        mEndAngle = 360.0f - mAngleStep * 0.5f;
        columns = rays;
    } else {
        FloatRect R;
        R.left = 0, R.top = 0, R.right = Rright, R.bottom = Rbottom;
        Vector2 p;
        p.y = b, p.x = a;
        mMinRadius = long(TruncToSInt32(std::min(RectDistance(R, p), 2.0e9f)));
        double A[5];
        // A is filled from index 1: top left, top right, bottom left, bottom right. The start and
        // end numbers below are these indices.
        for (int i = 0; i < 4; ++i)
            A[i + 1] = CornerAngle(cornerY[i], cornerX[i], b, a);
        int start, end;
        if (a >= 0 && a <= Rright) {
            start = b < 0 ? 2 : 3;
            end = b < 0 ? 1 : 4;
        } else if (a < 0) {
            start = b < 0 ? 2 : 1;
            end = b < 0 ? 3 : b < Rbottom ? 3 : 4;
        } else {
            start = b < 0 ? 4 : b < Rbottom ? 4 : 3;
            end = b < 0 ? 1 : 2;
        }
        const double s = A[start], e = A[end];
        // Angles from atan2 jump at 180 degrees. A centre right of the image may see 135 to -135,
        // which becomes 225 - 135 = 90.
        const double span = (e < s ? e + 360.0 : e) - s;
        const unsigned long h = std::max(n >> 1, 1ul);
        mAngleStep = float(span / double(h));
        // Column 0 lies one step before the starting corner and column h + 1 falls on the ending
        // one. With n = 8 and a span of 90, h is 4, the step 22.5 and there are 6 columns.
        columns = h + 2;
        mStartAngle = float(s) - mAngleStep;
        mEndAngle = float(e) + mAngleStep;
    }
    // Row 0 stands for mMinRadius, and the count gives rows through mMaxRadius + 1.
    CreateMap(SInt32(mMaxRadius + 2 - mMinRadius), SInt32(columns));
    mLastColumn = long(columns) - 1;
    mNumRays = columns;
}

float PolarProcessMap::RayAngle(long ray) const {
    const float deg = float(ray) * mAngleStep + mStartAngle;
    return WrapRadians(double(deg) / 180.0 * kPi);
}

unsigned long PolarProcessMap::PolarValue(unsigned long r, unsigned long c) const {
    const long rows = Height();
    unsigned long r0 = r >> 8, r1 = r0 + 1;
    unsigned long c0 = c >> 8, c1 = c0 + 1;
    const uint64_t fr = r & 0xFF, fc = c & 0xFF;
    // Past the end both rows become the last one, so the radial blend repeats the edge.
    if (r0 >= (unsigned long)(rows - 1))
        r0 = r1 = (unsigned long)(rows - 1);
    const unsigned long last = (unsigned long)mLastColumn;
    auto cell = [this](unsigned long row, unsigned long col) {
        return uint64_t(UInt32(MapValue(SInt32(row), SInt32(col))));
    };
    uint64_t p = 0, q = 0, s = 0, t = 0;
    if (mFullCircle) {
        if (c0 >= last) {
            c0 = last;
            c1 = 0;
        }
        p = cell(r0, c0), q = cell(r1, c0), s = cell(r1, c1), t = cell(r0, c1);
    } else {
        // Cells beyond the last ray of a fan are dark.
        if (c0 <= last)
            p = cell(r0, c0), q = cell(r1, c0);
        if (c1 <= last)
            s = cell(r1, c1), t = cell(r0, c1);
    }
    // The four weights add up to 65536, which the shift removes. With fr = 128 and fc = 64 they
    // are 24576, 24576, 8192 and 8192. The products need 64 bits.
    const uint64_t sum =
        (256 - fr) * (256 - fc) * p + fr * (256 - fc) * q + fr * fc * s + fc * (256 - fr) * t;
    return (unsigned long)UInt32(sum >> 16);
}

void PolarProcessMap::AngularBlur(float amount, unsigned long passes) {
    if (std::fabs(amount) < 0.01f)
        return;
    const int64_t w = TruncToSInt32(std::clamp(amount * 256.0f, -1.0e6f, 1.0e6f));
    // The three weights add up to 1024, so a uniform row stays as it is. An amount of 1 gives 256,
    // 512, 256; a negative amount sharpens.
    const int64_t centre = 1024 - 2 * w;
    const SInt32 rows = Height(), cols = Width();
    if (rows <= 0 || cols <= 0)
        return;
    // Results go to a second buffer because neighbours must still be read unblurred within a pass.
    std::vector<SInt32> scratch(size_t(rows) * size_t(cols));
    for (unsigned long pass = 0; pass < passes; ++pass) {
        for (SInt32 r = 0; r < rows; ++r) {
            const SInt32* line = MapLineStart(r);
            SInt32* out = scratch.data() + size_t(r) * size_t(cols);
            for (SInt32 c = 0; c < cols; ++c) {
                const int64_t left = line[c == 0 ? cols - 1 : c - 1];
                const int64_t right = line[c == cols - 1 ? 0 : c + 1];
                const int64_t sum = w * left + centre * line[c] + w * right;
                // Both branches round down, the negative one without shifting a negative number: a
                // sum of -1 gives -1.
                out[c] = SInt32(sum >= 0 ? sum >> 10 : -((-sum + 1023) >> 10));
            }
        }
        for (SInt32 r = 0; r < rows; ++r)
            std::copy_n(scratch.data() + size_t(r) * size_t(cols), cols, MapLineStart(r));
    }
}

ZKT_END_NAMESPACE
