// The 8-bit build's over of thirty-two pixels with AVX-512 (F and BW), for
// processors that have it (the caller checks): OverGroup of
// PixelOverSse2Pix32.h on four groups of eight at once, one in each 128-bit
// lane, so every step is the SSE2 step lane by lane; the selects run on
// mask registers. It must give what CompositePixelWithOpacity gives pixel
// by pixel.
#pragma once

#include "PixelOverSse2.h"

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")

ZKT_BEGIN_NAMESPACE

namespace avx512 {

constexpr SInt32 kOverGroup = 32;

struct Channels32 {
    __m512i a, r, g, b;
};

inline Channels32 Transpose(__m512i p01, __m512i p23, __m512i p45, __m512i p67) {
    auto planes = [](__m512i x, __m512i y, __m512i& ar, __m512i& gb) {
        const __m512i t0 = _mm512_unpacklo_epi16(x, y), t1 = _mm512_unpackhi_epi16(x, y);
        ar = _mm512_unpacklo_epi16(t0, t1);
        gb = _mm512_unpackhi_epi16(t0, t1);
    };
    __m512i loAr, loGb, hiAr, hiGb;
    planes(p01, p23, loAr, loGb);
    planes(p45, p67, hiAr, hiGb);
    return {_mm512_unpacklo_epi64(loAr, hiAr), _mm512_unpackhi_epi64(loAr, hiAr),
            _mm512_unpacklo_epi64(loGb, hiGb), _mm512_unpackhi_epi64(loGb, hiGb)};
}

// Two whole-vector loads, transposed lane by lane: lane j holds pixels
// 4j..4j+3, then 16+4j..16+4j+3. StoreThirtyTwo undoes that order, and
// coverage is put in it by kLaneOrder.
inline Channels32 LoadThirtyTwo(const Pix32* p) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i v0 = _mm512_loadu_si512(p), v1 = _mm512_loadu_si512(p + 16);
    return Transpose(_mm512_unpacklo_epi8(v0, zero), _mm512_unpackhi_epi8(v0, zero),
                     _mm512_unpacklo_epi8(v1, zero), _mm512_unpackhi_epi8(v1, zero));
}

inline void StoreThirtyTwo(Pix32* p, const Channels32& c) {
    const __m512i ar0 = _mm512_unpacklo_epi16(c.a, c.r), ar1 = _mm512_unpackhi_epi16(c.a, c.r);
    const __m512i gb0 = _mm512_unpacklo_epi16(c.g, c.b), gb1 = _mm512_unpackhi_epi16(c.g, c.b);
    _mm512_storeu_si512(
        p, _mm512_packus_epi16(_mm512_unpacklo_epi32(ar0, gb0), _mm512_unpackhi_epi32(ar0, gb0)));
    _mm512_storeu_si512(p + 16, _mm512_packus_epi16(_mm512_unpacklo_epi32(ar1, gb1),
                                                    _mm512_unpackhi_epi32(ar1, gb1)));
}

struct LaneOrder {
    alignas(64) UInt16 e[32];
    constexpr LaneOrder() : e() {
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 8; ++i)
                e[8 * j + i] = UInt16(i < 4 ? 4 * j + i : 16 + 4 * j + i - 4);
    }
};
inline constexpr LaneOrder kLaneOrder{};

// sse2::DivideBySum lane by lane, with the rounding term's high half 0.
inline __m512i DivideBySum(__m512i n, __m512i qLow, __m512i qHigh, __m512i rest) {
    const __m512i low = _mm512_mullo_epi16(n, qLow);
    const __mmask32 carry = _mm512_cmplt_epu16_mask(_mm512_add_epi16(low, rest), low);
    __m512i high = _mm512_add_epi16(_mm512_mulhi_epu16(n, qLow), _mm512_mullo_epi16(n, qHigh));
    high = _mm512_mask_add_epi16(high, carry, high, _mm512_set1_epi16(1));
    return _mm512_srli_epi16(high, 7);
}

// floor(2^23 / A) in 16-bit halves and the rounding term (2^23 - q A) 255,
// below 2^16, for sums of 1..255, as avx2::Reciprocals computes them. (A
// sum of 0 comes only with no coverage, whose lanes are replaced.)
inline void Reciprocals(__m512i sum, __m512i& qLow, __m512i& qHigh, __m512i& rest) {
    const __m512i zero = _mm512_setzero_si512(), top = _mm512_set1_epi32(1 << 23);
    const __m512i one = _mm512_set1_epi32(1), low16 = _mm512_set1_epi32(0xFFFF);
    auto quotient = [&](__m512i a, __m512i& q, __m512i& r) {
        q = _mm512_cvttps_epi32(_mm512_div_ps(_mm512_set1_ps(8388608.0f), _mm512_cvtepi32_ps(a)));
        __m512i qa = _mm512_mullo_epi32(q, a);
        const __mmask16 over = _mm512_cmpgt_epi32_mask(qa, top);
        q = _mm512_mask_sub_epi32(q, over, q, one);
        qa = _mm512_mask_sub_epi32(qa, over, qa, a);
        const __m512i e = _mm512_sub_epi32(top, qa);
        r = _mm512_sub_epi32(_mm512_slli_epi32(e, 8), e);
    };
    __m512i qLo, qHi, rLo, rHi;
    quotient(_mm512_unpacklo_epi16(sum, zero), qLo, rLo);
    quotient(_mm512_unpackhi_epi16(sum, zero), qHi, rHi);
    qLow = _mm512_packus_epi32(_mm512_and_si512(qLo, low16), _mm512_and_si512(qHi, low16));
    qHigh = _mm512_packus_epi32(_mm512_srli_epi32(qLo, 16), _mm512_srli_epi32(qHi, 16));
    rest = _mm512_packus_epi32(rLo, rHi);
}

// CompositePixelWithOpacity on thirty-two pixels; coverage already cut to
// 255, or, when null, each source pixel's own alpha. Over destinations all
// opaque the reciprocals are not needed.
inline void OverGroup(Pix32* dst, const Pix32* src, const UInt16* coverage) {
    __m512i a;
    if (coverage != nullptr) {
        a = _mm512_loadu_si512(coverage);
        if (_mm512_test_epi16_mask(a, a) == 0)
            return;
        a = _mm512_permutexvar_epi16(_mm512_load_si512(kLaneOrder.e), a);
    }
    const Channels32 d = LoadThirtyTwo(dst), s = LoadThirtyTwo(src);
    if (coverage == nullptr)
        a = s.a;
    const __m512i full = _mm512_set1_epi16(255);
    const __m512i sr = _mm512_mullo_epi16(s.r, a), sg = _mm512_mullo_epi16(s.g, a),
                  sb = _mm512_mullo_epi16(s.b, a);
    // Opaque: (d * (256 - a) + s * a) >> 8 is d + ((s - d) * a >> 8).
    const __m512i inv = _mm512_sub_epi16(_mm512_set1_epi16(256), a);
    auto blend = [&](__m512i dc, __m512i sa) {
        return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(dc, inv), sa), 8);
    };
    const __mmask32 opaque = _mm512_cmpeq_epi16_mask(d.a, full);
    Channels32 out;
    if (opaque == 0xFFFFFFFFu) {
        out = {full, blend(d.r, sr), blend(d.g, sg), blend(d.b, sb)};
    } else {
        const __m512i k = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(full, a), d.a), 8);
        const __m512i sum = _mm512_add_epi16(a, k);
        __m512i qLow, qHigh, rest;
        Reciprocals(sum, qLow, qHigh, rest);
        auto divide = [&](__m512i sc, __m512i dc) {
            return DivideBySum(_mm512_add_epi16(sc, _mm512_mullo_epi16(k, dc)), qLow, qHigh, rest);
        };
        out = {sum, divide(sr, d.r), divide(sg, d.g), divide(sb, d.b)};
        if (opaque != 0) {
            out.a = _mm512_mask_mov_epi16(out.a, opaque, full);
            out.r = _mm512_mask_mov_epi16(out.r, opaque, blend(d.r, sr));
            out.g = _mm512_mask_mov_epi16(out.g, opaque, blend(d.g, sg));
            out.b = _mm512_mask_mov_epi16(out.b, opaque, blend(d.b, sb));
        }
    }
    // A clear destination takes the source at the coverage, full coverage
    // the source whole, none leaves the destination.
    const __mmask32 clear = _mm512_testn_epi16_mask(d.a, d.a);
    const __mmask32 fullCover = _mm512_cmpeq_epi16_mask(a, full);
    const __mmask32 noCover = _mm512_testn_epi16_mask(a, a);
    const __mmask32 source = clear | fullCover;
    out.a = _mm512_mask_mov_epi16(out.a, clear, a);
    out.r = _mm512_mask_mov_epi16(out.r, source, s.r);
    out.g = _mm512_mask_mov_epi16(out.g, source, s.g);
    out.b = _mm512_mask_mov_epi16(out.b, source, s.b);
    out.a = _mm512_mask_mov_epi16(out.a, fullCover, s.a);
    out = {_mm512_mask_mov_epi16(out.a, noCover, d.a), _mm512_mask_mov_epi16(out.r, noCover, d.r),
           _mm512_mask_mov_epi16(out.g, noCover, d.g), _mm512_mask_mov_epi16(out.b, noCover, d.b)};
    StoreThirtyTwo(dst, out);
}

// OverGroup along the row while whole groups remain; coverage as there,
// counted from the row's start. Returns the pixels done.
inline SInt32 OverRow(Pix32* dst, const Pix32* src, const UInt16* coverage, SInt32 width) {
    SInt32 x = 0;
    for (; x + kOverGroup <= width; x += kOverGroup)
        OverGroup(dst + x, src + x, coverage != nullptr ? coverage + x : nullptr);
    return x;
}

} // namespace avx512

ZKT_END_NAMESPACE

#pragma GCC pop_options

#endif
