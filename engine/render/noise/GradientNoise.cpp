#include "GradientNoise.h"

#include "foundation/PositiveModulo.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

ZKT_BEGIN_NAMESPACE

namespace {

enum { kTableSize = 256, kMaxOctaves = 20, kMaxPeriod = 256 };

// Entries 256..513 repeat 0..257 so a table entry plus an index below 258
// stays inside.
SInt32 gPermutation[2 * kTableSize + 2];

constexpr float kG = 0.70710678f;
// The edge-midpoint directions of a cube, four of them twice.
const float kGradients[16][3] = {{kG, kG, 0}, {-kG, kG, 0}, {kG, -kG, 0}, {-kG, -kG, 0},
                                 {kG, 0, kG}, {-kG, 0, kG}, {kG, 0, -kG}, {-kG, 0, -kG},
                                 {0, kG, kG}, {0, -kG, kG}, {0, kG, -kG}, {0, -kG, -kG},
                                 {kG, kG, 0}, {-kG, kG, 0}, {0, -kG, kG}, {0, -kG, -kG}};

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

} // namespace

void InitNoiseTables() {
    std::call_once(gTablesOnce, BuildTables);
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
