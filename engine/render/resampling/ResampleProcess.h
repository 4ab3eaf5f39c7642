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

// What one band of a polygon render owns: its resampler.
class ResampleTask {
public:
    ResampleTask() = default;
    ~ResampleTask();
    ResampleTask(const ResampleTask&) = delete;
    ResampleTask& operator=(const ResampleTask&) = delete;

    void SetUp(ResampleProcess* process);
    // Destination lines first .. last (both included).
    void ResampleLines(SInt32 first, SInt32 last);

private:
    ResampleProcess* fProcess = nullptr;
    std::unique_ptr<MotionBlurResample> fResampler;
    SInt32 fLightCount = 0;
};

class ResampleProcess : public FilterProcess {
public:
    // A band on this thread asks the host this often whether the user aborted.
    static constexpr SInt32 kAbortCheckLines = 64;

    // The destination is the resampler's; snapshot matrices serve
    // perspective renders.
    ResampleProcess(PolygonBlur& blur, const PixWorld& source, PolygonMatrix* snapshotMatrices);
    ~ResampleProcess() override;

    // Lines inside the rectangle are used, their columns kept to the image.
    void SetBounds(ShortRect bounds);
    // What a band throws is rethrown once every band has ended.
    void Process() override;
    // A band stopped on a user abort.
    bool Canceled() const { return fCanceled; }

    bool LineUsed(SInt32 line) const { return fLineUsed[size_t(line)] != 0; }
    SInt32 LineStart(SInt32 line) const { return fLineStart[size_t(line)]; }
    SInt32 LineEnd(SInt32 line) const { return fLineEnd[size_t(line)]; }

protected:
    // One band's lines first .. last (both included), by its task.
    virtual void ResampleBand(ResampleTask& task, SInt32 first, SInt32 last);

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
