/*
 * Builds seeded gradient-noise tables and sums octaves of the noise, for one point or for a row of
 * points sharing y and z. The constructor fills the tables and the const methods only read them.
 * The row version works octave by octave: the AVX2 kernel takes groups of four from the left while
 * it can, then the scalar loop finishes that octave. The paths have to keep the same constants and
 * order of operations, or their results would part in the last bits.
 */
#include "PerlinImprovedNoise.h"

#include "foundation/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kDirections[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

// Runs from 0 to 1 with first and second derivatives of zero at both ends, so neighbouring cells
// meet without a crease.
double Fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}
double Lerp(double t, double a, double b) {
    return a + t * (b - a);
}

// An index 0..i from a 32-bit draw.
int Below(uint32_t r, int i) {
    // The scaled draw stays below 1, so the result never exceeds i: 0x80000000 with i = 255 gives
    // 128.
    return int(std::floor(double(r) * 0x1p-32 * double(i + 1)));
}

} // namespace

PerlinImprovedNoise::PerlinImprovedNoise(long seed) {
    // Seed 0 is swapped for a fixed constant. Only the low 32 bits of a seed count, and 2s + 1
    // drops the top one of those, so nonzero seeds 2^31 apart give the same tables.
    const uint32_t s = seed == 0 ? 0xFEEB1881u : uint32_t(seed);
    std::mt19937 random(uint32_t(2u * s + 1u));
    for (int j = 0; j < 256; ++j) {
        fPermutation[j] = j;
        std::copy(kDirections[j % 16], kDirections[j % 16] + 3, fGradients[j]);
    }
    // A Fisher-Yates shuffle of both tables, each step taking one draw for the permutation and the
    // next for the gradients. Reordering the draws would change the pattern a seed gives.
    for (int i = 255; i >= 1; --i) {
        int k = Below(uint32_t(random()), i);
        std::swap(fPermutation[i], fPermutation[k]);
        k = Below(uint32_t(random()), i);
        for (int c = 0; c < 3; ++c)
            std::swap(fGradients[i][c], fGradients[k][c]);
    }
    // The second copy spares a wrap: a permutation value plus a masked coordinate reaches at most
    // 255 + 255 = 510, inside the 512 entries.
    for (int j = 0; j < 256; ++j) {
        fPermutation[256 + j] = fPermutation[j];
        std::copy(fGradients[j], fGradients[j] + 3, fGradients[256 + j]);
    }
}

double PerlinImprovedNoise::Noise3d(double x, double y, double z) const {
    // The offset moves the lattice too: 100000 & 255 is 160, so the cell at 0 uses entry 160. The
    // row version has to add the same offset.
    x += 100000.0;
    y += 100000.0;
    z += 100000.0;
    const double x0 = std::floor(x), y0 = std::floor(y), z0 = std::floor(z);
    const int X = int(int64_t(x0) & 255), Y = int(int64_t(y0) & 255), Z = int(int64_t(z0) & 255);
    const double fx = x - x0, fy = y - y0, fz = z - z0;
    auto corner = [&](int i, int j, int k) {
        const int a = fPermutation[fPermutation[(X + i) & 255] + ((Y + j) & 255)] + ((Z + k) & 255);
        const double* g = fGradients[a];
        return g[0] * (fx - i) + g[1] * (fy - j) + g[2] * (fz - k);
    };
    const double u = Fade(fx), v = Fade(fy), w = Fade(fz);
    const double z0y0 = Lerp(u, corner(0, 0, 0), corner(1, 0, 0));
    const double z0y1 = Lerp(u, corner(0, 1, 0), corner(1, 1, 0));
    const double z1y0 = Lerp(u, corner(0, 0, 1), corner(1, 0, 1));
    const double z1y1 = Lerp(u, corner(0, 1, 1), corner(1, 1, 1));
    return Lerp(w, Lerp(v, z0y0, z0y1), Lerp(v, z1y0, z1y1));
}

double PerlinImprovedNoise::Fractal(double x, double y, double z, double octaves, double gain,
                                    double lacunarity) const {
    // At least one octave. With 2.5, n is 2 and f is 0.5: two full octaves and a third at half
    // weight. A whole count still runs the extra octave, at weight 0.
    const double o = std::max(octaves, 1.0);
    const int n = int(std::floor(o));
    const double f = o - double(n);
    double sum = 0, weightSum = 0, frequency = 1, amplitude = 1;
    for (int i = 0; i <= n; ++i) {
        // The shift adds up from octave to octave, so the zeros at integer coordinates don't all
        // fall on the same points.
        x += 31.3819;
        y += 15.8913;
        z += 65.5837;
        const double v = Noise3d(frequency * x, frequency * y, frequency * z) * amplitude;
        if (i < n) {
            sum += v;
            weightSum += amplitude;
        } else {
            sum += v * f;
            weightSum += amplitude * f;
        }
        frequency *= lacunarity;
        amplitude *= gain;
    }
    // The first octave counts in full, so with a gain of 0 or more the divisor is at least 1. Gain
    // 0.5 and 2.5 octaves give 1 + 0.5 + 0.125 = 1.625.
    return sum / weightSum;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Four points of a row at a time, every lane running the scalar operations
// in their order (no fused products), so each value is the scalar one to
// the bit. A group whose points lie in more than two cells, or far from
// zero, is left to the caller: the count done comes back.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
namespace avx2 {

// What the points of a row share within one octave. Y and Z are already masked to 0..255, fy and
// fz are offsets within the cell, and v and w are their faded values. fraction applies only when
// last is set.
struct RowOctave {
    const int* permutation;
    const double (*gradients)[3];
    int Y, Z;
    double frequency, amplitude, fraction, fy, fz, v, w;
    bool last;
};

inline __m256d Fade4(__m256d t) {
    const __m256d t3 = _mm256_mul_pd(_mm256_mul_pd(t, t), t);
    const __m256d inner =
        _mm256_add_pd(_mm256_mul_pd(t, _mm256_sub_pd(_mm256_mul_pd(t, _mm256_set1_pd(6.0)),
                                                     _mm256_set1_pd(15.0))),
                      _mm256_set1_pd(10.0));
    return _mm256_mul_pd(t3, inner);
}

inline __m256d Lerp4(__m256d t, __m256d a, __m256d b) {
    return _mm256_add_pd(a, _mm256_mul_pd(t, _mm256_sub_pd(b, a)));
}

// Adds one octave to out for the leading groups of four and returns how many points it did, a
// multiple of 4. at is stepped in place, which carries the shift on to the next octave.
int Octave(const RowOctave& o, double* at, int n, double* out) {
    const __m256d step = _mm256_set1_pd(31.3819), frequency = _mm256_set1_pd(o.frequency);
    const __m256d offset = _mm256_set1_pd(100000.0), one = _mm256_set1_pd(1.0);
    const __m256d limit = _mm256_set1_pd(2147483000.0);
    const __m256d fy = _mm256_set1_pd(o.fy), fz = _mm256_set1_pd(o.fz);
    const __m256d fy1 = _mm256_set1_pd(o.fy - 1), fz1 = _mm256_set1_pd(o.fz - 1);
    const __m256d v = _mm256_set1_pd(o.v), w = _mm256_set1_pd(o.w);
    const __m256d amplitude = _mm256_set1_pd(o.amplitude), fraction = _mm256_set1_pd(o.fraction);
    // The corners' gradients of two cells, kept while the points stay in
    // them.
    int cells[2] = {-1, -1};
    const double* g[2][8] = {};
    auto gradients = [&](int slot, int X) {
        cells[slot] = X;
        for (int c = 0; c < 8; ++c) {
            const int ci = c & 1, cj = (c >> 1) & 1, ck = c >> 2;
            const int a = o.permutation[o.permutation[(X + ci) & 255] + ((o.Y + cj) & 255)] +
                          ((o.Z + ck) & 255);
            g[slot][c] = o.gradients[a];
        }
    };
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d x = _mm256_add_pd(_mm256_loadu_pd(at + k), step);
        const __m256d xx = _mm256_add_pd(_mm256_mul_pd(frequency, x), offset);
        const __m256d x0 = _mm256_floor_pd(xx);
        // Clearing the sign bit gives the magnitude. The test is "not less than", so NaN also
        // stops the loop, and what passes fits the 32-bit conversion below.
        if (_mm256_movemask_pd(
                _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), x0), limit, _CMP_NLT_UQ)) != 0)
            break;
        const __m128i X = _mm_and_si128(_mm256_cvttpd_epi32(x0), _mm_set1_epi32(255));
        alignas(16) int lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), X);
        // Lanes of the first cell and of a second one.
        const int first = lanes[0];
        int second = first;
        bool fits = true;
        for (int l = 1; l < 4; ++l)
            if (lanes[l] != first) {
                // Cells 7, 7, 8, 8 or 7, 8, 7, 8 pass; 7, 8, 9, 9 fails, as only two cells'
                // gradients are kept.
                if (second != first && lanes[l] != second)
                    fits = false;
                second = lanes[l];
            }
        if (!fits)
            break;
        // Stored only once the group is accepted: a refused group has to stay unstepped, because
        // the scalar loop adds the shift itself.
        _mm256_storeu_pd(at + k, x);
        const int a = cells[0] == first ? 0 : cells[1] == first ? 1 : -1;
        // A new first cell goes into the slot that doesn't hold the second one. With 7 and 8 kept,
        // a group in 8 and 9 reuses 8 and overwrites 7.
        const int sa = a >= 0 ? a : (cells[0] == second ? 1 : 0);
        if (a < 0)
            gradients(sa, first);
        const int b = cells[0] == second ? 0 : cells[1] == second ? 1 : -1;
        const int sb = b >= 0 ? b : 1 - sa;
        if (b < 0)
            gradients(sb, second);
        // Each 32-bit match widens to 64 bits so that blendv can pick per lane. With a single
        // cell, second equals first and all lanes match.
        const __m256d inSecond =
            _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_cmpeq_epi32(X, _mm_set1_epi32(second))));
        const __m256d fx = _mm256_sub_pd(xx, x0), fx1 = _mm256_sub_pd(fx, one);
        auto component = [&](int c, int d) {
            return _mm256_blendv_pd(_mm256_broadcast_sd(&g[sa][c][d]),
                                    _mm256_broadcast_sd(&g[sb][c][d]), inSecond);
        };
        auto corner = [&](int c, __m256d gx, __m256d gy, __m256d gz) {
            return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(component(c, 0), gx),
                                               _mm256_mul_pd(component(c, 1), gy)),
                                 _mm256_mul_pd(component(c, 2), gz));
        };
        const __m256d u = Fade4(fx);
        const __m256d z0y0 = Lerp4(u, corner(0, fx, fy, fz), corner(1, fx1, fy, fz));
        const __m256d z0y1 = Lerp4(u, corner(2, fx, fy1, fz), corner(3, fx1, fy1, fz));
        const __m256d z1y0 = Lerp4(u, corner(4, fx, fy, fz1), corner(5, fx1, fy, fz1));
        const __m256d z1y1 = Lerp4(u, corner(6, fx, fy1, fz1), corner(7, fx1, fy1, fz1));
        __m256d value =
            _mm256_mul_pd(Lerp4(w, Lerp4(v, z0y0, z0y1), Lerp4(v, z1y0, z1y1)), amplitude);
        if (o.last)
            value = _mm256_mul_pd(value, fraction);
        _mm256_storeu_pd(out + k, _mm256_add_pd(_mm256_loadu_pd(out + k), value));
    }
    return k;
}

} // namespace avx2
} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

void PerlinImprovedNoise::Fractal(const double* x, int n, double y, double z, double octaves,
                                  double gain, double lacunarity, double* out) const {
    if (n <= 0)
        return;
    const double o = std::max(octaves, 1.0);
    const int whole = int(std::floor(o));
    const double f = o - double(whole);
    // A copy, since each octave steps the points. It is made before out is cleared, so x and out
    // may be the same array.
    std::vector<double> at(x, x + n);
    std::fill(out, out + n, 0.0);
    double weightSum = 0, frequency = 1, amplitude = 1;
    for (int i = 0; i <= whole; ++i) {
        y += 15.8913;
        z += 65.5837;
        // The row's and the depth's cell, as Noise3d takes them.
        const double yy = frequency * y + 100000.0, zz = frequency * z + 100000.0;
        const double y0 = std::floor(yy), z0 = std::floor(zz);
        const int Y = int(int64_t(y0) & 255), Z = int(int64_t(z0) & 255);
        const double fy = yy - y0, fz = zz - z0;
        const double fy1 = fy - 1, fz1 = fz - 1;
        const double v = Fade(fy), w = Fade(fz);
        int done = 0;
#if defined(__GNUC__) && defined(__x86_64__)
        if (ProcessorHasAvx2()) {
            const avx2::RowOctave row{fPermutation, fGradients, Y, Z, frequency, amplitude, f,
                                      fy,           fz,         v, w, i == whole};
            done = avx2::Octave(row, at.data(), n, out);
        }
#endif
        // The corners' gradients, kept while the points stay in one cell.
        int lastX = -1;
        const double* g[8] = {};
        for (int k = done; k < n; ++k) {
            at[size_t(k)] += 31.3819;
            const double xx = frequency * at[size_t(k)] + 100000.0;
            const double x0 = std::floor(xx);
            const int X = int(int64_t(x0) & 255);
            const double fx = xx - x0, fx1 = fx - 1;
            // lastX starts at -1, which no masked X equals, so the first point loads the
            // gradients.
            if (X != lastX) {
                lastX = X;
                for (int c = 0; c < 8; ++c) {
                    // Bits 0, 1 and 2 of c are the steps in x, y and z: corner 5 is (1, 0, 1).
                    const int ci = c & 1, cj = (c >> 1) & 1, ck = c >> 2;
                    const int a = fPermutation[fPermutation[(X + ci) & 255] + ((Y + cj) & 255)] +
                                  ((Z + ck) & 255);
                    g[c] = fGradients[a];
                }
            }
            auto corner = [&](int c, double gx, double gy, double gz) {
                return g[c][0] * gx + g[c][1] * gy + g[c][2] * gz;
            };
            const double u = Fade(fx);
            const double z0y0 = Lerp(u, corner(0, fx, fy, fz), corner(1, fx1, fy, fz));
            const double z0y1 = Lerp(u, corner(2, fx, fy1, fz), corner(3, fx1, fy1, fz));
            const double z1y0 = Lerp(u, corner(4, fx, fy, fz1), corner(5, fx1, fy, fz1));
            const double z1y1 = Lerp(u, corner(6, fx, fy1, fz1), corner(7, fx1, fy1, fz1));
            const double value = Lerp(w, Lerp(v, z0y0, z0y1), Lerp(v, z1y0, z1y1)) * amplitude;
            out[k] += i < whole ? value : value * f;
        }
        weightSum += i < whole ? amplitude : amplitude * f;
        frequency *= lacunarity;
        amplitude *= gain;
    }
    for (int k = 0; k < n; ++k)
        out[k] /= weightSum;
}

ZKT_END_NAMESPACE
