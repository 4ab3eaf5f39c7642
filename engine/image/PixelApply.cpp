/*
 * Blends a line of pixels, or one flat colour, into another line under a chosen mode, with
 * optional opacity, per-pixel weights and a mask. The result replaces the top line, and base is
 * only read. An ApplyPixelLine overload first settles the special modes, then Dispatch turns the
 * runtime mode into a template constant and calls a line worker, which runs either flat over the
 * channels or pixel by pixel through Blend. Where a weight is given, a mode Dispatch doesn't know
 * falls back to a Normal mix; without one the line stays as it is. Nothing is kept between calls.
 */
#include "PixelApply.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

ZKT_BEGIN_NAMESPACE

using namespace pixelapply;

namespace {

inline SInt32 Clamp(SInt32 v) {
    return v < 0 ? 0 : v > kFull ? kFull : v;
}

inline SInt32 Range(const EnginePixelBase& p) {
    const SInt32 hi = std::max({SInt32(p.red), SInt32(p.green), SInt32(p.blue)});
    const SInt32 lo = std::min({SInt32(p.red), SInt32(p.green), SInt32(p.blue)});
    return hi - lo;
}

// Sets p's colour to the offsets d about the luma l, the luma kept after
// the truncations.
inline void PlaceOnLuma(EnginePixelBase& p, const SInt32 d[3], SInt32 l) {
    // The weights add up to 256, so v is the shift that puts the luma of d + v back on l. For d =
    // (50, -20, -30) the weighted sum is -20, which shifts down to -1; with l = 100, v is 101 and
    // the pixel (151, 81, 71) has luma 100 again. Clamping a channel afterwards can still move the
    // luma.
    const SInt32 v = l - ((77 * d[0] + 150 * d[1] + 29 * d[2]) >> 8);
    p.red = CV(Clamp(d[0] + v));
    p.green = CV(Clamp(d[1] + v));
    p.blue = CV(Clamp(d[2] + v));
}

// Limits a stretch of the offsets so that they stay within the channel.
long double LimitStretch(long double l, const SInt32 d[3], SInt32 luma) {
    // Factors up to 1 pass unchanged, since only a stretch is limited here; PlaceOnLuma clamps
    // whatever still falls outside. A larger factor can come back below 1: luma 30 with an offset
    // of -60 leaves room for 0.5.
    if (l <= 1.0L)
        return l;
    constexpr long double top = ZKT_IS_16BIT ? 32768.0L : 256.0L;
    for (int i = 0; i < 3; ++i) {
        // One factor serves all three offsets, so their proportions, and with them the hue, are
        // kept. In the 8-bit build, luma 200 and offset 40 cut a stretch of 3 to 56 / 40 = 1.4. A
        // zero offset sets no limit and must not become a divisor.
        if (d[i] > 0)
            l = std::min(l, (top - luma) / d[i]);
        else if (d[i] < 0)
            l = std::min(l, (long double)(-luma) / d[i]);
    }
    return l;
}

template <int M> using Mode = std::integral_constant<int, M>;

// Calls f with the mode as a constant for the modes the table defines
// (1..20, 23..28, 34); false for any other mode. The mode is tested once
// per line, not per pixel.
template <class F> bool Dispatch(PixelApplyMode mode, F&& f) {
// Each case passes a distinct type, so f is compiled once per mode and reads the number back with
// decltype(m)::value. A mode added to the table needs a line here, or callers will treat it as
// unknown.
#define ZKT_APPLY_CASE(m)                                                                          \
    case m:                                                                                        \
        f(Mode<m>{});                                                                              \
        return true;
    switch (mode) {
        ZKT_APPLY_CASE(ePixelApplyLighten)
        ZKT_APPLY_CASE(ePixelApplyDarken)
        ZKT_APPLY_CASE(ePixelApplyMultiply)
        ZKT_APPLY_CASE(ePixelApplyScreen)
        ZKT_APPLY_CASE(ePixelApplyDifference)
        ZKT_APPLY_CASE(ePixelApplyLighter)
        ZKT_APPLY_CASE(ePixelApplyDarker)
        ZKT_APPLY_CASE(ePixelApplyScaleMultiply)
        ZKT_APPLY_CASE(ePixelApplyScaleScreen)
        ZKT_APPLY_CASE(ePixelApplyExpandDifference)
        ZKT_APPLY_CASE(ePixelApplyExpandDifference2)
        ZKT_APPLY_CASE(ePixelApplyAdd)
        ZKT_APPLY_CASE(ePixelApplySubtract)
        ZKT_APPLY_CASE(ePixelApplyOverlay)
        ZKT_APPLY_CASE(ePixelApplySoftLight)
        ZKT_APPLY_CASE(ePixelApplyHardLight)
        ZKT_APPLY_CASE(ePixelApplyHue)
        ZKT_APPLY_CASE(ePixelApplySaturation)
        ZKT_APPLY_CASE(ePixelApplyColor)
        ZKT_APPLY_CASE(ePixelApplyLightness)
        ZKT_APPLY_CASE(ePixelApplyMoreGray)
        ZKT_APPLY_CASE(ePixelApplyLeastGray)
        ZKT_APPLY_CASE(ePixelApplyReverseSubtract)
        ZKT_APPLY_CASE(ePixelApplyClippedSubtract)
        ZKT_APPLY_CASE(ePixelApplyLessGray)
        ZKT_APPLY_CASE(ePixelApplyMostGray)
        ZKT_APPLY_CASE(ePixelApply5050Mix)
    default:
        // Callers with a weight use this result to fall back to the Normal mix.
        return false;
    }
#undef ZKT_APPLY_CASE
}

inline bool IsSubtractPair(PixelApplyMode m) {
    // These two modes get separate treatment: the masked and per-pixel weight forms don't blend
    // them by the table, and the plain opacity form sends Reverse Subtract to SharpenLine.
    return m == ePixelApplyReverseSubtract || m == ePixelApplyClippedSubtract;
}
// The modes the colour forms blend.
inline bool IsColourMode(PixelApplyMode m) {
    // The range test relies on the enumerators from Lighten to Lightness being consecutive. Any
    // other mode makes the colour forms apply the colour as it is.
    return (m >= ePixelApplyLighten && m <= ePixelApplyLightness) || m == ePixelApply5050Mix;
}

// The channel-wise modes run over the line's channels as one flat run,
// alpha included, in chunks through a buffer: that loop has no gaps and
// the compiler turns it into vector code. The top's alpha is then put back
// word by word (alpha is the low channel of each pixel word).
using PixelWord = std::conditional_t<ZKT_IS_16BIT, UInt64, UInt32>;
static_assert(sizeof(PixelWord) == sizeof(EnginePixel), "a pixel is one word");
constexpr PixelWord kAlphaBits = ZKT_IS_16BIT ? 0xFFFF : 0xFF;

template <class Op>
inline void FlatChannels(const EnginePixel* base, EnginePixel* top, long count, Op op) {
    // A count of 600 runs as chunks of 256, 256 and 88 pixels; zero or less does nothing. op is
    // called as (top, base), and its result is narrowed to the channel type without a clamp, so op
    // must stay within range itself.
    constexpr long kChunk = 256;
    alignas(16) CV buffer[4 * kChunk];
    for (long start = 0; start < count; start += kChunk) {
        const long n = std::min(kChunk, count - start);
        const CV* b = reinterpret_cast<const CV*>(base + start);
        const CV* t = reinterpret_cast<const CV*>(top + start);
        for (long j = 0; j < 4 * n; ++j)
            buffer[j] = CV(op(SInt32(t[j]), SInt32(b[j])));
        for (long i = 0; i < n; ++i) {
            // memcpy reads and writes the pixel as a word without breaking the aliasing rules. The
            // old word is still intact here because the chunk's results went to the buffer, so
            // top's own alpha can be taken from it.
            PixelWord r, o;
            std::memcpy(&r, buffer + 4 * i, sizeof r);
            std::memcpy(&o, static_cast<const void*>(top + start + i), sizeof o);
            r = (r & ~kAlphaBits) | (o & kAlphaBits);
            std::memcpy(static_cast<void*>(top + start + i), &r, sizeof r);
        }
    }
}

template <int M> void ChannelLine(const EnginePixel* base, EnginePixel* top, long count) {
    FlatChannels(base, top, count, [](SInt32 t, SInt32 b) { return Channel<M>(t, b); });
}

// The same, mixed back toward the base by a weight within 0..full.
template <int M>
void ChannelMixLine(const EnginePixel* base, EnginePixel* top, long count, SInt32 w) {
    FlatChannels(base, top, count, [w](SInt32 t, SInt32 o) {
        // Weight 0 yields the base's channel, not the unblended top: the scale runs from base to
        // the finished blend.
        return o + (((Channel<M>(t, o) - o) * w) >> kBlendWeightShift);
    });
}

// Colour of top moved from base toward it by w, without the full-weight skip.
inline void NormalMix(EnginePixelBase& top, const EnginePixelBase& base, long w) {
    top.red = MixChannel(top.red, base.red, w);
    top.green = MixChannel(top.green, base.green, w);
    top.blue = MixChannel(top.blue, base.blue, w);
}

// base + 3 * opacity / full * (base - top) on all four channels.
void SharpenLine(const EnginePixel* base, EnginePixel* top, long count, long opacity) {
    const long k = SharpenFactor(opacity);
    // Within this range K is at most 1024, so the products of 16-bit samples fit in 32 bits. Other
    // factors take the per-channel loop, where k stays a long.
    if (k >= 0 && k <= 3 * 256) {
        // Within 32 bits: every channel, alpha included, in one flat run.
        const SInt32 k32 = SInt32(k), K = k32 + 256;
        const CV* b = reinterpret_cast<const CV*>(base);
        CV* t = reinterpret_cast<CV*>(top);
        for (long j = 0; j < 4 * count; ++j) {
            // This equals 256 * base + k * (base - top). With k = 768, base 100 and top 90 it
            // gives 33280, or 130 after the shift: the base plus three times the difference. The
            // limits are tested before the shift, so the narrowing can't wrap.
            const SInt32 x = SInt32(b[j]) * K - SInt32(t[j]) * k32;
            t[j] = x >= (kFull << 8) ? CV(kFull) : x <= 0 ? CV(0) : CV(x >> 8);
        }
        return;
    }
    for (long i = 0; i < count; ++i) {
        const EnginePixelBase& b = base[i];
        EnginePixelBase& t = top[i];
        t.alpha = Sharpen(b.alpha, t.alpha, k);
        t.red = Sharpen(b.red, t.red, k);
        t.green = Sharpen(b.green, t.green, k);
        t.blue = Sharpen(b.blue, t.blue, k);
    }
}

void NormalMixLine(const EnginePixel* base, EnginePixel* top, long count, long w,
                   const bool* mask) {
    // The flat run can't skip pixels and takes a 32-bit weight, so a mask or a weight outside
    // 0..full goes to the loop below. Pixels masked off there keep their top value.
    if (!mask && w >= 0 && w <= kBlendWeightFull) {
        const SInt32 w32 = SInt32(w);
        FlatChannels(base, top, count, [w32](SInt32 t, SInt32 b) {
            return b + (((t - b) * w32) >> kBlendWeightShift);
        });
        return;
    }
    for (long i = 0; i < count; ++i)
        if (!mask || mask[i])
            NormalMix(top[i], base[i], w);
}

void NormalMixLine(const EnginePixel* base, EnginePixel* top, long count, const long* weights,
                   const bool* mask) {
    for (long i = 0; i < count; ++i)
        if (!mask || mask[i])
            NormalMix(top[i], base[i], weights[i]);
}

// Blend by the table, then mix back by one opacity.
template <int M>
void BlendMixLine(const EnginePixel* base, EnginePixel* top, long count, long w, const bool* mask) {
    // Whole-pixel modes can't use the flat run, which hands op one channel at a time.
    if constexpr (!kWholePixel<M>) {
        if (!mask && w >= 0 && w < kBlendWeightFull) {
            ChannelMixLine<M>(base, top, count, SInt32(w));
            return;
        }
    }
    // At full weight or above the blend is final, so mixing back is skipped and a larger weight
    // has no extra effect.
    if (w >= kBlendWeightFull) {
        for (long i = 0; i < count; ++i)
            if (!mask || mask[i])
                Blend<M>(top[i], base[i]);
        return;
    }
    for (long i = 0; i < count; ++i) {
        if (mask && !mask[i])
            continue;
        Blend<M>(top[i], base[i]);
        NormalMix(top[i], base[i], w);
    }
}

template <int M>
void BlendWeightLine(const EnginePixel* base, EnginePixel* top, long count, const long* weights,
                     const bool* mask) {
    for (long i = 0; i < count; ++i) {
        if (mask && !mask[i])
            continue;
        Blend<M>(top[i], base[i]);
        // The blend has to be complete before this step, which weakens it toward the base by the
        // pixel's own weight.
        MixPixelsByWeight(&top[i], &base[i], weights[i]);
    }
}

// The alpha rules of Transparency and Opacity with the weights as they are.
void AlphaByWeights(EnginePixel* line, long count, const long* weights, PixelApplyMode mode) {
    for (long i = 0; i < count; ++i) {
        const long w = weights[i];
        if (w == 0)
            continue;
        const long a = line[i].alpha;
        // Weights count in alpha units and aren't limited to the blend scale. Transparency
        // subtracts and stops at 0, so alpha 50 with weight 80 ends at 0; otherwise the weight is
        // added and stops at full.
        if (mode == ePixelApplyTransparency)
            line[i].alpha = CV(a - w > 0 ? a - w : 0);
        else
            line[i].alpha = CV(a + w < kFull ? a + w : kFull);
    }
}

// The colour applied to old at full strength, old's alpha kept.
template <int M>
inline EnginePixelBase ColourBlend(const EnginePixelBase& colour, const EnginePixelBase& old) {
    EnginePixelBase p = colour;
    // Old's alpha is set before the blend, so Blend sees it as the top's alpha. M = -1 stands for
    // no table mode and returns the bare colour.
    p.alpha = old.alpha;
    if constexpr (M >= 0)
        Blend<M>(p, old);
    return p;
}

inline long ClampWeight(long* weights, long i) {
    // The limit is written back into the caller's array, so the weights are changed after a colour
    // form has run. Values below zero are not raised.
    if (weights[i] > kBlendWeightFull)
        weights[i] = kBlendWeightFull;
    return weights[i];
}

template <int M>
void ColourLine(EnginePixel* line, const EnginePixelBase& colour, long count, long* weights) {
    for (long i = 0; i < count; ++i) {
        if (weights[i] == 0)
            continue;
        const long w = ClampWeight(weights, i);
        // Copied because the blend and the mix both need the old pixel as their base, and line[i]
        // is overwritten at the end.
        const EnginePixelBase old = line[i];
        EnginePixelBase p = ColourBlend<M>(colour, old);
        if constexpr (M >= 0)
            MixPixelsByWeight(&p, &old, w);
        else
            NormalMix(p, old, w);
        line[i] = p;
    }
}

inline CV Dim(SInt32 c, long ambient) {
    // Ambient is a factor in 256ths: 256 leaves the channel unchanged, and 128 turns 200 into 100.
    return CV((c * ambient) >> 8);
}

template <int M>
void AmbientLine(EnginePixel* line, const EnginePixelBase& colour, long count, long* weights,
                 long ambient) {
    for (long i = 0; i < count; ++i) {
        EnginePixelBase& px = line[i];
        // Unlike in ColourLine, a pixel without weight isn't skipped: no colour reaches it, but it
        // must still be dimmed like its neighbours.
        if (weights[i] == 0) {
            px.red = Dim(px.red, ambient);
            px.green = Dim(px.green, ambient);
            px.blue = Dim(px.blue, ambient);
            continue;
        }
        const long w = ClampWeight(weights, i);
        const EnginePixelBase old = px;
        const EnginePixelBase r = ColourBlend<M>(colour, old);
        // The colour is blended with the undimmed old pixel, and the result is then mixed from the
        // dimmed one. The ambient level thus darkens only the share the colour doesn't cover, and
        // alpha is left alone.
        px.red = MixChannel(r.red, Dim(old.red, ambient), w);
        px.green = MixChannel(r.green, Dim(old.green, ambient), w);
        px.blue = MixChannel(r.blue, Dim(old.blue, ambient), w);
    }
}

} // namespace

void MixPixelLightness(EnginePixelBase* p, const EnginePixelBase* q) {
    const SInt32 lp = LumaSum(*p) >> 8, lq = LumaSum(*q) >> 8;
    // p keeps its offsets from its own luma, and so its hue, and is moved to the luma of q.
    SInt32 d[3] = {p->red - lp, p->green - lp, p->blue - lp};
    long double s = 1.0L;
    for (SInt32 c : d) {
        // A zero offset needs no room (only a luma past full, from samples
        // above the range, would ask it to divide by zero).
        if (c == 0)
            continue;
        long double sc = 1.0L;
        if (lq + c > kFull)
            sc = (long double)(kFull - lq) / c;
        else if (lq + c < 0)
            sc = (long double)(-lq) / c;
        // The smallest scale wins and applies to all three offsets. With full 255, luma 230 and an
        // offset of 50 leave 25 of room, so everything is halved instead of one channel being
        // clipped.
        s = std::min(s, sc);
    }
    if (s < 1.0L)
        for (SInt32& c : d)
            c = SInt32(c * s);
    PlaceOnLuma(*p, d, lq);
}

void MixPixelHue(EnginePixelBase* top, const EnginePixelBase* base) {
    const SInt32 lt = LumaSum(*top) >> 8, lb = LumaSum(*base) >> 8;
    SInt32 d[3] = {top->red - lt, top->green - lt, top->blue - lt};
    const SInt32 rt = Range(*top), rb = Range(*base);
    // A grey top has no hue to give and would make the ratio below divide by zero, so it becomes
    // grey at the base's luma.
    if (rt == 0) {
        top->red = top->green = top->blue = CV(lb);
        return;
    }
    // Scales top's offsets until their spread matches the base's: spreads of 100 in top and 50 in
    // base give 0.5. The result is top's hue with the base's saturation and luma.
    const long double l = LimitStretch((long double)rb / rt, d, lb);
    for (SInt32& c : d)
        c = SInt32(c * l);
    PlaceOnLuma(*top, d, lb);
}

void MixPixelSaturation(EnginePixelBase* top, const EnginePixelBase* base) {
    const SInt32 lb = LumaSum(*base) >> 8;
    SInt32 d[3] = {base->red - lb, base->green - lb, base->blue - lb};
    const SInt32 rb = Range(*base), rt = Range(*top);
    if (rb == 0) {
        *top = *base;
        return;
    }
    // The reverse of MixPixelHue: the base's offsets are stretched to top's spread, so hue and
    // luma come from the base. A grey base has left already, as it has no offsets to scale.
    const long double l = LimitStretch((long double)rt / rb, d, lb);
    for (SInt32& c : d)
        c = SInt32(c * l);
    PlaceOnLuma(*top, d, lb);
}

void ApplyPixelMode(EnginePixelBase* top, const EnginePixelBase* base, PixelApplyMode mode) {
    // The result of Dispatch is ignored, so a mode outside the table, Normal included, leaves top
    // as it is.
    Dispatch(mode, [&](auto m) { Blend<decltype(m)::value>(*top, *base); });
}

void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, PixelApplyMode mode) {
    Dispatch(mode, [&](auto m) {
        constexpr int M = decltype(m)::value;
        if constexpr (kWholePixel<M>) {
            for (long i = 0; i < count; ++i)
                Blend<M>(top[i], base[i]);
        } else {
            ChannelLine<M>(base, top, count);
        }
    });
}

void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, PixelApplyMode mode,
                    const bool* mask) {
    // Without this test Dispatch would blend the pair through the table; here the line stays
    // unchanged.
    if (IsSubtractPair(mode))
        return;
    Dispatch(mode, [&](auto m) {
        for (long i = 0; i < count; ++i)
            if (mask[i])
                Blend<decltype(m)::value>(top[i], base[i]);
    });
}

void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, long opacity,
                    PixelApplyMode mode) {
    // Tested before the full-opacity shortcut, because this mode uses the opacity as a sharpening
    // strength at every level, full included.
    if (mode == ePixelApplyReverseSubtract) {
        SharpenLine(base, top, count, opacity);
        return;
    }
    // Clipped Subtract doesn't take the shortcut; at full opacity BlendMixLine runs it through
    // Blend pixel by pixel.
    if (opacity == kBlendWeightFull && mode != ePixelApplyClippedSubtract) {
        ApplyPixelLine(base, top, count, mode);
        return;
    }
    if (!Dispatch(mode, [&](auto m) {
            BlendMixLine<decltype(m)::value>(base, top, count, opacity, nullptr);
        }))
        NormalMixLine(base, top, count, opacity, nullptr);
}

void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, long opacity,
                    PixelApplyMode mode, const bool* mask) {
    if (opacity == kBlendWeightFull) {
        ApplyPixelLine(base, top, count, mode, mask);
        return;
    }
    // The pair test must come first: Dispatch knows both modes and would blend them, while here
    // they are to end in the Normal mix.
    if (IsSubtractPair(mode) || !Dispatch(mode, [&](auto m) {
            BlendMixLine<decltype(m)::value>(base, top, count, opacity, mask);
        }))
        NormalMixLine(base, top, count, opacity, mask);
}

void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, const long* weights,
                    PixelApplyMode mode) {
    if (IsSubtractPair(mode) || !Dispatch(mode, [&](auto m) {
            BlendWeightLine<decltype(m)::value>(base, top, count, weights, nullptr);
        }))
        NormalMixLine(base, top, count, weights, nullptr);
}

void ApplyPixelLine(const EnginePixel* base, EnginePixel* top, long count, const long* weights,
                    PixelApplyMode mode, const bool* mask) {
    if (IsSubtractPair(mode) || !Dispatch(mode, [&](auto m) {
            BlendWeightLine<decltype(m)::value>(base, top, count, weights, mask);
        }))
        NormalMixLine(base, top, count, weights, mask);
}

void ApplyPixelLine(const EnginePixel* base, EnginePixel* mixLine, EnginePixel* top, long count,
                    PixelApplyMode mode, long opacity) {
    // top has to be blended first, since the mix below uses it as its base. Full opacity gives
    // weight 0 and mixLine takes the blended colour; opacity 0 leaves mixLine's colour as it was.
    ApplyPixelLine(base, top, count, mode);
    // mixLine from top toward its own content by full - opacity: the
    // Normal mix with top as the base.
    NormalMixLine(top, mixLine, count, kBlendWeightFull - opacity, nullptr);
}

void ApplyPixelLine(EnginePixel* line, EnginePixel colour, long count, long* weights,
                    PixelApplyMode mode) {
    // These two modes change only alpha and ignore the colour. They leave before the colour path,
    // so their weights are not clamped in the caller's array.
    if (mode == ePixelApplyTransparency || mode == ePixelApplyOpacity) {
        AlphaByWeights(line, count, weights, mode);
        return;
    }
    if (!IsColourMode(mode) || !Dispatch(mode, [&](auto m) {
            ColourLine<decltype(m)::value>(line, colour, count, weights);
        }))
        ColourLine<-1>(line, colour, count, weights);
}

void ApplyPixelLineAmbient(EnginePixel* line, EnginePixel colour, long count, long* weights,
                           PixelApplyMode mode, long ambient) {
    // An ambient of 256 dims nothing, so the plain colour form gives the result; the two alpha
    // modes don't use ambient at all.
    if (ambient == 256 || mode == ePixelApplyTransparency || mode == ePixelApplyOpacity) {
        ApplyPixelLine(line, colour, count, weights, mode);
        return;
    }
    if (!IsColourMode(mode) || !Dispatch(mode, [&](auto m) {
            AmbientLine<decltype(m)::value>(line, colour, count, weights, ambient);
        }))
        AmbientLine<-1>(line, colour, count, weights, ambient);
}

void MixAmbientLight(EnginePixel* line, long count, long ambient) {
    // At 256 Dim returns its input, so the whole line can be skipped.
    if (ambient == 256)
        return;
    for (long i = 0; i < count; ++i) {
        line[i].red = Dim(line[i].red, ambient);
        line[i].green = Dim(line[i].green, ambient);
        line[i].blue = Dim(line[i].blue, ambient);
    }
}

// The first 21 entries, up to Lightness, match the light menus in order; after that the lists
// differ, which is why the two mode types have separate conversions.
const char* const kCompositeApplyModeMenu =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";
const char* const kLightApplyModeMenuNoOpacity =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Transparency";
// Repeats the menu above with Opacity added last, so the shared entries keep their positions.
const char* const kLightApplyModeMenu =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Transparency|Opacity";

PixelApplyMode ConvertCompositeApplyMode(CompositeApplyMode m) {
    // Modes from the first boost to 50 50 Mix are moved as a block by the distance between the two
    // enums, so both must list them in the same order. Lower values keep their number.
    if (m >= eCompositeApplyBoostExponential1 && m <= eCompositeApply5050Mix)
        return PixelApplyMode(m - eCompositeApplyBoostExponential1 + ePixelApplyBoostExponential1);
    return PixelApplyMode(m);
}

PixelApplyMode ConvertLightApplyMode(LightApplyMode m) {
    // Light modes up to Opacity share their numbers with PixelApplyMode; anything larger becomes
    // Normal.
    return m <= eLightApplyOpacity ? PixelApplyMode(m) : ePixelApplyNormal;
}

ZKT_END_NAMESPACE
