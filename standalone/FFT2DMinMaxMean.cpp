/*
 * Scans the real plane row by row for its largest and smallest sample and its mean; without data
 * all three results stay 0.
 */
#include "FFT2D.h"

#include <cstddef>

void FFT2D::MinMaxMean(float& maxOut, float& minOut, float& meanOut) const {
    maxOut = 0.0f;
    minOut = 0.0f;
    meanOut = 0.0f;
    if (!fReal.data)
        return;
    for (int32_t y = 0; y < fReal.rows; ++y) {
        const float* row = fReal.data + size_t(y) * size_t(fReal.columns);
        for (int32_t x = 0; x < fReal.columns; ++x) {
            const float v = row[x];
            // Without branches: an unordered pair takes the sample.
            maxOut = maxOut >= v ? maxOut : v;
            minOut = minOut <= v ? minOut : v;
            meanOut += v;
        }
    }
    // The count is multiplied as floats, so rows times columns cannot overflow an integer.
    meanOut /= float(fReal.rows) * float(fReal.columns);
}
