/*
 * Makes a drop shadow from the alpha of a source image, shifted by an offset that may be
 * fractional and optionally blurred. The constructor turns offsets, opacity and radius into a
 * whole-pixel shift, four bilinear weights, the range of rows and columns the shadow reaches, and
 * a fixed-point blur size; the drawing methods work from these. Render writes the shadow as a
 * coloured image with the opacity in its alpha. RenderToMap writes coverage into a process map
 * without the opacity, and RenderComposite builds such a map, then composites it in the shadow
 * colour with the opacity applied at that point.
 */
#include "SimpleShadow.h"
#include "ShadowMapRowsAvx2.h"

#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "foundation/ProcessorFeatures.h"
#include "image/BlurAlpha.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/PixWorldBands.h"
#include "image/ProcessMap.h"
#include "jobs/Host.h"
#include "jobs/LineGroup.h"
#include "render/edges/EdgeMapBlurs.h"
#include "render/edges/ProcessMapCompositor.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// Fractional placement is used at this quality alone; other qualities read one source pixel for
// each shadow pixel.
constexpr RenderQuality kBestQuality = 2;

// Rounds down before the conversion, since cutting alone goes toward zero: -2.25 has to become -3,
// not -2.
SInt32 Floor(long double v) {
    return TruncToSInt32(std::floor(v));
}

SInt32 Ceiling(long double v) {
    return TruncToSInt32(std::ceil(v));
}

// Values of a grid read with 0 outside it: the four bilinear neighbours of
// a place come from two rows that may lie outside.
template <class Row> struct Neighbours {
    // A null row stands for one above or below the grid and reads as 0.
    Row upper = nullptr, lower = nullptr;
    SInt32 width = 0;

    // Row and column are both tested, so callers may ask for places on any side of the grid; the
    // shadow then fades into 0 at the source's edges.
    template <class Read> SInt64 At(Row row, SInt32 column, Read read) const {
        return row != nullptr && column >= 0 && column < width ? SInt64(read(row[column])) : 0;
    }
};

// Map values of columns [from, to) whose neighbours lie inside the rows
// (either of which may be missing, reading as 0), as Neighbours reads them.
void DensityRun(const SInt32* upper, const SInt32* lower, bool subPixel, SInt64 w0, SInt64 w1,
                SInt64 w2, SInt64 w3, SInt32 offset, SInt32* out, SInt32 from, SInt32 to) {
    // Without a fraction the upper row alone is read, and its values are copied unchanged. The
    // caller guarantees that j + offset, and with a fraction the column after it, lies inside the
    // row.
    if (!subPixel) {
        for (SInt32 j = from; j < to; ++j)
            out[j] = upper != nullptr ? upper[j + offset] : 0;
        return;
    }
    if (upper != nullptr && lower != nullptr) {
        for (SInt32 j = from; j < to; ++j) {
            const SInt32 c = j + offset;
            out[j] = SInt32((w0 * SInt64(upper[c]) + w1 * SInt64(upper[c + 1]) +
                             w2 * SInt64(lower[c]) + w3 * SInt64(lower[c + 1])) >>
                            8);
        }
        return;
    }
    // With one row missing, its two weights drop out and the other pair is used alone: weights of
    // 64 and 64 on values of 256 give 128. With both missing the row is null and the output is 0.
    const SInt32* row = upper != nullptr ? upper : lower;
    const SInt64 a = upper != nullptr ? w0 : w2, b = upper != nullptr ? w1 : w3;
    for (SInt32 j = from; j < to; ++j) {
        const SInt32 c = j + offset;
        out[j] = row != nullptr ? SInt32((a * SInt64(row[c]) + b * SInt64(row[c + 1])) >> 8) : 0;
    }
}

// An opacity above 100 can lift the value over full scale and a negative one can take it below 0;
// both are held here before the value is narrowed to a channel.
SInt32 ClampAlpha(SInt64 v) {
    return SInt32(std::clamp<SInt64>(v, 0, kEngineChannelMax));
}

} // namespace

// A null source offset leaves the default point, and a radius that is not above 0 becomes 0, which
// turns the blur off. Opacity is a percentage cut to the 256 scale, so 30 becomes 76. The reach
// starts as the whole shadow image and is narrowed in exact mode alone.
SimpleShadow::SimpleShadow(Host* host, const PixWorld& source, const PixWorld& shadowImage,
                           Pix32 colour, float verticalOffset, float horizontalOffset,
                           SInt32 horizontalPixelOffset, SInt32 verticalPixelOffset, float opacity,
                           float blurRadius, bool exact, const LongPoint* sourceOffset,
                           BlurQuality quality, float gamma)
    : HostDependent(host), fVerticalOffset(verticalOffset), fHorizontalOffset(horizontalOffset),
      fHorizontalPixelOffset(horizontalPixelOffset), fVerticalPixelOffset(verticalPixelOffset),
      fColour(colour), fSource(&source), fShadowImage(&shadowImage),
      fAlphaScale(TruncToSInt32((long double)opacity * 2.56L)),
      fBlurRadius(blurRadius > 0.0f ? blurRadius : 0.0f), fFirstRow(0),
      fLastRow(shadowImage.Height()), fFirstColumn(0), fLastColumn(shadowImage.Width()),
      fExact(exact), fSourceOffset(sourceOffset != nullptr ? *sourceOffset : LongPoint()),
      fQuality(quality), fGamma(gamma) {
    const bool best = host != nullptr && GetQuality() == kBestQuality;
    float a = 0.0f, b = 0.0f;
    // Exact mode replaces the caller's pixel offsets with ones derived from the total offset,
    // source offset included.
    if (exact) {
        fVerticalOffset += float(fSourceOffset.v);
        fHorizontalOffset += float(fSourceOffset.h);
        // The pixel offset is what is added to a shadow row to find its source row. An offset of
        // 2.25 gives -3, so shadow row 5 starts reading at source row 2.
        fVerticalPixelOffset = Floor(-(long double)fVerticalOffset);
        fHorizontalPixelOffset = Floor(-(long double)fHorizontalOffset);
        // Below the best quality the shadow moves by whole pixels, rounded up.
        if (!best) {
            fVerticalOffset = float(-fVerticalPixelOffset);
            fHorizontalOffset = float(-fHorizontalPixelOffset);
        }
        // The reach is half open and keeps partly covered rows: with offset 2.25 and a source 10
        // rows high it runs from 2 to 13. Row 2 still sees source row 0 as its lower neighbour,
        // and row 12 sees source row 9 as its upper one.
        fFirstRow = std::max(TruncToSInt32(fVerticalOffset), SInt32(0));
        fLastRow = std::min(Ceiling((long double)source.Height() + fVerticalOffset),
                            SInt32(shadowImage.Height()));
        fFirstColumn = std::max(TruncToSInt32(fHorizontalOffset), SInt32(0));
        fLastColumn = std::min(Ceiling((long double)source.Width() + fHorizontalOffset),
                               SInt32(shadowImage.Width()));
        if (best) {
            // The part left over after the whole-pixel step: offset 2.25 with pixel offset -3
            // leaves 0.75, as shadow column 3 lies at source place 0.75.
            a = -(float(fHorizontalPixelOffset) + fHorizontalOffset);
            b = -(float(fVerticalPixelOffset) + fVerticalOffset);
        }
        // The image path reads the same places as the map path.
        fVerticalShift = SInt16(std::clamp<SInt32>(-fVerticalPixelOffset, -32768, 32767));
        fHorizontalShift = SInt16(std::clamp<SInt32>(-fHorizontalPixelOffset, -32768, 32767));
    } else {
        // Here the caller's pixel offset and the further offset are added and cut toward zero, so
        // 3 and 0.75 give a shift of 3. The clamp keeps the sum within 16 bits.
        fVerticalShift = SInt16(std::clamp<SInt32>(
            TruncToSInt32((long double)fVerticalPixelOffset + fVerticalOffset), -32768, 32767));
        fHorizontalShift = SInt16(std::clamp<SInt32>(
            TruncToSInt32((long double)fHorizontalPixelOffset + fHorizontalOffset), -32768, 32767));
        if (best) {
            a = float(fHorizontalShift - fHorizontalPixelOffset) - fHorizontalOffset;
            b = float(fVerticalShift - fVerticalPixelOffset) - fVerticalOffset;
        }
    }
    if (best) {
        fWeights.SetFractions(a, b);
        // When both fractions are 0 the four-neighbour reads are skipped.
        fSubPixel = a > 0.0f || b > 0.0f;
    }
    // 24.8 fixed point of 64 x R pixels.
    fBlurValue = TruncToSInt32((long double)fBlurRadius * 65536.0L + 0.5L) >> 2;
}

SimpleShadow::~SimpleShadow() = default;

// Top, left, bottom and right, the last two exclusive. The spread of the blur is not included.
ShortRect SimpleShadow::GetReach() const {
    return ShortRect(SInt16(fFirstRow), SInt16(fFirstColumn), SInt16(fLastRow),
                     SInt16(fLastColumn));
}

void SimpleShadow::Render() {
    const PixWorld& shadow = *fShadowImage;
    const PixWorld& source = *fSource;
    // The colour goes into the whole image first, so the loops below have to write nothing but
    // alpha.
    FillInBands(GetHost(), shadow, EnginePixel(fColour));
    const SInt32 sourceRows = source.Height();
    const auto alpha = [](const EnginePixel& p) { return p.alpha; };
    const SInt64 w0 = fWeights.w0, w1 = fWeights.w1, w2 = fWeights.w2, w3 = fWeights.w3;
    // A scale of 256 is full opacity, where the multiplication would change nothing.
    const bool scaled = fAlphaScale != 256;
    // Each shadow row reads two source rows only: bands on the host's queue,
    // unless the shadow is drawn over its own source.
    const bool apart = shadow.BaseAddress() != source.BaseAddress();
    HostBands bands(apart ? GetHost() : nullptr, 0, shadow.Height(), LineGroup::kMaxSequences);
    bands.CallerRunsBands();
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32 firstRow, SInt32 lastRow) {
        Neighbours<const EnginePixel*> n;
        n.width = source.Width();
        for (SInt32 y = firstRow; y <= lastRow; ++y) {
            // The shift is subtracted here, while the map path adds its pixel offset: with a shift
            // of 3, shadow row 5 reads source rows 2 and 3.
            const SInt32 r = y - fVerticalShift;
            n.upper = r >= 0 && r < sourceRows ? source.LineStart(r) : nullptr;
            // Tested apart from the upper row: at r = -1 the upper row is missing but source row 0
            // still adds its share.
            n.lower = r + 1 >= 0 && r + 1 < sourceRows ? source.LineStart(r + 1) : nullptr;
            EnginePixel* out = shadow.LineStart(y);
            for (SInt32 x = 0; x < shadow.Width(); ++x) {
                const SInt32 c = x - fHorizontalShift;
                SInt64 value;
                if (fSubPixel) {
                    const SInt64 sum =
                        w0 * n.At(n.upper, c, alpha) + w1 * n.At(n.upper, c + 1, alpha) +
                        w2 * n.At(n.lower, c, alpha) + w3 * n.At(n.lower, c + 1, alpha);
                    // One shift removes both the weights' scale and the opacity's, so rounding
                    // down happens once: a sum of 255 * 256 at scale 128 gives 127.
                    value = scaled ? (sum * fAlphaScale) >> 16 : sum >> 8;
                } else {
                    const SInt64 plain = n.At(n.upper, c, alpha);
                    value = scaled ? (plain * fAlphaScale) >> 8 : plain;
                }
                out[x].alpha = EngineChannel(ClampAlpha(value));
            }
        }
    });
    // The colour is uniform, so blurring the alpha is enough. It has to follow the bands, since it
    // needs neighbouring rows complete.
    if (fBlurValue != 0)
        BlurAlpha(shadow, fBlurValue, fBlurValue, GetHost() != nullptr && GetFieldRendering(), true,
                  GetHost());
}

// Fills the map from the given source's alpha, or from the density map when there is one. A null
// map is ignored. The opacity is not applied, so whoever composites the map has to supply it.
void SimpleShadow::RenderToMap(const PixWorld& source, ChannelProcessMap* map,
                               const ProcessMap* densityMap) {
    if (map == nullptr)
        return;
    // The density map is read at the source's coordinates, so a different size is refused before
    // anything is written.
    if (densityMap != nullptr &&
        (densityMap->Height() != source.Height() || densityMap->Width() != source.Width()))
        throw LException(paramErr);
    const SInt32 rows = std::min<SInt32>(map->Height(), fShadowImage->Height());
    const SInt32 width = map->Width();
    // Clamping the end against the start makes a reach outside the map an empty range, never a
    // reversed one.
    const SInt32 first = std::clamp<SInt32>(fFirstColumn, 0, width);
    const SInt32 last = std::clamp<SInt32>(fLastColumn, first, width);
    const SInt64 w0 = fWeights.w0, w1 = fWeights.w1, w2 = fWeights.w2, w3 = fWeights.w3;
    const auto alpha = [](const EnginePixel& p) { return p.alpha; };
    const auto value = [](SInt32 v) { return v; };
#if defined(__GNUC__) && defined(__x86_64__)
    const auto weight = [](SInt64 w) { return w >= 0 && w <= 256; };
    // The vector code sums in 32-bit lanes, so it is used only when each weight lies in 0..256;
    // otherwise the 64-bit loop does all the columns.
    const bool vector = ProcessorHasAvx2() && weight(w0) && weight(w1) && weight(w2) && weight(w3);
    SInt32 toMap[256];
    // Built once per call and then only read, so the bands can share it. At 8 bits the 256 entries
    // cover each possible alpha.
    for (UInt32 v = 0; v < 256; ++v)
        toMap[v] = map->ChannelToMap(v);
#endif
    // Rows are independent of each other: bands on the host's queue.
    const HostBands bands(GetHost(), 0, rows, LineGroup::kMaxSequences);
    bands.Run(kNoAbortPolling, [&](SInt32, SInt32 firstRow, SInt32 lastRow) {
        Neighbours<const EnginePixel*> pixels;
        pixels.width = source.Width();
        Neighbours<const SInt32*> density;
        if (densityMap != nullptr)
            density.width = densityMap->Width();
        for (SInt32 i = firstRow; i <= lastRow; ++i) {
            // Rows the shadow does not reach are cleared, as are the columns on either side below,
            // so no earlier map contents show through.
            if (i < fFirstRow || i >= fLastRow) {
                map->ClearLine(i);
                continue;
            }
            map->ClearLine(i, 0, first);
            map->ClearLine(i, last, width);
            SInt32* out = map->MapLineStart(i);
            const SInt32 r = i + fVerticalPixelOffset;
            if (densityMap != nullptr) {
                const SInt32 h = densityMap->Height();
                density.upper = r >= 0 && r < h ? densityMap->MapLineStart(r) : nullptr;
                density.lower = r + 1 >= 0 && r + 1 < h ? densityMap->MapLineStart(r + 1) : nullptr;
                // The slow form for columns near the edges, where a neighbour may lie outside.
                // Density values are already on the map's scale and need no conversion.
                const auto checkedDensity = [&](SInt32 j) {
                    const SInt32 c = j + fHorizontalPixelOffset;
                    out[j] = fSubPixel ? SInt32((w0 * density.At(density.upper, c, value) +
                                                 w1 * density.At(density.upper, c + 1, value) +
                                                 w2 * density.At(density.lower, c, value) +
                                                 w3 * density.At(density.lower, c + 1, value)) >>
                                                8)
                                       : SInt32(density.At(density.upper, c, value));
                };
                // Columns whose neighbours all lie inside the map read them
                // without a test; a missing row reads as 0.
                const SInt32 reach = fSubPixel ? 1 : 0;
                // Splits the columns into a left edge, an interior and a right edge. Each bound is
                // clamped by the one before, so the parts never overlap, even when the interior is
                // empty.
                const SInt32 inFirst = std::clamp<SInt32>(-fHorizontalPixelOffset, first, last);
                const SInt32 inLast = std::clamp<SInt32>(
                    density.width - reach - fHorizontalPixelOffset, inFirst, last);
                for (SInt32 j = first; j < inFirst; ++j)
                    checkedDensity(j);
                DensityRun(density.upper, density.lower, fSubPixel, w0, w1, w2, w3,
                           fHorizontalPixelOffset, out, inFirst, inLast);
                for (SInt32 j = inLast; j < last; ++j)
                    checkedDensity(j);
                // The density map replaces the source's alpha completely, so the pixel code below
                // is skipped for this row.
                continue;
            }
            const SInt32 h = source.Height();
            pixels.upper = r >= 0 && r < h ? source.LineStart(r) : nullptr;
            pixels.lower = r + 1 >= 0 && r + 1 < h ? source.LineStart(r + 1) : nullptr;
            const auto checked = [&](SInt32 j) {
                const SInt32 c = j + fHorizontalPixelOffset;
                const SInt64 a = fSubPixel ? (w0 * pixels.At(pixels.upper, c, alpha) +
                                              w1 * pixels.At(pixels.upper, c + 1, alpha) +
                                              w2 * pixels.At(pixels.lower, c, alpha) +
                                              w3 * pixels.At(pixels.lower, c + 1, alpha)) >>
                                                 8
                                           : pixels.At(pixels.upper, c, alpha);
                // The weighted alpha is still on the channel scale and is converted to the map's
                // as the last step.
                out[j] = map->ChannelToMap(UInt32(a));
            };
            // Columns whose neighbours all lie inside the source's columns read
            // them without a test; a missing row reads as 0.
            const SInt32 reach = fSubPixel ? 1 : 0;
            const SInt32 inFirst = std::clamp<SInt32>(-fHorizontalPixelOffset, first, last);
            // With offset -3, a source 10 wide and a fraction, the interior is columns 3 to 11:
            // column 11 reads source columns 8 and 9. Column 12 would need source column 10 and
            // goes to the checked form.
            const SInt32 inLast =
                std::clamp<SInt32>(pixels.width - reach - fHorizontalPixelOffset, inFirst, last);
            for (SInt32 j = first; j < inFirst; ++j)
                checked(j);
            const EnginePixel* upper = pixels.upper;
            const EnginePixel* lower = pixels.lower;
            const SInt32 offset = fHorizontalPixelOffset;
            if (!fSubPixel) {
                for (SInt32 j = inFirst; j < inLast; ++j)
                    out[j] =
                        map->ChannelToMap(upper != nullptr ? UInt32(upper[j + offset].alpha) : 0);
            } else {
                const auto at = [](const EnginePixel* row, SInt32 c) {
                    return row != nullptr ? SInt64(row[c].alpha) : SInt64(0);
                };
                SInt32 j = inFirst;
#if defined(__GNUC__) && defined(__x86_64__)
                if (vector && inLast > inFirst) {
                    const SInt32 c = inFirst + offset;
                    // The pointers are moved to the first interior column because the function
                    // counts from 0. It also reads one column beyond its group, which the reach of
                    // 1 keeps inside the row.
                    j += shadowrows::avx2::SubPixelRow(
                        upper != nullptr ? upper + c : nullptr,
                        lower != nullptr ? lower + c : nullptr, SInt32(w0), SInt32(w1), SInt32(w2),
                        SInt32(w3), toMap, out + inFirst, inLast - inFirst);
                }
#endif
                // Finishes what the groups of eight left over: of 20 interior columns the vector
                // code does 16 and this loop 4. Without vector code it does them all.
                for (; j < inLast; ++j) {
                    const SInt32 c = j + offset;
                    const SInt64 a = (w0 * at(upper, c) + w1 * at(upper, c + 1) +
                                      w2 * at(lower, c) + w3 * at(lower, c + 1)) >>
                                     8;
                    out[j] = map->ChannelToMap(UInt32(a));
                }
            }
            for (SInt32 j = inLast; j < last; ++j)
                checked(j);
        }
    });
    if (fBlurValue == 0)
        return;
    // The map blurs work with 80 R pixels.
    const float r80 = fBlurRadius * 80.0f;
    const ShortRect rect(0, 0, SInt16(map->Height()), SInt16(map->Width()));
    // Blurs the complete map in place after the bands, so the shadow can spread past the columns
    // and rows cleared above.
    PostBlurEdgeMap(GetHost(), map, r80, fQuality, *fShadowImage, *fShadowImage, rect,
                    ChannelProcessMap::kMapFull);
}

void SimpleShadow::RenderComposite(const PixWorld& source, UInt32 sourceOpacity) {
    // The map has the shadow image's size and is held by the object, so it remains after the call
    // until the next call replaces it.
    fOwnCompositor = std::make_unique<ProcessMapCompositor>(fShadowImage->Height(),
                                                            fShadowImage->Width(), false);
    RenderToMap(source, fOwnCompositor.get(), nullptr);
    // The opacity left out of the map enters here. A negative scale is raised to 0 first, since as
    // an unsigned number it would become huge.
    fOwnCompositor->CompositeColor(source, *fShadowImage, ePixelApplyNormal, 0.0f, fColour,
                                   UInt32(std::max<SInt32>(fAlphaScale, 0)), sourceOpacity,
                                   fSourceOffset, fGamma, GetHost());
}

ZKT_END_NAMESPACE
