// Resamplers that take the geometry of another motion-blur resampler but
// read every alpha from a separate alpha map: the coverage of a shadow
// caster seen through its layer's geometry.
#pragma once

#include "MotionBlurResample.h"
#include "image/AlphaMap.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class AlphaMapResample : public MotionBlurResample {
public:
    // Shares the geometry's tables and mappers; the geometry and the map
    // must outlive this object. The map's values are taken when it is
    // built.
    AlphaMapResample(const MotionBlurResample& geometry, AlphaMap* alphaMap);
    ~AlphaMapResample() override;

    void AccumulateAlphaPointsInSource(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom,
                                       WeightedAlpha& acc) const override;
    EngineChannel MixOneBigBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width, SInt32 top,
                                             SInt32 bottom, UInt32 height, SInt32 fullLeft,
                                             SInt32 fullRight, SInt32 fullTop,
                                             SInt32 fullBottom) const override;
    EngineChannel MixOneTallBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width, SInt32 top,
                                              SInt32 bottom, UInt32 height, SInt32 fullLeft,
                                              SInt32 fullRight, SInt32 fullTop,
                                              SInt32 fullBottom) const override;
    EngineChannel MixOneWideBoxAlphaSubSample(SInt32 left, SInt32 right, UInt32 width, SInt32 top,
                                              SInt32 bottom, UInt32 height, SInt32 fullLeft,
                                              SInt32 fullRight, SInt32 fullTop,
                                              SInt32 fullBottom) const override;

    AlphaMap* GetAlphaMap() const { return fAlphaMap; }

private:
    class AlphaRows;

    AlphaMap* fAlphaMap;
    // The same geometry over pixels whose alpha is the map's, so that the
    // coverage rules of the base read the map.
    std::unique_ptr<AlphaRows> fAlphaRows;
};

// The alpha-map resampler of a curved source, choosing the quadrilateral
// mixer by the source's wrap mode.
class CurvyAlphaMapResample : public AlphaMapResample {
public:
    CurvyAlphaMapResample(const MotionBlurResample& geometry, AlphaMap* alphaMap, UInt8 wrapMode);
    ~CurvyAlphaMapResample() override;

    // Mode 0: the plain mixer; 1 and 3: split at the seam; other modes draw
    // nothing on a curved source and give 0.
    EngineChannel MixQuadAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                               const Fixed24Point& p3, const Fixed24Point& p4) const;
    UInt8 GetWrapMode() const { return fWrapMode; }

private:
    UInt8 fWrapMode;
};

ZKT_END_NAMESPACE
