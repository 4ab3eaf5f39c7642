// The grain signature of one colour channel: the mean magnitude of the
// grain's spectrum in 256 radial frequency bins, and the geometry that maps
// a cell of a half spectrum of one transform size to its bin. The layout is
// fixed (517 32-bit words) because records live in the sequence data that
// the 16-bit build hands to the 8-bit one.
#pragma once

#include "ZktConfig.h"
#include "params/Stream.h"

#include <cstddef>
#include <cstdint>

class FFT2D;

ZKT_BEGIN_NAMESPACE

struct GrainRecord {
    static constexpr int kBins = 256;

    float amplitude[kBins];
    float zeroBin; // amplitude of bin 256: always 0
    int32_t binCount[kBins];
    float columnScale;
    float rowScale;
    int32_t halfRows;
    int32_t rows;

    // Leaves everything but halfRows undefined: SetFlat, Read or CopyFrom
    // come before use.
    GrainRecord() : halfRows(0) {}

    void CopyFrom(const GrainRecord& other);
    void SetScale(int32_t width, int32_t height, float size);
    // Needs SetScale with the transform's size and 1.0 first.
    void Measure(const FFT2D& transform);
    void ApplyFilter(float filter);
    void Scale(float factor);
    void Add(const GrainRecord& other);
    void SetFlat();
    void Write(Stream& out) const;
    // A stream that ends early keeps the amplitudes it did not supply.
    void Read(Stream& in);
    int32_t BinIndex(int32_t column, int32_t row) const;
    float AmplitudeAt(int32_t column, int32_t row) const {
        // Index 256 is zeroBin, which follows the array.
        const int32_t bin = BinIndex(column, row);
        return bin < kBins ? amplitude[bin] : zeroBin;
    }
};

static_assert(sizeof(GrainRecord) == 517 * 4, "a record is 517 words");
static_assert(offsetof(GrainRecord, zeroBin) == 256 * 4, "zeroBin follows the amplitudes");
static_assert(offsetof(GrainRecord, binCount) == 257 * 4, "counts are words 257-512");
static_assert(offsetof(GrainRecord, columnScale) == 513 * 4, "scales are words 513-514");
static_assert(offsetof(GrainRecord, rows) == 516 * 4, "rows is word 516");

ZKT_END_NAMESPACE
