/*
 * Gives each particle a start motion from random draws and the map's settings, then works out its
 * place at a requested time straight from the start point, without stepping through earlier
 * frames. InitVelocity and InitAcceleration supply what Move reads; its straight and spiral
 * branches end in MoveCorrection, which applies scale, gravity and edge reflection. The 3D
 * particle reuses those branches and adds depth and turning. The map is only read here, but the
 * generator is shared, so the order of draws decides what later particles get.
 */
#include "ScatterParticle.h"

#include "ScatterMap.h"
#include "zktport/CRandom.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

typedef long double Extended;

constexpr float kPi = 3.1415927f;
// Speeds below this count as not moving along an axis.
constexpr float kStill = float(1.0 / 7500.0);

bool Finite(float v) {
    return std::isfinite(v);
}

// Mirror reflection into 0..range; only finite values reach it.
float Fold(float v, float range) {
    // A particle as large as the box has no room to move and is pinned at 0.
    if (range <= 0)
        return 0;
    const Extended period = Extended(range) * 2;
    // The absolute value reflects at 0 and the period at range: with a range of 100, -30 becomes
    // 30, 130 becomes 70 and 250 becomes 50.
    Extended r = std::fmod(std::fabs(Extended(v)), period);
    if (r > range)
        r = period - r;
    return float(r);
}

// A first crossing of the centre on an axis, or no motion along it.
bool PastOrStill(float oldV, float v, float centre, float velocity) {
    return ((oldV - centre < 0) != (v - centre < 0)) || std::fabs(velocity) < kStill;
}

} // namespace

const ScatterMap& ScatterParticle::Map() const {
    return *static_cast<const ScatterMap*>(fMap);
}

const Vector2* ScatterParticle::GridPoint() const {
    const ScatterMap& map = Map();
    const SInt64 i = SInt64(fRow) * map.fGridStride + fColumn;
    // An empty grid fails the last test as well, so callers get null and keep the stored start.
    if (fRow < 0 || fColumn < 0 || i < 0 || i >= SInt64(map.fGridPoints.size()))
        return nullptr;
    return &map.fGridPoints[size_t(i)];
}

float ScatterParticle::GetOldX() const {
    // The negated test lets NaN as well as a negative start ask for the grid point.
    if (fRow >= 0 && !(fOldX >= 0))
        if (const Vector2* p = GridPoint())
            return p->x;
    return fOldX;
}

float ScatterParticle::GetOldY() const {
    // Decided separately from x, so one axis may come from the grid and the other from the
    // particle.
    if (fRow >= 0 && !(fOldY >= 0))
        if (const Vector2* p = GridPoint())
            return p->y;
    return fOldY;
}

void ScatterParticle::InitVelocity() {
    const ScatterMap& map = Map();
    // Shape number.
    const SInt32 r1 = zkt_rand();
    fShapeNumber = r1;
    const SInt32 n = map.fAlphaMap.ShapeCount();
    if (n > 0) {
        const SInt32 c = map.fShapeChoice;
        const SInt64 s = (SInt64(r1) * n) >> 15;
        // The low byte of the choice is an offset and the next byte a multiplier less one. With 5
        // shapes, choice 258 and s = 4 this is 2 * (2 + 4) = 12, so shape 2. A multiplier sharing
        // a factor with the count reaches only some shapes.
        fShapeNumber = SInt32(((((c >> 8) & 255) + 1) * ((c & 255) + s)) % n);
    }
    fSizeScale = float(zkt_rand()) * map.fSizeVariation / 32767.0f + 1.0f;
    fOpacityOffset = SInt32((SInt64(zkt_rand()) * map.fOpacityVariation) >> 15);

    const bool fields = map.fFieldRendering;
    const SInt32 direction = map.fDirection;
    switch (direction) {
    case 0: {
        const double a0 = zkt_rand() * 6.28318530718 / 32767.0;
        const double theta =
            zkt_rand() * double(map.fAngleSpread) * double(6.2831855f) / 32767.0 + a0;
        float v = map.RandomVelocity();
        // Written negated to catch NaN along with zero and negative speeds, so the angle alone
        // decides the heading.
        if (!(v > 1e-17f))
            v = 1e-17f;
        fVelocityX = float(std::cos(theta) * v);
        fVelocityY = float(std::sin(theta) * v);
        if (fields)
            fVelocityY /= 2;
        break;
    }
    case 1: {
        float v = map.RandomVelocity();
        if (!(v > 1e-17f))
            v = 1e-17f;
        // The fan opens from the direction angle to one side: a spread of 0.25 covers the quarter
        // turn beyond it.
        const float spread =
            float(zkt_rand() * Extended(map.fAngleSpread) * 6.28318530718L / 32767.0L);
        const float theta = spread + float(map.fDirectionAngle);
        fVelocityX = float(std::cos(theta)) * v;
        fVelocityY = float(std::sin(theta)) * v;
        break;
    }
    case 2:
    case 3: {
        const float v = map.RandomVelocity();
        // For fields dy is doubled while distance and direction are worked out, and the vertical
        // speed is halved again at the end.
        Extended dx = Extended(map.fCenterX) - GetOldX(), dy = Extended(map.fCenterY) - GetOldY();
        if (fields)
            dy *= 2;
        if (direction == 3) {
            dx = -dx;
            dy = -dy;
        }
        // Both cases fly away from the centre. The nudge j runs from -1 for shape number 0 to 3
        // for 32767 and is never zero, as four times a whole number cannot be 32767.
        if ((direction == 2 && v < 0) || (direction == 3 && v >= 0)) {
            // Particles at the centre on an axis are nudged off it by their
            // shape number.
            const float j = float((fShapeNumber * 4.0 - 32767.0) / 32767.0);
            if (std::fabs(dy) < 5.0L)
                dy += j;
            if (std::fabs(dx) < 5.0L)
                dx += j;
        }
        const Extended d = std::sqrt(dx * dx + dy * dy);
        if (d > 0.5L) {
            // Dividing by d turns (dx, dy) into a unit vector, so the bracket is the speed itself.
            const Extended k = (map.fSpiralRate * d + map.fSpiralOffset + v) / d;
            fVelocityX = float(dx * k);
            fVelocityY = float(dy * k);
        } else {
            // Too near the centre to have a usable direction, the particle leaves along the
            // diagonal: a speed of 10 gives about 7.07 per axis.
            fVelocityX = fVelocityY = float((v + map.fSpiralOffset) / 1.414213562373L);
        }
        if (fields)
            fVelocityY /= 2;
        break;
    }
    case 4:
    case 5: {
        Extended vx = map.RandomVelocity();
        if (direction == 5)
            vx *= -1.0L;
        const Extended dx = Extended(map.fCenterX) - GetOldX();
        Extended dy = Extended(map.fCenterY) - GetOldY();
        if (fields)
            dy *= 2;
        const Extended R = std::sqrt(dx * dx + dy * dy);
        fRadius = float(R);
        // For spirals the velocity fields change meaning, and MoveSpiral relies on it: fVelocityX
        // is the turning speed and fVelocityY the start angle.
        fVelocityX = float(map.fSpiralRate * R + map.fSpiralOffset + vx);
        // The arcsine covers only the half circle right of the centre. A level particle 10 to the
        // left has dx = 10 and a start of 0, which is then mirrored to pi. At radius zero the
        // angle is set to 0 to avoid dividing by zero.
        Extended start = R < 1e-17L ? 0.0L : std::asin(-dy / R);
        if (dx > 0)
            start = kPi - start;
        fVelocityY = float(start);
        break;
    }
    case 6:
        fVelocityX = fVelocityY = 0;
        break;
    default:
        break;
    }
}

void ScatterParticle::InitAcceleration() {
    const ScatterMap& map = Map();
    const bool fields = map.fFieldRendering;
    const SInt32 direction = map.fGravityDirection;
    switch (direction) {
    case 0: {
        double s, c;
        map.RandomAngle(s, c, 0.001);
        double g = map.RandomAcceleration() * 2.0;
        if (!(g > 1e-17))
            g = 1e-17;
        fAccelerationY = float(fields ? g * 2.0 * s : s * g);
        fAccelerationX = float(c * g);
        break;
    }
    case 1:
        fAccelerationX = map.fGravityX;
        fAccelerationY = map.fGravityY;
        break;
    case 2:
    case 3: {
        Extended dx = Extended(map.fGravityCenterX) - GetOldX();
        Extended dy = Extended(map.fGravityCenterY) - GetOldY();
        if (fields)
            dy *= 2.0L;
        if (direction == 3) {
            dx = -dx;
            dy = -dy;
        }
        const Extended d = std::sqrt(dx * dx + dy * dy);
        if (d > 0.5L) {
            // Half of the gravity is stored because MoveCorrection multiplies by time squared
            // without a half. Gravity 10 with dx = 30 and dy = 40 gives k = 0.2 and stores 3 and
            // 4, a length of 5.
            const float k = float(map.fGravity / d);
            fAccelerationX = float(k * dx / 2.0L);
            fAccelerationY = float(k * dy / 2.0L);
        } else {
            fAccelerationX = fAccelerationY = float(map.fGravity / 2.828427124746);
        }
        if (fields)
            fAccelerationY /= 2;
        break;
    }
    default:
        break;
    }
}

void ScatterParticle::Move(float time) {
    // Stored before the branches because MoveCorrection takes gravity from the unchanged time,
    // while travel uses the age.
    fTime = time;
    const float age = Map().GetActiveAge(time);
    switch (SInt32(Map().fDirection)) {
    case 4:
    case 5:
        MoveSpiral(age);
        break;
    case 6:
        // A resting particle skips MoveCorrection, so it is not scaled, accelerated or folded and
        // has to check its own position.
        fX = fOldX;
        fY = fOldY;
        fNotFinite = !Finite(fX) || !Finite(fY);
        break;
    default:
        // Directions above 6 move straight with the velocity they have.
        MoveStraight(age);
        break;
    }
    if (time != 0)
        fMoved = true;
}

void ScatterParticle::MoveStraight(float age) {
    fX = float(Extended(age) * fVelocityX + fOldX);
    fY = float(Extended(age) * fVelocityY + fOldY);
    MoveCorrection();
}

void ScatterParticle::MoveSpiral(float age) {
    const ScatterMap& map = Map();
    const float m = map.fSpiralRadius;
    // Gives back the exact start, free of the rounding that sine and cosine would add.
    if (age == 0 && m == 1) {
        fX = fOldX;
        fY = fOldY;
    } else {
        const Extended R = Extended(fRadius) * m;
        float P = float(R * 6.28318530718L);
        // Keeps the division below defined; the zero radius then puts the particle on the centre
        // whatever the angle.
        if (P == 0)
            P = 1e-17f;
        // At R = 100, P is about 628.3, so a speed of 314 adds about half a radian per unit of
        // age.
        const Extended theta = fVelocityY + Extended(age) * fVelocityX / P;
        fX = float(R * std::cos(theta)) + map.fCenterX;
        float y = float(R * std::sin(theta));
        if (map.fFieldRendering)
            y /= 2;
        fY = y + map.fCenterY;
    }
    MoveCorrection();
}

void ScatterParticle::MoveCorrection() {
    const ScatterMap& map = Map();
    const Extended s = map.fScale;
    // With scale 2, half width 100 and destination centre 300, an x of 110 becomes 320. Gravity is
    // added afterwards and is therefore not scaled.
    if (float(std::fabs(s - 1)) >= 1e-17f) {
        fX = float((Extended(fX) - map.fHalfWidth) * s + map.fDestCenterX);
        fY = float((Extended(fY) - map.fHalfHeight) * s + map.fDestCenterY);
    }
    const Extended t2 = Extended(fTime) * fTime;
    fX = float(fX + t2 * fAccelerationX);
    fY = float(fY + t2 * fAccelerationY);
    fNotFinite = !Finite(fX) || !Finite(fY);
    // The range is the box less the particle's base size, so with a box of 400 and a base of 20 an
    // x of 390 folds back to 370. Infinity must be kept out, as fmod would turn it into NaN.
    if (map.fEdgeCorrection && !fNotFinite) {
        fX = Fold(fX, map.fBoxWidth - map.fBaseWidth);
        fY = Fold(fY, map.fBoxHeight - map.fBaseHeight);
    }
}

bool ScatterParticle::ParticleVisible() const {
    if (fNotFinite)
        return false;
    const ScatterMap& map = Map();
    if (!map.fHidePastCenter)
        return true;
    // Both axes have to agree. A particle flying level never crosses the centre in y, so standing
    // still on an axis counts as past it.
    const bool hidden = PastOrStill(GetOldX(), fX, map.fCenterX, fVelocityX) &&
                        PastOrStill(GetOldY(), fY, map.fCenterY, fVelocityY);
    return !hidden;
}

void ScatterParticle3D::InitVelocity3D(ScatterDrawMode mode) {
    InitVelocity();
    const ScatterMap& map = Map();
    // Depth speed and then the X, Y and Z spins follow the shared draws; this order is part of
    // what a seed reproduces.
    fVelocityZ = map.RandomVelocityZ();
    fSpinRateX = map.RandomSpinX();
    fSpinRateY = map.RandomSpinY();
    fSpinRateZ = map.RandomSpinZ();
    fDrawMode = mode;
}

void ScatterParticle3D::Move(float time) {
    fTime = time;
    const float age = Map().GetActiveAge(time);
    // MoveStraight reads fOldX and fOldY directly, so the grid corner has to be copied in first.
    // Without a grid point the former start stays.
    if (fDrawMode == 1)
        if (const Vector2* p = GridPoint()) {
            fOldX = p->x;
            fOldY = p->y;
        }
    switch (SInt32(Map().fDirection)) {
    case 4:
    case 5:
        MoveSpiral3D(age);
        break;
    case 6:
        fX = fOldX;
        fY = fOldY;
        fZ = 0;
        fNotFinite = !Finite(fX) || !Finite(fY);
        break;
    default:
        MoveStraight3D(age);
        break;
    }
    // Turning follows the unchanged time, so the age curve affects the path but not the spin, and
    // a particle of direction 6 still turns on the spot.
    Rotate3D(time);
    if (time != 0)
        fMoved = true;
}

void ScatterParticle3D::MoveStraight3D(float age) {
    MoveStraight(age);
    MoveZ(age);
}

void ScatterParticle3D::MoveSpiral3D(float age) {
    MoveSpiral(age);
    MoveZ(age);
}

void ScatterParticle3D::MoveZ(float age) {
    // Depth starts at 0 and gets no scale, gravity or folding, and fNotFinite does not cover it.
    fZ = float(Extended(age) * fVelocityZ);
}

void ScatterParticle3D::Rotate3D(float time) {
    fAngleX = float(Extended(time) * fSpinRateX);
    fAngleY = float(Extended(time) * fSpinRateY);
    fAngleZ = float(Extended(time) * fSpinRateZ);
}

ZKT_END_NAMESPACE
