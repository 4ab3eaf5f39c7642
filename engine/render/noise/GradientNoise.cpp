#include "GradientNoise.h"

#include "foundation/PositiveModulo.h"
#include "foundation/ProcessorFeatures.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace {

enum { kTableSize = 256, kMaxOctaves = 20, kMaxPeriod = 256 };
// The octaves the runs of points take at a time.
enum { kOctaveBlock = 32 };

// Entries 256..513 repeat 0..257 so a table entry plus an index below 258
// stays inside.
SInt32 gPermutation[2 * kTableSize + 2];

constexpr float kG = 0.70710678f;
// The edge-midpoint directions of a cube, four of them twice.
const float kGradients[16][3] = {{kG, kG, 0}, {-kG, kG, 0}, {kG, -kG, 0}, {-kG, -kG, 0},
                                 {kG, 0, kG}, {-kG, 0, kG}, {kG, 0, -kG}, {-kG, 0, -kG},
                                 {0, kG, kG}, {0, -kG, kG}, {0, kG, -kG}, {0, -kG, -kG},
                                 {kG, kG, 0}, {-kG, kG, 0}, {0, -kG, kG}, {0, -kG, -kG}};

// The low four bits of the hashes of a cell's four corners in x and y,
// cell (bx, by) at bx * 256 + by: P[P[bx] + by] in bits 0..3, then with bx
// + 1 in bits 4..7, by + 1 in bits 8..11 and both in bits 12..15 (the
// gradient takes only those bits). One more entry, so that four bytes read
// at the last stay inside.
UInt16 gCornerHashes[kTableSize * kTableSize + 1];

std::once_flag gTablesOnce;
// Set once the tables are complete: later calls skip the once-flag.
std::atomic<bool> gTablesBuilt{false};

void BuildTables() {
    zkt_srand(1);
    for (int i = 0; i <= kTableSize; ++i)
        gPermutation[i] = i;
    for (int i = kTableSize; i >= 0; i -= 2)
        std::swap(gPermutation[i], gPermutation[zkt_rand() % kTableSize]);
    for (int i = 0; i < kTableSize; ++i)
        gPermutation[kTableSize + i] = gPermutation[i];
    gPermutation[2 * kTableSize] = gPermutation[kTableSize];
    gPermutation[2 * kTableSize + 1] = gPermutation[kTableSize + 1];
    const SInt32* P = gPermutation;
    for (int bx = 0; bx < kTableSize; ++bx)
        for (int by = 0; by < kTableSize; ++by) {
            const int bx1 = (bx + 1) & (kTableSize - 1), by1 = (by + 1) & (kTableSize - 1);
            const int i = P[bx], j = P[bx1];
            gCornerHashes[bx * kTableSize + by] =
                UInt16((P[i + by] & 15) | (P[j + by] & 15) << 4 | (P[i + by1] & 15) << 8 |
                       (P[j + by1] & 15) << 12);
        }
}

inline float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
inline float Lerp(float t, float a, float b) {
    return a + t * (b - a);
}

// The lattice cell of c: its fraction and floor(c) + 45600 reduced to
// 0..period - 1 with a positive modulo, so that no coordinate (however far
// below zero, however large, or not a number) reads outside the tables.
struct Lattice {
    SInt32 b0, b1;
    float t, t1;
};

inline Lattice Cell(float c, SInt32 period) {
    Lattice l;
    SInt32 b;
    if (c > -1.0e9f && c < 1.0e9f) {
        // floor(c) exactly, as the double floor rounded back to float is.
        SInt32 i = SInt32(c);
        if (float(i) > c)
            --i;
        l.t = c - float(i);
        // The table's own size wraps with a mask (the same positive modulo).
        b = period == kTableSize ? (i + 45600) & (kTableSize - 1)
                                 : PositiveModulo(i + 45600, period);
    } else {
        const float f = float(std::floor(double(c)));
        l.t = c - f;
        if (std::isfinite(f)) {
            const double m = std::fmod(double(f) + 45600.0, double(period));
            b = SInt32(m < 0 ? m + period : m);
        } else {
            b = 0; // infinite or not a number: the value is not a number anyway
        }
    }
    l.t1 = l.t - 1.0f;
    l.b0 = b;
    l.b1 = b + 1 == period ? 0 : b + 1;
    return l;
}

inline SInt32 ClampPeriod(SInt32 p) {
    return std::clamp<SInt32>(p, 1, kMaxPeriod);
}

inline float Dot3(int g, float x, float y, float z) {
    const float* v = kGradients[g & 15];
    return v[0] * x + v[1] * y + v[2] * z;
}

float Lattice3(const Lattice& lx, const Lattice& ly, const Lattice& lz) {
    const SInt32* P = gPermutation;
    const SInt32 i = P[lx.b0], j = P[lx.b1];
    const SInt32 h00 = P[i + ly.b0], h10 = P[j + ly.b0];
    const SInt32 h01 = P[i + ly.b1], h11 = P[j + ly.b1];
    const float sx = Fade(lx.t), sy = Fade(ly.t), sz = Fade(lz.t);

    float a = Lerp(sx, Dot3(h00 + lz.b0, lx.t, ly.t, lz.t), Dot3(h10 + lz.b0, lx.t1, ly.t, lz.t));
    float b = Lerp(sx, Dot3(h01 + lz.b0, lx.t, ly.t1, lz.t), Dot3(h11 + lz.b0, lx.t1, ly.t1, lz.t));
    const float near = Lerp(sy, a, b);
    a = Lerp(sx, Dot3(h00 + lz.b1, lx.t, ly.t, lz.t1), Dot3(h10 + lz.b1, lx.t1, ly.t, lz.t1));
    b = Lerp(sx, Dot3(h01 + lz.b1, lx.t, ly.t1, lz.t1), Dot3(h11 + lz.b1, lx.t1, ly.t1, lz.t1));
    const float far = Lerp(sy, a, b);
    return Lerp(sz, near, far) * 1.5f;
}

// The octave weights. Each thread keeps its own, so that callers with
// different exponents on several threads never read a half-refreshed table.
struct OctaveWeights {
    float weight[kMaxOctaves];
    float H = 0;
    float lacunarity = 0;
    bool empty = true;
};

thread_local OctaveWeights tWeights;

const float* Weights(float H, float lacunarity) {
    OctaveWeights& w = tWeights;
    if (w.empty || w.H != H || w.lacunarity != lacunarity) {
        double frequency = 1.0;
        for (int i = 0; i < kMaxOctaves; ++i) {
            w.weight[i] = float(std::pow(frequency, double(-H)));
            frequency *= lacunarity;
        }
        w.H = H;
        w.lacunarity = lacunarity;
        w.empty = false;
    }
    return w.weight;
}

inline float ClampOctaves(float octaves) {
    // Not a number runs no octave.
    return octaves > 0 ? std::min(octaves, float(kMaxOctaves)) : 0.0f;
}

// Truncation toward zero, saturating.
inline SInt32 TruncInt(float v) {
    if (!(v == v))
        return 0;
    return SInt32(std::clamp(v, -2.0e9f, 2.0e9f));
}

// x = (trunc(x) mod period) + (x - trunc(x)), the remainder of truncation.
inline float WrapStart(float x, SInt32 period) {
    const float whole = std::trunc(x);
    return float(TruncInt(whole) % period) + (x - whole);
}

inline SInt32 NextPeriod(SInt32 period, SInt32 multiplier) {
    return ClampPeriod(SInt32(std::clamp<int64_t>(int64_t(period) * multiplier, 1, kMaxPeriod)));
}

// One point's octaves, each depth's cell given: the scalar form of the runs.
inline float OctaveSum(float x, float y, const Lattice* depth, const float* frequency,
                       const float* weight, int octaves, bool absolute, float sum) {
    for (int k = 0; k < octaves; ++k) {
        const float f = frequency[k];
        const float n = Lattice3(Cell(x * f, kTableSize), Cell(y * f, kTableSize), depth[k]);
        sum += weight[k] * (absolute ? std::fabs(n) : n);
    }
    return sum;
}

} // namespace

#if defined(__GNUC__) && defined(__x86_64__)
// The same octaves eight points at a time. Every lane runs the scalar
// operations in their order (no fused products), so each sum is the scalar
// one to the bit; a group with a coordinate outside the fast cell's range
// goes the scalar way.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
namespace avx2 {

struct Cells {
    __m256i b0, b1;
    __m256 t, t1;
};

// Cell for eight coordinates; false when one lies outside +-1e9 or is not a
// number.
inline bool Cell8(__m256 c, Cells& l) {
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(c, _mm256_set1_ps(-1.0e9f), _CMP_GT_OQ),
                                        _mm256_cmp_ps(c, _mm256_set1_ps(1.0e9f), _CMP_LT_OQ));
    if (_mm256_movemask_ps(inside) != 0xFF)
        return false;
    __m256i i = _mm256_cvttps_epi32(c);
    // -1 where the truncation lies above c.
    i = _mm256_add_epi32(i,
                         _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(i), c, _CMP_GT_OQ)));
    l.t = _mm256_sub_ps(c, _mm256_cvtepi32_ps(i));
    l.t1 = _mm256_sub_ps(l.t, _mm256_set1_ps(1.0f));
    const __m256i mask = _mm256_set1_epi32(kTableSize - 1);
    l.b0 = _mm256_and_si256(_mm256_add_epi32(i, _mm256_set1_epi32(45600)), mask);
    l.b1 = _mm256_and_si256(_mm256_add_epi32(l.b0, _mm256_set1_epi32(1)), mask);
    return true;
}

inline __m256 Fade8(__m256 t) {
    const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(t, t), t);
    const __m256 inner =
        _mm256_sub_ps(_mm256_mul_ps(t, _mm256_set1_ps(6.0f)), _mm256_set1_ps(15.0f));
    return _mm256_mul_ps(cube, _mm256_add_ps(_mm256_mul_ps(t, inner), _mm256_set1_ps(10.0f)));
}

inline __m256 Lerp8(__m256 t, __m256 a, __m256 b) {
    return _mm256_add_ps(a, _mm256_mul_ps(t, _mm256_sub_ps(b, a)));
}

// The gradients' components take three values, 0, kG and -kG: for each
// component a byte table gives, per gradient, four times the value's place
// in a table of the three floats, which a second shuffle reads.
struct Gradients {
    __m256i x, y, z;
    __m256i values;
};

inline Gradients LoadGradients() {
    alignas(32) UInt8 places[3][32];
    for (int g = 0; g < 16; ++g)
        for (int c = 0; c < 3; ++c) {
            const float v = kGradients[g][c];
            const UInt8 place = v == 0.0f ? 0 : v > 0.0f ? 4 : 8;
            places[c][g] = places[c][g + 16] = place;
        }
    alignas(32) float values[8] = {0.0f, kG, -kG, 0.0f, 0.0f, kG, -kG, 0.0f};
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(places[0])),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(places[1])),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(places[2])),
            _mm256_castps_si256(_mm256_load_ps(values))};
}

// Dot3 of hash h (its low four bits).
inline __m256 Dot8(const Gradients& G, __m256i h, __m256 x, __m256 y, __m256 z) {
    // The gradient in every byte of its lane, then the bytes of its values.
    const __m256i g =
        _mm256_shuffle_epi8(_mm256_and_si256(h, _mm256_set1_epi32(15)),
                            _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0,
                                             0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
    const __m256i bytes = _mm256_set1_epi32(0x03020100);
    const auto pick = [&](__m256i places) {
        return _mm256_castsi256_ps(
            _mm256_shuffle_epi8(G.values, _mm256_add_epi8(_mm256_shuffle_epi8(places, g), bytes)));
    };
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(pick(G.x), x), _mm256_mul_ps(pick(G.y), y)),
                         _mm256_mul_ps(pick(G.z), z));
}

// Lattice3 over eight x and y cells at one depth.
inline __m256 Lattice8(const Gradients& G, const Cells& lx, const Cells& ly, const Lattice& lz,
                       __m256 sz) {
    const __m256i cell = _mm256_or_si256(_mm256_slli_epi32(lx.b0, 8), ly.b0);
    const __m256i hashes =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(gCornerHashes), cell, 2);
    const __m256i h00 = hashes, h10 = _mm256_srli_epi32(hashes, 4);
    const __m256i h01 = _mm256_srli_epi32(hashes, 8), h11 = _mm256_srli_epi32(hashes, 12);
    const __m256 sx = Fade8(lx.t), sy = Fade8(ly.t);
    const __m256 tz = _mm256_set1_ps(lz.t), tz1 = _mm256_set1_ps(lz.t1);
    const __m256i z0 = _mm256_set1_epi32(lz.b0), z1 = _mm256_set1_epi32(lz.b1);

    __m256 a = Lerp8(sx, Dot8(G, _mm256_add_epi32(h00, z0), lx.t, ly.t, tz),
                     Dot8(G, _mm256_add_epi32(h10, z0), lx.t1, ly.t, tz));
    __m256 b = Lerp8(sx, Dot8(G, _mm256_add_epi32(h01, z0), lx.t, ly.t1, tz),
                     Dot8(G, _mm256_add_epi32(h11, z0), lx.t1, ly.t1, tz));
    const __m256 near = Lerp8(sy, a, b);
    a = Lerp8(sx, Dot8(G, _mm256_add_epi32(h00, z1), lx.t, ly.t, tz1),
              Dot8(G, _mm256_add_epi32(h10, z1), lx.t1, ly.t, tz1));
    b = Lerp8(sx, Dot8(G, _mm256_add_epi32(h01, z1), lx.t, ly.t1, tz1),
              Dot8(G, _mm256_add_epi32(h11, z1), lx.t1, ly.t1, tz1));
    const __m256 far = Lerp8(sy, a, b);
    return _mm256_mul_ps(Lerp8(sz, near, far), _mm256_set1_ps(1.5f));
}

// The groups of eight; answers how many points it took.
SInt32 AddOctaves(const float* x, const float* y, const Lattice* depth, const float* frequency,
                  const float* weight, int octaves, bool absolute, float* sums, SInt32 count) {
    const Gradients G = LoadGradients();
    float fade[kOctaveBlock];
    for (int k = 0; k < octaves && k < kOctaveBlock; ++k)
        fade[k] = Fade(depth[k].t);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    SInt32 i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 px = _mm256_loadu_ps(x + i), py = _mm256_loadu_ps(y + i);
        __m256 sum = _mm256_loadu_ps(sums + i);
        bool fast = true;
        for (int k = 0; k < octaves && fast; ++k) {
            const __m256 f = _mm256_set1_ps(frequency[k]), sz = _mm256_set1_ps(fade[k]);
            Cells lx, ly;
            fast = Cell8(_mm256_mul_ps(px, f), lx) && Cell8(_mm256_mul_ps(py, f), ly);
            if (fast) {
                __m256 n = Lattice8(G, lx, ly, depth[k], sz);
                if (absolute)
                    n = _mm256_and_ps(n, magnitude);
                sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(weight[k]), n));
            }
        }
        if (fast)
            _mm256_storeu_ps(sums + i, sum);
        else
            for (SInt32 j = i; j < i + 8; ++j)
                sums[j] =
                    OctaveSum(x[j], y[j], depth, frequency, weight, octaves, absolute, sums[j]);
    }
    return i;
}

// fBm of eight points at a time at one depth: the coordinates scaled by the
// lacunarity octave after octave as fBm scales them, the sum in its order;
// a group with a coordinate outside the fast cell's range takes fBm itself.
SInt32 FractalPoints(const float* x, const float* y, const Lattice* depth, float lacunarity,
                     const float* weight, int whole, float remainder, float z, float H,
                     float octaves, float* out, SInt32 count) {
    const Gradients G = LoadGradients();
    const int total = whole + (remainder > 0 ? 1 : 0);
    float fade[kMaxOctaves + 1];
    for (int k = 0; k < total; ++k)
        fade[k] = Fade(depth[k].t);
    const __m256 l = _mm256_set1_ps(lacunarity);
    SInt32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 px = _mm256_loadu_ps(x + i), py = _mm256_loadu_ps(y + i);
        __m256 sum = _mm256_setzero_ps();
        bool fast = true;
        for (int k = 0; k < total; ++k) {
            Cells lx, ly;
            if (!Cell8(px, lx) || !Cell8(py, ly)) {
                fast = false;
                break;
            }
            const __m256 n = Lattice8(G, lx, ly, depth[k], _mm256_set1_ps(fade[k]));
            const __m256 term = k < whole
                                    ? _mm256_mul_ps(n, _mm256_set1_ps(weight[k]))
                                    : _mm256_mul_ps(_mm256_mul_ps(n, _mm256_set1_ps(remainder)),
                                                    _mm256_set1_ps(weight[whole]));
            sum = _mm256_add_ps(sum, term);
            px = _mm256_mul_ps(px, l);
            py = _mm256_mul_ps(py, l);
        }
        if (fast)
            _mm256_storeu_ps(out + i, sum);
        else
            for (SInt32 j = i; j < i + 8; ++j)
                out[j] = fBm(x[j], y[j], z, H, lacunarity, octaves);
    }
    return i;
}

} // namespace avx2
} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

void InitNoiseTables() {
    // Every noise value asks: once built, one load answers.
    if (gTablesBuilt.load(std::memory_order_acquire))
        return;
    std::call_once(gTablesOnce, [] {
        BuildTables();
        gTablesBuilt.store(true, std::memory_order_release);
    });
}

float Noise3(float x, float y, float z) {
    InitNoiseTables();
    return Lattice3(Cell(x, kTableSize), Cell(y, kTableSize), Cell(z, kTableSize));
}

float Noise3(float x, float y, float z, SInt32 xPeriod, SInt32 yPeriod) {
    InitNoiseTables();
    return Lattice3(Cell(x, ClampPeriod(xPeriod)), Cell(y, ClampPeriod(yPeriod)),
                    Cell(z, kTableSize));
}

float Noise2(float x, float y, SInt32 xPeriod, SInt32 yPeriod) {
    InitNoiseTables();
    const Lattice lx = Cell(x, ClampPeriod(xPeriod)), ly = Cell(y, ClampPeriod(yPeriod));
    const SInt32* P = gPermutation;
    auto corner = [&](SInt32 bx, SInt32 by, float fx, float fy) {
        const float* g = kGradients[P[P[bx] + by] & 15];
        return g[0] * fx + g[1] * fy;
    };
    const float sx = Fade(lx.t), sy = Fade(ly.t);
    const float a = Lerp(sx, corner(lx.b0, ly.b0, lx.t, ly.t), corner(lx.b1, ly.b0, lx.t1, ly.t));
    const float b = Lerp(sx, corner(lx.b0, ly.b1, lx.t, ly.t1), corner(lx.b1, ly.b1, lx.t1, ly.t1));
    return Lerp(sy, a, b) * 1.5f;
}

void AddNoise3Octaves(const float* x, const float* y, float z, const float* frequency,
                      const float* weight, int octaves, bool absolute, float* sums, SInt32 count) {
    InitNoiseTables();
    if (count <= 0 || octaves <= 0)
        return;
    // The depth's cells, one per octave, as every point shares them.
    Lattice depth[kOctaveBlock];
    for (int first = 0; first < octaves; first += kOctaveBlock) {
        const int n = std::min<int>(kOctaveBlock, octaves - first);
        for (int k = 0; k < n; ++k)
            depth[k] = Cell(z * frequency[first + k], kTableSize);
        SInt32 done = 0;
#if defined(__GNUC__) && defined(__x86_64__)
        if (ProcessorHasAvx2())
            done = avx2::AddOctaves(x, y, depth, frequency + first, weight + first, n, absolute,
                                    sums, count);
#endif
        for (SInt32 i = done; i < count; ++i)
            sums[i] = OctaveSum(x[i], y[i], depth, frequency + first, weight + first, n, absolute,
                                sums[i]);
    }
}

float fBm(float x, float y, float z, float H, float lacunarity, float octaves) {
    const float* weight = Weights(H, lacunarity);
    octaves = ClampOctaves(octaves);
    const int n = int(octaves);
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += Noise3(x, y, z) * weight[i];
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    const float r = octaves - float(n);
    if (r > 0)
        sum += Noise3(x, y, z) * r * weight[n];
    return sum;
}

void fBmPoints(const float* x, const float* y, float z, float H, float lacunarity, float octaves,
               float* out, SInt32 count) {
    InitNoiseTables();
    SInt32 done = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    if (count >= 8 && ProcessorHasAvx2()) {
        const float* weight = Weights(H, lacunarity);
        const float clamped = ClampOctaves(octaves);
        const int whole = int(clamped);
        const float remainder = clamped - float(whole);
        // The depth's cell of each octave, z scaled as fBm scales it.
        Lattice depth[kMaxOctaves + 1];
        float zk = z;
        for (int k = 0; k <= whole && k <= kMaxOctaves; ++k) {
            depth[k] = Cell(zk, kTableSize);
            zk *= lacunarity;
        }
        done = avx2::FractalPoints(x, y, depth, lacunarity, weight, whole, remainder, z, H, octaves,
                                   out, count);
    }
#endif
    for (SInt32 i = done; i < count; ++i)
        out[i] = fBm(x[i], y[i], z, H, lacunarity, octaves);
}

float periodfBm(float x, float y, float z, float H, float lacunarity, float octaves, SInt32 xPeriod,
                SInt32 yPeriod) {
    const float* weight = Weights(H, lacunarity);
    xPeriod = ClampPeriod(xPeriod);
    yPeriod = ClampPeriod(yPeriod);
    x = WrapStart(x, xPeriod);
    y = WrapStart(y, yPeriod);
    octaves = ClampOctaves(octaves);
    const int n = int(octaves);
    const SInt32 m = TruncInt(lacunarity);
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += Noise3(x, y, z, xPeriod, yPeriod) * weight[i];
        xPeriod = NextPeriod(xPeriod, m);
        yPeriod = NextPeriod(yPeriod, m);
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    const float r = octaves - float(n);
    if (r != 0)
        sum += Noise3(x, y, z, xPeriod, yPeriod) * r * weight[n];
    return sum;
}

float Turbulence(float x, float y, float z, float H, float lacunarity, float octaves) {
    const float* weight = Weights(H, lacunarity);
    octaves = ClampOctaves(octaves);
    float sum = 0;
    for (int i = 0; float(i) < octaves; ++i) {
        sum += std::fabs(Noise3(x, y, z) * weight[i]);
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    return sum;
}

float Turbulence2(float x, float y, float z, float H, float lacunarity, float octaves) {
    const float* weight = Weights(H, lacunarity);
    octaves = ClampOctaves(octaves);
    float sum = 0;
    for (int i = 0; float(i) < octaves; ++i) {
        sum += float((1.0 - double(Noise3(x, y, z))) * double(weight[i]));
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    return sum;
}

float periodTurbulence(float x, float y, float z, float H, float lacunarity, float octaves,
                       SInt32 xPeriod, SInt32 yPeriod) {
    const float* weight = Weights(H, lacunarity);
    xPeriod = ClampPeriod(xPeriod);
    yPeriod = ClampPeriod(yPeriod);
    x = WrapStart(x, xPeriod);
    y = WrapStart(y, yPeriod);
    octaves = ClampOctaves(octaves);
    const SInt32 m = TruncInt(lacunarity);
    float sum = 0;
    for (int i = 0; float(i) < octaves; ++i) {
        sum += (1.0f - Noise3(x, y, z, xPeriod, yPeriod)) * weight[i];
        xPeriod = NextPeriod(xPeriod, m);
        yPeriod = NextPeriod(yPeriod, m);
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    return sum;
}

float MultiFractal(float x, float y, float z, float H, float lacunarity, float octaves,
                   float gain) {
    const float* weight = Weights(H, lacunarity);
    octaves = ClampOctaves(octaves);
    float value = 1.0f;
    for (int i = 0; float(i) < octaves; ++i) {
        value *= Noise3(x, y, z) * gain * weight[i];
        x *= lacunarity;
        y *= lacunarity;
        z *= lacunarity;
    }
    return value;
}

ZKT_END_NAMESPACE
