// Plain row-addressed pixel arrays of 4, 8 or 16 bytes a pixel, without an
// image's bounds or depth conversions: the light-ray and lighting code keep
// 64-bit pixels in them between passes.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

#include <cstddef>

ZKT_BEGIN_NAMESPACE

class RawPixMap {
public:
    RawPixMap() = default;
    virtual ~RawPixMap();
    // The array is owned once.
    RawPixMap(const RawPixMap&) = delete;
    RawPixMap& operator=(const RawPixMap&) = delete;

    // Frees what the array held, then allocates rows x columns pixels of
    // bytesPerPixel (4, 8 or 16) bytes and a row table; any other pixel
    // size, or a negative count, leaves the array empty (0 x 0). Throws the
    // pixel memory error when the memory cannot be had.
    void Allocate(SInt32 rows, SInt32 columns, SInt32 bytesPerPixel);
    void Release();

    SInt32 Rows() const { return fRows; }
    SInt32 Columns() const { return fColumns; }
    SInt32 BytesPerPixel() const { return fBytesPerPixel; }
    SInt32 PixelShift() const { return fPixelShift; }
    bool IsEmpty() const { return fBlock == nullptr; }
    // Unchecked: rows 0..Rows() - 1, columns 0..Columns() - 1.
    unsigned char* RowStart(SInt32 row) const { return fRowTable[row]; }
    unsigned char* Address(SInt32 row, SInt32 column) const {
        return fRowTable[row] + (std::ptrdiff_t(column) << fPixelShift);
    }

private:
    SInt32 fRows = 0;
    SInt32 fColumns = 0;
    unsigned char* fBlock = nullptr;
    unsigned char** fRowTable = nullptr;
    SInt32 fBytesPerPixel = 0;
    SInt32 fPixelShift = 0;
};

// Rows of Pix64.
class Raw64BitPixMap : public RawPixMap {
public:
    Raw64BitPixMap() = default;
    ~Raw64BitPixMap() override;

    // Allocate (bottom - top, right - left) pixels.
    virtual void Size(ShortRect bounds);
    virtual void Size(UInt32 rows, UInt32 columns);

    Pix64* LineStart(SInt32 row) const { return reinterpret_cast<Pix64*>(RowStart(row)); }
    Pix64* PixelPtr(SInt32 row, SInt32 column) const {
        return reinterpret_cast<Pix64*>(Address(row, column));
    }
    Pix64& Pixel(SInt32 row, SInt32 column) const { return *PixelPtr(row, column); }

private:
    void CleanUp();

    unsigned char* fExtraBlock = nullptr; // owned; this class never fills it
};

ZKT_END_NAMESPACE
