// Renders a destination as a rotated, aspect-corrected and offset view of a
// source by nearest or bilinear sampling, from per-column and per-row
// tables of rotated 24.8 offsets. Rows run as jobs.
#pragma once

#include "image/FilterUtil.h"
#include "image/PixWorld.h"
#include "jobs/HostDependent.h"
#include "jobs/Job.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class RotateResample;

// One destination row of a RotateResample.
class RotateResampleLine : public Job {
public:
    RotateResampleLine() = default;
    RotateResampleLine(const RotateResampleLine&) = default;
    RotateResampleLine& operator=(const RotateResampleLine&) = default;
    ~RotateResampleLine() override = default;

    void SetHub(RotateResample* hub) { fHub = hub; }
    void SetLineNo(SInt32 line) { fLineNo = line; }
    void SetDestLine(EnginePixel* line) { fDestLine = line; }
    void Process() override;

private:
    RotateResample* fHub = nullptr;
    SInt32 fLineNo = 0;
    EnginePixel* fDestLine = nullptr;
};

class RotateResample : public HostDependent {
public:
    // Angle in degrees. Source pixel of destination (j, i), with
    // u = origin x + j - centre x and w = origin y + i - centre y:
    // x = centre x + u cos + aspect w sin, y = centre y + w cos - u sin / aspect.
    RotateResample(Host* host, const PixWorld& source, const PixWorld& destination, float angle,
                   float originX, float originY, float aspect, float centreX, float centreY,
                   bool borders, bool bilinear, FieldRenderMode fieldMode);
    // Copies share the sampler and keep their own tables and jobs.
    RotateResample(const RotateResample&) = default;
    RotateResample& operator=(const RotateResample&) = delete;
    ~RotateResample() override;

    bool Valid() const { return fValid; }

    SInt32 SourceH(SInt32 h, SInt32 column) const { return h + fColumnCos[size_t(column)]; }
    SInt32 SourceV(SInt32 v, SInt32 column) const { return v - fColumnSin[size_t(column)]; }

    // Nothing when borders were asked for.
    void ResampleLine(SInt32 row, EnginePixel* line) const;
    void ResampleLineNoBorders(SInt32 row, EnginePixel* line) const;
    // Every destination row; false when the resampler is not valid or the
    // host asked to stop.
    bool Resample();
    bool GetBorders() const { return fBorders; }
    // Every quotient by division, for checking the faster forms against it.
    void SetReferencePath(bool on) { fReferencePath = on; }

private:
    void CleanUp();
    EnginePixel Bilinear(SInt32 h, SInt32 v) const;

    const PixWorld* fDestination;
    SInt32 fDestWidth = 0;
    SInt32 fDestHeight = 0;
    SInt32 fSourceWidth = 0;
    SInt32 fSourceHeight = 0;
    SInt32 fLastSourceColumn = 0;
    SInt32 fLastSourceRow = 0;
    std::vector<SInt32> fColumnCos;
    std::vector<SInt32> fColumnSin;
    std::vector<SInt32> fRowCos;
    std::vector<SInt32> fRowSin;
    std::vector<SInt32> fBorderStart;
    std::vector<SInt32> fBorderEnd;
    bool fValid = false;
    std::vector<RotateResampleLine> fJobs;
    std::shared_ptr<FilterUtil> fPointSampler;
    SInt32 fCenterV = 0;
    SInt32 fCenterH = 0;
    SInt32 fOriginH = 0;
    SInt32 fOriginV = 0;
    bool fBorders = false;
    bool fBilinear = false;
    bool fReferencePath = false;
    float fAspect = 1.0f;
    FieldRenderMode fFieldMode;
};

ZKT_END_NAMESPACE
