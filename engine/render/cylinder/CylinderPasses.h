// The cylinder's two band passes: the geometry pass fills the support's
// distortion map line by line, the resample pass turns the finished map
// into pixels. Each cuts its lines into at most 16 bands for the host's job
// queue, or runs them as one band on the calling thread without one.
#pragma once

#include "CylinderSupport.h"

#include "jobs/LineGroup.h"
#include "jobs/LineSequence.h"
#include "render/resampling/FilterProcess.h"
#include "render/resampling/WrappedDistortionResample.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// Bands with a queue; one band without.
constexpr SInt32 kCylinderBandsWithQueue = 16;

class CylinderGeometryLineSequence : public LineSequence {
public:
    // doingMP: the band runs on the queue and never polls for an abort.
    void Setup(CylinderSupport* support, bool doingMP);
    void Process() override;

private:
    CylinderSupport* fSupport = nullptr;
    bool fDoingMP = false;
};

class CylinderGeometryProcess : public LineGroup {
public:
    CylinderGeometryProcess(Host* host, CylinderSupport* support);
    ~CylinderGeometryProcess() override = default;
    virtual void Process();

    // The band cut of the last Process, for the tests.
    using LineGroup::GetFirstLine;
    using LineGroup::GetLastLine;
    using LineGroup::GetNumSequences;

private:
    CylinderSupport* fSupport;
};

class CylinderResampleLineSequence : public LineSequence {
public:
    CylinderResampleLineSequence() = default;
    ~CylinderResampleLineSequence() override = default;
    CylinderResampleLineSequence(const CylinderResampleLineSequence&) = delete;
    CylinderResampleLineSequence& operator=(const CylinderResampleLineSequence&) = delete;

    void Setup(FixedDistortionMap* map, FilterUtil* util, bool wrapped, CylinderSupport* support);
    void Initialize(FilterProcess* process);
    void Process() override;

private:
    FilterProcess* fProcess = nullptr;
    Host* fHost = nullptr;
    long fDestWidth = 0;
    long fDestWidthPlus1 = 0;
    bool fDoingMP = false;
    std::unique_ptr<EnginePixel[]> fLineBuffer;
    long fLineBufferLength = 0;
    std::unique_ptr<WrappedDistortionResample> fResampler;
    // Zero levels for a light without per-point levels (ambient alone).
    std::unique_ptr<PointLightLevels[]> fAmbientLevels;
    CylinderSupport* fSupport = nullptr;
    FixedDistortionMap* fMap = nullptr;
    FilterUtil* fUtil = nullptr;
    bool fWrapped = false;
};

class CylinderResampleProcess : public FilterProcess {
public:
    CylinderResampleProcess(Host* host, const PixWorld& destination, const PixWorld& source,
                            FixedDistortionMap* map, FilterUtil* util, bool wrapped,
                            CylinderSupport* support);
    ~CylinderResampleProcess() override = default;
    void Process() override;

    using LineGroup::GetFirstLine;
    using LineGroup::GetLastLine;
    using LineGroup::GetNumSequences;

private:
    FixedDistortionMap* fMap;
    FilterUtil* fUtil;
    bool fWrapped;
    CylinderSupport* fSupport;
};

// alpha × coverage / full scale; full coverage leaves the pixel.
void ScaleAlphaByCoverage(EnginePixel* pixel, UInt32 coverage);

ZKT_END_NAMESPACE
