#include "CausticRenderer.h"

#include "jobs/BandedRows.h"
#include "foundation/ProcessorFeatures.h"
#include "jobs/ProgressReporter.h"
#include "zktport/VirtualMemory.h"
#include "render/procedural/PerlinImprovedNoise.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr float kFull = 32768.0f;
#else
constexpr float kFull = 255.0f;
#endif

inline SInt64 FixMul(SInt64 a, SInt64 b) {
    return (a * b + 0x8000) >> 16;
}

inline SInt64 PixelOf(SInt64 v) {
    return (v + 0x8000) >> 16;
}

inline void Report(ProgressReporter* progress, SInt32 row, SInt32 rows) {
    if (progress != nullptr)
        progress->progress(row, rows, 0.0f, 1.0f);
}

// Truncated after adding a half, clamped to the channel; not a number is 0.
inline EngineChannel ToChannel(float v) {
    const float r = v + 0.5f;
    if (!(r > 0.0f))
        return 0;
    if (r >= kFull)
        return EngineChannel(kFull);
    return EngineChannel(r);
}

} // namespace

CausticRenderer::CausticRenderer(const PixWorld& destination, ProgressReporter* progress,
                                 bool lowQuality, SInt32 density, double contrast, Host* host)
    : fDestination(&destination), fProgress(progress), fLowQuality(lowQuality),
      fDensity(lowQuality ? 1 : std::clamp<SInt32>(density, 1, 64)), fContrast(contrast),
      fWidth(destination.Width()), fHeight(destination.Height()), fHost(host) {
    fLight.reset(static_cast<float*>(ClearedBlock(size_t(std::max(fWidth, 0)) * 4, sizeof(float))));
}

void CausticRenderer::Free::operator()(void* p) const {
    VirtualFree(p, 0, MEM_RELEASE);
}

void* CausticRenderer::ClearedBlock(size_t rowCount, size_t size) const {
    const size_t rows = size_t(std::max(fHeight, 0));
    const size_t rowBytes = rowCount * size;
    auto* block =
        static_cast<unsigned char*>(zkt_virtual_alloc_to_overwrite(rows * rowBytes + size));
    if (!block)
        throw std::bad_alloc();
    std::memset(block + rows * rowBytes, 0, size);
    ZeroRowsInBands(fHost, block, SInt32(rows), rowBytes);
    return block;
}

void CausticRenderer::WriteResult(Host* host) {
    const bool applyContrast = fContrast <= 0.99 || fContrast >= 1.01;
    const float exponent = float(fContrast - 1.0);
    PrepareRows();
    const size_t rowFloats = size_t(std::max(fWidth, 0)) * 4;
    const bool queued = QueuedBands(host, fHeight, [&](SInt32 first, SInt32 last) {
        std::vector<float> scratch(rowFloats);
        for (SInt32 i = first; i <= last; ++i)
            WriteRow(i, applyContrast, exponent, scratch.data());
    });
    if (queued)
        return;
    std::vector<float> scratch(rowFloats);
    for (SInt32 i = 0; i < fHeight; ++i) {
        Report(fProgress, i, fHeight);
        WriteRow(i, applyContrast, exponent, scratch.data());
    }
}

const float* CausticRenderer::RowLight(SInt32 row, float*) {
    return Light(0, row);
}

void CausticRenderer::WriteRow(SInt32 i, bool applyContrast, float exponent, float* scratch) {
    EnginePixel* d = fDestination->LineStart(i);
    const float* light = RowLight(i, scratch);
    for (SInt32 j = 0; j < fWidth; ++j) {
        const float* l = light + size_t(j) * 4;
        float r = l[1], g = l[2], b = l[3];
        if (applyContrast) {
            const float lum = (0.151f * g + 0.77f * r + 0.28f * b) * (1.0f / kFull);
            // Unlit stays black: 0 to a negative power times 0 is no number.
            const float e = lum > 0.0f ? std::pow(lum, exponent) : 0.0f;
            r *= e;
            g *= e;
            b *= e;
        }
        d[j].red = ToChannel(r);
        d[j].green = ToChannel(g);
        d[j].blue = ToChannel(b);
    }
}

ImmediateRenderer::ImmediateRenderer(const PixWorld& destination, ProgressReporter* progress,
                                     bool lowQuality, SInt32 density, double contrast, Host* host)
    : CausticRenderer(destination, progress, lowQuality, density, contrast, host),
      fStep(caustics::To16(float(1.0 / double(fDensity)))),
      fWeight(float(SInt32((SInt64(fStep) * fStep + 0x8000) >> 16)) * (1.0f / 65536.0f)) {}

namespace {

// s plus c, count times over, each sum rounded to a float as one addition
// at a time rounds it. While the sums stay in one binade of s, each rounded
// step is the same whole number of s's units (c is not halfway between two
// of them), so a stretch of them is one product; halfway steps, crossings
// into the next binade and unusual values take single additions.
float RepeatAdd(float s, float c, SInt32 count) {
    while (count > 0) {
        if (count < 8 || !(c > 0.0f) || !(s >= 1.0e-30f && s <= 1.0e30f)) {
            s += c;
            --count;
            continue;
        }
        UInt32 bits;
        std::memcpy(&bits, &s, sizeof bits);
        // s's unit and its reciprocal, powers of two: the products below
        // are exact.
        const SInt64 exponent = SInt64(bits >> 23) - 150;
        const UInt64 unitBits = UInt64(exponent + 1023) << 52;
        const UInt64 inverseBits = UInt64(1023 - exponent) << 52;
        double unit, inverse;
        std::memcpy(&unit, &unitBits, sizeof unit);
        std::memcpy(&inverse, &inverseBits, sizeof inverse);
        const double units = double(c) * inverse;
        const double whole = std::floor(units);
        const double rest = units - whole;
        if (rest == 0.5) {
            s += c;
            --count;
            continue;
        }
        const double step = rest < 0.5 ? whole : whole + 1.0;
        // Steps of no unit leave s as it is.
        if (step == 0.0)
            return s;
        const double start = double(s) * inverse; // 2^23 .. 2^24 - 1
        const double room = std::floor((16777215.0 - start) / step);
        if (room < 1.0) {
            s += c;
            --count;
            continue;
        }
        const double steps = std::min(room, double(count));
        s = float((start + steps * step) * unit);
        count -= SInt32(steps);
    }
    return s;
}

// The most pixels a cell's points are counted over before their light is
// added; a cell spread wider adds its light point by point.
constexpr SInt64 kCountedPixels = 256;
// The least density at which the points are counted.
constexpr SInt32 kCountedDensity = 16;

} // namespace

template <class Point>
void ImmediateRenderer::AddPoints(const CausticVertex& ul, const CausticVertex& ur,
                                  const CausticVertex& ll, const CausticVertex& lr, const float*,
                                  Point&& point) const {
    // Differences and steps in 64 bits: vertices may lie far apart.
    const SInt64 d0x = FixMul(SInt64(ll.x) - ul.x, fStep), d0y = FixMul(SInt64(ll.y) - ul.y, fStep);
    const SInt64 d1x = FixMul(SInt64(lr.x) - ur.x, fStep), d1y = FixMul(SInt64(lr.y) - ur.y, fStep);
    SInt64 px = ul.x, py = ul.y, qx = ur.x, qy = ur.y;
    for (SInt32 i = 0; i < fDensity; ++i) {
        const SInt64 ex = FixMul(qx - px, fStep), ey = FixMul(qy - py, fStep);
        SInt64 rx = px, ry = py;
        for (SInt32 j = 0; j < fDensity; ++j) {
            point(PixelOf(rx), PixelOf(ry), j);
            rx += ex;
            ry += ey;
        }
        px += d0x;
        py += d0y;
        qx += d1x;
        qy += d1y;
    }
}

bool ImmediateRenderer::SetUniformLight(const CausticVertex& light) {
    // The counts must not overflow however the points gather.
    const SInt64 points = fLowQuality ? 1 : SInt64(fDensity) * fDensity;
    if (points * fWidth * fHeight > SInt64(UINT32_MAX))
        return false;
    fUniform = true;
    const float weight = fLowQuality ? 1.0f : fWeight;
    fShare[0] = light.alpha * weight;
    fShare[1] = light.red * weight;
    fShare[2] = light.green * weight;
    fShare[3] = light.blue * weight;
    fCounts.reset(static_cast<UInt32*>(ClearedBlock(size_t(fWidth), sizeof(UInt32))));
    return true;
}

namespace {

// The light of up to this many points is looked up; more add the rest.
constexpr UInt32 kSummedPoints = 1u << 16;
// The most pixels a cell's points are counted over on their own.
constexpr SInt64 kBoxPixels = 64;

// A box of at most this many pixels each way counts a cell's points eight
// at a time.
constexpr SInt64 kLaneBox = 8;
// The counting box's slot for the lanes past a lattice row's end.
constexpr SInt64 kSpareSlot = 4 * kLaneBox * kLaneBox;

} // namespace

#if defined(__GNUC__) && defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,popcnt")
#endif

namespace {
namespace avx2 {

// A cell's lattice points counted into four planes of an 8 x 8 box, each
// point's pixel (less the box's corner) the whole part of its biased
// coordinates, eight points of a lattice row at a time: the lanes take the
// planes in turn, so that consecutive points do not wait on each other's
// count. False, nothing counted, when a row's end leaves the box (the
// points of a row lie between its ends).
bool CountInBox(SInt64 px, SInt64 py, SInt64 qx, SInt64 qy, SInt64 d0x, SInt64 d0y, SInt64 d1x,
                SInt64 d1y, SInt64 step, SInt32 density, SInt64 columns, SInt64 rows,
                UInt16* planes) {
    SInt32 startX[64], startY[64], stepX[64], stepY[64];
    const SInt64 spanX = columns * 65536, spanY = rows * 65536;
    for (SInt32 i = 0; i < density; ++i) {
        const SInt64 ex = FixMul(qx - px, step), ey = FixMul(qy - py, step);
        const SInt64 endX = px + (density - 1) * ex, endY = py + (density - 1) * ey;
        if (UInt64(px) >= UInt64(spanX) || UInt64(py) >= UInt64(spanY) ||
            UInt64(endX) >= UInt64(spanX) || UInt64(endY) >= UInt64(spanY))
            return false;
        startX[i] = SInt32(px);
        startY[i] = SInt32(py);
        stepX[i] = SInt32(ex);
        stepY[i] = SInt32(ey);
        px += d0x;
        py += d0y;
        qx += d1x;
        qy += d1y;
    }
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i plane = _mm256_setr_epi32(0, 64, 128, 192, 0, 64, 128, 192);
    const __m256i spare = _mm256_set1_epi32(SInt32(kSpareSlot));
    const SInt32 whole = density / 8 * 8;
    const __m256i kept = _mm256_cmpgt_epi32(_mm256_set1_epi32(density - whole), lane);
    alignas(32) SInt32 slots[8];
    for (SInt32 i = 0; i < density; ++i) {
        const __m256i ex = _mm256_set1_epi32(stepX[i]), ey = _mm256_set1_epi32(stepY[i]);
        __m256i x = _mm256_add_epi32(_mm256_set1_epi32(startX[i]), _mm256_mullo_epi32(lane, ex));
        __m256i y = _mm256_add_epi32(_mm256_set1_epi32(startY[i]), _mm256_mullo_epi32(lane, ey));
        const __m256i ex8 = _mm256_slli_epi32(ex, 3), ey8 = _mm256_slli_epi32(ey, 3);
        for (SInt32 j = 0; j < density; j += 8) {
            __m256i slot =
                _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(y, 16), 3),
                                                  _mm256_srai_epi32(x, 16)),
                                 plane);
            if (j == whole)
                slot = _mm256_blendv_epi8(spare, slot, kept);
            _mm256_store_si256(reinterpret_cast<__m256i*>(slots), slot);
            for (int k = 0; k < 8; ++k)
                ++planes[slots[k]];
            x = _mm256_add_epi32(x, ex8);
            y = _mm256_add_epi32(y, ey8);
        }
    }
    return true;
}

// At a density of up to 8 the lanes take the lattice rows and step along
// them together, each point's box slot a byte; then each pixel of the box
// within columns x0..x1 and rows y0..y1 adds how many bytes name its slot.
// The same arguments and answer as CountInBox.
bool CountFewInBox(SInt64 px, SInt64 py, SInt64 qx, SInt64 qy, SInt64 d0x, SInt64 d0y, SInt64 d1x,
                   SInt64 d1y, SInt64 step, SInt32 density, SInt64 columns, SInt64 rows,
                   UInt32* counts, SInt64 width, SInt64 left, SInt64 top, SInt64 x0, SInt64 x1,
                   SInt64 y0, SInt64 y1) {
    // Within the box every value below fits 32 bits; the one product that
    // does not is taken in 64.
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i rowsKept = _mm256_cmpgt_epi32(_mm256_set1_epi32(density), lane);
    auto along = [&](SInt64 start, SInt64 delta) {
        return _mm256_add_epi32(_mm256_set1_epi32(SInt32(start)),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(SInt32(delta))));
    };
    const __m256i steps = _mm256_set1_epi64x(step), half = _mm256_set1_epi64x(0x8000);
    auto fixMul = [&](__m256i d) {
        const __m256i even =
            _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(d, steps), half), 16);
        const __m256i odd = _mm256_srli_epi64(
            _mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(d, 32), steps), half), 16);
        return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
    };
    const __m256i rx = along(px, d0x), ry = along(py, d0y);
    const __m256i ex = fixMul(_mm256_sub_epi32(along(qx, d1x), rx));
    const __m256i ey = fixMul(_mm256_sub_epi32(along(qy, d1y), ry));
    const __m256i last = _mm256_set1_epi32(density - 1);
    const __m256i endX = _mm256_add_epi32(rx, _mm256_mullo_epi32(ex, last));
    const __m256i endY = _mm256_add_epi32(ry, _mm256_mullo_epi32(ey, last));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i columnsV = _mm256_set1_epi32(SInt32(columns) - 1);
    const __m256i rowsV = _mm256_set1_epi32(SInt32(rows) - 1);
    auto outside = [&](__m256i v, __m256i most) {
        return _mm256_or_si256(_mm256_cmpgt_epi32(zero, v),
                               _mm256_cmpgt_epi32(_mm256_srai_epi32(v, 16), most));
    };
    const __m256i stray = _mm256_and_si256(
        rowsKept, _mm256_or_si256(_mm256_or_si256(outside(rx, columnsV), outside(endX, columnsV)),
                                  _mm256_or_si256(outside(ry, rowsV), outside(endY, rowsV))));
    if (!_mm256_testz_si256(stray, stray))
        return false;
    const __m256i spare = _mm256_set1_epi32(0xFF);
    __m256i slots[8];
    __m256i x = rx, y = ry;
    for (SInt32 j = 0; j < 8; ++j) {
        if (j < density) {
            const __m256i slot = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srai_epi32(y, 16), 3),
                                                  _mm256_srai_epi32(x, 16));
            slots[j] = _mm256_blendv_epi8(spare, slot, rowsKept);
        } else {
            slots[j] = spare;
        }
        x = _mm256_add_epi32(x, ex);
        y = _mm256_add_epi32(y, ey);
    }
    // Only how many bytes hold each slot matters, not where.
    const __m256i a = _mm256_packus_epi16(_mm256_packus_epi32(slots[0], slots[1]),
                                          _mm256_packus_epi32(slots[2], slots[3]));
    const __m256i b = _mm256_packus_epi16(_mm256_packus_epi32(slots[4], slots[5]),
                                          _mm256_packus_epi32(slots[6], slots[7]));
    for (SInt64 row = y0; row <= y1; ++row) {
        UInt32* out = counts + size_t(row) * size_t(width);
        for (SInt64 column = x0; column <= x1; ++column) {
            const __m256i k = _mm256_set1_epi8(char((row - top) * 8 + (column - left)));
            out[column] +=
                UInt32(__builtin_popcount(UInt32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, k)))) +
                       __builtin_popcount(UInt32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, k)))));
        }
    }
    return true;
}

} // namespace avx2
} // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

void ImmediateRenderer::PrepareRows() {
    if (!fUniform || !fSums.empty())
        return;
    UInt32 most = 0;
    for (size_t k = 0; k < size_t(fWidth) * size_t(fHeight); ++k)
        most = std::max(most, fCounts[k]);
    most = std::min(most, kSummedPoints);
    fSums.assign((size_t(most) + 1) * 4, 0.0f);
    for (size_t n = 1; n <= most; ++n)
        for (size_t k = 0; k < 4; ++k)
            fSums[n * 4 + k] = fSums[(n - 1) * 4 + k] + fShare[k];
}

void ImmediateRenderer::SettleLight(Host* host) {
    if (!fUniform)
        return;
    PrepareRows();
    auto row = [&](SInt32 y) { SettleRow(y, &fLight[size_t(y) * size_t(fWidth) * 4]); };
    if (!QueuedBands(host, fHeight, [&](SInt32 first, SInt32 last) {
            for (SInt32 y = first; y <= last; ++y)
                row(y);
        }))
        for (SInt32 y = 0; y < fHeight; ++y)
            row(y);
    fUniform = false;
    fCounts.reset();
    fSums.clear();
}

const float* ImmediateRenderer::RowLight(SInt32 row, float* scratch) {
    if (!fUniform)
        return CausticRenderer::RowLight(row, scratch);
    SettleRow(row, scratch);
    return scratch;
}

void ImmediateRenderer::SettleRow(SInt32 row, float* light) const {
    const UInt32 summed = UInt32(fSums.size() / 4 - 1);
    const UInt32* counts = &fCounts[size_t(row) * size_t(fWidth)];
    for (SInt32 x = 0; x < fWidth; ++x) {
        const UInt32 n = counts[x];
        const float* sum = &fSums[size_t(std::min(n, summed)) * 4];
        for (int k = 0; k < 4; ++k)
            light[size_t(x) * 4 + k] =
                n <= summed ? sum[k] : RepeatAdd(sum[k], fShare[k], SInt32(n - summed));
    }
}

void ImmediateRenderer::CountPoints(const CausticVertex& ul, const CausticVertex& ur,
                                    const CausticVertex& ll, const CausticVertex& lr, SInt64 top,
                                    SInt64 bottom) {
    UInt32* counts = fCounts.get();
    const SInt64 width = fWidth;
    auto count = [&](SInt64 x, SInt64 y) {
        if (x >= 0 && x < width && y >= top && y <= bottom)
            ++counts[size_t(y) * size_t(width) + size_t(x)];
    };
    if (fLowQuality) {
        count(PixelOf(ul.x), PixelOf(ul.y));
        return;
    }
    // The points lie within the corners' span give or take less than a
    // pixel: most land in a small box around the corners, counted there in
    // four sets the points take in turn (consecutive points, mostly on one
    // pixel, do not wait on each other), then added to the pixels at once.
    const SInt64 xs[4] = {ul.x, ur.x, ll.x, lr.x}, ys[4] = {ul.y, ur.y, ll.y, lr.y};
    const SInt64 left = PixelOf(*std::min_element(xs, xs + 4)) - 1;
    const SInt64 right = PixelOf(*std::max_element(xs, xs + 4)) + 1;
    const SInt64 first = PixelOf(*std::min_element(ys, ys + 4)) - 1;
    const SInt64 last = PixelOf(*std::max_element(ys, ys + 4)) + 1;
    const SInt64 columns = right - left + 1, rows = last - first + 1;
    if (last < top || first > bottom || right < 0 || left >= width)
        return;
#if defined(__GNUC__) && defined(__x86_64__)
    const SInt64 d0x = FixMul(SInt64(ll.x) - ul.x, fStep), d0y = FixMul(SInt64(ll.y) - ul.y, fStep);
    const SInt64 d1x = FixMul(SInt64(lr.x) - ur.x, fStep), d1y = FixMul(SInt64(lr.y) - ur.y, fStep);
    // Most cells fit a far smaller box than the corners' pixels and one
    // more around: the points stray from the corners' span by less than a
    // unit per lattice step.
    const SInt64 slack = fDensity;
    const SInt64 near = PixelOf(*std::min_element(xs, xs + 4) - slack);
    const SInt64 above = PixelOf(*std::min_element(ys, ys + 4) - slack);
    const SInt64 nearColumns = PixelOf(*std::max_element(xs, xs + 4) + slack) - near + 1;
    const SInt64 nearRows = PixelOf(*std::max_element(ys, ys + 4) + slack) - above + 1;
    if (nearColumns <= kLaneBox && nearRows <= kLaneBox && fDensity <= 8 && ProcessorHasAvx2()) {
        const SInt64 nx = 0x8000 - near * 65536, ny = 0x8000 - above * 65536;
        if (avx2::CountFewInBox(ul.x + nx, ul.y + ny, ur.x + nx, ur.y + ny, d0x, d0y, d1x, d1y,
                                fStep, fDensity, nearColumns, nearRows, counts, width, near, above,
                                std::max<SInt64>(near, 0),
                                std::min(near + nearColumns - 1, width - 1), std::max(above, top),
                                std::min(above + nearRows - 1, bottom)))
            return;
    }
    if (nearColumns <= kLaneBox && nearRows <= kLaneBox && ProcessorHasAvx2()) {
        alignas(32) UInt16 planes[kSpareSlot + 16];
        for (SInt64 k = 0; k < kSpareSlot + 16; k += 16) {
            __m128i* at = reinterpret_cast<__m128i*>(planes + k);
            asm("" : "+r"(at));
            _mm_store_si128(at, _mm_setzero_si128());
            _mm_store_si128(at + 1, _mm_setzero_si128());
        }
        const SInt64 nx = 0x8000 - near * 65536, ny = 0x8000 - above * 65536;
        if (avx2::CountInBox(ul.x + nx, ul.y + ny, ur.x + nx, ur.y + ny, d0x, d0y, d1x, d1y, fStep,
                             fDensity, nearColumns, nearRows, planes)) {
            const SInt64 x0 = std::max<SInt64>(near, 0);
            const SInt64 x1 = std::min(near + nearColumns - 1, width - 1);
            for (SInt64 y = std::max(above, top); y <= std::min(above + nearRows - 1, bottom);
                 ++y) {
                UInt32* out = counts + size_t(y) * size_t(width);
                const UInt16* in = planes + (y - above) * kLaneBox - near;
                for (SInt64 x = x0; x <= x1; ++x)
                    out[x] += UInt32(in[x]) + in[x + 64] + in[x + 128] + in[x + 192];
            }
            return;
        }
    }
#endif
    if (columns * rows > kBoxPixels) {
        AddPoints(ul, ur, ll, lr, nullptr, [&](SInt64 x, SInt64 y, SInt32) { count(x, y); });
        return;
    }
    UInt16 box[kBoxPixels * 4];
    std::fill_n(box, columns * rows * 4, UInt16(0));
    AddPoints(ul, ur, ll, lr, nullptr, [&](SInt64 x, SInt64 y, SInt32 j) {
        const SInt64 bx = x - left, by = y - first;
        if (UInt64(bx) < UInt64(columns) && UInt64(by) < UInt64(rows))
            ++box[(by * columns + bx) * 4 + (j & 3)];
        else
            count(x, y);
    });
    const SInt64 x0 = std::max<SInt64>(left, 0), x1 = std::min(right, width - 1);
    for (SInt64 y = std::max(first, top); y <= std::min(last, bottom); ++y) {
        UInt32* out = counts + size_t(y) * size_t(width);
        const UInt16* in = box + (y - first) * columns * 4;
        for (SInt64 x = x0; x <= x1; ++x) {
            const UInt16* n = in + (x - left) * 4;
            out[x] += UInt32(n[0]) + n[1] + n[2] + n[3];
        }
    }
}

void ImmediateRenderer::AddQuadInRows(const CausticVertex& ul, const CausticVertex& ur,
                                      const CausticVertex& ll, const CausticVertex& lr,
                                      SInt32 firstRow, SInt32 lastRow) {
    if (!ul.valid || !ur.valid || !ll.valid || !lr.valid)
        return;
    const SInt64 top = std::max<SInt32>(firstRow, 0);
    const SInt64 bottom = std::min<SInt32>(lastRow, fHeight - 1);
    if (fUniform) {
        CountPoints(ul, ur, ll, lr, top, bottom);
        return;
    }
    auto deposit = [&](SInt64 x, SInt64 y, const float* colour) {
        if (x < 0 || x >= fWidth || y < top || y > bottom)
            return;
        float* p = &fLight[(size_t(y) * size_t(fWidth) + size_t(x)) * 4];
        for (int k = 0; k < 4; ++k)
            p[k] += colour[k];
    };
    if (fLowQuality) {
        const float c[4] = {ul.alpha, ul.red, ul.green, ul.blue};
        deposit(PixelOf(ul.x), PixelOf(ul.y), c);
        return;
    }
    const float c[4] = {ul.alpha * fWeight, ul.red * fWeight, ul.green * fWeight,
                        ul.blue * fWeight};
    if (fDensity < kCountedDensity) {
        AddPoints(ul, ur, ll, lr, c, [&](SInt64 x, SInt64 y, SInt32) { deposit(x, y, c); });
        return;
    }
    // All of a cell's points carry the same light and land before the next
    // cell's, so a pixel's sum only hears how many of them it got: points
    // within the pixels around the corners are counted, then each of those
    // pixels adds its light that many times over. A point elsewhere adds
    // its light at once (no counted pixel is touched that way).
    const SInt64 xs[4] = {ul.x, ur.x, ll.x, lr.x}, ys[4] = {ul.y, ur.y, ll.y, lr.y};
    const SInt64 left = std::max<SInt64>(PixelOf(*std::min_element(xs, xs + 4)) - 1, 0);
    const SInt64 right = std::min<SInt64>(PixelOf(*std::max_element(xs, xs + 4)) + 1, fWidth - 1);
    const SInt64 first = std::max(PixelOf(*std::min_element(ys, ys + 4)) - 1, top);
    const SInt64 last = std::min(PixelOf(*std::max_element(ys, ys + 4)) + 1, bottom);
    const SInt64 columns = right - left + 1;
    const SInt64 cells = columns > 0 && last >= first ? columns * (last - first + 1) : 0;
    // Counting pays where many points share each pixel.
    const bool counted =
        cells > 0 && cells <= kCountedPixels && cells * 16 <= SInt64(fDensity) * fDensity;
    // Four sets of counts, the points taking them in turn: consecutive
    // points, mostly on one pixel, do not wait on each other's count.
    UInt16 counts[4][kCountedPixels];
    if (counted)
        for (auto& set : counts)
            std::fill_n(set, cells, UInt16(0));
    AddPoints(ul, ur, ll, lr, c, [&](SInt64 x, SInt64 y, SInt32 j) {
        if (counted && x >= left && x <= right && y >= first && y <= last)
            ++counts[j & 3][(y - first) * columns + (x - left)];
        else
            deposit(x, y, c);
    });
    if (!counted)
        return;
    for (SInt64 y = first; y <= last; ++y)
        for (SInt64 x = left; x <= right; ++x) {
            const SInt64 cell = (y - first) * columns + (x - left);
            const SInt32 n = counts[0][cell] + counts[1][cell] + counts[2][cell] + counts[3][cell];
            if (n == 0)
                continue;
            float* p = &fLight[(size_t(y) * size_t(fWidth) + size_t(x)) * 4];
            for (int k = 0; k < 4; ++k)
                p[k] = RepeatAdd(p[k], c[k], n);
        }
}

namespace caustics {

SInt32 To16(float v) {
    return SInt32(v * 65536.0f + 0.5f);
}

void MakeLayerWaves(ChannelBuffer<float>& waves, const PixWorld& image, SInt32 channel,
                    Host* host) {
    const SInt32 w = std::min(waves.Width(), image.Width());
    const SInt32 h = std::min(waves.Height(), image.Height());
    BandedRows(host, h, 0, [&](SInt32 y) {
        const EnginePixel* s = image.LineStart(y);
        float* out = waves.Row(y);
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 a = s[x].alpha, r = s[x].red, g = s[x].green, b = s[x].blue;
            SInt32 v;
            switch (channel) {
            case 0:
                v = (77 * r + 150 * g + 29 * b) >> 8;
                break;
            case 1:
                v = std::max({r, g, b});
                break;
            case 2:
                v = a;
                break;
            case 3:
                v = r;
                break;
            case 4:
                v = g;
                break;
            default:
                v = b;
                break;
            }
            out[x] = float(v) * (1.0f / kFull);
        }
    });
}

void MakeFractalWaves(ChannelBuffer<float>& waves, double frequency, double detail, double x,
                      double y, double time, SInt32 seed, ProgressReporter* progress, Host* host) {
    const PerlinImprovedNoise noise(seed);
    const double s = frequency * 0.1;
    const double octaves = detail * 3.0 + 1.0;
    const SInt32 w = waves.Width(), h = waves.Height();
    std::vector<double> xs(static_cast<size_t>(std::max(w, 0)));
    for (SInt32 i = 0; i < w; ++i)
        xs[size_t(i)] = i * s + x;
    auto row = [&](SInt32 j, std::vector<double>& sums) {
        float* out = waves.Row(j);
        noise.Fractal(xs.data(), w, j * s + y, time, octaves, 0.8, 2.0, sums.data());
        for (SInt32 i = 0; i < w; ++i)
            out[i] = float(sums[size_t(i)] * 0.5 + 0.5);
    };
    if (QueuedBands(host, h, [&](SInt32 first, SInt32 last) {
            std::vector<double> sums(xs.size());
            for (SInt32 j = first; j <= last; ++j)
                row(j, sums);
        }))
        return;
    std::vector<double> sums(xs.size());
    for (SInt32 j = 0; j < h; ++j) {
        Report(progress, j, h);
        row(j, sums);
    }
}

namespace {

inline double Bent(double s, double e, bool power) {
    if (!power)
        return 1.33 * s;
    return s >= 0.0 ? 1.33 * std::pow(s, e) : -1.33 * std::pow(-s, e);
}

} // namespace

namespace {

// The grid's vertices as RenderCaustics makes them: the ray through (x, y)
// bent by the slopes toward the right and lower neighbours.
class VertexMaker {
public:
    VertexMaker(const ChannelBuffer<float>& waves, const PixWorld* colourImage, EnginePixel colour,
                double height, double areaScale, double projection, double brightness,
                double wispiness)
        : fWaves(waves), fColourImage(colourImage), fColour(colour),
          fFloorDistance(projection * 100.0 + 1.0), fAreaScale(areaScale),
          fCx((waves.Width() * areaScale - waves.Width()) * 0.5),
          fCy((waves.Height() * areaScale - waves.Height()) * 0.5), fK(height * 500.0),
          fE(wispiness * 2.0 + 1.0), fPower(wispiness > 0.001), fLight(float(brightness)),
          fHasImage(colourImage != nullptr && !!*colourImage) {}

    // Where the ray of (x, y) lands; y + 1 must be a row of the waves.
    void Place(SInt32 x, SInt32 y, CausticVertex& v) const {
        const float* row = fWaves.Row(y);
        const float* below = fWaves.Row(y + 1);
        double sx = (double(row[x]) - row[x + 1]) * fK;
        double sy = (double(row[x]) - below[x]) * fK;
        v.valid = false;
        v.x = v.y = 0;
        if (std::fabs(sx) < 1000.0 && std::fabs(sy) < 1000.0) {
            sx = Bent(sx, fE, fPower);
            sy = Bent(sy, fE, fPower);
            const float fx = float((sx * fFloorDistance + x) * fAreaScale - fCx);
            const float fy = float((sy * fFloorDistance + y) * fAreaScale - fCy);
            // Beyond the 16.16 range a vertex is as unusable as a steep one.
            if (std::fabs(fx) <= kMaxReach && std::fabs(fy) <= kMaxReach) {
                v.x = To16(fx);
                v.y = To16(fy);
                v.valid = true;
            }
        }
    }
    // Whether every cell carries the same light.
    bool Uniform() const { return !fHasImage; }
    // The light the cell of (x, y) carries.
    void Colour(SInt32 x, SInt32 y, CausticVertex& v) const {
        const EnginePixel* colours =
            fHasImage && y < fColourImage->Height() ? fColourImage->LineStart(y) : nullptr;
        const EnginePixel c = colours != nullptr && x < fColourImage->Width()
                                  ? colours[x]
                                  : (fHasImage ? EnginePixel() : fColour);
        v.alpha = float(c.alpha) * fLight;
        v.red = float(c.red) * fLight;
        v.green = float(c.green) * fLight;
        v.blue = float(c.blue) * fLight;
    }

private:
    const ChannelBuffer<float>& fWaves;
    const PixWorld* fColourImage;
    EnginePixel fColour;
    double fFloorDistance, fAreaScale, fCx, fCy, fK, fE;
    bool fPower;
    float fLight;
    bool fHasImage;
};

// A vertex's landing place, kept for the bands.
struct Landing {
    SInt32 x = 0, y = 0;
    bool valid = false;
};

// uniform: the renderer has taken one light for every cell already.
void RenderSerially(CausticRenderer& renderer, const VertexMaker& maker, SInt32 w, SInt32 h,
                    bool uniform, ProgressReporter* progress) {
    std::vector<CausticVertex> previous(static_cast<size_t>(w)), current(static_cast<size_t>(w));
    for (SInt32 y = 0; y <= h - 2; ++y) {
        Report(progress, y, h);
        for (SInt32 x = 0; x <= w - 2; ++x) {
            CausticVertex& v = current[size_t(x)];
            maker.Place(x, y, v);
            if (!uniform)
                maker.Colour(x, y, v);
            if (x > 0 && y > 0)
                renderer.AddQuad(previous[size_t(x - 1)], previous[size_t(x)],
                                 current[size_t(x - 1)], current[size_t(x)]);
        }
        std::swap(previous, current);
    }
}

// The vertices first, in bands of grid rows; then the light in bands of its
// rows, each band walking the cells in the serial order and skipping the
// grid rows whose light cannot reach it.
void RenderInBands(CausticRenderer& renderer, const VertexMaker& maker, SInt32 w, SInt32 h,
                   bool uniform, Host* host, ProgressReporter* progress) {
    const size_t columns = size_t(w);
    std::vector<Landing> landings(columns * size_t(h - 1));
    // The lowest and highest landing row (16.16) of each grid row.
    std::vector<SInt64> lowest(size_t(h - 1), INT64_MAX), highest(size_t(h - 1), INT64_MIN);
    BandedRows(host, h - 1, 0, [&](SInt32 y) {
        Landing* out = landings.data() + size_t(y) * columns;
        for (SInt32 x = 0; x <= w - 2; ++x) {
            CausticVertex v;
            maker.Place(x, y, v);
            out[x] = Landing{v.x, v.y, v.valid};
            if (v.valid) {
                lowest[size_t(y)] = std::min<SInt64>(lowest[size_t(y)], v.y);
                highest[size_t(y)] = std::max<SInt64>(highest[size_t(y)], v.y);
            }
        }
    });
    if (progress != nullptr)
        progress->checkAbort();
    // The points of a cell lie within its corners' span give or take a few
    // units of rounding; a pixel more each way is ample.
    auto firstRowOf = [](SInt64 v) { return PixelOf(v) - 1; };
    auto lastRowOf = [](SInt64 v) { return PixelOf(v) + 1; };
    auto vertex = [&](SInt32 x, SInt32 y) {
        CausticVertex v;
        const Landing& l = landings[size_t(y) * columns + size_t(x)];
        v.x = l.x;
        v.y = l.y;
        v.valid = l.valid;
        if (!uniform)
            maker.Colour(x, y, v);
        return v;
    };
    HostBands bands(host, 0, renderer.Height(), LineGroup::kMaxSequences);
    bands.CallerRunsBands();
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32 first, SInt32 last) {
        for (SInt32 y = 1; y <= h - 2; ++y) {
            const SInt64 low = std::min(lowest[size_t(y - 1)], lowest[size_t(y)]);
            const SInt64 high = std::max(highest[size_t(y - 1)], highest[size_t(y)]);
            if (low > high || lastRowOf(high) < first || firstRowOf(low) > last)
                continue;
            const Landing* above = landings.data() + size_t(y - 1) * columns;
            const Landing* here = landings.data() + size_t(y) * columns;
            for (SInt32 x = 1; x <= w - 2; ++x) {
                const SInt64 ys[4] = {above[x - 1].y, above[x].y, here[x - 1].y, here[x].y};
                if (!above[x - 1].valid || !above[x].valid || !here[x - 1].valid ||
                    !here[x].valid || lastRowOf(*std::max_element(ys, ys + 4)) < first ||
                    firstRowOf(*std::min_element(ys, ys + 4)) > last)
                    continue;
                renderer.AddQuadInRows(vertex(x - 1, y - 1), vertex(x, y - 1), vertex(x - 1, y),
                                       vertex(x, y), first, last);
            }
        }
    });
}

} // namespace

void RenderCaustics(CausticRenderer& renderer, const ChannelBuffer<float>& waves,
                    const PixWorld* colourImage, EnginePixel colour, double height,
                    double areaScale, double projection, double brightness, double wispiness,
                    ProgressReporter* progress, Host* host) {
    const SInt32 w = waves.Width(), h = waves.Height();
    if (w <= 0 || h - 1 <= 0)
        return;
    const VertexMaker maker(waves, colourImage, colour, height, areaScale, projection, brightness,
                            wispiness);
    bool uniform = false;
    if (maker.Uniform()) {
        CausticVertex light;
        maker.Colour(0, 0, light);
        uniform = renderer.SetUniformLight(light);
    }
    if (HostBands(host, 0, 2, 2).Queued())
        RenderInBands(renderer, maker, w, h, uniform, host, progress);
    else
        RenderSerially(renderer, maker, w, h, uniform, progress);
}

} // namespace caustics

ZKT_END_NAMESPACE
