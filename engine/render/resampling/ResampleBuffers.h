// The line buffers of a polygon render's band jobs: the corner points of the
// current and the next map line, per-light levels and intermediate lines,
// per-snapshot point lines, and the source's row table.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;

// Owns one block of bytes (cleared), freed by Release or the destructor.
class SmartBuffer {
public:
    SmartBuffer() = default;
    explicit SmartBuffer(size_t bytes);
    virtual ~SmartBuffer();
    SmartBuffer(const SmartBuffer&) = delete;
    SmartBuffer& operator=(const SmartBuffer&) = delete;

    // Frees the block; a second call does nothing.
    void Release();

    void* Block() const { return fBlock; }
    size_t Size() const { return fSize; }
    UInt8 GetFlag() const { return fFlag; }
    void SetFlag(UInt8 flag) { fFlag = flag; }

protected:
    UInt8 fFlag = 0;
    unsigned char* fBlock = nullptr;
    size_t fSize = 0;
};

class ResampleBuffer {
public:
    static constexpr SInt32 kMaxLights = 3;

    // count lights (clamped to 0 .. 3); separateNext keeps the next line's
    // levels apart from the current line's.
    ResampleBuffer(SInt32 width, SInt32 count, bool separateNext);
    virtual ~ResampleBuffer();
    ResampleBuffer(const ResampleBuffer&) = delete;
    ResampleBuffer& operator=(const ResampleBuffer&) = delete;

    // The next line becomes the current one.
    void RotateLines();

    SInt32 Width() const { return fWidth; }

    Fixed24Point* pointLineA = nullptr; // width + 1 corners of the current map line
    Fixed24Point* pointLineB = nullptr; // and of the next
    SInt32* levels[kMaxLights] = {};
    SInt32* nextLevels[kMaxLights] = {};
    bool separateNext = false;
    SInt32 count = 0;
    float* sourceV = nullptr; // width + 1 source positions, for lighting
    float* sourceH = nullptr;
    EnginePixel* lines[kMaxLights] = {}; // opaque black

private:
    SInt32 fWidth = 0;
    std::unique_ptr<Fixed24Point[]> fPoints[2];
    std::unique_ptr<SInt32[]> fLevels[kMaxLights];
    std::unique_ptr<SInt32[]> fNextLevels[kMaxLights];
    std::unique_ptr<float[]> fSourcePositions[2];
    std::unique_ptr<EnginePixel[]> fLines[kMaxLights];
};

class MotionBlurResampleBuffer {
public:
    static constexpr SInt32 kMaxSnapShots = 16;

    // count snapshots (clamped to 0 .. 16) of points points each.
    MotionBlurResampleBuffer(SInt32 points, SInt32 count);
    virtual ~MotionBlurResampleBuffer();
    MotionBlurResampleBuffer(const MotionBlurResampleBuffer&) = delete;
    MotionBlurResampleBuffer& operator=(const MotionBlurResampleBuffer&) = delete;

    Fixed24Point* currentPoints[kMaxSnapShots] = {};
    Fixed24Point* nextPoints[kMaxSnapShots] = {};
    SInt32 count = 0;

private:
    std::unique_ptr<Fixed24Point[]> fPoints[2 * kMaxSnapShots];
};

// One pointer per source line, top line first.
class SourceRowTable {
public:
    SourceRowTable() = default;
    explicit SourceRowTable(const PixWorld& source);

    SInt32 Height() const { return fHeight; }
    SInt32 Width() const { return fWidth; }
    const EnginePixel* Row(SInt32 line) const { return fRows[size_t(line)]; }
    const EnginePixel* const* Rows() const { return fRows.data(); }

private:
    SInt32 fHeight = 0;
    SInt32 fWidth = 0;
    std::vector<const EnginePixel*> fRows;
};

ZKT_END_NAMESPACE
