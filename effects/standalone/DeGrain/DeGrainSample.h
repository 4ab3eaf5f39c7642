// The radial grain profile of one colour channel: the mean spectral
// magnitude in 64 radial frequency bins, and the geometry that maps a cell
// of a half spectrum to its bin. The layout is fixed (133 words) because
// three profiles live in the sequence record that both builds share.
#pragma once

#include "ZktConfig.h"
#include "params/Stream.h"

#include <fftw3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

class FFT2D;

ZKT_BEGIN_NAMESPACE

struct DeGrainSample {
    static constexpr int kBins = 64;
    static constexpr float kDefault = 0.05f;

    float profile[kBins];
    float guard; // the value of bin 64: always 0
    int32_t counts[kBins];
    float xScale;
    float yScale;
    int32_t rowsHalf;
    int32_t rows;

    // Leaves everything but rowsHalf undefined: Reset, Read or assignment
    // come before use.
    DeGrainSample() : rowsHalf(0) {}
    DeGrainSample(const DeGrainSample& other) { *this = other; }
    DeGrainSample& operator=(const DeGrainSample& other);

    void Reset();
    void SetTransformSize(int32_t width, int32_t height, float scale);
    // Needs SetTransformSize with the transform's size and 1.0 first.
    void Analyze(const FFT2D& transform);
    // The same from each cell's bin and magnitude, made ahead in raster
    // order of the half spectrum.
    void AnalyzeBinned(const FFT2D& transform, const uint8_t* bins, const float* magnitudes);
    // The same with the bins in groups: runGroups(sums) calls sums(first,
    // last) once for each of some ranges of bins that cover them all, on
    // any threads at once; each bin is summed in raster order all the same.
    template <class RunGroups>
    void AnalyzeBinnedInGroups(const FFT2D& transform, const uint8_t* bins, const float* magnitudes,
                               RunGroups&& runGroups) {
        const size_t cells = SpectrumCells(transform);
        runGroups([&](int32_t first, int32_t last) {
            // Sums of its own on the stack: no group writes a line another
            // one sums in.
            float sums[kBins] = {};
            int32_t hits[kBins] = {};
            for (size_t i = 0; i < cells; ++i) {
                const int32_t b = bins[i];
                if (b < first || b > last)
                    continue;
                sums[b] += magnitudes[i];
                ++hits[b];
            }
            for (int32_t b = first; b <= last; ++b) {
                profile[b] = sums[b];
                counts[b] = hits[b];
            }
        });
        guard = 0.0f;
        FinishAnalysis(transform);
    }
    static float Magnitude(const fftwf_complex& cell) {
        return float(std::hypot(cell[0], cell[1]));
    }
    float Sum() const;
    void ApplyHiPass(float fraction);
    // Turns this grain profile into per-bin gains against the image profile.
    void ComputeGain(const float* image, float k);
    void Write(Stream& out) const;
    // A stream that ends early keeps the values it did not supply; a value
    // that is not finite or below 0 reads as the default.
    void Read(Stream& in);
    int32_t Bin(int32_t column, int32_t row) const;
    float At(int32_t bin) const { return bin < kBins ? profile[bin] : guard; }

private:
    // The mean per bin, the zero frequency taken out, and the empty bins.
    void FinishAnalysis(const FFT2D& transform);
    static size_t SpectrumCells(const FFT2D& transform);
};

static_assert(sizeof(DeGrainSample) == 133 * 4, "a profile is 133 words");
static_assert(offsetof(DeGrainSample, guard) == 64 * 4, "guard follows the profile");
static_assert(offsetof(DeGrainSample, counts) == 65 * 4, "counts are words 65-128");
static_assert(offsetof(DeGrainSample, xScale) == 129 * 4, "scales are words 129-130");
static_assert(offsetof(DeGrainSample, rows) == 132 * 4, "rows is word 132");

// The bounds of detail restoration for a Threshold T and the largest gain
// sum S: a pixel whose largest channel change m passes hi is reset to the
// source, one between lo and hi is pulled toward it by Weight(m) / 32768.
// f reaches 10^5, so f x 65536 and its products need 64 bits.
struct DetailLimits {
    int64_t lo;
    int64_t hi;
    int64_t f;
    static DetailLimits For(float threshold, float gainSum, float full);
    int64_t Weight(int64_t m) const;
};

ZKT_END_NAMESPACE
