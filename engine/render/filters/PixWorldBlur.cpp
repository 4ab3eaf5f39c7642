#include "PixWorldBlur.h"

#include "foundation/LException.h"
#include "foundation/LRefusal.h"
#include "foundation/ThreadVector.h"
#include "foundation/Premultiply.h"
#include "foundation/ProcessorFeatures.h"
#include "image/PixWorld.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "jobs/BankQueue.h"
#include "jobs/Host.h"
#include "jobs/ProgressReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr SInt64 kFull = 0x8000;
#else
constexpr SInt64 kFull = 255;
#endif
constexpr SInt64 kHalf30 = SInt64(1) << 29;

// A radius past the largest a pass takes (or not a number) is refused in
// words: a setting scaled by the downsampling and pixel aspect reaches it.
void CheckRadius(float radius) {
    if (radius <= PixWorldBlur::kMaxRadius)
        return;
    char why[200];
    std::snprintf(why, sizeof why,
                  "a blur of %.0f pixels is wider than the %.0f a blur takes: lower the blur or "
                  "the pixel aspect",
                  double(radius), double(PixWorldBlur::kMaxRadius));
    throw LRefusal(paramErr, why);
}
constexpr SInt64 kOne30 = SInt64(1) << 30;

// Four channels of a running sum, alpha first.
template <class T> struct Sums {
    T v[4] = {0, 0, 0, 0};
    void Add(const Sums& o) {
        for (int c = 0; c < 4; ++c)
            v[c] += o.v[c];
    }
    void Subtract(const Sums& o) {
        for (int c = 0; c < 4; ++c)
            v[c] -= o.v[c];
    }
    void AddScaled(const Sums& o, T w) {
        for (int c = 0; c < 4; ++c)
            v[c] += o.v[c] * w;
    }
};

using IntSums = Sums<SInt64>;
// Double sums: integer totals stay exact (the 16-bit ones pass float's
// integer range) and a constant row divides back to its value.
using FloatSums = Sums<double>;

// The premultiplied row, its ends repeated outward.
class Row {
public:
    Row(const PixWorld& src, SInt32 row, EnginePixel* buffer)
        : fPixels(buffer), fLast(src.Width() - 1) {
        const EnginePixel* s = src.LineStart(row);
        for (SInt32 x = 0; x <= fLast; ++x) {
            const UInt32 a = s[x].alpha;
            EnginePixel& p = buffer[x];
            p.alpha = s[x].alpha;
            p.red = EngineChannel(PremultiplyChannel(s[x].red, a));
            p.green = EngineChannel(PremultiplyChannel(s[x].green, a));
            p.blue = EngineChannel(PremultiplyChannel(s[x].blue, a));
        }
    }
    // A row already premultiplied.
    Row(const EnginePixel* premultiplied, SInt32 width)
        : fPixels(premultiplied), fLast(width - 1) {}
    SInt32 Width() const { return fLast + 1; }
    const EnginePixel* Pixels() const { return fPixels; }
    const EnginePixel& At(SInt64 i) const { return fPixels[i < 0 ? 0 : i > fLast ? fLast : i]; }
    template <class T> Sums<T> Value(SInt64 i) const {
        const EnginePixel& p = At(i);
        Sums<T> s;
        s.v[0] = T(p.alpha);
        s.v[1] = T(p.red);
        s.v[2] = T(p.green);
        s.v[3] = T(p.blue);
        return s;
    }

private:
    const EnginePixel* fPixels;
    SInt32 fLast;
};

inline EngineChannel Clamp(SInt64 v) {
    return EngineChannel(std::clamp<SInt64>(v, 0, kFull));
}

inline void SetTransparent(EnginePixel& p) {
    p.alpha = p.red = p.green = p.blue = 0;
}

// Writes the row's results into column `column` of dst; alpha from the
// alpha source's pixel at the same place when there is one.
class ColumnWriter {
public:
    ColumnWriter(const PixWorld& dst, SInt32 column, const PixWorld* alphaSource)
        : fFirst(Address(dst, column)), fStep(Step(dst)),
          fAlphaFirst(alphaSource ? Address(*alphaSource, column) : nullptr),
          fAlphaStep(alphaSource ? Step(*alphaSource) : 0) {}
    // Row j of the column, or of the column `offset` further right.
    void Put(SInt32 j, SInt32 offset, const EnginePixel& p) const {
        EnginePixel out = p;
        if (fAlphaFirst)
            out.alpha =
                reinterpret_cast<const EnginePixel*>(fAlphaFirst + fAlphaStep * j)[offset].alpha;
        reinterpret_cast<EnginePixel*>(fFirst + fStep * j)[offset] = out;
    }
    void Put(SInt32 j, const EnginePixel& p) const { Put(j, 0, p); }

private:
    static char* Address(const PixWorld& image, SInt32 column) {
        return reinterpret_cast<char*>(image.PixelPtr(0, column));
    }
    // Bytes from one image row to the next, whatever the storage order.
    static ptrdiff_t Step(const PixWorld& image) {
        if (image.Height() < 2)
            return 0;
        return reinterpret_cast<char*>(image.PixelPtr(1, 0)) - Address(image, 0);
    }

    char* fFirst;
    ptrdiff_t fStep;
    const char* fAlphaFirst;
    ptrdiff_t fAlphaStep;
};

// (full x 2^16 + a / 2) / a for every alpha a, made once: the division
// would otherwise be the dearest step of a translucent pixel.
SInt64 Reciprocal(SInt64 alpha) {
    static const std::vector<UInt32> table = [] {
        std::vector<UInt32> t(size_t(kFull) + 1, 0);
        for (SInt64 a = 1; a <= kFull; ++a)
            t[size_t(a)] = UInt32((kFull * 65536 + a / 2) / a);
        return t;
    }();
    return table[size_t(alpha)];
}

// The integer normalisation by the total weight T (times full scale).
struct IntMix {
    SInt64 n;
    SInt64 n16;
    explicit IntMix(SInt64 t) {
        const SInt64 at = t < 0 ? -t : t;
        n = (kFull * kOne30 + at / 2) / t;
        n16 = (n + (SInt64(1) << 13)) >> 14;
    }
    void Mix(const IntSums& s, EnginePixel& out) const {
        const SInt64 alpha = std::min<SInt64>((s.v[0] * n + kHalf30) >> 30, kFull);
        if (alpha <= 0) {
            SetTransparent(out);
            return;
        }
        out.alpha = Clamp(alpha);
        EngineChannel* colours[3] = {&out.red, &out.green, &out.blue};
        if (alpha == kFull) {
            for (int c = 0; c < 3; ++c)
                *colours[c] = Clamp((s.v[1 + c] * n + kHalf30) >> 30);
            return;
        }
        const SInt64 u = Reciprocal(alpha);
        const SInt64 m = (u * n16 + 32768) >> 16;
        if (m > 65536) {
            for (int c = 0; c < 3; ++c)
                *colours[c] = Clamp((s.v[1 + c] * m + 32768) >> 16);
        } else {
            const SInt64 nu = (n * u + 32768) >> 16;
            for (int c = 0; c < 3; ++c)
                *colours[c] = Clamp((s.v[1 + c] * nu + kHalf30) >> 30);
        }
    }
};

// The float normalisation by the weight sum w; round adds 0.5 before the
// truncation.
struct FloatMix {
    double w;
    double round;
    void Mix(const FloatSums& s, EnginePixel& out) const {
        const SInt64 alpha = SInt64(std::clamp(s.v[0] / w + round, 0.0, double(kFull)));
        if (alpha <= 0) {
            SetTransparent(out);
            return;
        }
        out.alpha = Clamp(alpha);
        // Divided rather than multiplied by a reciprocal: a truncated
        // c x W x (1 / W) can come out one below c.
        const bool opaque = alpha >= kFull;
        EngineChannel* colours[3] = {&out.red, &out.green, &out.blue};
        for (int c = 0; c < 3; ++c) {
            const double v = opaque ? s.v[1 + c] / w : s.v[1 + c] * double(kFull) / s.v[0];
            *colours[c] = Clamp(SInt64(std::clamp(v + round, 0.0, double(kFull))));
        }
    }
};

struct Kernel {
    SInt64 g; // ceil(radius)
    double f; // g - radius
    explicit Kernel(float radius) : g(SInt64(std::ceil(radius))), f(double(g) - radius) {}
};

// fixed (2.30) part of p that the fraction takes away.
inline IntSums FractionOf(const IntSums& p, SInt64 fixed) {
    IntSums q;
    for (int c = 0; c < 4; ++c)
        q.v[c] = (p.v[c] * fixed + kHalf30) >> 30;
    return q;
}

// One filtered row, before it goes out as a column.
struct LineOut {
    EnginePixel* pixels;
    void Put(SInt32 x, const EnginePixel& p) const { pixels[x] = p; }
};

// Rows filtered before they are scattered into the destination columns, so
// that each destination row takes them kBlockRows pixels at a time.
constexpr SInt32 kBlockRows = 16;

template <class Body>
void ForRows(const PixWorld& dst, const PixWorld& src, EnginePixel* buffer, SInt32 first,
             SInt32 end, ProgressReporter* reporter, const PixWorld* alphaSource, Body&& body) {
    first = std::max<SInt32>(first, 0);
    end = std::min<SInt32>(end, src.Height());
    const SInt32 width = src.Width();
    std::vector<EnginePixel> block;
    try {
        block.resize(size_t(width) * size_t(std::min(kBlockRows, std::max(end - first, 1))));
    } catch (const std::bad_alloc&) {
        throw LException(PixWorldBlur::kAllocationFailed);
    }
    for (SInt32 i0 = first; i0 < end; i0 += kBlockRows) {
        const SInt32 rows = std::min(kBlockRows, end - i0);
        for (SInt32 b = 0; b < rows; ++b) {
            if (reporter)
                reporter->progress(i0 + b, src.Height(), 0.0f, 1.0f);
            const Row row(src, i0 + b, buffer);
            body(row, LineOut{block.data() + size_t(b) * size_t(width)});
        }
        // Source rows i0 .. i0 + rows - 1 are destination columns side by side.
        const ColumnWriter columns(dst, i0, alphaSource);
        for (SInt32 j = 0; j < width; ++j)
            for (SInt32 r = 0; r < rows; ++r)
                columns.Put(j, r, block[size_t(r) * size_t(width) + size_t(j)]);
    }
}

void BoxRowInt(const Row& row, const LineOut& out, const Kernel& k, SInt64 fixed,
               const IntMix& mix) {
    const SInt64 g = k.g;
    IntSums inner;
    for (SInt64 j = -(g - 1); j <= g - 1; ++j)
        inner.Add(row.Value<SInt64>(j));
    EnginePixel p;
    for (SInt32 x = 0; x < row.Width(); ++x) {
        IntSums s = inner;
        for (SInt64 e : {x - g, x + g}) {
            const IntSums v = row.Value<SInt64>(e);
            s.Add(v);
            s.Subtract(FractionOf(v, fixed));
            if (g == 0)
                break; // the centre is its own end tap
        }
        mix.Mix(s, p);
        out.Put(x, p);
        if (g > 0) {
            inner.Add(row.Value<SInt64>(x + g));
            inner.Subtract(row.Value<SInt64>(x - g + 1));
        }
    }
}

// The float box along one line: value(i) gives the sums of position i (its
// ends repeated), put(x, sums) takes each result.
template <class Value, class Put>
void BoxWalkFloat(SInt32 width, const Kernel& k, Value&& value, Put&& put) {
    const SInt64 g = k.g;
    const double edge = 1.0 - k.f;
    FloatSums inner;
    for (SInt64 j = -(g - 1); j <= g - 1; ++j)
        inner.Add(value(j));
    for (SInt32 x = 0; x < width; ++x) {
        FloatSums s = inner;
        s.AddScaled(value(x - g), edge);
        if (g > 0)
            s.AddScaled(value(x + g), edge);
        put(x, s);
        if (g > 0) {
            inner.Add(value(x + g));
            inner.Subtract(value(x - g + 1));
        }
    }
}

void BoxRowFloat(const Row& row, const LineOut& out, const Kernel& k, const FloatMix& mix) {
    EnginePixel p;
    BoxWalkFloat(
        row.Width(), k, [&](SInt64 i) { return row.Value<double>(i); },
        [&](SInt32 x, const FloatSums& s) {
            mix.Mix(s, p);
            out.Put(x, p);
        });
}

// The tent as a running sum of two running box sums: moving one pixel on,
// the g + 1 pixels ahead gain one step of weight and those behind lose one.
// The fraction comes off the box sum of the 2g + 1 taps once, not off each
// tap, so that a constant row keeps its value.
void TriangleRowInt(const Row& row, const LineOut& out, const Kernel& k, SInt64 fixed,
                    const IntMix& mix) {
    const SInt64 g = k.g;
    IntSums tent, ahead, behind, window;
    for (SInt64 j = -g; j <= g; ++j) {
        const IntSums v = row.Value<SInt64>(j);
        tent.AddScaled(v, g + 1 - (j < 0 ? -j : j));
        window.Add(v);
        if (j <= 0)
            behind.Add(v);
    }
    for (SInt64 j = 1; j <= g + 1; ++j)
        ahead.Add(row.Value<SInt64>(j));
    EnginePixel p;
    for (SInt32 x = 0; x < row.Width(); ++x) {
        IntSums s = tent;
        s.Subtract(FractionOf(window, fixed));
        mix.Mix(s, p);
        out.Put(x, p);
        tent.Add(ahead);
        tent.Subtract(behind);
        const IntSums next = row.Value<SInt64>(x + 1);
        ahead.Add(row.Value<SInt64>(x + g + 2));
        ahead.Subtract(next);
        behind.Add(next);
        behind.Subtract(row.Value<SInt64>(x - g));
        window.Add(row.Value<SInt64>(x + g + 1));
        window.Subtract(row.Value<SInt64>(x - g));
    }
}

#if defined(__GNUC__) && defined(__x86_64__)
// The integer tent with AVX2: a pixel's four sums in the four 64-bit lanes
// of one register, over the row padded with its ends so that no tap is
// clamped. Every sum, product and shift is the scalar one: the sums stay
// below 2^32 (full scale times (ceil(r) + 1)^2 at r up to the integer
// limit) and so do the factors, so the 32 x 32-bit products are exact.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {

inline __m256i Load(const EnginePixel& p) {
#if ZKT_IS_16BIT
    return _mm256_cvtepu16_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&p)));
#else
    int bits;
    std::memcpy(&bits, &p, sizeof bits);
    return _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(bits));
#endif
}

// (v * m + round) >> shift in each lane, v and m below 2^32.
inline __m256i MulShift(__m256i v, __m256i m, __m256i round, int shift) {
    return _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epu32(v, m), round), shift);
}

inline __m256i AtMostFull(__m256i v) {
    const __m256i full = _mm256_set1_epi64x(kFull);
    return _mm256_blendv_epi8(v, full, _mm256_cmpgt_epi64(v, full));
}

inline void Put(__m256i colours, SInt64 alpha, EnginePixel& out) {
    const __m128i c = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(colours, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    const __m128i words = _mm_packus_epi32(c, c);
#if ZKT_IS_16BIT
    const SInt64 bits = _mm_cvtsi128_si64(words);
    std::memcpy(static_cast<void*>(&out), &bits, sizeof out);
#else
    const int bits = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(static_cast<void*>(&out), &bits, sizeof out);
#endif
    out.alpha = EngineChannel(alpha);
}

void TriangleRowInt(const EnginePixel* pixels, SInt32 width, EnginePixel* out, const Kernel& k,
                    SInt64 fixed, const IntMix& mix) {
    const SInt64 g = k.g;
    const SInt64 pad = g + 2;
    thread_local ThreadVector<EnginePixel> store;
    store.resize(size_t(width) + 2 * size_t(pad));
    const SInt64 last = width - 1;
    for (SInt64 i = -pad; i < width + pad; ++i)
        store[size_t(i + pad)] = pixels[i < 0 ? 0 : i > last ? last : i];
    const EnginePixel* p = store.data() + pad;

    __m256i tent = _mm256_setzero_si256(), ahead = tent, behind = tent, window = tent;
    for (SInt64 j = -g; j <= g; ++j) {
        const __m256i v = Load(p[j]);
        tent = _mm256_add_epi64(tent,
                                _mm256_mul_epu32(v, _mm256_set1_epi64x(g + 1 - (j < 0 ? -j : j))));
        window = _mm256_add_epi64(window, v);
        if (j <= 0)
            behind = _mm256_add_epi64(behind, v);
    }
    for (SInt64 j = 1; j <= g + 1; ++j)
        ahead = _mm256_add_epi64(ahead, Load(p[j]));

    const __m256i half30 = _mm256_set1_epi64x(kHalf30);
    const __m256i half16 = _mm256_set1_epi64x(32768);
    const __m256i fixedv = _mm256_set1_epi64x(fixed);
    const __m256i nv = _mm256_set1_epi64x(mix.n);
    for (SInt32 x = 0; x < width; ++x) {
        const __m256i s = _mm256_sub_epi64(tent, MulShift(window, fixedv, half30, 30));
        const __m256i t = MulShift(s, nv, half30, 30);
        const SInt64 alpha = std::min<SInt64>(_mm_cvtsi128_si64(_mm256_castsi256_si128(t)), kFull);
        if (alpha <= 0) {
            SetTransparent(out[x]);
        } else if (alpha == kFull) {
            Put(AtMostFull(t), alpha, out[x]);
        } else {
            const SInt64 u = Reciprocal(alpha);
            const SInt64 m = (u * mix.n16 + 32768) >> 16;
            if (m > 65536) {
                Put(AtMostFull(MulShift(s, _mm256_set1_epi64x(m), half16, 16)), alpha, out[x]);
            } else {
                const SInt64 nu = (mix.n * u + 32768) >> 16;
                Put(AtMostFull(MulShift(s, _mm256_set1_epi64x(nu), half30, 30)), alpha, out[x]);
            }
        }
        const __m256i next = Load(p[x + 1]);
        const __m256i behindEnd = Load(p[x - g]);
        tent = _mm256_sub_epi64(_mm256_add_epi64(tent, ahead), behind);
        ahead = _mm256_sub_epi64(_mm256_add_epi64(ahead, Load(p[x + g + 2])), next);
        behind = _mm256_sub_epi64(_mm256_add_epi64(behind, next), behindEnd);
        window = _mm256_sub_epi64(_mm256_add_epi64(window, Load(p[x + g + 1])), behindEnd);
    }
}

} // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

// The same walk with the fractional end weight 1 - f.
void TriangleRowFloat(const Row& row, const LineOut& out, const Kernel& k, double radius,
                      const FloatMix& mix) {
    const SInt64 g = k.g;
    const double edge = 1.0 - k.f;
    FloatSums tent, ahead, behind; // ahead: x + 1 .. x + g; behind: x - g + 1 .. x
    for (SInt64 j = -g; j <= g; ++j)
        tent.AddScaled(row.Value<double>(j), radius + 1.0 - double(j < 0 ? -j : j));
    for (SInt64 j = 1; j <= g; ++j)
        ahead.Add(row.Value<double>(j));
    for (SInt64 j = -g + 1; j <= 0; ++j)
        behind.Add(row.Value<double>(j));
    EnginePixel p;
    for (SInt32 x = 0; x < row.Width(); ++x) {
        mix.Mix(tent, p);
        out.Put(x, p);
        tent.Add(ahead);
        tent.AddScaled(row.Value<double>(x + g + 1), edge);
        tent.Subtract(behind);
        tent.AddScaled(row.Value<double>(x - g), -edge);
        const FloatSums next = row.Value<double>(x + 1);
        ahead.Add(row.Value<double>(x + g + 1));
        ahead.Subtract(next);
        behind.Add(next);
        behind.Subtract(row.Value<double>(x - g + 1));
    }
}

// The integer tent's kernel, fraction and normalisation for a radius.
struct TentInt {
    Kernel k;
    SInt64 fixed;
    IntMix mix;
    explicit TentInt(float radius)
        : k(radius), fixed(SInt64(k.f * double(kOne30) + 0.5)),
          // The total a full-scale pixel gets, rounded as the sums are, so
          // that opaque areas stay opaque.
          mix(kFull * (k.g + 1) * (k.g + 1) - ((kFull * (2 * k.g + 1) * fixed + kHalf30) >> 30)) {}
};

// A line buffer for a pass over src, or the allocation error.
std::vector<EnginePixel> LineBuffer(const PixWorld& src) {
    try {
        return std::vector<EnginePixel>(
            size_t(std::max<SInt32>(std::max(src.Width(), src.Height()), 1)));
    } catch (const std::bad_alloc&) {
        throw LException(PixWorldBlur::kAllocationFailed);
    }
}

} // namespace

PixWorldBlur::PixWorldBlur(ProgressReporter& reporter, const PixWorld& dst, const PixWorld& src,
                           Host* host)
    : fSource(&src), fDestination(&dst), fReporter(&reporter), fHost(host) {
    fUseJobQueue = host != nullptr && host->GetBankQueue() != nullptr;
    const ShortRect box = dst.Box();
    // The first pass writes every pixel of it before the second reads any.
    fWorking =
        MakeWorkImageToOverwrite(ShortRect(0, 0, box.Width(), box.Height()), kAllocationFailed);
}

PixWorldBlur::~PixWorldBlur() = default;

void PixWorldBlur::CheckPass(const PixWorld& dst, const PixWorld& src, float radius) const {
    CheckRadius(radius);
    if (!(radius >= 0.0f) || !src.Valid() || !dst.Valid() || dst.Width() < src.Height() ||
        dst.Height() < src.Width())
        throw LException(paramErr);
}

void PixWorldBlur::Transpose(const PixWorld& dst, const PixWorld& src) const {
    for (SInt32 y = 0; y < src.Height(); ++y) {
        const EnginePixel* s = src.LineStart(y);
        const ColumnWriter out(dst, y, fAlphaSource);
        for (SInt32 x = 0; x < src.Width(); ++x)
            out.Put(x, s[x]);
    }
}

void PixWorldBlur::blur(float horizontal, float vertical, bool blurAlpha, bool forceFloat) {
    const PixWorld& src = *fSource;
    const PixWorld& dst = *fDestination;
    if (src.Width() != dst.Width() || src.Height() != dst.Height() ||
        fWorking->Width() != src.Height() || fWorking->Height() != src.Width())
        throw LException(paramErr);
    for (float r : {horizontal, vertical})
        CheckRadius(r);
    fForceFloat = forceFloat;
    std::vector<EnginePixel> buffer = LineBuffer(src);
    if (horizontal < kNoBlur)
        Transpose(*fWorking, src);
    else
        blurPass(*fWorking, src, horizontal, buffer.data());
    // The source's alpha goes in as each pixel is written, which also holds
    // when the destination is the source.
    fAlphaSource = blurAlpha ? nullptr : &src;
    try {
        if (vertical < kNoBlur)
            Transpose(dst, *fWorking);
        else
            blurPass(dst, *fWorking, vertical, buffer.data());
    } catch (...) {
        fAlphaSource = nullptr;
        throw;
    }
    fAlphaSource = nullptr;
}

void PixWorldBlur::blurPass(const PixWorld& dst, const PixWorld& src, float radius,
                            EnginePixel* buffer) {
    CheckPass(dst, src, radius);
    if (fUseJobQueue) {
        BlurPassProcess process(fHost, this, dst, src, radius);
        process.Process();
        return;
    }
    std::vector<EnginePixel> own;
    if (buffer == nullptr) {
        own = LineBuffer(src);
        buffer = own.data();
    }
    if (radius <= IntegerLimit() && !fForceFloat)
        blurPassInt(dst, src, radius, buffer, 0, src.Height());
    else
        blurPassFloat(dst, src, radius, buffer, 0, src.Height());
}

void PixWorldBlur::blurPassMP(const PixWorld& dst, const PixWorld& src, float radius,
                              EnginePixel* buffer, SInt32 firstRow, SInt32 endRow) {
    // The same rule as on the calling thread, so bytes do not depend on the
    // processor count.
    if (radius <= IntegerLimit() && !fForceFloat)
        blurPassInt(dst, src, radius, buffer, firstRow, endRow);
    else
        blurPassFloat(dst, src, radius, buffer, firstRow, endRow);
}

void PixWorldBoxBlur::blurPassInt(const PixWorld& dst, const PixWorld& src, float radius,
                                  EnginePixel* buffer, SInt32 firstRow, SInt32 endRow) {
    const Kernel k(radius);
    const SInt64 fixed = SInt64(k.f * double(kOne30));
    const IntMix mix(kFull * (2 * k.g + 1) - 2 * ((kFull * fixed + kHalf30) >> 30));
    ForRows(dst, src, buffer, firstRow, endRow, RowReporter(), AlphaSource(),
            [&](const Row& row, const LineOut& out) { BoxRowInt(row, out, k, fixed, mix); });
}

void PixWorldBoxBlur::blurPassFloat(const PixWorld& dst, const PixWorld& src, float radius,
                                    EnginePixel* buffer, SInt32 firstRow, SInt32 endRow) {
    const Kernel k(radius);
    const FloatMix mix{2.0 * double(radius) + 1.0, 0.0};
    ForRows(dst, src, buffer, firstRow, endRow, RowReporter(), AlphaSource(),
            [&](const Row& row, const LineOut& out) { BoxRowFloat(row, out, k, mix); });
}

void PixWorldTriangleBlur::blurPassInt(const PixWorld& dst, const PixWorld& src, float radius,
                                       EnginePixel* buffer, SInt32 firstRow, SInt32 endRow) {
    const TentInt t(radius);
#if defined(__GNUC__) && defined(__x86_64__)
    if (ProcessorHasAvx2()) {
        ForRows(dst, src, buffer, firstRow, endRow, RowReporter(), AlphaSource(),
                [&](const Row& row, const LineOut& out) {
                    avx2::TriangleRowInt(row.Pixels(), row.Width(), out.pixels, t.k, t.fixed,
                                         t.mix);
                });
        return;
    }
#endif
    ForRows(
        dst, src, buffer, firstRow, endRow, RowReporter(), AlphaSource(),
        [&](const Row& row, const LineOut& out) { TriangleRowInt(row, out, t.k, t.fixed, t.mix); });
}

void PixWorldTriangleBlur::blurPassFloat(const PixWorld& dst, const PixWorld& src, float radius,
                                         EnginePixel* buffer, SInt32 firstRow, SInt32 endRow) {
    const Kernel k(radius);
    const double g = double(k.g);
    const FloatMix mix{(g + 1.0) * (g + 1.0) - (2.0 * g + 1.0) * k.f, 0.5};
    ForRows(
        dst, src, buffer, firstRow, endRow, RowReporter(), AlphaSource(),
        [&](const Row& row, const LineOut& out) { TriangleRowFloat(row, out, k, radius, mix); });
}

BlurPassProcess::BlurPassProcess(Host* host, PixWorldBlur* blur, const PixWorld& dst,
                                 const PixWorld& src, float radius)
    : LineGroup(host), fBlur(blur), fDestination(&dst), fSource(&src), fRadius(radius) {
    // More bands than workers, so that the calling thread gets some too.
    LineGroupSetup(src.Height(), BandsPerProcessor(2), 0);
}

void BlurPassProcess::Process() {
    Host* host = GetHost();
    BankQueue* queue = host ? host->GetBankQueue() : nullptr;
    // The bands and the calling thread take whole blocks of rows in turn:
    // they end together, and no two write the same stretch of a
    // destination row.
    RunBandsInRuns(queue, kNoAbortPolling, kBlockRows, [this](SInt32, SInt32 first, SInt32 last) {
        std::vector<EnginePixel> buffer = LineBuffer(*fSource);
        fBlur->blurPassMP(*fDestination, *fSource, fRadius, buffer.data(), first, last + 1);
    });
}

PixFloatBufferBlur::~PixFloatBufferBlur() = default;

PixFloatBufferBoxBlur::PixFloatBufferBoxBlur(ProgressReporter& reporter,
                                             const PixelBuffer<PixFloat>& dst,
                                             const PixelBuffer<PixFloat>& src)
    : fSource(&src), fDestination(&dst), fReporter(&reporter) {
    try {
        fWorking.Init(dst.Height(), dst.Width());
    } catch (const std::bad_alloc&) {
        throw LException(PixWorldBlur::kAllocationFailed);
    }
    if (fWorking.Data() == nullptr && dst.Width() > 0 && dst.Height() > 0)
        throw LException(PixWorldBlur::kAllocationFailed);
}

PixFloatBufferBoxBlur::PixFloatBufferBoxBlur(ProgressReporter& reporter,
                                             const PixelBuffer<PixFloat>& dst,
                                             const PixelBuffer<PixFloat>& src, Host* host)
    : PixFloatBufferBoxBlur(reporter, dst, src) {
    fHost = host;
}

PixFloatBufferBoxBlur::~PixFloatBufferBoxBlur() = default;

namespace {

// A pass's radius and sizes, as blurPass takes them.
void CheckPass(const PixelBuffer<PixFloat>& dst, const PixelBuffer<PixFloat>& src, float radius) {
    CheckRadius(radius);
    if (!(radius >= 0.0f) || dst.Width() < src.Height() || dst.Height() < src.Width())
        throw LException(paramErr);
}

void TransposeFloats(const PixelBuffer<PixFloat>& dst, const PixelBuffer<PixFloat>& src) {
    for (SInt32 y = 0; y < src.Height(); ++y)
        for (SInt32 x = 0; x < src.Width(); ++x)
            dst.Value(y, x) = src.Value(x, y);
}

} // namespace

void PixFloatBufferBoxBlur::blur(float horizontal, float vertical) {
    const PixelBuffer<PixFloat>& src = *fSource;
    const PixelBuffer<PixFloat>& dst = *fDestination;
    if (src.Width() != dst.Width() || src.Height() != dst.Height() ||
        fWorking.Width() != src.Height() || fWorking.Height() != src.Width())
        throw LException(paramErr);
    for (float r : {horizontal, vertical})
        CheckRadius(r);
    if (HostBands(fHost, 0, 2, 2).Queued()) {
        // Each pass's rows are independent; each band has its own row buffer.
        auto pass = [&](const PixelBuffer<PixFloat>& to, const PixelBuffer<PixFloat>& from,
                        float radius) {
            QueuedBands(fHost, from.Height(), [&](SInt32 first, SInt32 last) {
                if (radius < PixWorldBlur::kNoBlur) {
                    for (SInt32 y = first; y <= last; ++y)
                        for (SInt32 x = 0; x < from.Width(); ++x)
                            to.Value(y, x) = from.Value(x, y);
                    return;
                }
                std::vector<PixFloat> row(size_t(std::max<SInt32>(from.Width(), 1)));
                PassRows(to, from, radius, row.data(), first, last, false);
            });
        };
        if (!(horizontal < PixWorldBlur::kNoBlur))
            CheckPass(fWorking, src, horizontal);
        pass(fWorking, src, horizontal);
        if (!(vertical < PixWorldBlur::kNoBlur))
            CheckPass(dst, fWorking, vertical);
        pass(dst, fWorking, vertical);
        return;
    }
    std::vector<PixFloat> buffer;
    try {
        buffer.resize(size_t(std::max<SInt32>(std::max(src.Width(), src.Height()), 1)));
    } catch (const std::bad_alloc&) {
        throw LException(PixWorldBlur::kAllocationFailed);
    }
    if (horizontal < PixWorldBlur::kNoBlur)
        TransposeFloats(fWorking, src);
    else
        blurPass(fWorking, src, horizontal, buffer.data());
    if (vertical < PixWorldBlur::kNoBlur)
        TransposeFloats(dst, fWorking);
    else
        blurPass(dst, fWorking, vertical, buffer.data());
}

void PixFloatBufferBoxBlur::blurPass(const PixelBuffer<PixFloat>& dst,
                                     const PixelBuffer<PixFloat>& src, float radius,
                                     PixFloat* buffer) {
    if (buffer == nullptr)
        throw LException(paramErr);
    CheckPass(dst, src, radius);
    PassRows(dst, src, radius, buffer, 0, src.Height() - 1, true);
}

void PixFloatBufferBoxBlur::PassRows(const PixelBuffer<PixFloat>& dst,
                                     const PixelBuffer<PixFloat>& src, float radius,
                                     PixFloat* buffer, SInt32 first, SInt32 last, bool report) {
    const Kernel k(radius);
    const double w = 2.0 * double(radius) + 1.0;
    const SInt32 width = src.Width();
    for (SInt32 y = first; y <= last; ++y) {
        if (report)
            fReporter->progress(y, src.Height(), 0.0f, 1.0f);
        const PixFloat* s = src.Row(y);
        for (SInt32 x = 0; x < width; ++x)
            buffer[x] = {s[x].alpha, s[x].alpha * s[x].red, s[x].alpha * s[x].green,
                         s[x].alpha * s[x].blue};
        BoxWalkFloat(
            width, k,
            [&](SInt64 i) {
                const PixFloat& p = buffer[i < 0 ? 0 : i >= width ? width - 1 : i];
                FloatSums v;
                v.v[0] = p.alpha;
                v.v[1] = p.red;
                v.v[2] = p.green;
                v.v[3] = p.blue;
                return v;
            },
            [&](SInt32 x, const FloatSums& sum) {
                PixFloat& out = dst.Value(y, x);
                const double alpha = std::clamp(sum.v[0] / w, 0.0, 1.0);
                if (alpha <= 0.00001) {
                    out = {0.0f, 0.0f, 0.0f, 0.0f};
                    return;
                }
                const double m = alpha < 0.99999 ? 1.0 / sum.v[0] : 1.0 / w;
                out = {float(alpha), float(sum.v[1] * m), float(sum.v[2] * m), float(sum.v[3] * m)};
            });
    }
}

namespace tentrows {

void IntRow(const EnginePixel* row, SInt32 width, float radius, EnginePixel* out) {
    const TentInt t(radius);
    TriangleRowInt(Row(row, width), LineOut{out}, t.k, t.fixed, t.mix);
}

bool IntRowAvx2(const EnginePixel* row, SInt32 width, float radius, EnginePixel* out) {
#if defined(__GNUC__) && defined(__x86_64__)
    if (!ProcessorHasAvx2())
        return false;
    const TentInt t(radius);
    avx2::TriangleRowInt(row, width, out, t.k, t.fixed, t.mix);
    return true;
#else
    return false;
#endif
}

} // namespace tentrows

ZKT_END_NAMESPACE
