// IntegerRow of ChannelTriangleBlurKernels.h on four rows at once with
// AVX2, for processors that have it (the caller checks): one 64-bit lane
// per row, every sum and product the scalar one (modulo 2^64, as the
// scalar's never overflow), and shifts that keep the sign. The rows come
// interleaved, value i of row k at e[4 i + k], and the outputs go out the
// same way, value x of row k at out[x * stride + k]: four rows' values for
// one column are neighbours there, so a transposed pass stores them
// straight into its destination rows.
#pragma once

#include "ChannelTriangleBlurKernels.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>

#pragma GCC push_options
#pragma GCC target("avx2")

ZKT_BEGIN_NAMESPACE

namespace triangleblur {
namespace avx2 {

// x >> 30 on signed 64-bit lanes.
inline __m256i ShiftRight30(__m256i x) {
    const __m256i negative = _mm256_cmpgt_epi64(_mm256_setzero_si256(), x);
    return _mm256_or_si256(_mm256_srli_epi64(x, 30), _mm256_slli_epi64(negative, 34));
}

// Mul30 of 64-bit lanes p and a q of 0 .. 2^31 - 1 in every lane.
inline __m256i Mul30(__m256i p, __m256i q) {
    const __m256i low = _mm256_mul_epu32(p, q);
    const __m256i high = _mm256_mul_epi32(_mm256_srli_epi64(p, 32), q);
    const __m256i product = _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
    return ShiftRight30(_mm256_add_epi64(product, _mm256_set1_epi64x(int64_t(1) << 29)));
}

inline __m256i Load4(const SInt32* e) {
    return _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e)));
}

// ef has room for 4 (width + 3n + 1) products, ef[4 i + k] for
// -(2n + 1) <= i <= width - 1 + n, as e.
inline void IntegerRows4(const SInt32* e, int64_t* ef, SInt32 width, SInt32 n, int64_t fFixed,
                         int64_t invD, SInt32 lo, SInt32 hi, SInt32* out, ptrdiff_t stride) {
    alignas(32) int64_t f0[4], right0[4], left0[4], t0[4];
    for (int k = 0; k < 4; ++k) {
        const int64_t s0 = e[k];
        f0[k] = triangleblur::Mul30(s0, fFixed);
        right0[k] = int64_t(n + 1) * s0;
        left0[k] = int64_t(n) * s0;
        t0[k] = int64_t(n + 1) * (n + 1) * s0 - int64_t(2 * n + 1) * f0[k];
    }
    for (SInt32 i = -(2 * n + 1); i < 0; ++i)
        std::copy(f0, f0 + 4, ef + 4 * ptrdiff_t(i));
    __m256i right = _mm256_load_si256(reinterpret_cast<const __m256i*>(right0));
    __m256i left = _mm256_load_si256(reinterpret_cast<const __m256i*>(left0));
    __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(t0));
    const __m256i f = _mm256_set1_epi64x(fFixed), inverse = _mm256_set1_epi64x(invD);
    const __m256i low = _mm256_set1_epi64x(lo), high = _mm256_set1_epi64x(hi);
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    auto step = [&](SInt32 x) {
        const __m256i a = Load4(e + 4 * ptrdiff_t(x + n));
        const __m256i fa = Mul30(a, f);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ef + 4 * ptrdiff_t(x + n)), fa);
        const __m256i b = Load4(e + 4 * ptrdiff_t(x - 1));
        const __m256i c = Load4(e + 4 * ptrdiff_t(x - n - 1));
        const __m256i leavingF =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ef + 4 * ptrdiff_t(x - n - 1)));
        right = _mm256_add_epi64(right, _mm256_sub_epi64(a, b));
        t = _mm256_add_epi64(t, _mm256_add_epi64(_mm256_sub_epi64(right, _mm256_add_epi64(left, b)),
                                                 _mm256_sub_epi64(leavingF, fa)));
        left = _mm256_add_epi64(left, _mm256_sub_epi64(b, c));
    };
    for (SInt32 x = -n; x < 0; ++x)
        step(x);
    for (SInt32 x = 0; x < width; ++x) {
        step(x);
        __m256i q = Mul30(t, inverse);
        q = _mm256_blendv_epi8(q, low, _mm256_cmpgt_epi64(low, q));
        q = _mm256_blendv_epi8(q, high, _mm256_cmpgt_epi64(q, high));
        const __m256i packed = _mm256_permutevar8x32_epi32(q, evens);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * stride),
                         _mm256_castsi256_si128(packed));
    }
}

} // namespace avx2
} // namespace triangleblur

ZKT_END_NAMESPACE

#pragma GCC pop_options

#endif
