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
#include <string>

class FFT2D;

ZKT_BEGIN_NAMESPACE

struct GrainRecord {
    static constexpr int kBins = 256;
    // The largest amplitude a measurement gives: a sample is at most 256 x
    // 256 pixels whose channels read 0 to 1, so no cell of its transform,
    // a sum over its w x h values scaled by 1 / sqrt(w x h), passes
    // sqrt(256 x 256); means and the lines between them stay below it.
    static constexpr float kLargestAmplitude = 256.0f;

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
    // Whether a measurement can give the amplitude: 0, or a number from the
    // smallest normal float to kLargestAmplitude (a magnitude that is not 0
    // is the root of a sum of squares, far above the subnormal numbers, and
    // so are its means). NaN, infinities and negatives never are.
    static bool IsMeasurable(float amplitude);
    int32_t BinIndex(int32_t column, int32_t row) const;
    float AmplitudeAt(int32_t column, int32_t row) const {
        // Index 256 is zeroBin, which follows the array.
        const int32_t bin = BinIndex(column, row);
        return bin < kBins ? amplitude[bin] : zeroBin;
    }
};

// Reads three records' stream form (red, green, blue) as Read does, only
// when every amplitude the stream gives is one a measurement can give:
// otherwise the records stay as they were, and why names the first other
// amplitude. The stream's status says whether all were read.
bool ReadMeasuredRecords(Stream& in, GrainRecord* records, std::string& why);

static_assert(sizeof(GrainRecord) == 517 * 4, "a record is 517 words");
static_assert(offsetof(GrainRecord, zeroBin) == 256 * 4, "zeroBin follows the amplitudes");
static_assert(offsetof(GrainRecord, binCount) == 257 * 4, "counts are words 257-512");
static_assert(offsetof(GrainRecord, columnScale) == 513 * 4, "scales are words 513-514");
static_assert(offsetof(GrainRecord, rows) == 516 * 4, "rows is word 516");

ZKT_END_NAMESPACE
