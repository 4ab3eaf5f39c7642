// Eight inside boxes of a ScaledResample row at once with AVX2, one box a
// lane, for processors that have it (the caller checks). Each lane adds the
// pixels of its box by the rules of AccumulateInsideBox and resolves them as
// GetPix32 does, in 32-bit lanes that hold every product and sum of boxes
// up to kMaxBoxPixels, and quotients in doubles that are exact there, so
// the bytes are the same.
#pragma once

#include "foundation/PixTypes.h"

#include <algorithm>

#if defined(__GNUC__) && defined(__x86_64__)
#define ZKT_SCALED_RESAMPLE_AVX2 1
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

ZKT_BEGIN_NAMESPACE

namespace scaledresample {
namespace avx2 {

// The largest box, in pixels it touches, whose sums fit the lanes and
// whose total weight stays within the direct resolve.
constexpr SInt32 kMaxBoxPixels = ZKT_IS_16BIT ? 32 : 255;

// floor(n / d) of positive doubles below 2^52, exact, in four lanes of
// 32 bits; eight lanes in two halves.
template <class Numerator> inline __m256i Quotients(__m256i sum, __m256i d, Numerator numerator) {
    auto half = [&](__m128i s, __m128i w) {
        const __m256d wd = _mm256_cvtepi32_pd(w);
        return _mm256_cvttpd_epi32(_mm256_div_pd(numerator(_mm256_cvtepi32_pd(s), wd), wd));
    };
    const __m128i lo = half(_mm256_castsi256_si128(sum), _mm256_castsi256_si128(d));
    const __m128i hi = half(_mm256_extracti128_si256(sum, 1), _mm256_extracti128_si256(d, 1));
    return _mm256_set_m128i(hi, lo);
}

// The lanes without alpha weight or total weight, which resolve to clear;
// their divisors become 1.
inline __m256i NoWeight(__m256i& w, __m256i& t) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    const __m256i none = _mm256_or_si256(_mm256_cmpeq_epi32(w, zero), _mm256_cmpeq_epi32(t, zero));
    w = _mm256_blendv_epi8(w, one, none);
    t = _mm256_blendv_epi8(t, one, none);
    return none;
}

// The area sums of eight boxes, one a lane.
struct Sums {
    __m256i tw, as, aw, red, green, blue;

    Sums() { tw = as = aw = red = green = blue = _mm256_setzero_si256(); }

#if ZKT_IS_16BIT
    // The pixels at columns at of a row, weight W; every class of pixel
    // follows e = a * W >> 15, an opaque one its whole weight.
    void Add(const EnginePixel* row, const SInt32* at, __m256i W, __m256i, __m256i) {
        const long long* p = reinterpret_cast<const long long*>(row);
        const __m256i g0 = _mm256_setr_epi64x(p[at[0]], p[at[1]], p[at[2]], p[at[3]]);
        const __m256i g1 = _mm256_setr_epi64x(p[at[4]], p[at[5]], p[at[6]], p[at[7]]);
        const __m256i lo = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(g0), _mm256_castsi256_ps(g1),
                                                  _MM_SHUFFLE(2, 0, 2, 0))),
            _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i hi = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(g0), _mm256_castsi256_ps(g1),
                                                  _MM_SHUFFLE(3, 1, 3, 1))),
            _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i m16 = _mm256_set1_epi32(0xffff);
        const __m256i a = _mm256_and_si256(lo, m16);
        const __m256i opaque = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(0x8000));
        const __m256i e =
            _mm256_blendv_epi8(_mm256_srli_epi32(_mm256_mullo_epi32(a, W), 15), W, opaque);
        tw = _mm256_add_epi32(tw, W);
        as = _mm256_add_epi32(as, e);
        aw = _mm256_add_epi32(aw, e);
        auto channel = [&](__m256i ch) { return _mm256_srli_epi32(_mm256_mullo_epi32(ch, e), 15); };
        red = _mm256_add_epi32(red, channel(_mm256_srli_epi32(lo, 16)));
        green = _mm256_add_epi32(green, channel(_mm256_and_si256(hi, m16)));
        blue = _mm256_add_epi32(blue, channel(_mm256_srli_epi32(hi, 16)));
    }

    void Resolve(EnginePixel* out) const {
        __m256i safeW = _mm256_srli_epi32(aw, 2), safeT = _mm256_srli_epi32(tw, 2);
        const __m256i none = NoWeight(safeW, safeT), top = _mm256_set1_epi32(0x8000);
        const __m256d k1024 = _mm256_set1_pd(1024.0), k1 = _mm256_set1_pd(1.0);
        auto colour = [&](__m256i sum) {
            const __m256i q = Quotients(sum, safeW, [&](__m256d n, __m256d d) {
                return _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(n, k1024), d), k1);
            });
            return _mm256_min_epu32(_mm256_slli_epi32(q, 3), top);
        };
        const __m256i alpha = _mm256_min_epu32(
            _mm256_slli_epi32(
                Quotients(as, safeT, [&](__m256d n, __m256d) { return _mm256_mul_pd(n, k1024); }),
                3),
            top);
        const __m256i lo =
            _mm256_andnot_si256(none, _mm256_or_si256(alpha, _mm256_slli_epi32(colour(red), 16)));
        const __m256i hi = _mm256_andnot_si256(
            none, _mm256_or_si256(colour(green), _mm256_slli_epi32(colour(blue), 16)));
        const __m256i p01 = _mm256_unpacklo_epi32(lo, hi), p23 = _mm256_unpackhi_epi32(lo, hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_permute2x128_si256(p01, p23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4),
                            _mm256_permute2x128_si256(p01, p23, 0x31));
    }
#else
    // The pixels at columns at of a row, weight W; M gives the alpha sum of
    // a translucent pixel, full marks a whole pixel (its opaque colours
    // round up).
    void Add(const EnginePixel* row, const SInt32* at, __m256i W, __m256i M, __m256i full) {
        const int* q = reinterpret_cast<const int*>(row);
        const __m256i p = _mm256_setr_epi32(q[at[0]], q[at[1]], q[at[2]], q[at[3]], q[at[4]],
                                            q[at[5]], q[at[6]], q[at[7]]);
        const __m256i zero = _mm256_setzero_si256(), m255 = _mm256_set1_epi32(0xff);
        const __m256i a = _mm256_and_si256(p, m255);
        const __m256i opaque = _mm256_cmpeq_epi32(a, m255);
        const __m256i clear = _mm256_cmpeq_epi32(a, zero);
        const __m256i e = _mm256_andnot_si256(
            clear, _mm256_blendv_epi8(_mm256_srli_epi32(_mm256_mullo_epi32(a, W), 8), W, opaque));
        const __m256i s = _mm256_andnot_si256(
            clear, _mm256_blendv_epi8(_mm256_srli_epi32(_mm256_mullo_epi32(a, M), 16), W, opaque));
        tw = _mm256_add_epi32(tw, W);
        as = _mm256_add_epi32(as, s);
        aw = _mm256_add_epi32(aw, e);
        const __m256i e257 = _mm256_mullo_epi32(e, _mm256_set1_epi32(257));
        const __m256i round = _mm256_and_si256(full, opaque);
        auto channel = [&](__m256i ch) {
            const __m256i v = _mm256_srli_epi32(_mm256_mullo_epi32(e257, ch), 16);
            return _mm256_add_epi32(v, _mm256_and_si256(round, _mm256_srli_epi32(ch, 7)));
        };
        red = _mm256_add_epi32(red, channel(_mm256_and_si256(_mm256_srli_epi32(p, 8), m255)));
        green = _mm256_add_epi32(green, channel(_mm256_and_si256(_mm256_srli_epi32(p, 16), m255)));
        blue = _mm256_add_epi32(blue, channel(_mm256_srli_epi32(p, 24)));
    }

    void Resolve(EnginePixel* out) const {
        __m256i safeW = aw, safeT = tw;
        const __m256i none = NoWeight(safeW, safeT), top = _mm256_set1_epi32(255);
        const __m256d k255 = _mm256_set1_pd(255.0), k1 = _mm256_set1_pd(1.0);
        auto colour = [&](__m256i sum) {
            return _mm256_min_epu32(Quotients(sum, safeW,
                                              [&](__m256d n, __m256d d) {
                                                  return _mm256_sub_pd(
                                                      _mm256_add_pd(_mm256_mul_pd(n, k255), d), k1);
                                              }),
                                    top);
        };
        const __m256i alpha = _mm256_min_epu32(
            Quotients(as, safeT, [&](__m256d n, __m256d) { return _mm256_mul_pd(n, k255); }), top);
        const __m256i pix =
            _mm256_or_si256(_mm256_or_si256(alpha, _mm256_slli_epi32(colour(red), 8)),
                            _mm256_or_si256(_mm256_slli_epi32(colour(green), 16),
                                            _mm256_slli_epi32(colour(blue), 24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_andnot_si256(none, pix));
    }
#endif
};

// The boxes [starts[i], starts[i] + boxWidth) x [top, bottom) of eight
// lanes, every one inside the crop and touching at most kMaxBoxPixels
// pixels; rows is the source's row table. The weights are those of
// AccumulateInsideBox: corners out of 0x10000, edges out of 256, the rest
// whole; a lane past its box's last column adds a weight of 0.
inline void InsideBoxes8(const EnginePixel* const* rows, SInt32 top, SInt32 bottom,
                         const SInt32* starts, SInt32 boxWidth, EnginePixel* out) {
    const SInt32 r0 = top >> 8, r1 = bottom >> 8;
    const UInt32 tf = r0 == r1 ? UInt32(bottom - top) : 256 - UInt32(top & 0xff);
    const UInt32 bf = UInt32(bottom & 0xff);

    const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(starts));
    const __m256i right = _mm256_add_epi32(left, _mm256_set1_epi32(boxWidth));
    const __m256i c0 = _mm256_srai_epi32(left, 8), c1 = _mm256_srai_epi32(right, 8);
    const __m256i m255 = _mm256_set1_epi32(0xff), k256 = _mm256_set1_epi32(256);
    const __m256i lf =
        _mm256_blendv_epi8(_mm256_sub_epi32(k256, _mm256_and_si256(left, m255)),
                           _mm256_sub_epi32(right, left), _mm256_cmpeq_epi32(c0, c1));
    const __m256i rf = _mm256_and_si256(right, m255);
    // Scalar loads beat the gathers; the last column is passed over when
    // it weighs nothing in every lane.
    alignas(32) SInt32 firsts[8], lasts[8], rights[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(firsts), c0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lasts), c1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(rights), rf);
    SInt32 span = 0;
    for (SInt32 i = 0; i < 8; ++i)
        span = std::max(span, lasts[i] - firsts[i]);
    bool lastWeighs = span == 0;
    for (SInt32 i = 0; i < 8; ++i)
        lastWeighs |= lasts[i] - firsts[i] == span && rights[i] != 0;
    const SInt32 lastColumn = lastWeighs ? span : span - 1;
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
    const __m256i k65536 = _mm256_set1_epi32(0x10000), k257 = _mm256_set1_epi32(257);
    const __m256i k65794 = _mm256_set1_epi32(65794);
    Sums sums;
    for (SInt32 r = r0; r <= r1; ++r) {
        const bool edgeRow = r == r0 || r == r1;
        const UInt32 wr = r == r0 ? tf : (r == r1 ? bf : 256);
        if (wr == 0)
            continue;
        const __m256i wrv = _mm256_set1_epi32(int(wr));
        for (SInt32 j = 0; j <= lastColumn; ++j) {
            alignas(32) SInt32 at[8];
            for (SInt32 i = 0; i < 8; ++i)
                at[i] = std::min(firsts[i] + j, lasts[i]);
            const __m256i col = _mm256_add_epi32(c0, _mm256_set1_epi32(j));
            const __m256i inside =
                _mm256_cmpgt_epi32(_mm256_add_epi32(c1, _mm256_set1_epi32(1)), col);
            const __m256i atLeft = j == 0 ? ones : zero;
            const __m256i atEdge = _mm256_or_si256(atLeft, _mm256_cmpeq_epi32(col, c1));
            const __m256i wc = _mm256_blendv_epi8(rf, lf, atLeft);
            __m256i W, M, full;
            if (edgeRow) {
                // Corners weigh wr * wc, the rest wr out of 256.
                const __m256i corner = _mm256_mullo_epi32(wrv, wc);
                W = _mm256_blendv_epi8(_mm256_slli_epi32(wrv, 8), corner, atEdge);
                M = _mm256_blendv_epi8(_mm256_mullo_epi32(wrv, k65794),
                                       _mm256_mullo_epi32(corner, k257), atEdge);
                full = zero;
            } else {
                W = _mm256_blendv_epi8(k65536, _mm256_slli_epi32(wc, 8), atEdge);
                M = _mm256_mullo_epi32(_mm256_blendv_epi8(k256, wc, atEdge), k65794);
                full = _mm256_andnot_si256(atEdge, inside);
            }
            sums.Add(rows[r], at, _mm256_and_si256(W, inside), _mm256_and_si256(M, inside), full);
        }
        if (r1 == r0)
            break;
    }
    sums.Resolve(out);
}

// Quadwords 0 2 1 3 of v.
inline __m256i InOrder(__m256i v) {
    return _mm256_permute4x64_epi64(v, _MM_SHUFFLE(3, 1, 2, 0));
}

inline __m256i Times255(__m256i v) {
    return _mm256_sub_epi32(_mm256_slli_epi32(v, 8), v);
}

#if ZKT_IS_16BIT
// Eight boxes of two by two whole pixels side by side, the first at column
// c of rows top and below (the exact halving): the sums of InsideBoxes8 read
// along the rows. Every pixel weighs e = 2 a and its colours ch e >> 15;
// every box weighs 0x40000, so the alpha is a shift, and a float quotient
// within one of each colour's is stepped to it by the exact remainder.
inline void HalvingBoxes8(const EnginePixel* top, const EnginePixel* below, SInt32 c,
                          EnginePixel* out) {
    const __m256i m16 = _mm256_set1_epi32(0xffff), zero = _mm256_setzero_si256();
    // Eight pixels held as words in g0 and g1 to alpha-red and green-blue
    // lanes, in order.
    auto halves = [&](__m256i g0, __m256i g1, __m256i& lo, __m256i& hi) {
        const __m256 a = _mm256_castsi256_ps(g0), b = _mm256_castsi256_ps(g1);
        lo = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
            _MM_SHUFFLE(3, 1, 2, 0));
        hi = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))),
            _MM_SHUFFLE(3, 1, 2, 0));
    };
    __m256i aw = zero, red = zero, green = zero, blue = zero;
    auto add = [&](__m256i lo, __m256i hi) {
        const __m256i e = _mm256_slli_epi32(_mm256_and_si256(lo, m16), 1);
        aw = _mm256_add_epi32(aw, e);
        auto channel = [&](__m256i ch) { return _mm256_srli_epi32(_mm256_mullo_epi32(ch, e), 15); };
        red = _mm256_add_epi32(red, channel(_mm256_srli_epi32(lo, 16)));
        green = _mm256_add_epi32(green, channel(_mm256_and_si256(hi, m16)));
        blue = _mm256_add_epi32(blue, channel(_mm256_srli_epi32(hi, 16)));
    };
    // The even and the odd pixels of sixteen from p.
    __m256i los[4], his[4];
    auto row = [&](const EnginePixel* p, int at) {
        const __m256i* q = reinterpret_cast<const __m256i*>(p);
        const __m256i p0 = _mm256_loadu_si256(q), p1 = _mm256_loadu_si256(q + 1);
        const __m256i p2 = _mm256_loadu_si256(q + 2), p3 = _mm256_loadu_si256(q + 3);
        halves(InOrder(_mm256_unpacklo_epi64(p0, p1)), InOrder(_mm256_unpacklo_epi64(p2, p3)),
               los[at], his[at]);
        halves(InOrder(_mm256_unpackhi_epi64(p0, p1)), InOrder(_mm256_unpackhi_epi64(p2, p3)),
               los[at + 1], his[at + 1]);
    };
    row(top + c, 0);
    row(below + c, 2);
    const __m256i full = _mm256_set1_epi32(0x8000), one = _mm256_set1_epi32(1);
    auto store = [&](__m256i lo, __m256i hi) {
        const __m256i p01 = _mm256_unpacklo_epi32(lo, hi), p23 = _mm256_unpackhi_epi32(lo, hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_permute2x128_si256(p01, p23, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4),
                            _mm256_permute2x128_si256(p01, p23, 0x31));
    };
    __m256i opaque = _mm256_set1_epi32(-1);
    for (int i = 0; i < 4; ++i)
        opaque = _mm256_and_si256(opaque, _mm256_cmpeq_epi32(_mm256_and_si256(los[i], m16), full));
    if (_mm256_movemask_epi8(opaque) == -1) {
        // Four whole opaque pixels a box: each weighs 0x10000 and its
        // colours 2 ch, so w is 0x10000 and every quotient a shift.
        for (int i = 0; i < 4; ++i) {
            red = _mm256_add_epi32(red, _mm256_srli_epi32(los[i], 16));
            green = _mm256_add_epi32(green, _mm256_and_si256(his[i], m16));
            blue = _mm256_add_epi32(blue, _mm256_srli_epi32(his[i], 16));
        }
        auto colour = [&](__m256i sum) {
            const __m256i q = _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_slli_epi32(sum, 11), _mm256_set1_epi32(0xFFFF)), 16);
            return _mm256_min_epu32(_mm256_slli_epi32(q, 3), full);
        };
        store(_mm256_or_si256(full, _mm256_slli_epi32(colour(red), 16)),
              _mm256_or_si256(colour(green), _mm256_slli_epi32(colour(blue), 16)));
        return;
    }
    for (int i = 0; i < 4; ++i)
        add(los[i], his[i]);
    // floor(aw x 1024 / 0x10000) << 3 and the colours' floor((sum x 1024 +
    // w - 1) / w) << 3 for w = aw >> 2, as Resolve gives them.
    const __m256i alpha = _mm256_min_epu32(_mm256_slli_epi32(_mm256_srli_epi32(aw, 6), 3), full);
    const __m256i w = _mm256_srli_epi32(aw, 2);
    const __m256 wf = _mm256_cvtepi32_ps(w);
    const __m256i wLess1 = _mm256_sub_epi32(w, one);
    auto colour = [&](__m256i sum) {
        const __m256i n = _mm256_add_epi32(_mm256_slli_epi32(sum, 10), wLess1);
        __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), wf));
        const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, w));
        q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(zero, r));
        q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, wLess1));
        return _mm256_min_epu32(_mm256_slli_epi32(q, 3), full);
    };
    const __m256i none = _mm256_cmpeq_epi32(w, zero);
    const __m256i lo =
        _mm256_andnot_si256(none, _mm256_or_si256(alpha, _mm256_slli_epi32(colour(red), 16)));
    const __m256i hi = _mm256_andnot_si256(
        none, _mm256_or_si256(colour(green), _mm256_slli_epi32(colour(blue), 16)));
    store(lo, hi);
}
#else
// Eight boxes of two by two whole pixels side by side, the first at column
// c of rows top and below (the exact halving): the sums of InsideBoxes8 in
// their closed forms, read along the rows. Every box weighs 0x40000, so the
// alpha is a shift; the colours' divisor is 256 times the boxes' alpha
// count (a whole pixel 256, a see-through one its alpha), at most 1024, and
// a reciprocal estimate within one of each quotient is stepped to it by the
// exact remainder.
inline void HalvingBoxes8(const EnginePixel* top, const EnginePixel* below, SInt32 c,
                          EnginePixel* out) {
    const __m256i m255 = _mm256_set1_epi32(0xff), zero = _mm256_setzero_si256();
    const __m256i k65536 = _mm256_set1_epi32(0x10000);
    // The even and the odd pixels of sixteen from p, in order.
    auto split = [](const EnginePixel* p, __m256i& even, __m256i& odd) {
        const __m256 a =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        const __m256 b =
            _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8)));
        even = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
            _MM_SHUFFLE(3, 1, 2, 0));
        odd = _mm256_permute4x64_epi64(
            _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))),
            _MM_SHUFFLE(3, 1, 2, 0));
    };
    __m256i as = zero, aw = zero, red = zero, green = zero, blue = zero;
    // corner: the box's first pixel, whose alpha counts 257 a; whole: the
    // last, whose opaque colours round up.
    // Without 32-bit products: a * 257 and a * 65794 >> 8 are shifts and
    // adds, and the products of channels (below 2^15) are pmaddwd's, whose
    // upper halves are zero here. An opaque pixel weighs e = 0x10000, its
    // colours 257 ch; a see-through one e = 256 a, its colours
    // (257 a ch) >> 8, that is x + (x >> 8) for x = a ch.
    auto add = [&](__m256i p, bool corner, bool whole) {
        const __m256i a = _mm256_and_si256(p, m255);
        const __m256i opaque = _mm256_cmpeq_epi32(a, m255);
        const __m256i a257 = _mm256_add_epi32(_mm256_slli_epi32(a, 8), a);
        const __m256i s = corner ? a257 : _mm256_add_epi32(a257, _mm256_srli_epi32(a, 7));
        as = _mm256_add_epi32(as, _mm256_blendv_epi8(s, k65536, opaque));
        aw = _mm256_add_epi32(aw, _mm256_blendv_epi8(_mm256_slli_epi32(a, 8), k65536, opaque));
        auto channel = [&](__m256i ch) {
            const __m256i x = _mm256_madd_epi16(a, ch);
            __m256i o = _mm256_add_epi32(_mm256_slli_epi32(ch, 8), ch);
            if (whole)
                o = _mm256_add_epi32(o, _mm256_srli_epi32(ch, 7));
            return _mm256_blendv_epi8(_mm256_add_epi32(x, _mm256_srli_epi32(x, 8)), o, opaque);
        };
        red = _mm256_add_epi32(red, channel(_mm256_and_si256(_mm256_srli_epi32(p, 8), m255)));
        green = _mm256_add_epi32(green, channel(_mm256_and_si256(_mm256_srli_epi32(p, 16), m255)));
        blue = _mm256_add_epi32(blue, channel(_mm256_srli_epi32(p, 24)));
    };
    __m256i p00, p01, p10, p11;
    split(top + c, p00, p01);
    split(below + c, p10, p11);
    const __m256i every = _mm256_and_si256(_mm256_and_si256(p00, p01), _mm256_and_si256(p10, p11));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(every, m255), m255)) == -1) {
        // Four whole opaque pixels a box: the weights are 0x40000 and the
        // alpha full, so every quotient is a shift; each colour sums to
        // 257 times the box's channels, and its last pixel rounds up.
        auto colour = [&](int shift) {
            auto ch = [&](__m256i p) {
                return _mm256_and_si256(_mm256_srli_epi32(p, shift), m255);
            };
            const __m256i c11 = ch(p11);
            const __m256i four = _mm256_add_epi32(_mm256_add_epi32(ch(p00), ch(p01)),
                                                  _mm256_add_epi32(ch(p10), c11));
            const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(four, 8), four),
                                                 _mm256_srli_epi32(c11, 7));
            const __m256i q =
                _mm256_srli_epi32(_mm256_add_epi32(Times255(sum), _mm256_set1_epi32(0x3FFFF)), 18);
            return _mm256_slli_epi32(_mm256_min_epu32(q, m255), shift);
        };
        const __m256i pix = _mm256_or_si256(_mm256_or_si256(m255, colour(8)),
                                            _mm256_or_si256(colour(16), colour(24)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pix);
        return;
    }
    add(p00, true, false);
    add(p01, false, false);
    add(p10, false, false);
    add(p11, false, true);
    const __m256i top255 = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
    const __m256i alpha = _mm256_min_epu32(_mm256_srli_epi32(Times255(as), 18), top255);
    const __m256i m = _mm256_srli_epi32(aw, 8);
    const __m256 inverse = _mm256_rcp_ps(_mm256_cvtepi32_ps(m));
    const __m256i awLess1 = _mm256_sub_epi32(aw, one);
    // floor((sum x 255 + aw - 1) / aw) as floor(((sum x 255 + aw - 1) >> 8) / m);
    // q (at most 257 where it counts) and m (at most 1024) multiply in
    // pmaddwd too.
    auto colour = [&](__m256i sum) {
        const __m256i n = _mm256_srli_epi32(_mm256_add_epi32(Times255(sum), awLess1), 8);
        __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), inverse));
        const __m256i r = _mm256_sub_epi32(n, _mm256_madd_epi16(q, m));
        q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(zero, r));
        q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(m, one)));
        return _mm256_min_epu32(q, top255);
    };
    const __m256i none = _mm256_cmpeq_epi32(aw, zero);
    const __m256i pix = _mm256_or_si256(
        _mm256_or_si256(alpha, _mm256_slli_epi32(colour(red), 8)),
        _mm256_or_si256(_mm256_slli_epi32(colour(green), 16), _mm256_slli_epi32(colour(blue), 24)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_andnot_si256(none, pix));
}
#endif

} // namespace avx2
} // namespace scaledresample

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
