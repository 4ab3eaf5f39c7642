// The banded process of a polygon render: one ResampleTask per band of
// destination lines, each with its own resampler.
#pragma once

#include "FilterProcess.h"
#include "MotionBlurResample.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PolygonBlur;
class PolygonMatrix;
class ResampleProcess;

class ResampleTask : public LineSequence {
public:
    ResampleTask() = default;
    ~ResampleTask() override;

    void SetUp(ResampleProcess* process);
    void Process() override;
    bool Aborted() const { return fAborted; }

private:
    Host* fHost = nullptr;
    ResampleProcess* fProcess = nullptr;
    bool fAborted = false;
    bool fDoingMP = false;
    std::unique_ptr<MotionBlurResample> fResampler;
    SInt32 fLightCount = 0;
};

class ResampleProcess : public FilterProcess {
public:
    // The destination is the resampler's; snapshot matrices serve
    // perspective renders.
    ResampleProcess(PolygonBlur& blur, const PixWorld& source, PolygonMatrix* snapshotMatrices);
    ~ResampleProcess() override;

    // Lines inside the rectangle are used, their columns kept to the image.
    void SetBounds(ShortRect bounds);
    void Process() override;
    // The first band stopped on a user abort.
    bool Canceled() const { return fCanceled; }

    bool LineUsed(SInt32 line) const { return fLineUsed[size_t(line)] != 0; }
    SInt32 LineStart(SInt32 line) const { return fLineStart[size_t(line)]; }
    SInt32 LineEnd(SInt32 line) const { return fLineEnd[size_t(line)]; }

private:
    friend class ResampleTask;

    bool fFieldRendering = false;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    bool fCanceled = false;
    bool fDoMotionBlur = false;
    SInt32 fBinarySplit = 0;
    SInt32 fNumSnapShots = 1;
    std::vector<UInt8> fLineUsed;
    std::vector<SInt32> fLineStart;
    std::vector<SInt32> fLineEnd;
    MotionBlurResampleType fMotionBlurResampleType = 0;
    bool fIs2D = false;
    const Vector2* fShutterOpenPoly = nullptr;
    const FloatRect* fCropRect = nullptr;
    const QuadriLateral* fPolygons = nullptr;
    SInt32 fLightCount = 0;
    Matrix4* fCamera = nullptr;
    UInt8 fLayerTransparency = 0;
    const DistortionData* fDistortionData = nullptr;
    PolygonMatrix* fSnapshotMatrices = nullptr;
};

ZKT_END_NAMESPACE
