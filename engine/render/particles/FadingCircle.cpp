/*
 * Draws one round particle shape into an image by computing a coverage for each pixel of its
 * bounding box and compositing the colour through the mixer. Draw and Rows both start from
 * Project, which gives centre and radii in pixels, so the rows Rows reports follow the geometry
 * Draw uses. Draw hands the cross sparkle to Sparkle; the other variants share one pixel loop,
 * whose constants are worked out per variant beforehand. In a wrap band Draw calls itself once
 * more for the part that crosses an edge. A row clip set through ClipRows limits which pixels are
 * written, never their values.
 */
#include "FadingCircle.h"

#include "ParticleCamera.h"
#include "SolidRectangle.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kScale = ZKT_IS_16BIT ? 32768 : 256;

// Truncates, so 0.5 gives 128 at 8 bits, and caps values above 1. There is no lower bound here:
// formulas that can go below 0 are held at 0 before the call.
SInt32 Coverage(double v) {
    const SInt32 c = TruncToSInt32(v * kScale);
    return c > kShapeFullCoverage ? kShapeFullCoverage : c;
}

// from + (to - from) x w >> 16, per channel.
EngineChannel Blend(EngineChannel from, EngineChannel to, SInt64 w) {
    // A w of 65536 is the whole way to the target: 0 to 255 at 32768 gives 127. The product is
    // taken in 64 bits because 32768 x 65536 no longer fits a signed 32-bit integer.
    return EngineChannel(SInt64(from) + ((SInt64(to) - SInt64(from)) * w >> 16));
}

SInt64 Trunc64(double v) {
    return TruncToSInt64(v);
}

} // namespace

// The colour is copied at once, so it must not be null; the mixer is kept as a pointer and must
// outlive the drawing.
FadingCircle::FadingCircle(Host* host, const EnginePixel* colour, float s, float st, RGBMix* mix,
                           unsigned char lock)
    : HostDependent(host), color(*colour), size(s), stretch(st), mixer(mix), noiseLock(lock) {}

bool FadingCircle::Project(float x, float y, float z, const ParticleCamera& camera,
                           bool screenSpace, double& px, double& py, float& rx, float& ry) const {
    // The z of the result serves as the perspective scale of the radius. With screenSpace only x
    // bypasses the camera; y and the scale are still projected.
    const Vector3 seen = camera.ViewThruCamera(Vector3(x, y, z), true);
    px = screenSpace ? x : seen.x;
    py = seen.y;
    rx = size * seen.z;
    ry = GetFieldRendering() ? rx / 2 : rx;
    if (camera.fScaled) {
        const float mean = (camera.fScale.x + camera.fScale.y + camera.fScale.z) / 3;
        rx *= mean;
        ry *= mean;
    }
    // A radius of 0 would divide by zero below; such a disc draws nothing.
    return rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry) && std::isfinite(px) &&
           std::isfinite(py);
}

// Gives 20 at stretch 0, 120 at 0.5, 10 at -0.5 and 0 at -1. That last case is why the arm lengths
// are held above zero before anything divides by them.
double FadingCircle::ArmFactor() const {
    const double s = stretch;
    return s >= 0 ? 20 * (1 + 10 * s) : 20 * (1 + s);
}

void FadingCircle::Rows(const PixWorld* destination, float x, float y, float z,
                        unsigned char variant, ParticleCamera* camera, SInt32& first,
                        SInt32& end) const {
    first = end = 0;
    if (!destination || !destination->Valid() || !camera || variant > 5)
        return;
    double px = 0, py = 0;
    float rx = 0, ry = 0;
    if (!Project(x, y, z, *camera, false, px, py, rx, ry))
        return;
    const SInt32 H = destination->Height();
    // A copy across the wrap band is projected anew: any row may be touched.
    if (camera->fWrapOn) {
        end = H;
        return;
    }
    const double reach = variant == 4 ? std::max(ArmFactor() * ry, 1e-17) : double(ry);
    // The sparkle takes the centre as a float; a row of slack either side
    // covers that and the truncations.
    const double slack = 2 + std::fabs(py) * 1e-6;
    const double top = std::floor(py - reach - slack), bottom = std::ceil(py + reach + slack);
    // The bounds are compared as doubles before the cast, so a centre far outside the image cannot
    // overflow the 32-bit row.
    first = top <= 0 ? 0 : (top >= H ? H : SInt32(top));
    end = bottom <= 0 ? 0 : (bottom >= H ? H : SInt32(bottom));
}

void FadingCircle::Draw(PixWorld* destination, float x, float y, float z, float phase, float seed,
                        unsigned char variant, ParticleCamera* camera, bool screenSpace) {
    if (!destination || !destination->Valid() || !camera || variant > 5)
        return;
    double px = 0, py = 0;
    float rx = 0, ry = 0;
    if (!Project(x, y, z, *camera, screenSpace, px, py, rx, ry))
        return;
    const SInt32 W = destination->Width(), H = destination->Height();
    // The sparkle leaves before the wrap code, so it is neither shifted into the band nor copied
    // across its edges.
    if (variant == 4) {
        Sparkle(*destination, float(px), float(py), rx, ry);
        return;
    }

    const SInt64 lo = camera->fWrapLeft, hi = camera->fWrapRight;
    const SInt64 period = lo > hi ? lo - hi : hi - lo;
    // Brings a disc lying wholly outside the band back by whole periods. With a band of 0 to 100,
    // radius 10 and px -250, lm is -10, 240 / 100 + 1 is 3, and px becomes 50. The period test
    // also keeps the division from a zero divisor.
    if (camera->fWrapOn && std::fabs(px) < 25000 && period > 0) {
        const SInt64 lm = Trunc64(double(lo) - rx), rm = Trunc64(double(hi) + rx);
        if (px < lm)
            px += double((Trunc64(double(lm) - px) / period + 1) * period);
        if (px > rm)
            px -= double((Trunc64(px - double(rm)) / period + 1) * period);
    }
    SInt64 x0 = Trunc64(px - rx), x1 = Trunc64(px + rx) + 1;
    SInt64 y0 = Trunc64(py - ry), y1 = Trunc64(py + ry) + 1;
    if (camera->fWrapOn) {
        // The part past one edge reappears at the other. In a band of 0 to 100, a disc at 5 with
        // radius 10 starts at -5, so a copy is drawn at 105 and cut at 100. The copy passes
        // screenSpace as true, which stops it from making copies of its own.
        if (x0 < lo) {
            if (!screenSpace && x1 >= lo)
                Draw(destination, float(px + period), y, z, phase, seed, variant, camera, true);
            x0 = lo;
        }
        if (x1 > hi) {
            if (!screenSpace && x0 <= hi)
                Draw(destination, float(px - period), y, z, phase, seed, variant, camera, true);
            x1 = hi;
        }
    }
    x0 = std::max<SInt64>(x0, 0);
    y0 = std::max<SInt64>(y0, 0);
    x1 = std::min<SInt64>(x1, W);
    y1 = std::min<SInt64>(y1, H);
    y0 = std::max<SInt64>(y0, firstRow);
    y1 = std::min<SInt64>(y1, endRow);

    const double r2 = double(rx) * rx;
    // Scales row distances so that the ellipse can be tested as a circle of radius rx: with rx 10
    // and ry 5, a row 5 away counts as 10.
    const double squash = std::fabs(rx - ry) > 1e-17 ? double(rx) / ry : 1.0;
    const double s = stretch;
    double p = 2, q = 1, inner = 0, kx = 1, ky = 1, d = 2.0 * rx, frequency = 0.2;
    EnginePixel rim(0, 0, 0, 0);
    switch (variant) {
    // The ring peaks where dd is half of r2 and ends at three quarters of it. A positive stretch
    // widens the hole; a negative one thickens the ring inward: at -1, p is 4 and coverage is
    // already full at half the radius.
    case 1:
        if (s >= 0) {
            inner = 0.9 * s;
        } else {
            p = 2 * (1 - s);
            q = p / 2;
        }
        break;
    case 2:
        if (s >= 0) {
            inner = 0.9 * s;
        } else {
            // A negative stretch lights the rim: -0.5 gives it half the colour's channels, while
            // from 0 upward it stays black.
            const SInt64 w = TruncToSInt64(-s * 65536);
            rim = EnginePixel(Blend(0, color.alpha, w), Blend(0, color.red, w),
                              Blend(0, color.green, w), Blend(0, color.blue, w));
        }
        break;
    case 3:
        if (std::fabs(s) > 1e-17) {
            // The limit keeps the divisors below from reaching 0 at a stretch of 1 or -1. At 0.5,
            // ky is 2 and d is 3 x rx, so one radius sideways leaves t at 2/3 but one radius down
            // leaves 1/3: the glow is wider than tall.
            const double limited = std::fabs(s) > 0.999 ? (s < 0 ? -0.999 : 0.999) : s;
            if (limited > 0)
                ky = 1 / (1 - limited);
            else
                kx = 1 / (1 + limited);
            d = (ky + kx) * rx;
        }
        break;
    case 5: {
        const double m = s >= 0 ? 1 + 20 * s : 1 + s;
        frequency = 0.2 * m * 360 / W;
        if (noiseLock && size > 0)
            frequency *= W * 0.15 / size;
        break;
    }
    default:
        break;
    }

    for (SInt64 row = y0; row < y1; ++row) {
        const double dy = (double(row) - py) * squash;
        EnginePixel* line = destination->LineStart(SInt32(row));
        for (SInt64 column = x0; column < x1; ++column) {
            const double dx = double(column) - px;
            const double dd = dx * dx + dy * dy;
            EnginePixel colour = color;
            SInt32 c = 0;
            switch (variant) {
            case 0: {
                double t = 1 - dd / r2;
                // At stretch 1, t doubles and is capped, giving a solid core out to half of r2; at
                // -1 it becomes t cubed, so 0.5 drops to 0.125.
                t = s >= 0 ? t * (1 + s) : (1 + s) * t - s * t * t * t;
                c = Coverage(std::min(std::max(t, 0.0), 1.0));
                break;
            }
            case 1: {
                const double u = dd * p / r2;
                const double v = u > q ? 3 - 2 * u / q : u - inner * (q - u) / q;
                c = Coverage(std::max(v, 0.0));
                break;
            }
            case 2: {
                const double u = dd * 2 / r2;
                if (u > 1) {
                    colour = rim;
                    colour.alpha = color.alpha;
                    c = Coverage(std::max(3 - 2 * u, 0.0));
                } else {
                    const double v = std::max(u - (1 - u) * inner, 0.0);
                    // Full colour at the centre turns into the rim colour at u = 1, where the
                    // fading branch above takes over, so the two meet without a step.
                    const SInt64 w = TruncToSInt64((1 - v) * 65536);
                    colour = EnginePixel(color.alpha, Blend(rim.red, color.red, w),
                                         Blend(rim.green, color.green, w),
                                         Blend(rim.blue, color.blue, w));
                    c = kShapeFullCoverage;
                }
                break;
            }
            case 3: {
                const double a = std::fabs(dx * kx) + std::fabs(dy * ky);
                const double t = std::max(1 - a / d, 0.0);
                c = Coverage(t * t * t * t);
                break;
            }
            default: {
                const double t = std::max(1 - dd / r2, 0.0);
                // Only variant 5 gets here. The seed shifts the texture and the phase moves
                // through the noise's third dimension, so the pattern changes in place.
                const double n = Noise3(float(dx * frequency + seed), float(dy * frequency + seed),
                                        phase * 0.2f);
                c = Coverage((n + 1) / 2 * t);
                break;
            }
            }
            CompositeWithCoverage(line[column], colour, c, mixer);
        }
    }
}

void FadingCircle::Sparkle(PixWorld& destination, float px, float py, float rx, float ry) const {
    const SInt32 W = destination.Width(), H = destination.Height();
    const double a = ArmFactor();
    const double lv = std::max(a * ry, 1e-17), lh = std::max(a * rx, 1e-17);
    const SInt64 hx0 = std::max<SInt64>(Trunc64(px - lh), 0);
    const SInt64 hx1 = std::min<SInt64>(Trunc64(px + lh) + 1, W);
    const SInt64 vy0 = std::max<SInt64>(Trunc64(py - lv), 0);
    const SInt64 vy1 = std::min<SInt64>(Trunc64(py + lv) + 1, H);
    // The clip's rows: along the vertical arm, across the horizontal one.
    const SInt64 ry0 = std::max<SInt64>(vy0, firstRow), ry1 = std::min<SInt64>(vy1, endRow);
    // One arm along an axis: at each step along it a tapered run across it,
    // as thick as the raised radius across; (along, across) map to
    // (row, column) for the vertical arm and the other way round.
    auto arm = [&](SInt64 a0, SInt64 a1, double centre, double length, SInt64 b0, SInt64 b1,
                   double centreAcross, double thickness, bool vertical) {
        for (SInt64 along = a0; along < a1; ++along) {
            // Both thickness and brightness taper to the tip. With radius 4 and length 80, 40
            // pixels out e is 0.5, half is 2 and the peak 0.375.
            const double e = 1 - std::fabs(double(along) - centre) / length;
            const double half = thickness * e, peak = e * 0.75;
            const SInt64 from = std::max(Trunc64(centreAcross - half), b0);
            const SInt64 to = std::min(Trunc64(centreAcross + half), b1 - 1);
            for (SInt64 across = from; across <= to; ++across) {
                const double d = std::fabs(double(across) - centreAcross);
                // Past the tip half is zero or negative; skipping here also keeps the division
                // below from a zero divisor.
                if (!(d < half))
                    continue;
                const SInt32 row = SInt32(vertical ? along : across);
                const SInt32 column = SInt32(vertical ? across : along);
                CompositeWithCoverage(*destination.PixelPtr(row, column), color,
                                      Coverage((1 - d / half) * peak), mixer);
            }
        }
    };
    // The minimum thickness of 2 keeps the arms of a tiny sparkle from slipping between pixel
    // centres.
    arm(ry0, ry1, py, lv, hx0, hx1, px, std::max(double(rx), 2.0), true);
    arm(hx0, hx1, px, lh, ry0, ry1, py, std::max(double(ry), 2.0), false);
}

ZKT_END_NAMESPACE
