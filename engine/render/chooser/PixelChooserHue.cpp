#include "PixelChooserHue.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace pchue {

void HueBlends(const EnginePixel* row, SInt32 n, const SInt32* table, SInt32* out) {
    for (SInt32 x = 0; x < n; ++x)
        out[x] = table[WholeHueDegrees(row[x])];
}

#if defined(__GNUC__) && defined(__x86_64__)
namespace avx2 {

namespace {

// Red, green and blue of eight pixels in 32-bit lanes.
struct Channels8 {
    __m256i r, g, b;
};

__attribute__((target("avx2"))) inline Channels8 Load8(const EnginePixel* p) {
#if ZKT_IS_16BIT
    // Each pixel is two 32-bit words: alpha | red << 16, green | blue << 16.
    const __m256 lo = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    const __m256 hi =
        _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4)));
    // Pixels 0 1 4 5 2 3 6 7, then put in order.
    const __m256i first = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
        _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i second = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))),
        _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    return {_mm256_srli_epi32(first, 16), _mm256_and_si256(second, low16),
            _mm256_srli_epi32(second, 16)};
#else
    // Each pixel is one word: alpha | red << 8 | green << 16 | blue << 24.
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    return {_mm256_and_si256(_mm256_srli_epi32(v, 8), low8),
            _mm256_and_si256(_mm256_srli_epi32(v, 16), low8), _mm256_srli_epi32(v, 24)};
#endif
}

} // namespace

// The float steps of the plain hue, lane by lane: the difference over the
// spread, plus 2 or 4 off red, times 60, truncated.
__attribute__((target("avx2"))) void HueBlends(const EnginePixel* row, SInt32 n,
                                               const SInt32* table, SInt32* out) {
    const __m256 sixty = _mm256_set1_ps(60.0f), two = _mm256_set1_ps(2.0f),
                 four = _mm256_set1_ps(4.0f);
    const __m256i turn = _mm256_set1_epi32(kDegrees), zero = _mm256_setzero_si256();
    SInt32 x = 0;
    for (; x + 8 <= n; x += 8) {
        const Channels8 c = Load8(row + x);
        const __m256i mx = _mm256_max_epi32(c.r, _mm256_max_epi32(c.g, c.b));
        const __m256i mn = _mm256_min_epi32(c.r, _mm256_min_epi32(c.g, c.b));
        const __m256i redMax = _mm256_cmpeq_epi32(c.r, mx);
        const __m256i greenMax = _mm256_andnot_si256(redMax, _mm256_cmpeq_epi32(c.g, mx));
        const __m256i blueMax =
            _mm256_andnot_si256(_mm256_or_si256(redMax, greenMax), _mm256_set1_epi32(-1));
        __m256i num = _mm256_and_si256(redMax, _mm256_sub_epi32(c.g, c.b));
        num = _mm256_or_si256(num, _mm256_and_si256(greenMax, _mm256_sub_epi32(c.b, c.r)));
        num = _mm256_or_si256(num, _mm256_and_si256(blueMax, _mm256_sub_epi32(c.r, c.g)));
        // Grey lanes divide by zero; their result is replaced below.
        const __m256 q =
            _mm256_div_ps(_mm256_cvtepi32_ps(num), _mm256_cvtepi32_ps(_mm256_sub_epi32(mx, mn)));
        // Off red the offset is added; on red the quotient stays as it is.
        const __m256 offset = _mm256_or_ps(_mm256_and_ps(_mm256_castsi256_ps(greenMax), two),
                                           _mm256_and_ps(_mm256_castsi256_ps(blueMax), four));
        const __m256 h = _mm256_blendv_ps(_mm256_add_ps(q, offset), q, _mm256_castsi256_ps(redMax));
        __m256i degrees = _mm256_cvttps_epi32(_mm256_mul_ps(sixty, h));
        degrees =
            _mm256_add_epi32(degrees, _mm256_and_si256(_mm256_cmpgt_epi32(zero, degrees), turn));
        degrees = _mm256_andnot_si256(_mm256_cmpeq_epi32(mx, mn), degrees);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_i32gather_epi32(table, degrees, 4));
    }
    pchue::HueBlends(row + x, n - x, table, out + x);
}

} // namespace avx2
#endif

namespace {

HueBlendsKernel PickHueBlends() {
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return avx2::HueBlends;
#endif
    return HueBlends;
}

} // namespace

HueBlendsKernel PickedHueBlends() {
    static const HueBlendsKernel kernel = PickHueBlends();
    return kernel;
}

} // namespace pchue

ZKT_END_NAMESPACE
