/*
 * Draws marble by running a sum of noise octaves through colour splines. MakeKnots turns the
 * settings into thirteen knots per channel, and DrawTexture makes them into cubics once, before
 * any pixel is drawn. For each run of pixels it adds up the octaves, then looks each sum up in the
 * splines: eight at a time where the processor has AVX2, with the scalar loop finishing the rest.
 * Both paths must give the same pixels, so a change to one needs the same change in the other.
 */
#include "MarbleTextureRenderer.h"

#include "foundation/CatmullRomSpline.h"
#include "foundation/ProcessorFeatures.h"
#include "params/ParamDescription.h"
#include "render/noise/GradientNoise.h"

#include <algorithm>
#include <cmath>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace {

constexpr int kKnots = MarbleTextureRenderer::kKnots;
constexpr float kBaseLuminance[kKnots] = {0.95f, 0.95f, 0.9f, 0.9f, 0.9f,  0.95f, 0.95f,
                                          0.76f, 0.76f, 0.7f, 0.7f, 0.95f, 0.7f};

// The four splines of a draw, alpha, red, green and blue, worked once.
struct Splines {
    CatmullRomCubics<kKnots> channel[4];
    bool useAlpha;
};

// A spline can swing past its knots, so the value is clamped before it becomes a channel.
inline EngineChannel SplineChannel(const Splines& s, int c, SInt32 segment, float u) {
    return TextureRenderer::ToChannel(
        TextureRenderer::Clamp01(s.channel[c].Segment(segment).At(u)));
}

// The pixels of a run of noise sums: the splines share the sum's segment.
void SplinePixels(const Splines& s, const float* sums, EnginePixel* out, SInt32 first,
                  SInt32 count) {
    // Starts at first, so it can finish a run that the eight-wide version began; with first at 0
    // it draws the whole run. Without useAlpha the alpha spline is not worked and pixels are
    // opaque.
    const EngineChannel full = EngineChannel(kEngineChannelMax);
    for (SInt32 i = first; i < count; ++i) {
        float u;
        const SInt32 k = CatmullRomSegment(TextureRenderer::Clamp01(sums[i]), kKnots, u);
        out[i] =
            EnginePixel(s.useAlpha ? SplineChannel(s, 0, k, u) : full, SplineChannel(s, 1, k, u),
                        SplineChannel(s, 2, k, u), SplineChannel(s, 3, k, u));
    }
}

} // namespace

#if defined(__GNUC__) && defined(__x86_64__)
// The same eight pixels at a time: each lane the scalar operations in their
// order, the cubics' coefficients picked from tables of sixteen.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
namespace avx2 {

// Each cubic spans four neighbouring knots, so 13 knots make 10 segments.
constexpr int kSegments = kKnots - 3;
static_assert(kSegments <= 16, "the segments fit a table of sixteen");

// Coefficient table[channel][c1, c2, c3, p1][segment].
struct SplineTables {
    alignas(32) float coefficient[4][4][16];
};

// Regroups the cubics by coefficient so that one lookup can serve eight pixels in different
// segments. Entries 10 to 15 stay 0 and are not picked, as k stops at 9.
SplineTables MakeTables(const Splines& s) {
    SplineTables t{};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < kSegments; ++k) {
            const CatmullRomCubic& cubic = s.channel[c].Segment(k);
            t.coefficient[c][0][k] = cubic.c1;
            t.coefficient[c][1][k] = cubic.c2;
            t.coefficient[c][2][k] = cubic.c3;
            t.coefficient[c][3][k] = cubic.p1;
        }
    return t;
}

// The permutes look at the low three bits of k only, and high chooses between the two halves of
// the table. Segment 9 is binary 1001: the low bits give 1, and the upper half's entry 1 is entry
// 9. The loads need the table aligned to 32 bytes.
inline __m256 Pick(const float* table, __m256i k, __m256 high) {
    return _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_load_ps(table), k),
                            _mm256_permutevar8x32_ps(_mm256_load_ps(table + 8), k), high);
}

// Answers how many pixels it drew.
SInt32 SplinePixels(const Splines& s, const float* sums, EnginePixel* out, SInt32 count) {
    const SplineTables t = MakeTables(s);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 full = _mm256_set1_ps(float(kEngineChannelMax));
    alignas(32) SInt32 channel[4][8];
    SInt32 i = 0;
    // Takes whole groups of eight only: a run of 20 draws 16 here and leaves 4 to the scalar loop.
    for (; i + 8 <= count; i += 8) {
        // Clamp01, then the segment's own hold (a number above 0, at most 1).
        const __m256 sum = _mm256_loadu_ps(sums + i);
        // The ordered comparison is false for a NaN, so the mask turns it into 0.
        const __m256 x =
            _mm256_and_ps(_mm256_cmp_ps(sum, zero, _CMP_GT_OQ), _mm256_min_ps(sum, one));
        const __m256 place = _mm256_mul_ps(x, _mm256_set1_ps(float(kSegments)));
        // A sum of exactly 1 lands at place 10, past the last segment; the limit makes it segment
        // 9 with u = 1. A sum of 0.55 gives segment 5 with u = 0.5.
        const __m256i k =
            _mm256_min_epi32(_mm256_cvttps_epi32(place), _mm256_set1_epi32(kSegments - 1));
        const __m256 u = _mm256_sub_ps(place, _mm256_cvtepi32_ps(k));
        // Moves bit 3 of k into the sign bit, the one bit the blend in Pick looks at.
        const __m256 high = _mm256_castsi256_ps(_mm256_slli_epi32(k, 28));
        for (int c = s.useAlpha ? 0 : 1; c < 4; ++c) {
            const float(*coefficient)[16] = t.coefficient[c];
            // Works ((c3 * u + c2) * u + c1) * u + p1. Multiply and add stay separate, since a
            // fused step rounds once instead of twice and could differ from the scalar pixels.
            __m256 v = _mm256_add_ps(_mm256_mul_ps(Pick(coefficient[2], k, high), u),
                                     Pick(coefficient[1], k, high));
            v = _mm256_add_ps(_mm256_mul_ps(v, u), Pick(coefficient[0], k, high));
            v = _mm256_add_ps(_mm256_mul_ps(v, u), Pick(coefficient[3], k, high));
            // Clamp01 (a zero's sign aside, which the truncation drops).
            v = _mm256_min_ps(_mm256_max_ps(v, zero), one);
            _mm256_store_si256(reinterpret_cast<__m256i*>(channel[c]),
                               _mm256_cvttps_epi32(_mm256_mul_ps(v, full)));
        }
        // Without useAlpha the loop above skipped channel 0, so its array holds nothing and must
        // not be read.
        for (int j = 0; j < 8; ++j)
            out[i + j] = EnginePixel(s.useAlpha ? EngineChannel(channel[0][j])
                                                : EngineChannel(kEngineChannelMax),
                                     EngineChannel(channel[1][j]), EngineChannel(channel[2][j]),
                                     EngineChannel(channel[3][j]));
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

// Works out the knots in two passes: the first finds the brightness of every knot and its range,
// which the second needs for stretching the contrast and applying the colours.
MarbleTextureRenderer::Knots MarbleTextureRenderer::MakeKnots() const {
    const EnginePixel colour1 = GetParamColor(kNoiseColor);
    const EnginePixel colour2 = GetParamColor(kColor2);
    const float k = GetParam(kKnotLuminance) * 0.01f;
    const float a = GetParam(kLumWaveAmplitude) * 0.01f;
    // An offset of 100 is one full turn, so 50 shifts the wave by half.
    const float phase = GetParam(kLumWaveOffset) * 2.0f * float(M_PI) * 0.01f;
    const float nu = GetParam(kLumWaveFrequency);
    const float a2 = GetParam(kColor2Amplitude) * 0.01f;
    const float phase2 = GetParam(kColor2Offset) * 2.0f * float(M_PI) * 0.01f;
    const float nu2 = GetParam(kColor2Frequency);
    const bool useColor2 = GetOption(kUseColor2) != 0;
    const float alpha2 = GetParam(kColor2Alpha) / 255.0f;
    // A frequency of 1 fits one whole wave into the thirteen knots.
    const float step = 2.0f * float(M_PI) / float(kKnots);

    float lum[kKnots];
    // Started at the opposite ends of the clamped range, so the first knot already replaces them
    // or equals them.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < kKnots; ++i) {
        lum[i] = Clamp01(kBaseLuminance[i] + a * std::sin(float(i) * step * nu + phase));
        lo = std::min(lo, lum[i]);
        hi = std::max(hi, lum[i]);
    }
    // Equal knots stay as they are: a flat texture.
    const float g = hi > lo ? 1.0f / (hi - lo) : 0.0f;

    const float r1 = ChannelFraction(colour1.red), g1 = ChannelFraction(colour1.green),
                b1 = ChannelFraction(colour1.blue);
    const float r2 = ChannelFraction(colour2.red), g2 = ChannelFraction(colour2.green),
                b2 = ChannelFraction(colour2.blue);
    Knots knots;
    knots.useAlpha = useColor2 && alpha2 < 1.0f;
    for (int i = 0; i < kKnots; ++i) {
        // The brightest knot stays put and the darkest moves by the whole of k. With no wave the
        // range is 0.7 to 0.95; at k = 0.5 the 0.7 falls to 0.2 and a 0.9 to 0.8. A negative k
        // lifts the dark knots instead. Results below 0 are kept here and clamped after the
        // spline.
        lum[i] = lum[i] + (lum[i] - hi) * k * g;
        float r = r1, gr = g1, b = b1, al = 1.0f;
        if (useColor2) {
            // The share of colour 1. At full amplitude it swings from 0 to 1 along the knots; at
            // amplitude 0 it stays at 0.5, an even mix.
            const float w = (1.0f - a2 * std::sin(float(i) * step * nu2 + phase2)) * 0.5f;
            r = w * r1 + (1.0f - w) * r2;
            gr = w * g1 + (1.0f - w) * g2;
            b = w * b1 + (1.0f - w) * b2;
            // Colour 1 counts as opaque: with alpha2 at 0.5 and w at 0.25 the knot's alpha is
            // 0.375 + 0.25 = 0.625.
            al = alpha2 < 1.0f ? (1.0f - w) * alpha2 + w : 1.0f;
        }
        knots.red[i] = std::min(r * lum[i], 1.0f);
        knots.green[i] = std::min(gr * lum[i], 1.0f);
        knots.blue[i] = std::min(b * lum[i], 1.0f);
        knots.alpha[i] = al;
    }
    return knots;
}

void MarbleTextureRenderer::DrawTexture() {
    InitNoiseTables();
    const Knots knots = MakeKnots();
    const float z = Mutation();
    // At or below 1 the octave weights would never fall: held to the range.
    float lacunarity = GetParam(kSmoothKnots);
    // Written as a negated test so that a NaN is replaced as well.
    if (!(lacunarity > 1.0f))
        lacunarity = 1.2f;
    const float fx = 1000.0f / (1.7f * ScaleX());
    const float fy = 1000.0f / (1.7f * ScaleY());
    Splines splines;
    // The order alpha, red, green, blue is the one both SplinePixels functions index by, with
    // alpha at 0.
    splines.channel[0] = CatmullRomCubics<kKnots>(knots.alpha);
    splines.channel[1] = CatmullRomCubics<kKnots>(knots.red);
    splines.channel[2] = CatmullRomCubics<kKnots>(knots.green);
    splines.channel[3] = CatmullRomCubics<kKnots>(knots.blue);
    splines.useAlpha = knots.useAlpha;

    DrawFrameSpans(fx, fy, [&](EnginePixel* out, const float* x, const float* y, SInt32 count) {
        float sums[kSpanPixels];
        // The octaves are added onto what the array holds, block after block, so it has to start
        // at 0.
        std::fill(sums, sums + count, 0.0f);
        // The octaves at L, L^2 ... while the weight is above 0.01, a block
        // at a time (a lacunarity just above 1 runs very many).
        enum { kBlock = 32 };
        float frequency[kBlock], weight[kBlock];
        float f = 1.0f, amp = 1.0f;
        bool more = true;
        while (more) {
            int n = 0;
            // A lacunarity of 2 gives seven octaves, with weights from 1 down to 1/64 and
            // frequencies from 2 to 128. At 1.1 there are 49, done as blocks of 32 and 17; f, amp
            // and more carry over between blocks.
            do {
                f *= lacunarity;
                frequency[n] = f;
                weight[n++] = amp;
                amp /= lacunarity;
                more = amp > 0.01f;
            } while (more && n < kBlock);
            AddNoise3Octaves(x, y, z, frequency, weight, n, false, sums, count);
        }
        SInt32 done = 0;
#if defined(__GNUC__) && defined(__x86_64__)
        // Asked at run time, because the function is compiled for AVX2 and its instructions would
        // fault on a processor without it. done then stays 0 and the scalar loop draws the whole
        // run.
        if (ProcessorHasAvx2())
            done = avx2::SplinePixels(splines, sums, out, count);
#endif
        SplinePixels(splines, sums, out, done, count);
    });
}

void MarbleTextureRenderer::BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key) {
    // Settings that shape the texture belong in this list, or a change to one would leave the key
    // the same. The count follows from the array's size.
    static constexpr uint32_t kIds[] = {
        kOffsetX,      kOffsetY,          kMutation,      kScaleX,           kScaleY,
        kNoiseColor,   kLumWaveAmplitude, kLumWaveOffset, kLumWaveFrequency, kColor2Amplitude,
        kColor2Offset, kColor2Frequency,  kColor2,        kUseColor2,        kColor2Alpha,
        kRotation,     kSmoothKnots,      kKnotLuminance};
    StreamKey(keyFrame, key, kIds, int(sizeof kIds / sizeof kIds[0]));
}

void MarbleTextureRenderer::InitParameterMap(ParamDescription& d) {
    d[kNoiseColor] = ParamDescriptor(Pix32(255, 165, 165, 255), 12, 0);
    d[kKnotLuminance] = ParamDescriptor(-100.0f, 100.0f, 0.0f, 0, 0);
    // The lowest value, 1.2, is also what DrawTexture puts in place of a lacunarity that is not
    // above 1.
    d[kSmoothKnots] = ParamDescriptor(1.2f, 100.0f, 2.0f, 25.0f, 2.0f, 0, 0);
    d[kLumWaveAmplitude] = ParamDescriptor(-10000.0f, 10000.0f, 0.0f, 100.0f, 0.0f, 0, 0);
    d[kLumWaveOffset] = ParamDescriptor(-10000.0f, 10000.0f, 0.0f, 100.0f, 50.0f, 0, 0);
    d[kLumWaveFrequency] = ParamDescriptor(0.0f, 10000.0f, 0.0f, 20.0f, 1.0f, 0, 0);
    d[kColor2Amplitude] = ParamDescriptor(0.0f, 100.0f, 100.0f, 0, 0);
    d[kColor2Offset] = ParamDescriptor(-10000.0f, 10000.0f, 0.0f, 100.0f, 0.0f, 0, 0);
    d[kColor2Frequency] = ParamDescriptor(0.0f, 10000.0f, 0.0f, 20.0f, 2.0f, 0, 0);
    d[kColor2] = ParamDescriptor(Pix32(255, 50, 50, 255), 12, 0);
    d[kUseColor2] = ParamDescriptor(0u, 17, false);
    d[kColor2Alpha] = ParamDescriptor(0.0f, 255.0f, 255.0f, 0, 0);
}

ZKT_END_NAMESPACE
