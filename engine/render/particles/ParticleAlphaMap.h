// Shape masks of the scatter particles: one plane per shape image, each with
// a zero border, applied to a particle's pixels in the particle buffer.
#pragma once

#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "jobs/HostDependent.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class Particle;
class ParticleMap;

class ParticleAlphaMap : public HostDependent {
public:
    explicit ParticleAlphaMap(Host* host);
    ParticleAlphaMap(const ParticleAlphaMap&) = default;
    ParticleAlphaMap& operator=(const ParticleAlphaMap&) = default;
    ~ParticleAlphaMap() override = default;

    bool Valid() const { return fValid; }
    bool MaskReady() const { return fMaskReady; }
    SInt32 ShapeCount() const { return fShapeCount; }
    SInt32 PlaneWidth() const { return fPlaneWidth; }
    SInt32 PlaneHeight() const { return fPlaneHeight; }
    // The first shape image, or null without shapes.
    const PixWorld* FirstShape() const { return fShapeCount > 0 ? fShapes : nullptr; }

    void InitProperties(PixWorld* shapes, SInt32 count, float width, float height, bool useAlpha,
                        bool invert, SInt32 choke, SInt32 cutMode);
    // Builds one plane per shape for a w x h mask. Throws 'asrt' when the
    // planes or the working images do not fit.
    void Init(SInt32 w, SInt32 h);
    // Fills the map's particle buffer from source under the particle's quad
    // (corner 0 top-left, corner 2 bottom-right), resampled when the
    // particle's size is not the buffer's, and applies its shape. False
    // when the shape could not be applied; the buffer then holds the plain
    // source.
    bool CookieCutParticle(const PixWorld& source, Particle* particle, EnginePixel* buffer,
                           const Vector2* quad, ParticleMap* map);
    // Shape image shape resampled to width x height as a mask (or, in cut
    // mode 2, as colour and mask) over buffer. False when its working image
    // gets no pixels; an invalid map or a shape outside the set changes
    // nothing.
    bool CutFromResampledSource(SInt32 shape, const PixWorld& buffer, float width, float height);
    // Applies the mask to a resampled particle buffer of w x h with the
    // particle's sub-pixel weights (1/256) for its own, left, upper and
    // upper-left cells.
    bool SculptParticle(EnginePixel* buffer, SInt32 w, SInt32 h, SInt16 w00, SInt16 wL, SInt16 wU,
                        SInt16 wUL, float width, float height, SInt32 shape, bool resized);
    // Plane position (x, y) of plane shape, border included.
    EngineChannel GetValue(SInt32 x, SInt32 y, SInt32 shape) const {
        return fMask[size_t(x) + size_t(y) * size_t(fPlaneWidth) +
                     size_t(shape) * size_t(fPlaneSize)];
    }
    // Whether the planes hold plane positions up to (x, y) of plane shape.
    bool HasPlane(SInt32 shape, SInt32 x, SInt32 y) const {
        return fMaskReady && shape >= 0 && shape < fShapeCount && x < fPlaneWidth &&
               y < fPlaneHeight && !fMask.empty();
    }

    SInt32 fChoke = 0;
    SInt32 fCutMode = 0;
    SInt32 fSizeX = 0, fSizeY = 0;
    float fSizeFracX = 0, fSizeFracY = 0;
    bool fUseAlpha = true;
    bool fInvert = false;

private:
    std::vector<EngineChannel> fMask;
    PixWorld* fShapes = nullptr;
    SInt32 fShapeCount = 0;
    SInt32 fPlaneWidth = 0;
    SInt32 fPlaneHeight = 0;
    SInt32 fPlaneSize = 0;
    bool fValid = false;
    bool fMaskReady = false;
};

ZKT_END_NAMESPACE
