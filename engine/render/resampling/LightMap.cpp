/*
 * Holds one weight per pixel, with bounds and a used flag per line, and reworks the weights in
 * place. The averaging passes run in the direction that reads each neighbour before it is
 * overwritten.
 */
#include "LightMap.h"

#include <algorithm>
#include <cstdint>
#include <new>

ZKT_BEGIN_NAMESPACE

LightMap::LightMap(long width, long height) {
    width = std::max(width, 0L);
    height = std::max(height, 0L);
    if (width > INT32_MAX || height > INT32_MAX)
        width = height = 0;
    fWidth = SInt32(width);
    fHeight = SInt32(height);
    fLineStart.reset(new SInt32[size_t(height)]());
    fLineEnd.reset(new SInt32[size_t(height)]());
    fLineUsed.reset(new bool[size_t(height)]());
    // A failed allocation here gives an invalid map instead of an exception, and the passes over
    // the values then return at once.
    fValues.reset(new (std::nothrow) SInt32[size_t(width) * size_t(height)]());
    fValid = fValues != nullptr;
}

LightMap::~LightMap() = default;

// The line is not range-checked and must lie in 0 .. Height() - 1.
void LightMap::SetLineBounds(long line, long start, long end) {
    fLineStart[line] = SInt32(start);
    fLineEnd[line] = SInt32(end);
    fLineUsed[line] = true;
}

void LightMap::ConvertToPixelBoxes() {
    if (!fValid)
        return;
    // In place, top to bottom and left to right: every term read is still a
    // corner value.
    for (long i = 0; i + 1 < fHeight; ++i) {
        SInt32* a = LineStart(i);
        const SInt32* b = LineStart(i + 1);
        for (long j = 0; j + 1 < fWidth; ++j)
            a[j] = SInt32((std::int64_t(a[j]) + a[j + 1] + b[j] + b[j + 1]) >> 2);
    }
}

void LightMap::CorrectTLBRSymmetry(long split) {
    for (long i = 0; i + 1 < fHeight; ++i)
        CorrectTLBRSymmetry(i, split);
}

void LightMap::CorrectTLBRSymmetry(long line, long split) {
    if (!fValid || line < 0 || line >= fHeight)
        return;
    SInt32* v = LineStart(line);
    if (line <= split) {
        for (long j = 0; j + 1 < fWidth; ++j)
            v[j] = SInt32((std::int64_t(v[j]) + v[j + 1]) >> 1);
    } else {
        // Running right to left keeps v[j - 1] unaveraged until it is read: 10, 20, 30 becomes 10,
        // 15, 25, against 15, 25, 30 in the other branch.
        for (long j = fWidth - 1; j >= 1; --j)
            v[j] = SInt32((std::int64_t(v[j]) + v[j - 1]) >> 1);
    }
}

void LightMap::ApplyPixelChooser(long line, const SInt32* blends, long start, long end) {
    if (!fValid || line < 0 || line >= fHeight)
        return;
    SInt32* v = LineStart(line);
    start = std::max(start, 0L);
    end = std::min(end, long(fWidth));
    // blends is indexed by column, not from start; 1024 leaves a value unchanged.
    for (long j = start; j < end; ++j)
        v[j] = SInt32((std::int64_t(v[j]) * blends[j]) >> 10);
}

ZKT_END_NAMESPACE
