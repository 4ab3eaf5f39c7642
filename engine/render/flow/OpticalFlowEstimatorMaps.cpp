// The window sums of a level: inverse structure tensors, the window error
// with and without displacement, and the flow reads and clears.
#include "OpticalFlowEstimator.h"

#include "jobs/BandedRows.h"

// Forms the per-pixel window sums that the matching steps read on a level, and measures how well
// the frames agree with and without a displacement. TensorRows fills three maps with the inverse
// of each pixel's weighted gradient tensor and, on request, the zero-motion error in the same
// bands; a pixel whose tensor cannot be inverted holds three zeros. Windows run from windowBefore
// to windowAfter with exclusive ends and are not clipped to the maps here, so the rectangles must
// leave room for them.
ZKT_BEGIN_NAMESPACE

bool OpticalFlowEstimator::InvertTensor(const float sums[4], float inverse[4]) const {
    // The tensor is symmetric, so sums[2] is not read. Sums of 4, 1, 1, 2 have the determinant 7
    // and invert to 2/7, -1/7, -1/7, 4/7.
    const float det = sums[0] * sums[3] - sums[1] * sums[1];
    // The negated comparison refuses a NaN determinant as well; inverse is then left unset.
    if (!(det > MinDeterminant()))
        return false;
    const float k = 1.0f / det;
    inverse[0] = sums[3] * k;
    inverse[1] = inverse[2] = -sums[1] * k;
    inverse[3] = sums[0] * k;
    return true;
}

bool OpticalFlowEstimator::ComputeInverseTensorMaps(ShortPoint topLeft, ShortPoint bottomRight) {
    return TensorRows(topLeft, bottomRight, nullptr);
}

bool OpticalFlowEstimator::ComputeInverseTensorMapsMasked(ShortPoint topLeft,
                                                          ShortPoint bottomRight) {
    // Without a mask level every pixel's sums are formed.
    return TensorRows(topLeft, bottomRight,
                      maskPyramid != nullptr ? maskPyramid->GetLevel(level) : nullptr);
}

bool OpticalFlowEstimator::TensorRows(ShortPoint topLeft, ShortPoint bottomRight,
                                      const ProcessMap* m, bool withZeroError) {
    // Cleared whole, so pixels outside the rectangle and rows not reached after a stop read as not
    // invertible.
    invTensorA->Set(0.0f);
    invTensorB->Set(0.0f);
    invTensorC->Set(0.0f);
    if (withZeroError)
        zeroMotionError->Set(0.0f);
    // Each row's sums are its own: the rows run in bands once reported.
    const SInt32 top = topLeft.v;
    const bool stopped = ReportedBands(bottomRight.v - top, [&](SInt32 first, SInt32 last) {
        // The band gives inclusive row numbers counted from the top of the rectangle, hence the <=
        // here.
        for (SInt32 r = top + first; r <= top + last; ++r) {
            TensorRow(r, topLeft, bottomRight, m);
            if (withZeroError)
                ZeroMotionErrorRow(r);
        }
    });
    // A stop leaves rows without their error: the map is formed whole.
    if (withZeroError && stopped)
        ComputeZeroMotionErrorMap();
    return stopped;
}

void OpticalFlowEstimator::TensorRow(SInt32 r, ShortPoint topLeft, ShortPoint bottomRight,
                                     const ProcessMap* m) {
    float* a = invTensorA->MapLineStart(r);
    float* b = invTensorB->MapLineStart(r);
    float* c3 = invTensorC->MapLineStart(r);
    for (SInt32 c = topLeft.h; c < bottomRight.h; ++c) {
        bool form = true;
        if (m != nullptr) {
            const SInt32 value = m->MapValue(r, c);
            // Modes 1 and 3 form the nonzero pixels, 2 and 4 the zero ones, mode 0 all of them and
            // an unknown mode none. The value comes from the level's own mask, while the masked
            // sweeps select from a blurred copy through SelectedByMask.
            switch (maskMode) {
            case 0:
                form = true;
                break;
            case 1:
            case 3:
                form = value != 0;
                break;
            case 2:
            case 4:
                form = value == 0;
                break;
            default:
                form = false;
                break;
            }
        }
        float sxx = 0, sxy = 0, syy = 0;
        if (form) {
            const SInt32 r0 = r - windowBefore.v, c0 = c - windowBefore.h;
            const SInt32 r1 = r + windowAfter.v, c1 = c + windowAfter.h;
            for (SInt32 i = 0, y = r0; y < r1; ++i, ++y) {
                const float* gx = dxA->MapLineStart(y);
                const float* gy = dyA->MapLineStart(y);
                // Weights lie row by row, windowWidth to a row: i and j count from the window's
                // corner while y and x address the frame.
                const float* w = windowWeights + i * windowWidth;
                for (SInt32 j = 0, x = c0; x < c1; ++j, ++x) {
                    const float dx = gx[x], dy = gy[x];
                    sxx += w[j] * dx * dx;
                    syy += w[j] * dy * dy;
                    sxy += w[j] * dx * dy;
                }
            }
        }
        // A pixel the mask left out arrives with zero sums; its determinant of 0 does not exceed a
        // minimum of zero or more, so it is stored as zeros.
        const float sums[4] = {sxx, sxy, sxy, syy};
        float inverse[4];
        if (InvertTensor(sums, inverse)) {
            a[c] = inverse[0];
            b[c] = inverse[1];
            c3[c] = inverse[3];
        } else {
            a[c] = b[c] = c3[c] = 0.0f;
        }
    }
}

void OpticalFlowEstimator::ComputeZeroMotionErrorMap() {
    zeroMotionError->Set(0.0f);
    LevelRows(processRect.top, processRect.bottom, [this](SInt32 r) { ZeroMotionErrorRow(r); });
}

void OpticalFlowEstimator::ZeroMotionErrorRow(SInt32 r) {
    for (SInt32 c = processRect.left; c < processRect.right; ++c)
        zeroMotionError->SetMapValue(r, c, ZeroMotionError(SInt16(r), SInt16(c)));
}

float OpticalFlowEstimator::ZeroMotionError(SInt16 row, SInt16 col) const {
    const ShortPoint topLeft(SInt16(row - windowBefore.v), SInt16(col - windowBefore.h));
    const ShortPoint bottomRight(SInt16(row + windowAfter.v), SInt16(col + windowAfter.h));
    return WindowError(topLeft, bottomRight);
}

// Compares equal positions in both frames, so no range test or interpolation is needed, and unlike
// DisplacedWindowError it adds no meanDifference.
float OpticalFlowEstimator::WindowError(ShortPoint topLeft, ShortPoint bottomRight) const {
    float sum = 0;
    for (SInt32 i = 0, r = topLeft.v; r < bottomRight.v; ++i, ++r) {
        const float* a = levelA->MapLineStart(r);
        const float* b = levelB->MapLineStart(r);
        const float* w = windowWeights + i * windowWidth;
        for (SInt32 j = 0, c = topLeft.h; c < bottomRight.h; ++j, ++c) {
            const float d = b[c] - a[c];
            sum += w[j] * (d * d);
        }
    }
    return sum;
}

void OpticalFlowEstimator::DisplacedWindowError(ShortPoint topLeft, ShortPoint bottomRight,
                                                const Vector2& d, float& error) const {
    float sum = 0;
    const float rowPenalty = float(SInt32(windowWidth) * 65536);
    for (SInt32 i = 0, r = topLeft.v; r < bottomRight.v; ++i, ++r) {
        const float y = float(r) + d.y;
        // A row displaced out of range costs a fixed amount for the whole row, 327680 for a window
        // 5 wide, which weighs far more than a lost column. The negated test also catches a NaN
        // row.
        if (!(y >= 1.0f && y < float(maxY))) {
            sum += rowPenalty;
            continue;
        }
        const float* a = levelA->MapLineStart(r);
        const float* w = windowWeights + i * windowWidth;
        for (SInt32 j = 0, c = topLeft.h; c < bottomRight.h; ++j, ++c) {
            const float x = float(c) + d.x;
            if (x >= 1.0f && x < float(maxX)) {
                const float e = levelB->MapValue(y, x) - a[c];
                sum += w[j] * (e * e);
            } else {
                // A column out of range costs a flat 1, without its weight, so moving pixels off
                // the frame never lowers the error for free.
                sum += 1.0f;
            }
        }
    }
    error = sum + meanDifference;
}

void OpticalFlowEstimator::FetchPreviousFlow(long row, long col, Float32Map* u, Float32Map* v) {
    FetchPreviousFlow(row, col, u, v, own);
}

void OpticalFlowEstimator::FetchPreviousFlow(long row, long col, Float32Map* u, Float32Map* v,
                                             PixelState& s) {
    // Without both maps the state keeps the velocity it already had, which is the one left by the
    // pixel before it.
    if (u == nullptr || v == nullptr)
        return;
    s.velocity.u = u->MapValue(SInt32(row), SInt32(col));
    s.velocity.v = v->MapValue(SInt32(row), SInt32(col));
}

void OpticalFlowEstimator::ClearFlowAt(long row, long col, Float32Map* u, Float32Map* v) {
    if (u == nullptr || v == nullptr)
        return;
    u->SetMapValue(SInt32(row), SInt32(col), 0.0f);
    v->SetMapValue(SInt32(row), SInt32(col), 0.0f);
}

ZKT_END_NAMESPACE
