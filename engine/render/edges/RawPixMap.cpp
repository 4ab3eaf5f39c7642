/*
 * Keeps pixels in one owned block with a table of row pointers, so an address is a table lookup
 * plus a shift. Allocate alone fills both, and the 64-bit subclass sends its sizes through it.
 * Release returns the map to 0 x 0 and can run repeatedly, since deleting null does nothing; both
 * destructors rely on that.
 */
#include "RawPixMap.h"

#include "image/WorkImage.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

SInt32 ShiftOfPixelSize(SInt32 bytesPerPixel) {
    switch (bytesPerPixel) {
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    default:
        return -1;
    }
}

static_assert(sizeof(Pix64) == 8, "rows of 64-bit pixels");

} // namespace

RawPixMap::~RawPixMap() {
    Release();
}

void RawPixMap::Release() {
    delete[] fRowTable;
    delete[] fBlock;
    fRowTable = nullptr;
    fBlock = nullptr;
    fRows = fColumns = 0;
}

void RawPixMap::Allocate(SInt32 rows, SInt32 columns, SInt32 bytesPerPixel) {
    Release();
    const SInt32 shift = ShiftOfPixelSize(bytesPerPixel);
    // A pixel size without a shift would leave rows no accessor could reach.
    if (shift < 0 || rows < 0 || columns < 0)
        return;
    // Shift 3 with 100 columns gives rows of 800 bytes, so row 2 starts at byte 1600.
    const std::size_t rowBytes = std::size_t(columns) << shift;
    // Dividing the limit tests the product without letting it wrap.
    if (rows > 0 && rowBytes > std::numeric_limits<std::size_t>::max() / std::size_t(rows))
        ThrowPixelMemoryError();
    fBlock = new (std::nothrow) unsigned char[rowBytes * std::size_t(rows) + 1];
    fRowTable = new (std::nothrow) unsigned char*[std::size_t(rows) + 1];
    if (fBlock == nullptr || fRowTable == nullptr) {
        // Either request may have succeeded alone, so both are freed before the throw.
        Release();
        ThrowPixelMemoryError();
    }
    fRows = rows;
    fColumns = columns;
    fBytesPerPixel = bytesPerPixel;
    fPixelShift = shift;
    for (SInt32 i = 0; i < rows; ++i)
        fRowTable[i] = fBlock + std::size_t(i) * rowBytes;
}

Raw64BitPixMap::~Raw64BitPixMap() {
    CleanUp();
}

void Raw64BitPixMap::CleanUp() {
    delete[] fExtraBlock;
    fExtraBlock = nullptr;
    Release();
}

void Raw64BitPixMap::Size(ShortRect bounds) {
    Size(UInt32(std::max<SInt32>(bounds.bottom - bounds.top, 0)),
         UInt32(std::max<SInt32>(bounds.right - bounds.left, 0)));
}

void Raw64BitPixMap::Size(UInt32 rows, UInt32 columns) {
    const UInt32 top = UInt32(std::numeric_limits<SInt32>::max());
    // Larger counts would not fit the signed cast; the map ends up empty and nothing is thrown.
    if (rows > top || columns > top) {
        Release();
        return;
    }
    Allocate(SInt32(rows), SInt32(columns), SInt32(sizeof(Pix64)));
}

ZKT_END_NAMESPACE
