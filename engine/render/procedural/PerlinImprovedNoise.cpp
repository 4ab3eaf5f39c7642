#include "PerlinImprovedNoise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kDirections[16][3] = {
    {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
    {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}, {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};

double Fade(double t) {
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}
double Lerp(double t, double a, double b) {
    return a + t * (b - a);
}

// An index 0..i from a 32-bit draw.
int Below(uint32_t r, int i) {
    return int(std::floor(double(r) * 0x1p-32 * double(i + 1)));
}

} // namespace

PerlinImprovedNoise::PerlinImprovedNoise(long seed) {
    const uint32_t s = seed == 0 ? 0xFEEB1881u : uint32_t(seed);
    std::mt19937 random(uint32_t(2u * s + 1u));
    for (int j = 0; j < 256; ++j) {
        fPermutation[j] = j;
        std::copy(kDirections[j % 16], kDirections[j % 16] + 3, fGradients[j]);
    }
    for (int i = 255; i >= 1; --i) {
        int k = Below(uint32_t(random()), i);
        std::swap(fPermutation[i], fPermutation[k]);
        k = Below(uint32_t(random()), i);
        for (int c = 0; c < 3; ++c)
            std::swap(fGradients[i][c], fGradients[k][c]);
    }
    for (int j = 0; j < 256; ++j) {
        fPermutation[256 + j] = fPermutation[j];
        std::copy(fGradients[j], fGradients[j] + 3, fGradients[256 + j]);
    }
}

double PerlinImprovedNoise::Noise3d(double x, double y, double z) const {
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
    const double o = std::max(octaves, 1.0);
    const int n = int(std::floor(o));
    const double f = o - double(n);
    double sum = 0, weightSum = 0, frequency = 1, amplitude = 1;
    for (int i = 0; i <= n; ++i) {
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
    return sum / weightSum;
}

void PerlinImprovedNoise::Fractal(const double* x, int n, double y, double z, double octaves,
                                  double gain, double lacunarity, double* out) const {
    if (n <= 0)
        return;
    const double o = std::max(octaves, 1.0);
    const int whole = int(std::floor(o));
    const double f = o - double(whole);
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
        // The corners' gradients, kept while the points stay in one cell.
        int lastX = -1;
        const double* g[8] = {};
        for (int k = 0; k < n; ++k) {
            at[size_t(k)] += 31.3819;
            const double xx = frequency * at[size_t(k)] + 100000.0;
            const double x0 = std::floor(xx);
            const int X = int(int64_t(x0) & 255);
            const double fx = xx - x0, fx1 = fx - 1;
            if (X != lastX) {
                lastX = X;
                for (int c = 0; c < 8; ++c) {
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
