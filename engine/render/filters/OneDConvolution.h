// One-dimensional convolution of image rows and columns, and the stepped
// form that splits a symmetric kernel into nested centred boxes with one
// running box sum each, so that a pass costs the same whatever the radius.
#pragma once

#include "Convolution.h"
#include "foundation/Geometry2D.h"
#include "jobs/HostDependent.h"

#include <cstdint>
#include <vector>

ZKT_BEGIN_NAMESPACE

class AlphaMap;
class PixWorld;
class ProcessMap;

// A kernel along one line, with the divisors of the line ends. Tap j of the
// output at position p reads position p - L + j (L the leading count); the
// positions p <= L and p >= N - 1 - T are edges that divide by the weight
// of the taps inside the line, the others are the interior.
class OneDConvolution : public HostDependent, public Convolution {
public:
    // The edge tables of the kernel (not owned); no taps, no tables. The
    // interior factor is prepared for the build's image passes.
    OneDConvolution(Host* host, ConvolutionKernel* kernel, ShortRect area);
    ~OneDConvolution() override;
    OneDConvolution(const OneDConvolution&) = delete;
    OneDConvolution& operator=(const OneDConvolution&) = delete;

    void SetHost(Host* host) override { HostDependent::SetHost(host); }

    // The general pass: the kernel applied directly, alpha-weighted for
    // alpha quality 1 and opaque otherwise, over the area's positions.
    virtual void ConvolveRow(const PixWorld& source, const PixWorld& destination, SInt32 row);
    // Reads the whole source column into buffer (source height pixels).
    virtual void ConvolveColumn(const PixWorld& source, const PixWorld& destination, SInt32 column,
                                EnginePixel* buffer);

    // The area's rows (or columns) in bands on the host's queue; true when
    // the user aborted.
    bool ProcessRows(const PixWorld& source, const PixWorld& destination);
    void ProcessColumns(const PixWorld& source, const PixWorld& destination);

    bool Valid() const { return fValid != 0; }
    const ShortRect& Area() const { return fArea; }
    SInt32 LeadingCount() const { return fLeadingCount; }
    SInt32 TrailingCount() const { return fTrailingCount; }
    // Divisor of leading position p (0..L) and trailing position p (0..T).
    UInt32 LeadingDivisor(SInt32 p) const { return fLeadingDivisor[size_t(p)]; }
    UInt32 TrailingDivisor(SInt32 p) const { return fTrailingDivisor[size_t(p)]; }

protected:
    // The division at position p of a line of n positions: the interior
    // scale, or the weight of the taps inside the line (both ends counted
    // when the kernel reaches past both).
    convolution::Scale ScaleAt(SInt32 p, SInt32 n) const;
    bool IsInterior(SInt32 p, SInt32 n) const {
        return p > fLeadingCount && p < n - 1 - fTrailingCount;
    }
    // Area positions along rows (left..right) or columns (top..bottom), cut
    // to the line.
    void AreaRange(bool columns, SInt32 n, SInt32* first, SInt32* end) const;

    ConvolutionKernel* fKernel;
    UInt8 fValid = 0;
    SInt32 fLeadingCount = 0;
    SInt32 fTrailingCount = 0;
    ShortRect fArea;
    std::vector<SInt32> fLeadingRounding, fLeadingFactor;
    std::vector<UInt32> fLeadingDivisor;
    std::vector<UInt8> fLeadingUseFactor;
    std::vector<SInt32> fTrailingRounding, fTrailingFactor;
    std::vector<UInt32> fTrailingDivisor;
    std::vector<UInt8> fTrailingUseFactor;
    // tapSums[j] = taps 0 .. j - 1, for edges cut on both sides.
    std::vector<SInt64> fTapSums;

private:
    void ConvolveLine(const EnginePixel* line, SInt32 n, SInt32 first, SInt32 end,
                      EnginePixel* out) const;
};

class SteppedConvolution : public OneDConvolution {
public:
    enum { kMaxSteps = 2000, kCurveEntries = 257, kLaneBlock = 16 };

    SteppedConvolution(Host* host, ConvolutionKernel& kernel, ShortRect area,
                       ConvolutionAlphaQuality quality, UInt8 option, intptr_t pixelSkipValue,
                       UInt8 mapSkipFlag, float curveValue, SInt32 curveCentre);

    void ConvolveRow(const PixWorld& source, const PixWorld& destination, SInt32 row) override;
    void ConvolveColumn(const PixWorld& source, const PixWorld& destination, SInt32 column,
                        EnginePixel* buffer) override;

    // Prepare the interior factor, keep the pass flag and run the pass; the
    // rows answer true on a user abort.
    bool ConvolveImageRows(const PixWorld& source, const PixWorld& destination, intptr_t passFlag);
    void ConvolveImageColumns(const PixWorld& source, const PixWorld& destination,
                              intptr_t passFlag);
    // Maps of fixed-point values of valueBits bits; true on a user abort.
    bool ConvolveMapRows(const ProcessMap& source, ProcessMap& destination, intptr_t passFlag,
                         int valueBits);
    bool ConvolveMapColumns(const ProcessMap& source, ProcessMap& destination, intptr_t passFlag,
                            int valueBits);
    // On the calling thread; true on a user abort.
    bool ConvolveAlphaMapRows(const AlphaMap& source, AlphaMap& destination, bool perPositionEdges);
    bool ConvolveAlphaMapColumns(const AlphaMap& source, AlphaMap& destination,
                                 bool perPositionEdges);

    // A map pass in bands of the caller's: PrepareMapPass sets it up as
    // ConvolveMapRows / ConvolveMapColumns do (severalWorkers: the bands run
    // on more than one thread) and gives the lines it covers, first .. end
    // - 1; MapPassLines then runs lines from .. to of them, any band at a
    // time.
    void PrepareMapPass(const ProcessMap& source, intptr_t passFlag, int valueBits, bool columns,
                        bool severalWorkers, SInt32* first, SInt32* end);
    void MapPassLines(const ProcessMap& source, ProcessMap& destination, bool columns, SInt32 from,
                      SInt32 to) const;

    // The map operations on one line.
    void ConvolveMapRow(const ProcessMap& source, ProcessMap& destination, SInt32 row) const;
    void ConvolveMapColumn(const ProcessMap& source, ProcessMap& destination, SInt32 column,
                           SInt32* buffer) const;

    // Whether an image pass with passFlag writes every pixel of its area
    // within the images (a pass derived from this one makes its lines its
    // own way).
    bool WritesWholeImageArea(intptr_t passFlag) const;

    SInt32 StepCount() const { return fStepCount; }
    SInt32 StepWeight(SInt32 i) const { return fStepWeights[size_t(i)]; }
    SInt32 StepStart(SInt32 i) const { return fStepStarts[size_t(i)]; }
    SInt32 StepEnd(SInt32 i) const { return fStepEnds[size_t(i)]; }
    bool Limited() const { return fLimited != 0; }
    bool CurvePresent() const { return fCurvePresent != 0; }
    const SInt32* CurveTable() const { return fCurveTable; }

private:
    bool SkipsPixels() const { return fPixelSkipValue != 0 || (fOptionSkipsPass && fPassFlag); }
    bool SkipsMaps() const { return (fOptionSkipsPass && fPassFlag) || fMapSkipFlag; }
    template <class Value, class Total, class Mix>
    void StepLine(const Value* line, SInt32 n, SInt32 first, SInt32 end, Mix&& mix) const;
    void ImageLine(const EnginePixel* line, SInt32 n, SInt32 first, SInt32 end,
                   EnginePixel* out) const;
    bool RunMapPass(const ProcessMap& source, ProcessMap& destination, intptr_t passFlag,
                    int valueBits, bool columns);
    // Columns column .. column + count - 1, read and written a row at a time.
    void ConvolveMapColumnBlock(const ProcessMap& source, ProcessMap& destination, SInt32 column,
                                SInt32 count) const;
    // Up to kLaneBlock lines at once, each value a 32-bit lane: only when no
    // box or total can leave 32 bits (false otherwise, nothing written).
    template <int kLanes, class Out>
    void StepLanes(const SInt32* lanes, SInt32 first, SInt32 end, Out&& out) const;
    bool MapLanes(const ProcessMap& source, ProcessMap& destination, SInt32 line, SInt32 count,
                  bool columns) const;
    bool ImageLanes(const PixWorld& source, const PixWorld& destination, SInt32 line, SInt32 count,
                    bool columns) const;
    bool ImageFitsLanes() const;
    bool ProcessImageLanes(const PixWorld& source, const PixWorld& destination, bool columns);
    bool RunAlphaMapPass(const AlphaMap& source, AlphaMap& destination, bool perPositionEdges,
                         bool columns);
    void AlphaMapLine(const AlphaMap& source, AlphaMap& destination, SInt32 line,
                      bool columns) const;

    SInt32 fStepCount = 0;
    UInt8 fLimited = 0;
    std::vector<SInt32> fStepWeights, fStepStarts, fStepEnds;
    UInt8 fOption;
    intptr_t fPassFlag = 0;
    UInt8 fOptionSkipsPass;
    intptr_t fPixelSkipValue;
    UInt8 fMapSkipFlag;
    SInt32 fCurveTable[kCurveEntries] = {};
    UInt8 fCurvePresent = 0;
    UInt8 fPerPositionEdges = 1;
    int fMapValueBits = 0;
    // The largest value magnitude whose boxes and totals stay within 32 bits.
    SInt64 fLaneLimit = 0;
    // Whether the map column pass now running writes its blocks past the caches.
    bool fStreamColumns = false;
};

ZKT_END_NAMESPACE
