// The colour composite's rows eight pixels at a time with AVX2, for
// processors that have it (the caller checks) and settings that
// VectorRowsFit takes. Each channel sits in a 32-bit lane: every product
// and sum of the scalar rule fits there once the totals stay within full
// scale, and the cases are chosen by masks in the scalar rule's order, so
// the bytes are the scalar rows'. Each returns the pixels it did, whole
// groups only.
#pragma once

#include "ColourCompositeRows.h"
#include "image/PixelLanesAvx2.h"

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

namespace colourcomposite {
namespace avx2 {

constexpr SInt32 kGroup = 8;

using pixellanes::avx2::Channels;
using pixellanes::avx2::Load;
using pixellanes::avx2::Select;
using pixellanes::avx2::Store;

// (opacity x gamma[m]) >> 8 of eight map values.
inline __m256i Opacity(const Settings& k, __m256i m) {
    const __m256i index =
        _mm256_min_epi32(_mm256_max_epi32(m, _mm256_setzero_si256()), _mm256_set1_epi32(kMapFull));
    const __m256i g = _mm256_i32gather_epi32(reinterpret_cast<const int*>(k.gamma), index, 4);
    return _mm256_srli_epi32(_mm256_mullo_epi32(g, _mm256_set1_epi32(int(k.colourOpacity))), 8);
}

inline Channels Tint(const Settings& k) {
    return {_mm256_setzero_si256(), _mm256_set1_epi32(k.tint.red), _mm256_set1_epi32(k.tint.green),
            _mm256_set1_epi32(k.tint.blue)};
}

inline SInt32 ColourRow(const Settings& k, const SInt32* m, EnginePixel* out, SInt32 n) {
    Channels tint = Tint(k);
    SInt32 x = 0;
    for (; x + kGroup <= n; x += kGroup) {
        tint.a = Opacity(k, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + x)));
        Store(out + x, tint);
    }
    return x;
}

#if ZKT_IS_16BIT
using pixellanes::avx2::Divide;
#endif

inline SInt32 SourceRow(const Settings& k, const EnginePixel* s, const SInt32* m, EnginePixel* out,
                        SInt32 n) {
    using channelmath::kFull;
    using channelmath::kShift;
    const __m256i full = _mm256_set1_epi32(kFull);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c = _mm256_set1_epi32(int(k.sourceOpacity));
    const Channels tint = Tint(k);
    SInt32 x = 0;
    for (; x + kGroup <= n; x += kGroup) {
        const Channels p = Load(s + x);
#if ZKT_IS_16BIT
        // Alpha past full scale takes the scalar rule's wide sums.
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(p.a, full)) != 0) {
            colourcomposite::SourceRow(k, s + x, m + x, out + x, kGroup);
            continue;
        }
#endif
        const __m256i mv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + x));
        const __m256i u = _mm256_srli_epi32(_mm256_mullo_epi32(c, p.a), 8);
        const __m256i v = Opacity(k, mv);

        // Both partly there: B = (full - u) v >> shift over the total u + B.
        const __m256i B =
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(full, u), v), kShift);
        const __m256i total = _mm256_add_epi32(u, B);
#if ZKT_IS_16BIT
        const __m256i divisor = _mm256_max_epi32(total, _mm256_set1_epi32(1));
        auto mix = [&](__m256i sc, __m256i cc) {
            return Divide(_mm256_add_epi32(_mm256_mullo_epi32(u, sc), _mm256_mullo_epi32(B, cc)),
                          divisor);
        };
#else
        const __m256i R = _mm256_i32gather_epi32(
            kReciprocals.v, _mm256_min_epi32(total, _mm256_set1_epi32(255)), 4);
        auto mix = [&](__m256i sc, __m256i cc) {
            return _mm256_srli_epi32(
                _mm256_mullo_epi32(
                    _mm256_add_epi32(_mm256_mullo_epi32(u, sc), _mm256_mullo_epi32(B, cc)), R),
                16);
        };
#endif
        Channels r = {total, mix(p.r, tint.r), mix(p.g, tint.g), mix(p.b, tint.b)};

        // An opaque colour: cc + ((sc - cc) u >> shift), alpha full.
        auto over = [&](__m256i sc, __m256i cc) {
            return _mm256_add_epi32(
                cc, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(sc, cc), u), kShift));
        };
        const Channels opaque = {full, over(p.r, tint.r), over(p.g, tint.g), over(p.b, tint.b)};
        r = Select(_mm256_cmpeq_epi32(v, full), opaque, r);
        // No source: the colour.
        r = Select(_mm256_cmpeq_epi32(u, zero), Channels{v, tint.r, tint.g, tint.b}, r);
        // No colour: the source at its opacity.
        r = Select(_mm256_cmpeq_epi32(mv, zero), Channels{u, p.r, p.g, p.b}, r);
        // An opaque source.
        r = Select(_mm256_cmpeq_epi32(u, full), p, r);
        Store(out + x, r);
    }
    return x;
}

} // namespace avx2
} // namespace colourcomposite

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
