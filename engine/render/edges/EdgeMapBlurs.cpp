/*
 * Softens an image ahead of an edge search and blurs the strength maps that come out of it. A
 * single map goes through its own map blur for the two pyramid qualities and through a spread blur
 * for the rest. Several maps can share the host's bands: the row passes of all maps run first,
 * into work maps, and the column passes then write back into the maps themselves. Setups that do
 * not suit this are blurred map by map.
 */
#include "EdgeMapBlurs.h"

#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PixWorldRows.h"
#include "image/ProcessMap.h"
#include "image/WorkImage.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "render/chooser/PcParms.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/OneDConvolution.h"
#include "render/filters/SpreadBlur.h"

#include <algorithm>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Without a host there is nobody to ask, so the blur runs to its end.
bool Aborted(Host* host) {
    return host != nullptr && host->ProgressReport(0, 0);
}

} // namespace

std::unique_ptr<PixWorld> PreBlurForEdges(Host* host, const PixWorld& image, const PixWorld& mask,
                                          float radius, bool fieldRendering) {
    // The fast blur writes every pixel of an image of the source's size.
    std::unique_ptr<PixWorld> blurred =
        pixrows::HasEnginePixels(image) && BlurSomePixelsWritesEveryPixel(false)
            ? MakeWorkImageToOverwrite(image.Box())
            : MakeZeroedWorkImageLike(image, host);
    // The blur takes its amount in steps of 1/128 of the radius, cut toward zero: a radius of 2.5
    // gives 320, and one below 1/128 gives 0.
    const long amount = TruncToSInt32(radius * 128.0f);
    BlurSomePixels(host, image, *blurred, mask, amount, amount, PcParms(), 0.0f, fieldRendering,
                   eBlurAllChannels, eAlphaWeighted, false, false);
    return blurred;
}

// The caller owns the returned blur; both callers put it in a unique_ptr at once.
SpreadBlur* NewEdgeMapSpreadBlur(Host* host, float radius, BlurQuality quality,
                                 const PixWorld& source, const PixWorld& destination,
                                 const ShortRect& rect) {
    return new SpreadBlur(host, source, destination, radius, radius, rect, quality, 0.0f,
                          eWeightedSumOrdinary, BlurPixelChooserOption(0), nullptr, nullptr,
                          nullptr, eAlphaWeighted);
}

bool PostBlurEdgeMap(Host* host, ProcessMap* map, float radius, BlurQuality quality,
                     const PixWorld& source, const PixWorld& destination, const ShortRect& rect,
                     SInt32 maximum) {
    // A radius of 10 becomes one blur of 13.5 here and two of 9.5 for the smoother quality. Widths
    // of successive blurs add as squares, so the two passes reach about 13.4, nearly the same
    // spread.
    if (quality == ePyramid) {
        map->BlurMap(radius * 1.35f, host, false, maximum);
        return Aborted(host);
    }
    if (quality == ePyramidSmoother) {
        for (int pass = 0; pass < 2; ++pass) {
            map->BlurMap(radius * 0.95f, host, false, maximum);
            if (Aborted(host))
                return true;
        }
        return false;
    }
    const std::unique_ptr<SpreadBlur> blur(
        NewEdgeMapSpreadBlur(host, radius, quality, source, destination, rect));
    return blur->RenderProcessMap(map, 16);
}

bool PostBlurEdgeMaps(Host* host, ProcessMap* const* maps, const float* radii, int count,
                      BlurQuality quality, const PixWorld& source, const PixWorld& destination,
                      const ShortRect& rect, SInt32 maximum) {
    // Stops at the first map that reports true, leaving the later ones unblurred. The radius is
    // tested first, so a map whose radius is 0 is not touched.
    auto oneByOne = [&] {
        for (int i = 0; i < count; ++i)
            if (radii[i] != 0 && PostBlurEdgeMap(host, maps[i], radii[i], quality, source,
                                                 destination, rect, maximum))
                return true;
        return false;
    };
    const bool queued = host != nullptr && host->GetBankQueue() != nullptr;
    if (quality == ePyramid || quality == ePyramidSmoother || !queued ||
        gLensFlareTestParms[0] == 1)
        return oneByOne();
    // Each blur as its map's in place: rows into a work map, columns back.
    struct Blur {
        ProcessMap* map;
        std::unique_ptr<SpreadBlur> blur;
        // Both passes are taken from blur and must not outlive it. Moving the unique_ptr as the
        // vector grows leaves the SpreadBlur where it is, so these pointers stay good.
        SteppedConvolution* rows;
        SteppedConvolution* columns;
        std::unique_ptr<ProcessMap> work;
        // The first line is included and the end is not.
        SInt32 rowFirst, rowEnd, columnFirst, columnEnd;
    };
    std::vector<Blur> blurs;
    // This loop builds and inspects the blurs without writing to a map, so falling back to
    // oneByOne from the middle of it starts from unblurred maps.
    for (int i = 0; i < count; ++i) {
        if (radii[i] == 0)
            continue;
        ProcessMap* map = maps[i];
        std::unique_ptr<SpreadBlur> blur(
            NewEdgeMapSpreadBlur(host, radii[i], quality, source, destination, rect));
        auto* rows = const_cast<SteppedConvolution*>(blur->RowPass());
        auto* columns = const_cast<SteppedConvolution*>(blur->ColumnPass());
        // Blurs with one pass, a curve, a chooser or lines reaching out of
        // the maps go their own way.
        if (map == nullptr || rows == nullptr || columns == nullptr || rows->CurvePresent() ||
            blur->ChooserMapInForce() || blur->RowArea().top < 0 || blur->RowArea().left < 0 ||
            blur->ColumnArea().top < 0 || blur->ColumnArea().left < 0 || rows->StepCount() == 0)
            return oneByOne();
        blurs.push_back(Blur{map, std::move(blur), rows, columns, nullptr, 0, 0, 0, 0});
    }
    if (blurs.empty())
        return false;
    const bool several = CountProcessors() > 1;
    const bool fields = host->GetFieldRendering();
    for (Blur& b : blurs) {
        const ProcessMap& map = *b.map;
        b.rows->PrepareMapPass(map, 0, 16, false, several, &b.rowFirst, &b.rowEnd);
        // A row pass over every line writes the whole work map.
        const ShortRect& area = b.rows->Area();
        const bool whole = b.rowFirst == 0 && b.rowEnd >= map.Height() && area.left == 0 &&
                           area.right >= map.Width();
        b.work = whole ? std::make_unique<ProcessMap>(map.Height(), map.Width(), fields, true,
                                                      kProcessMapChannel, ProcessMap::ToOverwrite{})
                       : std::make_unique<ProcessMap>(map.Height(), map.Width(), fields, true,
                                                      kProcessMapChannel, host);
        // The columns are prepared on the work map, which they will read, so it has to exist by
        // now.
        b.columns->PrepareMapPass(*b.work, 0, 16, true, several, &b.columnFirst, &b.columnEnd);
    }
    // Lines go kLaneBlock at a time, as the passes take them.
    constexpr SInt32 kBlock = SteppedConvolution::kLaneBlock;
    auto pass = [&](bool columns, SInt32 lines) {
        QueuedBands(host, (lines + kBlock - 1) / kBlock, [&](SInt32 first, SInt32 last) {
            for (Blur& b : blurs) {
                const SInt32 from = std::max(first * kBlock, columns ? b.columnFirst : b.rowFirst);
                const SInt32 to =
                    std::min((last + 1) * kBlock, columns ? b.columnEnd : b.rowEnd) - 1;
                if (from > to)
                    continue;
                if (columns)
                    b.columns->MapPassLines(*b.work, *b.map, true, from, to);
                else
                    b.rows->MapPassLines(*b.map, *b.work, false, from, to);
            }
        });
    };
    SInt32 height = 0, width = 0;
    for (const Blur& b : blurs) {
        height = std::max(height, b.rowEnd);
        width = std::max(width, b.columnEnd);
    }
    // The row pass has to be complete for every map before the columns start, because a column
    // reads across the rows of the work map. An abort between the two leaves the maps as they
    // were, as only work maps have been written.
    pass(false, height);
    if (Aborted(host))
        return true;
    pass(true, width);
    return Aborted(host);
}

ZKT_END_NAMESPACE
