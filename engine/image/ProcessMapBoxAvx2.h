// The box-filter kernels of ProcessMapBoxKernels.h, four values at a time
// with AVX2 and FMA, for processors that have them (the caller checks);
// each must give what its scalar form gives.
#pragma once

#include "ProcessMapBoxKernels.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>

// Clang reads the target as a function attribute on each function.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

// The array kernels below share one shape: they take whole vectors while a full one fits, then
// call the scalar form with the index reached, which does the rest. With ten values and four
// lanes, the vectors do 0 to 7 and the scalar form starts at 8; an input shorter than one vector
// goes to the scalar form whole. Loads and stores of the caller's arrays are unaligned, so a
// kernel may start at any element.
ZKT_BEGIN_NAMESPACE

namespace boxfilter {
namespace avx2 {

// A double holds each 32-bit integer exactly, so nothing is rounded here.
inline __m256d LoadFour(const SInt32* p) {
    return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Products and differences of whole numbers below 2^53 are exact, fused
// or not.
template <bool kTruncate> inline __m256d QuotientFour(__m256d s, __m256d d, __m256d inverse) {
    // The product with the reciprocal is only an estimate, and the remainder puts it right: below
    // zero takes one off q, d or more adds one. For a positive d this leaves the floor. With s =
    // -7 and d = 2 the estimate is -3 and the remainder -1, so q becomes -4.
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
    __m256d q = _mm256_round_pd(_mm256_mul_pd(s, inverse), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_fnmadd_pd(q, d, s);
    const __m256d low = _mm256_cmp_pd(r, zero, _CMP_LT_OQ), high = _mm256_cmp_pd(r, d, _CMP_GE_OQ);
    // A comparison yields all ones or all zeros in a lane, so the AND with one gives 1.0 or 0.0 to
    // add or subtract without a branch.
    q = _mm256_add_pd(_mm256_sub_pd(q, _mm256_and_pd(low, one)), _mm256_and_pd(high, one));
    if (kTruncate) {
        // From the floor to rounding toward zero. The remainder has to follow the correction of q
        // first, since only then does zero mean an exact division. For -7 / 2 it goes from -1 to
        // 1, and q from -4 to -3; for -8 / 2 it is 0 and q stays -4.
        r = _mm256_sub_pd(_mm256_add_pd(r, _mm256_and_pd(low, d)), _mm256_and_pd(high, d));
        const __m256d up =
            _mm256_and_pd(_mm256_cmp_pd(s, zero, _CMP_LT_OQ), _mm256_cmp_pd(r, zero, _CMP_NEQ_OQ));
        q = _mm256_add_pd(q, _mm256_and_pd(up, one));
    }
    return q;
}

// q is whole already, so the truncating conversion drops nothing; it has to fit in 32 bits.
inline void StoreFour(SInt32* p, __m256d q) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvttpd_epi32(q));
}

// Adds one weighted row into the column sums without dividing, so sums must hold its starting
// values on entry.
inline void ColumnAdd(double* sums, const SInt32* row, double weight, SInt32 n) {
    const __m256d w = _mm256_set1_pd(weight);
    SInt32 k = 0;
    for (; k + 4 <= n; k += 4)
        _mm256_storeu_pd(sums + k,
                         _mm256_fmadd_pd(w, LoadFour(row + k), _mm256_loadu_pd(sums + k)));
    // The qualified name is needed: inside this namespace the vector function hides the scalar one
    // of the same name.
    boxfilter::ColumnAdd(sums, row, weight, n, k);
}

// Adds the four weighted rows of taps to the running sums and writes each column's quotient to
// out. The sums stay undivided from call to call, so the rounding of one output row never reaches
// the next, and they must be set up before the first step.
template <bool kTruncate>
inline void ColumnStep(double* sums, const ColumnTaps& taps, double divisor, SInt32* out,
                       SInt32 n) {
    const __m256d w0 = _mm256_set1_pd(taps.weight[0]), w1 = _mm256_set1_pd(taps.weight[1]),
                  w2 = _mm256_set1_pd(taps.weight[2]), w3 = _mm256_set1_pd(taps.weight[3]);
    const __m256d d = _mm256_set1_pd(divisor), inverse = _mm256_set1_pd(1.0 / divisor);
    SInt32 k = 0;
    // A window of whole samples: the partial taps add nothing, and
    // leaving them out leaves every sum as it was.
    if (taps.weight[1] == 0.0 && taps.weight[2] == 0.0)
        for (; k + 4 <= n; k += 4) {
            // Taps 1 and 2 have zero weight here, so their rows are not read in this loop.
            __m256d s = _mm256_fmadd_pd(w0, LoadFour(taps.row[0] + k), _mm256_loadu_pd(sums + k));
            s = _mm256_fmadd_pd(w3, LoadFour(taps.row[3] + k), s);
            _mm256_storeu_pd(sums + k, s);
            StoreFour(out + k, QuotientFour<kTruncate>(s, d, inverse));
        }
    // After the loop above fewer than four columns are left, so this one runs only when a partial
    // tap has weight.
    for (; k + 4 <= n; k += 4) {
        __m256d s = _mm256_fmadd_pd(w0, LoadFour(taps.row[0] + k), _mm256_loadu_pd(sums + k));
        s = _mm256_fmadd_pd(w1, LoadFour(taps.row[1] + k), s);
        s = _mm256_fmadd_pd(w2, LoadFour(taps.row[2] + k), s);
        s = _mm256_fmadd_pd(w3, LoadFour(taps.row[3] + k), s);
        _mm256_storeu_pd(sums + k, s);
        StoreFour(out + k, QuotientFour<kTruncate>(s, d, inverse));
    }
    boxfilter::ColumnStep<kTruncate>(sums, taps, divisor, out, n, k);
}

// Four sums at a time, as the AVX-512 kernel does it.
inline void Prefix(const SInt32* s, double* P, SInt32 n) {
    // P[0] must be set by the caller, and P needs n + 1 entries: P[k + 1] becomes P[0] plus s[0]
    // .. s[k]. Adding in another order than the scalar loop gives the same values only because the
    // sums are whole numbers that a double holds exactly.
    const __m256d zero = _mm256_setzero_pd();
    __m256d carry = _mm256_set1_pd(P[0]);
    SInt32 k = 0;
    for (; k + 4 <= n; k += 4) {
        __m256d v = LoadFour(s + k);
        // Moves the lanes up by one with a zero below and adds: 1, 2, 3, 4 becomes 1, 3, 5, 7.
        v = _mm256_add_pd(
            v, _mm256_blend_pd(_mm256_permute4x64_pd(v, _MM_SHUFFLE(2, 1, 0, 0)), zero, 1));
        // The control 0x08 clears the low half and puts the old low half in the high one, so 1, 3,
        // 5, 7 becomes 1, 3, 6, 10.
        v = _mm256_add_pd(v, _mm256_permute2f128_pd(v, v, 0x08));
        v = _mm256_add_pd(v, carry);
        _mm256_storeu_pd(P + k + 1, v);
        // The top lane is the total up to here; copied to all lanes, it is the start of the next
        // block.
        carry = _mm256_permute4x64_pd(v, 0xFF);
    }
    boxfilter::Prefix(s, P, n, k);
}

inline void RowMiddle(const double* prefix, const SInt32* s, SInt32 R, double b, double e,
                      SInt32* out, SInt32 x0, SInt32 x1) {
    // The window of x reaches from x - R to x + R, with weight 256 inside and b on the two end
    // samples. Since nothing is clipped here, x0 must be at least R, and x1 - 1 + R must still be
    // a sample of the row.
    const __m256d full = _mm256_set1_pd(256.0), part = _mm256_set1_pd(b), d = _mm256_set1_pd(e),
                  inverse = _mm256_set1_pd(1.0 / e);
    SInt32 x = x0;
    // Whole samples again: no end taps.
    if (b == 0.0)
        for (; x + 4 <= x1; x += 4) {
            const __m256d inner =
                _mm256_sub_pd(_mm256_loadu_pd(prefix + x + R), _mm256_loadu_pd(prefix + x - R + 1));
            StoreFour(out + x, QuotientFour<false>(_mm256_mul_pd(full, inner), d, inverse));
        }
    for (; x + 4 <= x1; x += 4) {
        // The difference of two prefix sums covers the 2R - 1 inner samples. For R = 2 and x = 5
        // it is P[7] - P[4], which is s[4] + s[5] + s[6]; the end samples are then s[3] and s[7].
        const __m256d inner =
            _mm256_sub_pd(_mm256_loadu_pd(prefix + x + R), _mm256_loadu_pd(prefix + x - R + 1));
        const __m256d ends = _mm256_add_pd(LoadFour(s + x - R), LoadFour(s + x + R));
        const __m256d sum = _mm256_fmadd_pd(full, inner, _mm256_mul_pd(part, ends));
        // The middle of a row is rounded down, while RowEnds rounds toward zero; the two differ
        // for negative sums that do not divide evenly.
        StoreFour(out + x, QuotientFour<false>(sum, d, inverse));
    }
    boxfilter::RowMiddle(prefix, s, R, b, e, out, x, x1);
}

// The narrow road of ProcessMapBoxKernels.h, eight values at a time.
inline __m256 LoadEight(const SInt32* p) {
    // A float holds whole numbers exactly only up to 2^24, so larger samples may be rounded here.
    return _mm256_cvtepi32_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

template <bool kTruncate> inline __m256 QuotientEight(__m256 s, __m256 d, __m256 inverse) {
    // The same steps as QuotientFour in single precision. The correction can be relied on only
    // while s and the products of q and d stay within the whole numbers a float holds exactly,
    // which is up to 2^24.
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    __m256 q = _mm256_round_ps(_mm256_mul_ps(s, inverse), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    __m256 r = _mm256_fnmadd_ps(q, d, s);
    const __m256 low = _mm256_cmp_ps(r, zero, _CMP_LT_OQ), high = _mm256_cmp_ps(r, d, _CMP_GE_OQ);
    q = _mm256_add_ps(_mm256_sub_ps(q, _mm256_and_ps(low, one)), _mm256_and_ps(high, one));
    if (kTruncate) {
        r = _mm256_sub_ps(_mm256_add_ps(r, _mm256_and_ps(low, d)), _mm256_and_ps(high, d));
        const __m256 up =
            _mm256_and_ps(_mm256_cmp_ps(s, zero, _CMP_LT_OQ), _mm256_cmp_ps(r, zero, _CMP_NEQ_OQ));
        q = _mm256_add_ps(q, _mm256_and_ps(up, one));
    }
    return q;
}

inline void StoreEight(SInt32* p, __m256 q) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_cvttps_epi32(q));
}

// The largest absolute value in s, or 0 for an empty one. The maximum is taken unsigned, since a
// signed one would rank 2^31 below zero and miss it.
inline UInt32 Magnitude(const SInt32* s, SInt32 n) {
    __m256i m = _mm256_setzero_si256();
    SInt32 k = 0;
    // abs leaves INT32_MIN as 2^31, its magnitude read unsigned.
    for (; k + 8 <= n; k += 8)
        m = _mm256_max_epu32(
            m, _mm256_abs_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k))));
    // The eight lane maxima are folded into one, which the scalar form takes as its start for the
    // remaining values.
    alignas(32) UInt32 lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), m);
    UInt32 top = 0;
    for (UInt32 v : lanes)
        top = v > top ? v : top;
    return boxfilter::Magnitude(s, n, k, top);
}

// As ColumnAdd, but the float sums match the exact totals only while those stay within 2^24.
inline void ColumnAddFloat(float* sums, const SInt32* row, float weight, SInt32 n) {
    const __m256 w = _mm256_set1_ps(weight);
    SInt32 k = 0;
    for (; k + 8 <= n; k += 8)
        _mm256_storeu_ps(sums + k,
                         _mm256_fmadd_ps(w, LoadEight(row + k), _mm256_loadu_ps(sums + k)));
    boxfilter::ColumnAdd(sums, row, weight, n, k);
}

template <bool kTruncate>
inline void ColumnStepFloat(float* sums, const ColumnTaps& taps, double divisor, SInt32* out,
                            SInt32 n) {
    // The taps and the divisor come as doubles and are narrowed once, before the loops; their
    // values must survive that unchanged for the result to agree with the wider kernels.
    const __m256 w0 = _mm256_set1_ps(float(taps.weight[0])),
                 w1 = _mm256_set1_ps(float(taps.weight[1])),
                 w2 = _mm256_set1_ps(float(taps.weight[2])),
                 w3 = _mm256_set1_ps(float(taps.weight[3]));
    const __m256 d = _mm256_set1_ps(float(divisor)),
                 inverse = _mm256_set1_ps(1.0f / float(divisor));
    SInt32 k = 0;
    // As in ColumnStep, zero partial weights leave only the two outer taps to add.
    if (taps.weight[1] == 0.0 && taps.weight[2] == 0.0)
        for (; k + 8 <= n; k += 8) {
            __m256 s = _mm256_fmadd_ps(w0, LoadEight(taps.row[0] + k), _mm256_loadu_ps(sums + k));
            s = _mm256_fmadd_ps(w3, LoadEight(taps.row[3] + k), s);
            _mm256_storeu_ps(sums + k, s);
            StoreEight(out + k, QuotientEight<kTruncate>(s, d, inverse));
        }
    for (; k + 8 <= n; k += 8) {
        __m256 s = _mm256_fmadd_ps(w0, LoadEight(taps.row[0] + k), _mm256_loadu_ps(sums + k));
        s = _mm256_fmadd_ps(w1, LoadEight(taps.row[1] + k), s);
        s = _mm256_fmadd_ps(w2, LoadEight(taps.row[2] + k), s);
        s = _mm256_fmadd_ps(w3, LoadEight(taps.row[3] + k), s);
        _mm256_storeu_ps(sums + k, s);
        StoreEight(out + k, QuotientEight<kTruncate>(s, d, inverse));
    }
    boxfilter::ColumnStep<kTruncate>(sums, taps, divisor, out, n, k);
}

// Eight wrapped sums at a time: each half in two byte shifts, then the low
// half's total into the high half.
inline void PrefixWrapped(const SInt32* s, UInt32* P, SInt32 n) {
    // Unsigned sums may wrap past 2^32 without harm, because only differences of them are used:
    // from 2^32 - 1, adding 3 gives 2, and 2 - (2^32 - 1) wraps back to 3. A difference read as
    // signed is right while the true sum fits in 32 bits signed.
    const __m256i last = _mm256_set1_epi32(7);
    __m256i carry = _mm256_set1_epi32(SInt32(P[0]));
    SInt32 k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
        // These byte shifts stay within each 128-bit half. The values 1 to 8 become 1, 3, 6, 10
        // and, separately, 5, 11, 18, 26.
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
        // Each half's last sum fills its half, then the low one moves up and the low half is
        // cleared. Adding 10 to 5, 11, 18, 26 gives 15, 21, 28, 36.
        const __m256i low = _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
        v = _mm256_add_epi32(v, _mm256_permute2x128_si256(low, low, 0x08));
        v = _mm256_add_epi32(v, carry);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(P + k + 1), v);
        carry = _mm256_permutevar8x32_epi32(v, last);
    }
    boxfilter::PrefixWrapped(s, P, n, k);
}

// The wrapped prefix sums and the magnitude in one pass; each block's
// running total carries to the next by one add.
inline UInt32 PrefixWrappedMagnitude(const SInt32* s, UInt32* P, SInt32 n) {
    const __m256i last = _mm256_set1_epi32(7);
    __m256i carry = _mm256_set1_epi32(SInt32(P[0])), m = _mm256_setzero_si256();
    SInt32 k = 0;
    for (; k + 8 <= n; k += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + k));
        // Must come before the shifted adds, which overwrite the samples in v with sums.
        m = _mm256_max_epu32(m, _mm256_abs_epi32(v));
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 4));
        v = _mm256_add_epi32(v, _mm256_slli_si256(v, 8));
        const __m256i low = _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3));
        v = _mm256_add_epi32(v, _mm256_permute2x128_si256(low, low, 0x08));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(P + k + 1), _mm256_add_epi32(v, carry));
        // v still lacks the carry here, so its top lane is the total of this block alone. With
        // P[0] = 0 and the samples 1 to 8 the next carry is 36.
        carry = _mm256_add_epi32(carry, _mm256_permutevar8x32_epi32(v, last));
    }
    alignas(32) UInt32 lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), m);
    UInt32 top = 0;
    for (UInt32 v : lanes)
        top = v > top ? v : top;
    return boxfilter::PrefixWrappedMagnitude(s, P, n, k, top);
}

// RowEnds four outputs of each end at a time.
inline __m256d InnerFourFromStart(const double* P, SInt32 hi) {
    // For four outputs, the sums from sample 0 up to but not including hi, hi + 1, hi + 2 and hi +
    // 3. The overloads let RowEnds work on double or wrapped prefix sums.
    return _mm256_sub_pd(_mm256_loadu_pd(P + hi), _mm256_set1_pd(P[0]));
}

inline __m256d InnerFourFromStart(const UInt32* P, SInt32 hi) {
    // The subtraction is done in integers so that wrapped sums cancel, and only then is the result
    // converted, as a signed value.
    return _mm256_cvtepi32_pd(_mm_sub_epi32(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + hi)), _mm_set1_epi32(SInt32(P[0]))));
}

inline __m256d InnerFourFromEnd(const double* P, SInt32 n, SInt32 lo) {
    // The sums from lo, lo + 1, lo + 2 and lo + 3 to the end of the row.
    return _mm256_sub_pd(_mm256_set1_pd(P[n]), _mm256_loadu_pd(P + lo));
}

inline __m256d InnerFourFromEnd(const UInt32* P, SInt32 n, SInt32 lo) {
    // As with the start of the row, the difference is taken before the conversion; converted
    // first, a wrapped P[n] would give a wrong sum.
    return _mm256_cvtepi32_pd(_mm_sub_epi32(
        _mm_set1_epi32(SInt32(P[n])), _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + lo))));
}

template <class Prefix>
inline void RowEnds(const Prefix* P, const SInt32* s, SInt32 n, SInt32 R, double b,
                    const double* weights, const double* inverses, SInt32* out) {
    // Here the window is clipped by the row's edge, so each output has its own divisor: weights[m]
    // serves the outputs m places from either end. The row needs at least 2R samples, or the loads
    // would leave it and the two ends would overlap.
    const __m256d full = _mm256_set1_pd(256.0), part = _mm256_set1_pd(b);
    SInt32 m = 0;
    for (; m + 4 <= R; m += 4) {
        const __m256d d = _mm256_loadu_pd(weights + m), inverse = _mm256_loadu_pd(inverses + m);
        // The left end, x = m .. m + 3, its windows from 0 to x + R.
        const __m256d left = _mm256_fmadd_pd(full, InnerFourFromStart(P, m + R),
                                             _mm256_mul_pd(part, LoadFour(s + m + R)));
        StoreFour(out + m, QuotientFour<true>(left, d, inverse));
        // The right end, x = n - 4 - m .. n - 1 - m, whose distances to the
        // end run down: the weights are read backwards.
        const SInt32 x = n - 4 - m;
        // With n = 100 and m = 0 the outputs are 96 to 99, at distances 3, 2, 1, 0 from the end,
        // so lane 0 needs weights[3] and lane 3 weights[0].
        const __m256d dr = _mm256_permute4x64_pd(d, _MM_SHUFFLE(0, 1, 2, 3)),
                      inverser = _mm256_permute4x64_pd(inverse, _MM_SHUFFLE(0, 1, 2, 3));
        // Mirrors the left end: full weight from x - R + 1 to the last sample, and b on s[x - R].
        const __m256d right = _mm256_fmadd_pd(full, InnerFourFromEnd(P, n, x - R + 1),
                                              _mm256_mul_pd(part, LoadFour(s + x - R)));
        StoreFour(out + x, QuotientFour<true>(right, dr, inverser));
    }
    boxfilter::RowEnds(P, s, n, R, b, weights, inverses, out, m);
}

inline void RowMiddleFloat(const UInt32* prefix, const SInt32* s, SInt32 R, float b, float e,
                           SInt32* out, SInt32 x0, SInt32 x1) {
    const __m256 full = _mm256_set1_ps(256.0f), part = _mm256_set1_ps(b), d = _mm256_set1_ps(e),
                 inverse = _mm256_set1_ps(1.0f / e);
    SInt32 x = x0;
    // The inner window sum from wrapped prefix sums, subtracted as integers before it becomes a
    // float, which keeps the large running totals out of single precision.
    auto inner = [&](SInt32 at) {
        return _mm256_cvtepi32_ps(_mm256_sub_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + at + R)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(prefix + at - R + 1))));
    };
    if (b == 0.0f)
        for (; x + 8 <= x1; x += 8)
            StoreEight(out + x, QuotientEight<false>(_mm256_mul_ps(full, inner(x)), d, inverse));
    for (; x + 8 <= x1; x += 8) {
        const __m256 ends = _mm256_add_ps(LoadEight(s + x - R), LoadEight(s + x + R));
        const __m256 sum = _mm256_fmadd_ps(full, inner(x), _mm256_mul_ps(part, ends));
        StoreEight(out + x, QuotientEight<false>(sum, d, inverse));
    }
    boxfilter::RowMiddleFloat(prefix, s, R, b, e, out, x, x1);
}

// The integer road, eight values at a time. The quotient is estimated in
// floats, within one of the floor while it is below 2^20, and set right by
// the remainder, which the 32-bit products give exactly.
template <bool kTruncate> inline __m256i QuotientInteger(__m256i s, __m256i d, __m256 inverse) {
    // AVX2 compares 32-bit integers for greater only, so a remainder of d or more is tested as
    // greater than d - 1.
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_sub_epi32(d, _mm256_set1_epi32(1));
    __m256i q = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(s), inverse)));
    __m256i r = _mm256_sub_epi32(s, _mm256_mullo_epi32(q, d));
    const __m256i low = _mm256_cmpgt_epi32(zero, r), high = _mm256_cmpgt_epi32(r, top);
    // The masks are -1 where set, so adding low takes one off and subtracting high adds one.
    q = _mm256_sub_epi32(_mm256_add_epi32(q, low), high);
    if (kTruncate) {
        // For s = -7 and d = 2 the floor is -4 with remainder 1; s is negative and the division
        // not exact, so subtracting the mask gives -3.
        r = _mm256_sub_epi32(_mm256_add_epi32(r, _mm256_and_si256(low, d)),
                             _mm256_and_si256(high, d));
        const __m256i up =
            _mm256_andnot_si256(_mm256_cmpeq_epi32(r, zero), _mm256_cmpgt_epi32(zero, s));
        q = _mm256_sub_epi32(q, up);
    }
    return q;
}

// Takes a void pointer so that the unsigned sums and the signed samples share one load.
inline __m256i LoadInts(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

inline void StoreInts(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// The low 32 bits of a product are the same for signed and unsigned factors, so a negative weight
// works when passed as its unsigned wrap.
inline void ColumnAddInteger(UInt32* sums, const SInt32* row, UInt32 weight, SInt32 n) {
    const __m256i w = _mm256_set1_epi32(SInt32(weight));
    SInt32 k = 0;
    for (; k + 8 <= n; k += 8)
        StoreInts(sums + k,
                  _mm256_add_epi32(LoadInts(sums + k), _mm256_mullo_epi32(w, LoadInts(row + k))));
    boxfilter::ColumnAddInteger(sums, row, weight, n, k);
}

template <bool kTruncate>
inline void ColumnStepInteger(UInt32* sums, const IntegerTaps& taps, SInt32* out, SInt32 n) {
    // The sums are kept modulo 2^32 but divided as signed numbers, so the true total of each
    // column must fit in 32 bits signed.
    const __m256i d = _mm256_set1_epi32(taps.divisor);
    const __m256 inverse = _mm256_set1_ps(1.0f / float(taps.divisor));
    SInt32 k = 0;
    // A window of whole samples, which are added and taken away unscaled
    // (the scale is then 256).
    if (taps.weight[1] == 0 && taps.weight[2] == 0 && taps.weight[0] <= 1 &&
        (taps.weight[3] == 0 || taps.weight[3] == UInt32(-1)))
        for (; k + 8 <= n; k += 8) {
            // A weight of UInt32(-1) is -1 modulo 2^32, so subtracting the row equals multiplying
            // by it. A tap of weight 0 is skipped, and its row is not read in this loop.
            __m256i s = LoadInts(sums + k);
            if (taps.weight[0] != 0)
                s = _mm256_add_epi32(s, LoadInts(taps.row[0] + k));
            if (taps.weight[3] != 0)
                s = _mm256_sub_epi32(s, LoadInts(taps.row[3] + k));
            StoreInts(sums + k, s);
            StoreInts(out + k, QuotientInteger<kTruncate>(s, d, inverse));
        }
    const __m256i w0 = _mm256_set1_epi32(SInt32(taps.weight[0])),
                  w1 = _mm256_set1_epi32(SInt32(taps.weight[1])),
                  w2 = _mm256_set1_epi32(SInt32(taps.weight[2])),
                  w3 = _mm256_set1_epi32(SInt32(taps.weight[3]));
    for (; k + 8 <= n; k += 8) {
        __m256i s =
            _mm256_add_epi32(LoadInts(sums + k), _mm256_mullo_epi32(w0, LoadInts(taps.row[0] + k)));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(w1, LoadInts(taps.row[1] + k)));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(w2, LoadInts(taps.row[2] + k)));
        s = _mm256_add_epi32(s, _mm256_mullo_epi32(w3, LoadInts(taps.row[3] + k)));
        StoreInts(sums + k, s);
        StoreInts(out + k, QuotientInteger<kTruncate>(s, d, inverse));
    }
    boxfilter::ColumnStepInteger<kTruncate>(sums, taps, out, n, k);
}

inline void RowMiddleInteger(const UInt32* prefix, const SInt32* s, SInt32 R, UInt32 full,
                             UInt32 part, SInt32 e, SInt32* out, SInt32 x0, SInt32 x1) {
    // Unlike in the float kernels, the inner weight is a parameter, so full, part and e can be
    // given at a smaller common scale: 256 * 50 / 1280 and 1 * 50 / 5 are both 10.
    const __m256i f = _mm256_set1_epi32(SInt32(full)), p = _mm256_set1_epi32(SInt32(part)),
                  d = _mm256_set1_epi32(e);
    const __m256 inverse = _mm256_set1_ps(1.0f / float(e));
    SInt32 x = x0;
    auto inner = [&](SInt32 at) {
        return _mm256_sub_epi32(LoadInts(prefix + at + R), LoadInts(prefix + at - R + 1));
    };
    // Needs full to be 1 as well; with no end taps but another scale, the general loop below still
    // has to multiply.
    if (part == 0 && full == 1)
        for (; x + 8 <= x1; x += 8)
            StoreInts(out + x, QuotientInteger<false>(inner(x), d, inverse));
    for (; x + 8 <= x1; x += 8) {
        const __m256i ends = _mm256_add_epi32(LoadInts(s + x - R), LoadInts(s + x + R));
        const __m256i sum =
            _mm256_add_epi32(_mm256_mullo_epi32(f, inner(x)), _mm256_mullo_epi32(p, ends));
        StoreInts(out + x, QuotientInteger<false>(sum, d, inverse));
    }
    boxfilter::RowMiddleInteger(prefix, s, R, full, part, e, out, x, x1);
}

} // namespace avx2
} // namespace boxfilter

ZKT_END_NAMESPACE

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
