// The box-filter kernels of ProcessMapBoxKernels.h, eight values at a time
// with AVX-512F, for processors that have it (the caller checks); each must
// give what its scalar form gives.
#pragma once

#include "ProcessMapBoxKernels.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// Clang reads the target as a function attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
#endif
// GCC 12's own intrinsics start some results from undefined registers and
// then warn about them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

ZKT_BEGIN_NAMESPACE

namespace boxfilter {
namespace avx512 {

// The conversion is exact, as a double holds every 32-bit integer; p needs no alignment.
inline __m512d LoadEight(const SInt32* p) {
    return _mm512_cvtepi32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// As QuotientFour of the AVX2 kernels, with mask registers.
template <bool kTruncate> inline __m512d QuotientEight(__m512d s, __m512d d, __m512d inverse) {
    // The estimate from the reciprocal is corrected by its remainder, which gives the floor for a
    // positive d. If 6 / 3 is estimated just under 2, q is cut to 1, the remainder 3 is not below
    // d, and q becomes 2.
    const __m512d one = _mm512_set1_pd(1.0), zero = _mm512_setzero_pd();
    // The scale bits of the rounding control are zero, so this rounds to whole numbers, toward
    // zero.
    __m512d q =
        _mm512_roundscale_pd(_mm512_mul_pd(s, inverse), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    __m512d r = _mm512_fnmadd_pd(q, d, s);
    const __mmask8 low = _mm512_cmp_pd_mask(r, zero, _CMP_LT_OQ),
                   high = _mm512_cmp_pd_mask(r, d, _CMP_GE_OQ);
    // Lanes whose mask bit is clear keep q as it was. For a positive d a lane cannot be both low
    // and high, so at most one of the two steps changes it.
    q = _mm512_mask_sub_pd(q, low, q, one);
    q = _mm512_mask_add_pd(q, high, q, one);
    if (kTruncate) {
        // The remainder is brought into 0 .. d - 1 only for truncation, where zero must mean an
        // exact division. For -7 / 2 the floor -4 then leaves 1, and q goes up to -3.
        r = _mm512_mask_add_pd(r, low, r, d);
        r = _mm512_mask_sub_pd(r, high, r, d);
        const __mmask8 up =
            _mm512_cmp_pd_mask(s, zero, _CMP_LT_OQ) & _mm512_cmp_pd_mask(r, zero, _CMP_NEQ_OQ);
        q = _mm512_mask_add_pd(q, up, q, one);
    }
    return q;
}

// q holds whole numbers already, so the conversion cuts nothing off, provided they fit in 32 bits.
inline void StoreEight(SInt32* p, __m512d q) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvttpd_epi32(q));
}

// Adds a weighted row to sums that must already hold their starting values; fewer than eight
// columns go straight to the scalar form.
inline void ColumnAdd(double* sums, const SInt32* row, double weight, SInt32 n) {
    const __m512d w = _mm512_set1_pd(weight);
    SInt32 k = 0;
    for (; k + 8 <= n; k += 8)
        _mm512_storeu_pd(sums + k,
                         _mm512_fmadd_pd(w, LoadEight(row + k), _mm512_loadu_pd(sums + k)));
    boxfilter::ColumnAdd(sums, row, weight, n, k);
}

template <bool kTruncate>
inline void ColumnStep(double* sums, const ColumnTaps& taps, double divisor, SInt32* out,
                       SInt32 n) {
    // The weights, the divisor and its reciprocal are the same for all columns, so they are spread
    // over the lanes once. The one real division is the reciprocal.
    const __m512d w0 = _mm512_set1_pd(taps.weight[0]), w1 = _mm512_set1_pd(taps.weight[1]),
                  w2 = _mm512_set1_pd(taps.weight[2]), w3 = _mm512_set1_pd(taps.weight[3]);
    const __m512d d = _mm512_set1_pd(divisor), inverse = _mm512_set1_pd(1.0 / divisor);
    SInt32 k = 0;
    // A window of whole samples: the partial taps add nothing, and
    // leaving them out leaves every sum as it was.
    if (taps.weight[1] == 0.0 && taps.weight[2] == 0.0)
        for (; k + 8 <= n; k += 8) {
            __m512d s = _mm512_fmadd_pd(w0, LoadEight(taps.row[0] + k), _mm512_loadu_pd(sums + k));
            s = _mm512_fmadd_pd(w3, LoadEight(taps.row[3] + k), s);
            // The undivided total is stored, not the quotient, so the next step starts from an
            // exact sum.
            _mm512_storeu_pd(sums + k, s);
            StoreEight(out + k, QuotientEight<kTruncate>(s, d, inverse));
        }
    // Runs when a partial tap has weight; otherwise at most seven columns are left and it ends at
    // once.
    for (; k + 8 <= n; k += 8) {
        __m512d s = _mm512_fmadd_pd(w0, LoadEight(taps.row[0] + k), _mm512_loadu_pd(sums + k));
        s = _mm512_fmadd_pd(w1, LoadEight(taps.row[1] + k), s);
        s = _mm512_fmadd_pd(w2, LoadEight(taps.row[2] + k), s);
        s = _mm512_fmadd_pd(w3, LoadEight(taps.row[3] + k), s);
        _mm512_storeu_pd(sums + k, s);
        StoreEight(out + k, QuotientEight<kTruncate>(s, d, inverse));
    }
    boxfilter::ColumnStep<kTruncate>(sums, taps, divisor, out, n, k);
}

// Eight sums at a time: each lane takes the lanes before it in three
// shifted adds, then the sum carried from the lanes before.
inline void Prefix(const SInt32* s, double* P, SInt32 n) {
    // P[0] is the start value and must be set before the call; the sums go to P[1] .. P[n]. The
    // regrouped additions match the scalar order because whole numbers within a double's exact
    // range add without rounding.
    const __m512i zero = _mm512_setzero_si512(), last = _mm512_set1_epi64(7);
    __m512d carry = _mm512_set1_pd(P[0]);
    SInt32 k = 0;
    for (; k + 8 <= n; k += 8) {
        __m512d v = LoadEight(s + k);
        // alignr joins v above zero and shifts down by seven lanes, which moves v up by one and
        // brings in a zero. The shifts of one, two and four turn eight ones into 1, 2, 2, 2, 2, 2,
        // 2, 2, then 1, 2, 3, 4, 4, 4, 4, 4, then 1 to 8. The casts only reinterpret the bits.
        v = _mm512_add_pd(
            v, _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(v), zero, 7)));
        v = _mm512_add_pd(
            v, _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(v), zero, 6)));
        v = _mm512_add_pd(
            v, _mm512_castsi512_pd(_mm512_alignr_epi64(_mm512_castpd_si512(v), zero, 4)));
        v = _mm512_add_pd(v, carry);
        _mm512_storeu_pd(P + k + 1, v);
        // Copies lane 7, the total so far, to all lanes for the next block.
        carry = _mm512_permutexvar_pd(last, v);
    }
    boxfilter::Prefix(s, P, n, k);
}

inline void RowMiddle(const double* prefix, const SInt32* s, SInt32 R, double b, double e,
                      SInt32* out, SInt32 x0, SInt32 x1) {
    // The range is x0 up to but not including x1, and each window in it must lie wholly within the
    // row, as s[x - R] and s[x + R] are read without a check.
    const __m512d full = _mm512_set1_pd(256.0), part = _mm512_set1_pd(b), d = _mm512_set1_pd(e),
                  inverse = _mm512_set1_pd(1.0 / e);
    SInt32 x = x0;
    // Whole samples again: no end taps.
    if (b == 0.0)
        for (; x + 8 <= x1; x += 8) {
            // The sum of samples x - R + 1 to x + R - 1, for eight neighbouring x at once; the
            // prefix array is read up to index x + 7 + R.
            const __m512d inner =
                _mm512_sub_pd(_mm512_loadu_pd(prefix + x + R), _mm512_loadu_pd(prefix + x - R + 1));
            StoreEight(out + x, QuotientEight<false>(_mm512_mul_pd(full, inner), d, inverse));
        }
    for (; x + 8 <= x1; x += 8) {
        const __m512d inner =
            _mm512_sub_pd(_mm512_loadu_pd(prefix + x + R), _mm512_loadu_pd(prefix + x - R + 1));
        const __m512d ends = _mm512_add_pd(LoadEight(s + x - R), LoadEight(s + x + R));
        const __m512d sum = _mm512_fmadd_pd(full, inner, _mm512_mul_pd(part, ends));
        // Rounds down, also for negative sums: -7 / 2 gives -4 here.
        StoreEight(out + x, QuotientEight<false>(sum, d, inverse));
    }
    boxfilter::RowMiddle(prefix, s, R, b, e, out, x, x1);
}

// The narrow road of ProcessMapBoxKernels.h, sixteen values at a time.
inline __m512 LoadSixteen(const SInt32* p) {
    // Exact for samples up to 2^24 in magnitude; beyond that a float may round them.
    return _mm512_cvtepi32_ps(_mm512_loadu_si512(p));
}

template <bool kTruncate> inline __m512 QuotientSixteen(__m512 s, __m512 d, __m512 inverse) {
    // The steps of QuotientEight in floats. They give the exact quotient only while the sums and
    // the products of q and d are whole numbers a float can hold, so the caller's data must be
    // small enough.
    const __m512 one = _mm512_set1_ps(1.0f), zero = _mm512_setzero_ps();
    __m512 q =
        _mm512_roundscale_ps(_mm512_mul_ps(s, inverse), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    __m512 r = _mm512_fnmadd_ps(q, d, s);
    const __mmask16 low = _mm512_cmp_ps_mask(r, zero, _CMP_LT_OQ),
                    high = _mm512_cmp_ps_mask(r, d, _CMP_GE_OQ);
    q = _mm512_mask_sub_ps(q, low, q, one);
    q = _mm512_mask_add_ps(q, high, q, one);
    if (kTruncate) {
        r = _mm512_mask_add_ps(r, low, r, d);
        r = _mm512_mask_sub_ps(r, high, r, d);
        // Only a negative s with a remainder is raised; a positive one was already rounded toward
        // zero by the floor.
        const __mmask16 up =
            _mm512_cmp_ps_mask(s, zero, _CMP_LT_OQ) & _mm512_cmp_ps_mask(r, zero, _CMP_NEQ_OQ);
        q = _mm512_mask_add_ps(q, up, q, one);
    }
    return q;
}

inline void StoreSixteen(SInt32* p, __m512 q) {
    _mm512_storeu_si512(p, _mm512_cvttps_epi32(q));
}

inline UInt32 Magnitude(const SInt32* s, SInt32 n) {
    // Starts at zero, so an empty or short input leaves the whole answer to the scalar form, which
    // continues from the maximum found here.
    __m512i m = _mm512_setzero_si512();
    SInt32 k = 0;
    // abs leaves INT32_MIN as 2^31, its magnitude read unsigned.
    for (; k + 16 <= n; k += 16)
        m = _mm512_max_epu32(m, _mm512_abs_epi32(_mm512_loadu_si512(s + k)));
    return boxfilter::Magnitude(s, n, k, _mm512_reduce_max_epu32(m));
}

inline void ColumnAddFloat(float* sums, const SInt32* row, float weight, SInt32 n) {
    // The weight comes as a float already, and sums must have been filled before, as for the
    // double form.
    const __m512 w = _mm512_set1_ps(weight);
    SInt32 k = 0;
    for (; k + 16 <= n; k += 16)
        _mm512_storeu_ps(sums + k,
                         _mm512_fmadd_ps(w, LoadSixteen(row + k), _mm512_loadu_ps(sums + k)));
    boxfilter::ColumnAdd(sums, row, weight, n, k);
}

template <bool kTruncate>
inline void ColumnStepFloat(float* sums, const ColumnTaps& taps, double divisor, SInt32* out,
                            SInt32 n) {
    // The narrowing to float has to keep these values exact, or the sums would drift from the
    // double kernel's with each row.
    const __m512 w0 = _mm512_set1_ps(float(taps.weight[0])),
                 w1 = _mm512_set1_ps(float(taps.weight[1])),
                 w2 = _mm512_set1_ps(float(taps.weight[2])),
                 w3 = _mm512_set1_ps(float(taps.weight[3]));
    // The reciprocal need not be exact, because QuotientSixteen corrects the estimate by the
    // remainder.
    const __m512 d = _mm512_set1_ps(float(divisor)),
                 inverse = _mm512_set1_ps(1.0f / float(divisor));
    SInt32 k = 0;
    if (taps.weight[1] == 0.0 && taps.weight[2] == 0.0)
        for (; k + 16 <= n; k += 16) {
            __m512 s = _mm512_fmadd_ps(w0, LoadSixteen(taps.row[0] + k), _mm512_loadu_ps(sums + k));
            s = _mm512_fmadd_ps(w3, LoadSixteen(taps.row[3] + k), s);
            _mm512_storeu_ps(sums + k, s);
            StoreSixteen(out + k, QuotientSixteen<kTruncate>(s, d, inverse));
        }
    for (; k + 16 <= n; k += 16) {
        __m512 s = _mm512_fmadd_ps(w0, LoadSixteen(taps.row[0] + k), _mm512_loadu_ps(sums + k));
        s = _mm512_fmadd_ps(w1, LoadSixteen(taps.row[1] + k), s);
        s = _mm512_fmadd_ps(w2, LoadSixteen(taps.row[2] + k), s);
        s = _mm512_fmadd_ps(w3, LoadSixteen(taps.row[3] + k), s);
        _mm512_storeu_ps(sums + k, s);
        StoreSixteen(out + k, QuotientSixteen<kTruncate>(s, d, inverse));
    }
    boxfilter::ColumnStep<kTruncate>(sums, taps, divisor, out, n, k);
}

// Sixteen wrapped sums at a time, in four shifted adds.
inline void PrefixWrapped(const SInt32* s, UInt32* P, SInt32 n) {
    // The sums run modulo 2^32, and a later difference of two of them is right as a signed number
    // while the window's own sum fits in 32 bits signed.
    const __m512i zero = _mm512_setzero_si512(), last = _mm512_set1_epi32(15);
    __m512i carry = _mm512_set1_epi32(SInt32(P[0]));
    SInt32 k = 0;
    for (; k + 16 <= n; k += 16) {
        __m512i v = _mm512_loadu_si512(s + k);
        // The shifts move v up by one, two, four and eight lanes with zeros below. After them each
        // lane has itself and the lanes before it, so sixteen ones become 1 to 16.
        v = _mm512_add_epi32(v, _mm512_alignr_epi32(v, zero, 15));
        v = _mm512_add_epi32(v, _mm512_alignr_epi32(v, zero, 14));
        v = _mm512_add_epi32(v, _mm512_alignr_epi32(v, zero, 12));
        v = _mm512_add_epi32(v, _mm512_alignr_epi32(v, zero, 8));
        v = _mm512_add_epi32(v, carry);
        _mm512_storeu_si512(P + k + 1, v);
        // Taken after the old carry was added, so lane 15 is the total from the start of the row,
        // not of this block alone.
        carry = _mm512_permutexvar_epi32(last, v);
    }
    boxfilter::PrefixWrapped(s, P, n, k);
}

inline void RowMiddleFloat(const UInt32* prefix, const SInt32* s, SInt32 R, float b, float e,
                           SInt32* out, SInt32 x0, SInt32 x1) {
    const __m512 full = _mm512_set1_ps(256.0f), part = _mm512_set1_ps(b), d = _mm512_set1_ps(e),
                 inverse = _mm512_set1_ps(1.0f / e);
    SInt32 x = x0;
    // Subtracting before the conversion cancels any wrap and hands the float only the window's
    // sum, not the much larger running totals.
    auto inner = [&](SInt32 at) {
        return _mm512_cvtepi32_ps(_mm512_sub_epi32(_mm512_loadu_si512(prefix + at + R),
                                                   _mm512_loadu_si512(prefix + at - R + 1)));
    };
    if (b == 0.0f)
        for (; x + 16 <= x1; x += 16)
            StoreSixteen(out + x,
                         QuotientSixteen<false>(_mm512_mul_ps(full, inner(x)), d, inverse));
    // Both end samples have the same weight, so they are added first and multiplied once. With b =
    // 0 this loop finds fewer than sixteen outputs left and does nothing.
    for (; x + 16 <= x1; x += 16) {
        const __m512 ends = _mm512_add_ps(LoadSixteen(s + x - R), LoadSixteen(s + x + R));
        const __m512 sum = _mm512_fmadd_ps(full, inner(x), _mm512_mul_ps(part, ends));
        StoreSixteen(out + x, QuotientSixteen<false>(sum, d, inverse));
    }
    boxfilter::RowMiddleFloat(prefix, s, R, b, e, out, x, x1);
}

} // namespace avx512
} // namespace boxfilter

ZKT_END_NAMESPACE

#pragma GCC diagnostic pop
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
