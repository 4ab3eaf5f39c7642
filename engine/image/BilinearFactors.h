// The cell and weights of a bilinear lookup at a 24.8 position.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Weights in 1/256 that add up to 256.
struct BilinearFactors {
    SInt32 first = 0;      // the cell in the first coordinate
    SInt32 second = 0;     // the cell in the second coordinate
    SInt32 firstNext = 1;  // first + 1
    SInt32 secondNext = 1; // second + 1
    SInt32 w00 = 256;      // the cell
    SInt32 w01 = 0;        // next in the second coordinate
    SInt32 w10 = 0;        // next in the first coordinate
    SInt32 w11 = 0;        // the diagonal

    void SetFixed(SInt32 firstFixed, SInt32 secondFixed) {
        first = firstFixed >> 8;
        second = secondFixed >> 8;
        firstNext = first + 1;
        secondNext = second + 1;
        const SInt32 ff = firstFixed & 0xFF;
        const SInt32 fs = secondFixed & 0xFF;
        const SInt32 k = (ff * fs) >> 8;
        w00 = 256 - ff - fs + k;
        w01 = fs - k;
        w10 = ff - k;
        w11 = k;
    }
};

ZKT_END_NAMESPACE
