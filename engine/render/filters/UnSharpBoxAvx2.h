// The whole-number box kernels of UnSharpBoxKernels.h with AVX2, for
// processors that have it (the caller checks). The 8-bit build resolves
// two pixels a register: a float estimate of each quotient within one of
// the true one, then the exact remainder in 32 bits steps it there. The
// 16-bit build resolves one pixel a register, its quotients in doubles
// (every operand below 2^52), the remainder again deciding.
#pragma once

#include "UnSharpBoxKernels.h"

#if defined(__GNUC__) && defined(__x86_64__)
#define ZKT_UNSHARP_BOX_AVX2 1
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

ZKT_BEGIN_NAMESPACE

namespace unsharpbox {
namespace avx2 {

#if ZKT_IS_16BIT

// The sums of one pixel: alpha, alpha times each colour.
inline __m256i Premultiplied(const EnginePixel* p) {
    const __m256i v = _mm256_cvtepu16_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    const __m256i a = _mm256_permute4x64_epi64(v, 0);
    return _mm256_mul_epu32(_mm256_blend_epi32(v, _mm256_set1_epi64x(1), 0x03), a);
}

inline void PremultiplyRow(const EnginePixel* p, Sum* out, SInt32 m) {
    for (SInt32 j = 0; j < m; ++j)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * j), Premultiplied(p + j));
}

template <bool kAdd, bool kSub>
inline void StepRowOf(Sum* s, const EnginePixel* add, const EnginePixel* sub, SInt32 m) {
    for (SInt32 j = 0; j < m; ++j) {
        __m256i* at = reinterpret_cast<__m256i*>(s + 4 * j);
        __m256i v = _mm256_loadu_si256(at);
        if (kAdd)
            v = _mm256_add_epi64(v, Premultiplied(add + j));
        if (kSub)
            v = _mm256_sub_epi64(v, Premultiplied(sub + j));
        _mm256_storeu_si256(at, v);
    }
}

// Whole numbers below 2^52 as doubles, exactly.
inline __m256d ToDouble(__m256i v) {
    const __m256i bits = _mm256_set1_epi64x(0x4330000000000000LL);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(v, bits)),
                         _mm256_set1_pd(4503599627370496.0));
}

// One pixel from its sums v; t holds the taps.
inline void ResolveOne(__m256i v, __m256i t, EnginePixel* out) {
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
    const __m256i a = _mm256_permute4x64_epi64(v, 0);
    const __m256i base = _mm256_blend_epi32(a, t, 0x03);
    const __m256d n = ToDouble(_mm256_add_epi64(_mm256_add_epi64(v, v), base));
    const __m256d d = ToDouble(_mm256_add_epi64(base, base));
    // The rounded quotient is the true one or one above it.
    __m256d q = _mm256_round_pd(_mm256_div_pd(n, d), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d r = _mm256_sub_pd(n, _mm256_mul_pd(q, d));
    q = _mm256_sub_pd(q, _mm256_and_pd(_mm256_cmp_pd(r, zero, _CMP_LT_OQ), one));
    const __m256d clear = _mm256_castsi256_pd(_mm256_cmpeq_epi64(a, _mm256_setzero_si256()));
    const __m128i c = _mm256_cvttpd_epi32(_mm256_andnot_pd(clear, q));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi32(c, c));
}

inline void ResolveRow(const Sum* s, Sum taps, EnginePixel* out, SInt32 m) {
    const __m256i t = _mm256_set1_epi64x(static_cast<long long>(taps));
    for (SInt32 j = 0; j < m; ++j)
        ResolveOne(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * j)), t, out + j);
}

// StepRowOf, then ResolveRow, pixel by pixel while the sums are at hand.
template <bool kAdd, bool kSub>
inline void StepResolveOf(Sum* s, const EnginePixel* add, const EnginePixel* sub, Sum taps,
                          EnginePixel* out, SInt32 m) {
    const __m256i t = _mm256_set1_epi64x(static_cast<long long>(taps));
    for (SInt32 j = 0; j < m; ++j) {
        __m256i* at = reinterpret_cast<__m256i*>(s + 4 * j);
        __m256i v = _mm256_loadu_si256(at);
        if (kAdd)
            v = _mm256_add_epi64(v, Premultiplied(add + j));
        if (kSub)
            v = _mm256_sub_epi64(v, Premultiplied(sub + j));
        _mm256_storeu_si256(at, v);
        ResolveOne(v, t, out + j);
    }
}

#else

// The sums of two pixels, four lanes each.
inline __m256i Premultiplied(const EnginePixel* p) {
    const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    const __m256i a = _mm256_shuffle_epi32(v, 0);
    // Products of bytes in lanes whose upper words are zero: pmaddwd.
    return _mm256_madd_epi16(_mm256_blend_epi32(v, _mm256_set1_epi32(1), 0x11), a);
}

inline void PremultiplyRow(const EnginePixel* p, Sum* out, SInt32 m) {
    SInt32 j = 0;
    for (; j + 2 <= m; j += 2)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * j), Premultiplied(p + j));
    scalar::PremultiplyRow(p + j, out + 4 * j, m - j);
}

template <bool kAdd, bool kSub>
inline void StepRowOf(Sum* s, const EnginePixel* add, const EnginePixel* sub, SInt32 m) {
    SInt32 j = 0;
    for (; j + 2 <= m; j += 2) {
        __m256i* at = reinterpret_cast<__m256i*>(s + 4 * j);
        __m256i v = _mm256_loadu_si256(at);
        if (kAdd)
            v = _mm256_add_epi32(v, Premultiplied(add + j));
        if (kSub)
            v = _mm256_sub_epi32(v, Premultiplied(sub + j));
        _mm256_storeu_si256(at, v);
    }
    scalar::StepRow(s + 4 * j, kAdd ? add + j : nullptr, kSub ? sub + j : nullptr, m - j);
}

// The channels of two pixels from their sums; t holds the taps. The
// reciprocal's error (below 1.5 x 2^-12) keeps the estimate of a quotient
// of at most 256 within one of it.
inline __m256i Quotients(__m256i v, __m256i t) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_shuffle_epi32(v, 0);
    const __m256i base = _mm256_blend_epi32(a, t, 0x11);
    const __m256i n = _mm256_add_epi32(_mm256_add_epi32(v, v), base);
    const __m256i d = _mm256_add_epi32(base, base);
    __m256i q = _mm256_cvttps_epi32(
        _mm256_mul_ps(_mm256_cvtepi32_ps(n), _mm256_rcp_ps(_mm256_cvtepi32_ps(d))));
    const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, d));
    q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(zero, r));
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(d, _mm256_set1_epi32(1))));
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(a, zero), q);
}

// The pixels of the sums v01 and v23, in order.
inline void ResolveFour(__m256i v01, __m256i v23, __m256i t, EnginePixel* out) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
    // Pixels 0 2 | 1 3 in words, then bytes; put back in order.
    const __m256i w = _mm256_packus_epi32(Quotients(v01, t), Quotients(v23, t));
    const __m256i b = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(w, w), order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(b));
}

inline void ResolveRow(const Sum* s, Sum taps, EnginePixel* out, SInt32 m) {
    const __m256i t = _mm256_set1_epi32(static_cast<int>(taps));
    SInt32 j = 0;
    for (; j + 4 <= m; j += 4)
        ResolveFour(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * j)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * j + 8)), t,
                    out + j);
    scalar::ResolveRow(s + 4 * j, taps, out + j, m - j);
}

// StepRowOf, then ResolveRow, four pixels at a time while the sums are at
// hand.
template <bool kAdd, bool kSub>
inline void StepResolveOf(Sum* s, const EnginePixel* add, const EnginePixel* sub, Sum taps,
                          EnginePixel* out, SInt32 m) {
    const __m256i t = _mm256_set1_epi32(static_cast<int>(taps));
    SInt32 j = 0;
    for (; j + 4 <= m; j += 4) {
        __m256i* at = reinterpret_cast<__m256i*>(s + 4 * j);
        __m256i v01 = _mm256_loadu_si256(at), v23 = _mm256_loadu_si256(at + 1);
        if (kAdd) {
            v01 = _mm256_add_epi32(v01, Premultiplied(add + j));
            v23 = _mm256_add_epi32(v23, Premultiplied(add + j + 2));
        }
        if (kSub) {
            v01 = _mm256_sub_epi32(v01, Premultiplied(sub + j));
            v23 = _mm256_sub_epi32(v23, Premultiplied(sub + j + 2));
        }
        _mm256_storeu_si256(at, v01);
        _mm256_storeu_si256(at + 1, v23);
        ResolveFour(v01, v23, t, out + j);
    }
    scalar::StepRow(s + 4 * j, kAdd ? add + j : nullptr, kSub ? sub + j : nullptr, m - j);
    scalar::ResolveRow(s + 4 * j, taps, out + j, m - j);
}

#endif

// One window's four sums a register.
#if ZKT_IS_16BIT
using Lanes = __m256i;
inline Lanes LoadLanes(const Sum* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void StoreLanes(Sum* p, Lanes v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
inline Lanes AddLanes(Lanes a, Lanes b) {
    return _mm256_add_epi64(a, b);
}
inline Lanes SubLanes(Lanes a, Lanes b) {
    return _mm256_sub_epi64(a, b);
}
inline Lanes NoLanes() {
    return _mm256_setzero_si256();
}
#else
using Lanes = __m128i;
inline Lanes LoadLanes(const Sum* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreLanes(Sum* p, Lanes v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline Lanes AddLanes(Lanes a, Lanes b) {
    return _mm_add_epi32(a, b);
}
inline Lanes SubLanes(Lanes a, Lanes b) {
    return _mm_sub_epi32(a, b);
}
inline Lanes NoLanes() {
    return _mm_setzero_si128();
}
#endif

inline void SlideResolveRow(const Sum* kept, SInt32 from, SInt32 n, SInt32 half, SInt32 first,
                            SInt32 end, EnginePixel* out) {
    auto at = [&](SInt32 x) { return LoadLanes(kept + 4 * (x - from)); };
    SInt32 lo = std::max(first - half, 0), hi = std::min(first + half + 1, n);
    Lanes s = NoLanes();
    for (SInt32 i = lo; i < hi; ++i)
        s = AddLanes(s, at(i));
    // The window of x from that of x - 1, and its pixel one by one.
    auto step = [&](SInt32 x) {
        if (x + half < n)
            s = AddLanes(s, at(hi++));
        if (x - half - 1 >= 0)
            s = SubLanes(s, at(lo++));
    };
    auto one = [&](SInt32 x) {
        alignas(32) Sum v[4];
        StoreLanes(v, s);
        out[x] = scalar::ResolvePixel(v, Sum(hi - lo));
    };
    one(first);
    SInt32 x = first + 1;
    // Windows cut by the line's ends, then the whole ones in a row.
    for (; x < end && (x - half - 1 < 0 || x + half >= n); ++x) {
        step(x);
        one(x);
    }
    const SInt32 inner = std::min(end, n - half);
#if ZKT_IS_16BIT
    const __m256i t = _mm256_set1_epi64x(2 * half + 1);
    for (; x < inner; ++x) {
        s = SubLanes(AddLanes(s, at(hi++)), at(lo++));
        ResolveOne(s, t, out + x);
    }
#else
    const __m256i t = _mm256_set1_epi32(2 * half + 1);
    for (; x + 4 <= inner; x += 4) {
        const Lanes s0 = s = SubLanes(AddLanes(s, at(hi++)), at(lo++));
        const Lanes s1 = s = SubLanes(AddLanes(s, at(hi++)), at(lo++));
        const Lanes s2 = s = SubLanes(AddLanes(s, at(hi++)), at(lo++));
        s = SubLanes(AddLanes(s, at(hi++)), at(lo++));
        ResolveFour(_mm256_set_m128i(s1, s0), _mm256_set_m128i(s, s2), t, out + x);
    }
#endif
    for (; x < end; ++x) {
        step(x);
        one(x);
    }
}

inline void StepRow(Sum* s, const EnginePixel* add, const EnginePixel* sub, SInt32 m) {
    if (add != nullptr && sub != nullptr)
        StepRowOf<true, true>(s, add, sub, m);
    else if (add != nullptr)
        StepRowOf<true, false>(s, add, sub, m);
    else if (sub != nullptr)
        StepRowOf<false, true>(s, add, sub, m);
}

inline void StepResolveRow(Sum* s, const EnginePixel* add, const EnginePixel* sub, Sum taps,
                           EnginePixel* out, SInt32 m) {
    if (add != nullptr && sub != nullptr)
        StepResolveOf<true, true>(s, add, sub, taps, out, m);
    else if (add != nullptr)
        StepResolveOf<true, false>(s, add, sub, taps, out, m);
    else if (sub != nullptr)
        StepResolveOf<false, true>(s, add, sub, taps, out, m);
    else
        ResolveRow(s, taps, out, m);
}

} // namespace avx2
} // namespace unsharpbox

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
