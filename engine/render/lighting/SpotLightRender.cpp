// The spot light's drivers and line rendering: a row of levels becomes a
// row of the destination through the apply kernels.
#include "SpotLight.h"
#include "SpotLightApply.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixelRuns.h"
#include "image/ProcessMap.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kPollRows = 64;

bool Aborted(Host* host) {
    return host != nullptr && host->ProgressReport(0, 0);
}

// Rows and columns present in both images and in the light's tables.
SInt32 Rows(const PixWorld* source, const PixWorld* dest, SInt32 height) {
    // A missing image counts as zero rows, so the callers' row loops have nothing to run over.
    if (source == nullptr || dest == nullptr)
        return 0;
    return std::max<SInt32>(0, std::min({height, source->Height(), dest->Height()}));
}
SInt32 Columns(const PixWorld* source, const PixWorld* dest, SInt32 width) {
    if (source == nullptr || dest == nullptr)
        return 0;
    return std::max<SInt32>(0, std::min({width, source->Width(), dest->Width()}));
}

// A row's lit span within [0, width): false when nothing of it is left.
bool Span(bool lit, SInt32 left, SInt32 right, SInt32 width, SInt32& l, SInt32& r) {
    // l and r are written even when the result is false, so check it before using them. At width
    // 640, a span of -5 to 700 becomes 0 to 640, while 640 to 640 is rejected although its row is
    // marked lit.
    l = std::max<SInt32>(left, 0);
    r = std::min(right, width);
    return lit && l < r;
}

// An image row holding at least columns [0, end) of the frame row, or null.
const EnginePixel* RowOf(const PixWorld* w, SInt32 row, SInt32 end) {
    // A row too short for end counts as missing, so callers take their fallback instead of reading
    // past its last pixel.
    if (w == nullptr || row < 0 || row >= w->Height() || w->Width() < end)
        return nullptr;
    return w->LineStart(row);
}

} // namespace

// Returns true when the host aborted, false when the picture or the edges-only view is complete.
// An abort while the edges are computed ends the render before any row is drawn.
bool SpotLight::Render() {
    if (GetEdgeIntensity() != 0 && GetEdgesMap() != nullptr) {
        if (ComputeEdgesMap(GetHost()))
            return true;
        if (fViewEdgesOnly) {
            GetEdgesMap()->TranslateProcessMapTo(*fDest, TruncToSInt32(GetEdgeIntensity()), false);
            return false;
        }
    } else if (fViewEdgesOnly) {
        // An edges-only view with no edges to show is plain black, not the source.
        fDest->Fill(EnginePixel::Black);
        return false;
    }
    const SInt32 rows = Rows(fSource, fDest, fHeight);
    // Aborts are asked as a row-by-row render asks them: before every
    // kPollRows-th row and after each row.
    const auto stop = [&](SInt32 row) {
        // The argument is the row about to start, so the question after row n is asked as row n +
        // 1 comes up: rows 0 and 1 ask once, row 64 asks twice unless the first answer already
        // stops.
        if (row > 0 && Aborted(GetHost()))
            return true;
        return row % kPollRows == 0 && Aborted(GetHost());
    };
    // Each thread draws its rows through buffers of its own: a row writes
    // every value of its lit span before reading it. This thread's are made
    // once, for the rows it takes one at a time without a queue.
    const std::thread::id caller = std::this_thread::get_id();
    std::optional<OwnedRowBuffers> callerBuffers;
    if (StoppableBands(GetHost(), rows, stop, [&](SInt32 first, SInt32 last) {
            OwnedRowBuffers own;
            const OwnedRowBuffers* owned = &own;
            if (std::this_thread::get_id() == caller) {
                // This thread may be handed several bands: the first fills callerBuffers, later
                // ones reuse it, and own stays empty. Any other thread allocates per band, and own
                // frees those buffers when the band ends.
                if (!callerBuffers)
                    callerBuffers.emplace(MakeRowBuffers());
                owned = &*callerBuffers;
            } else {
                own = MakeRowBuffers();
            }
            const RowBuffers buffers = owned->Pointers();
            for (SInt32 row = first; row <= last; ++row)
                RenderLine(row, buffers);
        }))
        return true;
    // stop is asked only ahead of a row, so the question after the last row has to be put here.
    return rows > 0 && Aborted(GetHost());
}

// The member buffers are only tested here, not lent out: whether one exists decides whether the
// thread gets its own of that kind. A null levels pointer makes RenderLine compute no light, and
// the line drawers then treat the row as unlit.
SpotLight::OwnedRowBuffers SpotLight::MakeRowBuffers() const {
    OwnedRowBuffers b;
    const size_t width = size_t(std::max<SInt32>(fWidth, 0));
    // No levels buffer, nothing set up to draw with: the rows stay unlit.
    if (fLevelBuffer == nullptr)
        return b;
    b.levels.reset(new UInt32[width]());
    if (GetIndependentEdgeLight() && GetEdgeLightBuffer() != nullptr &&
        GetLightColorBuffer() != nullptr) {
        b.edgeLevels.reset(new UInt32[width]());
        b.edgeColors.reset(new Pix32[width]);
        std::fill_n(b.edgeColors.get(), width, Pix32(255, 255, 255, 255));
    }
    if (fGelLineBuffer != nullptr)
        b.gelLine.reset(new EnginePixel[width]);
    return b;
}

bool SpotLight::RenderFromProcessMap() {
    if (fLightMap == nullptr)
        return false;
    const SInt32 rows = std::min(Rows(fSource, fDest, fHeight), fLightMap->Height());
    // A gel made line by line shares one buffer: those rows stay in order.
    const bool sharedGelLine = fUseGeneralPath && fGelColored && fGelMode == kLightGelGel &&
                               fGelQuality != kFilterQualityNone && !fDeferredSetup &&
                               fGelLineBuffer != nullptr;
    // The condition above mirrors the tests by which RenderLineGeneral reaches MakeGelLine, and
    // the two must change together: if a row that makes its gel line got into the bands, several
    // threads would write fGelLineBuffer at once.
    if (sharedGelLine) {
        for (SInt32 row = 0; row < rows; ++row) {
            if (row % kPollRows == 0 && Aborted(GetHost()))
                return true;
            RenderLineFromProcessMap(row);
            if (Aborted(GetHost()))
                return true;
        }
        return false;
    }
    // Every row reads only its own map row and source row. The host is
    // asked as the row-by-row road asks it: after each row, and again
    // before every kPollRows-th.
    const auto stop = [&](SInt32 row) {
        return (row > 0 && Aborted(GetHost())) || (row % kPollRows == 0 && Aborted(GetHost()));
    };
    if (StoppableBands(GetHost(), rows, stop, [&](SInt32 first, SInt32 last) {
            for (SInt32 row = first; row <= last; ++row)
                RenderLineFromProcessMap(row);
        }))
        return true;
    return rows > 0 && Aborted(GetHost());
}

void SpotLight::RenderProcessMap(ProcessMap* map) {
    fLevelsForProcessMap = true;
    // The levels are written in place: a map narrower than the frame would
    // be overrun, so it is left alone.
    if (map == nullptr || map->Width() < fWidth)
        return;
    const SInt32 rows = std::min(fHeight, map->Height());
    // Each row is written into its own map row: the rows run in bands, the
    // aborts asked before every kPollRows-th row in the row-by-row order.
    const auto stop = [&](SInt32 row) { return row % kPollRows == 0 && Aborted(GetHost()); };
    // The result is dropped since this method returns nothing; after an abort, rows not reached
    // keep what the map held.
    StoppableBands(GetHost(), rows, stop, [&](SInt32 first, SInt32 last) {
        for (SInt32 row = first; row <= last; ++row) {
            SInt32 left, right;
            if (Span(lineLit[size_t(row)], lineLeft[size_t(row)], lineRight[size_t(row)], fWidth,
                     left, right)) {
                // Levels go straight into the map, then ambient is laid on both sides, out to the
                // map's own width. For a 640 column frame, a 700 column map and a span of 100 to
                // 300, columns 0 to 99 and 300 to 699 get fAmbientLevel.
                MakeLightValues(row, reinterpret_cast<UInt32*>(map->MapLineStart(row)), nullptr);
                map->SetLine(fAmbientLevel, row, 0, left);
                map->SetLine(fAmbientLevel, row, right, map->Width());
            } else {
                map->SetLine(fAmbientLevel, row);
            }
        }
    });
}

void SpotLight::RenderLine(SInt32 row, const RowBuffers& buffers) {
    UInt32* levels = buffers.levels;
    UInt32* edgeLevels = nullptr;
    Pix32* edgeColors = nullptr;
    if (GetIndependentEdgeLight()) {
        edgeLevels = buffers.edgeLevels;
        edgeColors = buffers.edgeColors;
    }
    const size_t r = size_t(row);
    const EnginePixel* colors = nullptr;
#if ZKT_IS_16BIT
    // The edge light mixes its colours in 8 bits.
    std::unique_ptr<EnginePixel[]> wide;
#endif
    // An unlit row skips this, so the buffer may still hold an earlier row's levels; the line
    // drawers check lineLit before they read any.
    if (lineLit[r] && levels != nullptr) {
        MakeLightValues(row, levels, edgeLevels);
        if (fGelMode == kLightGelLumaMatte)
            MatteLightValues(row, levels, edgeLevels);
        SInt32 left, right;
        // lineLit was tested above, hence the literal true: the call only clips the span and turns
        // down an empty one.
        if (edgeLevels != nullptr && edgeColors != nullptr &&
            Span(true, lineLeft[r], lineRight[r], fWidth, left, right)) {
            MixLight(levels, Pix32(fLightColor), edgeLevels, edgeColors, left, right);
#if ZKT_IS_16BIT
            // Allocated at full width so that an index is still a frame column, though only the
            // lit span is converted. It is declared outside this block because colors points into
            // it until the row is drawn.
            wide = std::make_unique<EnginePixel[]>(size_t(fWidth));
            for (SInt32 x = left; x < right; ++x)
                wide[size_t(x)] = EnginePixel(edgeColors[x]);
            colors = wide.get();
#else
            colors = edgeColors;
#endif
        }
    }
    // Only the general drawer takes colors, so the mixed edge colours reach the picture on that
    // path alone.
    if (fUseGeneralPath)
        RenderLineGeneral(row, levels, colors, buffers.gelLine);
    else
        RenderLineDefault(row, levels);
}

void SpotLight::RenderLineFromProcessMap(SInt32 row) {
    if (fLightMap == nullptr || row < 0 || row >= fLightMap->Height())
        return;
    // The map's values are the levels as they stand.
    UInt32* levels = reinterpret_cast<UInt32*>(fLightMap->MapLineStart(row));
    // A stored map brings no edge colours, so colors is null. This shorter overload lends out the
    // shared fGelLineBuffer, which is why RenderFromProcessMap sometimes keeps its rows in order
    // on one thread.
    if (fUseGeneralPath)
        RenderLineGeneral(row, levels, nullptr);
    else
        RenderLineDefault(row, levels);
}

void SpotLight::RenderLineDefault(SInt32 row, UInt32* levels) {
    const SInt32 width = Columns(fSource, fDest, fWidth);
    if (row < 0 || row >= Rows(fSource, fDest, fHeight) || width == 0)
        return;
    const EnginePixel* src = fSource->LineStart(row);
    EnginePixel* dst = fDest->LineStart(row);
    const size_t r = size_t(row);
    SInt32 left, right;
    // Without light the row is transparent for alpha output and otherwise the source unchanged.
    // Null levels count as unlit too, which covers rows drawn without buffers.
    if (!Span(lineLit[r], lineLeft[r], lineRight[r], width, left, right) || levels == nullptr) {
        if (fAlphaOutput)
            FillPixels(dst, EnginePixel::Transparent, width);
        else
            CopyPixels(src, dst, width);
        return;
    }
    // The kernel below is given only left to right, so the rest of the row is written here: a span
    // of 100 to 300 in 640 columns leaves 100 pixels on one side and 340 on the other.
    if (fAlphaOutput) {
        FillPixels(dst, EnginePixel::Transparent, left);
        FillPixels(dst + right, EnginePixel::Transparent, width - right);
    } else {
        CopyPixels(src, dst, left);
        CopyPixels(src + right, dst + right, width - right);
    }
    SpotLightApply(fLightColor, fApplyMix, fAmbientArray)
        .ApplyRunDefault(fApplyMode, src + left, src + right, dst + left, levels + left);
    // The levels serve a second time, as weights on the alpha of the pixels just written, so this
    // has to follow the kernel.
    if (fAlphaOutput)
        ScaleAlphaByWeights(dst + left, levels + left, right - left);
}

void SpotLight::RenderLineGeneral(SInt32 row, UInt32* levels, const EnginePixel* colors) {
    RenderLineGeneral(row, levels, colors, fGelLineBuffer.get());
}

void SpotLight::RenderLineGeneral(SInt32 row, UInt32* levels, const EnginePixel* colors,
                                  EnginePixel* gelLine) {
    const SInt32 width = Columns(fSource, fDest, fWidth);
    if (row < 0 || row >= Rows(fSource, fDest, fHeight) || width == 0)
        return;
    const EnginePixel* src = fSource->LineStart(row);
    EnginePixel* dst = fDest->LineStart(row);
    const size_t r = size_t(row);
    SInt32 left, right;
    const bool lit =
        Span(lineLit[r], lineLeft[r], lineRight[r], width, left, right) && levels != nullptr;
    if (!lit) {
        left = 0;
        right = width;
    }
    // Draws the pixels the cone does not reach. For alpha output they are transparent, except
    // beside a lit span with no ambient outside the cone, where the source's colour is kept and
    // its alpha cleared.
    auto outside = [&](SInt32 from, SInt32 to) {
        const SInt32 n = to - from;
        if (fAlphaOutput) {
            if (!lit || fAmbientOutsideCone)
                FillPixels(dst + from, EnginePixel::Transparent, n);
            else
                CopyPixelsClearAlpha(src + from, dst + from, n);
        } else if (fAmbientOutsideCone) {
            // At ambient 0 the colour would scale to black anyway, so only the alpha is carried
            // over. CopyAlphaOverBlack takes the destination first, unlike the copy calls around
            // it.
            if (fAmbientLevel != 0)
                ScaleColorPixels(src + from, dst + from, n, fAmbientLevel);
            else
                CopyAlphaOverBlack(dst + from, src + from, n);
        } else {
            CopyPixels(src + from, dst + from, n);
        }
    };
    if (!lit) {
        outside(0, width);
        return;
    }
    outside(0, left);
    outside(right, width);

    // The row must hold columns up to right, since it is read from left to right - 1. The null
    // test comes before the shift because a shifted null would no longer read as missing.
    const EnginePixel* second = RowOf(fLightApplyLayer, row, right);
    if (second != nullptr)
        second += left;
    const EnginePixel* lightColors = nullptr;
    // The gel mode decides first: in the matte and gel modes the gel's row is used and the mixed
    // colours in colors are ignored; the other modes use colors, which may itself be null.
    if (fGelColored || colors != nullptr) {
        if (fGelMode == kLightGelMatte) {
            lightColors = RowOf(fGelWorld, row, right);
        } else if (fGelMode == kLightGelGel) {
            // An unfiltered or deferred gel is read from fGelPixMap as it stands. Otherwise the
            // row is made on the spot in gelLine, so that buffer must not be in use by another
            // thread.
            if (fGelQuality == kFilterQualityNone || fDeferredSetup) {
                lightColors = RowOf(fGelPixMap.get(), row, right);
            } else if (gelLine != nullptr) {
                MakeGelLine(gelLine, row);
                lightColors = gelLine;
            }
        } else {
            lightColors = colors;
        }
    }
    // A missing gel row lights with the light's own colour.
    if (lightColors != nullptr) {
        // second was already moved to left, while lightColors still points at column 0 and is
        // moved here, so that all the pointers start on the same frame column.
        if (second != nullptr)
            ApplyLightFromPixelsSecondLayer(second, src + left, src + right, dst + left,
                                            levels + left, lightColors + left);
        else
            ApplyLightFromPixels(src + left, src + right, dst + left, levels + left,
                                 lightColors + left);
    } else if (second != nullptr) {
        ApplyLightColorSecondLayer(second, src + left, src + right, dst + left, levels + left);
    } else {
        ApplyLightColorGeneral(src + left, src + right, dst + left, levels + left);
    }
    if (fAlphaOutput)
        ScaleAlphaByWeights(dst + left, levels + left, right - left);
}

// This helper and the three after it differ in whether they pass a second layer and per-pixel
// light colours. Each builds its own SpotLightApply for the run, so bands share no kernel object.
void SpotLight::ApplyLightColorGeneral(const EnginePixel* first, const EnginePixel* end,
                                       EnginePixel* dst, UInt32* levels) {
    SpotLightApply(fLightColor, fApplyMix, fAmbientArray)
        .ApplyRunGeneral(fApplyMode, first, end, dst, levels);
}

void SpotLight::ApplyLightColorSecondLayer(const EnginePixel* second, const EnginePixel* first,
                                           const EnginePixel* end, EnginePixel* dst,
                                           UInt32* levels) {
    SpotLightApply(fLightColor, fApplyMix, fAmbientArray)
        .ApplyRunSecondLayer(fApplyMode, second, first, end, dst, levels);
}

void SpotLight::ApplyLightFromPixels(const EnginePixel* first, const EnginePixel* end,
                                     EnginePixel* dst, UInt32* levels,
                                     const EnginePixel* lightColors) {
    SpotLightApply(fLightColor, fApplyMix, fAmbientArray)
        .ApplyRunFromPixels(fApplyMode, first, end, dst, levels, lightColors);
}

void SpotLight::ApplyLightFromPixelsSecondLayer(const EnginePixel* second, const EnginePixel* first,
                                                const EnginePixel* end, EnginePixel* dst,
                                                UInt32* levels, const EnginePixel* lightColors) {
    SpotLightApply(fLightColor, fApplyMix, fAmbientArray)
        .ApplyRunFromPixelsSecondLayer(fApplyMode, second, first, end, dst, levels, lightColors);
}

void SpotLight::ApplyLightFromMatte(const EnginePixel* first, const EnginePixel* end,
                                    EnginePixel* dst, UInt32* levels, SInt32 row) {
    if (row < 0 || row >= fHeight)
        return;
    // first, dst and levels already stand at the start of the lit span, so its column is recovered
    // from lineLeft: left 100 and a run of 200 pixels need a matte at least 300 wide. matte and
    // second are whole rows and get left added.
    const SInt32 left = std::max<SInt32>(lineLeft[size_t(row)], 0);
    const SInt32 right = left + SInt32(end - first);
    const EnginePixel* matte = RowOf(fGelWorld, row, right);
    // Without a matte row that reaches far enough, the run is lit with the light's own colour.
    if (matte == nullptr) {
        ApplyLightColorGeneral(first, end, dst, levels);
        return;
    }
    const EnginePixel* second = RowOf(fLightApplyLayer, row, right);
    if (second != nullptr)
        ApplyLightFromPixelsSecondLayer(second + left, first, end, dst, levels, matte + left);
    else
        ApplyLightFromPixels(first, end, dst, levels, matte + left);
}

void SpotLight::AdjustLightForAlpha(EnginePixel& dst, const SInt32& level,
                                    const EnginePixel& src) const {
    // The light's single colour takes the place of the per-pixel colour that the next overload is
    // given.
    SpotLightApply::AdjustLightForAlpha(dst, level, src, fLightColor);
}

void SpotLight::AdjustLightForAlpha(EnginePixel& dst, const SInt32& level, const EnginePixel& src,
                                    const EnginePixel& lightColor) const {
    SpotLightApply::AdjustLightForAlpha(dst, level, src, lightColor);
}

ZKT_END_NAMESPACE
