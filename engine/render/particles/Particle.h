// Base of every scatter particle: where its pixels come from in the source,
// where it is now, and the quick and final drawings of its block.
#pragma once

#include "ZktConfig.h"
#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

class ParticleAlphaMap;
class ParticleMap;

class Particle {
public:
    Particle() = default;
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;
    virtual ~Particle() = default;

    virtual bool ParticleVisible() const { return true; }
    virtual void Move(float time) = 0;
    virtual Particle* Next() = 0;
    virtual Particle* Part(SInt32 n) = 0;
    virtual float GetOldX() const { return fOldX; }
    virtual float GetOldY() const { return fOldY; }
    virtual bool ResampleWithMap(EnginePixel*, SInt32, SInt32, const PixWorld&, SInt32,
                                 ParticleAlphaMap&) {
        return false;
    }

    void InitParticle(float x, float y, ParticleMap* map);
    // The map's base opacity plus this particle's offset, limited to 0..255.
    SInt32 Opacity() const;
    void InitParticleGrid(SInt32 column, SInt32 row, ParticleMap* map);

    // The particle buffer (the map's buffer size, row-major) over dst.
    void DrawFinal(const PixWorld& dst, const EnginePixel* buffer) const;
    void CopyFromBuffer(const PixWorld& dst, const EnginePixel* buffer) const;
    // The block under the current position from src, shifted by the map's
    // offset; pixels outside either image are skipped.
    void CopyFromSource(const PixWorld& dst, const PixWorld& src) const;
    // Whole-pixel copies of the start block at the current position.
    void DrawDraft(const PixWorld& dst, const PixWorld& src) const;
    void DrawDraftWithMap(const PixWorld& dst, const PixWorld& src, ParticleAlphaMap& map) const;
    // Does nothing below high quality; else the derived resampling.
    bool ResampleParticle(EnginePixel* buffer, SInt32 width, SInt32 height, const PixWorld& src,
                          SInt32 opacity, ParticleAlphaMap& map);

    // The source block moved by the position's sub-pixel fraction into a
    // width x height buffer; opacity 65280 and above is full. False when
    // the particle lies outside the box or is hidden.
    bool ResampleRectangle(EnginePixel* buffer, SInt32 width, SInt32 height, const PixWorld& src,
                           SInt32 opacity);

    ParticleMap* fMap = nullptr;
    float fOldX, fOldY;
    SInt16 fColumn, fRow;
    float fX, fY;
    float fSizeScale;
    SInt32 fOpacityOffset;
    bool fMoved = false;
    SInt32 fShapeNumber;

private:
    void DrawQuick(const PixWorld& dst, const PixWorld& src, ParticleAlphaMap* map) const;
    void PlaceBuffer(const PixWorld& dst, const EnginePixel* buffer, bool over) const;
};

ZKT_END_NAMESPACE
