/*
 * Flips an image, or mirrors one part of it about an axis, from a source into a destination of the
 * same size. The constructor derives the axis, the reflection constants and the cross-fade weights
 * once, and Render picks the path by mode. A mirror path calls SetUpMirror before its walk outward
 * from the axis, in which band pairs are mixed and the remaining kept pixels are copied and
 * reflected. A centred axis on an even dimension takes shorter loops, and vertical mirrors move
 * whole rows unless reflections fall between rows.
 */
#include "Flipper.h"

#include "foundation/FloatToInt.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr SInt32 kBlendShift = 15;
#else
constexpr SInt32 kBlendShift = 8;
#endif
constexpr SInt32 kBlendScale = 1 << kBlendShift;
constexpr SInt32 kPhaseShift = 8;

// a + floor((b - a) * w / 2^shift) per channel.
inline EnginePixel Lerp(const EnginePixel& a, const EnginePixel& b, SInt32 w, SInt32 shift) {
    // The right shift rounds negative products down too: from 100 to 50 at w = 64 and shift 8,
    // -3200 >> 8 is -13, which gives 87.
    auto mix = [&](SInt32 x, SInt32 y) { return EngineChannel(x + (((y - x) * w) >> shift)); };
    EnginePixel out;
    out.alpha = mix(a.alpha, b.alpha);
    out.red = mix(a.red, b.red);
    out.green = mix(a.green, b.green);
    out.blue = mix(a.blue, b.blue);
    return out;
}

inline SInt32 FloorToSInt32(double v) {
    return TruncToSInt32(std::floor(v));
}

} // namespace

Flipper::Flipper(Host* host, const PixWorld& source, const PixWorld& destination,
                 FlipperDataBlock& data)
    : HostDependent(host), fSource(&source), fDest(&destination), fMode(data.mode),
      fBlendWidth(data.blendWidth) {
    // A negative or NaN width is no cross-fade.
    if (!(fBlendWidth > 0))
        fBlendWidth = 0;
    fDoubleWidth = 2 * fBlendWidth;
    fWidthFraction = std::fmod(fBlendWidth, 1.0f);
    // Images of two sizes, or without pixels, cannot be flipped into each
    // other.
    fValid = source.Valid() && destination.Valid() && source.Width() == destination.Width() &&
             source.Height() == destination.Height();
    fBlendCeiling = TruncToSInt32(fBlendWidth);
    if (fWidthFraction != 0 && fBlendCeiling < INT32_MAX)
        ++fBlendCeiling;
    if (fMode < 3 || fMode > 6)
        return;
    const SInt32 dimension = fMode <= 4 ? source.Width() : source.Height();
    fHalfDimension = (dimension + 1) / 2;
    fAxisOffset = float(dimension) * (data.axisOffset * 0.5f);
    // With the sign turned for modes 4 and 6, a positive offset enlarges the kept part in each
    // mirror mode.
    if (fMode == 4 || fMode == 6)
        fAxisOffset = -fAxisOffset;
    // Pixel centres lie on whole numbers: 8 columns without an offset have their axis at 3.5, and
    // column x reflects to 7 - x, where 7 is fTwiceAxisFloor.
    fAxis = float(dimension) * 0.5f - 0.5f + fAxisOffset;
    fSimple = fAxisOffset == 0 && dimension % 2 == 0;
    fTwiceAxisFloor = FloorToSInt32(2.0 * double(fAxis));
    fAxisFloor = FloorToSInt32(fAxis);
    const float fraction = std::isfinite(fAxis) ? fAxis - std::floor(fAxis) : 0.0f;
    // The fraction of twice the axis in 1/256; if it is not 0, reflections land between two
    // pixels. Axis 4.25 gives 2 * 64 = 128, while 4.5 gives 256, which wraps to 0 because 9 - x is
    // whole.
    fPhase = (2 * TruncToSInt32(fraction * 256.0f)) % 256;
    if (GetQuality() == 1)
        fPhase = 0;
    fBlendCount = std::max<SInt32>(0, std::min(fBlendCeiling, fHalfDimension));
    MakeBlendArray();
    fBlendStart = TruncToSInt32(double(fAxis) + 0.5 - fBlendCount);
}

void Flipper::MakeBlendArray() {
    fBlend.assign(size_t(fBlendCount), 0);
    for (SInt32 i = 0; i < fBlendCount; ++i) {
        // Weights rise towards the axis and stop at an even mix: width 2.5 at 8 bits gives 25, 76
        // and 128. If the count was cut to half the dimension, ceiling minus count skips the
        // outermost weights. Width 0 has no entries, so nothing is divided by zero.
        const double v =
            (double(fBlendCeiling) - fBlendCount + i + fWidthFraction) * kBlendScale / fDoubleWidth;
        fBlend[size_t(i)] = std::clamp(TruncToSInt32(v), 0, kBlendScale / 2);
    }
}

void Flipper::Render() {
    if (!fValid)
        return;
    switch (fMode) {
    case 0:
        RenderHFlip();
        break;
    case 1:
        RenderVFlip();
        break;
    case 2:
        RenderVFlip();
        fDest->FlipImage(1);
        break;
    case 3:
    case 4:
        RenderHorizontalMirror(fMode == 3);
        break;
    case 5:
    case 6:
        RenderVerticalMirror(fMode == 5);
        break;
    default:
        break;
    }
}

// The images must not share pixels: column 0 is written to w - 1 before that source column is
// read.
void Flipper::RenderHFlip() {
    const SInt32 w = fSource->Width();
    for (SInt32 y = 0; y < fSource->Height(); ++y) {
        const EnginePixel* s = fSource->LineStart(y);
        EnginePixel* d = fDest->LineStart(y);
        for (SInt32 x = 0; x < w; ++x)
            d[w - 1 - x] = s[x];
    }
}

void Flipper::RenderVFlip() {
    const SInt32 h = fSource->Height();
    for (SInt32 y = 0; y < h; ++y)
        std::copy_n(fSource->LineStart(y), fSource->Width(), fDest->LineStart(h - 1 - y));
}

// Finds the first kept position beside the axis and how many blend pairs fit around it. On 8
// pixels with axis 4.5 and two weights, keeping the left or top starts at 4, keeping the right or
// bottom at 5, each with two pairs.
void Flipper::SetUpMirror(SInt32 dimension, bool keep) {
    if (keep) {
        fStartIndex = TruncToSInt32(fAxis);
        fPairCount = std::min({fBlendCount, fStartIndex, dimension - fStartIndex - 1});
        fCopyPass = fBlendStart >= 0;
    } else {
        fStartIndex = TruncToSInt32(fAxis);
        if (fAxis > 0 && fAxis != std::trunc(fAxis) && fStartIndex < INT32_MAX)
            ++fStartIndex;
        fStartIndex = std::min(fStartIndex, dimension - 1);
        fPairCount = std::min({fBlendCount, dimension - fStartIndex, fStartIndex - 1});
        fCopyPass = SInt64(fTwiceAxisFloor) - fBlendStart < dimension;
    }
    // The table is used from its end, next to the axis, outward, so pairs that do not fit drop the
    // outer weights. A negative pair count puts this index past the table, and no pair is mixed.
    fFirstBlendIndex = fBlendCount - fPairCount;
}

// The general mirror of one line of the given length: get(i) reads source
// position i (inside the line), put(i, p) writes destination position i.
template <class Get, class Put>
void Flipper::MirrorGeneral(SInt32 length, bool keep, Get&& get, Put&& put) const {
    const EnginePixel transparent(0, 0, 0, 0);
    const SInt64 last = SInt64(length) - 1;
    auto source = [&](SInt64 i) { return i >= 0 && i <= last ? get(SInt32(i)) : transparent; };
    auto store = [&](SInt64 i, const EnginePixel& p) {
        if (i >= 0 && i <= last)
            put(SInt32(i), p);
    };
    const SInt32 ph = fPhase;
    auto reflected = [&](SInt64 x) {
        const SInt64 m = SInt64(fTwiceAxisFloor) - x;
        if (ph == 0)
            return source(m);
        // At m = -1 and m = last the border pixel mixes with transparent, which softens the
        // reflected edge. For axis 4.25, x = 5 gives m = 3 at phase 128, midway between pixels 3
        // and 4.
        if (m >= -1 && m <= last)
            return Lerp(source(m), source(m + 1), ph, kPhaseShift);
        return transparent;
    };
    const SInt64 step = keep ? -1 : 1; // toward the kept edge
    SInt64 k = fStartIndex;
    SInt64 r = keep ? SInt64(fStartIndex) + 1 : SInt64(fStartIndex) - 1;
    for (SInt32 i = fBlendCount - 1; i >= fFirstBlendIndex && i >= 0; --i) {
        const SInt32 w = fBlend[size_t(i)];
        // At phase 0 one mix serves both positions. Otherwise each side needs its own, because its
        // reflection lies between pixels; the kept side takes at least half from its own pixel.
        if (ph == 0) {
            const EnginePixel v = Lerp(reflected(r), source(r), w, kBlendShift);
            store(k, v);
            store(r, v);
        } else {
            store(k, Lerp(source(k), reflected(k), w, kBlendShift));
            store(r, Lerp(reflected(r), source(r), w, kBlendShift));
        }
        k += step;
        r -= step;
    }
    if (!fCopyPass)
        return;
    const SInt64 edge = keep ? 0 : last;
    // Positions beyond the far edge write nothing: skip to the first inside.
    if (keep && k > last) {
        r += k - last;
        k = last;
    } else if (!keep && k < 0) {
        r += k;
        k = 0;
    }
    // Ends at the kept edge, so positions reflecting beyond it are not written: 8 pixels with axis
    // 2.5 and no band, keeping the left, fill 3 to 5 from 2 to 0 and leave 6 and 7.
    while (keep ? k >= edge : k <= edge) {
        store(k, source(k));
        store(r, reflected(r));
        if (k == edge)
            break;
        k += step;
        r -= step;
    }
}

void Flipper::RenderHorizontalMirror(bool keep) {
    SetUpMirror(fSource->Width(), keep);
    for (SInt32 y = 0; y < fSource->Height(); ++y)
        RenderMirrorLine(y, keep);
}

void Flipper::RenderMirrorLine(SInt32 row, bool keep) {
    const SInt32 w = fSource->Width();
    const EnginePixel* s = fSource->LineStart(row);
    EnginePixel* d = fDest->LineStart(row);
    if (!fSimple) {
        MirrorGeneral(
            w, keep, [s](SInt32 i) { return s[i]; },
            [d](SInt32 i, const EnginePixel& p) { d[i] = p; });
        return;
    }
    auto kept = [&](SInt32 x) { return keep ? s[x] : s[w - 1 - x]; };
    auto other = [&](SInt32 x) { return keep ? s[w - 1 - x] : s[x]; };
    // Here the band ends at the axis, so half a line fills both halves: with 8 columns and two
    // weights, 0 and 1 are copied, 2 and 3 mixed.
    for (SInt32 x = 0; x < fBlendStart && x < w; ++x)
        d[x] = d[w - 1 - x] = kept(x);
    for (SInt32 i = 0; i < fBlendCount; ++i) {
        const SInt32 x = fBlendStart + i;
        if (x < 0 || x >= w)
            continue;
        d[x] = d[w - 1 - x] = Lerp(kept(x), other(x), fBlend[size_t(i)], kBlendShift);
    }
}

void Flipper::RenderVerticalMirror(bool keep) {
    const SInt32 h = fSource->Height();
    SetUpMirror(h, keep);
    if (fPhase > 0) {
        for (SInt32 x = 0; x < fSource->Width(); ++x)
            RenderMirrorColumn(x, keep);
        return;
    }
    const SInt32 width = fSource->Width();
    auto copyRow = [&](SInt64 from, SInt64 to) {
        if (from >= 0 && from < h && to >= 0 && to < h)
            std::copy_n(fSource->LineStart(SInt32(from)), width, fDest->LineStart(SInt32(to)));
    };
    if (fSimple) {
        for (SInt32 j = 0; j < fBlendStart && j < h; ++j) {
            const SInt32 from = keep ? j : h - 1 - j;
            copyRow(from, j);
            copyRow(from, h - 1 - j);
        }
        for (SInt32 j = std::max(fBlendStart, 0); j < fHalfDimension; ++j) {
            const SInt32 i = j - fBlendStart;
            if (i >= fBlendCount)
                break;
            const SInt32 a = keep ? j : h - 1 - j, b = keep ? h - 1 - j : j;
            MixMirrorRows(fBlend[size_t(i)], a, b, j, h - 1 - j);
        }
        return;
    }
    // The same outward walk as MirrorGeneral with whole rows, possible because at phase 0 a
    // reflected row is itself a source row.
    const SInt64 step = keep ? -1 : 1;
    SInt64 c = fStartIndex;
    SInt64 f = keep ? SInt64(fStartIndex) + 1 : SInt64(fStartIndex) - 1;
    auto inside = [h](SInt64 v) { return v >= 0 && v < h; };
    for (SInt32 i = fBlendCount - 1; i >= fFirstBlendIndex && i >= 0; --i) {
        if (inside(c) && inside(f))
            MixMirrorRows(fBlend[size_t(i)], SInt32(c), SInt32(f), SInt32(c), SInt32(f));
        c += step;
        f -= step;
    }
    if (!fCopyPass)
        return;
    const SInt64 edge = keep ? 0 : h - 1;
    if (keep && c > h - 1) {
        f += c - (h - 1);
        c = h - 1;
    } else if (!keep && c < 0) {
        f += c;
        c = 0;
    }
    while (keep ? c >= edge : c <= edge) {
        copyRow(c, c);
        copyRow(c, f);
        if (c == edge)
            break;
        c += step;
        f -= step;
    }
}

void Flipper::RenderMirrorColumn(SInt32 column, bool keep) {
    const PixWorld* s = fSource;
    const PixWorld* d = fDest;
    MirrorGeneral(
        s->Height(), keep, [s, column](SInt32 i) { return s->LineStart(i)[column]; },
        [d, column](SInt32 i, const EnginePixel& p) { d->LineStart(i)[column] = p; });
}

// Rows a and b are read unchecked and must lie inside the source; a target row c or d outside the
// image is skipped.
void Flipper::MixMirrorRows(SInt32 weight, SInt32 a, SInt32 b, SInt32 c, SInt32 d) {
    const SInt32 h = fSource->Height();
    const EnginePixel* ra = fSource->LineStart(a);
    const EnginePixel* rb = fSource->LineStart(b);
    EnginePixel* rc = c >= 0 && c < h ? fDest->LineStart(c) : nullptr;
    EnginePixel* rd = d >= 0 && d < h ? fDest->LineStart(d) : nullptr;
    for (SInt32 x = 0; x < fSource->Width(); ++x) {
        const EnginePixel v = Lerp(ra[x], rb[x], weight, kBlendShift);
        if (rc != nullptr)
            rc[x] = v;
        if (rd != nullptr)
            rd[x] = v;
    }
}

ZKT_END_NAMESPACE
