// The box-filter kernels of ProcessMapBoxKernels.h, two values at a time
// with SSE2; each must give what its scalar form gives.
#pragma once

#include "ProcessMapBoxKernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

ZKT_BEGIN_NAMESPACE

namespace boxfilter {
namespace sse2 {

inline __m128d LoadTwo(const SInt32* p) {
    return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The exact quotient as in Quotient (whole-number doubles); the estimate
// lies within 32 bits, so the truncating conversion is trunc.
template <bool kTruncate> inline __m128d QuotientTwo(__m128d s, __m128d d, __m128d inverse) {
    const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
    __m128d q = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_mul_pd(s, inverse)));
    __m128d r = _mm_sub_pd(s, _mm_mul_pd(q, d));
    const __m128d low = _mm_cmplt_pd(r, zero), high = _mm_cmpge_pd(r, d);
    q = _mm_add_pd(_mm_sub_pd(q, _mm_and_pd(low, one)), _mm_and_pd(high, one));
    if (kTruncate) {
        r = _mm_sub_pd(_mm_add_pd(r, _mm_and_pd(low, d)), _mm_and_pd(high, d));
        const __m128d up = _mm_and_pd(_mm_cmplt_pd(s, zero), _mm_cmpneq_pd(r, zero));
        q = _mm_add_pd(q, _mm_and_pd(up, one));
    }
    return q;
}

inline void StoreTwo(SInt32* p, __m128d q) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_cvttpd_epi32(q));
}

inline void ColumnAdd(double* sums, const SInt32* row, double weight, SInt32 n) {
    const __m128d w = _mm_set1_pd(weight);
    SInt32 k = 0;
    for (; k + 2 <= n; k += 2)
        _mm_storeu_pd(sums + k,
                      _mm_add_pd(_mm_loadu_pd(sums + k), _mm_mul_pd(w, LoadTwo(row + k))));
    boxfilter::ColumnAdd(sums, row, weight, n, k);
}

template <bool kTruncate>
inline void ColumnStep(double* sums, const ColumnTaps& taps, double divisor, SInt32* out,
                       SInt32 n) {
    const __m128d w0 = _mm_set1_pd(taps.weight[0]), w1 = _mm_set1_pd(taps.weight[1]),
                  w2 = _mm_set1_pd(taps.weight[2]), w3 = _mm_set1_pd(taps.weight[3]);
    const __m128d d = _mm_set1_pd(divisor), inverse = _mm_set1_pd(1.0 / divisor);
    SInt32 k = 0;
    // A window of whole samples: the partial taps add nothing, and
    // leaving them out leaves every sum as it was.
    if (taps.weight[1] == 0.0 && taps.weight[2] == 0.0)
        for (; k + 2 <= n; k += 2) {
            __m128d s =
                _mm_add_pd(_mm_loadu_pd(sums + k), _mm_mul_pd(w0, LoadTwo(taps.row[0] + k)));
            s = _mm_add_pd(s, _mm_mul_pd(w3, LoadTwo(taps.row[3] + k)));
            _mm_storeu_pd(sums + k, s);
            StoreTwo(out + k, QuotientTwo<kTruncate>(s, d, inverse));
        }
    for (; k + 2 <= n; k += 2) {
        __m128d s = _mm_add_pd(_mm_loadu_pd(sums + k), _mm_mul_pd(w0, LoadTwo(taps.row[0] + k)));
        s = _mm_add_pd(s, _mm_mul_pd(w1, LoadTwo(taps.row[1] + k)));
        s = _mm_add_pd(s, _mm_mul_pd(w2, LoadTwo(taps.row[2] + k)));
        s = _mm_add_pd(s, _mm_mul_pd(w3, LoadTwo(taps.row[3] + k)));
        _mm_storeu_pd(sums + k, s);
        StoreTwo(out + k, QuotientTwo<kTruncate>(s, d, inverse));
    }
    boxfilter::ColumnStep<kTruncate>(sums, taps, divisor, out, n, k);
}

// Two lanes gain nothing on the scan: the scalar sums.
inline void Prefix(const SInt32* s, double* P, SInt32 n) {
    boxfilter::Prefix(s, P, n);
}

inline void RowMiddle(const double* prefix, const SInt32* s, SInt32 R, double b, double e,
                      SInt32* out, SInt32 x0, SInt32 x1) {
    const __m128d full = _mm_set1_pd(256.0), part = _mm_set1_pd(b), d = _mm_set1_pd(e),
                  inverse = _mm_set1_pd(1.0 / e);
    SInt32 x = x0;
    // Whole samples again: no end taps.
    if (b == 0.0)
        for (; x + 2 <= x1; x += 2) {
            const __m128d inner =
                _mm_sub_pd(_mm_loadu_pd(prefix + x + R), _mm_loadu_pd(prefix + x - R + 1));
            StoreTwo(out + x, QuotientTwo<false>(_mm_mul_pd(full, inner), d, inverse));
        }
    for (; x + 2 <= x1; x += 2) {
        const __m128d inner =
            _mm_sub_pd(_mm_loadu_pd(prefix + x + R), _mm_loadu_pd(prefix + x - R + 1));
        const __m128d ends = _mm_add_pd(LoadTwo(s + x - R), LoadTwo(s + x + R));
        const __m128d sum = _mm_add_pd(_mm_mul_pd(full, inner), _mm_mul_pd(part, ends));
        StoreTwo(out + x, QuotientTwo<false>(sum, d, inverse));
    }
    boxfilter::RowMiddle(prefix, s, R, b, e, out, x, x1);
}

} // namespace sse2
} // namespace boxfilter

ZKT_END_NAMESPACE

#endif
