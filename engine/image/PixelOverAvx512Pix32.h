// The 8-bit build's over of thirty-two pixels with AVX-512 (F and BW), for
// processors that have it (the caller checks). Pixels stay in their 32-bit
// lanes, split into alpha-green and red-blue words, so no transposes are
// needed; the division by the alpha sum is a multiply by a per-sum
// multiplier looked up with word permutes, and the selects run on mask
// registers. It must give what CompositePixelWithOpacity gives pixel by
// pixel.
#pragma once

#include "PixelOverSse2.h"

#if defined(__GNUC__) && defined(__x86_64__) && !ZKT_IS_16BIT
#include <immintrin.h>

// Clang reads the target as a function attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
#endif
// GCC 12's own intrinsics start some results from undefined registers and
// then warn about them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

ZKT_BEGIN_NAMESPACE

namespace avx512 {

constexpr SInt32 kOverGroup = 32;

// For each alpha sum t, ((n + (n < below)) * multiplier) >> (16 + floor(log2
// t)) equals the scalar over's (n * q + r) >> 23 for every n up to 255 t,
// the most a channel's weighted sum reaches: the bound carries the
// reciprocal's rounding term. Found by search around 2^(16 + shift) / t; a
// sum of 0 comes only with no coverage, whose lanes are replaced.
struct OverDivisor {
    UInt16 multiplier, below;
};
inline constexpr OverDivisor kOverDivisors[256] = {
    {0, 0},         {65530, 65535}, {65530, 65535}, {43691, 0},     {65530, 65535}, {52429, 0},
    {43691, 0},     {37450, 0},     {65530, 65535}, {58255, 0},     {52429, 0},     {47663, 0},
    {43691, 0},     {40330, 0},     {37450, 0},     {34953, 0},     {65530, 65535}, {61681, 0},
    {58255, 0},     {55189, 0},     {52429, 0},     {49933, 0},     {47663, 0},     {45591, 0},
    {43691, 0},     {41944, 0},     {40330, 0},     {38837, 0},     {37450, 0},     {36158, 0},
    {34953, 0},     {33826, 0},     {65530, 65535}, {63551, 0},     {61681, 0},     {59919, 0},
    {58255, 0},     {56680, 0},     {55189, 0},     {53774, 0},     {52429, 0},     {51151, 0},
    {49933, 0},     {48771, 0},     {47663, 0},     {46604, 0},     {45591, 0},     {44621, 0},
    {43691, 0},     {42800, 0},     {41944, 0},     {41121, 0},     {40330, 0},     {39569, 0},
    {38837, 0},     {38131, 0},     {37450, 0},     {36793, 0},     {36158, 0},     {35545, 0},
    {34953, 0},     {34380, 0},     {33826, 0},     {33289, 0},     {65532, 65535}, {64528, 0},
    {63551, 0},     {62602, 0},     {61681, 0},     {60788, 0},     {59919, 0},     {59075, 0},
    {58255, 0},     {57457, 0},     {56680, 0},     {55925, 0},     {55189, 0},     {54472, 0},
    {53774, 0},     {53093, 0},     {52429, 0},     {51782, 0},     {51151, 0},     {50534, 0},
    {49933, 0},     {49345, 0},     {48771, 0},     {48211, 0},     {47663, 0},     {47128, 0},
    {46604, 0},     {46092, 0},     {45591, 0},     {45101, 0},     {44621, 0},     {44151, 0},
    {43691, 0},     {43241, 0},     {42800, 0},     {42367, 0},     {41944, 0},     {41528, 0},
    {41121, 0},     {40722, 0},     {40330, 0},     {39946, 0},     {39569, 0},     {39200, 0},
    {38837, 0},     {38480, 0},     {38131, 0},     {37787, 0},     {37450, 0},     {37118, 0},
    {36793, 0},     {36473, 0},     {36158, 0},     {35849, 0},     {35545, 0},     {35247, 0},
    {34953, 0},     {34664, 0},     {34380, 0},     {34101, 0},     {33826, 0},     {33555, 0},
    {33289, 0},     {33027, 0},     {65534, 65535}, {65028, 0},     {64528, 0},     {64036, 0},
    {63551, 0},     {63073, 0},     {62602, 0},     {62138, 0},     {61681, 0},     {61231, 0},
    {60788, 0},     {60350, 0},     {59919, 0},     {59494, 0},     {59075, 0},     {58662, 0},
    {58255, 0},     {57853, 0},     {57457, 0},     {57066, 0},     {56680, 0},     {56300, 0},
    {55925, 0},     {55554, 0},     {55189, 0},     {54828, 0},     {54472, 0},     {54121, 0},
    {53774, 0},     {53431, 0},     {53093, 0},     {52759, 0},     {52429, 0},     {52104, 0},
    {51782, 0},     {51464, 0},     {51151, 0},     {50841, 0},     {50534, 0},     {50232, 0},
    {49933, 0},     {49637, 0},     {49345, 0},     {49057, 0},     {48771, 0},     {48490, 0},
    {48211, 0},     {47935, 0},     {47663, 0},     {47394, 0},     {47128, 0},     {46864, 0},
    {46604, 0},     {46346, 0},     {46092, 0},     {45840, 0},     {45591, 0},     {45344, 0},
    {45100, 65535}, {44859, 0},     {44621, 0},     {44385, 0},     {44151, 0},     {43920, 0},
    {43691, 0},     {43465, 0},     {43241, 0},     {43019, 0},     {42799, 65535}, {42582, 0},
    {42367, 0},     {42154, 0},     {41943, 65535}, {41735, 0},     {41528, 0},     {41323, 65535},
    {41121, 0},     {40920, 65535}, {40722, 0},     {40525, 0},     {40330, 5200},  {40137, 7524},
    {39946, 420},   {39757, 0},     {39569, 10176}, {39383, 65535}, {39199, 65535}, {39017, 4730},
    {38836, 65535}, {38657, 65535}, {38480, 10464}, {38304, 65535}, {38130, 65535}, {37958, 0},
    {37787, 0},     {37617, 65535}, {37449, 65535}, {37283, 4275},  {37118, 7006},  {36954, 65535},
    {36792, 65535}, {36632, 0},     {36472, 65535}, {36314, 65535}, {36158, 13456}, {36003, 233},
    {35849, 11934}, {35696, 65535}, {35545, 22656}, {35395, 23937}, {35246, 65535}, {35099, 15774},
    {34953, 0},     {34808, 0},     {34664, 9922},  {34521, 65535}, {34380, 0},     {34239, 65535},
    {34100, 65535}, {33962, 28158}, {33825, 65535}, {33689, 65535}, {33554, 65535}, {33421, 19327},
    {33288, 65535}, {33157, 4554},  {33026, 65535}, {32897, 0},
};

// The multipliers and bounds as word tables, four vectors of 64 entries
// each, for the permutes.
struct OverDivisorTables {
    alignas(64) UInt16 multiplier[256];
    alignas(64) UInt16 below[256];
    constexpr OverDivisorTables() : multiplier(), below() {
        for (int t = 0; t < 256; ++t) {
            multiplier[t] = kOverDivisors[t].multiplier;
            below[t] = kOverDivisors[t].below;
        }
    }
};
inline constexpr OverDivisorTables kOverDivisorTables{};

// table[index] for 32 word indices below 256.
inline __m512i Lookup(const UInt16* table, __m512i index) {
    auto part = [&](int i) {
        return _mm512_permutex2var_epi16(_mm512_load_si512(table + 64 * i), index,
                                         _mm512_load_si512(table + 64 * i + 32));
    };
    const __mmask32 bit6 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(64));
    const __mmask32 bit7 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(128));
    const __m512i low = _mm512_mask_mov_epi16(part(0), bit6, part(1));
    const __m512i high = _mm512_mask_mov_epi16(part(2), bit6, part(3));
    return _mm512_mask_mov_epi16(low, bit7, high);
}

// Byte picks of pshufb, the same in every 128-bit lane: byte 4i of each
// 32-bit lane i into both of its words.
inline __m512i AlphaBoth() {
    const char z = char(0x80);
    return _mm512_broadcast_i32x4(_mm_setr_epi8(0, z, 0, z, 4, z, 4, z, 8, z, 8, z, 12, z, 12, z));
}

// Sixteen pixels split for the over; a holds each pixel's coverage
// (0..255) in both of its words, k and sum likewise.
struct Sixteen {
    __m512i dv, sv, a, sAg, sRb, dAg, dRb, saAg, saRb, k, sum;
    __mmask16 noCover, fullCover, clear, opaque;
};

inline Sixteen Split(__m512i dv, __m512i sv, __m512i a) {
    const __m512i lowBytes = _mm512_set1_epi32(0x00FF00FF), alphaByte = _mm512_set1_epi32(0xFF);
    Sixteen p;
    p.dv = dv;
    p.sv = sv;
    p.a = a;
    p.noCover = _mm512_testn_epi32_mask(a, a);
    p.fullCover = _mm512_cmpeq_epi32_mask(a, lowBytes);
    const __m512i da = _mm512_and_si512(dv, alphaByte);
    p.clear = _mm512_testn_epi32_mask(da, da);
    p.opaque = _mm512_cmpeq_epi32_mask(da, alphaByte);
    p.sAg = _mm512_and_si512(sv, lowBytes);
    p.sRb = _mm512_srli_epi16(sv, 8);
    p.dAg = _mm512_and_si512(dv, lowBytes);
    p.dRb = _mm512_srli_epi16(dv, 8);
    p.saAg = _mm512_mullo_epi16(p.sAg, a);
    p.saRb = _mm512_mullo_epi16(p.sRb, a);
    // k = (255 - a) * D.alpha >> 8 and the sum A = a + k.
    const __m512i daBoth = _mm512_shuffle_epi8(dv, AlphaBoth());
    p.k = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(_mm512_set1_epi16(255), a), daBoth),
                            8);
    p.sum = _mm512_add_epi16(a, p.k);
    return p;
}

// Opaque: (d * (256 - a) + s * a) >> 8, alpha left full.
inline __m512i Blend(const Sixteen& p) {
    const __m512i inv = _mm512_sub_epi16(_mm512_set1_epi16(256), p.a);
    const __m512i ag =
        _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(p.dAg, inv), p.saAg), 8);
    const __m512i rb =
        _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(p.dRb, inv), p.saRb), 8);
    return _mm512_or_si512(_mm512_or_si512(ag, _mm512_slli_epi16(rb, 8)), _mm512_set1_epi32(0xFF));
}

// The general over: each channel's a * S + k * D divided by the sum, whose
// multiplier and bound are in both words of each pixel.
inline __m512i General(const Sixteen& p, __m512i multiplier, __m512i below) {
    // floor(log2 A) from the exponent of A as a float, in both words.
    const __m512i t = _mm512_and_si512(p.sum, _mm512_set1_epi32(0xFFFF));
    const __m512i log2 = _mm512_sub_epi32(
        _mm512_srli_epi32(_mm512_castps_si512(_mm512_cvtepi32_ps(t)), 23), _mm512_set1_epi32(127));
    const __m512i shift = _mm512_or_si512(log2, _mm512_slli_epi32(log2, 16));
    const __m512i one = _mm512_set1_epi16(1);
    auto divide = [&](__m512i n) {
        n = _mm512_mask_add_epi16(n, _mm512_cmplt_epu16_mask(n, below), n, one);
        return _mm512_srlv_epi16(_mm512_mulhi_epu16(n, multiplier), shift);
    };
    const __m512i ag = divide(_mm512_add_epi16(p.saAg, _mm512_mullo_epi16(p.k, p.dAg)));
    const __m512i rb = divide(_mm512_add_epi16(p.saRb, _mm512_mullo_epi16(p.k, p.dRb)));
    // The alpha word takes the sum.
    return _mm512_or_si512(_mm512_mask_mov_epi16(ag, 0x55555555u, p.sum), _mm512_slli_epi16(rb, 8));
}

// A clear destination takes the source at the coverage, full coverage the
// source whole, none leaves the destination.
inline __m512i Finish(const Sixteen& p, __m512i out) {
    out =
        _mm512_mask_mov_epi32(out, p.clear, _mm512_mask_mov_epi8(p.sv, 0x1111111111111111ull, p.a));
    out = _mm512_mask_mov_epi32(out, p.fullCover, p.sv);
    return _mm512_mask_mov_epi32(out, p.noCover, p.dv);
}

// Each pixel's coverage of sixteen, in both of its words.
inline __m512i CoverageBoth(const UInt16* coverage) {
    const __m512i c =
        _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage)));
    return _mm512_or_si512(c, _mm512_slli_epi32(c, 16));
}

// CompositePixelWithOpacity on thirty-two pixels; coverage already cut to
// 255, or, when null, each source pixel's own alpha. Over destinations all
// opaque the divisors are not needed.
inline void OverGroup(Pix32* dst, const Pix32* src, const UInt16* coverage) {
    __m512i a0, a1;
    if (coverage != nullptr) {
        const __m512i all = _mm512_loadu_si512(coverage);
        if (_mm512_test_epi16_mask(all, all) == 0)
            return;
        a0 = CoverageBoth(coverage);
        a1 = CoverageBoth(coverage + 16);
    }
    const __m512i s0 = _mm512_loadu_si512(src), s1 = _mm512_loadu_si512(src + 16);
    if (coverage == nullptr) {
        a0 = _mm512_shuffle_epi8(s0, AlphaBoth());
        a1 = _mm512_shuffle_epi8(s1, AlphaBoth());
    }
    const Sixteen p0 = Split(_mm512_loadu_si512(dst), s0, a0);
    const Sixteen p1 = Split(_mm512_loadu_si512(dst + 16), s1, a1);
    __m512i out0, out1;
    if ((p0.opaque & p1.opaque) == 0xFFFF) {
        out0 = Blend(p0);
        out1 = Blend(p1);
    } else {
        // The sums of both halves in one vector of words for the lookups,
        // lane by lane; unpacking a result with itself puts each pixel's
        // entry back in both of its words.
        const __m512i low16 = _mm512_set1_epi32(0xFFFF);
        const __m512i index =
            _mm512_packus_epi32(_mm512_and_si512(p0.sum, low16), _mm512_and_si512(p1.sum, low16));
        const __m512i m = Lookup(kOverDivisorTables.multiplier, index);
        const __m512i b = Lookup(kOverDivisorTables.below, index);
        out0 = General(p0, _mm512_unpacklo_epi16(m, m), _mm512_unpacklo_epi16(b, b));
        out1 = General(p1, _mm512_unpackhi_epi16(m, m), _mm512_unpackhi_epi16(b, b));
        if (p0.opaque != 0)
            out0 = _mm512_mask_mov_epi32(out0, p0.opaque, Blend(p0));
        if (p1.opaque != 0)
            out1 = _mm512_mask_mov_epi32(out1, p1.opaque, Blend(p1));
    }
    _mm512_storeu_si512(dst, Finish(p0, out0));
    _mm512_storeu_si512(dst + 16, Finish(p1, out1));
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

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
