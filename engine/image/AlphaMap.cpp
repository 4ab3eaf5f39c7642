/*
 * Holds one alpha value per pixel in a single block with a row table over it, fills it from an
 * image's alpha channel, remaps it through a 256-entry levels table and copies it to a map of
 * equal size. The constructor allocates block and row table together, and the other methods rely
 * on both. The values mean nothing until ReadAlpha, a CopyTo into this map or a caller writing
 * through the rows has set them.
 */
#include "AlphaMap.h"

#include "PixWorld.h"
#include "foundation/ArrayUtilities.h"
#include "foundation/LException.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kMaxSide = 32767;

#if ZKT_IS_16BIT
// Only where it falls against the 256 steps matters.
SInt32 TableLimit(float f) {
    return f >= 256.0f ? 256 : f > -1.0f ? SInt32(std::trunc(f)) : -1;
}

// The levels curve with 16-bit entries: the same 256 steps, full at 0x8000.
void MakeLevelsGammaTable16(float gamma, float black, float white, SInt32* table) {
    // The floor keeps 1 / g finite for a gamma of zero or less.
    const float g = std::max(gamma, 0.01f);
    const SInt32 lo = TableLimit(black);
    const SInt32 hi = TableLimit(white);
    for (SInt32 i = 0; i < 256; ++i) {
        // Testing lo first turns black at or above white into a plain step, so the division below
        // never meets equal limits. With black 0, white 255 and gamma 1, entry 128 becomes 16448.
        if (i <= lo) {
            table[i] = 0;
        } else if (i >= hi) {
            table[i] = 0x8000;
        } else {
            const float x = (float(i) - black) / (white - black);
            const double v = std::pow(double(x), 1.0 / g) * 32768.0 + 0.5;
            // Range and NaN are settled before the cast, which is undefined for values an SInt32
            // cannot hold.
            table[i] = v <= 0.0 || !(v == v) ? 0 : v >= 32768.0 ? 0x8000 : SInt32(v);
        }
    }
}
#endif

} // namespace

AlphaMap::AlphaMap(Host* host, SInt32 h, SInt32 w)
    : data(nullptr), height(h), width(w), rows(nullptr) {
    if (h < 0 || w < 0 || h > kMaxSide || w > kMaxSide) {
        if (host)
            host->PostMemoryAlert();
        throw LException(memFullErr);
    }
    // A throwing constructor runs no destructor, so the block is freed here when the row table is
    // refused; data is still null if the block itself was.
    try {
        data = new Value[size_t(h) * size_t(w)];
        rows = new Value*[size_t(h)];
    } catch (...) {
        if (host)
            host->PostMemoryAlert();
        delete[] data;
        throw;
    }
    for (SInt32 i = 0; i < h; ++i)
        rows[i] = data + size_t(i) * size_t(w);
}

AlphaMap::~AlphaMap() {
    delete[] rows;
    delete[] data;
}

void AlphaMap::ReadAlpha(const PixWorld& image) {
    if (height == 0 || width == 0)
        return;
    if (!image.Valid() || image.Height() < height || image.Width() < width)
        throw LException(paramErr);
    for (SInt32 i = 0; i < height; ++i) {
        const EnginePixel* p = image.LineStart(i);
        Value* out = rows[i];
        for (SInt32 j = 0; j < width; ++j)
            out[j] = p[j].alpha;
    }
}

void AlphaMap::ApplyLevels(float black, float white, float gamma, const ShortRect& rect) {
    const SInt32 top = std::max<SInt32>(rect.top, 0);
    const SInt32 left = std::max<SInt32>(rect.left, 0);
    // The bottom and right of rect are exclusive, so a rect that covers the map ends at height and
    // width.
    const SInt32 bottom = std::min<SInt32>(rect.bottom, height);
    const SInt32 right = std::min<SInt32>(rect.right, width);
    if (bottom <= top || right <= left)
        return;
    SInt32 table[256];
#if ZKT_IS_16BIT
    // 256 steps cannot hold 16-bit values unchanged: neutral levels keep them.
    if (black == 0.0f && white == 255.0f && std::max(gamma, 0.01f) == 1.0f)
        return;
    MakeLevelsGammaTable16(gamma, black, white, table);
#else
    MakeLevelsGammaTable(gamma, black, white, table, false);
#endif
    for (SInt32 i = top; i < bottom; ++i) {
        Value* v = rows[i];
        for (SInt32 j = left; j < right; ++j) {
#if ZKT_IS_16BIT
            // Values of 0x8000 and more (negative as 16-bit values) use the top entry.
            const SInt32 index = v[j] >= 0x8000 ? 255 : v[j] >> 7;
            // 0x7FFF >> 7 is 255, but 0x8000 >> 7 would be 256, one past the table.
            v[j] = Value(table[index]);
#else
            v[j] = Value(table[v[j]] & 0xFF);
#endif
        }
    }
}

void AlphaMap::CopyTo(AlphaMap& destination) const {
    if (destination.height != height || destination.width != width)
        throw LException(paramErr);
    if (height > 0 && width > 0)
        std::memcpy(destination.data, data, size_t(height) * size_t(width) * sizeof(Value));
}

ZKT_END_NAMESPACE
