// The engine's lattice gradient noise and the fractal sums built on it.
// Single precision throughout; the only state is the permutation and
// gradient tables, built once, and the octave weights of the fractal sums.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// Builds the tables once, whichever thread asks first; later calls return at
// once. The build seeds the calling thread's random generator with 1 and
// draws 129 numbers from it, so renderers call this on the host's thread
// before their jobs start.
void InitNoiseTables();

// Three-dimensional noise, 0 at every lattice point.
float Noise3(float x, float y, float z);
// The same with the lattice wrapped in x and y; periods are held to 1..256.
float Noise3(float x, float y, float z, SInt32 xPeriod, SInt32 yPeriod);
// Two-dimensional noise wrapped in both axes; periods are held to 1..256.
float Noise2(float x, float y, SInt32 xPeriod, SInt32 yPeriod);

// Adds octaves of Noise3 at one depth to each of count points: sums[i] +=
// weight[k] * Noise3(x[i] * frequency[k], y[i] * frequency[k], z *
// frequency[k]) for k = 0 .. octaves - 1 in turn (the noise's absolute
// value with absolute), the same bits as that loop gives, eight points at a
// time where the processor has AVX2.
void AddNoise3Octaves(const float* x, const float* y, float z, const float* frequency,
                      const float* weight, int octaves, bool absolute, float* sums, SInt32 count);

// The fractal sums: octave i weighs lacunarity^(-i H). Octave counts are
// held to 0..20, the octaves the weight table has.
float fBm(float x, float y, float z, float H, float lacunarity, float octaves);
// fBm(x[i], y[i], z, H, lacunarity, octaves) into out[i] for each of count
// points, the same bits, eight points at a time where the processor has AVX2.
void fBmPoints(const float* x, const float* y, float z, float H, float lacunarity, float octaves,
               float* out, SInt32 count);
float periodfBm(float x, float y, float z, float H, float lacunarity, float octaves, SInt32 xPeriod,
                SInt32 yPeriod);
float Turbulence(float x, float y, float z, float H, float lacunarity, float octaves);
float Turbulence2(float x, float y, float z, float H, float lacunarity, float octaves);
float periodTurbulence(float x, float y, float z, float H, float lacunarity, float octaves,
                       SInt32 xPeriod, SInt32 yPeriod);
float MultiFractal(float x, float y, float z, float H, float lacunarity, float octaves, float gain);

ZKT_END_NAMESPACE
