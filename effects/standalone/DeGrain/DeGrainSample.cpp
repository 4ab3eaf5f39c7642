/*
 * Reduces a spectrum to a radial profile of mean magnitudes and turns such a profile into filter
 * gains. SetTransformSize must come first, because Bin depends on its scales. An analysis then
 * sums magnitudes per bin, and FinishAnalysis averages them and fills the gaps. ApplyHiPass and
 * ComputeGain rewrite the same array in place, so after ComputeGain it holds gains and no longer
 * grain. DetailLimits supplies the fixed point blend weights for restoring detail.
 */
#include "DeGrainSample.h"

#include "FFT2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZKT_BEGIN_NAMESPACE

DeGrainSample& DeGrainSample::operator=(const DeGrainSample& other) {
    if (this == &other)
        return *this;
    std::memcpy(profile, other.profile, sizeof profile);
    std::memcpy(counts, other.counts, sizeof counts);
    xScale = other.xScale;
    yScale = other.yScale;
    rowsHalf = other.rowsHalf;
    rows = other.rows;
    guard = 0.0f;
    return *this;
}

// Only the profile and guard are reset; counts and the transform geometry stay as they were.
void DeGrainSample::Reset() {
    std::fill(profile, profile + kBins, kDefault);
    guard = 0.0f;
}

// Scales both axes so that their highest frequencies land on the same radius and the corner stays
// just below 64. Spectra of a small box and of a padded frame can therefore be compared bin by
// bin. For 64 by 64, m is 33 and the scale about 1.371: column 32 in row 0 falls in bin 43, the
// corner in bin 62.
void DeGrainSample::SetTransformSize(int32_t width, int32_t height, float scale) {
    rowsHalf = height / 2 + 1;
    rows = height;
    const int32_t colsHalf = width / 2 + 1;
    const int32_t m = std::max(colsHalf, rowsHalf);
    xScale = float(m) / float(colsHalf);
    yScale = float(m) / float(rowsHalf);
    float t = float(63.9936 / (double(m) * 1.4142135));
    t = t * scale;
    xScale *= t;
    yScale *= t;
}

int32_t DeGrainSample::Bin(int32_t column, int32_t row) const {
    // Rows from rowsHalf on hold negative frequencies, so they are folded back: with 64 rows, row
    // 60 counts as 4.
    const int32_t ky = row < rowsHalf ? row : rows - row;
    // In double the radius lies within 1e-13 of the extended one, so away
    // from whole numbers (farther than the float rounding reaches) both
    // floor alike and the slow root is not needed.
    const double dx = double(column) * double(xScale);
    const double dy = double(ky) * double(yScale);
    const double near = std::sqrt(dx * dx + dy * dy);
    if (near >= double(kBins + 1))
        return kBins;
    const double whole = std::floor(near);
    // A radius such as 12.4 is settled here. One such as 12.9999999 becomes 13 when rounded to
    // float and belongs in bin 13, so it goes on to the slow path.
    if (near - whole > 1e-6 && whole + 1.0 - near > 1e-5)
        return whole < double(kBins) ? int32_t(whole) : kBins;
    const float radius = float(std::hypot(static_cast<long double>(column) * xScale,
                                          static_cast<long double>(ky) * yScale));
    const float bin = std::floor(radius);
    // NaN or a radius past the last bin reads the guard.
    if (!(bin < float(kBins)))
        return kBins;
    return std::max<int32_t>(0, int32_t(bin));
}

void DeGrainSample::Analyze(const FFT2D& transform) {
    std::fill(profile, profile + kBins, 0.0f);
    std::fill(counts, counts + kBins, 0);
    guard = 0.0f;
    const FFT2D::ComplexBuffer2D& spectrum = transform.GetComplexBuffer();
    for (int32_t y = 0; y < spectrum.rows; ++y) {
        const fftwf_complex* row = spectrum.data + size_t(y) * size_t(spectrum.columns);
        for (int32_t x = 0; x < spectrum.columns; ++x) {
            const int32_t b = Bin(x, y);
            if (b >= kBins)
                continue;
            profile[b] += Magnitude(row[x]);
            ++counts[b];
        }
    }
    FinishAnalysis(transform);
}

// Gives the result of Analyze from a ready table; bins and magnitudes must each hold one entry per
// spectrum cell, row by row.
void DeGrainSample::AnalyzeBinned(const FFT2D& transform, const uint8_t* bins,
                                  const float* magnitudes) {
    std::fill(profile, profile + kBins, 0.0f);
    std::fill(counts, counts + kBins, 0);
    guard = 0.0f;
    const FFT2D::ComplexBuffer2D& spectrum = transform.GetComplexBuffer();
    const size_t cells = size_t(spectrum.rows) * size_t(spectrum.columns);
    // In the raster order of Analyze: the float sums come out the same.
    for (size_t i = 0; i < cells; ++i) {
        const int32_t b = bins[i];
        if (b >= kBins)
            continue;
        profile[b] += magnitudes[i];
        ++counts[b];
    }
    FinishAnalysis(transform);
}

size_t DeGrainSample::SpectrumCells(const FFT2D& transform) {
    const FFT2D::ComplexBuffer2D& spectrum = transform.GetComplexBuffer();
    return size_t(spectrum.rows) * size_t(spectrum.columns);
}

void DeGrainSample::FinishAnalysis(const FFT2D& transform) {
    const FFT2D::ComplexBuffer2D& spectrum = transform.GetComplexBuffer();
    // Takes the zero frequency out of bin 0, since it carries the picture's mean level and not
    // grain.
    if (spectrum.data)
        profile[0] -= float(std::hypot(spectrum.data[0][0], spectrum.data[0][1]));
    // Bins with one cell already hold their mean, and empty ones must not be divided by zero.
    for (int i = 0; i < kBins; ++i)
        if (counts[i] >= 2)
            profile[i] /= float(counts[i]);
    // Fills empty bins on a straight line between the filled neighbours g and h. With 10 in bin 4,
    // 20 in bin 6 and bin 5 empty, bin 5 gets 10 + 10 * 1/2 = 15. If no filled bin follows, h is
    // kBins and the line runs towards the guard.
    int g = 0;
    for (int j = 1; j < kBins; ++j) {
        if (counts[j] > 0) {
            g = j;
            continue;
        }
        int h = kBins;
        for (int k = j + 1; k < kBins; ++k)
            if (counts[k] > 0) {
                h = k;
                break;
            }
        const float a = profile[g];
        const float b = At(h);
        profile[j] = a + (b - a) * (float(j - g) / float(h - g));
    }
}

float DeGrainSample::Sum() const {
    long double sum = 0.0L;
    for (float v : profile)
        sum += v;
    return float(sum);
}

// Lowers the grain level at low frequencies so that ComputeGain leaves them alone. The weight is 1
// - 2^-(i/b)^2, one half at i = b: a fraction of 0.2 gives b = 102.4, which lies in bin 12. Zero
// returns early, as b is a divisor.
void DeGrainSample::ApplyHiPass(float fraction) {
    const float b = fraction * 512.0f;
    if (b == 0.0f)
        return;
    float w[512];
    for (int i = 0; i < 512; ++i)
        w[i] = float(1.0 - std::exp(-std::log(2.0) * double(i) * double(i) / (double(b) * b)));
    for (int j = 0; j < kBins; ++j) {
        float sum = 0.0f;
        // The curve is sampled eight times per bin and averaged, so w has to cover 8 * kBins
        // entries.
        for (int n = 0; n < 8; ++n)
            sum += w[8 * j + n];
        profile[j] *= sum / 8.0f;
    }
}

// Replaces the grain profile with gains, so it may run only once per loaded profile. With k 2 and
// profile 1, n is 2: an image level of 6 gives d = 4 and gain 1 / (1 + 4/16) = 0.8, a level of 4
// gives 0.5, and a level of 2 gives 0.
void DeGrainSample::ComputeGain(const float* image, float k) {
    for (int i = 0; i < kBins; ++i) {
        const float n = k * profile[i];
        const float s = image[i];
        // An unordered comparison keeps the bin.
        if (!(s <= 1.0001f * n)) {
            const float d = s - n;
            profile[i] = 1.0f / (1.0f + n * n / (d * d));
        } else {
            profile[i] = 0.0f;
        }
    }
}

DetailLimits DetailLimits::For(float threshold, float gainSum, float full) {
    float lo = threshold * full * 0.0005f * gainSum;
    // Gains lie in 0..1; anything else restores nothing.
    if (!(lo >= 0.0f && lo <= 1.0e9f))
        lo = 0.0f;
    const float hi = 2.0f * lo;
    const float d = hi - lo;
    const float f = d > 0.00001f ? 1.0f / d : 1.0f;
    // The slope f has 16 fraction bits. In 8 bits, threshold 3 and gain sum 40 give lo 15.3 and hi
    // 30.6, stored as 15, 30 and 4283.
    return {int64_t(lo), int64_t(hi), int64_t(double(f) * 65536.0)};
}

// Clamps to 0..65536 and halves that, to suit the shift by 15 in RestoreDetail. With lo 15 and f
// 4283, m = 20 gives 21415 >> 1 = 10707, about a third.
int64_t DetailLimits::Weight(int64_t m) const {
    return std::min<int64_t>(std::max<int64_t>((m - lo) * f, 0), 65536) >> 1;
}

// Only the profile is saved, in bin order, and Read must take it back in that order.
void DeGrainSample::Write(Stream& out) const {
    for (float v : profile)
        out << v;
}

void DeGrainSample::Read(Stream& in) {
    for (float& v : profile) {
        float read = v;
        in >> read;
        // Tested before the value is stored, so on a failed read this bin and the later ones keep
        // what they had.
        if (in.GetError() != 0)
            break;
        v = std::isfinite(read) && read >= 0.0f ? read : kDefault;
    }
    guard = 0.0f;
}

ZKT_END_NAMESPACE
