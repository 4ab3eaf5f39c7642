// The clock wipe: a wedge of directions around the centre, decided per line
// from precomputed crossings of its rays with the line boundaries, so that
// only the soft zones and the pixels at a hard edge are computed one by one.
//
// Angles are degrees: 0 points right, 90 down. The upper half plane holds
// the boundaries above the centre (negative angles), the lower the others.
#include "PixelChooser.h"
#include "foundation/FloatToInt.h"

#include "PixelChooserMath.h"
#include "foundation/ArrayUtilities.h"
#include "foundation/LookupTables.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr int kAbove = 0, kBelow = 1;
// A full turn in 1/256 degree, the unit PixelAngle24 returns: 360 * 256 = 92160.
constexpr SInt32 kTurn24 = 360 * 256;
constexpr double kPi = 3.14159265358979323846;
// The column of a ray that never meets the boundary line.
constexpr float kFar = 1e20f;

// Classes of a column on a line boundary.
enum : unsigned char { kClassInside = 0, kClassOutside = 1, kClassSoft = 2 };

// Brings an angle into -180 to 180 by whole turns, so 270 becomes -90. Both ends stay as they are:
// -180 is not folded into 180, so comparisons on the result must expect either. A NaN fails the
// first test and each loop condition and comes out as NaN.
float Norm(float a) {
    // The remainder first (exact, as the steps below are for any angle they
    // finish on), so that a huge angle is not stepped for ever.
    if (!(std::fabs(a) <= 720.0f))
        a = std::fmod(a, 360.0f);
    while (a < -180)
        a += 360;
    while (a > 180)
        a -= 360;
    return a;
}

bool CodeIn(unsigned char code, std::initializer_list<unsigned char> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The class at x and the next crossing after it (truncated, at most width).
unsigned char Classify(const PixelChooserLineRange& e, double x, SInt32 width, SInt32& next) {
    next = width;
    // A half that is wholly of one kind has no pairs, only a flag. A computed half has neither of
    // the two flags tested here and so counts as soft.
    if (e.count == 0) {
        return e.inside ? kClassInside : e.outside ? kClassOutside : kClassSoft;
    }
    // A pair's code gives the class before its first column and after its second; between the two
    // it is soft. 1 is outside to inside, 2 inside to outside, 3 outside to soft, 4 inside to
    // soft, 5 soft to outside, 6 soft to inside, 7 outside to outside, 8 inside to inside. The
    // scan stops at the first column beyond x, so the columns must ascend from left to right.
    for (SInt32 k = 0; k < e.count; ++k) {
        const PixelChooserLineRange::Crossing& pair = e.pair[k];
        for (int j = 0; j < 2; ++j) {
            const double c = pair.column[j];
            if (c > x) {
                // The minimum comes before the conversion because kFar does not fit an SInt32.
                // Truncation yields the pixel that holds the crossing, which may be x itself: c =
                // 5.4 at x = 5 gives 5, so the caller must force its own progress.
                next = SInt32(std::min(c, double(width)));
                if (j == 1)
                    return kClassSoft;
                if (CodeIn(pair.code, {1, 3, 7}))
                    return kClassOutside;
                if (CodeIn(pair.code, {2, 4, 8}))
                    return kClassInside;
                return kClassSoft;
            }
        }
    }
    // No column lies beyond x, so x is to the right of the last pair and that pair's closing class
    // holds up to the end of the line.
    const unsigned char last = e.pair[e.count - 1].code;
    if (CodeIn(last, {1, 6, 8}))
        return kClassInside;
    if (CodeIn(last, {2, 5, 7}))
        return kClassOutside;
    return kClassSoft;
}

// Whether a hard-edge ray crosses the boundary within (x, x + 1]: which
// pair and ray (0 the first, 1 the second), and its column.
bool FindCrossing(const PixelChooserLineRange& e, SInt32 x, SInt32& pairIndex, int& ray,
                  double& column) {
    for (SInt32 k = 0; k < e.count; ++k) {
        const PixelChooserLineRange::Crossing& pair = e.pair[k];
        for (int j = 0; j < 2; ++j) {
            // Only a ray with the outside on its far side is a hard edge: the first of a pair that
            // starts outside, or the second of a pair that ends outside. The other rays of a pair
            // separate soft from inside and need no coverage.
            const bool hard = j == 0 ? CodeIn(pair.code, {1, 3, 7}) : CodeIn(pair.code, {2, 5, 7});
            const double c = pair.column[j];
            if (hard && c > x && c <= x + 1) {
                pairIndex = k;
                ray = j;
                column = c;
                return true;
            }
        }
    }
    return false;
}

// The area of the unit square at (x, y) where cross(d, p - centre) has the
// sign wanted, by clipping the square against the half plane.
double HalfPlaneArea(double x, double y, double cx, double cy, double dx, double dy,
                     bool positive) {
    double px[8] = {x, x + 1, x + 1, x}, py[8] = {y, y, y + 1, y + 1};
    // Cutting a convex square with one line leaves at most five corners, so eight places are
    // enough.
    double qx[8], qy[8];
    int n = 4, m = 0;
    auto side = [&](double X, double Y) {
        const double c = dx * (Y - cy) - dy * (X - cx);
        return positive ? c : -c;
    };
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const double si = side(px[i], py[i]), sj = side(px[j], py[j]);
        if (si >= 0) {
            qx[m] = px[i];
            qy[m++] = py[i];
        }
        // The side changes between these two corners, so the point where the line cuts this edge
        // becomes a corner as well. One of si and sj is negative and the other is not, so the
        // divisor cannot be zero.
        if ((si >= 0) != (sj >= 0)) {
            const double t = si / (si - sj);
            qx[m] = px[i] + t * (px[j] - px[i]);
            qy[m++] = py[i] + t * (py[j] - py[i]);
        }
    }
    // Shoelace sum, which is twice the area. A square wholly on the unwanted side leaves m = 0,
    // the loop does not run and the area is 0. For the square at (0, 0), a centre of (0.5, 0), the
    // direction (0, 1) and positive set, the left half remains and the result is 0.5.
    double area = 0;
    for (int i = 0; i < m; ++i) {
        const int j = (i + 1) % m;
        area += qx[i] * qy[j] - qx[j] * qy[i];
    }
    return std::fabs(area) / 2;
}

} // namespace

void PixelChooser::SortTransitionAngles() {
    ClockWipe& w = fWipe;
    float list[4];
    SInt32 n = 0;
    // A full circle has no hard edges to cross, and a wedge whose soft zones overlap has no inner
    // soft limits, so those angles are left out. MakeAngleLineRanges counts on the rest being in
    // ascending order.
    if (!w.fullCircle) {
        list[n++] = w.nStart;
        list[n++] = w.nEnd;
    }
    if (!w.zeroWidth) {
        list[n++] = w.nStartSoft;
        list[n++] = w.nEndSoft;
    }
    unsigned char marks[4] = {0, 0, 0, 0};
    for (SInt32 i = 0; i < n; ++i)
        w.transitions[i] = TakeSmallestUnmarked(list, marks, n);
    w.transitionCount = n;
}

void PixelChooser::MakeAngleLineRanges() {
    ClockWipe& w = fWipe;
    const float start = w.start, end = w.end, soft = w.soft, sweep = w.sweep;
    w.nStart = Norm(start);
    w.nEnd = Norm(end);
    w.nStartSoft = Norm(start + soft);
    w.nEndSoft = Norm(end - soft);
    w.nEnd24 = TruncToSInt32(w.nEnd * 256);
    w.nStart24 = TruncToSInt32(w.nStart * 256);
    w.fullCircle = sweep >= 360;
    // The two soft zones together are wider than the wedge, so no fully chosen core remains. A
    // sweep of 30 with a soft of 20 gives 30 - 40 < 0.
    w.zeroWidth = sweep - 2 * soft < 0;
    SortTransitionAngles();

    const float ns = w.nStart, ne = w.nEnd, nss = w.nStartSoft, nes = w.nEndSoft;
    const bool full = w.fullCircle, zero = w.zeroWidth;

    // The class along the ray at 180 degrees, which is the far left end of a line in either half:
    // 0 inside, 1 outside, 2 soft. When ns < ne the wedge does not pass through 180, so the left
    // end is outside.
    int s;
    if (ns < ne && !full)
        s = 1;
    else
        s = nss < nes || zero ? 2 : 0;
    // The same for the ray at 0 degrees, the far right end. The wedge misses that ray when both
    // edges lie on one side of it, or when it runs from the lower half through 180 into the upper.
    // The combination of s and e selects the pair codes below.
    int e;
    if (!full && ns < ne && ((ns <= 0 && ne <= 0) || (ns >= 0 && ne >= 0)))
        e = 1;
    else if (!full && ns >= 0 && ne <= 0)
        e = 1;
    else if ((nes >= 0 && nss <= 0) || (nes >= 0 && nss >= nes) ||
             (nes <= 0 && nss >= nes && nss <= 0))
        e = 0;
    else
        e = 2;

    const float nMid = Norm((start + end) / 2);
    ClockWipe::Half& up = w.half[kAbove];
    ClockWipe::Half& down = w.half[kBelow];
    up = ClockWipe::Half();
    down = ClockWipe::Half();
    // A wedge that ends on the ray at 180 degrees leaves the other half
    // wholly outside too: that ray lies on the centre line, in the lower half.
    up.outside = ns >= 0 && ns + sweep <= 180;
    down.outside = ne <= 0 && ne - sweep >= -180;
    // The half is inside when the unchosen gap and both soft zones fit into the other half, which
    // needs a core wider than 180 degrees.
    up.inside = ns > 0 && nss > 0 && nes > 0 && ne > 0 && nss > nes && soft + 180 < sweep;
    down.inside = ns < 0 && nss < 0 && ne < 0 && nes < 0 && nss > nes && soft + 180 < sweep;
    if (full && zero) {
        up.computed = down.computed = 1;
    } else {
        bool upSoft, downSoft;
        if (zero) {
            upSoft = ns >= 0 && ns + sweep > 360;
            downSoft = ns <= 0 && ns + sweep > 180;
        } else if (full) {
            upSoft = nss >= 0 && nes > 0;
            downSoft = nss <= 0 && nes < 0;
        } else {
            upSoft = nMid > 0 && nss > 0 && nes > 0 && ns >= 0 && ne > 0;
            downSoft = nMid <= 0 && nss < 0 && nes < 0 && ns < 0 && ne < 0;
        }
        // The flags exclude one another: a half already settled as outside or inside must not be
        // marked for computing too, since MakeLineRange copies all three.
        if (!up.outside && !up.inside)
            up.computed = upSoft;
        if (!down.outside && !down.inside)
            down.computed = downSoft;
    }

    // Only a half that needs crossings gets codes and angles. Each case must keep its codes in
    // step with the angle list built after the switch, as MakeLineRange pairs them by position:
    // angles 2k and 2k + 1 belong to code k.
    for (int h = kAbove; h <= kBelow; ++h) {
        ClockWipe::Half& half = w.half[h];
        if (half.outside || half.inside || half.computed)
            continue;
        auto in = [h](float a) { return h == kBelow ? a > 0 : a <= 0; };
        const bool startEndIn = !full && in(ns) && in(ne);
        const bool softIn = !zero && in(nss) && in(nes);
        auto set = [&half](SInt32 count, unsigned char a, unsigned char b) {
            half.count = count;
            half.codes[0] = a;
            half.codes[1] = b;
        };
        // Three classes at the left times three at the right give nine cases. The first code must
        // begin with class s and the last must end with class e, so case 4, outside at both ends,
        // is either 1 then 2, with a core between, or a single 7.
        switch (s * 3 + e) {
        case 0: // 0, 0
            full ? set(1, 8, 0) : set(2, 2, 1);
            break;
        case 1:
            set(1, 2, 0);
            break;
        case 2:
            startEndIn ? set(2, 2, 3) : set(1, 4, 0);
            break;
        case 3: // 1, 0
            set(1, 1, 0);
            break;
        case 4:
            !zero ? set(2, 1, 2) : set(1, 7, 0);
            break;
        case 5:
            softIn ? set(2, 1, 4) : set(1, 3, 0);
            break;
        case 6: // 2, 0
            startEndIn ? set(2, 5, 1) : set(1, 6, 0);
            break;
        case 7:
            softIn ? set(2, 6, 2) : set(1, 5, 0);
            break;
        default:
            !zero && !in(ns) ? set(2, 6, 4) : set(2, 5, 3);
            break;
        }
        if (w.transitionCount == 0)
            continue;
        SInt32 n = 0;
        // The line starts within a soft zone, whose opening ray is not on this side. The angle of
        // 180 stands in for it and gets the column -kFar, so the first pair opens left of every
        // pixel.
        if (s == 2)
            half.angles[n++] = h == kAbove ? -180.0f : 180.0f;
        // Above the centre, rising angles run from left to right: -135 falls left of the centre
        // and -45 right of it. Below, 135 is left and 45 right, so the list is read backwards.
        // Either way the columns ascend, as Classify needs.
        if (h == kAbove) {
            for (SInt32 i = 0; i < w.transitionCount; ++i)
                if (w.transitions[i] <= 0)
                    half.angles[n++] = w.transitions[i];
        } else {
            for (SInt32 i = w.transitionCount - 1; i >= 0; --i)
                if (w.transitions[i] >= 0)
                    half.angles[n++] = w.transitions[i];
        }
        // The line ends within a soft zone, so the last pair is closed by a ray at 0 degrees,
        // which gets the column kFar.
        if (e == 2)
            half.angles[n++] = 0;
        half.angleCount = n;
    }

    // One more boundary than there are lines, because line y is judged between boundaries y and y
    // + 1.
    for (SInt32 y = 0; y <= fHeight; ++y)
        MakeLineRange(y);
}

void PixelChooser::MakeLineRange(long y) {
    // A boundary exactly at the centre's height takes the lower half. There dy is 0, and the rays
    // other than those at 0 and 180 degrees cross at the centre's column.
    const ClockWipe::Half& half = fWipe.half[fCenter.y <= float(y) ? kBelow : kAbove];
    PixelChooserLineRange& entry = fLineRanges[size_t(y)];
    entry = PixelChooserLineRange();
    entry.inside = half.inside;
    entry.outside = half.outside;
    entry.computed = half.computed;
    entry.count = half.count;
    // The entry now holds only a flag; its count stays 0, since the half was never given codes.
    if (half.inside || half.outside || half.computed)
        return;
    double dy = double(y) - double(fCenter.y);
    // Lines of a field are two frame lines apart, so the height doubles while columns stay.
    // PixelAngle24 does the same, and the two must agree.
    if (fFieldRendering)
        dy *= 2;
    for (SInt32 k = 0; k < half.count; ++k) {
        entry.pair[k].code = half.codes[k];
        for (int j = 0; j < 2; ++j) {
            const SInt32 index = 2 * k + j;
            if (index >= half.angleCount) {
                entry.pair[k].column[j] = kFar;
                continue;
            }
            const float a = half.angles[index];
            const float m = std::fabs(a);
            float column;
            // The tangent is near zero for a level ray, so both directions get fixed far columns
            // instead of a division. Otherwise, with the centre at (100, 20) and y = 30, an angle
            // of 45 gives 10 / 1 + 100 = 110 and 135 gives 90.
            if (m >= 179.999f)
                column = -kFar;
            else if (m < 0.001f)
                column = kFar;
            else
                column = float(dy / std::tan(double(a) * kPi / 180) + double(fCenter.x));
            entry.pair[k].column[j] = column;
        }
    }
}

void PixelChooser::MakePixelChooserRegions(long line, PixelChooserRegion* regions,
                                           long& count) const {
    const PixelChooserLineRange& top = fLineRanges[size_t(line)];
    const PixelChooserLineRange& bottom = fLineRanges[size_t(line) + 1];
    count = 1;
    regions[0].end = fWidth;
    // A quick way out for lines where both boundaries are wholly of one kind. A line that holds
    // the centre has boundaries from different halves, so one flag alone does not settle it.
    auto whole = [&](unsigned char PixelChooserLineRange::*flag) {
        return top.count == 0 && bottom.count == 0 && top.*flag && bottom.*flag;
    };
    if (whole(&PixelChooserLineRange::inside) && !top.outside && !bottom.outside) {
        regions[0].kind = PixelChooserRegion::kChosen;
        return;
    }
    if (whole(&PixelChooserLineRange::outside) && !top.inside && !bottom.inside) {
        regions[0].kind = PixelChooserRegion::kNotChosen;
        return;
    }
    if (whole(&PixelChooserLineRange::computed) && !top.inside && !bottom.inside) {
        regions[0].kind = PixelChooserRegion::kSoft;
        return;
    }
    // The kind of the pixels from p on and where it may change next.
    auto classify = [&](SInt32 p, SInt32& end) {
        // The class is taken at the pixel's four corners. The run may last until the nearest
        // crossing on either boundary, which is why the smallest of the four limits is used.
        SInt32 n[4];
        const unsigned char c[4] = {
            Classify(top, p, fWidth, n[0]), Classify(top, p + 1, fWidth, n[1]),
            Classify(bottom, p, fWidth, n[2]), Classify(bottom, p + 1, fWidth, n[3])};
        end = std::min({n[0], n[1], n[2], n[3]});
        if (c[0] == c[1] && c[0] == c[2] && c[0] == c[3])
            return c[0] == kClassInside    ? PixelChooserRegion::kChosen
                   : c[0] == kClassOutside ? PixelChooserRegion::kNotChosen
                                           : PixelChooserRegion::kSoft;
        // Corners that differ but include no outside lie between soft and inside, where
        // SoftAngleBlend alone gives the blend. An outside corner means a hard edge may pass
        // through the pixel, so coverage is needed.
        const bool anyOutside = std::find(c, c + 4, kClassOutside) != c + 4;
        return anyOutside ? PixelChooserRegion::kAntiAliased : PixelChooserRegion::kSoft;
    };
    SInt32 end;
    regions[0].kind = classify(0, end);
    // The first run is at least one pixel long, even if a crossing lies in pixel 0. On a line of
    // no width this exceeds fWidth, and ClockWipeLine cuts it back.
    regions[0].end = std::max<SInt32>(std::min(end, fWidth), 1);
    while (regions[count - 1].end < fWidth) {
        const SInt32 p = regions[count - 1].end;
        const unsigned char kind = classify(p, end);
        end = std::min(end, fWidth);
        // Without this step a crossing inside pixel p would stall the loop. With hard edges at 5.4
        // on top and 7.2 below, the runs end at 5, then 6, 7 and 8, and the three steps from 5 to
        // 8 merge into one anti-aliased run.
        if (end <= p)
            end = p + 1;
        if (kind == regions[count - 1].kind) {
            regions[count - 1].end = end;
        } else if (count < kMaxRegions) {
            regions[count].kind = kind;
            regions[count].end = end;
            ++count;
        } else {
            // Out of runs: the rest of the line is computed pixel by pixel,
            // which is right for any pixel.
            regions[count - 1].kind = PixelChooserRegion::kAntiAliased;
            regions[count - 1].end = fWidth;
        }
    }
}

// The direction from the centre to the pixel in 1/256 degree, from -180 to 180. The smaller
// distance is divided by the larger, so the table need only cover 0 to 45 degrees, and the signs
// of dx and dy place the result in its octant.
SInt32 PixelChooser::PixelAngle24(long line, long column) const {
    const SInt32* t = gFixedArcTanDegrees.entries;
    auto T = [t](SInt32 r) {
        const SInt32 i = r >> 8;
        // Straight interpolation between two entries, with the low eight bits of the ratio as the
        // weight.
        return t[i] + ((t[i + 1] - t[i]) * (r & 255) >> 8);
    };
    const SInt32 dx = SInt32(column * 256 - fCenterH24);
    SInt32 dy = SInt32(line * 256 - fCenterV24);
    if (fFieldRendering)
        dy *= 2;
    // In the branches where p is not below q the divisor is p + 1, which keeps the ratio below one
    // when p equals q and avoids dividing by zero at the centre. With dx = -2560 and dy = 2560, T
    // gives nearly 45, so theta is about 135 degrees, or 34560 after the shift.
    const SInt32 p = std::abs(dx), q = std::abs(dy);
    constexpr SInt32 k90 = 90 * 65536, k180 = 180 * 65536;
    SInt32 theta;
    if (dy < 0) {
        if (dx < 0)
            theta = p < q ? -k90 - T(FixedDivide(p, q)) : T(FixedDivide(q, p + 1)) - k180;
        else
            theta = p < q ? T(FixedDivide(p, q)) - k90 : -T(FixedDivide(q, p + 1));
    } else {
        if (dx < 0)
            theta = p < q ? T(FixedDivide(p, q)) + k90 : k180 - T(FixedDivide(q, p + 1));
        else
            theta = p < q ? k90 - T(FixedDivide(p, q)) : T(FixedDivide(q, p + 1));
    }
    return theta >> 8;
}

SInt32 PixelChooser::SoftAngleBlend(SInt32 theta24) const {
    const ClockWipe& w = fWipe;
    if (!w.fullCircle) {
        // The angle is measured onward from the start edge and kept from 0 up to a full turn; the
        // remainder is negative for negative values, hence the added turn.
        SInt32 a = (theta24 - w.start24) % kTurn24;
        if (a < 0)
            a += kTurn24;
        // Past the middle only the end edge's ramp matters, before it only the start's. With
        // sweep24 23040, sweepMinusSoft24 20480 and s24 2560, an a of 22400 has 640 left to the
        // edge and is a quarter into the ramp. In the first half an s24 of 0 gives fully chosen
        // before Ramp is reached.
        if (a > w.half24) {
            if (a > w.sweep24)
                return 0;
            if (a <= w.sweepMinusSoft24)
                return kFullyChosen;
            return pcmath::Ramp(w.sweep24 - a, w.s24);
        }
        return a >= w.s24 ? kFullyChosen : pcmath::Ramp(a, w.s24);
    }
    // A full circle has no hard edge to measure from, so the blend falls off with the distance
    // from the middle direction: full up to m, then a ramp over s24, then 0.
    SInt32 a = theta24 - w.mid24;
    while (a > kTurn24 / 2)
        a -= kTurn24;
    while (a < -kTurn24 / 2)
        a += kTurn24;
    const SInt32 m = w.sweepMinusTwoSoft24;
    if (a > m)
        return a - m > w.s24 ? 0 : pcmath::Ramp(w.s24 - (a - m), w.s24);
    if (a < -m)
        return a + m >= -w.s24 ? pcmath::Ramp(w.s24 + (a + m), w.s24) : 0;
    return kFullyChosen;
}

SInt32 PixelChooser::AntiAliasedAngleBlend(long line, long column) const {
    const ClockWipe& w = fWipe;
    const SInt32 theta24 = PixelAngle24(line, column);
    SInt32 a = (theta24 - w.start24) % kTurn24;
    if (a < 0)
        a += kTurn24;
    SInt32 blend, f;
    // The nearer edge by the angle between: the directions wrap at 180 degrees.
    auto apart = [](SInt32 d) {
        d = std::abs(d) % kTurn24;
        return d > kTurn24 / 2 ? kTurn24 - d : d;
    };
    // Each pixel is judged against one edge only. A tie goes to the end edge.
    if (apart(theta24 - w.nEnd24) <= apart(theta24 - w.nStart24)) {
        if (a > w.sweep24)
            blend = 0;
        else if (a <= w.sweepMinusSoft24 || w.s24 == 0)
            blend = kFullyChosen;
        else
            blend = pcmath::Ramp(w.sweep24 - a, w.s24);
        f = AngleAntiAliasFactor(line, column, false);
    } else {
        if (a > w.sweep24)
            blend = 0;
        else if (a < w.s24 && w.s24 != 0)
            blend = pcmath::Ramp(a, w.s24);
        else
            blend = kFullyChosen;
        f = AngleAntiAliasFactor(line, column, true);
    }
    // Below 1024, a soft zone under four degrees, the result is f on either way out: here when the
    // blend is smaller, and from the minimum when it is not. Wider zones take the smaller of blend
    // and coverage.
    if (blend < f && w.s24 < 1024)
        return f;
    return std::min(blend, f);
}

SInt32 PixelChooser::AngleAntiAliasFactor(long y, long x, bool startEdge) const {
    const PixelChooserLineRange& top = fLineRanges[size_t(y)];
    const PixelChooserLineRange& bottom = fLineRanges[size_t(y) + 1];
    SInt32 kTop, kBottom;
    int rTop, rBottom;
    double cTop, cBottom;
    // The same ray crosses both boundaries within this pixel, so the part left of it is a
    // trapezoid with the mean of both columns as its width. For x = 10 and crossings at 10.25 and
    // 10.5, v is 0.75 * 512 = 384: the share of ray 1, which has the wedge on its left, while ray
    // 0 gets the remainder.
    if (FindCrossing(top, SInt32(x), kTop, rTop, cTop) &&
        FindCrossing(bottom, SInt32(x), kBottom, rBottom, cBottom) && kTop == kBottom &&
        rTop == rBottom) {
        const SInt32 v = SInt32((cTop + cBottom - 2.0 * double(x)) * 512);
        return rTop == 0 ? kFullyChosen - v : v;
    }
    const double angle = startEdge ? fWipe.start : fWipe.end;
    // Brings the angle to 0 to 360, so -90 becomes 270. An angle of -360 ends as 360, which is why
    // near0 tests both ends.
    double phi = std::fmod(std::fabs(angle), 360.0);
    if (angle < 0)
        phi = 360 - phi;
    const double cy = fCenter.y, cx = fCenter.x;
    auto clampBlend = [](double v) {
        const SInt32 b = SInt32(v);
        return b < 0 ? 0 : b > kFullyChosen ? kFullyChosen : b;
    };
    const bool near0 = phi < 0.01 || phi > 359.9, near180 = std::fabs(phi - 180) < 0.01;
    if (near0 || near180) {
        // The wedge lies above an end edge pointing right or a start edge pointing left.
        const bool wedgeAbove = near0 != startEdge;
        SInt32 above;
        if (double(y) + 1 <= cy)
            above = kFullyChosen;
        else if (double(y) >= cy)
            above = 0;
        else
            above = clampBlend((cy - double(y)) * 1024);
        return wedgeAbove ? above : kFullyChosen - above;
    }
    const bool near90 = std::fabs(phi - 90) < 0.01, near270 = std::fabs(phi - 270) < 0.01;
    if (near90 || near270) {
        // Left of an end edge pointing up or a start edge pointing down.
        const bool wedgeLeft = near90 == startEdge;
        SInt32 left;
        if (double(x) + 1 <= cx)
            left = kFullyChosen;
        else if (double(x) >= cx)
            left = 0;
        else
            left = clampBlend((cx - double(x)) * 1024);
        return wedgeLeft ? left : kFullyChosen - left;
    }
    // Larger angles lie where the cross product with the edge is positive.
    const double r = phi * kPi / 180;
    // Reached by slanted edges that cross the two boundaries in different pixels. The area is that
    // of the half plane beside the whole line through the centre, not beside the ray alone.
    const double area =
        HalfPlaneArea(double(x), double(y), cx, cy, std::cos(r), std::sin(r), startEdge);
    return clampBlend(area * 1024);
}

void PixelChooser::ClockWipeLine(long line, SInt32* out) const {
    // Out-of-range lines, or ranges not yet built for each boundary, leave out untouched.
    if (line < 0 || line >= fHeight || fLineRanges.size() < size_t(fHeight) + 1)
        return;
    PixelChooserRegion regions[kMaxRegions];
    long count = 0;
    MakePixelChooserRegions(line, regions, count);
    SInt32 x = 0;
    for (long i = 0; i < count; ++i) {
        const SInt32 end = std::min(regions[i].end, fWidth);
        switch (regions[i].kind) {
        case PixelChooserRegion::kChosen:
            // The larger of x and end keeps the fill from running backwards if a run ends at or
            // before x.
            std::fill(out + x, out + std::max(x, end), kFullyChosen);
            break;
        case PixelChooserRegion::kNotChosen:
            std::fill(out + x, out + std::max(x, end), 0);
            break;
        case PixelChooserRegion::kSoft:
            for (; x < end; ++x)
                out[x] = SoftAngleBlend(PixelAngle24(line, x));
            break;
        default:
            for (; x < end; ++x)
                out[x] = AntiAliasedAngleBlend(line, x);
            break;
        }
        x = std::max(x, end);
    }
}

ZKT_END_NAMESPACE
