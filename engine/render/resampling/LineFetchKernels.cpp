/*
 * Fetches runs of output pixels from a source image at a whole or fractional shift, with optional
 * vertical smoothing against flicker. For fractional shifts an Init method first puts weights out
 * of 256 into the context. A kernel then reads source rows through Rows, mixes the pixels around
 * column x + i and row s, and hands each sample to Finish, which combines it with the output by
 * composite mode. The mixers weight colour by alpha, so transparent pixels do not tint their
 * neighbours; on an opaque layer, pixels get full alpha before mixing, which leaves plain weights.
 */
#include "LineFetchKernels.h"

#include "image/PolygonCoverage.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace linefetch {

namespace {

using Channel = decltype(EnginePixel::alpha);
constexpr int64_t kMax = kEngineChannelMax;
#if ZKT_IS_16BIT
constexpr int kAlphaShift = 15;
#else
constexpr int kAlphaShift = 8;
#endif

bool Identical(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Weighted colour sums over the total weight t > 0: the 0x800000
// reciprocal at 8 bits, an exact division at 16.
Channel Normalise(uint64_t sum, uint64_t t) {
#if ZKT_IS_16BIT
    return Channel(sum / t);
#else
    // The reciprocal is rounded down, so a colour can come out slightly low but not above the
    // channel range: t = 192 gives 43690, and a flat 200 returns as 199.
    return Channel((sum * (0x800000u / t)) >> 23);
#endif
}

// a runs from 0, which gives q, to 256, which gives p; 200 and 100 at a = 64 give 125.
Channel Lerp(int64_t p, int64_t q, SInt32 a) {
    return Channel(q + ((p - q) * a >> 8));
}

// Equal full alphas send the mixers down their plain-weight branch. A position outside the source
// becomes opaque black this way.
EnginePixel Opaque(EnginePixel p) {
    p.alpha = Channel(kMax);
    return p;
}

} // namespace

// Smooths two neighbouring rows with 1/4, 1/2, 1/4 and mixes the results by a and 256 - a, folded
// into four row weights: a = 128 gives 32, 96, 96, 32.
void AntiFlickerWeights(SInt32 a, SInt32 w[4]) {
    // Rounded half away from zero; every term is non-negative.
    w[0] = (a + 2) / 4;
    w[1] = (256 + a + 2) / 4;
    w[2] = (512 - a + 2) / 4;
    // Rounding can overshoot 256: a = 254 gives 64, 128 and 65, so the third drops to 64 and the
    // last is 0. The sum is thus kept at 256, which the shifts by 8 in MixFourPixels count on.
    if (w[0] + w[1] + w[2] > 256) {
        w[2] = 256 - w[0] - w[1];
        w[3] = 0;
    } else {
        w[3] = 256 - w[0] - w[1] - w[2];
    }
}

EnginePixel MixTwoPixels(const EnginePixel& p, const EnginePixel& q, SInt32 a) {
    if (Identical(p, q))
        return p;
    EnginePixel out(0, 0, 0, 0);
    if (p.alpha == q.alpha) {
        out.alpha = p.alpha;
        out.red = Lerp(p.red, q.red, a);
        out.green = Lerp(p.green, q.green, a);
        out.blue = Lerp(p.blue, q.blue, a);
        return out;
    }
    // A fully transparent pixel has no say in the colour: the other keeps its own, and its alpha
    // shrinks by its weight.
    if (q.alpha == 0) {
        out = p;
        out.alpha = Channel((int64_t(p.alpha) * a) >> 8);
        return out;
    }
    if (p.alpha == 0) {
        out = q;
        out.alpha = Channel((int64_t(q.alpha) * (256 - a)) >> 8);
        return out;
    }
    const uint64_t wp = (uint64_t(p.alpha) * uint64_t(a)) >> 8;
    const uint64_t wq = (uint64_t(q.alpha) * uint64_t(256 - a)) >> 8;
    // Both weights can round to 0: alphas 1 and 2 at a = 200 leave the colour at zero, without a
    // division by 0, and the alpha becomes 1.
    if (wp + wq > 0) {
        out.red = Normalise(wq * q.red + wp * p.red, wp + wq);
        out.green = Normalise(wq * q.green + wp * p.green, wp + wq);
        out.blue = Normalise(wq * q.blue + wp * p.blue, wp + wq);
    }
    out.alpha = Lerp(p.alpha, q.alpha, a);
    return out;
}

EnginePixel MixFourPixels(const EnginePixel px[4], const SInt32 w[4]) {
    if (Identical(px[0], px[1]) && Identical(px[0], px[2]) && Identical(px[0], px[3]))
        return px[0];
    EnginePixel out(0, 0, 0, 0);
    // Equal alphas cancel out, so plain weights will do; they must total 256 for the shift to give
    // an average.
    if (px[0].alpha == px[1].alpha && px[0].alpha == px[2].alpha && px[0].alpha == px[3].alpha) {
        uint64_t r = 0, g = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            r += uint64_t(w[i]) * px[i].red;
            g += uint64_t(w[i]) * px[i].green;
            b += uint64_t(w[i]) * px[i].blue;
        }
        out.alpha = px[0].alpha;
        out.red = Channel(r >> 8);
        out.green = Channel(g >> 8);
        out.blue = Channel(b >> 8);
        return out;
    }
    uint64_t t = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t wi = uint64_t(px[i].alpha) * uint64_t(w[i]);
        t += wi;
        r += wi * px[i].red;
        g += wi * px[i].green;
        b += wi * px[i].blue;
    }
    // Reached when the pixels that have alpha carry weight 0; the result is transparent black.
    if (t == 0)
        return out;
    out.alpha = Channel(t >> 8);
    out.red = Normalise(r, t);
    out.green = Normalise(g, t);
    out.blue = Normalise(b, t);
    return out;
}

EnginePixel FilterThreeRows(const EnginePixel& u, const EnginePixel& m, const EnginePixel& d) {
    if (Identical(u, m) && Identical(u, d))
        return u;
    EnginePixel out(0, 0, 0, 0);
    if (u.alpha == m.alpha && u.alpha == d.alpha) {
        out.alpha = u.alpha;
        out.red = Channel((int64_t(u.red) + 2 * m.red + d.red) >> 2);
        out.green = Channel((int64_t(u.green) + 2 * m.green + d.green) >> 2);
        out.blue = Channel((int64_t(u.blue) + 2 * m.blue + d.blue) >> 2);
        return out;
    }
    // The shifts stand for weights 64, 128 and 64 out of 256: alphas 0, 255, 0 total 32640 and
    // give alpha 127.
    const uint64_t wu = uint64_t(u.alpha) << 6, wm = uint64_t(m.alpha) << 7,
                   wd = uint64_t(d.alpha) << 6;
    const uint64_t t = wu + wm + wd;
    out.alpha = Channel(t >> 8);
    if (t > 0) {
        out.red = Normalise(wu * u.red + wm * m.red + wd * d.red, t);
        out.green = Normalise(wu * u.green + wm * m.green + wd * d.green, t);
        out.blue = Normalise(wu * u.blue + wm * m.blue + wd * d.blue, t);
    }
    return out;
}

// Ignores the colour's own alpha. At 8 bits full alpha falls short, 255 over 0 giving 255 * 255 >>
// 8 = 254, so Finish copies opaque samples instead of calling this.
EnginePixel CompositeOverColour(const EnginePixel& s, const EnginePixel& k) {
    EnginePixel out;
    const int64_t a = s.alpha;
    out.alpha = Channel(kMax);
    out.red = Channel(k.red + ((int64_t(s.red) - k.red) * a >> kAlphaShift));
    out.green = Channel(k.green + ((int64_t(s.green) - k.green) * a >> kAlphaShift));
    out.blue = Channel(k.blue + ((int64_t(s.blue) - k.blue) * a >> kAlphaShift));
    return out;
}

// The destination keeps its alpha unless an opaque sample replaces the whole pixel.
void BlendOntoPixel(EnginePixel& d, const EnginePixel& s) {
    const int64_t a = s.alpha;
    if (a == kMax) {
        d = s;
        return;
    }
    if (a == 0)
        return;
    d.red = Channel(d.red + ((int64_t(s.red) - d.red) * a >> kAlphaShift));
    d.green = Channel(d.green + ((int64_t(s.green) - d.green) * a >> kAlphaShift));
    d.blue = Channel(d.blue + ((int64_t(s.blue) - d.blue) * a >> kAlphaShift));
}

namespace {

// Rows outside the source have no pointer; their pixels and columns
// outside read as transparent.
struct Rows {
    const EnginePixel* row[4] = {nullptr, nullptr, nullptr, nullptr};
    SInt32 width = 0;

    // count must not exceed the four slots; first may be negative or run past the source height,
    // and those slots stay null.
    Rows(const LineFetchContext& c, SInt32 first, int count) {
        width = c.source->Width();
        for (int i = 0; i < count; ++i) {
            const SInt32 y = first + i;
            if (y >= 0 && y < c.sourceHeight)
                row[i] = c.source->LineStart(y);
        }
    }
    EnginePixel At(int i, SInt32 x) const {
        if (row[i] == nullptr || x < 0 || x >= width)
            return EnginePixel(0, 0, 0, 0);
        return row[i][x];
    }
};

// Writes a sample by the layer transparency and the composite mode.
void Finish(const LineFetchContext& c, const EnginePixel& sample, EnginePixel& out) {
    // Modes 2 and 3 read the pixel already in out, so the output must hold an image beforehand;
    // the others overwrite it.
    switch (c.compositeMode) {
    case 1:
        if (sample.alpha == kMax)
            out = sample;
        else if (sample.alpha == 0)
            out = c.colour;
        else
            out = CompositeOverColour(sample, c.colour);
        return;
    case 2:
        BlendOntoPixel(out, sample);
        return;
    case 3:
        CompositePixelOver(out, sample);
        return;
    default:
        out = sample;
        return;
    }
}

// On an opaque layer every sample mixes with plain weights and is opaque:
// its source pixels count with full alpha.
template <typename Mix>
void Run(const LineFetchContext& c, EnginePixel* out, SInt32 count, Mix mix) {
    // mix is called once per pixel in rising order; kernels that carry the left column over from
    // the previous pixel depend on this.
    for (SInt32 i = 0; i < count; ++i) {
        EnginePixel s = mix(i);
        if (c.opaque)
            s.alpha = Channel(kMax);
        Finish(c, s, out[i]);
    }
}

} // namespace

void WholePixelKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x,
                      SInt32 count) {
    if (!c.antiFlicker) {
        const Rows rows(c, s, 1);
        // The copy keeps the source's alpha, even on an opaque layer.
        for (SInt32 i = 0; i < count; ++i)
            Finish(c, rows.At(0, x + i), out[i]);
        return;
    }
    const Rows rows(c, s - 1, 3);
    auto in = [&](int r, SInt32 col) {
        return c.opaque ? Opaque(rows.At(r, col)) : rows.At(r, col);
    };
    Run(c, out, count,
        [&](SInt32 i) { return FilterThreeRows(in(0, x + i), in(1, x + i), in(2, x + i)); });
}

void VerticalKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x, SInt32 count) {
    const SInt32 w[4] = {c.w0, c.w1, c.w2, c.w3};
    // Smoothing takes rows s - 1 to s + 2 with the weights from InitFraction; without it, fraction
    // is the share of row s against s + 1.
    const Rows rows(c, c.antiFlicker ? s - 1 : s, c.antiFlicker ? 4 : 2);
    auto in = [&](int r, SInt32 col) {
        return c.opaque ? Opaque(rows.At(r, col)) : rows.At(r, col);
    };
    if (!c.antiFlicker) {
        Run(c, out, count,
            [&](SInt32 i) { return MixTwoPixels(in(0, x + i), in(1, x + i), c.fraction); });
        return;
    }
    Run(c, out, count, [&](SInt32 i) {
        const EnginePixel px[4] = {in(0, x + i), in(1, x + i), in(2, x + i), in(3, x + i)};
        return MixFourPixels(px, w);
    });
}

void HorizontalKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x,
                      SInt32 count) {
    const Rows rows(c, c.antiFlicker ? s - 1 : s, c.antiFlicker ? 3 : 1);
    auto in = [&](int r, SInt32 col) {
        return c.opaque ? Opaque(rows.At(r, col)) : rows.At(r, col);
    };
    // Each source column is filtered once and kept for the next pixel.
    auto column = [&](SInt32 col) {
        return c.antiFlicker ? FilterThreeRows(in(0, col), in(1, col), in(2, col)) : in(0, col);
    };
    // Primes the carry: at pixel i, left holds column x + i, so one new column is filtered per
    // pixel.
    EnginePixel left = column(x);
    Run(c, out, count, [&](SInt32 i) {
        const EnginePixel right = column(x + i + 1);
        const EnginePixel s2 = MixTwoPixels(left, right, c.fraction);
        left = right;
        return s2;
    });
}

void BilinearKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x, SInt32 count) {
    const SInt32 w[4] = {c.w0, c.w1, c.w2, c.w3};
    const Rows rows(c, s, 2);
    auto in = [&](int r, SInt32 col) {
        return c.opaque ? Opaque(rows.At(r, col)) : rows.At(r, col);
    };
    Run(c, out, count, [&](SInt32 i) {
        // The weights go with top left, top right, bottom left and bottom right, the order
        // InitBilinear must be given.
        const EnginePixel px[4] = {in(0, x + i), in(0, x + i + 1), in(1, x + i), in(1, x + i + 1)};
        return MixFourPixels(px, w);
    });
}

void BilinearAntiFlickerKernel(const LineFetchContext& c, EnginePixel* out, SInt32 s, SInt32 x,
                               SInt32 count) {
    const SInt32 w[4] = {c.w0, c.w1, c.w2, c.w3};
    const Rows rows(c, s - 1, 4);
    auto in = [&](int r, SInt32 col) {
        return c.opaque ? Opaque(rows.At(r, col)) : rows.At(r, col);
    };
    // Reduces four rows to one smoothed pixel per column; neighbouring columns are then mixed by
    // fraction. InitBilinearAntiFlicker sets both.
    auto column = [&](SInt32 col) {
        const EnginePixel px[4] = {in(0, col), in(1, col), in(2, col), in(3, col)};
        return MixFourPixels(px, w);
    };
    EnginePixel left = column(x);
    Run(c, out, count, [&](SInt32 i) {
        const EnginePixel right = column(x + i + 1);
        const EnginePixel s2 = MixTwoPixels(left, right, c.fraction);
        left = right;
        return s2;
    });
}

} // namespace linefetch

void LineFetchContext::InitFraction(SInt32 a) {
    fraction = a;
    fractionRest = 256 - a;
    // antiFlicker has to be set before this call, because the row weights are filled only then.
    if (antiFlicker) {
        SInt32 w[4];
        linefetch::AntiFlickerWeights(a, w);
        w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    }
}

void LineFetchContext::InitBilinear(const SInt32 weights[4]) {
    w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
}

// vertical is the share of row s against s + 1, horizontal that of the left column against the
// right, both out of 256.
void LineFetchContext::InitBilinearAntiFlicker(SInt32 vertical, SInt32 horizontal) {
    SInt32 w[4];
    linefetch::AntiFlickerWeights(vertical, w);
    w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3];
    fraction = horizontal;
    fractionRest = 256 - horizontal;
}

ZKT_END_NAMESPACE
