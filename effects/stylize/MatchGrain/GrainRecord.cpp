/*
 * Measures, shapes and stores the radial spectrum of one channel's grain. SetScale fixes the
 * geometry, BinIndex uses it to turn a spectrum cell into a bin, and Measure averages the cell
 * magnitudes per bin and fills the bins no cell fell into. Filtering, scaling and adding then work
 * on the amplitudes alone. Streams carry only the amplitudes, so a record that was read needs
 * SetScale before cells can be looked up in it.
 */
#include "GrainRecord.h"

#include "FFT2D.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

ZKT_BEGIN_NAMESPACE

void GrainRecord::CopyFrom(const GrainRecord& other) {
    std::memcpy(amplitude, other.amplitude, sizeof amplitude);
    std::memcpy(binCount, other.binCount, sizeof binCount);
    columnScale = other.columnScale;
    rowScale = other.rowScale;
    halfRows = other.halfRows;
    rows = other.rows;
    zeroBin = 0.0f;
}

void GrainRecord::SetScale(int32_t width, int32_t height, float size) {
    halfRows = height / 2 + 1;
    rows = height;
    const int32_t halfColumns = width / 2 + 1;
    // Stretching the shorter axis gives both the same reach: 64 x 32 has 33 half columns and 17
    // half rows, so rows are scaled by 33/17 and columns by 1.
    const float m = float(std::max(halfRows, halfColumns));
    columnScale = m / float(halfColumns);
    rowScale = m / float(halfRows);
    // Keeps the far corner below bin 256 at size 1.0. For 256 x 256, m is 129 and k about 1.4031,
    // so cell (128, 128) has radius 253.99 and lands in bin 253.
    const float k = float(255.9744 / (double(m) * double(1.41421354f)));
    const float s = k * size;
    columnScale *= s;
    rowScale *= s;
}

int32_t GrainRecord::BinIndex(int32_t column, int32_t row) const {
    // The upper rows hold the negative frequencies and fold back: of 256 rows, row 255 counts as 1
    // and row 129 as 127, while row 128 stays.
    if (row >= halfRows)
        row = rows - row;
    const float x = float(column) * columnScale;
    const float y = float(row) * rowScale;
    const float radius = float(std::sqrt(double(x) * double(x) + double(y) * double(y)));
    const float bin = std::floor(radius);
    // NaN or a huge radius (scales from no SetScale) lands in the last bin.
    if (!(bin < 256.0f))
        return 256;
    return std::max<int32_t>(0, int32_t(bin));
}

void GrainRecord::Measure(const FFT2D& transform) {
    std::fill(amplitude, amplitude + kBins, 0.0f);
    std::fill(binCount, binCount + kBins, 0);
    zeroBin = 0.0f;
    const FFT2D::ComplexBuffer2D& spectrum = transform.GetComplexBuffer();
    for (int32_t y = 0; y < spectrum.rows; ++y) {
        const fftwf_complex* row = spectrum.data + size_t(y) * size_t(spectrum.columns);
        for (int32_t x = 0; x < spectrum.columns; ++x) {
            const int32_t b = BinIndex(x, y);
            if (b >= kBins)
                continue; // only with a size above 1.0, which Measure never gets
            const float re = row[x][0], im = row[x][1];
            amplitude[b] += std::sqrt(re * re + im * im);
            ++binCount[b];
        }
    }
    if (spectrum.data) {
        const float re = spectrum.data[0][0], im = spectrum.data[0][1];
        // Cell (0, 0) holds the sample's mean level, which is not grain, so its magnitude is taken
        // out of bin 0 again.
        amplitude[0] -= std::sqrt(re * re + im * im);
    }
    for (int i = 0; i < kBins; ++i)
        if (binCount[i] > 1)
            amplitude[i] /= float(binCount[i]);

    // Small transforms leave gaps, filled here along a line between the nearest filled bins. With
    // 32 x 32 at size 1.0, cell (1, 0) falls into bin 10 and bins 1 to 9 stay empty, so bin 5 gets
    // the value halfway between bins 0 and 10. Past the last filled bin the line runs to zeroBin.
    // hi is searched again only once i has passed it.
    int lo = 0, hi = 0;
    for (int i = 1; i < kBins; ++i) {
        if (binCount[i] > 0) {
            lo = i;
            continue;
        }
        if (hi < i) {
            hi = kBins;
            for (int j = i + 1; j < kBins; ++j)
                if (binCount[j] > 0) {
                    hi = j;
                    break;
                }
        }
        const float a = amplitude[lo];
        const float b = hi < kBins ? amplitude[hi] : zeroBin;
        amplitude[i] = a + (b - a) * (float(i - lo) / float(hi - lo));
    }
}

void GrainRecord::ApplyFilter(float filter) {
    const float f = filter * 2048.0f;
    if (f == 0.0f)
        return;
    // 0.693147 is ln 2, so the weight is one half at sample f and rises towards 1 above it: low
    // frequencies are damped. A filter of 0.1 gives f = 204.8, near bin 25, as each bin averages 8
    // samples. Zero returned earlier because it would divide by zero.
    const float k = -(0.693147f / (f * f));
    float w[2048];
    for (int32_t i = 0; i < 2048; ++i)
        w[i] = 1.0f - std::exp(k * float(i * i));
    for (int j = 0; j < kBins; ++j) {
        float sum = 0.0f;
        for (int n = 0; n < 8; ++n)
            sum += w[8 * j + n];
        amplitude[j] *= sum / 8.0f;
    }
}

void GrainRecord::Scale(float factor) {
    for (float& a : amplitude)
        a *= factor;
}

void GrainRecord::Add(const GrainRecord& other) {
    for (int i = 0; i < kBins; ++i)
        amplitude[i] += other.amplitude[i];
}

void GrainRecord::SetFlat() {
    std::fill(amplitude, amplitude + kBins, 0.05f);
    zeroBin = 0.0f;
}

void GrainRecord::Write(Stream& out) const {
    for (float a : amplitude)
        out << a;
}

void GrainRecord::Read(Stream& in) {
    for (float& a : amplitude)
        in >> a;
    zeroBin = 0.0f;
}

bool GrainRecord::IsMeasurable(float amplitude) {
    const int kind = std::fpclassify(amplitude);
    // FP_NORMAL already rules out NaN, infinities and subnormal numbers, so only sign and upper
    // limit remain to be tested.
    return kind == FP_ZERO ||
           (kind == FP_NORMAL && amplitude > 0.0f && amplitude <= kLargestAmplitude);
}

namespace {

std::string Shortest(float value) {
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float. It
    // adds no closing zero, hence the end pointer.
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

} // namespace

bool ReadMeasuredRecords(Stream& in, GrainRecord* records, std::string& why) {
    static const char* const kChannels[] = {"red", "green", "blue"};
    // Values are collected here and copied out only after all three channels pass, so a bad blue
    // amplitude leaves red and green untouched too.
    float read[3][GrainRecord::kBins];
    for (int c = 0; c < 3; ++c) {
        std::copy(records[c].amplitude, records[c].amplitude + GrainRecord::kBins, read[c]);
        // As Read: every transfer is tried, one that fails keeps the value.
        for (int i = 0; i < GrainRecord::kBins; ++i) {
            float a = read[c][i];
            in >> a;
            if (in.GetError() != 0)
                continue;
            if (!GrainRecord::IsMeasurable(a)) {
                why = std::string("its grain's ") + kChannels[c] + " amplitude of bin " +
                      std::to_string(i) + " is " + Shortest(a) + "; a sample gives 0 or " +
                      Shortest(std::numeric_limits<float>::min()) + " to " +
                      Shortest(GrainRecord::kLargestAmplitude);
                return false;
            }
            read[c][i] = a;
        }
    }
    for (int c = 0; c < 3; ++c) {
        std::copy(read[c], read[c] + GrainRecord::kBins, records[c].amplitude);
        records[c].zeroBin = 0.0f;
    }
    return true;
}

ZKT_END_NAMESPACE
