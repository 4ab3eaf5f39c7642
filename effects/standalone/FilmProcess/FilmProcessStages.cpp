/*
 * Runs the per-pixel tone functions over frames, and adds mists and tints, with one overload for
 * integer images and one for float buffers. A mist reads the picture from its copy, turns the
 * copy's alpha into a matte chosen by luma, blurs the copy in place and lays it over the
 * destination, so the copy must be filled beforehand and is spent afterwards. Tinting works in
 * place: a pixel's luma picks entries from tables laid out once per call, and the warm/cool gammas
 * come last. Row lambdas write to their own row and share read-only settings, which lets the rows
 * run in bands.
 */
#include "FilmProcessStages.h"

#include "FilmProcessColour.h"
#include "image/PixelApplyMode.h"
#include "jobs/BandedRows.h"
#include "render/filters/PixWorldBlur.h"
#include "render/lightrays/RayCompositing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace filmprocess {

namespace {

// The comparison is false for NaN, so NaN comes out as 0 like a negative value.
float Limit01(float v) {
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

void Limit(PixFloat& p) {
    p.alpha = Limit01(p.alpha);
    p.red = Limit01(p.red);
    p.green = Limit01(p.green);
    p.blue = Limit01(p.blue);
}

int32_t Truncate(float v) {
    return int32_t(v);
}

#if ZKT_BPC != 16
// Rounded division by 255 with shifts alone. For 255 * 255 = 65025, adding 128 gives 65153, its
// high part 254 is added to make 65407, and the last shift yields 255.
uint32_t Div255(uint32_t x) {
    return ((x + 128) + ((x + 128) >> 8)) >> 8;
}
#endif

// Slope of a matte ramp with 8 fraction bits: steps * slope >> 8 climbs from 0 to about full scale
// over span. An 8-bit span of 13 gives 65280 / 13 = 5021. An empty span gives 0 instead of
// dividing by zero; the mists' outer branches then decide the matte.
int32_t RampSlope(int32_t span) {
#if ZKT_BPC == 16
    return span == 0 ? 0 : 0x800000 / span;
#else
    return span == 0 ? 0 : 0xFF00 / span;
#endif
}

// The matte of a ramp weight r (0..M) times the alpha times the amount E.
uint32_t Matte(uint32_t r, uint32_t alpha, uint32_t e) {
#if ZKT_BPC == 16
    // Shifting after the first product keeps the second one within 32 bits, as both factors are
    // then at most 32768 again.
    return (e * ((alpha * r) >> 15)) >> 15;
#else
    return Div255(Div255(r * alpha) * e);
#endif
}

uint32_t Full(uint32_t alpha, uint32_t e) {
#if ZKT_BPC == 16
    return (alpha * e) >> 15;
#else
    return Div255(alpha * e);
#endif
}

// Spread is a fraction of the longer side, so the look holds across frame sizes: 0.01 on a 1920 x
// 1080 frame is a radius of 19.2 pixels.
float BlurRadius(const StageContext& c, float spread) {
    return spread * float(std::max(c.width, c.height));
}

// Blurs copy onto itself, alpha matte and colours together. A spread of 0.0001 or less leaves the
// matte sharp.
void BlurWorld(const StageContext& c, const PixWorld& copy, float spread) {
    if (spread > 0.0001f) {
        const float r = BlurRadius(c, spread);
        PixWorldBoxBlur(*c.progress, copy, copy, c.host).blur(r, r, true, false);
    }
}

void BlurBuffer(const StageContext& c, FloatFrame& copy, float spread) {
    if (spread > 0.0001f) {
        const float r = BlurRadius(c, spread);
        PixFloatBufferBoxBlur(*c.progress, copy, copy, c.host).blur(r, r);
    }
}

} // namespace

void PreProcess(const StageContext& c, const PixWorld& dst, const PixWorld& src,
                const ToneCurve& curve) {
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        const EnginePixel* s = src.LineStart(y);
        EnginePixel* d = dst.LineStart(y);
        for (SInt32 x = 0; x < c.width; ++x)
            d[x] = PreProcessFaster(s[x], curve);
    });
}

void PreProcess(const StageContext& c, FloatFrame& dst, const PixWorld& src,
                const ToneCurve& curve) {
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        const EnginePixel* s = src.LineStart(y);
        PixFloat* d = dst.Row(y);
        for (SInt32 x = 0; x < c.width; ++x)
            d[x] = PreProcessSmoother(s[x], curve);
    });
}

// Works in place and leaves alpha alone. PostProcessFaster makes the same test on each pixel;
// testing here saves the pass over the frame.
void PostProcess(const StageContext& c, const PixWorld& dst, const ToneCurve& curve) {
    if (!curve.PostActive())
        return;
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        EnginePixel* d = dst.LineStart(y);
        for (SInt32 x = 0; x < c.width; ++x)
            PostProcessFaster(d[x], curve);
    });
}

// Has no early return for a neutral curve, because the float pixels must still be converted into
// dst.
void PostProcess(const StageContext& c, const PixWorld& dst, const FloatFrame& src,
                 const ToneCurve& curve) {
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        const PixFloat* s = src.Row(y);
        EnginePixel* d = dst.LineStart(y);
        for (SInt32 x = 0; x < c.width; ++x)
            d[x] = PostProcessSmoother(s[x], curve);
    });
}

// Plain conversion with no tone curve; ToChannel does the limiting and rounding.
void CopyBufferToWorld(const StageContext& c, const PixWorld& dst, const FloatFrame& src) {
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        const PixFloat* s = src.Row(y);
        EnginePixel* d = dst.LineStart(y);
        for (SInt32 x = 0; x < c.width; ++x)
            d[x] = CopyToChannels(s[x]);
    });
}

// Lens misting.

void HighlightMist(const StageContext& c, const PixWorld& dst, const PixWorld& copy,
                   const Mist& mist) {
    // Leaves both dst and copy untouched when the mist is off.
    if (mist.amount < 0.001f)
        return;
    const float t = mist.threshold;
    const int32_t lo = Truncate(t * float(kChannelMax));
    // The matte fades in over the first tenth of the range above the threshold. At 8 bits a
    // threshold of 0.5 gives lo = 127, hi = 140 and a slope of 5021, so a luma of 134 gets 7 *
    // 5021 >> 8 = 137 out of 255, before alpha and amount.
    const int32_t hi = Truncate((t + (1.0f - t) * 0.1f) * float(kChannelMax));
    const uint32_t e = uint32_t(Truncate(mist.amount * float(kChannelMax) + 0.5f));
    const int32_t slope = RampSlope(hi - lo);
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        EnginePixel* p = copy.LineStart(y);
        for (SInt32 x = 0; x < c.width; ++x) {
            const int32_t l = IntegerLuma(p[x].red, p[x].green, p[x].blue);
            uint32_t a = 0;
            // Testing hi first also covers a threshold of 1, where lo equals hi and the slope is
            // 0.
            if (l >= hi)
                a = Full(p[x].alpha, e);
            else if (l >= lo)
                a = Matte(uint32_t(((l - lo) * slope) >> 8), p[x].alpha, e);
            // Only alpha is replaced. The colours stay, so the blurred layer carries the picture's
            // own highlights.
            p[x].alpha = EngineChannel(std::min<uint32_t>(a, kChannelMax));
        }
    });
    // The matte must be complete over the frame before this, since the blur reads neighbouring
    // rows.
    BlurWorld(c, copy, mist.spread);
    Composite(copy, dst, dst, ePixelApplyAdd);
}

void ShadowMist(const StageContext& c, const PixWorld& dst, const PixWorld& copy,
                const Mist& mist) {
    if (mist.amount < 0.001f)
        return;
    const float t = mist.threshold;
    const int32_t hiT = Truncate(t * float(kChannelMax));
    // The fade lies below the threshold and is a tenth of it wide: at 8 bits, 0.5 gives loT = 114
    // and hiT = 127. Pixels at or below loT get the full matte.
    const int32_t loT = Truncate(t * float(kChannelMax) * 0.9f);
    const uint32_t e = uint32_t(Truncate(mist.amount * float(kChannelMax) + 0.5f));
    const int32_t slope = RampSlope(hiT - loT);
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        EnginePixel* p = copy.LineStart(y);
        for (SInt32 x = 0; x < c.width; ++x) {
            const int32_t l = IntegerLuma(p[x].red, p[x].green, p[x].blue);
            uint32_t a = 0;
            if (l <= loT) {
                a = Full(p[x].alpha, e);
            } else if (l <= hiT) {
                // The ramp falls as luma rises: with the same 5021 slope, a luma of 120 gives 6 *
                // 5021 >> 8 = 117 and w = 138. The floor at 0 matters because w becomes unsigned
                // next.
                const int32_t w = std::max(0, kChannelMax - (((l - loT) * slope) >> 8));
                a = Matte(uint32_t(w), p[x].alpha, e);
            }
            p[x].alpha = EngineChannel(std::min<uint32_t>(a, kChannelMax));
        }
    });
    // Same order as for highlights, but the blurred layer is then composited without the additive
    // mode, so dark mist can darken what lies beneath.
    BlurWorld(c, copy, mist.spread);
    copy.Composite(dst, nullptr, copy.Box(), dst.Box(), 256.0f, nullptr);
}

void HighlightMist(const StageContext& c, FloatFrame& dst, FloatFrame& copy, const Mist& mist) {
    if (mist.amount < 0.001f)
        return;
    const float lo = mist.threshold;
    const float hi = lo + (1.0f - lo) * 0.1f;
    // At a threshold of 1 the ramp is empty, and 0 stands in for an infinite slope. Otherwise 0.5
    // gives hi = 0.55 and inv = 20, so a luma of 0.52 gets 0.4 of amount times alpha.
    const float inv = hi == lo ? 0.0f : 1.0f / (hi - lo);
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        PixFloat* p = copy.Row(y);
        for (SInt32 x = 0; x < c.width; ++x) {
            const float l = Luma(p[x].red, p[x].green, p[x].blue);
            float a = 0.0f;
            if (l >= hi)
                a = mist.amount * p[x].alpha;
            else if (l >= lo)
                a = p[x].alpha * inv * mist.amount * (l - lo);
            p[x].alpha = std::min(a, 1.0f);
        }
    });
    BlurBuffer(c, copy, mist.spread);
    // This call also limits the copy's pixels in place, which is why copy is not const here.
    AddMistFloat(dst, copy, c.width, c.height, c.host);
}

void ShadowMist(const StageContext& c, FloatFrame& dst, FloatFrame& copy, const Mist& mist) {
    if (mist.amount < 0.001f)
        return;
    const float t = mist.threshold;
    // The ramp runs from full matte at g down to none at t. With t = 0.5, g is 0.45 and inv is 20,
    // so a luma of 0.48 keeps 1 - 0.6 = 0.4 of the matte.
    const float g = t * 0.9f;
    const float inv = t == g ? 0.0f : 1.0f / (t - g);
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        PixFloat* p = copy.Row(y);
        for (SInt32 x = 0; x < c.width; ++x) {
            const float l = Luma(p[x].red, p[x].green, p[x].blue);
            float a = 0.0f;
            if (l <= g)
                a = mist.amount * p[x].alpha;
            else if (l <= t)
                a = p[x].alpha * mist.amount * (1.0f - inv * (l - g));
            p[x].alpha = std::min(a, 1.0f);
        }
    });
    BlurBuffer(c, copy, mist.spread);
    OverMistFloat(dst, copy, c.width, c.height, c.host);
}

// Adds alpha-weighted colours and divides by the joint alpha, since the pixels hold colour not
// multiplied by alpha. Mist is written to as well: its pixels are limited to 0..1 before use.
void AddMistFloat(FloatFrame& image, FloatFrame& mist, SInt32 width, SInt32 height, Host* host) {
    BandedRows(host, height, 0, [&](SInt32 y) {
        PixFloat* d = image.Row(y);
        PixFloat* m = mist.Row(y);
        for (SInt32 x = 0; x < width; ++x) {
            Limit(m[x]);
            // A practically empty image pixel has no colour worth mixing, so it takes the mist
            // whole. Past this test a is at least the image's alpha, so the divisions below cannot
            // hit zero.
            if (d[x].alpha <= 0.00001f) {
                d[x] = m[x];
            } else if (m[x].alpha >= 0.00001f) {
                const float ma = m[x].alpha, da = d[x].alpha;
                const float a = ma + da * (1.0f - ma);
                PixFloat o;
                o.alpha = a;
                o.red = (ma * m[x].red + da * d[x].red) / a;
                o.green = (ma * m[x].green + da * d[x].green) / a;
                o.blue = (ma * m[x].blue + da * d[x].blue) / a;
                // The two weights can sum to more than a, so the result may pass 1. Opaque image
                // red 0.5 plus mist red 0.6 at alpha 0.5 gives 0.8, but at mist alpha 1 it gives
                // 1.1 and is cut to 1.
                Limit(o);
                d[x] = o;
            }
        }
    });
}

// Lays the mist over the image in the usual "over" manner. The mist is only read, and its values
// are not limited here.
void OverMistFloat(FloatFrame& image, const FloatFrame& mist, SInt32 width, SInt32 height,
                   Host* host) {
    BandedRows(host, height, 0, [&](SInt32 y) {
        PixFloat* d = image.Row(y);
        const PixFloat* m = mist.Row(y);
        for (SInt32 x = 0; x < width; ++x) {
            const float ma = m[x].alpha;
            // An opaque mist hides the image and an empty image contributes nothing, so both cases
            // copy the mist and skip a division that could be by zero.
            if (ma >= 0.99999f || d[x].alpha <= 0.00001f) {
                d[x] = m[x];
            } else if (ma >= 0.00001f) {
                // g is the part of the image's alpha still showing. The weights ma and g sum to a,
                // so the result is an average: red 0.2 at alpha 0.25 over opaque red 0.6 gives
                // 0.05 + 0.45 = 0.5.
                const float g = d[x].alpha * (1.0f - ma);
                const float a = ma + g;
                d[x].alpha = a;
                d[x].red = (ma * m[x].red + g * d[x].red) / a;
                d[x].green = (ma * m[x].green + g * d[x].green) / a;
                d[x].blue = (ma * m[x].blue + g * d[x].blue) / a;
            }
        }
    });
}

// Film tinting and the warm/cool balance.

void WarmCoolGammas(float balance, float hue, float* red, float* green, float* blue) {
    const float b = std::fabs(balance);
    const float h = std::fabs(hue);
    // These are exponents for channels in 0..1, so lo below 1 brightens and hi above 1 darkens. A
    // full balance gives 0.2 and 5, a half balance 0.6 and 3.
    float lo = 1.0f - 0.8f * b;
    float hi = 1.0f + 4.0f * b;
    const float third = 0.333333343f, twoThirds = 0.666666687f;
    // Green is written only inside this branch; at a hue near zero it keeps the value the caller
    // set.
    if (h > 0.00001f) {
        const float t = std::min(3.0f * h, 1.0f);
        if (hue < 0.0f) {
            *green = 1.0f - 0.8f * b * t;
            // The hue acts in thirds. Green reaches its full shift by 1/3, lo returns to 1 by 2/3,
            // and then lo climbs to 1 + 4b at a hue of -1, where it equals hi and green alone is
            // brightened.
            if (h > twoThirds)
                lo = 1.0f + 12.0f * b * (h - twoThirds);
            else if (h > third)
                lo = 1.0f - 0.8f * b * (1.0f - 3.0f * (h - third));
        } else {
            *green = 1.0f + 4.0f * b * t;
            // Mirror of the negative side: hi falls back to 1 by 2/3 and on to 1 - 0.8b at a hue
            // of 1, so red and blue are both brightened while green is darkened.
            if (h > twoThirds)
                hi = 1.0f - 2.4f * b * (h - twoThirds);
            else if (h > third)
                hi = 1.0f + 4.0f * b * (1.0f - 3.0f * (h - third));
        }
    }
    // A negative balance favours red and a positive one favours blue. At zero both exponents are
    // 1, so the choice has no effect.
    if (balance < 0.0f) {
        *red = lo;
        *blue = hi;
    } else {
        *red = hi;
        *blue = lo;
    }
}

int64_t TintRampSlope(double span) {
    constexpr double kLimit = 2147483647.0;
    const double slope = span > 0.0 ? 255.0 / span * 65536.0 + 0.5 : kLimit;
    // Clamping while still a double keeps the integer conversion in range for tiny spans.
    return int64_t(std::clamp(slope, 0.0, kLimit));
}

namespace {

// The lightness is dropped, because the tables supply their own luma. A grey tint has saturation
// 0, so its table is a plain grey ramp and the tint removes colour.
void TintHueSat(const EnginePixel& colour, float* h, float* s) {
    float l;
    RGBToHSL(h, &l, s, ToFloat(colour.red), ToFloat(colour.green), ToFloat(colour.blue));
}

// Entry i holds the tint's hue and saturation at a luma of i / 255. Blending a pixel with the
// entry for its own luma therefore shifts its colour while largely keeping its brightness.
void LayOutTable(EnginePixel* table, const EnginePixel& colour) {
    float h, s;
    TintHueSat(colour, &h, &s);
    for (int i = 0; i < 256; ++i) {
        float r, g, b;
        HueLumaSatToRGB(&r, &g, &b, h, float(i) * 0.00392156886f, s);
        table[i].alpha = EngineChannel(kChannelMax);
        table[i].red = ToChannel(r);
        table[i].green = ToChannel(g);
        table[i].blue = ToChannel(b);
    }
}

void LayOutTable(PixFloat* table, const EnginePixel& colour) {
    float h, s;
    TintHueSat(colour, &h, &s);
    for (int i = 0; i < 256; ++i) {
        table[i].alpha = 1.0f;
        HueLumaSatToRGB(&table[i].red, &table[i].green, &table[i].blue, h,
                        float(i) * 0.00392156886f, s);
    }
}

EngineChannel Blend(int32_t c, int32_t t, int64_t w) {
#if ZKT_BPC == 16
    return EngineChannel(c + int32_t((int64_t(t - c) * (w >> 1)) >> 15));
#else
    // A weight of 65536 lands exactly on t; 32768 goes halfway, from 100 towards 200 giving 150.
    return EngineChannel(c + int32_t((int64_t(t - c) * w) >> 16));
#endif
}

void BlendPixel(EnginePixel& p, const EnginePixel& t, int64_t w) {
    p.red = Blend(p.red, t.red, w);
    p.green = Blend(p.green, t.green, w);
    p.blue = Blend(p.blue, t.blue, w);
}

// A ramp weight over luma indices, never above the tint's amount.
int64_t RampWeight(int64_t steps, int64_t slope, int64_t amount) {
    // A saturated slope can overshoot within a few steps, hence the cap at 65536. For a span of
    // 0.25 the slope is 1020 * 65536, so 32 steps give 32640, about half of the amount.
    const int64_t ramp = std::min<int64_t>((steps * slope + 0x8000) >> 16, 65536);
    return (ramp * amount + 0x8000) >> 16;
}

void FillWarmCool(EngineChannel* table, float exponent) {
    for (int i = 0; i < 256; ++i)
        table[i] = EngineChannel(std::min<int32_t>(
            int32_t(std::pow(float(i) / 255.0f, exponent) * float(kChannelMax)), kChannelMax));
    // At 16 bits WarmCool reads entries i and i + 1, and a full channel of 32768 gives i = 256.
    // The two extra entries keep those reads inside the table and hold white steady.
    table[256] = table[257] = table[255];
}

EngineChannel WarmCool(const EngineChannel* table, int32_t c) {
#if ZKT_BPC == 16
    // The upper bits pick the entry and the low 7 bits interpolate: 200 lies 72/128 of the way
    // from entry 1 to entry 2.
    const int32_t i = c >> 7, f = c & 127;
    return EngineChannel((int32_t(table[i]) * (128 - f) + int32_t(table[i + 1]) * f) >> 7);
#else
    return table[c];
#endif
}

} // namespace

void FilmTint(const StageContext& c, const PixWorld& dst, const Tints& t) {
    // Amounts become fixed point with 65536 as the whole, so 0.5 is 32768. One that rounds to 0
    // switches its tint off.
    const int64_t ao = Truncate(t.overall * 65536.0f + 0.5f);
    const int64_t ah = Truncate(t.highlight * 65536.0f + 0.5f);
    const int64_t as = Truncate(t.shadow * 65536.0f + 0.5f);
    const bool warmCool = std::fabs(t.balance) > 0.00001f;
    if (ao <= 0 && ah <= 0 && as <= 0 && !warmCool)
        return;
    // Left uninitialised unless their tint is on; the pixel loop repeats the same tests before
    // reading them.
    EnginePixel overall[256], highlight[256], shadow[256];
    if (ao > 0)
        LayOutTable(overall, t.overallColour);
    if (ah > 0)
        LayOutTable(highlight, t.highlightColour);
    if (as > 0)
        LayOutTable(shadow, t.shadowColour);
    EngineChannel curves[3][258];
    if (warmCool) {
        float e[3] = {1.0f, 1.0f, 1.0f};
        WarmCoolGammas(t.balance, t.hue, &e[0], &e[1], &e[2]);
        for (int k = 0; k < 3; ++k)
            FillWarmCool(curves[k], e[k]);
    }
    constexpr float s = 255.0f;
    const float ht = t.highlightThreshold, st = t.shadowThreshold;
    // The highlight tint reaches its full amount halfway from the threshold to white: 0.5 gives
    // hiTop = 0.75, hence indices 128 and 191. The shadow ramp mirrors this down to half its
    // threshold, indices 128 and 64.
    const float hiTop = 1.0f - (1.0f - ht) * 0.5f;
    const int32_t hiT = Truncate(ht * s + 0.5f);
    const int32_t hiTopI = Truncate(hiTop * s + 0.5f);
    const int64_t hiSlope = TintRampSlope(double(hiTop) - double(ht));
    const float shBottom = st * 0.5f;
    const int32_t shT = Truncate(st * s + 0.5f);
    const int32_t shBottomI = Truncate(shBottom * s + 0.5f);
    const int64_t shSlope = TintRampSlope(double(st) - double(shBottom));
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        EnginePixel* p = dst.LineStart(y);
        for (SInt32 x = 0; x < c.width; ++x) {
            EnginePixel& q = p[x];
            // Taken once, before any blend, so all three tints judge the pixel by its incoming
            // luma.
            const int32_t l = IntegerLuma(q.red, q.green, q.blue);
#if ZKT_BPC == 16
            const int32_t idx = l >= 32768 ? 255 : l >> 7;
#else
            const int32_t idx = std::min(l, 255);
#endif
            if (ao > 0)
                BlendPixel(q, overall[idx], ao);
            // The strict comparisons leave a pixel on the threshold untinted. They also keep an
            // empty ramp unused: at a highlight threshold of 1 no index exceeds 255, and at a
            // shadow threshold of 0 none lies below 0.
            if (ah > 0 && idx > hiT)
                BlendPixel(q, highlight[idx],
                           idx >= hiTopI ? ah : RampWeight(idx - hiT, hiSlope, ah));
            if (as > 0 && idx < shT)
                BlendPixel(q, shadow[idx],
                           idx <= shBottomI ? as : RampWeight(shT - idx, shSlope, as));
            // Runs after the tints, so the balance also shifts the colours they added.
            if (warmCool) {
                q.red = WarmCool(curves[0], q.red);
                q.green = WarmCool(curves[1], q.green);
                q.blue = WarmCool(curves[2], q.blue);
            }
        }
    });
}

namespace {

float Interpolated(const PixFloat* table, int idx, float f, float PixFloat::*channel) {
    const float a = table[idx].*channel;
    // The last entry is its own neighbour, so index 255 does not read past the table.
    const float b = table[std::min(idx + 1, 255)].*channel;
    return a + (b - a) * f;
}

// The weight is a plain 0..1 fraction, and alpha is not touched.
void BlendFloat(PixFloat& p, const PixFloat* table, int idx, float f, float weight) {
    p.red += weight * (Interpolated(table, idx, f, &PixFloat::red) - p.red);
    p.green += weight * (Interpolated(table, idx, f, &PixFloat::green) - p.green);
    p.blue += weight * (Interpolated(table, idx, f, &PixFloat::blue) - p.blue);
}

} // namespace

void FilmTint(const StageContext& c, FloatFrame& dst, const Tints& t) {
    const bool overallOn = t.overall >= 0.00001f;
    const bool highlightOn = t.highlight >= 0.00001f;
    const bool shadowOn = t.shadow >= 0.00001f;
    const bool warmCool = std::fabs(t.balance) >= 0.00001f;
    if (!overallOn && !highlightOn && !shadowOn && !warmCool)
        return;
    PixFloat overall[256] = {}, highlight[256] = {}, shadow[256] = {};
    if (overallOn)
        LayOutTable(overall, t.overallColour);
    if (highlightOn)
        LayOutTable(highlight, t.highlightColour);
    if (shadowOn)
        LayOutTable(shadow, t.shadowColour);
    float e[3] = {1.0f, 1.0f, 1.0f};
    if (warmCool)
        WarmCoolGammas(t.balance, t.hue, &e[0], &e[1], &e[2]);
    const float ht = t.highlightThreshold, st = t.shadowThreshold;
    const float hiTop = 1.0f - (1.0f - ht) * 0.5f;
    // Infinite at a threshold of 1, but k is capped at 1 and cannot exceed it, so the factor goes
    // unused there.
    const float hiInv = 1.0f / (hiTop - ht);
    const float shBottom = st * 0.5f;
    const float shInv = 1.0f / (st - shBottom);
    BandedRows(c.host, c.height, 0, [&](SInt32 y) {
        PixFloat* p = dst.Row(y);
        for (SInt32 x = 0; x < c.width; ++x) {
            PixFloat& q = p[x];
            const float k = std::min(Luma(q.red, q.green, q.blue), 1.0f);
            // A luma of 0.5 gives v = 127.5, index 127 and f = 0.5, the mean of entries 127 and
            // 128. Full white gives index 255 with f = 0.
            const float v = std::max(k, 0.0f) * 255.0f;
            const int idx = std::min(int(std::floor(v)), 255);
            const float f = v - float(idx);
            if (overallOn)
                BlendFloat(q, overall, idx, f, t.overall);
            if (highlightOn && k > ht)
                BlendFloat(q, highlight, idx, f,
                           k < hiTop ? t.highlight * (k - ht) * hiInv : t.highlight);
            if (shadowOn && k < st)
                BlendFloat(q, shadow, idx, f,
                           k > shBottom ? t.shadow * (st - k) * shInv : t.shadow);
            if (warmCool) {
                q.red = std::pow(q.red, e[0]);
                q.green = std::pow(q.green, e[1]);
                q.blue = std::pow(q.blue, e[2]);
            }
        }
    });
}

} // namespace filmprocess

ZKT_END_NAMESPACE
