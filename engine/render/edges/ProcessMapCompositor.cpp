/*
 * Turns images into maps of integer levels, nominally 0..1024, and turns maps back into pixels as
 * tinted fills, alpha, grey views or a red mask. In between, a map can be blurred by a running box
 * sum with fractional end taps, or moved toward another map through an overdrive table. A channel
 * number decides how a map is filled: plain channels are read pixel by pixel, while channels 3 to
 * 6 run an edge renderer and copy its map in with clipping. The tinted fills and the alpha writers
 * first rebuild the map's one gamma table and then look levels up in it, so two such calls on one
 * map must not overlap.
 */
#include "ProcessMapCompositor.h"

#include "BinaryEdges.h"
#include "ColourCompositeRowsAvx2.h"
#include "EdgeProcessor.h"

#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "foundation/ProcessorFeatures.h"
#include "image/PixWorld.h"
#include "image/PixelApply.h"
#include "image/ProcessMapTypes.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "jobs/LineGroup.h"
#include "jobs/LensFlareTestParms.h"
#include "params/KeyFrame.h"
#include "render/filters/SpreadBlur.h"
#include "render/noise/NoiseProcessMap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

ZKT_BEGIN_NAMESPACE

using channelmath::kFull;
using channelmath::kShift;

namespace {

constexpr SInt32 kMapFull = ChannelProcessMap::kMapFull;
constexpr SInt32 kGammaEntries = ChannelProcessMap::kMapEntries;

// Weights of the unclipped box: full taps 32, the end taps a fraction of 32.
constexpr SInt32 kFullTap = 32;
// A sum of at most 1024 * divisor times a quotient near 2^21 / divisor comes to about 2^31, which
// still fits an unsigned 32-bit product. A larger shift would break the narrow path in Divide32.
constexpr UInt32 kReciprocalShift = 21;

using colourcomposite::GammaIndex;
using colourcomposite::WithAlpha;

// A channel level as the map's 0..1020 (four times the 8-bit level).
inline SInt32 TimesFour(SInt32 v) {
#if ZKT_IS_16BIT
    // Adding 0x4000, half of 2^15, rounds before the shift: a level of 32768 gives 1020 and one of
    // 8192 gives 255.
    return (v * 1020 + 0x4000) >> 15;
#else
    // A full 255 becomes 1020, so plain channels stop a little short of the map's 1024.
    return 4 * v;
#endif
}

inline SInt32 ToEightBit(SInt32 v) {
#if ZKT_IS_16BIT
    return Channel16To8(UInt16(v));
#else
    return v;
#endif
}

// The rows and columns of a map of rows x columns that the source, placed
// at offset, covers: map (r, c) from source (r - v, c - h).
struct Placement {
    // bottom and right are one past the last covered row and column. Without an overlap they may
    // lie at or before top and left, so users must test for that or loop with a plain less-than.
    SInt32 top, bottom, left, right;
};

// For a map of 100 rows and a source of 50 rows at offset.v = -10, top is 0 and bottom is 40: map
// row 0 reads source row 10. The ends are summed in 64 bits so that a large offset cannot wrap.
Placement Place(SInt32 rows, SInt32 columns, const PixWorld& source, const LongPoint& offset) {
    Placement p;
    p.top = std::max<SInt32>(0, offset.v);
    p.left = std::max<SInt32>(0, offset.h);
    p.bottom = SInt32(std::min<int64_t>(rows, int64_t(source.Height()) + offset.v));
    p.right = SInt32(std::min<int64_t>(columns, int64_t(source.Width()) + offset.h));
    return p;
}

// The divisor of an n-tap line with end fraction fr, and its reciprocal.
struct LineKernel {
    // Reach of the window to each side: it covers 2 * taps + 1 values, of which the outermost two
    // weigh fraction and the others 32.
    SInt32 taps;
    SInt32 fraction; // 0..31
    SInt32 divisor;
    SInt32 quotient;
    UInt32 remainder;
    bool multiply;

    LineKernel(SInt32 length, SInt32 n, SInt32 f) {
        // No window is wider than the line.
        n = std::clamp<SInt32>(n, 1, std::max<SInt32>(length, 1));
        // Keeps the window inside the line. A length of 10 with n = 8 is cut to n = 4, a window of
        // 9 values; a length of 2 gives 0, which the next step raises to 1.
        if (length <= 2 * n)
            n = (length - 1) / 2;
        // A line of one or two values keeps its central tap.
        taps = std::max<SInt32>(n, 1);
        // The caller's fraction is in 256ths and becomes 32nds, so 128 gives 16. The mask drops
        // whatever exceeds one tap.
        fraction = (f >> 3) & 31;
        // The sum of all weights, so a constant area keeps its level away from the ends of the
        // line. With taps 3 and fraction 16 it is 5 * 32 + 32 = 192. It is at least 32, so no
        // division here meets a zero.
        divisor = (2 * taps - 1) * kFullTap + 2 * fraction;
        bool exact = true;
        ComputeFixedReciprocal(UInt32(divisor), kMapFull, kReciprocalShift, &quotient, &remainder,
                               &exact);
        // The reciprocal form is used only while its added term stays below 2^21; otherwise the
        // callers divide for real. The bound also keeps sum * quotient plus that term within 32
        // unsigned bits.
        multiply = remainder < (UInt32(1) << kReciprocalShift);
    }

    // Maps of values 0..1024 keep their sums and products in 32 bits.
    bool Fits32(bool inMapRange) const { return inMapRange && divisor <= (1 << 20); }

    // Any sum: the reciprocal form, or the quotient floored.
    SInt32 Divide(int64_t sum) const {
        // This path serves maps with values outside 0..1024, negative ones included, so the
        // product is taken in 64 bits.
        if (multiply)
            return SInt32((sum * quotient + int64_t(remainder)) >> kReciprocalShift);
        // C++ division rounds toward zero, so a negative sum with a remainder is moved down by one
        // to match the floor of the shift above: -33 / 32 gives -1 and then -2.
        int64_t q = sum / divisor;
        if (sum % divisor != 0 && sum < 0)
            --q;
        return SInt32(q);
    }
};

// Whether every value of the map's first rows x columns lies in 0..1024.
bool InMapRange(const ProcessMap& map, SInt32 rows, SInt32 columns) {
    // Decides between 32-bit and 64-bit sums for a whole blur. The scan stops after the first row
    // that holds a value out of range, and an empty area counts as in range.
    for (SInt32 r = 0; r < rows; ++r) {
        const SInt32* p = map.MapLineStart(r);
        // Unsigned, a negative value reads as a large one.
        UInt32 high = 0;
        for (SInt32 c = 0; c < columns; ++c)
            high = std::max(high, UInt32(p[c]));
        if (high > UInt32(kMapFull))
            return false;
    }
    return true;
}

// A 32-bit sum of at most 1024 * divisor: with the reciprocal, sum * q
// stays within 2^31; the quotient in double precision is exact, as its
// error lies far below the 1 / divisor that separates it from an integer.
struct Divide32 {
    // The divisor's data copied into plain values, which the per-pixel lambdas capture by value.
    // Valid only where LineKernel::Fits32 holds, as nothing here guards against overflow.
    UInt32 q, e;
    double d;
    bool multiply;
    explicit Divide32(const LineKernel& k)
        : q(UInt32(k.quotient)), e(k.remainder), d(double(k.divisor)), multiply(k.multiply) {}
};

// Slides the window along a line whose values x[-n - 1 .. length + n] are
// readable (0 beyond the line).
template <class Sum, class Div>
void SlideLine(const LineKernel& k, const Sum* x, SInt32 length, SInt32* out,
               std::ptrdiff_t outStride, Div divide) {
    // The length must be at least 1, since the last value is written unconditionally; the callers
    // return early on empty maps.
    const SInt32 n = k.taps;
    const Sum fr = Sum(k.fraction), rest = Sum(kFullTap - k.fraction);
    // The full sum is built once, for the window centred on the first value. After that each step
    // costs four reads, however wide the window is.
    Sum sum = fr * (x[-n] + x[n]);
    for (SInt32 j = -n + 1; j <= n - 1; ++j)
        sum += Sum(kFullTap) * x[j];
    for (SInt32 i = 0; i + 1 < length; ++i) {
        out[std::ptrdiff_t(i) * outStride] = divide(sum);
        // Moving the centre from i to i + 1, the old right end x[i + n] grows from fraction to 32
        // and x[i - n + 1] shrinks from 32 to fraction, while x[i + n + 1] enters and x[i - n]
        // leaves at fraction. With whole numbers no error builds up along the line.
        sum += rest * (x[i + n] - x[i - n + 1]) + fr * (x[i + n + 1] - x[i - n]);
    }
    // The last value needs no further step, so it is written outside the loop and the window is
    // not advanced past the line.
    out[std::ptrdiff_t(length - 1) * outStride] = divide(sum);
}

// Copies a strided line into a buffer with zeros on both sides and returns a pointer to its first
// value, so that negative indexes are readable. The pointer is valid until the buffer is next
// filled.
template <class Sum>
const Sum* Padded(const LineKernel& k, const SInt32* in, std::ptrdiff_t inStride, SInt32 length,
                  std::vector<Sum>& padded) {
    // One more than the reach, because a step of SlideLine also reads the value entering beyond
    // the window's right end.
    const SInt32 pad = k.taps + 1;
    // Refilling with zeros also wipes the previous line; the vector keeps its storage, so a caller
    // passing the same one for each row does not allocate each time.
    padded.assign(size_t(length) + 2 * size_t(pad), 0);
    for (SInt32 i = 0; i < length; ++i)
        padded[size_t(pad + i)] = Sum(in[std::ptrdiff_t(i) * inStride]);
    return padded.data() + pad;
}

// One line of length values read every inStride, written every outStride;
// values beyond the line count as 0.
void ConvolveLine(const LineKernel& k, const SInt32* in, std::ptrdiff_t inStride, SInt32* out,
                  std::ptrdiff_t outStride, SInt32 length, bool fits32, std::vector<SInt32>& narrow,
                  std::vector<int64_t>& wide) {
    // Both paths copy the line into padding before writing, so in and out may be the same line
    // here. SlideRows has no such copy and must not work in place.
    if (!fits32) {
        SlideLine(k, Padded(k, in, inStride, length, wide), length, out, outStride,
                  [&](int64_t s) { return k.Divide(s); });
        return;
    }
    const Divide32 d(k);
    const SInt32* x = Padded(k, in, inStride, length, narrow);
    // Sums are not negative on this path, so the cast of the double quotient, which truncates,
    // gives the same floor as the shift.
    if (d.multiply)
        SlideLine(k, x, length, out, outStride,
                  [d](SInt32 s) { return SInt32((UInt32(s) * d.q + d.e) >> kReciprocalShift); });
    else
        SlideLine(k, x, length, out, outStride, [d](SInt32 s) { return SInt32(double(s) / d.d); });
}

// All columns of rows H x W at once, a row at a time: the same sums as
// column by column, in the order the rows lie in memory.
template <class Sum, class Div>
void SlideRows(const LineKernel& k, const ProcessMap& map, ProcessMap& out, SInt32 H, SInt32 W,
               Div divide) {
    // Keeps one running sum per column and moves all of them down a row at a time. The map and out
    // must be different maps: rows up to n above the current one are still read after out's rows
    // there have been written.
    const SInt32 n = k.taps;
    const Sum fr = Sum(k.fraction), rest = Sum(kFullTap - k.fraction);
    std::vector<Sum> sum(size_t(W), 0);
    const std::vector<SInt32> zeros(size_t(W), 0);
    // Rows above and below the map read as a shared row of zeros, which does the job of the
    // padding in the single-line version.
    auto row = [&](SInt32 r) { return r < 0 || r >= H ? zeros.data() : map.MapLineStart(r); };
    for (SInt32 j = -n; j <= n; ++j) {
        // The same start as in SlideLine: the window centred on row 0, with its two outer rows
        // weighted by the fraction.
        const Sum weight = j == -n || j == n ? fr : Sum(kFullTap);
        const SInt32* in = row(j);
        for (SInt32 x = 0; x < W; ++x)
            sum[size_t(x)] += weight * Sum(in[x]);
    }
    Sum* s = sum.data();
    for (SInt32 i = 0; i < H; ++i) {
        SInt32* o = out.MapLineStart(i);
        // The last row is divided and written without advancing the sums.
        if (i + 1 == H) {
            for (SInt32 x = 0; x < W; ++x)
                o[x] = divide(s[x]);
            break;
        }
        // The rows that leave, turn fractional, turn full and enter.
        const SInt32 *a = row(i - n), *b = row(i - n + 1), *c = row(i + n), *d = row(i + n + 1);
        for (SInt32 x = 0; x < W; ++x) {
            o[x] = divide(s[x]);
            s[x] += rest * (Sum(c[x]) - Sum(b[x])) + fr * (Sum(d[x]) - Sum(a[x]));
        }
    }
}

// The overdrive curve over the differences -1024..1024.
void MakeOverdriveTable(float overdrive, SInt32 bias, float curve, SInt32* table) {
    // A curve of 0 gives power 1, a straight line; a larger curve flattens the response so that
    // small differences gain relatively more.
    const float power = 1.0f - curve;
    auto s = [&](SInt32 i) { return std::pow(float(i), power) * overdrive / 256.0f; };
    const SInt32 mid = ProcessMapCompositor::kOverDriveRange;
    // Nothing is added where the maps agree; at the full curve the power
    // would be 0^0, which is given the 0 of every smaller curve.
    table[mid] = curve < 1.0f ? TruncToSInt32(-s(0)) : 0;
    for (SInt32 i = 1; i <= mid; ++i) {
        const float si = s(i);
        // Index mid + d holds the amount to add for a difference d of other minus value. The bias
        // applies only where the other map is higher. With curve 0, overdrive 64 and bias 2, a
        // difference of 100 gives 2 + 25 = 27 and one of -100 gives -25.
        table[mid + i] = TruncToSInt32(float(bias) + si);
        table[mid - i] = TruncToSInt32(-si);
    }
}

// The overdrive steps over the maps' common rows and columns, one mode.
template <ProcessMapOverDriveApplyMode kMode>
void MixOverdriveRows(ProcessMap& map, const ProcessMap& other, SInt32 step, const SInt32* table) {
    // The mode is a template argument, so its tests are settled at compile time and cost nothing
    // per value. Each value goes through step, mode, overdrive and clamp in that order.
    constexpr int64_t kRange = ProcessMapCompositor::kOverDriveRange;
    const int64_t S = step;
    // Values of this map outside the common area are left as they are, unclamped.
    const SInt32 rows = std::min(map.Height(), other.Height());
    const SInt32 columns = std::min(map.Width(), other.Width());
    for (SInt32 r = 0; r < rows; ++r) {
        SInt32* values = map.MapLineStart(r);
        const SInt32* others = other.MapLineStart(r);
        for (SInt32 x = 0; x < columns; ++x) {
            int64_t v = values[x];
            const int64_t o = others[x];
            // Toward the other by at most the step: for a step of at
            // least 0 that is the other held to v - S .. v + S.
            if (S >= 0)
                v = std::min(std::max(o, v - S), v + S);
            else
                v = v > o + S ? v - S : v < o - S ? v + S : o;
            // The mode works on the value already stepped, not on the one stored. With value 100,
            // other 200 and step 30, the stepped value is 130: max gives 200, min 130 and
            // difference 70.
            if (kMode == kOverDriveMax)
                v = std::max(v, o);
            else if (kMode == kOverDriveMin)
                v = std::min(v, o);
            else if (kMode == kOverDriveDifference)
                v = std::llabs(v - o);
            else if (kMode == kOverDriveDifference2)
                v = 2 * std::llabs(v - o);
            else if (kMode == kOverDriveDifference4)
                v = 4 * std::llabs(v - o);
            // Differences past the curve take its ends.
            const int64_t d = std::min(std::max(o - v, -kRange), kRange);
            // The difference is taken after the mode, so max adds nothing where the other map won.
            // With no mode, value 130 against 200 at overdrive 64, curve 0 and bias 0 adds
            // trunc(70 / 4) = 17 and stores 147. The clamp on d keeps the index inside the table.
            v += table[d + kRange];
            values[x] = SInt32(std::min<int64_t>(std::max<int64_t>(v, 0), kMapFull));
        }
    }
}

// Gain and offset for the translate operations: t = (gain * v) >> shift,
// then the offset, within 0..top.
inline SInt32 GainOffset(SInt32 v, SInt32 gain, SInt32 offset, int shift, SInt32 top) {
    // A gain of 1 << shift leaves the value as it is; the product is 64 bits wide so that large
    // gains cannot wrap.
    const int64_t t = (int64_t(gain) * v) >> shift;
    if (offset == 0)
        return SInt32(std::clamp<int64_t>(t, 0, top));
    // A positive offset is added before the clamp, so it can lift a negative product back into
    // range.
    if (offset > 0)
        return SInt32(std::clamp<int64_t>(t + offset, 0, top));
    // A negative offset is taken off after the cut at top, so it darkens even overdriven levels: t
    // = 400 with top 255 and offset -55 gives 200, where adding first would give 255.
    return SInt32(std::max<int64_t>(std::min<int64_t>(t, top) + offset, 0));
}

} // namespace

LightMixDataBlock::LightMixDataBlock()
    : compositeMode(kLightCompositeApplyMode), flag(false),
      applyMode(ePixelApplyNormal), levels{100.0f, 100.0f, 100.0f}, noiseMode(0), noiseIntensity(0),
      bidirectionalNoise(false) {}

ProcessMapCompositor::ProcessMapCompositor(SInt32 rows, SInt32 columns, bool fieldRendering)
    : ChannelProcessMap(rows, columns, fieldRendering, true) {}

ProcessMapCompositor::ProcessMapCompositor(SInt32 rows, SInt32 columns, bool fieldRendering,
                                           Host* host)
    : ChannelProcessMap(rows, columns, fieldRendering, true, host) {}

ProcessMapCompositor::ProcessMapCompositor(SInt32 rows, SInt32 columns, bool fieldRendering,
                                           ToOverwrite)
    : ChannelProcessMap(rows, columns, fieldRendering, true, ToOverwrite{}) {}

ProcessMapCompositor::~ProcessMapCompositor() = default;

// Replaces the map's single gamma table and frees the former one. A pointer or row function made
// from an earlier call must not be used after this.
void ProcessMapCompositor::MakeLevelsGammaLookupArray(float gamma, float black, float white) {
    fGammaTable.reset(new SInt32[kGammaEntries]);
    MakeLevelsGammaLookup(gamma, black, white, fGammaTable.get(), kGammaEntries, kFull);
}

void ProcessMapCompositor::FillColor(const PixWorld& destination, Pix32 colour, UInt32 opacity,
                                     LongPoint& offset, float gamma, const NoiseProcessMap* noise,
                                     float noiseAmount) {
    // Each destination row reads only its map and noise rows: in bands on
    // the queue of the map's host, when it has one.
    BandedRows(GetContext(), destination.Height(), 0,
               FillColorRows(destination, colour, opacity, offset, gamma, noise, noiseAmount));
}

// Does the per-call work once and returns a function that writes one destination row. The function
// holds this map, the destination and the noise map by reference or pointer, so all three must
// outlive it, and the gamma table must not be rebuilt until the last row has run.
std::function<void(SInt32)> ProcessMapCompositor::FillColorRows(const PixWorld& destination,
                                                                Pix32 colour, UInt32 opacity,
                                                                LongPoint offset, float gamma,
                                                                const NoiseProcessMap* noise,
                                                                float noiseAmount) {
    MakeLevelsGammaLookupArray(gamma, 0.0f, 1.0f);
    const SInt32* G = fGammaTable.get();
    // Above 255 the factor is 256, so the later shift by 8 leaves the gamma level unchanged; 255
    // itself still takes a little off.
    const SInt32 o = opacity > 255 ? 256 : SInt32(opacity);
    const bool useNoise = noise != nullptr && noiseAmount != 0.0f;
    // Bounding the amount keeps the product of level, amount and any 32-bit noise value within 64
    // bits.
    const int64_t k = std::clamp<SInt32>(TruncToSInt32(noiseAmount), -4096, 4095);
    // Pixels beside the map keep the tint's colour at alpha 0.
    const EnginePixel clear = WithAlpha(EnginePixel(colour), 0);
    const SInt32 width = destination.Width();
    const SInt32 start = std::clamp<SInt32>(offset.h, 0, width);
    const SInt32 columns = std::min(Width(), width - start);
    return [this, &destination, colour, G, o, useNoise, k, clear, width, start, columns, offset,
            noise](SInt32 y) {
        // Locals the loops can keep in registers: the rows written could
        // alias the closure's own copies.
        const SInt32* const gammas = G;
        const SInt32 scale = o;
        const Pix32 tint = colour;
        const SInt32 n = columns;
        const EnginePixel transparent(0, 0, 0, 0);
        EnginePixel* line = destination.LineStart(y);
        // Destination row y shows map row y - offset.v; rows that fall outside the map are cleared
        // across their full width.
        const int64_t r = int64_t(y) - offset.v;
        if (r < 0 || r >= Height()) {
            std::fill(line, line + width, clear);
            return;
        }
        std::fill(line, line + start, clear);
        const SInt32* m = MapLineStart(SInt32(r));
        EnginePixel* out = line + start;
        if (!useNoise) {
            for (SInt32 c = 0; c < n; ++c)
                out[c] = WithAlpha(EnginePixel(tint), (scale * gammas[GammaIndex(m[c])]) >> 8);
        } else {
            // Noise outside the noise map counts as none.
            const bool noiseRow = y < noise->Height();
            // Noise is read at destination coordinates, not at the map's, so the grain stays in
            // place when the offset moves the map.
            const SInt32* values = noiseRow ? noise->MapLineStart(y) : nullptr;
            const SInt32 noiseWidth = noise->Width();
            for (SInt32 c = 0; c < n; ++c) {
                const int64_t g = gammas[GammaIndex(m[c])];
                // Noise scales with the level, so it could not lift a zero. Such a pixel is
                // written as transparent black here, while the branch without noise keeps the
                // tint's colour.
                if (g == 0) {
                    out[c] = transparent;
                    continue;
                }
                const SInt32 x = start + c;
                const int64_t nv = noiseRow && x < noiseWidth ? values[x] : 0;
                // With level 200, amount 4095 and noise 1024 the product shifted by 24 is 49,
                // giving 249. The clamp catches noise that would pass full or drop below 0, before
                // opacity is applied.
                const int64_t moved = std::clamp<int64_t>(g + ((g * k * nv) >> 24), 0, kFull);
                out[c] = WithAlpha(EnginePixel(tint), SInt32((moved * scale) >> 8));
            }
        }
        std::fill(out + std::max<SInt32>(n, 0), line + width, clear);
    };
}

// Lays the colour, weighted by the map, over the source. The map is aligned with the destination
// and the offset shifts the source alone; the apply mode and the float after it are ignored.
void ProcessMapCompositor::CompositeColor(const PixWorld& source, const PixWorld& destination,
                                          PixelApplyMode, float, Pix32 colour, UInt32 colourOpacity,
                                          UInt32 sourceOpacity, LongPoint& offset, float gamma,
                                          Host* host) {
    MakeLevelsGammaLookupArray(gamma, 0.0f, 1.0f);
    const colourcomposite::Settings k{fGammaTable.get(), int64_t(colourOpacity),
                                      int64_t(sourceOpacity), EnginePixel(colour)};
#if defined(__GNUC__) && defined(__x86_64__)
    const bool vector = ProcessorHasAvx2() && colourcomposite::VectorRowsFit(k);
#endif
    // The vector version returns how many pixels it finished and the scalar one does the rest, so
    // a row's width need not suit the vector size. Without AVX2, or with settings that do not fit,
    // done stays 0 and the scalar code does the whole row.
    auto colourRow = [&](const SInt32* m, EnginePixel* out, SInt32 n) {
        SInt32 done = 0;
#if defined(__GNUC__) && defined(__x86_64__)
        if (vector)
            done = colourcomposite::avx2::ColourRow(k, m, out, n);
#endif
        colourcomposite::ColourRow(k, m + done, out + done, n - done);
    };
    const SInt32 rows = std::min(Height(), destination.Height());
    const SInt32 columns = std::min(Width(), destination.Width());
    const SInt32 start = std::clamp<SInt32>(offset.h, 0, columns);
    const SInt32 sourceColumns = std::min(source.Width(), columns - start);
    // Rows are independent: each band reads the shared settings and gamma table and writes only
    // its own destination rows.
    const HostBands bands(host, 0, rows, LineGroup::kMaxSequences);
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32 firstRow, SInt32 lastRow) {
        for (SInt32 i = firstRow; i <= lastRow; ++i) {
            const SInt32* m = MapLineStart(i);
            EnginePixel* out = destination.LineStart(i);
            const int64_t f = int64_t(i) - offset.v;
            // A row that the shifted source does not reach gets the colour alone over its full
            // width.
            if (f < 0 || f >= source.Height()) {
                colourRow(m, out, columns);
                continue;
            }
            colourRow(m, out, start);
            const EnginePixel* s = source.LineStart(SInt32(f));
            if (sourceColumns > 0) {
                SInt32 done = 0;
#if defined(__GNUC__) && defined(__x86_64__)
                if (vector)
                    done = colourcomposite::avx2::SourceRow(k, s, m + start, out + start,
                                                            sourceColumns);
#endif
                colourcomposite::SourceRow(k, s + done, m + start + done, out + start + done,
                                           sourceColumns - done);
            }
            // A row is written in three runs, before, over and after the source. Holding the
            // middle run at 0 or more keeps the third from starting left of start and writing
            // pixels twice.
            const SInt32 end = start + std::max<SInt32>(sourceColumns, 0);
            colourRow(m + end, out + end, columns - end);
        }
    });
}

// Blurs in place, horizontally and then vertically. The amounts are in 256ths of a pixel: 640
// gives taps 3 and fraction 128, a total weight of 192 / 32 = 6 values. An amount of 0 leaves
// weight on the centre value alone.
void ProcessMapCompositor::UnclippedBlur(Host* host, SInt32 horizontal, SInt32 vertical) {
    // A field holds every other line of the picture, so half the vertical amount covers the same
    // height.
    if (host != nullptr && host->GetFieldRendering())
        vertical /= 2;
    if (Height() <= 0 || Width() <= 0)
        return;
    // Holds the horizontal result, which the vertical pass reads while it overwrites this map;
    // that pass cannot read and write one map.
    ProcessMap temporary(Height(), Width(), kProcessMapFixed);
    HorizontalConvolutionUnclipped(host, &temporary, (horizontal >> 8) + 1, horizontal & 255);
    VerticalConvolutionUnclipped(host, &temporary, (vertical >> 8) + 1, vertical & 255);
}

void ProcessMapCompositor::HorizontalConvolutionUnclipped(Host*, ProcessMap* destination,
                                                          SInt32 taps, SInt32 fraction) const {
    // A destination that is too narrow is left untouched. Fewer rows are allowed and simply limit
    // the work.
    if (destination == nullptr || Width() <= 0 || destination->Width() < Width())
        return;
    const LineKernel k(Width(), taps, fraction);
    const SInt32 rows = std::min(Height(), destination->Height());
    const bool fits32 = k.Fits32(InMapRange(*this, rows, Width()));
    // Shared by all rows so that the padded line is allocated once; only the one matching fits32
    // gets used.
    std::vector<SInt32> narrow;
    std::vector<int64_t> wide;
    for (SInt32 r = 0; r < rows; ++r)
        ConvolveLine(k, MapLineStart(r), 1, destination->MapLineStart(r), 1, Width(), fits32,
                     narrow, wide);
}

// Reads the given map and writes this one, which must be a different map. The given map may be
// larger; values beyond this map's size are not read and count as 0 at the edges.
void ProcessMapCompositor::VerticalConvolutionUnclipped(Host*, const ProcessMap* map, SInt32 taps,
                                                        SInt32 fraction) {
    if (map == nullptr || map->Height() < Height() || map->Width() < Width() || Height() <= 0 ||
        Width() <= 0)
        return;
    const LineKernel k(Height(), taps, fraction);
    if (!k.Fits32(InMapRange(*map, Height(), Width()))) {
        SlideRows<int64_t>(k, *map, *this, Height(), Width(),
                           [&](int64_t s) { return k.Divide(s); });
        return;
    }
    const Divide32 d(k);
    if (d.multiply)
        SlideRows<SInt32>(k, *map, *this, Height(), Width(), [d](SInt32 s) {
            return SInt32((UInt32(s) * d.q + d.e) >> kReciprocalShift);
        });
    else
        SlideRows<SInt32>(k, *map, *this, Height(), Width(),
                          [d](SInt32 s) { return SInt32(double(s) / d.d); });
}

void ProcessMapCompositor::ColumnConvolutionUnclipped(const ProcessMap* map, SInt32 taps,
                                                      SInt32 fraction, UInt32 column) {
    // The unsigned column is widened before comparing, so a huge value is rejected instead of
    // turning negative.
    if (map == nullptr || map->Height() < Height() || SInt64(column) >= Width() ||
        SInt64(column) >= map->Width() || Height() <= 0)
        return;
    const LineKernel k(Height(), taps, fraction);
    const SInt32* in = map->MapLineStart(0) + column;
    // The step between rows is measured from the first two, which relies on evenly spaced rows. A
    // map of one row has no second to measure and needs no step.
    const std::ptrdiff_t inStride = Height() > 1 ? map->MapLineStart(1) - map->MapLineStart(0) : 0;
    SInt32* out = MapLineStart(0) + column;
    const std::ptrdiff_t outStride = Height() > 1 ? MapLineStart(1) - MapLineStart(0) : 0;
    // Only this column is tested, so it may take the 32-bit path where the whole map could not;
    // the results agree either way.
    bool inRange = true;
    for (SInt32 r = 0; r < Height(); ++r)
        inRange = inRange && UInt32(in[r * inStride]) <= UInt32(kMapFull);
    std::vector<SInt32> narrow;
    std::vector<int64_t> wide;
    ConvolveLine(k, in, inStride, out, outStride, Height(), k.Fits32(inRange), narrow, wide);
}

void ProcessMapCompositor::MixOverdriveClip(const ProcessMapCompositor* other, float overdrive,
                                            SInt32 step, SInt32 bias,
                                            ProcessMapOverDriveApplyMode mode, SInt32 level,
                                            float curve) {
    // With these settings the map is not even clamped; every other combination that reaches the
    // loops also holds the common area to 0..1024.
    if (overdrive == 0.0f && step == 0 && mode == kOverDriveNone && level == kMapFull)
        return;
    if (other == nullptr)
        return;
    // One entry for each difference from -kOverDriveRange to kOverDriveRange, with zero in the
    // middle. It is built once per call, which spares a power function per value.
    SInt32 table[2 * kOverDriveRange + 1];
    MakeOverdriveTable(overdrive, bias, curve, table);
    switch (mode) {
    case kOverDriveMax:
        MixOverdriveRows<kOverDriveMax>(*this, *other, step, table);
        break;
    case kOverDriveMin:
        MixOverdriveRows<kOverDriveMin>(*this, *other, step, table);
        break;
    case kOverDriveDifference:
        MixOverdriveRows<kOverDriveDifference>(*this, *other, step, table);
        break;
    case kOverDriveDifference2:
        MixOverdriveRows<kOverDriveDifference2>(*this, *other, step, table);
        break;
    case kOverDriveDifference4:
        MixOverdriveRows<kOverDriveDifference4>(*this, *other, step, table);
        break;
    default:
        MixOverdriveRows<kOverDriveNone>(*this, *other, step, table);
        break;
    }
}

// Shows the map as opaque grey. The gain is in 4096ths: 1024 brings the map to the 8-bit scale, so
// 512 gives 128, and 1024 gives 256, cut to 255. The unnamed float is ignored.
void ProcessMapCompositor::TranslateTo(const PixWorld& image, SInt32 gain, SInt32 offset, float,
                                       bool invert) const {
    const SInt32 rows = std::min(Height(), image.Height());
    const SInt32 columns = std::min(Width(), image.Width());
    for (SInt32 y = 0; y < rows; ++y) {
        const SInt32* m = MapLineStart(y);
        EnginePixel* out = image.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x) {
            // Both builds work out an 8-bit level, so even the 16-bit picture has at most 256
            // greys. The inversion follows the clamp and so stays in range.
            SInt32 level = GainOffset(m[x], gain, offset, 12, 255);
            if (invert)
                level = 255 - level;
#if ZKT_IS_16BIT
            const EngineChannel g = Channel8To16(UInt8(level));
#else
            const EngineChannel g = EngineChannel(level);
#endif
            out[x] = EnginePixel(EngineChannel(kFull), g, g, g);
        }
    }
}

// Combines one source pixel with a map level a in 0..kFull. The alpha modes leave the colour
// channels alone, and an unknown mode returns the source pixel as it came.
EnginePixel WipePixel(EnginePixel s, int64_t a, WipeApplyMode mode) {
    const EnginePixel red = EnginePixel::Red;
    const int64_t sa = s.alpha;
    switch (mode) {
    case kWipeReplaceAlpha:
        s.alpha = EngineChannel(a);
        break;
    case kWipeScreenAlpha:
#if ZKT_IS_16BIT
        s.alpha = EngineChannel(kFull - (((kFull - a) * (kFull - sa)) >> kShift));
#else
        // Multiplying by 32897 and shifting by 23 divides by 255 exactly for these products. With
        // a and the source alpha both 128, 127 * 127 / 255 gives 63 and the result is 192.
        s.alpha = EngineChannel(255 - (((255 - a) * (255 - sa) * 32897) >> 23));
#endif
        break;
    case kWipeMultiplyAlpha:
        // A full level is handled apart so that it returns the source alpha exactly, without
        // depending on the rounding of the shift.
        s.alpha = EngineChannel(a == kFull ? sa : (a * sa) >> kShift);
        break;
    case kWipeDifferenceAlpha:
        s.alpha = EngineChannel(std::llabs(a - sa));
        break;
    case kWipeShowMap:
        s = EnginePixel(EngineChannel(kFull), EngineChannel(a), EngineChannel(a), EngineChannel(a));
        break;
    case kWipeShowInvertedMap: {
        const EngineChannel i = EngineChannel(kFull - a);
        s = EnginePixel(EngineChannel(kFull), i, i, i);
        break;
    }
    case kWipeRubyMask:
        // The weight grows as a falls and reaches at most half of kBlendWeightFull, so the picture
        // stays visible under the red. The result is made opaque whatever the source alpha was.
        BlendPixels(&s, &red, &s, long((kBlendWeightFull - a) >> 1));
        s.alpha = EngineChannel(kFull);
        break;
    case kWipeSource:
    default:
        break;
    }
    return s;
}

void ProcessMapCompositor::TranslateToAlpha(const PixWorld& source, const PixWorld& destination,
                                            SInt32 gain, SInt32 offset, float gamma) {
    TranslateToAlpha(source, destination, gain, offset, gamma, kWipeReplaceAlpha);
}

// Gain is in 1024ths here, not 4096ths as in TranslateTo, because the result stays on the map's
// scale to index the gamma table. Gain 2048 and offset -100 turn a value of 300 into entry 500.
void ProcessMapCompositor::TranslateToAlpha(const PixWorld& source, const PixWorld& destination,
                                            SInt32 gain, SInt32 offset, float gamma,
                                            WipeApplyMode mode) {
    MakeLevelsGammaLookupArray(gamma, 0.0f, 1.0f);
    const SInt32* G = fGammaTable.get();
    const SInt32 rows = std::min({Height(), destination.Height(), source.Height()});
    const SInt32 columns = std::min({Width(), destination.Width(), source.Width()});
    for (SInt32 y = 0; y < rows; ++y) {
        const SInt32* m = MapLineStart(y);
        const EnginePixel* in = source.LineStart(y);
        EnginePixel* out = destination.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x) {
            // The clamp to 0..kMapFull is what keeps the table index valid for any gain and
            // offset. Each pixel is read before its place is written, so source and destination
            // may be the same image.
            const int64_t a = G[GainOffset(m[x], gain, offset, 10, kMapFull)];
            out[x] = WipePixel(in[x], a, mode);
        }
    }
}

void ProcessMapCompositor::MakeRubyMask(const PixWorld& source, const PixWorld& destination,
                                        SInt32 gain, SInt32 offset) const {
    const EnginePixel red = EnginePixel::Red;
    const SInt32 rows = std::min({Height(), destination.Height(), source.Height()});
    const SInt32 columns = std::min({Width(), destination.Width(), source.Width()});
    for (SInt32 y = 0; y < rows; ++y) {
        const SInt32* m = MapLineStart(y);
        const EnginePixel* in = source.LineStart(y);
        EnginePixel* out = destination.LineStart(y);
        for (SInt32 x = 0; x < columns; ++x) {
            // The map as an opacity of 0..256, with the gain in 4096ths: gain 1024 turns a full
            // map value into 256.
            const int64_t o =
                std::clamp<int64_t>(((int64_t(gain) * m[x]) >> 12) + int64_t(offset), 0, 256);
            // At most 128 of 256, so an empty map mixes in half red and a full one leaves the
            // source as it is. Unlike kWipeRubyMask, alpha is moved by the same weight and not
            // forced to full.
            const int64_t w = (256 - o) >> 1;
            const EnginePixel s = in[x];
            auto toward = [&](SInt32 sc, SInt32 rc) {
                return EngineChannel(sc + (((int64_t(rc) - sc) * w) >> 8));
            };
            out[x] = EnginePixel(toward(s.alpha, red.alpha), toward(s.red, red.red),
                                 toward(s.green, red.green), toward(s.blue, red.blue));
        }
    }
}

// Translates a menu choice. Choices 1 and 2, and negative ones, set a fixed composite and leave
// mode as the caller had it, so the caller must give it a value first.
void ProcessMapCompositor::SetLightCompositeMode(int choice, PixelApplyMode& mode,
                                                 LightCompositeMode& composite) {
    if (choice == 0) {
        composite = kLightCompositeNone;
    } else if (choice < 3) {
        composite = kLightCompositeFixed;
    } else if (choice <= 23) {
        composite = kLightCompositeApplyMode;
        // Choices 3..23 become modes 0..20. Later choices skip ahead, so 24 becomes mode 29; the
        // numbers therefore depend on the order of PixelApplyMode.
        mode = PixelApplyMode(choice - 3);
    } else {
        composite = kLightCompositeApplyMode;
        mode = PixelApplyMode(choice + 5);
    }
}

void ProcessMapCompositor::SetMultiShadowCompositeMode(int choice, PixelApplyMode& mode,
                                                       LightCompositeMode& composite) {
    if (choice == 0) {
        composite = kLightCompositeNone;
    } else if (choice < 2) {
        // 1 and the negative choices change nothing.
    } else if (choice <= 22) {
        composite = kLightCompositeApplyMode;
        // Choices 2..22 become modes 0..20, one position earlier than in SetLightCompositeMode.
        mode = PixelApplyMode(choice - 2);
    } else {
        composite = kLightCompositeApplyMode;
        mode = PixelApplyMode(choice - 10);
    }
}

// Fills the map on its full scale, where an 8-bit level of 255 becomes 1020 and edge channels
// reach up to 1023.
void ProcessMapCompositor::MakeChannelMap(Host* host, const PixWorld& source,
                                          ChannelMapDataBlock& settings, LongPoint* offset) {
    MakeChannelMapOnScale(host, source, settings, offset, false);
}

// The same with values 0..255 in both builds. Channel 10 writes nothing on this scale.
void ProcessMapCompositor::Make8BitChannelMap(Host* host, const PixWorld& source,
                                              ChannelMapDataBlock& settings, LongPoint* offset) {
    MakeChannelMapOnScale(host, source, settings, offset, true);
}

// Tells beforehand whether a map of this size would be filled completely, so that its old contents
// do not matter. It takes no offset, so the answer is for an unshifted source.
bool ProcessMapCompositor::ChannelMapWritesEveryValue(SInt32 rows, SInt32 columns,
                                                      const PixWorld& source,
                                                      const ChannelMapDataBlock& settings) {
    // The plain channels MakePlainChannelMap writes on the full scale.
    const UInt8 c = settings.channel;
    const bool plain = c <= 2 || (c >= 7 && c <= 10);
    return plain && source.Height() == rows && source.Width() == columns;
}

void ProcessMapCompositor::MakeChannelMapOnScale(Host* host, const PixWorld& source,
                                                 const ChannelMapDataBlock& settings,
                                                 const LongPoint* offset, bool eightBit) {
    const LongPoint at = offset != nullptr ? *offset : LongPoint();
    if (source.Width() != Width() || source.Height() != Height())
        ClearOutsideBox(ShortRect(0, 0, SInt16(source.Height()), SInt16(source.Width())), at);
    // Channels 3 to 6 need a host and may be aborted. The abort result is not passed on; in that
    // case the edge values are not copied and the map keeps what it held.
    switch (settings.channel) {
    case 3:
    case 4:
    case 5:
    case 6:
        MakeEdgeChannelMap(host, source, settings, at, eightBit ? 255 : kMapFull - 1, eightBit);
        break;
    default:
        MakePlainChannelMap(host, source, settings.channel, at, eightBit);
        break;
    }
}

// Writes one value per covered pixel and leaves the others alone. Channel 0 is luminance times
// alpha, 1 luminance, 2 alpha, 7 to 9 red, green and blue, and 10 inverted luminance times alpha.
void ProcessMapCompositor::MakePlainChannelMap(Host* host, const PixWorld& source, UInt8 channel,
                                               const LongPoint& offset, bool eightBit) {
    using mapchannel::Luminance;
    using mapchannel::TimesAlpha;
    // Which value a pixel gives; false writes nothing.
    auto value = [&](const EnginePixel& p, SInt32& out) {
        switch (channel) {
        case 0:
            out = eightBit ? ToEightBit(TimesAlpha(Luminance(p), p.alpha))
                           : TimesAlpha(TimesFour(Luminance(p)), p.alpha);
            return true;
        case 1:
            out = eightBit ? ToEightBit(Luminance(p)) : TimesFour(Luminance(p));
            return true;
        case 2:
            out = eightBit ? ToEightBit(p.alpha) : TimesFour(p.alpha);
            return true;
        case 7:
            out = eightBit ? ToEightBit(p.red) : TimesFour(p.red);
            return true;
        case 8:
            out = eightBit ? ToEightBit(p.green) : TimesFour(p.green);
            return true;
        case 9:
            out = eightBit ? ToEightBit(p.blue) : TimesFour(p.blue);
            return true;
        case 10:
            if (eightBit)
                return false;
            // The inversion comes before the alpha, so transparent pixels give 0 and not a full
            // level.
            out = TimesAlpha(TimesFour(kFull - Luminance(p)), p.alpha);
            return true;
        default:
            return false;
        }
    };
    // Channels for which the lambda writes nothing leave early, which saves walking the whole
    // image.
    if (channel > 10 || (channel >= 3 && channel <= 6) || (eightBit && channel == 10))
        return;
    const Placement a = Place(Height(), Width(), source, offset);
    // Stops a source that lies wholly above or below the map from passing a negative row count on.
    // One that lies wholly to the side just runs empty column loops.
    if (a.bottom <= a.top)
        return;
    // Each map row reads only its own source row.
    BandedRows(host, a.bottom - a.top, 0, [&](SInt32 k) {
        const SInt32 r = a.top + k;
        const EnginePixel* in = source.LineStart(r - offset.v);
        SInt32* out = MapLineStart(r);
        for (SInt32 c = a.left; c < a.right; ++c)
            value(in[c - offset.h], out[c]);
    });
}

// Returns true when the work was aborted or gave no map, and false once the values are in.
// Channels 3 and 4 draw strokes along binary edges of luminance and alpha; 5 and 6 take the edge
// lighting's map of the same two.
bool ProcessMapCompositor::MakeEdgeChannelMap(Host* host, const PixWorld& source,
                                              const ChannelMapDataBlock& settings,
                                              const LongPoint& offset, SInt32 maximum,
                                              bool eightBit) {
    // The edge work reports to and asks the host throughout.
    if (host == nullptr)
        return true;
    if (settings.channel == 3 || settings.channel == 4) {
        BinaryEdgesDataBlock b;
        b.preBlur = settings.edgeSize;
        b.channel = settings.channel == 3 ? kConvolutionLuminance : kConvolutionAlpha;
        b.edgeKernel = 0;
        b.edgeLevel = 90;
        b.shadowWidth = 0;
        // Equal limits give the stroke one fixed width.
        b.minWidth = b.maxWidth = settings.strokeWidth;
        b.strokeKernel = 4;
        // Scales the level so that 100 comes out as 1024, the map's full value; the clip in the
        // next step is four times as large.
        b.initStrokeLevel = settings.strokeLevel * 10.24f;
        b.strokeClip = TruncToSInt32(settings.strokeLevel * 40.96f);
        b.channelLevel = TruncToSInt32(settings.threshold);
        b.extractChannel = 1;
        b.preBlurQuality = ePyramid;
        b.preBlurIterations = 3;
        b.preBlurGamma = 1.0f;
        b.preBlurBlack = 75.0f;
        b.preBlurWhite = 170.0f;
        b.stopAfterPreBlur = 0;
        b.initStrokeFirst = 0;
        b.initStrokeSecond = 3;
        BinaryEdges edges(host, b, nullptr);
        // The order matters: the edge work has to run before its output can be asked for, and the
        // host is polled in between so that an abort leaves this map unwritten.
        if (edges.MakeEdgesAndStroke(source) || host->ProgressReport(0, 0) ||
            edges.GetOutput() == nullptr)
            return true;
        // The output belongs to edges, which ends with this block, so it is copied here. The shift
        // of 2 multiplies by four before clipping: 200 becomes 800 on the full scale and 255 on
        // the 8-bit one.
        CopyAndClip(*edges.GetOutput(), maximum, offset, 2, host);
        // This blur runs on the finished copy, after clipping. Channels 5 and 6 below are blurred
        // before the copy instead, on the renderer's own map.
        if (settings.blur != 0)
            BlurMap(settings.blur, eightBit ? nullptr : host, false, kMapFull);
        return false;
    }

    KeyFrame keyFrame(host);
    EdgeLighting lighting(host, keyFrame, source, source.Box(), kEdgeFilterCompositorMaps);
    // The map is owned by lighting and lives no longer than it does, so it must be copied before
    // the function returns.
    ProcessMap* map =
        lighting.RenderProcessMap(source, settings.edgeSize * 0.25f,
                                  settings.channel == 5 ? kConvolutionLuminance : kConvolutionAlpha,
                                  settings.strokeLevel, nullptr);
    if (map == nullptr || host->ProgressReport(0, 0))
        return true;
    if (settings.blur != 0) {
        // A global test parameter chooses between two blurs of the same setting, each with its own
        // scale factor. Only the spread blur reports an abort here.
        if (gLensFlareTestParms[kStepTimingParm] != 0) {
            SpreadBlur blur(host, source, source, settings.blur * 0.25f, settings.blur * 0.25f,
                            source.Box(), eGaussianHigh, 0.0f, eWeightedSumOrdinary,
                            BlurPixelChooserOption(0), nullptr, nullptr, nullptr, eAlphaWeighted);
            if (blur.RenderProcessMap(map, 16))
                return true;
        } else {
            map->BlurMap(settings.blur * 1.35f, host, false, 65535);
        }
    }
    CopyAndClip(*map, maximum, offset, 2, host);
    return false;
}

// Copies a map placed at an offset, multiplying by 2^shift and holding the result to 0..maximum.
// With shift 2 and maximum 1023, 200 gives 800, 300 gives 1023 and a negative value gives 0.
// Values outside the overlap stay as they are.
void ProcessMapCompositor::CopyAndClip(const ProcessMap& map, SInt32 maximum,
                                       const LongPoint& offset, SInt32 shift, Host* host) {
    const SInt32 top = std::max<SInt32>(0, offset.v), left = std::max<SInt32>(0, offset.h);
    // The same overlap as Place finds for an image, with the other map's size.
    const SInt32 bottom = SInt32(std::min<int64_t>(Height(), int64_t(map.Height()) + offset.v));
    const SInt32 right = SInt32(std::min<int64_t>(Width(), int64_t(map.Width()) + offset.h));
    if (bottom <= top)
        return;
    // Each row reads one source row and writes one of its own, so the bands may run in any order.
    // The value is multiplied in 64 bits and not shifted, which is well defined for negative
    // values too and cannot overflow.
    BandedRows(host, bottom - top, 0, [&](SInt32 row) {
        const SInt32 r = top + row;
        const SInt32* in = map.MapLineStart(r - offset.v);
        SInt32* out = MapLineStart(r);
        for (SInt32 c = left; c < right; ++c)
            out[c] = SInt32(
                std::clamp<int64_t>(int64_t(in[c - offset.h]) * (int64_t(1) << shift), 0, maximum));
    });
}

ZKT_END_NAMESPACE
