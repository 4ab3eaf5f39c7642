/*
 * Blends a source image with a destination, or with a third image brought into the destination,
 * and sharpens by subtracting and then thresholding against the source. A PixMapApply keeps
 * pointers to the images with a mode, opacity and mix; Apply chooses between whole-image roads and
 * a row-by-row road, while ApplyUnSharpMask sends each row through UnSharpMaskRow. Pixel chooser
 * maps, prepared in the constructor, can scale the sharpening amount, the threshold or both. The
 * threshold functions work in place on the target line and also serve MixPixMapsThreshold. Rows do
 * not depend on each other, so they can run in bands.
 */
#include "PixMapApply.h"

#include "SharpenThresholdAvx2.h"
#include "foundation/ProcessorFeatures.h"

#include "foundation/LException.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "image/RGBMix.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "jobs/LineGroup.h"
#include "render/chooser/PixelChooser.h"

#include <algorithm>
#include <cmath>
#include <functional>

ZKT_BEGIN_NAMESPACE

namespace {

using pixelapply::CV;
using pixelapply::kFull;

// Pulls x towards the reference y by c and gives y itself when they differ by no more than c. With
// y = 100 and c = 10, 130 becomes 120 and 105 becomes 100. Shrinking the larger differences avoids
// a jump at the threshold, and for c >= 0 the result lies between x and y, so it stays in channel
// range.
inline SInt32 ThresholdChannel(SInt32 x, SInt32 y, SInt32 c) {
    if (x > y + c)
        return x - c;
    if (x < y - c)
        return x + c;
    return y;
}

// Keeps x within d of the reference: y = 100, d = 20 and x = 150 give 120.
inline SInt32 ClampAbout(SInt32 x, SInt32 y, SInt32 d) {
    return x > y + d ? y + d : x < y - d ? y - d : x;
}

// Only x is written; f receives its channel first and the reference's second. Alpha goes through f
// like the colours.
template <class F> inline void EachChannel(EnginePixelBase& x, const EnginePixelBase& y, F f) {
    x.alpha = CV(f(x.alpha, y.alpha));
    x.red = CV(f(x.red, y.red));
    x.green = CV(f(x.green, y.green));
    x.blue = CV(f(x.blue, y.blue));
}

// The threshold a map value leaves: unchosen pixels add full scale, which
// removes every difference.
inline SInt32 MapThreshold(int threshold, long m) {
    // The map runs from 0 to 1024, where 1024 leaves the threshold as it is. The cube keeps the
    // rise small until a pixel is mostly unchosen: in 8 bits m = 512 adds 4096 >> 7 = 32, while m
    // = 0 adds 256. Its largest value is 2^30, which still fits a 32-bit long.
    const long u = 1024 - m;
#if ZKT_IS_16BIT
    return SInt32(threshold + ((u * u * u) >> 15));
#else
    return SInt32(threshold + (((u * u * u) >> 15) >> 7));
#endif
}

// A negative threshold would push channels past full scale and wrap them.
inline int NonNegative(int threshold) {
    return threshold < 0 ? 0 : threshold;
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
inline SInt32 RoundHalfAway(float v) {
    return SInt32(v < 0 ? std::trunc(v - 0.5f) : std::trunc(v + 0.5f));
}

// Pixels of the target line beyond the width of the image copied from are left as they were.
void CopyRow(const PixWorld& from, SInt32 row, EnginePixel* to, long width) {
    const long n = std::min<long>(from.Width(), width);
    std::copy_n(from.LineStart(row), n, to);
}

// The source over the destination by a boost mode; the mixer's rows in bands
// on the host's queue.
bool BoostModeApply(const PixWorld& source, PixWorld& dest, PixelApplyMode applyMode, long opacity,
                    Host* host) {
    // The source over the layer, the curve at full strength and the
    // opacity as the source's coverage; no levels, fade or mix back.
    CompositeDataBlock d;
    d.fSize = 0;
    d.fVersion = 0;
    // Opacity is held to 0..kBlendWeightFull and then brought to the mixer's scale, where 256 is
    // full.
    d.fRedMix = UInt32(std::min<long>(std::max<long>(opacity, 0), kBlendWeightFull) /
                       (kBlendWeightFull / 256));
    d.fGreenMix = 0;
    d.fBlueMix = 0;
    d.fAlphaMix = 0;
    d.fMixApplyMode = applyMode;
    d.fMixToApplyMode = ePixelApplyNormal;
    d.fApplyMix = 256;
    d.fMixWithOriginal = 0;
    d.fMixBackFrontOpacity = 256;
    d.fUsesLevelsGamma = false;
    d.fRedBrightness = d.fRedContrast = 0.0f;
    d.fGreenBrightness = d.fGreenContrast = 0.0f;
    d.fBlueBrightness = d.fBlueContrast = 0.0f;
    d.fRedGamma = d.fGreenGamma = d.fBlueGamma = 1.0f;
    d.fRedInputBlack = d.fGreenInputBlack = d.fBlueInputBlack = 0.0f;
    d.fRedInputWhite = d.fGreenInputWhite = d.fBlueInputWhite = 255.0f;
    d.fInputBlack = d.fInputWhite = 0.0f;
    d.fOutputBlack = d.fOutputWhite = 0.0f;
    d.fGamma = 1.0f;
    d.fAlphaMode = eCompositeAlpha;
    d.fLayerMixMode = eMixLayerInFront;
    d.fIsVKFComposite = true;
    d.fMixBackType = eMixBackConstant;
    d.fMixBackMin = 0.0f;
    d.fMixBackMax = 256.0f;
    // An LException becomes a false result for the caller; other exceptions pass through.
    try {
        RGBMix mix(source, dest, source, dest, d, 0, nullptr);
        mix.SetHost(host);
        mix.Render(nullptr);
    } catch (const LException&) {
        // No working image, or a destination larger than the source.
        return false;
    }
    return true;
}

} // namespace

void ThresholdPixelLine(const EnginePixel* reference, EnginePixel* target, int count, int threshold,
                        int limit) {
    // A limit of kThresholdNoLimit or more skips the clamp. Otherwise the threshold comes first
    // and the clamp second: with reference 100, threshold 10 and limit 15, 130 goes to 120 and
    // then 115. A zero threshold would return x unchanged, so that case does the clamp alone.
    const SInt32 c = NonNegative(threshold);
    for (int i = 0; i < count; ++i) {
        if (limit >= kThresholdNoLimit)
            EachChannel(target[i], reference[i],
                        [c](SInt32 x, SInt32 y) { return ThresholdChannel(x, y, c); });
        else if (c != 0)
            EachChannel(target[i], reference[i], [c, limit](SInt32 x, SInt32 y) {
                return ClampAbout(ThresholdChannel(x, y, c), y, limit);
            });
        else
            EachChannel(target[i], reference[i],
                        [limit](SInt32 x, SInt32 y) { return ClampAbout(x, y, limit); });
    }
}

// Each pixel gets its own threshold from the map, which must hold at least count values. There is
// no limit on the difference here.
void ThresholdPixelLineByMap(const EnginePixel* reference, EnginePixel* target, int count,
                             int threshold, const SInt32* map) {
    threshold = NonNegative(threshold);
    for (int i = 0; i < count; ++i) {
        const SInt32 c = MapThreshold(threshold, map[i]);
        EachChannel(target[i], reference[i],
                    [c](SInt32 x, SInt32 y) { return ThresholdChannel(x, y, c); });
    }
}

void ThresholdPixelLineByTwoMaps(const EnginePixel* reference, EnginePixel* target, int count,
                                 int threshold, const SInt32* map1, const SInt32* map2) {
    threshold = NonNegative(threshold);
    for (int i = 0; i < count; ++i) {
        // Both maps have 1024 as full, so the shift brings their product back to that scale: 512
        // and 512 give 256, which in 8 bits adds 108 to the threshold.
        const SInt32 c = MapThreshold(threshold, (map1[i] * map2[i]) >> 10);
        EachChannel(target[i], reference[i],
                    [c](SInt32 x, SInt32 y) { return ThresholdChannel(x, y, c); });
    }
}

void MixPixMapsThreshold(const PixWorld& reference, const PixWorld& target, float threshold,
                         float limit, Host* host) {
    if (!pixrows::HasEnginePixels(reference) || !pixrows::HasEnginePixels(target))
        return;
    // Images of different sizes are handled over their common area; the rest of the target is
    // untouched.
    const SInt32 rows = std::min(reference.Height(), target.Height());
    BandedRows(host, rows, 0,
               [&](SInt32 y) { MixPixMapsThresholdRow(reference, target, threshold, limit, y); });
}

// Makes no checks of its own: both images must have pixels and y must lie inside both. Threshold
// and limit are rounded to whole channel steps first.
void MixPixMapsThresholdRow(const PixWorld& reference, const PixWorld& target, float threshold,
                            float limit, SInt32 y) {
    const int width = std::min(reference.Width(), target.Width());
    ThresholdPixelLine(reference.LineStart(y), target.LineStart(y), width, RoundHalfAway(threshold),
                       RoundHalfAway(limit));
}

// The images are held by pointer and must outlive this object. The destination is written although
// it is taken as const, and the source's width sets how much of each row is processed.
PixMapApply::PixMapApply(const PixWorld& source, const PixWorld& dest, PixelApplyMode mode,
                         long opacity, long mix)
    : fSource(&source), fDest(const_cast<PixWorld*>(&dest)), fApplyMode(mode), fOpacity(opacity),
      fMix(mix), fWidth(source.Width()), fLayerIsDest(true) {}

// The layer is only read: Apply copies its rows into the destination before blending there.
PixMapApply::PixMapApply(const PixWorld& source, const PixWorld& dest, const PixWorld& layer,
                         PixelApplyMode mode, long opacity, long mix)
    : fSource(&source), fDest(const_cast<PixWorld*>(&dest)), fLayer(&layer), fApplyMode(mode),
      fOpacity(opacity), fMix(mix), fWidth(source.Width()), fLayerIsDest(false) {}

PixMapApply::PixMapApply(const PixWorld& source, const PixWorld& dest, long opacity, long mix,
                         UnSharpPixelChooserOption option, PixelChooser** choosers, long count)
    : fSource(&source), fDest(const_cast<PixWorld*>(&dest)), fApplyMode(ePixelApplyReverseSubtract),
      fOpacity(opacity), fMix(mix), fChooserOption(option), fWidth(source.Width()),
      fLayerIsDest(true) {
    // A null array or a count of zero leaves the list empty, and the whole image is then sharpened
    // evenly.
    if (choosers && count > 0)
        fPixelChoosers.assign(choosers, choosers + count);
    fNumPixelChoosers = long(fPixelChoosers.size());
    for (long i = 0; i < fNumPixelChoosers; ++i) {
        PixelChooser* c = fPixelChoosers[size_t(i)];
        // A null chooser, or one that chooses everything, has no effect on the result and needs no
        // map. The others have theirs made here, before any row asks for a line of it.
        if (!c || c->GetChooseAll())
            continue;
        ++fNumActiveChoosers;
        // This ends as the index of the last active chooser, so it identifies the right one only
        // when exactly one is active. With more, the row code reads choosers 0 and 1, so an active
        // pair has to stand in those places.
        fActiveChooser = i;
        c->MakePixelChooserMap(false, nullptr);
    }
    fChoosersScaleAmount =
        option == eUnSharpChoosersScaleAmount || option == eUnSharpChoosersScaleBoth;
    fChoosersScaleThreshold =
        option == eUnSharpChoosersScaleThreshold || option == eUnSharpChoosersScaleBoth;
}

EnginePixel* PixMapApply::Row(const PixWorld& w, SInt32 row) {
    return w.LineStart(row);
}

// Null stands for an index out of range or an empty slot; callers then fall back to the unscaled
// amount or threshold.
const SInt32* PixMapApply::MapLine(long chooser, long row) const {
    if (chooser < 0 || chooser >= fNumPixelChoosers || !fPixelChoosers[size_t(chooser)])
        return nullptr;
    return fPixelChoosers[size_t(chooser)]->GetMapLine(row);
}

void PixMapApply::ScreenAlphaLine(const EnginePixel* source, EnginePixel* dest, int count) const {
    for (int i = 0; i < count; ++i)
        dest[i].alpha = CV(channelmath::Screen(dest[i].alpha, source[i].alpha));
}

bool PixMapApply::Apply(bool screenAlpha, Host* host) {
    return Apply(screenAlpha, host, {});
}

// A single callback is the one run after each row; the empty function stands for no first step.
bool PixMapApply::Apply(bool screenAlpha, Host* host, const std::function<void(SInt32)>& thenRow) {
    return Apply(screenAlpha, host, {}, thenRow);
}

bool PixMapApply::Apply(bool screenAlpha, Host* host, const std::function<void(SInt32)>& firstRow,
                        const std::function<void(SInt32)>& thenRow) {
    const PixWorld& src = *fSource;
    const PixWorld& dst = *fDest;
    // Every image must hold the source's rows and width.
    auto covers = [&](const PixWorld& w) {
        return pixrows::HasEnginePixels(w) && w.Width() >= src.Width() &&
               w.Height() >= src.Height();
    };
    // These checks come before any callback or write, so a false result from here leaves the
    // destination untouched.
    if (!pixrows::HasEnginePixels(src) || !covers(dst) || (!fLayerIsDest && !covers(*fLayer)))
        return false;
    const SInt32 rows = src.Height();
    // The whole-image roads: firstRow over every row before them; the row
    // roads run it at the start of each row.
    const PixelApplyMode mode = fOpacity == 0 ? ePixelApplyNormal : fApplyMode;
    // These conditions must match the branches below that handle the image as a whole. If they
    // drift apart, firstRow is left out on a whole-image road or run an extra time on a row road.
    // The mode is worked out beforehand because zero opacity turns it to Normal further down.
    const bool whole =
        fMix == 0 ||
        (mode >= ePixelApplyBoostExponential1 && mode <= ePixelApplyBoostEqualPowerBias1) ||
        (mode == ePixelApplyNormal && fMix == kBlendWeightFull && !screenAlpha);
    if (firstRow && whole)
        BandedRows(host, rows, 0, firstRow);
    const bool rowsFirst = firstRow && !whole;
    // The whole-image roads: thenRow over every row once they are done.
    auto rowsAfter = [&] {
        if (thenRow)
            BandedRows(host, rows, 0, thenRow);
        return true;
    };
    // The mix weighs the blended result against the source, so at 0 only the source remains.
    if (fMix == 0) {
        src.CopyTo(dst, nullptr);
        return rowsAfter();
    }
    if (fOpacity == 0)
        fApplyMode = ePixelApplyNormal;
    if (fApplyMode == ePixelApplyNormal && fMix == kBlendWeightFull && !screenAlpha) {
        // The layer already is the result; a third image still has to be
        // brought into the destination.
        if (!fLayerIsDest)
            for (SInt32 y = 0; y < rows; ++y)
                CopyRow(*fLayer, y, Row(dst, y), fWidth);
        return rowsAfter();
    }
    if (fApplyMode >= ePixelApplyBoostExponential1 &&
        fApplyMode <= ePixelApplyBoostEqualPowerBias1) {
        // The mixer blends the destination's content: bring a third image in.
        if (!fLayerIsDest)
            BandedRows(host, rows, 0, [&](SInt32 y) { CopyRow(*fLayer, y, Row(dst, y), fWidth); });
        return BoostModeApply(*fSource, *fDest, fApplyMode, fOpacity, host) && rowsAfter();
    }
    // Partial opacity needs the layer's row as it was while the destination row is being
    // overwritten, hence the working image. Reverse subtract is kept off this road because its
    // opacity sets a threshold instead.
    if (fApplyMode != ePixelApplyNormal && fOpacity < kBlendWeightFull &&
        fApplyMode != ePixelApplyReverseSubtract) {
        // Each row of the copy is written before it is read.
        PixWorld work = ImageToOverwrite(src.Box());
        // No row callback has run on this road yet and the destination is unchanged, so failing
        // here leaves no half-finished result.
        if (!pixrows::HasEnginePixels(work) || work.Width() < fWidth)
            return false;
        BandedRows(host, rows, 0, [&](SInt32 y) {
            // Runs before the row is read, so a callback that fills in this row's pixels is seen
            // by the blend.
            if (rowsFirst)
                firstRow(y);
            EnginePixel* w = Row(work, y);
            EnginePixel* d = Row(dst, y);
            const EnginePixel* s = Row(src, y);
            // Either way, w and d both hold the layer's row before the blend.
            if (fLayerIsDest) {
                std::copy_n(d, fWidth, w);
            } else {
                CopyRow(*fLayer, y, w, fWidth);
                std::copy_n(w, fWidth, d);
            }
            ApplyPixelLine(s, d, w, fWidth, fApplyMode, fOpacity);
            if (fMix < kBlendWeightFull) // the Normal mix with the source
                ApplyPixelLine(s, d, fWidth, fMix, ePixelApplyNormal);
            if (thenRow)
                thenRow(y);
        });
        return true;
    }
    BandedRows(host, rows, 0, [&](SInt32 y) {
        if (rowsFirst)
            firstRow(y);
        EnginePixel* d = Row(dst, y);
        const EnginePixel* s = Row(src, y);
        if (!fLayerIsDest)
            CopyRow(*fLayer, y, d, fWidth);
        // Rows that get here have full opacity, the Normal mode or reverse subtract, so the line
        // can be blended in place with the mix as its weight.
        ApplyPixelLine(s, d, fWidth, fMix, fApplyMode);
        // Opacity works as a threshold here: at kBlendWeightFull it is 0 and keeps each
        // difference, and lower opacity removes more of the small ones. The source line is the
        // reference, so this must follow the subtraction.
        if (fApplyMode == ePixelApplyReverseSubtract)
            ThresholdPixelLine(s, d, int(fWidth), int(kBlendWeightFull - fOpacity), kFull);
        else if (screenAlpha)
            ScreenAlphaLine(s, d, int(fWidth));
        if (thenRow)
            thenRow(y);
    });
    return true;
}

void PixMapApply::UnSharpMaskLinePixelChoosers(const EnginePixel* source, EnginePixel* dest,
                                               long row) {
    const long a = pixelapply::SharpenFactor(fMix);
    const SInt32* m1 = nullptr;
    const SInt32* m2 = nullptr;
    // A single active chooser may stand anywhere in the list, so it is found by its stored index.
    if (fNumActiveChoosers == 1) {
        m1 = MapLine(fActiveChooser, row);
    } else {
        m1 = MapLine(0, row);
        m2 = MapLine(1, row);
    }
    // Without the maps it needs, the line is sharpened by the full amount rather than skipped.
    if (!m1 || (fNumActiveChoosers > 1 && !m2)) {
        ApplyPixelLine(source, dest, fWidth, fMix, ePixelApplyReverseSubtract);
        return;
    }
    for (long x = 0; x < fWidth; ++x) {
        // Map values have 1024 as full, so each shift returns to the scale before it: two maps at
        // 512 give m = 256, a quarter of the sharpening factor.
        const long m = m2 ? (m1[x] * m2[x]) >> 10 : m1[x];
        const long k = (a * m) >> 10;
        EachChannel(dest[x], source[x],
                    [k](SInt32 d, SInt32 s) { return pixelapply::Sharpen(s, d, k); });
    }
}

// Blends over whatever the destination already holds; unlike Apply, it does not copy a separate
// layer in first.
bool PixMapApply::ApplyBoostMode() {
    return BoostModeApply(*fSource, *fDest, fApplyMode, fOpacity, nullptr);
}

bool PixMapApply::ApplyUnSharpMask(Host* host) {
    const PixWorld& src = *fSource;
    const PixWorld& dst = *fDest;
    if (!pixrows::HasEnginePixels(src) || !pixrows::HasEnginePixels(dst) ||
        dst.Width() < src.Width() || dst.Height() < src.Height())
        return false;
    // With no opacity the threshold would be full scale and remove the differences anyway, so both
    // cases come down to the source.
    if (fMix == 0 || fOpacity == 0) {
        src.CopyTo(dst, nullptr);
        return true;
    }
    // Higher opacity means a lower threshold: at kFull it is 0 and each difference is kept.
    const int t = int(kFull - fOpacity);
    const int width = int(fWidth);
    // Rows are independent: in bands on the host's queue where it has one,
    // the calling thread taking bands too.
    HostBands bands(host, 0, src.Height(), LineGroup::kMaxSequences);
    bands.CallerRunsBands();
    auto rows = [&](SInt32 first, SInt32 last) {
        // The last row of a band is included, which is why the call without a queue passes
        // Height() - 1.
        for (SInt32 y = first; y <= last; ++y)
            UnSharpMaskRow(y, t, width);
    };
    if (bands.Queued())
        bands.Run(kNoAbortPolling, [&](SInt32, SInt32 first, SInt32 last) { rows(first, last); });
    else
        rows(0, src.Height() - 1);
    return true;
}

// Sharpens the destination row in place and then thresholds it against the source, in that order,
// so that the threshold judges the sharpened difference. It changes no members, which lets bands
// run it at the same time on different rows.
void PixMapApply::UnSharpMaskRow(SInt32 y, int t, int width) {
    const PixWorld& src = *fSource;
    const PixWorld& dst = *fDest;
    const EnginePixel* s = Row(src, y);
    EnginePixel* d = Row(dst, y);
    if (fNumActiveChoosers == 0) {
#if defined(ZKT_SHARPEN_THRESHOLD_AVX2)
        // Both steps in one pass over the line where the factor allows.
        const long k = pixelapply::SharpenFactor(fMix);
        // The combined routine is used only for factors from 0 to 768 and on a processor that has
        // the instructions; other cases take the two steps below. Holding t at 0 or more matches
        // what ThresholdPixelLine does itself.
        if (k >= 0 && k <= 3 * 256 && ProcessorHasAvx2()) {
            sharpenavx2::SharpenThresholdLine(s, d, fWidth, SInt32(k), std::max(t, 0));
            return;
        }
#endif
        ApplyPixelLine(s, d, fWidth, fMix, ePixelApplyReverseSubtract);
        ThresholdPixelLine(s, d, width, t, kFull);
        return;
    }
    // Amount and threshold are scaled independently: an option naming just one of them leaves the
    // other at its even value across the row.
    if (fChoosersScaleAmount)
        UnSharpMaskLinePixelChoosers(s, d, y);
    else
        ApplyPixelLine(s, d, fWidth, fMix, ePixelApplyReverseSubtract);
    // Both stay null unless the option scales the threshold, and that leads to the plain threshold
    // at the end.
    const SInt32* m1 = nullptr;
    const SInt32* m2 = nullptr;
    if (fChoosersScaleThreshold) {
        if (fNumActiveChoosers == 1) {
            m1 = MapLine(fActiveChooser, y);
        } else {
            m1 = MapLine(0, y);
            m2 = MapLine(1, y);
        }
    }
    // With two active choosers both maps are needed; if either is missing, the row gets the same
    // threshold throughout.
    if (m1 && fNumActiveChoosers == 1)
        ThresholdPixelLineByMap(s, d, width, t, m1);
    else if (m1 && m2)
        ThresholdPixelLineByTwoMaps(s, d, width, t, m1, m2);
    else
        ThresholdPixelLine(s, d, width, t, kFull);
}

ZKT_END_NAMESPACE
