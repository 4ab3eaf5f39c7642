// One position of the stepped convolution's lanes: every step's box moves
// on by one (the value entering at its end in, the one leaving at its start
// out) and the total gathers each box times its weight. Lanes are 32-bit
// and wrap; the caller keeps every box and total within 32 bits, where the
// forms here all give the plain sums. The AVX2 form is for processors that
// have it (the caller checks).
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace steppedlanes {

// The steps of a kernel: step s boxes positions starts[s] .. ends[s] of the
// window with weights[s].
struct Plan {
    const SInt32* starts;
    const SInt32* ends;
    const SInt32* weights;
    SInt32 count;
};

// sums holds count x kLanes box sums; window + i * kLanes the lanes of
// window position i; total receives kLanes totals.
template <int kLanes>
void StepScalar(const Plan& plan, SInt32* sums, const SInt32* window, SInt32* total) {
    UInt32 t[kLanes] = {};
    for (SInt32 s = 0; s < plan.count; ++s) {
        SInt32* sum = sums + size_t(s) * kLanes;
        const SInt32* in = window + ptrdiff_t(plan.ends[s]) * kLanes;
        const SInt32* out = window + ptrdiff_t(plan.starts[s] - 1) * kLanes;
        for (int l = 0; l < kLanes; ++l) {
            sum[l] = SInt32(UInt32(sum[l]) + UInt32(in[l]) - UInt32(out[l]));
            t[l] += UInt32(plan.weights[s]) * UInt32(sum[l]);
        }
    }
    for (int l = 0; l < kLanes; ++l)
        total[l] = SInt32(t[l]);
}

#if defined(__SSE2__)
namespace sse2 {

template <int kLanes>
void Step(const Plan& plan, SInt32* sums, const SInt32* window, SInt32* total) {
    static_assert(kLanes % 4 == 0, "lanes go four at a time");
    constexpr int kGroups = kLanes / 4;
    __m128i t[kGroups];
    for (__m128i& v : t)
        v = _mm_setzero_si128();
    for (SInt32 s = 0; s < plan.count; ++s) {
        SInt32* sum = sums + size_t(s) * kLanes;
        const SInt32* in = window + ptrdiff_t(plan.ends[s]) * kLanes;
        const SInt32* out = window + ptrdiff_t(plan.starts[s] - 1) * kLanes;
        const __m128i weight = _mm_set1_epi32(plan.weights[s]);
        for (int g = 0; g < kGroups; ++g) {
            const auto at = [g](const SInt32* p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p) + g);
            };
            const __m128i box = _mm_add_epi32(at(sum), _mm_sub_epi32(at(in), at(out)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sum) + g, box);
            // The low halves of the unsigned products are the wrapped products.
            const __m128i even = _mm_mul_epu32(box, weight);
            const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(box, 32), weight);
            t[g] = _mm_add_epi32(
                t[g], _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                         _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0))));
        }
    }
    for (int g = 0; g < kGroups; ++g)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(total) + g, t[g]);
}

} // namespace sse2
#endif

} // namespace steppedlanes

ZKT_END_NAMESPACE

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

namespace steppedlanes {
namespace avx2 {

template <int kLanes>
void Step(const Plan& plan, SInt32* sums, const SInt32* window, SInt32* total) {
    static_assert(kLanes % 8 == 0, "lanes go eight at a time");
    constexpr int kGroups = kLanes / 8;
    __m256i t[kGroups];
    for (__m256i& v : t)
        v = _mm256_setzero_si256();
    for (SInt32 s = 0; s < plan.count; ++s) {
        SInt32* sum = sums + size_t(s) * kLanes;
        const SInt32* in = window + ptrdiff_t(plan.ends[s]) * kLanes;
        const SInt32* out = window + ptrdiff_t(plan.starts[s] - 1) * kLanes;
        const __m256i weight = _mm256_set1_epi32(plan.weights[s]);
        for (int g = 0; g < kGroups; ++g) {
            __m256i* box = reinterpret_cast<__m256i*>(sum) + g;
            const __m256i moved =
                _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in) + g),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out) + g));
            _mm256_storeu_si256(box, _mm256_add_epi32(_mm256_loadu_si256(box), moved));
            t[g] = _mm256_add_epi32(t[g], _mm256_mullo_epi32(_mm256_loadu_si256(box), weight));
        }
    }
    for (int g = 0; g < kGroups; ++g)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(total) + g, t[g]);
}

} // namespace avx2
} // namespace steppedlanes

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
