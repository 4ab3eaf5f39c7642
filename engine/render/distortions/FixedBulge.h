// The bulge distortion: inside a circle, or an ellipse when stretched,
// every pixel moves radially (a positive amount magnifies the middle, a
// negative one pinches it) and an outer band blends back to no movement.
// The support computes source points line by line; the process renders
// the destination in bands by area, nearest or alpha-only resampling.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "image/FilterUtil.h"
#include "render/resampling/DistortionMap.h"
#include "render/resampling/FilterProcess.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;
class PixelChooser;
class ProcessMap;

// Source radius (24.8) per whole destination radius, n + 2 entries.
class BulgeRadiusTable {
public:
    explicit BulgeRadiusTable(SInt32 size);

    // Rm = R x M, Fm = F x M, A the amount, K the shape divisor.
    void Fill(double Rm, double Fm, double A, double K);

    SInt32 Size() const { return fSize; }
    SInt32 EntryCount() const { return SInt32(fEntries.size()); }
    const SInt32* Entries() const { return fEntries.data(); }
    bool Filled() const { return fFilled; }

private:
    SInt32 fSize;
    bool fFilled = false;
    std::vector<SInt32> fEntries;
};

class FixedBulgeSupport {
public:
    FixedBulgeSupport(Vector2 centre, float amount, float radius, float shape, float stretchAngle,
                      float stretch, float extent, float edgeWidth, SInt32 height, SInt32 width,
                      unsigned char fieldRendering, PinMode pinMode, FilterUtil& sampler,
                      unsigned char bestQuality, ProcessMap* pinMap, PixelChooser** choosers,
                      SInt32 chooserCount, float edgePinWidth, bool alphaOnly);
    ~FixedBulgeSupport();
    // The tables belong to one support.
    FixedBulgeSupport(const FixedBulgeSupport&) = delete;
    FixedBulgeSupport& operator=(const FixedBulgeSupport&) = delete;

    unsigned char Valid() const { return fValid; }

    // Source points of the columns the row needs into line[0 .. width].
    void BulgeLineSource(long row, Fixed24Point* line) const;
    // One pixel's point with the edge pin, no pin map and no choosers.
    void BulgeSource(long dy, unsigned long dySquared, long row, long column,
                     Fixed24Point* out) const;
    void StretchedBulgeSource(long dy, unsigned long dySquared, long row, long column,
                              Fixed24Point* out) const;

    bool RowUsed(long row) const { return fRowUsed[size_t(row)] != 0; }
    SInt32 RowStart(long row) const { return fRowStarts[size_t(row)]; }
    SInt32 RowEnd(long row) const { return fRowEnds[size_t(row)]; }
    SInt32 RowOffset(long row) const { return fRowOffsets[size_t(row)]; }
    int64_t RowSquare(long row) const { return fRowSquares[size_t(row)]; }
    SInt32 FirstRow() const { return fFirstRow; }
    SInt32 EndRow() const { return fEndRow; }
    SInt32 Height() const { return fHeight; }
    SInt32 Width() const { return fWidth; }
    bool Stretched() const { return fStretched; }
    float ShapeDivisor() const { return fShapeDivisor; }
    const BulgeRadiusTable* RadiusTable() const { return fRadiusTable.get(); }
    FilterUtil* Sampler() const { return fSampler; }
    bool AlphaOnly() const { return fAlphaOnly; }
    unsigned char BestQuality() const { return fBestQuality; }

private:
    void PointOf(long row, long column, Fixed24Point* out) const;
    void FinishPoint(long row, long column, Fixed24Point* out) const;
    // Unions of the spans of the row and its used neighbours.
    void RowSpan(long row, SInt32& start, SInt32& end) const;

    bool fAlphaOnly;
    std::unique_ptr<DistortionEdgePin> fEdgePin;
    Fixed24Point fCentre24;
    float fAmount;
    float fShape;
    float fShapeDivisor = 0;
    float fRadius;
    SInt32 fRadius24;
    SInt32 fStretchAngle24;
    float fStretchSquare;
    bool fStretched;
    float fEdgeWidth;
    SInt32 fHeight;
    SInt32 fWidth;
    unsigned char fFieldRendering;
    PinMode fPinMode;
    FilterUtil* fSampler;
    std::unique_ptr<BulgeRadiusTable> fRadiusTable;
    unsigned char fValid = 1;
    std::vector<SInt32> fRowStarts, fRowEnds;
    std::vector<unsigned char> fRowUsed;
    std::vector<SInt32> fRowOffsets;
    // Squared 24.8 distances pass 32 bits beyond about 2900 pixels.
    std::vector<int64_t> fRowSquares;
    unsigned char fBestQuality;
    ProcessMap* fPinMap;
    bool fHasChooserMaps = false;
    PixelChooser* fChoosers[2] = {};
    std::vector<SInt32> fChooserMaps[2];
    SInt32 fChooserStrides[2] = {};
    SInt32 fChooserCount;
    SInt32 fFirstRow = -1;
    SInt32 fEndRow = -1;
};

// The bands of one bulge render; each band keeps its own resampler and
// two lines of points.
class BulgeProcess : public FilterProcess {
public:
    BulgeProcess(Host* host, const PixWorld& destination, const PixWorld& source,
                 FixedBulgeSupport* support, FilterUtil* sampler, float radius, float radiusSquared,
                 float stretch, float centreVertical, float centreHorizontal,
                 unsigned char bestQuality, unsigned char unused, bool alphaOnly);

    void Process() override;
    // noErr, memFullErr when the bands could not be set up, userCanceledErr
    // after an abort.
    OSErr Status() const { return fStatus; }

private:
    FixedBulgeSupport* fSupport;
    FilterUtil* fSampler;
    float fCentreVertical, fCentreHorizontal;
    float fRadius, fRadiusSquared, fStretch;
    unsigned char fBestQuality;
    bool fAlphaOnly;
    OSErr fStatus = noErr;
};

// Renders the bulge of source into destination (both of the source's size).
// A support that cannot be made leaves the destination and answers
// memFullErr; an abort answers userCanceledErr with the lines done kept.
OSErr FixedBulge(Host* host, const PixWorld& source, const PixWorld& destination, float amount,
                 float shape, float radius, float stretchAngle, float stretch, float edgeSoftness,
                 PinMode pinMode, float centreX, float centreY, FilterQuality filterQuality,
                 unsigned char fieldRendering, RenderQuality renderQuality, ProcessMap* pinMap,
                 float edgePinWidth, PixelChooser** choosers, long chooserCount,
                 bool radiusInPixels, bool alphaOnly);

ZKT_END_NAMESPACE
