// Fill sources: the colour of every covered pixel of a path drawn with a
// texture. Gradients read their colour stops through a ramp; sources whose
// colour can change abruptly inside a pixel average corner samples with a
// recursive supersampler.
#pragma once

#include "CDisplayList.h"
#include "TFixedTexture.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// The colour along a gradient's stops; two stops go through a 256-entry
// table. Borrows the stops.
class CGradientRamp {
public:
    CGradientRamp(SInt32 count, const TGradientStop* stops);
    ~CGradientRamp();
    CGradientRamp(const CGradientRamp&) = delete;
    CGradientRamp& operator=(const CGradientRamp&) = delete;

    TPackedColor ColorAtPosition(Fract p) const;
    // 0 for p at or before the first stop, the count at or past the last,
    // else the first stop from 1 on lying beyond p.
    SInt32 FindStopSegment(Fract p) const;
    // Clear for a ramp without stops.
    TPackedColor FirstColor() const { return fCount > 0 ? fStops[0].color : 0; }
    TPackedColor LastColor() const { return fCount > 0 ? fStops[fCount - 1].color : 0; }

private:
    TPackedColor Interpolate(Fract p) const;

    TPackedColor* fTable;
    SInt32 fCount;
    const TGradientStop* fStops;
};

// Maps 16.16 points through a matrix, stepping its terms by one pixel when
// points come one after another.
class CPointMapper {
public:
    explicit CPointMapper(const MatrixRecord& m);
    void Map(Fixed x, Fixed y);
    Fixed X() const { return fResultX; }
    Fixed Y() const { return fResultY; }

private:
    SInt32 fM[3][3];
    MatrixType fType;
    Fixed fLastX;
    SInt32 fXTerms[3];
    Fixed fLastY;
    SInt32 fYTerms[3];
    Fixed fResultX, fResultY;
};

class CFillSource {
public:
    virtual ~CFillSource() = default;
    // The colour of the pixel whose top-left corner is (x, y).
    virtual TPackedColor ColorAt(Fixed x, Fixed y) = 0;
};

class CSuperSampler {
public:
    virtual ~CSuperSampler() = default;
    virtual TPackedColor PointSample(Fixed x, Fixed y) = 0;
    // The averaged colour of the pixel whose top-left corner is (x, y).
    TPackedColor Sample(Fixed x, Fixed y);

protected:
    SInt32 fMaxDepth = 4;

private:
    TPackedColor Subdivide(SInt32 depth, FixedPoint p1, TPackedColor c1, FixedPoint p2,
                           TPackedColor c2, FixedPoint p3, TPackedColor c3);

    Fixed fLastX = 1, fLastY = 1;
    bool fCached = false;
    TPackedColor fTopRight = 0, fBottomRight = 0;
};

// A bitmap a bitmap texture draws; its data begins with its bounds.
class BaseBitmap {
public:
    SInt16 top = 0, left = 0, bottom = 0, right = 0;

    virtual ~BaseBitmap() = default;
    virtual BaseBitmap* Clone() const = 0;
    // Whether the bitmap can be drawn now.
    virtual bool BeginDrawing() { return true; }
    virtual void EndDrawing() {}
    virtual TPackedColor PixelAt(SInt32 x, SInt32 y) = 0;
};

// A bitmap over pixels in memory; clear outside its bounds.
class CMemoryBitmap : public BaseBitmap {
public:
    CMemoryBitmap(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right, SInt32 rowBytes,
                  const void* firstPixel);
    BaseBitmap* Clone() const override;
    TPackedColor PixelAt(SInt32 x, SInt32 y) override;

private:
    SInt32 fRowBytes;
    const char* fBaseAddress; // the pixel at (left, top)
    const TPackedColor* fCachedRow = nullptr;
    SInt32 fCachedRowNumber = 0;
};

// Kind 0: colour by the projection onto the gradient's direction.
class CLinearGradientSource : public CFillSource {
public:
    CLinearGradientSource(const TLinearGradient& record, const MatrixRecord& matrix);
    TPackedColor ColorAt(Fixed x, Fixed y) override;

private:
    CGradientRamp fRamp;
    TPackedColor fFirst, fLast;
    double fLength, fPositionScale;
    double fTranslateX, fTranslateY;
    double fCoefX, fCoefY, fOriginProjection;
    MatrixType fType;
    double fCos, fSin;
    CPointMapper fMapper;
};

// Kind 1: colour by the distance from the centre.
class CRadialGradientSource : public CFillSource {
public:
    CRadialGradientSource(const TRadialGradient& record, const MatrixRecord& matrix);
    TPackedColor ColorAt(Fixed x, Fixed y) override;

private:
    CGradientRamp fRamp;
    TPackedColor fLast;
    double fRadius, fPositionScale;
    double fTranslateX, fTranslateY;
    double fInverse[2][2];
    double fCenterX, fCenterY;
    MatrixType fType;
    CPointMapper fMapper;
};

// Kind 2 of a path drawn with a pen: colour by the distance to the outline
// in path units, over the pen's width.
class CPenGradientSource : public CFillSource {
public:
    CPenGradientSource(const TPenGradient& record, const MatrixRecord& matrix, const LPath& path,
                       Fixed width);
    TPackedColor ColorAt(Fixed x, Fixed y) override;

private:
    CGradientRamp fRamp;
    CDisplayList fList; // path space
    double fWidth, fInverseWidth;
    TPackedColor fLast;
    TDistanceCache fCache;
    CPointMapper fMapper; // device to path space
};

// Kind 2 of an outset path: colour across the band from the outset
// outline (first stop) in to as far inside the path (last stop).
class COutsetGradientSource : public CFillSource {
public:
    COutsetGradientSource(const TPenGradient& record, const MatrixRecord& matrix, const LPath& path,
                          Fixed outset);
    TPackedColor ColorAt(Fixed x, Fixed y) override;

private:
    CGradientRamp fRamp;
    CDisplayList fList; // path space
    double fOutset, fTwiceOutset, fInverseTwiceOutset;
    TPackedColor fLast, fFirst;
    TDistanceCache fCache;
    CPointMapper fMapper;
};

// Kind 3: colour by the direction of the nearest outline against a
// reference angle.
class CEdgeAngleSource : public CFillSource, public CSuperSampler {
public:
    CEdgeAngleSource(const TEdgeAngleGradient& record, const MatrixRecord& matrix,
                     const LPath& path);
    TPackedColor ColorAt(Fixed x, Fixed y) override;
    TPackedColor PointSample(Fixed x, Fixed y) override;

protected:
    // The ramp's colour for a direction.
    TPackedColor ColorForAngle(Fixed angle) const;
    CGradientRamp fRamp;
    CDisplayList fList; // device space
    TDistanceCache fCache;
    Fixed fReferenceAngle; // in [0, 2 pi)
    TPackedColor fLast;
};

// Kind 3 of a centred frame: inside the stroke's middle the direction is
// turned round, so both halves of the stroke match.
class CStrokeAngleSource : public CEdgeAngleSource {
public:
    using CEdgeAngleSource::CEdgeAngleSource;
    TPackedColor PointSample(Fixed x, Fixed y) override;
};

// Kind 4: the edge direction within width of the outline, fading to the
// ramp's middle colour beyond it.
class CBevelSource : public CFillSource, public CSuperSampler {
public:
    CBevelSource(const TBevelGradient& record, const MatrixRecord& matrix, const LPath& path);
    TPackedColor ColorAt(Fixed x, Fixed y) override;
    TPackedColor PointSample(Fixed x, Fixed y) override;

private:
    CGradientRamp fRamp;
    CDisplayList fList; // device space
    TDistanceCache fCache;
    MatrixRecord fInverse;
    Fixed fReferenceAngle;
    Fixed fWidth;
    TPackedColor fMiddle, fLast;
};

// Kind 5: colour from the centre (first stop) out to the outline (last).
class CCenterGradientSource : public CFillSource {
public:
    CCenterGradientSource(const TCenterGradient& record, const MatrixRecord& matrix,
                          const LPath& path);
    TPackedColor ColorAt(Fixed x, Fixed y) override;

private:
    CGradientRamp fRamp;
    CDisplayList fList; // path space
    TDistanceCache fCache;
    Fixed fCenterX, fCenterY;
    TPackedColor fFirst, fLast;
    CPointMapper fMapper;
};

// Kind 6: colour by the angle around the centre, supersampled at the seam.
class CConicalGradientSource : public CFillSource, public CSuperSampler {
public:
    CConicalGradientSource(const TConicalGradient& record, const MatrixRecord& matrix);
    TPackedColor ColorAt(Fixed x, Fixed y) override;
    TPackedColor PointSample(Fixed x, Fixed y) override;

private:
    // The turn from the start angle as a Fract; false at the centre.
    bool TurnAt(Fixed x, Fixed y, Fract* turn);

    CGradientRamp fRamp;
    Fixed fCenterX, fCenterY;
    Fixed fStartAngle;
    TPackedColor fFirst;
    CPointMapper fMapper;
};

// Kind 7: the nearest bitmap pixel, supersampled when minified. Without a
// bitmap it shows a tiled black and white checkerboard of 2-pixel squares.
class CBitmapSource : public CFillSource, public CSuperSampler {
public:
    // bitmap is borrowed and may be null.
    CBitmapSource(const TBitmapTexture& record, BaseBitmap* bitmap, const MatrixRecord& matrix);
    ~CBitmapSource() override;
    TPackedColor ColorAt(Fixed x, Fixed y) override;
    TPackedColor PointSample(Fixed x, Fixed y) override;

    bool IsSuperSampled() const { return fSuperSample; }
    SInt32 MaxDepth() const { return fMaxDepth; }

private:
    bool fTile;
    bool fSuperSample = false;
    BaseBitmap* fBitmap = nullptr;
    BaseBitmap* fOwnedBitmap = nullptr; // own copy of the shared default
    SInt16 fTop = 0, fLeft = 0, fBottom = 0, fRight = 0;
    SInt32 fHeight = 1, fWidth = 1;
    Fract fOpacity;
    Fixed fTranslateX = 0, fTranslateY = 0;
    CPointMapper fMapper;
};

ZKT_END_NAMESPACE
