// BlendRows and UnitBoxRow of FootprintKernels.h with AVX2, for processors
// that have it (the caller checks). Every product and sum is the scalar one
// in lanes wide enough for it, so the bytes are the same.
#pragma once

#include "FootprintKernels.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// Clang reads the target as a function attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

ZKT_BEGIN_NAMESPACE

namespace footprint {
namespace avx2 {

inline void BlendRows(const EnginePixel* top, const EnginePixel* bottom, UInt32 tf, UInt32 bf,
                      Blend* out, SInt32 n) {
    SInt32 c = 0;
#if ZKT_IS_16BIT
    // Two pixels at a time, in 32-bit lanes.
    const __m256i wt = _mm256_set1_epi32(int(tf)), wb = _mm256_set1_epi32(int(bf));
    for (; c + 2 <= n; c += 2) {
        const __m256i t =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c)));
        const __m256i b =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + c)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * c),
                            _mm256_add_epi32(_mm256_mullo_epi32(t, wt), _mm256_mullo_epi32(b, wb)));
    }
#else
    // Four pixels at a time in 16-bit lanes: each product and their sum
    // stay below 2^16.
    const __m256i wt = _mm256_set1_epi16(short(tf)), wb = _mm256_set1_epi16(short(bf));
    for (; c + 4 <= n; c += 4) {
        const __m256i t =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c)));
        const __m256i b =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + c)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * c),
                            _mm256_add_epi16(_mm256_mullo_epi16(t, wt), _mm256_mullo_epi16(b, wb)));
    }
#endif
    footprint::BlendRows(top + c, bottom + c, tf, bf, out + 4 * c, n - c);
}

// UnitAverage of the four channel sums of two pixels, [a | b].
inline __m256i Averages(__m256i s) {
#if ZKT_IS_16BIT
    const __m256i q = _mm256_srli_epi32(_mm256_add_epi32(s, _mm256_set1_epi32(0x8000)), 16);
    return _mm256_min_epu32(q, _mm256_set1_epi32(0x8000));
#else
    const __m256i t =
        _mm256_mullo_epi32(_mm256_srli_epi32(s, 6), _mm256_set1_epi32(int(kUnitReciprocal)));
    const __m256i q =
        _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_set1_epi32(int(kUnitRemainder))), 23);
    return _mm256_min_epu32(q, _mm256_set1_epi32(255));
#endif
}

inline __m256i Pair(const Blend* a, const Blend* b) {
#if ZKT_IS_16BIT
    (void)b;
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
#else
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
#endif
}

#if ZKT_IS_16BIT
// The sums of one box, [lf v0 | rf v1], from its weights [lf x4 | rf x4].
inline __m256i BoxHalves(const Blend* v, __m256i weights) {
    return _mm256_mullo_epi32(Pair(v, nullptr), weights);
}

// [sums of a | sums of b] from the halves of a and b.
inline __m256i JoinHalves(__m256i a, __m256i b) {
    return _mm256_add_epi32(_mm256_permute2x128_si256(a, b, 0x20),
                            _mm256_permute2x128_si256(a, b, 0x31));
}
#else
// [sums of a | sums of b] from the blends [a's v0 v1 | b's v0 v1] and the
// weights [a's lf x4 rf x4 | b's], products in 32 bits.
inline __m256i PairSums(__m256i v, __m256i weights) {
    const __m256i lo = _mm256_mullo_epi16(v, weights), hi = _mm256_mulhi_epu16(v, weights);
    return _mm256_add_epi32(_mm256_unpacklo_epi16(lo, hi), _mm256_unpackhi_epi16(lo, hi));
}
#endif

inline void UnitBoxRow(const Blend* blends, const SInt32* columns, SInt32 base, EnginePixel* out,
                       SInt32 n) {
    SInt32 j = 0;
    for (; j + 4 <= n; j += 4) {
        const SInt32* h = columns + j;
        const __m128i hv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
        const __m128i rf = _mm_and_si128(hv, _mm_set1_epi32(0xff));
        const __m128i lf = _mm_sub_epi32(_mm_set1_epi32(256), rf);
        const Blend* v0 = blends + 4 * ((h[0] >> 8) - base);
        const Blend* v1 = blends + 4 * ((h[1] >> 8) - base);
        const Blend* v2 = blends + 4 * ((h[2] >> 8) - base);
        const Blend* v3 = blends + 4 * ((h[3] >> 8) - base);
#if ZKT_IS_16BIT
        // [lf0 .. lf3 | rf0 .. rf3], spread per box.
        const __m256i w = _mm256_set_m128i(rf, lf);
        auto spread = [&](int k) {
            return _mm256_permutevar8x32_epi32(
                w, _mm256_setr_epi32(k, k, k, k, k + 4, k + 4, k + 4, k + 4));
        };
        const __m256i ab = Averages(JoinHalves(BoxHalves(v0, spread(0)), BoxHalves(v1, spread(1))));
        const __m256i cd = Averages(JoinHalves(BoxHalves(v2, spread(2)), BoxHalves(v3, spread(3))));
        // Lanes [a c | b d] as 16-bit channels.
        const __m256i words = _mm256_packus_epi32(ab, cd);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            _mm256_permute4x64_epi64(words, 0xd8));
#else
        // [lf0 .. lf3 rf0 .. rf3] as 16-bit words in both lanes, spread per box.
        const __m256i w = _mm256_broadcastsi128_si256(_mm_packus_epi32(lf, rf));
        const __m256i spreadAB =
            _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 2, 3, 2, 3, 2, 3, 2, 3,
                             10, 11, 10, 11, 10, 11, 10, 11);
        const __m256i spreadCD =
            _mm256_setr_epi8(4, 5, 4, 5, 4, 5, 4, 5, 12, 13, 12, 13, 12, 13, 12, 13, 6, 7, 6, 7, 6,
                             7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
        const __m256i ab = Averages(PairSums(Pair(v0, v1), _mm256_shuffle_epi8(w, spreadAB)));
        const __m256i cd = Averages(PairSums(Pair(v2, v3), _mm256_shuffle_epi8(w, spreadCD)));
        // Lanes [a c | b d] as 16-bit, then 8-bit channels.
        const __m256i words = _mm256_packus_epi32(ab, cd);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m256i ordered =
            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_castsi256_si128(ordered));
#endif
    }
    footprint::UnitBoxRow(blends, columns + j, base, out + j, n - j);
}

// UnitBoxRowHalfStep: from the first box that starts in a column's first
// half, each pair of boxes shares columns c and c + 1 with the weights
// (256 - f, f) and (128 - f, 128 + f), f = h0 & 127, so two boxes come from
// the blends of c and c + 1 and the next two from those of c + 1 and c + 2.
// Sums stay below 2^32, as in the scalar form.
inline void UnitBoxRowHalfStep(const Blend* blends, SInt32 h0, SInt32 base, EnginePixel* out,
                               SInt32 n) {
    SInt32 j = 0;
    if (n > 0 && (h0 & 128) != 0) {
        footprint::UnitBox(blends, h0, base, out[0]);
        j = 1;
    }
    const UInt32 f = UInt32(h0 & 127);
    const __m256i wA0 = _mm256_set1_epi32(int(256 - f)), wA1 = _mm256_set1_epi32(int(f));
    const __m256i wB0 = _mm256_set1_epi32(int(128 - f)), wB1 = _mm256_set1_epi32(int(128 + f));
    // The sums of boxes [A of c | A of c + 1] and [B of c | B of c + 1]
    // from the blends [c | c + 1] and [c + 1 | c + 2].
    auto sums = [&](__m256i v0, __m256i v1, __m256i& a, __m256i& b) {
        if (f == 0) {
            a = _mm256_slli_epi32(v0, 8);
            b = _mm256_slli_epi32(_mm256_add_epi32(v0, v1), 7);
        } else {
            a = _mm256_add_epi32(_mm256_mullo_epi32(v0, wA0), _mm256_mullo_epi32(v1, wA1));
            b = _mm256_add_epi32(_mm256_mullo_epi32(v0, wB0), _mm256_mullo_epi32(v1, wB1));
        }
    };
    auto at = [&](SInt32 k) { return blends + 4 * (((h0 + 128 * k) >> 8) - base); };
#if ZKT_IS_16BIT
    for (; j + 4 <= n; j += 4) {
        const Blend* v = at(j);
        __m256i a, b;
        sums(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)),
             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 4)), a, b);
        // Lanes [A B of c | A B of c + 1]: the boxes in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            _mm256_packus_epi32(Averages(a), Averages(b)));
    }
#else
    auto words = [&](const Blend* v) {
        __m256i a, b;
        sums(_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))),
             _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 4))), a, b);
        return _mm256_packus_epi32(Averages(a), Averages(b));
    };
    for (; j + 8 <= n; j += 8) {
        // Lanes [boxes 0 1 4 5 | 2 3 6 7] as bytes, then in order.
        const __m256i bytes = _mm256_packus_epi16(words(at(j)), words(at(j + 4)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                            _mm256_permute4x64_epi64(bytes, 0xd8));
    }
#endif
    for (; j < n; ++j)
        footprint::UnitBox(blends, h0 + 128 * j, base, out[j]);
}

} // namespace avx2
} // namespace footprint

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
