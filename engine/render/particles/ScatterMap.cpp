/*
 * Holds the scatter map's own setup: its particle storage, the quad it draws into and the
 * conversion of parameters into speeds, gravity and ages. SetDestPoly() decides whether there is
 * anything to draw and depends on the opacity, which callers set first. The random helpers read
 * the map's speed, gravity and spin fields and draw from the shared generator, so each call also
 * advances the sequence seen by whatever draws next.
 */
#include "ScatterMap.h"

#include "ParticleMemoryBudget.h"
#include "foundation/FloatToInt.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

ZKT_BEGIN_NAMESPACE

ScatterMap::ScatterMap(Host* host, ShortRect box, SInt32 particleTarget, float gridRatio,
                       float sizeFactor, float sizeVariation, float density, float scale,
                       ScatterMode mode, float gridShape)
    : ParticleMap(host, box, particleTarget, gridRatio, sizeFactor, sizeVariation, scale, mode),
      fScale(scale), fDistortMode(mode == 1), f3D(mode >= 2),
      fFieldRendering(host->GetFieldRendering()), fSolidAtRest(true), fGridShape(gridShape),
      fDensity(density) {
    fHalfWidth = fBoxWidth / 2;
    fHalfHeight = fBoxHeight / 2;
}

bool ScatterMap::SetDestPoly(ShortRect dest) {
    if (fDirection == 4 || fDirection == 5)
        fScale *= fSpiralRadius;
    // The scale test is written so that a NaN scale is refused too.
    if (!((fBaseOpacity > 0 || fOpacityVariation > 0) && fParticleCount > 0 &&
          fParticleScale >= 1e-17f))
        return false;
    const float s = fScale;
    float top = dest.top, left = dest.left, bottom = dest.bottom, right = dest.right;
    if (s != 1.0f) {
        const SInt32 w = dest.Width(), h = dest.Height();
        // The scale divides by the size: an empty rectangle has nothing to draw.
        if (w == 0 || h == 0)
            return false;
        const SInt32 sw = TruncToSInt32(float(w) * s), sh = TruncToSInt32(float(h) * s);
        const SInt64 dx = SInt64(TruncToSInt32(fCenterX)) - (w >> 1);
        const SInt64 dy = SInt64(TruncToSInt32(fCenterY)) - (h >> 1);
        // The shift keeps the centre point in place while the quad is scaled. For a width of 200,
        // a scale of 0.5 and a centre at 150, dx is 50 and the shift 25; the inset of 50 then
        // gives 75 to 175, with 150 still three quarters across.
        const SInt64 shiftX = dx - dx * sw / w, shiftY = dy - dy * sh / h;
        const SInt64 l = dest.left + shiftX, r = dest.right + shiftX;
        const SInt64 t = dest.top + shiftY, b = dest.bottom + shiftY;
        // Capping the inset at half the width stops the edges from crossing when the scaled size
        // is negative; the quad then closes to its middle.
        const SInt64 ix = std::min<SInt64>((r - l - sw) >> 1, (r - l) >> 1);
        const SInt64 iy = std::min<SInt64>((b - t - sh) >> 1, (b - t) >> 1);
        top = float(t + iy);
        left = float(l + ix);
        bottom = float(b - iy);
        right = float(r - ix);
    }
    fDestQuad[0] = Vector2(left, top);
    fDestQuad[1] = Vector2(right, top);
    fDestQuad[2] = Vector2(right, bottom);
    fDestQuad[3] = Vector2(left, bottom);
    fDestCenterX = (right + left) / 2;
    fDestCenterY = (bottom + top) / 2;
    return true;
}

void ScatterMap::AllocateParticles() {
    // Freeing first avoids holding two lists at once, and after a throw both pointers are null,
    // which the passes test for.
    FreeParticles();
    if (f3D) {
        // Only a depth list gets room for four sets, so fFourSets has to go with f3D; set offsets
        // would run past a flat list.
        const SInt64 count = SInt64(fParticleCount) * (fFourSets ? 4 : 1);
        if (!ParticleBytesFit(count, sizeof(ScatterParticle3D)))
            throw std::bad_alloc();
        fParticles3D.reset(new ScatterParticle3D[size_t(count)]);
    } else {
        if (!ParticleBytesFit(fParticleCount, sizeof(ScatterParticle)))
            throw std::bad_alloc();
        fParticles.reset(new ScatterParticle[size_t(fParticleCount)]);
    }
}

void ScatterMap::FreeParticles() {
    fParticles.reset();
    fParticles3D.reset();
}

double ScatterMap::GetXYRatioFromParamValue(double value, double count) {
    const double a = std::fabs(value);
    // The ratio grows exponentially: with a count of 300, a value of 10001 gives 200 and -10001
    // gives 1/200. The limits below keep it between 1 / (count - 1) and count - 1.
    double q = a <= 1 ? 1.0 : std::exp((a - 1) * std::log(count * 2 / 3) / 10000);
    if (value < 0)
        q = 1 / q;
    if (q <= 1 / count)
        q = 1 / (count - 1);
    if (q >= count)
        q = float(count - 1);
    return q;
}

bool ScatterMap::GetSpeedAndGravityParams(float speedParam, float variationParam,
                                          float gravityParam, float gravityAngleDegrees,
                                          float width, float& speed, float& variation,
                                          float& gravity, float& gravityAngle) {
    variation = variationParam >= 0.999f ? 1.0f : variationParam <= 0.001f ? 0.0f : variationParam;
    speed = speedParam / 1000 * width / 15000;
    const float g = gravityParam / 1000;
    if (std::fabs(g) < 1e-17f) {
        gravity = 0;
        gravityAngle = 0;
        return false;
    }
    gravity = width * g / 43500000;
    // The quarter turn makes 0 degrees point along the y axis, since InitStraightAcceleration()
    // takes x from the cosine and y from the sine. The return value tells whether there is any
    // gravity.
    gravityAngle = float(gravityAngleDegrees * 6.28318530718 / 360 + 1.570796326795);
    return true;
}

float ScatterMap::GetExplosionAnimation(unsigned long step) {
    switch (step) {
    case 0:
    case 4:
        return 1.0f;
    case 1:
        return 0.5f;
    case 3:
        return -0.5f;
    default:
        return 0.0f;
    }
}

float ScatterMap::GetScatterValue(float value, unsigned long preset, float divisor, float a,
                                  float b) {
    const float base = value * 10;
    if (preset == 0)
        return base;
    static const float kMultipliers[6] = {275, 120, 20, -275, -120, -20};
    const float m = preset <= 6 ? kMultipliers[preset - 1] : 0.0f;
    // Presets 1 to 3 add a multiple of a; 4 to 6 add a multiple of b - a. With value 5, divisor
    // 3840 and a = 128, preset 1 gives 50 + 275 = 325. Negative results become 0.
    const float u = a * 3840 / divisor, w = b * 3840 / divisor;
    float r = base + m * u / 128;
    if (preset >= 4)
        r -= m * w / 128;
    return r < 0 ? 0.0f : r;
}

float ScatterMap::GetActiveAge(float age) const {
    float r;
    switch (fAgeCurve) {
    case 0:
        return age;
    case 1:
        // Both curves leave 0 and 10000 where they are. Age 2500 becomes 5000 here and 625 in
        // curve 2, before the weight blends it with the plain age.
        r = float(std::sqrt(std::fabs(age)) * 100);
        break;
    case 2:
        r = age * age / 10000;
        break;
    default:
        r = 0;
    }
    const float w = fAgeCurveWeight;
    return (1 - w) * age + r * w;
}

void ScatterMap::InitStraightAcceleration() {
    fGravityX = fGravityY = 0;
    if (std::fabs(fGravity) > 1e-17) {
        fGravityX = float(-std::cos(fGravityAngle) * fGravity);
        fGravityY = float(-std::sin(fGravityAngle) * fGravity);
    }
}

float ScatterMap::RandomVelocity() const {
    const long double s = float(fSpeedVariation * fSpeed);
    const long double r = zkt_rand();
    // A draw of 0 gives the speed raised by its full variation and a draw of 32767 the plain
    // speed, so the variation only adds.
    return float(fSpeed + s - r * s / 32767.0L);
}

float ScatterMap::RandomVelocityZ() const {
    float v = float(RandomVelocity() * fSpeedZFactor);
    // The sign takes a second draw even if the speed is 0, which keeps the number of draws fixed.
    if (zkt_rand() > fSpeedZSignThreshold)
        v = -v;
    return v;
}

double ScatterMap::RandomAcceleration() const {
    const long double r = zkt_rand();
    // The result runs from half of the gravity to one and a half times it.
    return double(r / 32767.0L * fGravity + fGravity / 2);
}

void ScatterMap::RandomAngle(double& s, double& c, double minimum) const {
    zkt::RandomAngle(s, c);
    // Each component is adjusted by itself and the pair is not normalised again.
    if (std::fabs(s) < minimum)
        s = minimum;
    if (std::fabs(c) < minimum)
        c = minimum;
}

void ScatterMap::RandomAngleFixed(SInt32& s, SInt32& c, SInt32 minimum) const {
    zkt::RandomAngleFixed(s, c);
    if (std::abs(s) < minimum)
        s = minimum;
    if (std::abs(c) < minimum)
        c = minimum;
}

float ScatterMap::RandomSpin(float spin) const {
    // The sign is drawn before the size, and both draws are taken in each call. With a variation
    // of 0.25 the size lies between three quarters of the spin and the full spin.
    const SInt32 r1 = zkt_rand();
    const long double r2 = zkt_rand();
    const float m = float(spin - r2 / 32767.0L * spin * fSpinVariation);
    return r1 < fSpinSignThreshold ? m : -m;
}

ZKT_END_NAMESPACE
