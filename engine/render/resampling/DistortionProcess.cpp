/*
 * Draws a destination image by finding, for the pixels inside a map's line spans, where in the
 * source they come from. Process first changes the map in place, with passes for pinning, the pin
 * map and the choosers, and only then runs bands of destination lines. A band calls DrawLines with
 * its own resampler and weight line, while the map, images, light map and filter settings are
 * shared. The constructors keep plain pointers to the caller's objects, so these must outlive
 * Process.
 */
#include "DistortionProcess.h"

#include "DistortionFilterResample.h"
#include "LightMap.h"
#include "image/ChannelProcessMap.h"
#include "image/FilterUtil.h"
#include "image/PixelApply.h"
#include "render/chooser/PixelChooser.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

DistortionProcess::DistortionProcess(Host* host, const PixWorld& dest, const PixWorld& src,
                                     FixedDistortionMap* map, FilterUtil* filterUtil, bool resample,
                                     PinMode pinMode, EnginePixel lightColour, LightMap* lightMap,
                                     PixelApplyMode applyMode, long ambient, bool distort,
                                     PixelChooser** choosers, long chooserCount, float pinFraction,
                                     ProcessMap* pinMap, bool alphaOnly)
    : FilterProcess(host, dest, src), fMap(map), fFilterUtil(filterUtil), fResample(resample),
      fPinMode(pinMode), fPinFraction(pinFraction), fUseLightMap(true), fDistort(distort),
      fLightColour(lightColour), fLightMap(lightMap), fApplyMode(applyMode), fAmbient(ambient),
      fPinMap(pinMap), fAlphaOnly(alphaOnly) {
    SetChoosers(choosers, chooserCount);
}

DistortionProcess::DistortionProcess(Host* host, const PixWorld& dest, const PixWorld& src,
                                     FixedDistortionMap* map, FilterUtil* filterUtil, bool resample,
                                     PinMode pinMode, PixelChooser** choosers, long chooserCount,
                                     float pinFraction, ProcessMap* pinMap, bool alphaOnly)
    : FilterProcess(host, dest, src), fMap(map), fFilterUtil(filterUtil), fResample(resample),
      fPinMode(pinMode), fPinFraction(pinFraction), fUseLightMap(false), fDistort(true),
      fLightColour(EnginePixel::Black), fLightMap(nullptr), fApplyMode(PixelApplyMode(0)),
      fAmbient(256), fPinMap(pinMap), fAlphaOnly(alphaOnly) {
    SetChoosers(choosers, chooserCount);
}

// Hands on the address of its own parameter as a one-entry array. That works only because
// SetChoosers copies the pointers out before the constructor returns.
DistortionProcess::DistortionProcess(Host* host, const PixWorld& dest, const PixWorld& src,
                                     FixedDistortionMap* map, FilterUtil* filterUtil, bool resample,
                                     PinMode pinMode, PixelChooser* chooser, float pinFraction,
                                     ProcessMap* pinMap, bool alphaOnly)
    : DistortionProcess(host, dest, src, map, filterUtil, resample, pinMode, &chooser,
                        chooser ? 1 : 0, pinFraction, pinMap, alphaOnly) {}

// Runs in the constructor bodies because it reads fMap and fFilterUtil, which the initialisers
// must have set. A null array counts as no choosers, and a count of 12 is cut to the 10 slots.
void DistortionProcess::SetChoosers(PixelChooser** choosers, long count) {
    fChooserCount = choosers ? std::clamp(count, 0L, long(kMaxChoosers)) : 0;
    for (long i = 0; i < fChooserCount; ++i)
        fChoosers[i] = choosers[i];
    if (fMap) {
        fMapWidth = fMap->MapWidth();
        fMapHeight = fMap->MapHeight();
    }
    fFieldRendering = fFilterUtil && fFilterUtil->GetFieldRendering() != 0;
}

namespace {

// The chooser's own map row, clamped to the map and repeated at its right
// end so every map column has a blend.
void CopyChooserMapRow(PixelChooser& chooser, long row, SInt32* out, long count) {
    const ChannelProcessMap* map = chooser.GetMap();
    const long height = map ? map->Height() : chooser.GetHeight();
    const long width = map ? map->Width() : chooser.GetWidth();
    // The inner max keeps the clamp's upper bound at 0 or more when the height is 0.
    const SInt32* line = chooser.GetMapLine(std::clamp(row, 0L, std::max(height - 1, 0L)));
    for (long c = 0; c < count; ++c)
        out[c] = line && width > 0 ? line[std::min(c, width - 1)] : PixelChooser::kFullyChosen;
}

} // namespace

// Applies the choosers in turn, so a later one works on points an earlier one has already changed.
// Buffer a holds the blends of line j and b those of line j + 1.
void DistortionProcess::ApplyChoosers() {
    const long width = fMapWidth, height = fMapHeight;
    for (long i = 0; i < fChooserCount; ++i) {
        PixelChooser* chooser = fChoosers[i];
        if (!chooser || chooser->GetChooseAll())
            continue;
        const bool ownMap = chooser->GetNeedsProcessMap();
        if (ownMap)
            chooser->MakePixelChooserMap(true, nullptr);
        // The chooser writes up to its width + 1; the map reads map width.
        const size_t room = size_t(std::max<long>(width, chooser->GetWidth()) + 2);
        std::vector<SInt32> a(room, 0), b(room, 0);
        const long lastChooserLine = std::max(chooser->GetHeight() - 1L, 0L);
        // Lines below the chooser reuse its last line. With a chooser 100 wide, columns 101 and up
        // take the value of column 99.
        auto blendsOf = [&](long line, SInt32* out) {
            chooser->MakeLineBlends(std::min(line, lastChooserLine), out, true);
            // Map columns past the chooser's repeat its last blend.
            for (long c = chooser->GetWidth() + 1; c < width; ++c)
                out[c] = out[std::max(chooser->GetWidth() - 1L, 0L)];
        };
        for (long j = 0; j < height; ++j) {
            if (ownMap) {
                CopyChooserMapRow(*chooser, j, a.data(), width);
                CopyChooserMapRow(*chooser, j + 1 < height ? j + 1 : j, b.data(), width);
                fMap->ApplyPixelChooser(j, a.data(), b.data(), chooser);
            } else {
                if (j == 0)
                    blendsOf(0, a.data());
                if (j < height - 2) {
                    blendsOf(j + 1, b.data());
                    fMap->ApplyPixelChooser(j, a.data(), b.data(), chooser);
                } else if (fDistort) {
                    fMap->ApplyPixelChooser(j, a.data(), a.data(), chooser);
                }
            }
            // Weakens the light by the same blends as the points, so this must come before the
            // swap, while a still belongs to line j.
            if (fUseLightMap && fLightMap && j < height - 1 && j < fLightMap->Height() &&
                fMap->GetLineUsed(j)) {
                if (ownMap)
                    CopyChooserMapRow(*chooser, j, a.data(), width);
                fLightMap->ApplyPixelChooser(j, a.data(), fMap->GetLineStart(j),
                                             std::min<long>(fMap->GetLineEnd(j), width));
            }
            // Line j + 1's blends become the current ones for the next turn, so each line is
            // computed once per chooser.
            if (!ownMap && j < height - 2)
                std::swap(a, b);
        }
    }
}

void DistortionProcess::Process() {
    if (!fMap || !fDestPixWorld || !fSrcPixWorld || !fValid)
        return;
    const PixWorld& dest = *fDestPixWorld;
    DistortionEdgePin pin(fPinMode, dest.Height(), dest.Width(), fPinFraction);
    if (fPinMode != kPinNone && fDistort)
        fMap->Pin(fPinMode, pin, fLightMap, GetHost());
    else
        fMap->CorrectFields();
    if (fPinMap)
        for (long line = 0; line < fMapHeight; ++line)
            fMap->ApplyPinMap(line, fPinMap);
    ApplyChoosers();

    // With a queue the bands, the calling thread's too, take short runs of
    // lines in turn: the distorted region costs more than the rest, so whole
    // bands cut in advance would end unevenly.
    BankQueue* queue = BandQueue();
    // Replaces the constructor's cut of at most 16 bands. The band count must be read after this
    // call, since the resamplers and weights below are sized from it.
    if (queue != nullptr)
        LineGroupSetup(dest.Height(), kMaxSequences, 0);
    // One resampler and one light-weight line per band: both carry state.
    const SInt32 bands = GetNumSequences();
    std::vector<std::unique_ptr<DistortionFilterResample>> resamplers;
    std::vector<long> weights;
    // Everything the bands need is allocated here on the calling thread. If memory runs out, the
    // alert is posted and no line is drawn, though the map has already been changed.
    try {
        for (SInt32 i = 0; i < bands; ++i)
            resamplers.push_back(std::make_unique<DistortionFilterResample>(
                GetHost(), *fSrcPixWorld, fDestPixWorld, fMap, fAlphaOnly, false));
        weights.assign(size_t(bands) * size_t(dest.Width() + 1), 0);
    } catch (const std::bad_alloc&) {
        PostMemoryAlert();
        return;
    }
    // One block serves all bands: at a width of 100 the stride is 101, so band 2's weights begin
    // at entry 202.
    const size_t stride = size_t(dest.Width() + 1);
    const BandsOutcome outcome =
        RunBandsInRuns(queue, kAbortPollLines, kRunLines,
                       [&](SInt32 band, SInt32 first, SInt32 last) {
                           // Checked once per run of lines, so cancelling the map skips the runs
                           // still to come, while lines already drawn stay as they are.
                           if (!fMap->IsCanceled())
                               DrawLines(*resamplers[size_t(band)],
                                         weights.data() + size_t(band) * stride, first, last);
                       });
    // Marks the map itself, so its other users can tell that the rendering was stopped.
    if (outcome.aborted)
        fMap->Cancel();
}

void DistortionProcess::DrawLines(DistortionFilterResample& resampler, long* weights, SInt32 first,
                                  SInt32 last) const {
    const PixWorld& dest = *fDestPixWorld;
    const PixWorld& src = *fSrcPixWorld;
    const long width = dest.Width();
    const bool applyLight = fUseLightMap && !fAlphaOnly && fLightMap && fLightMap->IsValid();
    // Without a filter util the quality is none, which keeps the null pointer out of the bilinear
    // and nearest branches below.
    const FilterQuality quality = fFilterUtil ? fFilterUtil->GetQuality() : kFilterQualityNone;
    auto copySource = [&](long r, long from, long to) {
        // The source line at the destination's place, as far as both reach.
        if (r >= src.Height())
            return;
        // With a destination 200 wide and a source 150 wide, columns 0 to 149 are copied and the
        // rest keep their content.
        to = std::min({to, width, long(src.Width())});
        if (from < to)
            std::memcpy(dest.LineStart(SInt32(r)) + from, src.LineStart(SInt32(r)) + from,
                        size_t(to - from) * sizeof(EnginePixel));
    };
    for (long r = first; r <= last; ++r) {
        EnginePixel* out = dest.LineStart(SInt32(r));
        // Line r + 1 bounds the span too; a map without it draws nothing here.
        const bool haveNext = r + 1 < fMapHeight;
        // Resampling needs line r + 1 in use as well as line r; the point-sampled modes need only
        // line r.
        const bool drawn = r < fMapHeight && fMap->GetLineUsed(r) &&
                           (!fResample || (haveNext && fMap->GetLineUsed(r + 1)));
        long start = 0, end = -1;
        // The span is what both lines cover. Line r at 10 to 90 and line r + 1 at 20 to 100, with
        // a destination 80 wide, give 20 to 80. Resampling also gives up the map's last column, so
        // a map 81 points wide still reaches 80.
        if (drawn && haveNext) {
            start = std::max(fMap->GetLineStart(r), fMap->GetLineStart(r + 1));
            end = std::min(fMap->GetLineEnd(r), fMap->GetLineEnd(r + 1));
            start = std::max(start, 0L);
            // Spans are in map points; points beyond the destination draw nothing.
            end = std::min({end, width, long(fMapWidth) - (fResample ? 1L : 0L)});
        }
        // An empty span with end equal to start goes on below, where the two side copies fill the
        // line. An ambient of 256, which the unlit constructors pass, leaves the copied line as it
        // is.
        if (!drawn || !haveNext || end < start) {
            if (fUnusedCopySource) {
                copySource(r, 0, width);
                if (fAmbient != 256)
                    MixAmbientLight(out, width, fAmbient);
            }
            continue;
        }
        if (fUnusedCopySource)
            copySource(r, 0, start);
        if (fDistort) {
            if (fResample) {
                resampler.ResampleLine(unsigned(r), unsigned(start), unsigned(end));
            } else if (quality == kFilterQualityBilinear) {
                for (long c = start; c < end; ++c)
                    fFilterUtil->LinearInterp(*fMap->MapPoint(r, c), out + c);
            } else if (quality == kFilterQualityNearest) {
                // For alpha only, the colour comes from the source at this same place and just the
                // alpha from the distorted position. Beyond the source's edges the whole sample is
                // stored.
                for (long c = start; c < end; ++c) {
                    EnginePixel p;
                    fFilterUtil->NearestNeighbor(*fMap->MapPoint(r, c), &p);
                    if (fAlphaOnly && r < src.Height() && c < src.Width()) {
                        out[c] = src.LineStart(SInt32(r))[c];
                        out[c].alpha = p.alpha;
                    } else {
                        out[c] = p;
                    }
                }
            } else if (fUnusedCopySource) {
                copySource(r, start, end);
            }
        } else if (fUnusedCopySource) {
            copySource(r, start, end);
        }
        if (fUnusedCopySource)
            copySource(r, end, width);
        // Weights are indexed from the span's start. For a span of 20 to 80 and a light map 60
        // wide, entries 0 to 39 come from the map and 40 to 59 are zeroed, as the buffer still
        // holds an earlier line's values.
        if (applyLight && r < fLightMap->Height()) {
            const SInt32* light = fLightMap->LineStart(r);
            const long lightEnd = std::min(end, long(fLightMap->Width()));
            for (long c = start; c < lightEnd; ++c)
                weights[c - start] = light[c];
            for (long c = std::max(lightEnd, start); c < end; ++c)
                weights[c - start] = 0;
            ApplyPixelLineAmbient(out + start, fLightColour, end - start, weights, fApplyMode,
                                  fAmbient);
            // The span already received the ambient level in the call above, so only the pixels to
            // its left and right are mixed here.
            if (fAmbient != 256) {
                MixAmbientLight(out, start, fAmbient);
                MixAmbientLight(out + end, width - end, fAmbient);
            }
        }
    }
}

ZKT_END_NAMESPACE
