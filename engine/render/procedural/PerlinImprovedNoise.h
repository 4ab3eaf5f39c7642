// Gradient noise with its own permutation and gradient tables, shuffled
// from a seed, so that differently seeded noises live side by side; and a
// normalised fractal sum of it.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

class PerlinImprovedNoise {
public:
    enum { kTableSize = 512 };

    explicit PerlinImprovedNoise(long seed);

    // Unscaled; 0 at integer coordinates.
    double Noise3d(double x, double y, double z) const;
    // The octaves' weighted mean; a fractional octave count weighs the last
    // octave by its fraction.
    double Fractal(double x, double y, double z, double octaves, double gain,
                   double lacunarity) const;
    // Fractal(x[i], y, z, ...) into out[i] for i < n, the same sums: what
    // the points share is worked out once.
    void Fractal(const double* x, int n, double y, double z, double octaves, double gain,
                 double lacunarity, double* out) const;

    int Permutation(int i) const { return fPermutation[i]; }
    const double* Gradient(int i) const { return fGradients[i]; }

private:
    int fPermutation[kTableSize];
    double fGradients[kTableSize][3];
};

ZKT_END_NAMESPACE
