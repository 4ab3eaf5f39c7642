// An FFT2D transform with its passes in bands on the host's queue.
#pragma once

#include "FFT2D.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

ZKT_BEGIN_NAMESPACE

// t.Forward() or t.Inverse(): where the host has a queue and the chunk plans
// can be had, the row pass, the column pass and the scaling each in bands,
// the same steps as the whole-frame plan; otherwise that plan.
inline void TransformInBands(FFT2D& t, bool inverse, Host* host) {
    if (!HostBands(host, 0, 2, 2).Queued() || !t.PrepareChunks()) {
        if (inverse)
            t.Inverse();
        else
            t.Forward();
        return;
    }
    auto chunks = [host, &t](SInt32 count, void (FFT2D::*pass)(int32_t)) {
        BandedRows(host, count, 0, [&](SInt32 i) { (t.*pass)(i); });
    };
    if (inverse) {
        chunks(t.ColumnChunks(), &FFT2D::InverseColumnChunk);
        chunks(t.RowChunks(), &FFT2D::InverseRowChunk);
    } else {
        chunks(t.RowChunks(), &FFT2D::ForwardRowChunk);
        chunks(t.ColumnChunks(), &FFT2D::ForwardColumnChunk);
    }
    QueuedBands(host, t.GetHeight(),
                [&](SInt32 first, SInt32 last) { t.ScaleRows(inverse, first, last); });
}

// The pieces of t.MinMaxMean(maxOut, minOut, meanOut) for work in bands:
// each row's own extremes, found by any thread, and the mean's sum in the
// walk's order, then joined on one thread. Without a NaN the walk keeps the
// first of equal extremes (+0 and -0 among them), and so does joining the
// rows' own in order. A NaN, whose place decides the walk's extremes,
// leaves it all to the walk.
class RowExtremes {
public:
    explicit RowExtremes(int32_t rows)
        : fMax(size_t(std::max(rows, 0))), fMin(fMax.size()), fNaN(fMax.size()) {}

    void Row(const FFT2D::RealBuffer2D& plane, int32_t y) {
        const float* row = plane.data + size_t(y) * size_t(plane.columns);
        float high = row[0], low = row[0];
        bool nan = false;
        for (int32_t x = 0; x < plane.columns; ++x) {
            const float v = row[x];
            high = high >= v ? high : v;
            low = low <= v ? low : v;
            nan |= v != v;
        }
        fMax[size_t(y)] = high;
        fMin[size_t(y)] = low;
        fNaN[size_t(y)] = nan;
    }

    static float Sum(const FFT2D::RealBuffer2D& plane) {
        const float* v = plane.data;
        const size_t count = size_t(plane.rows) * size_t(plane.columns);
        float total = 0.0f;
        for (size_t i = 0; i < count; ++i)
            total += v[i];
        return total;
    }

    // Every row of t's real buffer found, and sum taken, on its values.
    void Join(const FFT2D& t, float sum, float& maxOut, float& minOut, float& meanOut) const {
        const FFT2D::RealBuffer2D& plane = t.GetRealBuffer();
        float high = 0.0f, low = 0.0f;
        for (int32_t y = 0; y < plane.rows; ++y) {
            if (fNaN[size_t(y)]) {
                t.MinMaxMean(maxOut, minOut, meanOut);
                return;
            }
            high = high >= fMax[size_t(y)] ? high : fMax[size_t(y)];
            low = low <= fMin[size_t(y)] ? low : fMin[size_t(y)];
        }
        maxOut = high;
        minOut = low;
        meanOut = sum / (float(plane.rows) * float(plane.columns));
    }

private:
    std::vector<float> fMax, fMin;
    std::vector<char> fNaN;
};

// t.MinMaxMean(maxOut, minOut, meanOut) with the extremes found a row at a
// time in bands; the mean's sum is one job beside the rows'.
inline void MinMaxMeanInBands(const FFT2D& t, float& maxOut, float& minOut, float& meanOut,
                              Host* host) {
    const FFT2D::RealBuffer2D& plane = t.GetRealBuffer();
    if (!plane.data || plane.rows <= 0 || plane.columns <= 0 ||
        !HostBands(host, 0, plane.rows, 2).Queued()) {
        t.MinMaxMean(maxOut, minOut, meanOut);
        return;
    }
    RowExtremes rows(plane.rows);
    float sum = 0.0f;
    QueuedBands(host, plane.rows + 1, [&](SInt32 first, SInt32 last) {
        if (first == 0) {
            sum = RowExtremes::Sum(plane);
            first = 1;
        }
        for (SInt32 y = first - 1; y < last; ++y)
            rows.Row(plane, y);
    });
    rows.Join(t, sum, maxOut, minOut, meanOut);
}

ZKT_END_NAMESPACE
