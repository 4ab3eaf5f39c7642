/*
 * Averages each pixel with those neighbours in space and time that resemble it, in integer steps.
 * Colours are first weighted by the centre pixel's alpha, compared and summed, then the mean is
 * mixed back toward the centre and divided by that alpha again. ToleranceFor and MixFixedFor make
 * the integer settings that FilterFrames expects. The destination must not share memory with an
 * input frame, since neighbouring rows are still read after a row is written.
 */
#include "DeNoiseCore.h"

#include "foundation/Premultiply.h"
#include "jobs/BandedRows.h"
#include "jobs/ProgressReporter.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace DeNoiseNS {

namespace {

// The colour of a sample weighted by the centre's alpha.
inline UInt32 Weighted(UInt32 channel, UInt32 alpha) {
#if ZKT_IS_16BIT
    // Alpha 32768 leaves the channel unchanged.
    return (channel * alpha) >> 15;
#else
    // Divides by 255 with rounding and no division: 200 at alpha 128 gives 25728, then 25828 >> 8
    // = 100.
    const UInt32 t = channel * alpha + 128;
    return (t + (t >> 8)) >> 8;
#endif
}

inline UInt32 Distance(UInt32 a, UInt32 b) {
    return a > b ? a - b : b - a;
}

} // namespace

UInt32 ToleranceFor(float valueRange) {
    const double full = double(EnginePixel::White.red);
    // Truncates: a range of 0.1 at full scale 255 is 25.5 and becomes 25.
    return UInt32(int64_t(full * double(valueRange)));
}

SInt32 MixFixedFor(float mix) {
    return SInt32(double(mix) * 65536.0);
}

void FilterFrames(const PixWorld* const frames[3], PixWorld& dst, SInt32 width, SInt32 height,
                  UInt32 tolerance, SInt32 mixFixed, ProgressReporter* progress, Host* host) {
    const PixWorld& current = *frames[1];
    // Each output row reads the three frames only: rows are independent.
    auto filterRow = [&](SInt32 y) {
        const EnginePixel* centres = current.LineStart(y);
        EnginePixel* out = dst.LineStart(y);
        for (SInt32 x = 0; x < width; ++x) {
            const EnginePixel c = centres[x];
            const UInt32 a = c.alpha;
            if (a == 0) {
                // No colour can be recovered at alpha 0, and the 16-bit path below divides by
                // alpha.
                out[x] = EnginePixel::Transparent;
                continue;
            }
            const UInt32 p0[3] = {Weighted(c.red, a), Weighted(c.green, a), Weighted(c.blue, a)};
            // The centre seeds the sum, so count is at least 1 and the division below is defined;
            // the scan therefore skips it in frame 1.
            UInt32 sum[3] = {p0[0], p0[1], p0[2]};
            UInt32 count = 1;
            for (int k = 0; k < 3; ++k) {
                if (!frames[k])
                    continue;
                for (SInt32 dy = -1; dy <= 1; ++dy) {
                    const SInt32 row = y + dy;
                    if (row < 0 || row >= height)
                        continue;
                    const EnginePixel* line = frames[k]->LineStart(row);
                    for (SInt32 dx = -1; dx <= 1; ++dx) {
                        const SInt32 column = x + dx;
                        if ((k == 1 && dx == 0 && dy == 0) || column < 0 || column >= width)
                            continue;
                        const EnginePixel q = line[column];
                        if (q.alpha == 0)
                            continue;
                        // Weighted by the centre's alpha, not the sample's.
                        const UInt32 v[3] = {Weighted(q.red, a), Weighted(q.green, a),
                                             Weighted(q.blue, a)};
                        if (Distance(v[0], p0[0]) > tolerance ||
                            Distance(v[1], p0[1]) > tolerance || Distance(v[2], p0[2]) > tolerance)
                            continue;
                        sum[0] += v[0];
                        sum[1] += v[1];
                        sum[2] += v[2];
                        ++count;
                    }
                }
            }
            // The truncated reciprocal leaves the mean slightly low.
            const UInt32 reciprocal = 65536u / count;
            SInt32 m[3];
            for (int i = 0; i < 3; ++i) {
                // Three samples of 100 give 300 * 21845 >> 16 = 99. The product stays within 32
                // bits because the reciprocal shrinks as the count grows.
                m[i] = SInt32((sum[i] * reciprocal) >> 16);
                if (mixFixed > 0) {
                    const SInt32 back = SInt32(p0[i]) - m[i];
#if ZKT_IS_16BIT
                    // Halving the 16.16 mix keeps the product within a signed 32-bit value; the
                    // shift is one less to match.
                    m[i] += (back * (mixFixed >> 1)) >> 15;
#else
                    m[i] += SInt32((int64_t(back) * mixFixed) >> 16);
#endif
                }
            }
            EnginePixel o = c;
#if ZKT_IS_16BIT
            // Reciprocal of alpha in 16.16: for a = 16384 it is 131072, so a mean of 8192 returns
            // to 16384.
            const UInt32 s = 0x80000000u / a;
            o.red = EngineChannel((UInt32(m[0]) * s) >> 16);
            o.green = EngineChannel((UInt32(m[1]) * s) >> 16);
            o.blue = EngineChannel((UInt32(m[2]) * s) >> 16);
#else
            o.red = gUnPremultiplyTable.entries[(UInt32(m[0]) << 8) | a];
            o.green = gUnPremultiplyTable.entries[(UInt32(m[1]) << 8) | a];
            o.blue = gUnPremultiplyTable.entries[(UInt32(m[2]) << 8) | a];
#endif
            out[x] = o;
        }
    };
    // The bands may run at once and include their last row. When no queue takes the work, the loop
    // below does it on this thread.
    if (QueuedBands(host, height, [&](SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y)
                filterRow(y);
        })) {
        if (progress)
            progress->checkAbort();
        return;
    }
    for (SInt32 y = 0; y < height; ++y) {
        if (progress)
            progress->progress(y, height, 0.0f, 1.0f);
        filterRow(y);
    }
}

} // namespace DeNoiseNS

ZKT_END_NAMESPACE
