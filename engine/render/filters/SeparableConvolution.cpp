/*
 * Averages the pixels around each pixel along rows or columns: a box of weight 32 with a lighter
 * pixel at either end. Convolve checks the two images, turns radius and fraction into a Run, and
 * picks opaque or alpha-weighted arithmetic for Pass, which hands single lines to ConvolveLine.
 * Rows and columns share that code, as a Line is just a first pixel and a byte step. A blur in
 * both directions takes two calls, the second reading what the first wrote.
 */
#include "SeparableConvolution.h"

#include "Convolution.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cstddef>

ZKT_BEGIN_NAMESPACE

using convolution::kFull;
using convolution::kValueBits;
using convolution::SumValue;

namespace separable {

// The run reaches count pixels to each side, the outermost at endWeight out of 32. Radius 3 with
// fraction 128 gives count 3 and end weight 16: five pixels at 32 and two at 16.
Run MakeRun(SInt32 radius, SInt32 fraction, SInt32 length) {
    fraction = std::clamp<SInt32>(fraction, 0, 255);
    // Fraction 0 stands for a whole last step, so the end moves one pixel out and weighs nothing:
    // radius 3 becomes count 4 with end weight 0, seven pixels at 32.
    if (fraction == 0)
        radius = radius + 1;
    // Tested after the step above, so the run fits the line. For length 10, radius 4 with fraction
    // 0 has become 5 and is cut to 4 with end weight 31, a span of 9 pixels.
    if (radius >= length / 2) {
        radius = length / 2 - 1;
        fraction = 255;
    }
    // Lines of fewer than four pixels would leave no centre pixel.
    return {std::max<SInt32>(radius, 1), (fraction * 32) >> 8};
}

} // namespace separable

namespace {

using separable::Run;

// A line of an image: n pixels step bytes apart.
struct Line {
    EnginePixel* first;
    // Signed and in bytes, so that one type serves rows, columns and images whose rows run
    // backwards in memory.
    ptrdiff_t step;
    EnginePixel& operator[](SInt32 i) const {
        return *reinterpret_cast<EnginePixel*>(reinterpret_cast<char*>(first) + step * i);
    }
};

// The interior divisor as a multiply by 2^shift / L with a compensation from
// the remainder, kept only while that term stays below 2^shift.
struct Interior {
    SInt64 factor;
    SInt64 rounding;
    bool useFactor;
    SInt64 divisor;

    explicit Interior(SInt64 fullWeight) : divisor(fullWeight) {
        const SInt64 p = SInt64(1) << kShift;
        factor = p / fullWeight;
        // What the truncated factor loses on the largest sum, kFull * L. Adding it makes that sum
        // come out as exactly kFull, where the bare multiply could fall one short.
        rounding = (p - factor * fullWeight) * kFull;
        // Below 2^shift the added term is less than one output unit, so a sum of 0 stays 0 and
        // other results are at most one above plain division. A weight above 2^shift gives factor
        // 0 and fails this test too, leaving the division.
        useFactor = rounding <= p - 1;
    }
    SInt64 Apply(SInt64 v) const { return (v * factor + rounding) >> kShift; }

    static constexpr int kShift = 31 - kValueBits;
};

inline EngineChannel Out(SInt64 v) {
    return convolution::Channel(std::min<SInt64>(v, kFull));
}

inline void SetTransparent(EnginePixel& p) {
    p.alpha = p.red = p.green = p.blue = 0;
}

// Sums of one pass: the inner pixels at weight 32, plus the two end pixels.
struct Sum {
    SInt64 alpha = 0;
    SInt64 red = 0;
    SInt64 green = 0;
    SInt64 blue = 0;
    void Add(const Sum& o) {
        alpha += o.alpha;
        red += o.red;
        green += o.green;
        blue += o.blue;
    }
    void Subtract(const Sum& o) {
        alpha -= o.alpha;
        red -= o.red;
        green -= o.green;
        blue -= o.blue;
    }
};

// Opaque contributions are linear in the weight.
struct OpaqueTaps {
    // Alpha stays 0 in the sum, since Mix writes full alpha whatever the source holds.
    static Sum Value(const EnginePixel& p, SInt32 w) {
        Sum s;
        s.red = SInt64(w) * SumValue(p.red);
        s.green = SInt64(w) * SumValue(p.green);
        s.blue = SInt64(w) * SumValue(p.blue);
        return s;
    }
    static void Mix(const Sum& s, SInt64 divisor, const Interior* inside, EnginePixel& out) {
        auto channel = [&](SInt64 v) {
            return Out(inside && inside->useFactor ? inside->Apply(v) : v / divisor);
        };
        out.red = channel(s.red);
        out.green = channel(s.green);
        out.blue = channel(s.blue);
        out.alpha = convolution::kFullChannel;
    }
};

// Alpha-weighted contributions floor per tap, so each tap weighs as it
// stands in the run, never as the sum of two partial weights.
struct AlphaWeightedTaps {
    static Sum Value(const EnginePixel& p, SInt32 w) {
        Pix128 t = {0, 0, 0, 0};
        if (w != 0)
            AccumulateAlphaWeighted(t, p, w);
        Sum s;
        // Going through UInt32 widens without a sign, so a total with its top bit set stays
        // positive in the 64-bit sum.
        s.alpha = UInt32(t.alpha);
        s.red = UInt32(t.red);
        s.green = UInt32(t.green);
        s.blue = UInt32(t.blue);
        return s;
    }
    static void Mix(const Sum& s, SInt64 divisor, const Interior* inside, EnginePixel& out) {
        const bool factor = inside && inside->useFactor;
        const SInt64 alpha = factor ? inside->Apply(s.alpha) : s.alpha / divisor;
        // Also keeps the division by s.alpha below from meeting zero. An average alpha that rounds
        // down to 0 drops its colour as well.
        if (s.alpha == 0 || alpha <= 0) {
            SetTransparent(out);
            return;
        }
        if (alpha >= kFull) {
            auto channel = [&](SInt64 v) { return Out(factor ? inside->Apply(v) : v / divisor); };
            out.red = channel(s.red);
            out.green = channel(s.green);
            out.blue = channel(s.blue);
        } else {
            // The colours are divided by the alpha sum instead of the weights, which takes the
            // alpha weighting out again: a colour sum equal to the alpha sum gives kFull, however
            // low the alpha is.
            auto channel = [&](SInt64 v) { return Out(v * kFull / s.alpha); };
            out.red = channel(s.red);
            out.green = channel(s.green);
            out.blue = channel(s.blue);
        }
        out.alpha = Out(alpha);
    }
};

// Every output uses the weights of the pixels inside its run; where the
// whole run is inside the line, the interior divisor.
template <class Taps>
void ConvolveLine(const Line& src, const Line& dst, SInt32 n, const Run& run,
                  const Interior& inside) {
    const SInt32 c = run.count;
    const SInt32 a = run.endWeight;
    Sum inner;
    SInt32 innerCount = 0;
    // The inner pixels for x = 0 are 0..c-1, as those to the left lie outside the line. A short
    // line ends the loop early, and innerCount records how many were really added.
    for (SInt32 k = 0; k <= std::min(n - 1, c - 1); ++k, ++innerCount)
        inner.Add(Taps::Value(src[k], 32));
    for (SInt32 x = 0; x < n; ++x) {
        Sum s = inner;
        SInt32 ends = 0;
        const SInt32 left = x - c;
        const SInt32 right = x + c;
        if (left >= 0) {
            s.Add(Taps::Value(src[left], a));
            ++ends;
        }
        if (right < n) {
            s.Add(Taps::Value(src[right], a));
            ++ends;
        }
        const bool whole = ends == 2;
        // Pixels beyond the line are left out of the divisor too, so borders do not darken. With n
        // = 8, c = 2, a = 16, x = 0 has two inner pixels and one end, 80; x = 1 has 112; x = 2 has
        // the full 128. It cannot be 0, as count is at least 1 and pixel x itself is an inner one.
        const SInt64 divisor = SInt64(32) * innerCount + SInt64(a) * ends;
        Taps::Mix(s, divisor, whole ? &inside : nullptr, dst[x]);
        // The next run: one pixel joins the inner pixels ahead, one leaves behind.
        if (right < n) {
            inner.Add(Taps::Value(src[right], 32));
            ++innerCount;
        }
        if (x - c + 1 >= 0) {
            // Takes out the same value at weight 32 that was added earlier, so the floored
            // contributions cancel exactly and no error builds up along the line. This reads
            // source pixels behind x, which must not have been overwritten by the output.
            inner.Subtract(Taps::Value(src[x - c + 1], 32));
            --innerCount;
        }
    }
}

// The base addresses must differ because ConvolveLine still reads source pixels at positions it
// has already written in the destination.
bool Usable(const PixWorld& source, const PixWorld& destination) {
    return source.Valid() && destination.Valid() && source.Width() == destination.Width() &&
           source.Height() == destination.Height() &&
           source.BaseAddress() != destination.BaseAddress() && source.Width() > 0 &&
           source.Height() > 0;
}

// Bytes from one image row to the next, whatever the storage order.
ptrdiff_t RowStep(const PixWorld& image) {
    // A single row has no second one to measure against, and its columns use index 0 alone, so a
    // step of 0 serves.
    if (image.Height() < 2)
        return 0;
    return reinterpret_cast<char*>(image.LineStart(1)) -
           reinterpret_cast<char*>(image.LineStart(0));
}

// Each line on its own: with a host's queue the lines go in bands.
template <class Taps>
void Pass(const PixWorld& source, const PixWorld& destination, const Run& run, bool rows,
          Host* host) {
    const Interior inside(run.FullWeight());
    const SInt32 lines = rows ? source.Height() : source.Width();
    const SInt32 length = rows ? source.Width() : source.Height();
    const ptrdiff_t srcStep = RowStep(source);
    const ptrdiff_t dstStep = RowStep(destination);
    constexpr ptrdiff_t kPixel = sizeof(EnginePixel);
    // Both bounds are inclusive. Each line writes just its own destination line and shares only
    // the constant run and divisor, so bands may run in any order.
    const auto band = [&](SInt32 first, SInt32 last) {
        for (SInt32 i = first; i <= last; ++i) {
            if (rows)
                ConvolveLine<Taps>({source.LineStart(i), kPixel},
                                   {destination.LineStart(i), kPixel}, length, run, inside);
            else
                ConvolveLine<Taps>({source.PixelPtr(0, i), srcStep},
                                   {destination.PixelPtr(0, i), dstStep}, length, run, inside);
        }
    };
    // Without a host, or when QueuedBands returns false, all lines run on the calling thread.
    if (host == nullptr || !QueuedBands(host, lines, band))
        band(0, lines - 1);
}

// Returns false before writing anything when the images do not fit together. The run is limited by
// the length of the lines in the chosen direction.
bool Convolve(const PixWorld& source, const PixWorld& destination, SInt32 radius, SInt32 fraction,
              bool alphaWeighted, bool rows, Host* host) {
    if (!Usable(source, destination))
        return false;
    const Run run = separable::MakeRun(radius, fraction, rows ? source.Width() : source.Height());
    if (alphaWeighted)
        Pass<AlphaWeightedTaps>(source, destination, run, rows, host);
    else
        Pass<OpaqueTaps>(source, destination, run, rows, host);
    return true;
}

} // namespace

bool DoHorizontalConvolution(const PixWorld& source, const PixWorld& destination, SInt32 radius,
                             SInt32 fraction, bool alphaWeighted) {
    return Convolve(source, destination, radius, fraction, alphaWeighted, true, nullptr);
}

bool DoVerticalConvolution(const PixWorld& source, const PixWorld& destination, SInt32 radius,
                           SInt32 fraction, bool alphaWeighted) {
    return Convolve(source, destination, radius, fraction, alphaWeighted, false, nullptr);
}

bool DoHorizontalConvolution(const PixWorld& source, const PixWorld& destination, SInt32 radius,
                             SInt32 fraction, bool alphaWeighted, Host* host) {
    return Convolve(source, destination, radius, fraction, alphaWeighted, true, host);
}

bool DoVerticalConvolution(const PixWorld& source, const PixWorld& destination, SInt32 radius,
                           SInt32 fraction, bool alphaWeighted, Host* host) {
    return Convolve(source, destination, radius, fraction, alphaWeighted, false, host);
}

// Reads other and writes image, the reverse of VerticalConvolution. Calling this and then that
// with the same arguments leaves the two-way blur in other, with image as the intermediate. Both
// make the result opaque and drop the success flag.
void HorizontalConvolution(const PixWorld& image, const PixWorld& other, SInt32 radius,
                           SInt32 fraction) {
    if (image.Valid())
        DoHorizontalConvolution(other, image, radius, fraction, false);
}

void VerticalConvolution(const PixWorld& image, const PixWorld& other, SInt32 radius,
                         SInt32 fraction) {
    if (image.Valid())
        DoVerticalConvolution(image, other, radius, fraction, false);
}

// True when no channel exceeds full scale, which 16-bit storage would allow.
bool PixelIsClean(const EnginePixel& p) {
    const SInt64 full = convolution::kFullChannel;
    return p.alpha <= full && p.red <= full && p.green <= full && p.blue <= full;
}

ZKT_END_NAMESPACE
