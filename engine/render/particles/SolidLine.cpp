/*
 * Draws a particle and its trail as lines. Draw stretches the first segment, projects it through
 * the camera, moves it into the camera's wrap band and then picks a shape by mode. Pixel streaks
 * are composited pixel by pixel with a coverage worked out here, while polylines and the pointer
 * go through Segment to the anti-aliased line drawer. A segment that straddles a wrap edge makes
 * Draw call itself once for a copy one period away, with screenSpace set so that the copy is
 * neither stretched nor projected nor copied again.
 */
#include "SolidLine.h"

#include "ParticleCamera.h"
#include "SolidRectangle.h"
#include "foundation/FloatToInt.h"
#include "image/AntiAliasedLines.h"
#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// In the 8-bit build this is 255, not kShapeFullCoverage's 256; CompositeWithCoverage leaves alpha
// unscaled from 255 up when there is no mixer.
constexpr double kCoverageScale = ZKT_IS_16BIT ? 32768 : 255;

bool Finite(float a, float b, float c, float d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

SInt32 Fixed(double c) {
    // 16.16 fixed point: 1.5 becomes 98304.
    return TruncToSInt32(c * 65536.0);
}

void Segment(const PixWorld& destination, const EnginePixel& colour, XiaolinAlphaMode alphaMode,
             RGBMix* mixer, float x0, float y0, float x1, float y1) {
    // A coordinate that is not finite has no fixed-point value, so the segment is dropped.
    if (!Finite(x0, y0, x1, y1))
        return;
    XiaolinLine line(destination, colour, alphaMode, mixer);
    line.DoLine(LPoint{Fixed(y0), Fixed(x0)}, LPoint{Fixed(y1), Fixed(x1)});
}

float AwayFromZero(float d) {
    // Keeps the slope divisions defined. A tiny negative difference comes back positive.
    return std::fabs(d) < 1e-17f ? 1e-17f : d;
}

} // namespace

SolidLine::SolidLine(Host* host, const EnginePixel* colour, const ParticleTrailPoint* trail,
                     float s, float second, unsigned char m, float st, RGBMix* mix)
    : HostDependent(host), color(*colour), trailColor(trail->color), size(s), secondSize(second),
      stretch(st), mixer(mix), mode(m) {}

void SolidLine::Draw(PixWorld* destination, float x, float y, float z,
                     const ParticleTrailPoint* trail, ParticleCamera* camera, bool screenSpace) {
    if (!destination || !destination->Valid() || !trail || !camera || mode > 5)
        return;
    Vector3 head(x, y, z), tail = trail->position;
    if (std::fabs(stretch) > 1e-17 && !screenSpace) {
        // Stretch 0.1 gives a factor of 2, -0.5 gives 0.5, and -1 folds the segment onto its
        // middle. With ends 10 and 6 and a factor of 2, the middle 8 and half length 4 give 12 and
        // 4.
        const float f = stretch >= 0 ? 1 + 10 * stretch : 1 + stretch;
        auto stretched = [&](float& h, float& t) {
            const float m = (h + t) / 2, d = ((h - t) / 2) * f;
            h = m + d;
            // A tail with further points behind it stays put, since the next segment starts there.
            if (!trail->next)
                t = m - d;
        };
        stretched(head.x, tail.x);
        stretched(head.y, tail.y);
        stretched(head.z, tail.z);
    }
    float hx = head.x, hy = head.y, tx = tail.x, ty = tail.y;
    if (!screenSpace) {
        const Vector3 h = camera->ViewThruCamera(head, true),
                      t = camera->ViewThruCamera(tail, true);
        hx = h.x;
        hy = h.y;
        tx = t.x;
        ty = t.y;
    }
    if (!Finite(hx, hy, tx, ty))
        return;

    // Kept so that the later trail points, projected further down, move by the same amount as the
    // first segment.
    float shift = 0;
    if (camera->fWrapOn) {
        const float lo = float(camera->fWrapLeft), hi = float(camera->fWrapRight);
        const float period = std::fabs(hi - lo);
        // A narrower band is not wrapped, which also keeps zero out of the divisions.
        if (period >= 1) {
            if (hx < lo && tx < lo) {
                // Whole periods are counted from the lower end, so that both ends clear the left
                // edge. In a band from 0 to 100, ends -30 and -130 give n 2 and land on 170 and
                // 70.
                const float n = std::ceil(std::fabs(lo - std::min(hx, tx)) / period);
                hx += n * period;
                tx += n * period;
                shift = n * period;
            }
            if (hx > hi && tx > hi) {
                const float n = std::ceil(std::fabs(hi - std::min(hx, tx)) / period);
                hx -= n * period;
                tx -= n * period;
                shift = -n * period;
            }
        }
        const bool crossesLo = (hx < lo) != (tx < lo), crossesHi = (hx > hi) != (tx > hi);
        if ((crossesLo || crossesHi) && !screenSpace) {
            // In a band from 0 to 100, a segment from -5 to 10 crosses the left edge and gets a
            // copy from 95 to 110, which shows the part that left on the other side.
            const float by = crossesLo ? period : -period;
            ParticleTrailPoint copy;
            copy.color = trail->color;
            copy.size = trail->size;
            copy.position = Vector3(tx + by, ty, tail.z);
            Draw(destination, hx + by, hy, head.z, &copy, camera, true);
        }
    }

    switch (mode) {
    case 0:
    case 1:
        PixelStreak(*destination, hx, hy, tx, ty);
        break;
    case 5:
        Pointer(*destination, hx, hy, tx, ty);
        break;
    default: {
        // Modes 2, 3 and 4 become alpha modes 1, 2 and 3, so the enum's order must match.
        const XiaolinAlphaMode alphaMode = XiaolinAlphaMode(mode - 1);
        Segment(*destination, color, alphaMode, mixer, hx, hy, tx, ty);
        float px = tx, py = ty;
        for (const ParticleTrailPoint* p = trail->next; p; p = p->next) {
            const Vector3 seen = camera->ViewThruCamera(p->position, true);
            const float nx = seen.x + shift, ny = seen.y;
            // A segment behind the first takes the colour of its older end.
            Segment(*destination, p->color, alphaMode, mixer, px, py, nx, ny);
            px = nx;
            py = ny;
        }
        break;
    }
    }
}

void SolidLine::Pointer(PixWorld& destination, float hx, float hy, float tx, float ty) const {
    // In double: the perpendicular's slope squared overflows single
    // precision for a flat segment.
    const double dx = AwayFromZero(tx - hx), dy = AwayFromZero(ty - hy);
    // The base runs at a right angle to the segment. r is the x part of an offset of length half
    // along slope s, since r * r * (1 + s * s) equals half * half. For size 10, a vertical segment
    // puts the corners 5 left and right of the tail, a flat one 5 above and below.
    const double s = -1 / (dy / dx);
    const double half = double(size) * 0.5;
    const double r = std::sqrt(half * half / (s * s + 1));
    const float b1x = float(tx + r), b1y = float(ty + s * r);
    const float b2x = float(tx - r), b2y = float(ty - s * r);
    Segment(destination, color, eXiaolinPlain, mixer, b1x, b1y, hx, hy);
    Segment(destination, color, eXiaolinPlain, mixer, b2x, b2y, hx, hy);
    Segment(destination, color, eXiaolinPlain, mixer, b1x, b1y, b2x, b2y);
}

void SolidLine::PixelStreak(PixWorld& destination, float hx, float hy, float tx, float ty) const {
    const SInt32 w = destination.Width(), h = destination.Height();
    float dx = AwayFromZero(tx - hx), dy = AwayFromZero(ty - hy);
    // Too short to step along: one pixel at the head, with alpha cut to 190/256, so 255 becomes
    // 189.
    if (std::fabs(dx) < 1 && std::fabs(dy) < 1) {
        const SInt32 column = TruncToSInt32(hx), row = TruncToSInt32(hy);
        if (column < 0 || column >= w || row < 0 || row >= h)
            return;
        EnginePixel c = color;
        c.alpha = EngineChannel((SInt32(c.alpha) * 190) >> 8);
        CompositeWithCoverage(*destination.PixelPtr(row, column), c, kShapeFullCoverage, mixer);
        return;
    }
    // Stepping along the longer axis leaves no gaps, as the other coordinate moves by at most one
    // pixel a step.
    const bool xMajor = std::fabs(dx) > std::fabs(dy);
    const bool forward = xMajor ? tx > hx : ty > hy;
    const float slope = xMajor ? dy / dx : dx / dy;
    // The walk runs toward larger coordinates, from the tail if need be. Head (10, 5) and tail (4,
    // 2) start at (4, 2) with extent 6 and slope 0.5. The slope holds, since both differences
    // change sign.
    if (!forward) {
        dx = -dx;
        dy = -dy;
    }
    const float extent = xMajor ? dx : dy;
    const float startX = forward ? hx : tx, startY = forward ? hy : ty;
    const SInt32 major0 = TruncToSInt32(xMajor ? startX : startY);
    const SInt32 minor0 = TruncToSInt32(xMajor ? startY : startX);
    const SInt32 majorSize = xMajor ? w : h, minorSize = xMajor ? h : w;
    const SInt64 n = std::max<SInt64>(TruncToSInt64(std::ceil(double(extent))), 1);
    const float half = extent / 2;
    // Steps whose major coordinate lies off the image draw nothing.
    const SInt64 first = std::max<SInt64>(0, -SInt64(major0));
    const SInt64 last = std::min<SInt64>(n, SInt64(majorSize) - major0);
    for (SInt64 i = first; i < last; ++i) {
        const SInt64 minor = minor0 + SInt64(TruncToSInt32(double(i) * slope));
        if (minor < 0 || minor >= minorSize)
            continue;
        const float fi = float(i);
        float g;
        // With extent 10, step 2 gives 2 / 5 = 0.4 and step 7 gives 3 / 5 = 0.6. A rounded-up n
        // can push g just over 1 (extent 5.5, step 3: 3 / 2.75), which CompositeWithCoverage cuts
        // back to full.
        if (mode == 0)
            g = fi <= half ? fi / half : (float(n) - fi) / half;
        else if (forward)
            g = fi < half ? 1 : (float(n) - fi) / half;
        else
            g = fi < half ? fi / half : 1;
        const SInt32 coverage = TruncToSInt32(double(g) * kCoverageScale);
        const SInt32 major = SInt32(major0 + i);
        EnginePixel& pixel = xMajor ? *destination.PixelPtr(SInt32(minor), major)
                                    : *destination.PixelPtr(major, SInt32(minor));
        CompositeWithCoverage(pixel, color, coverage, mixer);
    }
}

ZKT_END_NAMESPACE
