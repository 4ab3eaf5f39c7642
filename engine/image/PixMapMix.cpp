/*
 * Mixes images and reworks alpha in integer arithmetic, where a shift by kShift often stands in
 * for a division. Many of the public calls pass a small per-line function to a ForRows helper,
 * which checks for engine pixels, finds the size the images share and hands over row pointers. The
 * mixing calls turn their amount into the share the destination keeps, and MixPixel or its clamped
 * twin does the sum. Results go straight into the destination's pixels.
 */
#include "PixMapMix.h"

#include "BandedMaps.h"

#include "PixWorldRows.h"
#include "jobs/BandedRows.h"
#include "zktport/CRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

using namespace pixrows;

namespace {

using Channel = decltype(EnginePixel::alpha);
using namespace channelmath;
#if ZKT_IS_16BIT
// Slightly more than a hundredth of the full weight, so that truncation cannot fall one short at
// 100 percent: 32768.5 becomes 32768 here, and 256.5 becomes 256 with the 8-bit factor.
constexpr float kPercentFactor = 327.685f;
#else
constexpr float kPercentFactor = 2.565f;
#endif
// One more than the largest 8-bit channel value, so that mixing at this weight gives back the
// first pixel exactly.
constexpr SInt32 kFullWeight = 1 << kShift;

inline Channel Clamp(int64_t v) {
    return Channel(std::clamp<int64_t>(v, 0, kFull));
}

// The product is 64 bits wide because weights may lie far outside the normal range. The shift
// rounds down, also for negative differences: a = 10, b = 13 and weight 128 with a shift of 8 give
// 13 - 2 = 11.
inline SInt32 MixChannel(SInt32 a, SInt32 b, SInt32 weight) {
    return b + SInt32((int64_t(a - b) * weight) >> kShift);
}

// Every row the listed images share, by pointer.
template <class F> void ForRows(const PixWorld& a, const PixWorld& b, F f) {
    if (!HasEnginePixels(a) || !HasEnginePixels(b))
        return;
    const SInt32 rows = std::min(a.Height(), b.Height());
    const SInt32 columns = std::min(a.Width(), b.Width());
    for (SInt32 y = 0; y < rows; ++y)
        f(a.LineStart(y), b.LineStart(y), columns);
}

// The same, the rows in bands on the host's queue.
template <class F> void ForRows(Host* host, const PixWorld& a, const PixWorld& b, F f) {
    if (!HasEnginePixels(a) || !HasEnginePixels(b))
        return;
    const SInt32 rows = std::min(a.Height(), b.Height());
    const SInt32 columns = std::min(a.Width(), b.Width());
    // Bands may call f from several threads at once, so f must not change anything shared between
    // rows. The row function refers to locals here, so all rows have to be done before this
    // returns.
    BandedRows(host, rows, 0, [&](SInt32 y) { f(a.LineStart(y), b.LineStart(y), columns); });
}

template <class F> void ForRows(const PixWorld& w, F f) {
    if (!HasEnginePixels(w))
        return;
    for (SInt32 y = 0, h = w.Height(), n = w.Width(); y < h; ++y)
        f(w.LineStart(y), n);
}

// Percent into an alpha factor: trunc(percent * 2.565), 100 giving full.
inline SInt32 PercentWeight(float percent) {
    return pixdetail::TruncToInt32(percent * kPercentFactor);
}

// Above 100 % alpha would overflow its channel; it stops at full.
inline Channel ScaleAlphaChannel(UInt32 alpha, SInt32 f) {
    // With a shift of 8, 150 percent is a factor of 384: alpha 100 becomes 150, and alpha 200
    // would be 300 and stops at 255. A negative factor ends at 0.
    return Clamp((int64_t(f) * alpha) >> kShift);
}

// Half a unit is added away from zero before truncation: 2.5 gives 3 and -2.5 gives -3.
inline SInt32 RoundHalfAway(float v) {
    return pixdetail::TruncToInt32(v >= 0 ? v + 0.5f : v - 0.5f);
}

} // namespace

// For weights from 0 to kFullWeight the result lies between a and b, so no clamp is needed. dst
// may be a or b itself, since each channel is read before it is written and no channel depends on
// another.
void MixPixel(EnginePixel& dst, const EnginePixel& a, const EnginePixel& b, SInt32 weight) {
    dst.alpha = Channel(MixChannel(a.alpha, b.alpha, weight));
    dst.red = Channel(MixChannel(a.red, b.red, weight));
    dst.green = Channel(MixChannel(a.green, b.green, weight));
    dst.blue = Channel(MixChannel(a.blue, b.blue, weight));
}

void MixPixelClamped(EnginePixel& dst, const EnginePixel& a, const EnginePixel& b, SInt32 weight) {
    dst.alpha = Clamp(MixChannel(a.alpha, b.alpha, weight));
    dst.red = Clamp(MixChannel(a.red, b.red, weight));
    dst.green = Clamp(MixChannel(a.green, b.green, weight));
    dst.blue = Clamp(MixChannel(a.blue, b.blue, weight));
}

void MixPixelLine(const EnginePixel* src, EnginePixel* dst, SInt32 length, SInt32 weight) {
    // The weight is the share dst keeps: 0 copies src and kFullWeight leaves dst alone. With a
    // shift of 8, dst 200, src 100 and weight 64 give 125. Testing the weight once per line keeps
    // the clamp out of the common loop.
    if (weight >= 0 && weight <= kFullWeight) {
        for (SInt32 i = 0; i < length; ++i)
            MixPixel(dst[i], dst[i], src[i], weight);
    } else {
        for (SInt32 i = 0; i < length; ++i)
            MixPixelClamped(dst[i], dst[i], src[i], weight);
    }
}

void MixPixMapsNoComposite(const PixWorld& a, const PixWorld& b, float mix) {
    if (mix == 0)
        return;
    // mix is in weight units and says how much of a goes into b, so it is turned round here: of
    // 256, a mix of 64 leaves b a share of 192. The subtraction is unsigned so that an extreme mix
    // wraps without signed overflow; a mix above full makes w negative and takes the clamped loop.
    const SInt32 w = SInt32(UInt32(kFullWeight) - UInt32(RoundHalfAway(mix)));
    ForRows(a, b, [w](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        if (w >= 0 && w <= kFullWeight)
            for (SInt32 x = 0; x < n; ++x)
                MixPixel(d[x], d[x], s[x], w);
        else
            for (SInt32 x = 0; x < n; ++x)
                MixPixelClamped(d[x], d[x], s[x], w);
    });
}

void MixPixMapsWeighted(const PixWorld& src, const PixWorld& dst, UInt32 weight) {
    MixPixMapsWeighted(src, dst, weight, nullptr);
}

void MixPixMapsWeighted(const PixWorld& src, const PixWorld& dst, UInt32 weight, Host* host) {
    if (weight == 0)
        return;
    // weight is the share of src, while MixPixelLine wants the share of dst. A weight above full
    // comes out negative here and is clamped there.
    const SInt32 w = SInt32(UInt32(kFullWeight) - weight);
    ForRows(host, src, dst,
            [w](const EnginePixel* s, EnginePixel* d, SInt32 n) { MixPixelLine(s, d, n, w); });
}

void PreMultiplyPixMap(const PixWorld& src, const PixWorld& dst) {
    PreMultiplyPixMap(src, dst, nullptr);
}

void PreMultiplyPixMap(const PixWorld& src, const PixWorld& dst, Host* host) {
    ForRows(host, src, dst, [](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            // The pixel is read whole before its place is written, so src and dst may be the same
            // image.
            const EnginePixel p = s[x];
            const UInt32 a = p.alpha;
            if (a == 0) {
                d[x] = EnginePixel(0, 0, 0, 0);
            } else if (a == UInt32(kFull)) {
                // Full alpha needs its own case, because the shift would darken it: 255 * 255 >> 8
                // is 254.
                d[x] = p;
            } else {
                d[x] =
                    EnginePixel(p.alpha, Channel((p.red * a) >> kShift),
                                Channel((p.green * a) >> kShift), Channel((p.blue * a) >> kShift));
            }
        }
    });
}

void PreMultiplyWithColor(const PixWorld& src, const PixWorld& dst, const EnginePixel& colour,
                          SInt32) {
    // A copy, because the caller's colour could be a pixel of dst that the loop overwrites.
    const EnginePixel c = colour;
    ForRows(src, dst, [c](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            const EnginePixel p = s[x];
            const SInt32 a = p.alpha;
            if (a == 0) {
                d[x] = EnginePixel(0, 0, 0, 0);
            } else if (a >= kFull) {
                // Above full (16-bit channels can hold it) is opaque too.
                d[x] = p;
            } else {
                // Alpha moves each channel from the colour towards the pixel: with a shift of 8,
                // colour 200, pixel 100 and alpha 128 give 150.
                d[x] = EnginePixel(p.alpha, Channel(c.red + (((p.red - c.red) * a) >> kShift)),
                                   Channel(c.green + (((p.green - c.green) * a) >> kShift)),
                                   Channel(c.blue + (((p.blue - c.blue) * a) >> kShift)));
            }
        }
    });
}

void PixWorld::ScaleAlpha(float percent) const {
    ScaleAlpha(percent, nullptr);
}

void PixWorld::ScaleAlpha(float percent, Host* host) const {
    if (percent == 100 || !HasEnginePixels(*this))
        return;
    // A percentage of 100 has already returned, as it would change no alpha; negative ones make
    // every alpha 0.
    const SInt32 f = PercentWeight(percent), n = Width();
    BandedRows(host, Height(), 0, [&](SInt32 y) {
        EnginePixel* p = LineStart(y);
        for (SInt32 x = 0; x < n; ++x)
            p[x].alpha = ScaleAlphaChannel(p[x].alpha, f);
    });
}

void CopyPixMapWithOpacity(const PixWorld& src, const PixWorld& dst, float percent) {
    // There is no early return at 100 percent here, since the pixels still have to be copied.
    const SInt32 f = PercentWeight(percent);
    ForRows(src, dst, [f](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            d[x] = s[x];
            d[x].alpha = ScaleAlphaChannel(s[x].alpha, f);
        }
    });
}

namespace {

// Callers' channels arrive widened to UInt32, so the product of two 16-bit values still fits. The
// result is truncated: 128 * 64 / 255 gives 32.
inline Channel MultiplyAlphas(UInt32 a, UInt32 b) {
#if ZKT_IS_16BIT
    return Channel((a * b) >> 15);
#else
    return Channel(a * b / 255);
#endif
}

} // namespace

void MultiplyAlpha(const PixWorld& src, const PixWorld& dst, Host* host) {
    if (!HasEnginePixels(src) || !HasEnginePixels(dst))
        return;
    const SInt32 columns = std::min(src.Width(), dst.Width());
    // Each pixel reads only itself: the rows go in bands on the host's queue.
    BandedRows(host, std::min(src.Height(), dst.Height()), 0, [&](SInt32 y) {
        const EnginePixel* s = src.LineStart(y);
        EnginePixel* d = dst.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x)
            d[x].alpha = MultiplyAlphas(d[x].alpha, s[x].alpha);
    });
}

void MultiplyAlpha(const PixWorld& a, const PixWorld& b, const PixWorld& out, Host*) {
    if (!HasEnginePixels(a) || !HasEnginePixels(b) || !HasEnginePixels(out))
        return;
    const SInt32 rows = std::min({a.Height(), b.Height(), out.Height()});
    const SInt32 columns = std::min({a.Width(), b.Width(), out.Width()});
    for (SInt32 y = 0; y < rows; ++y) {
        const EnginePixel* pa = a.LineStart(y);
        const EnginePixel* pb = b.LineStart(y);
        EnginePixel* po = out.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x) {
            // The product is taken before the pixel is copied, because out may be the same image
            // as b, and the copy would then replace b's alpha with a's.
            const Channel alpha = MultiplyAlphas(pa[x].alpha, pb[x].alpha);
            po[x] = pa[x];
            po[x].alpha = alpha;
        }
    }
}

void ScreenAlpha(const PixWorld& src, const PixWorld& dst, Host*) {
    ForRows(src, dst, [](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            d[x].alpha = Channel(Screen(d[x].alpha, s[x].alpha));
        }
    });
}

void CopyAlpha(const PixWorld& src, const PixWorld& dst, Host*) {
    ForRows(src, dst, [](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x)
            d[x].alpha = s[x].alpha;
    });
}

void DifferenceAlpha(const PixWorld& src, const PixWorld& dst, Host*) {
    ForRows(src, dst, [](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        // The order of the two images does not matter: 40 and 100 give 60 either way. The colours
        // of dst stay as they are.
        for (SInt32 x = 0; x < n; ++x)
            d[x].alpha = Channel(std::abs(SInt32(s[x].alpha) - SInt32(d[x].alpha)));
    });
}

void ConvertAlphaToLuma(const PixWorld& image, bool invert, Host*) {
    ForRows(image, [invert](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            // The alpha is saved first, as the next line replaces the whole pixel with an opaque
            // grey.
            const Channel v = Channel(invert ? kFull - p[x].alpha : p[x].alpha);
            p[x] = EnginePixel(Channel(kFull), v, v, v);
        }
    });
}

void ConvertLumaToAlpha(const PixWorld& image, bool invert, Host*) {
    ForRows(image, [invert](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            // The factors add up to 256, so a grey pixel yields its own value, and the greys made
            // by ConvertAlphaToLuma turn back into the same alpha when invert matches. The colours
            // are kept.
            const SInt32 l = (77 * p[x].red + 150 * p[x].green + 29 * p[x].blue) >> 8;
            p[x].alpha = Channel(invert ? kFull - l : l);
        }
    });
}

void AddAlphaOffset(const PixWorld& image, SInt32 offset) {
    if (offset == 0)
        return;
    ForRows(image, [offset](EnginePixel* p, SInt32 n) {
        // The sum is 64 bits wide so that a very large offset cannot overflow before the clamp.
        for (SInt32 x = 0; x < n; ++x)
            p[x].alpha = Clamp(int64_t(p[x].alpha) + offset);
    });
}

void MakeRubyMask(const PixWorld& image) {
    ForRows(image, [](EnginePixel* p, SInt32 n) {
        for (SInt32 x = 0; x < n; ++x) {
            // The strength is half of what alpha lacks. In 8 bits, alpha 0 gives 128, which takes
            // red from 100 to 177 and green from 100 to 50; alpha 255 gives 1 >> 1 = 0, so an
            // opaque pixel keeps its colours. It has to be read before alpha is set to full below.
            const SInt32 c = ((kFull + (ZKT_IS_16BIT ? 0 : 1)) - p[x].alpha) >> 1;
            p[x].red = Channel(p[x].red + (((kFull - p[x].red) * c) >> kShift));
            p[x].green = Channel(p[x].green + ((-SInt32(p[x].green) * c) >> kShift));
            p[x].blue = Channel(p[x].blue + ((-SInt32(p[x].blue) * c) >> kShift));
            p[x].alpha = Channel(kFull);
        }
    });
}

float PercentTransparent(const PixWorld& image, SInt32 samples) {
    if (samples <= 0 || !HasEnginePixels(image))
        return 0.0f;
    const SInt32 height = image.Height(), width = image.Width();
    SInt32 clear = 0;
    for (SInt32 i = 0; i < samples; ++i) {
        // Each sample uses two numbers, row first, so a change in their order or count picks other
        // pixels from the same sequence.
        const SInt32 r1 = zkt_rand();
        const SInt32 r2 = zkt_rand();
        // Numbers from 0 to 32767 map to valid rows: with a height of 100, 32767 gives 99. The
        // 64-bit product keeps tall images from overflowing.
        const SInt32 row = SInt32(int64_t(height) * r1 / 0x8000);
        const SInt32 column = SInt32(int64_t(width) * r2 / 0x8000);
        if (image.Pixel(row, column).alpha == 0)
            ++clear;
    }
    // A pixel drawn twice counts twice. The early return for samples of 0 or less also guards this
    // division.
    return 100.0f * float(clear) / float(samples);
}

ZKT_END_NAMESPACE
