// The alpha-weighted box of the unsharp mask's blur in whole numbers: a
// window's premultiplied sums (alpha, then alpha times each colour) and
// the pixel they give, alpha = (2 alpha + taps) / (2 taps) and each colour
// (2 colour + alpha) / (2 alpha), rounded down, as the weighted double sums
// of a single box give them. The scalar forms here, the AVX2 forms in
// UnSharpBoxAvx2.h; each vector form gives what its scalar form gives.
#pragma once

#include "foundation/PixTypes.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace unsharpbox {

// A sum of the 8-bit build stays in 32 bits while the window holds at most
// kMaxTaps pixels (2 x 255 x 255 + 255 per tap, below 2^31 for the vector
// forms' signed lanes); the 16-bit build's sums take 64 bits at any width
// an image has.
#if ZKT_IS_16BIT
using Sum = UInt64;
constexpr SInt32 kMaxTaps = 1 << 20;
#else
using Sum = UInt32;
constexpr SInt32 kMaxTaps = 16000;
#endif

namespace scalar {

inline void Premultiply(const EnginePixel& p, Sum* v) {
    const Sum a = p.alpha;
    v[0] = a;
    v[1] = a * p.red;
    v[2] = a * p.green;
    v[3] = a * p.blue;
}

// The premultiplied sums of m pixels, four a pixel.
inline void PremultiplyRow(const EnginePixel* p, Sum* out, SInt32 m) {
    for (SInt32 j = 0; j < m; ++j)
        Premultiply(p[j], out + 4 * j);
}

// s[j] += the sums of add[j], less those of sub[j]; either may be null.
inline void StepRow(Sum* s, const EnginePixel* add, const EnginePixel* sub, SInt32 m) {
    Sum v[4];
    for (SInt32 j = 0; j < m; ++j) {
        if (add != nullptr) {
            Premultiply(add[j], v);
            for (int c = 0; c < 4; ++c)
                s[4 * j + c] += v[c];
        }
        if (sub != nullptr) {
            Premultiply(sub[j], v);
            for (int c = 0; c < 4; ++c)
                s[4 * j + c] -= v[c];
        }
    }
}

// The pixel of a window of taps pixels whose sums are s; clear without
// alpha.
inline EnginePixel ResolvePixel(const Sum* s, Sum taps) {
    const Sum a = s[0];
    if (a == 0 || taps == 0)
        return EnginePixel(0, 0, 0, 0);
    const Sum d = 2 * a;
    return EnginePixel(EngineChannel((2 * a + taps) / (2 * taps)),
                       EngineChannel((2 * s[1] + a) / d), EngineChannel((2 * s[2] + a) / d),
                       EngineChannel((2 * s[3] + a) / d));
}

// m pixels of windows of the same number of taps.
inline void ResolveRow(const Sum* s, Sum taps, EnginePixel* out, SInt32 m) {
    for (SInt32 j = 0; j < m; ++j)
        out[j] = ResolvePixel(s + 4 * j, taps);
}

// out[x] for x in [first, end): the pixel of the window from x - half to
// x + half, cut to [0, n), of premultiplied sums kept of the pixels from
// from on (kept[0] is pixel from's).
inline void SlideResolveRow(const Sum* kept, SInt32 from, SInt32 n, SInt32 half, SInt32 first,
                            SInt32 end, EnginePixel* out) {
    auto at = [&](SInt32 x) { return kept + 4 * (x - from); };
    SInt32 lo = std::max(first - half, 0), hi = std::min(first + half + 1, n);
    Sum s[4] = {0, 0, 0, 0};
    for (SInt32 i = lo; i < hi; ++i)
        for (int c = 0; c < 4; ++c)
            s[c] += at(i)[c];
    for (SInt32 x = first; x < end; ++x) {
        if (x > first) {
            if (x + half < n) {
                for (int c = 0; c < 4; ++c)
                    s[c] += at(hi)[c];
                ++hi;
            }
            if (x - half - 1 >= 0) {
                for (int c = 0; c < 4; ++c)
                    s[c] -= at(lo)[c];
                ++lo;
            }
        }
        out[x] = ResolvePixel(s, Sum(hi - lo));
    }
}

// StepRow, then ResolveRow.
inline void StepResolveRow(Sum* s, const EnginePixel* add, const EnginePixel* sub, Sum taps,
                           EnginePixel* out, SInt32 m) {
    StepRow(s, add, sub, m);
    ResolveRow(s, taps, out, m);
}

} // namespace scalar

} // namespace unsharpbox

ZKT_END_NAMESPACE
