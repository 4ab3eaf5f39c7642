// Direct convolutions of opaque images and lines with integer taps, worked
// out independently of the engine's passes, for the blur tests.
#pragma once

#include "PixelGrids.h"
#include "render/filters/Convolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace pixtest {

using namespace zkt;

using Taps = std::vector<int>;

inline Taps TapsOf(const ConvolutionKernel& k) {
    return Taps(k.elements, k.elements + k.length);
}

#if ZKT_IS_16BIT
constexpr int kSumBits = 10;
inline int ToSum(int c) {
    return c >> 5;
}
inline int FromSum(long v) {
    return int(std::clamp<long>(v, 0, 1024) * 32);
}
inline int FromEight(int c) {
    return (c * 0x8000 + 127) / 255;
}
#else
constexpr int kSumBits = 8;
inline int ToSum(int c) {
    return c;
}
inline int FromSum(long v) {
    return int(std::clamp<long>(v, 0, 255));
}
inline int FromEight(int c) {
    return c;
}
#endif

// Opaque pixels of 8-bit values, the same in both builds.
inline void OpaqueNoise(const PixWorld& w, UInt32 seed) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            Put(w, y, x,
                Pixel({kFull, FromEight(int((seed >> 4) & 0xFF)),
                       FromEight(int((seed >> 12) & 0xFF)), FromEight(int((seed >> 20) & 0xFF))}));
        }
}

inline void AnyNoise(const PixWorld& w, UInt32 seed) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            Put(w, y, x,
                Pixel({int((seed >> 2) % (kFull + 1)), int((seed >> 8) % (kFull + 1)),
                       int((seed >> 14) % (kFull + 1)), int((seed >> 20) % (kFull + 1))}));
        }
}

inline bool SameBytes(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.LineStart(y), b.LineStart(y), size_t(a.Width()) * sizeof(EnginePixel)))
            return false;
    return true;
}

// The interior division by the whole kernel's weight d: a multiply by
// 2^s / d with the remainder's rounding term and a shift by s = 31 - bits,
// while that term stays below 2^s; otherwise a plain division.
inline long Normalise(long total, long d, int bits) {
    const int s = 31 - bits;
    const long p = 1L << s, factor = p / d, rounding = (p - factor * d) << bits;
    if (rounding > p - 1)
        return total / d;
    return (total * factor + rounding) >> s;
}

// One line convolved with the taps. Where the kernel lies inside the line
// with room to spare the sum is normalised (bits > 0), elsewhere divided
// by the weight of the taps inside the line (or by the whole kernel's
// weight when fullDivisor), rounding down.
inline std::vector<long> ConvolveLine(const std::vector<long>& v, const Taps& k, int bits,
                                      bool fullDivisor = false) {
    if (k.empty())
        return v;
    const long n = long(v.size()), r = long(k.size() / 2);
    long whole = 0;
    for (int t : k)
        whole += t;
    std::vector<long> out(v.size());
    for (long p = 0; p < n; ++p) {
        long total = 0, weight = 0;
        for (long j = 0; j < long(k.size()); ++j) {
            const long q = p - r + j;
            if (q < 0 || q >= n)
                continue;
            total += k[size_t(j)] * v[size_t(q)];
            weight += k[size_t(j)];
        }
        if (bits > 0 && p > r && p < n - 1 - r)
            out[size_t(p)] = Normalise(total, whole, bits);
        else
            out[size_t(p)] = total / (fullDivisor ? whole : std::max(weight, 1L));
    }
    return out;
}

using Plane = std::vector<std::vector<long>>;

inline Plane Separable(Plane g, const Taps& rows, const Taps& columns, int bits,
                       bool fullDivisor = false) {
    for (auto& line : g)
        line = ConvolveLine(line, rows, bits, fullDivisor);
    const size_t h = g.size(), w = h ? g[0].size() : 0;
    for (size_t x = 0; x < w; ++x) {
        std::vector<long> c(h);
        for (size_t y = 0; y < h; ++y)
            c[y] = g[y][x];
        c = ConvolveLine(c, columns, bits, fullDivisor);
        for (size_t y = 0; y < h; ++y)
            g[y][x] = c[y];
    }
    return g;
}

// Colour channel c (1..3) of an opaque image convolved on the sum scale.
inline Plane ExpectedChannel(const PixWorld& src, int c, const Taps& rows, const Taps& columns) {
    Plane g(size_t(src.Height()), std::vector<long>(size_t(src.Width())));
    for (SInt32 y = 0; y < src.Height(); ++y)
        for (SInt32 x = 0; x < src.Width(); ++x)
            g[size_t(y)][size_t(x)] = ToSum(At(src, y, x)[size_t(c)]);
    g = Separable(g, rows, columns, kSumBits);
    for (auto& line : g)
        for (long& v : line)
            v = FromSum(v);
    return g;
}

inline void ExpectOpaqueBlur(const PixWorld& src, const PixWorld& dst, const Taps& rows,
                             const Taps& columns) {
    if (rows.empty() && columns.empty()) { // a copy, off the sum scale
        ASSERT_TRUE(SameBytes(src, dst));
        return;
    }
    for (int c = 1; c <= 3; ++c) {
        const Plane want = ExpectedChannel(src, c, rows, columns);
        for (SInt32 y = 0; y < src.Height(); ++y)
            for (SInt32 x = 0; x < src.Width(); ++x)
                ASSERT_EQ(want[size_t(y)][size_t(x)], At(dst, y, x)[size_t(c)])
                    << "channel " << c << " at " << y << ", " << x;
    }
}

} // namespace pixtest
