// The scatter's particles: a start motion drawn once from the map's motion
// settings, then a closed-form position at any time (straight, radial or on
// a spiral about the centre, scaled onto the destination, accelerated and
// optionally reflected at the box edges), so frames render in any order.
#pragma once

#include "Particle.h"

ZKT_BEGIN_NAMESPACE

class ScatterMap;

// 0 ordinary, 1 grid point (start taken from the grid at every move), 2 to
// 5 the four particle sets.
enum ScatterDrawMode : SInt32 {};

class ScatterParticle : public Particle {
public:
    ScatterParticle() = default;
    ScatterParticle(const ScatterParticle&) = default;
    ScatterParticle& operator=(const ScatterParticle&) = default;
    ~ScatterParticle() override = default;

    bool ParticleVisible() const override;
    void Move(float time) override;
    Particle* Next() override { return this + 1; }
    Particle* Part(SInt32 n) override { return this + n; }
    float GetOldX() const override;
    float GetOldY() const override;

    // Shape number, size scale, opacity offset and velocity; the number of
    // draws is fixed per direction.
    void InitVelocity();
    void InitAcceleration();

    // The start block shifted by the current position's fraction into a
    // width x height buffer, its outline anti-aliased and its shape cut;
    // false, leaving the buffer, for a particle outside the box or hidden.
    // The opaque rules keep the alpha, the transparent ones scale it by
    // the particle's opacity; ResampleWithMap picks by the map's opacity.
    bool ResampleOpaque(EnginePixel* buffer, SInt32 width, SInt32 height, const PixWorld& src,
                        ParticleAlphaMap& map);
    bool ResampleTransparent(EnginePixel* buffer, SInt32 width, SInt32 height, const PixWorld& src,
                             ParticleAlphaMap& map);
    bool ResampleWithMap(EnginePixel* buffer, SInt32 width, SInt32 height, const PixWorld& src,
                         SInt32, ParticleAlphaMap& map) override;

    float fVelocityX = 0;
    float fVelocityY = 0;
    float fAccelerationX = 0, fAccelerationY = 0;
    float fRadius = 0;
    float fTime = 0;
    // A position that is no number hides the particle instead of being
    // folded or converted.
    bool fNotFinite = false;

protected:
    const ScatterMap& Map() const;
    void MoveStraight(float age);
    void MoveSpiral(float age);
    void MoveCorrection();
    // The grid point of this particle, or null outside the map's grid.
    const Vector2* GridPoint() const;

private:
    bool Resample(EnginePixel* buffer, SInt32 width, SInt32 height, const PixWorld& src,
                  ParticleAlphaMap& map, bool transparent);
};

class ScatterParticle3D : public ScatterParticle {
public:
    ScatterParticle3D() = default;
    ScatterParticle3D(const ScatterParticle3D&) = default;
    ScatterParticle3D& operator=(const ScatterParticle3D&) = default;
    ~ScatterParticle3D() override = default;

    bool ParticleVisible() const override { return !fNotFinite; }
    void Move(float time) override;
    Particle* Next() override { return this + 1; }
    Particle* Part(SInt32 n) override { return this + n; }

    // InitVelocity, then depth speed and spins: eight draws more.
    void InitVelocity3D(ScatterDrawMode mode);

    float fSpinRateX = 0, fSpinRateY = 0, fSpinRateZ = 0;
    float fAngleX = 0, fAngleY = 0, fAngleZ = 0;
    float fVelocityZ = 0;
    float fZ = 0;
    ScatterDrawMode fDrawMode{};

protected:
    void MoveStraight3D(float age);
    void MoveSpiral3D(float age);
    void MoveZ(float age);
    void Rotate3D(float time);
};

ZKT_END_NAMESPACE
