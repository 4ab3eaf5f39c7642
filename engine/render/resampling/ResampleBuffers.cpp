/*
 * Allocates the line storage that a band draws with, and the table of source row pointers. Each
 * array is owned by a smart pointer that stays put, while the public raw pointers beside it trade
 * places, so moving on to the next line swaps pointers and copies no pixels or points. Sizes are
 * fixed at construction.
 */
#include "ResampleBuffers.h"

#include "image/PixWorld.h"

#include <algorithm>
#include <cstdlib>
#include <new>

ZKT_BEGIN_NAMESPACE

SmartBuffer::SmartBuffer(size_t bytes)
    : fBlock(new unsigned char[std::max<size_t>(bytes, 1)]()), fSize(bytes) {}

SmartBuffer::~SmartBuffer() {
    Release();
}

// Nulling the pointer lets the destructor run after an explicit call without freeing twice; fSize
// keeps its old value.
void SmartBuffer::Release() {
    delete[] fBlock;
    fBlock = nullptr;
}

ResampleBuffer::ResampleBuffer(SInt32 width, SInt32 lightCount, bool separate)
    : separateNext(separate), count(std::clamp<SInt32>(lightCount, 0, kMaxLights)),
      fWidth(std::max<SInt32>(width, 0)) {
    const size_t w = size_t(fWidth);
    // A line of w pixels has w + 1 corners.
    for (auto& p : fPoints)
        p.reset(new Fixed24Point[w + 1]());
    pointLineA = fPoints[0].get();
    pointLineB = fPoints[1].get();
    for (SInt32 k = 0; k < count; ++k) {
        fLevels[k].reset(new SInt32[w]());
        levels[k] = fLevels[k].get();
        if (separateNext) {
            fNextLevels[k].reset(new SInt32[w]());
            nextLevels[k] = fNextLevels[k].get();
        } else {
            // Both pointers name one array here, so RotateLines leaves the levels as they are and
            // only the point lines change roles.
            nextLevels[k] = levels[k];
        }
        fLines[k].reset(new EnginePixel[w]);
        std::fill(fLines[k].get(), fLines[k].get() + w, EnginePixel::Black);
        lines[k] = fLines[k].get();
    }
    if (count > 0) {
        for (auto& p : fSourcePositions)
            p.reset(new float[w + 1]());
        sourceV = fSourcePositions[0].get();
        sourceH = fSourcePositions[1].get();
    }
}

ResampleBuffer::~ResampleBuffer() = default;

void ResampleBuffer::RotateLines() {
    std::swap(pointLineA, pointLineB);
    for (SInt32 k = 0; k < count; ++k)
        std::swap(levels[k], nextLevels[k]);
}

MotionBlurResampleBuffer::MotionBlurResampleBuffer(SInt32 points, SInt32 snapshots)
    : count(std::clamp<SInt32>(snapshots, 0, kMaxSnapShots)) {
    const size_t n = size_t(std::max<SInt32>(points, 0));
    for (SInt32 j = 0; j < count; ++j) {
        fPoints[2 * j].reset(new Fixed24Point[n]());
        fPoints[2 * j + 1].reset(new Fixed24Point[n]());
        currentPoints[j] = fPoints[2 * j].get();
        nextPoints[j] = fPoints[2 * j + 1].get();
    }
}

MotionBlurResampleBuffer::~MotionBlurResampleBuffer() = default;

// Only row pointers are stored, so the source's pixels must outlive the table.
SourceRowTable::SourceRowTable(const PixWorld& source)
    : fHeight(source.Height()), fWidth(source.Width()) {
    fRows.resize(size_t(std::max<SInt32>(fHeight, 0)));
    for (SInt32 i = 0; i < fHeight; ++i)
        fRows[size_t(i)] = source.LineStart(i);
}

ZKT_END_NAMESPACE
