// The resampler of curved layers: each destination pixel is a small
// quadrilateral of 24.8 source positions, and the source may wrap around
// at its crop edges (a texture laid around a sphere, or tiled).
#pragma once

#include "MotionBlurResample.h"

ZKT_BEGIN_NAMESPACE

// 0 flat, 1 horizontal wrap, 2 stored only, 3 wrap both ways.
using ResampleWrapMode = UInt8;
// 0 no test, 1 everything outside, 2 rows against the crop, 3 the whole box.
using ResampleValidityTest = UInt8;

class CurvyZSpaceResample : public MotionBlurResample {
public:
    CurvyZSpaceResample(Host* host, const PixWorld& source, const FloatRect& crop,
                        ResampleWrapMode wrapMode, ResampleValidityTest validityTest,
                        const PixWorld* destination);
    CurvyZSpaceResample(const CurvyZSpaceResample&) = default;
    ~CurvyZSpaceResample() override = default;

    ResampleWrapMode GetWrapMode() const { return fWrapMode; }
    ResampleValidityTest GetValidityTest() const { return fValidityTest; }

    // The class of a 24.8 box against the crop by the validity test.
    PointsInSource ComputePointsInSource(SInt32 left, SInt32 right, SInt32 top,
                                         SInt32 bottom) const;
    // The same for a footprint given by its corners.
    PointsInSource QuadEdgeCoverage(const Fixed24Point& p1, const Fixed24Point& p2,
                                    const Fixed24Point& p3, const Fixed24Point& p4) const;
    // Widens spans under one pixel around their middle and, with a test,
    // keeps the columns inside the source.
    void AdjustSpans(SInt32* left, UInt32* width, SInt32* top, UInt32* height, SInt32* right,
                     SInt32* bottom, PointsInSource* cls) const;
    // The pixel under the quadrilateral p1..p4 (two corners of one map line,
    // then the same columns of the next); transparent where no sampler
    // applies.
    void MixQuad(const Fixed24Point& p1, const Fixed24Point& p2, const Fixed24Point& p3,
                 const Fixed24Point& p4, EnginePixel& out) const;
    // The alpha coverage of the quadrilateral, seam-aware in wrap modes 1
    // and 3; 0 in mode 2.
    EngineChannel MixQuadAlpha(const Fixed24Point& p1, const Fixed24Point& p2,
                               const Fixed24Point& p3, const Fixed24Point& p4) const;
    // The area average of a box, clamped to the source picture.
    void BilinearPixel(EnginePixel* out, SInt32 left, SInt32 right, SInt32 top,
                       SInt32 bottom) const;
    // A footprint that straddles the left-right seam: the two edge strips.
    void MixQuadPixel(EnginePixel* out, SInt32 hMin, SInt32 hMax, SInt32 vMin, SInt32 vMax,
                      const Fixed24Point& p1, const Fixed24Point& p2, const Fixed24Point& p3,
                      const Fixed24Point& p4) const;
    // A footprint that straddles the top-bottom seam, and with split also
    // the left-right one.
    void MixQuadPixelSpan(EnginePixel* out, SInt32 hMin, SInt32 hMax, SInt32 vMin, SInt32 vMax,
                          const Fixed24Point& p1, const Fixed24Point& p2, const Fixed24Point& p3,
                          const Fixed24Point& p4, bool split) const;

protected:
    // MixQuad's choice of sampler; false where the footprint has none (a
    // large one in wrap mode 2, or partly inside in mode 3).
    bool MixQuadDefined(const Fixed24Point& p1, const Fixed24Point& p2, const Fixed24Point& p3,
                        const Fixed24Point& p4, EnginePixel& out) const;
    // Adds [left, right) x [top, bottom) when it is not empty.
    void AddArea(SInt32 left, SInt32 right, SInt32 top, SInt32 bottom, WeightedPixel& acc) const;

    ResampleWrapMode fWrapMode;
    ResampleValidityTest fValidityTest;
};

ZKT_END_NAMESPACE
