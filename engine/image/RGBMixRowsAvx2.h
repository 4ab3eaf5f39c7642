// The whole-image mixer's in-front row by the VKF rule (RGBMix::
// MixPixelInFrontVKF over the top layer's alpha at the red mix) eight
// pixels at a time with AVX2, for processors that have it (the caller
// checks). Every case of the rule is worked in 32-bit lanes and chosen by
// masks in the rule's order; the over's division is the reciprocal table at
// 8 bits and the exact division at 16, the blend's (a - beta) 256 / a a
// float quotient cut to an integer (below 2^24 over at most 2^15, so the
// cut is the floor). Groups whose channels pass full scale (16 bits) go the
// scalar way, so the bytes are the scalar rule's.
#pragma once

#include "PixelLanesAvx2.h"
#include "foundation/ChannelMath.h"
#include "foundation/OverReciprocals.h"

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

namespace rgbmixrows {
namespace avx2 {

using pixellanes::avx2::Channels;
using pixellanes::avx2::Load;
using pixellanes::avx2::Select;
using pixellanes::avx2::Store;

// Whether the row takes this opacity (the red mix, on the 256 scale).
inline bool Takes(SInt32 opacity) {
    return opacity >= 0 && opacity <= 256;
}

// out[i] for i in 0 .. n - 1 from the bottom, top and working rows (out may
// be the bottom row); returns the pixels it did, whole groups only.
inline SInt32 InFrontVKF(const EnginePixel* bottom, const EnginePixel* top, const EnginePixel* work,
                         SInt32 opacity, EnginePixel* out, SInt32 n) {
    using channelmath::kFull;
    using channelmath::kShift;
    const __m256i full = _mm256_set1_epi32(kFull);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mix = _mm256_set1_epi32(opacity);
    SInt32 x = 0;
    for (; x + 8 <= n; x += 8) {
        const Channels b = Load(bottom + x), f0 = Load(top + x), v = Load(work + x);
#if ZKT_IS_16BIT
        // Channels past full scale take the scalar rule's wider sums.
        auto past = [&](const Channels& c) {
            return _mm256_or_si256(
                _mm256_or_si256(_mm256_cmpgt_epi32(c.r, full), _mm256_cmpgt_epi32(c.g, full)),
                _mm256_or_si256(_mm256_cmpgt_epi32(c.b, full), _mm256_cmpgt_epi32(c.a, full)));
        };
        if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(past(b), past(f0)), past(v))) != 0)
            break;
#endif
        const __m256i a = _mm256_srli_epi32(_mm256_mullo_epi32(f0.a, mix), 8);
        const __m256i beta = b.a;

        // Both partly there: each of the working and the top pixel at a over
        // the bottom, k = (full - a) beta >> shift, total t = a + k.
        const __m256i k =
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(full, a), beta), kShift);
        const __m256i t = _mm256_max_epi32(_mm256_add_epi32(a, k), _mm256_set1_epi32(1));
#if ZKT_IS_16BIT
        auto over = [&](__m256i fc, __m256i bc) {
            return pixellanes::avx2::Divide(
                _mm256_add_epi32(_mm256_mullo_epi32(fc, a), _mm256_mullo_epi32(bc, k)), t);
        };
#else
        const __m256i q = _mm256_i32gather_epi32(channelmath::kReciprocals.v,
                                                 _mm256_min_epi32(t, _mm256_set1_epi32(255)), 4);
        auto over = [&](__m256i fc, __m256i bc) {
            return _mm256_srli_epi32(
                _mm256_mullo_epi32(
                    _mm256_add_epi32(_mm256_mullo_epi32(fc, a), _mm256_mullo_epi32(bc, k)), q),
                16);
        };
#endif
        const __m256i opaqueTop = _mm256_cmpeq_epi32(a, full);
        // An opaque top lays its pixel as it is.
        const Channels p = {zero, Select(opaqueTop, v.r, over(v.r, b.r)),
                            Select(opaqueTop, v.g, over(v.g, b.g)),
                            Select(opaqueTop, v.b, over(v.b, b.b))};
        const Channels qf = {zero, Select(opaqueTop, f0.r, over(f0.r, b.r)),
                             Select(opaqueTop, f0.g, over(f0.g, b.g)),
                             Select(opaqueTop, f0.b, over(f0.b, b.b))};
        // Where beta < a, toward the top's own over by (a - beta) 256 / a.
        const __m256i r = _mm256_cvttps_epi32(
            _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_slli_epi32(_mm256_sub_epi32(a, beta), 8)),
                          _mm256_cvtepi32_ps(_mm256_max_epi32(a, _mm256_set1_epi32(1)))));
        auto toward = [&](__m256i pc, __m256i qc) {
            return _mm256_add_epi32(
                pc, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(qc, pc), r), 8));
        };
        const __m256i below = _mm256_cmpgt_epi32(a, beta);
#if ZKT_IS_16BIT
        const __m256i screen = _mm256_sub_epi32(
            full,
            _mm256_srli_epi32(
                _mm256_mullo_epi32(_mm256_sub_epi32(full, beta), _mm256_sub_epi32(full, a)), 15));
#else
        const __m256i screen = _mm256_sub_epi32(
            full,
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(full, a),
                                                                    _mm256_sub_epi32(full, beta)),
                                                 _mm256_set1_epi32(int(kDiv255Factor))),
                              kDiv255Shift));
#endif
        Channels o = {Select(opaqueTop, full, screen), Select(below, toward(p.r, qf.r), p.r),
                      Select(below, toward(p.g, qf.g), p.g), Select(below, toward(p.b, qf.b), p.b)};

        // An opaque bottom: the working pixel over it by a, alpha full; both
        // opaque, the working pixel itself.
        auto onto = [&](__m256i vc, __m256i bc) {
            return _mm256_add_epi32(
                bc, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(vc, bc), a), kShift));
        };
        const Channels opaqueBottom = {full, onto(v.r, b.r), onto(v.g, b.g), onto(v.b, b.b)};
        const __m256i fullBottom = _mm256_cmpeq_epi32(beta, full);
        o = Select(fullBottom, Select(opaqueTop, v, opaqueBottom), o);
        // No top: the bottom; no bottom: the top at a.
        o = Select(_mm256_cmpeq_epi32(a, zero), b, o);
        o = Select(_mm256_cmpeq_epi32(beta, zero), Channels{a, f0.r, f0.g, f0.b}, o);
        Store(out + x, o);
    }
    return x;
}

} // namespace avx2
} // namespace rgbmixrows

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
