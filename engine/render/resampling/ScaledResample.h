// Draws an axis-aligned rectangle of a source into an axis-aligned
// rectangle of a destination, both in float pixels, by area averaging: each
// destination pixel averages the source box that maps onto it (at least
// one source pixel on a side), weighted by alpha. Rows run as jobs.
#pragma once

#include "BaseResample.h"
#include "jobs/Job.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class ScaledResample;

// One inside row of a ScaledResample.
class ScaledResampleLine : public Job {
public:
    ScaledResampleLine() = default;
    ScaledResampleLine(const ScaledResampleLine&) = default;
    ScaledResampleLine& operator=(const ScaledResampleLine&) = default;
    ~ScaledResampleLine() override = default;

    void SetHub(ScaledResample* hub) { fHub = hub; }
    void SetLineNo(SInt32 line) { fLineNo = line; }
    void SetDestLine(EnginePixel* line) { fDestLine = line; }
    void Process() override;

private:
    ScaledResample* fHub = nullptr;
    SInt32 fLineNo = 0;
    EnginePixel* fDestLine = nullptr;
};

class ScaledResample : public BaseResample {
public:
    // The two flags do not change the output.
    ScaledResample(Host* host, const PixWorld& source, const PixWorld& destination, float destLeft,
                   float destTop, float destRight, float destBottom, float sourceLeft,
                   float sourceTop, float sourceRight, float sourceBottom, bool flag1, bool flag2);
    // Copies keep their own tables and jobs.
    ScaledResample(const ScaledResample&) = default;
    ScaledResample& operator=(const ScaledResample&) = delete;
    ~ScaledResample() override;

    bool Valid() const { return fValid; }
    bool HasWork() const { return fHasWork; }

    // The whole destination rectangle, partly covered edge rows and columns
    // at reduced alpha. False when the resampler is not valid or the host
    // asked to stop.
    bool Resample();
    // The destination pixels wholly inside the rectangle (and the edge
    // columns once Resample has switched them on).
    bool ResampleInside();
    void ResampleInsideLine(SInt32 row, EnginePixel* firstPixel) const;
    // Every pixel through the general box mixer, for checking the inside
    // loop against it.
    void SetReferencePath(bool on) { fReferencePath = on; }
    // The inside loop without its vector form, for checking one against
    // the other.
    void SetVectorPath(bool on) { fVectorPath = on; }
    void ResampleEdgeLine(SInt32 boxTop, SInt32 boxBottom, SInt32 topPixel, SInt32 bottomPixel,
                          SInt32 coverage, SInt32 destRow) const;

private:
    void CleanUp();
    EnginePixel* DestRow(SInt32 row) const;

    SInt32 fFirstDestColumn = 0;
    SInt32 fFirstDestRow = 0;
    SInt32 fLastDestColumn = -1;
    SInt32 fLastDestRow = -1;
    float fClippedLeft = 0;
    float fClippedTop = 0;
    float fClippedRight = 0;
    float fClippedBottom = 0;
    SInt32 fRowCount = 0;
    SInt32 fColumnCount = 0;
    std::vector<SInt32> fColumnStart;
    SInt32 fBoxWidth = 256;
    SInt32 fSourceTop = 0;
    SInt32 fSourceBottom = 0;
    SInt32 fSourceLeft = 0;
    SInt32 fSourceRight = 0;
    std::vector<SInt32> fRowStart;
    SInt32 fBoxHeight = 256;
    SInt32 fBoxArea = 0;
    std::vector<SInt32> fRowStartPixel;
    std::vector<SInt32> fRowEndPixel;
    std::vector<SInt32> fColumnStartPixel;
    std::vector<SInt32> fColumnEndPixel;
    bool fValid = true;
    bool fHasWork = false;
    std::vector<ScaledResampleLine> fJobs;
    // Per eight columns, the same on every row: kGroupOutside when a box
    // leaves the crop, kGroupInside, or kGroupHalving for the inside boxes
    // of an exact halving (whole-pixel starts a pair of pixels apart).
    enum : UInt8 { kGroupOutside = 0, kGroupInside = 1, kGroupHalving = 2 };
    std::vector<UInt8> fGroups;
    bool fEdgesOn = false;
    bool fReferencePath = false;
    bool fVectorPath = true;
    SInt32 fLeftEdgeCoverage = 0;
    SInt32 fRightEdgeCoverage = 0;
    bool fFlag1 = false;
    bool fFlag2 = false;
};

ZKT_END_NAMESPACE
