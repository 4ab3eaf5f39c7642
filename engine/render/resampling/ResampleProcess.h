// The banded process of a polygon render: one ResampleTask per band of
// destination lines, each with its own resampler.
#pragma once

#include "DistortionMap.h"
#include "FilterProcess.h"
#include "MotionBlurResample.h"
#include "ResampleBuffers.h"

#include <atomic>
#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PolygonBlur;
class PolygonMatrix;
class ResampleProcess;

// What one band of a polygon render owns: its resampler and line buffers.
class ResampleTask {
public:
    ResampleTask() = default;
    virtual ~ResampleTask();
    ResampleTask(const ResampleTask&) = delete;
    ResampleTask& operator=(const ResampleTask&) = delete;

    // The light buffer keeps separate next-line levels at high quality;
    // motion blur adds the snapshots' point lines and an accumulation line.
    // With a model task already set up, the resampler is the model's band
    // copy instead of one built again from the process.
    void SetUp(ResampleProcess* process, const ResampleTask* model = nullptr);
    // Destination lines first .. last (both included); consecutive calls
    // continue the band, carrying the next line's corner points.
    void ResampleLines(SInt32 first, SInt32 last);
    // The lights pass the line built in the light buffer on to the
    // destination line.
    void ApplyLights(SInt32 line, EnginePixel* built, EnginePixel* destination);

    SInt32 FirstLine() const { return fFirstLine; }
    SInt32 LastLine() const { return fLastLine; }
    ResampleProcess* GetProcess() const { return fProcess; }
    bool Aborted() const { return fAborted.load(std::memory_order_relaxed); }
    bool DoingMP() const { return fDoingMP; }
    MotionBlurResample* GetResampler() const { return fResampler.get(); }
    ResampleBuffer* GetLightBuffer() const { return fLightBuffer.get(); }
    MotionBlurResampleBuffer* GetSnapshotLines() const { return fSnapshotLines.get(); }
    MotionBlurPixelLine* GetAccumulator() const { return fAccumulator.get(); }
    SInt32 GetLightCount() const { return fLightCount; }

private:
    SInt32 fFirstLine = 0;
    SInt32 fLastLine = -1;
    Host* fHost = nullptr;
    ResampleProcess* fProcess = nullptr;
    // Set by the band, read by the process once every band has ended.
    std::atomic<bool> fAborted{false};
    bool fDoingMP = false;
    std::unique_ptr<MotionBlurResample> fResampler;
    std::unique_ptr<ResampleBuffer> fLightBuffer;
    std::unique_ptr<MotionBlurResampleBuffer> fSnapshotLines;
    std::unique_ptr<MotionBlurPixelLine> fAccumulator;
    SInt32 fLightCount = 0;
    // No line of the band has been drawn yet, and the last one drawn: the
    // carried corner points belong to the line after it.
    bool fFirst = true;
    SInt32 fLastDrawn = 0;
};

class ResampleProcess : public FilterProcess {
public:
    // A band on this thread asks the host this often whether the user aborted.
    static constexpr SInt32 kAbortCheckLines = 64;

    static constexpr SInt32 kMaxSnapShots = 16;

    // With a queue, tall destinations go in finer bands than the filters'
    // 16, so that the last round of bands leaves few threads idle; a band
    // keeps at least this many lines to pay for its set-up.
    static constexpr SInt32 kMinLinesPerFineBand = 16;

    // The destination is the resampler's; snapshot matrices serve
    // perspective renders. One span-only map per snapshot, one line and
    // one column larger than the destination.
    ResampleProcess(PolygonBlur& blur, const PixWorld& source, PolygonMatrix* snapshotMatrices);
    ~ResampleProcess() override;
    // Frees the spans, the source rows and the maps.
    void CleanUp();

    // Lines inside the rectangle are used, their columns kept to the image.
    void SetBounds(ShortRect bounds);
    // What a band throws is rethrown once every band has ended.
    void Process() override;
    // A band stopped on a user abort.
    bool Canceled() const { return fCanceled; }

    bool LineUsed(SInt32 line) const { return fLineUsed[size_t(line)]; }
    SInt32 LineStart(SInt32 line) const { return fLineStart[size_t(line)]; }
    SInt32 LineEnd(SInt32 line) const { return fLineEnd[size_t(line)]; }
    // The destination spans, for the geometry to fill.
    bool* LineUsedArray() { return fLineUsed.get(); }
    SInt32* LineStartArray() { return fLineStart.data(); }
    SInt32* LineEndArray() { return fLineEnd.data(); }

    SInt32 Width() const { return fWidth; }
    SInt32 Height() const { return fHeight; }
    bool GetDoMotionBlur() const { return fDoMotionBlur; }
    SInt32 GetNumSnapShots() const { return fNumSnapShots; }
    SInt32 GetLightCount() const { return fLightCount; }
    SInt32 GetLightSnapshot() const { return fLightSnapshot; }
    SpotLight* GetLight(SInt32 i) const { return fLights[i]; }
    bool Is2D() const { return fIs2D; }
    FixedDistortionMap* GetMap(SInt32 snapshot) const { return fMaps[snapshot].get(); }
    const SourceRowTable* GetSourceRows() const { return fSourceRows.get(); }
    PolygonMatrix* GetLineMatrix() const { return fLineMatrix; }
    void SetLineMatrix(PolygonMatrix* matrix) { fLineMatrix = matrix; }
    PolygonMatrix* GetSnapshotMatrices() const { return fSnapshotMatrices; }
    // A lit motion-blurred draw's matrices, one per snapshot, in place of
    // the snapshot matrices; the list is the caller's.
    void SetLightMatrices(PolygonMatrix* const* matrices) { fLightMatrices = matrices; }

protected:
    // One band's lines first .. last (both included), by its task.
    virtual void ResampleBand(ResampleTask& task, SInt32 first, SInt32 last);

private:
    friend class ResampleTask;

    std::unique_ptr<FixedDistortionMap> fMaps[kMaxSnapShots];
    bool fFieldRendering = false;
    SInt32 fWidth = 0;
    SInt32 fHeight = 0;
    bool fCanceled = false;
    // Queued band jobs take runs of this many lines; 0: a band's worth.
    SInt32 fRunLines = 0;
    bool fDoMotionBlur = false;
    SInt32 fBinarySplit = 0;
    SInt32 fNumSnapShots = 1;
    std::unique_ptr<bool[]> fLineUsed;
    std::vector<SInt32> fLineStart;
    std::vector<SInt32> fLineEnd;
    MotionBlurResampleType fMotionBlurResampleType = 0;
    bool fIs2D = false;
    const Vector2* fShutterOpenPoly = nullptr;
    const FloatRect* fCropRect = nullptr;
    const QuadriLateral* fPolygons = nullptr;
    SInt32 fLightCount = 0;
    SpotLight* fLights[3] = {};
    Matrix4* fCamera = nullptr;
    UInt8 fLayerTransparency = 0;
    const DistortionData* fDistortionData = nullptr;
    PolygonMatrix* fLineMatrix = nullptr;
    PolygonMatrix* fSnapshotMatrices = nullptr;
    bool fUseLightMatrices = false;
    PolygonMatrix* const* fLightMatrices = nullptr;
    std::unique_ptr<SourceRowTable> fSourceRows;
    SInt32 fLightSnapshot = 0;
};

ZKT_END_NAMESPACE
