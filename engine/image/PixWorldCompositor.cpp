/*
 * Composites a source image over a destination, with optional lighting, mask and opacity.
 * PixWorldCompositor::Composite clips the request to one region, cuts its rows into bands and runs
 * an MPComposite on each. A band feeds its rows to CompositeLitPixels, which picks the pixel loop
 * that suits the mask and the light. Bands share the images, the mask and the light, but each
 * writes only its own destination rows.
 */
#include "PixWorldCompositor.h"

#include "FlatLight.h"
#include "PolygonCoverage.h"
#include "jobs/LineGroup.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

using Channel = decltype(EnginePixel::alpha);

// Bands per processor with a queue, each of at least kMinBandRows rows.
constexpr SInt32 kBandsPerProcessor = 3;
constexpr SInt32 kMinBandRows = 4;

// The flags are fixed at compile time, so m and light are used only where their flag is set and
// may be null otherwise.
template <bool kMask, bool kLight>
void LitPixels(EnginePixel* d, const EnginePixel* s, const EnginePixel* m, SInt32 count,
               SInt32 opacity, const FlatLight* light, SInt32 row, SInt32 firstColumn) {
    // Compared unsigned: a negative opacity counts as full.
    const bool partial = UInt32(opacity) < 255;
    for (SInt32 x = 0; x < count; ++x) {
        EnginePixel c = s[x];
        if (kLight)
            light->LightPixel(&c, float(row), float(firstColumn + x));
        // 64 bits hold the product of any 32-bit opacity and a mask alpha. A full mask pixel skips
        // the multiply and shift, so the opacity stays exact.
        SInt64 p = opacity;
        bool scale = partial;
        if (kMask && m[x].alpha != kEngineChannelMax) {
            p = (p * m[x].alpha) >> channelmath::kShift;
            scale = UInt32(p) < 255;
        }
        // Opacity 128 on alpha 200 gives (128 * 200) >> 8 = 100. From 255 up the step is skipped,
        // as 255 on alpha 255 would round down to 254.
        if (scale)
            c.alpha = Channel((UInt32(p) * c.alpha) >> 8);
        CompositePixelOver(d[x], c);
    }
}

// The cut of the compositor's rows.
class CompositorBands : public LineGroup {
public:
    using LineGroup::LineGroup;
    template <class Body> void Run(BankQueue* queue, Body&& body) const {
        RunBands(queue, kNoAbortPolling, body);
    }
};

} // namespace

void CompositeLitPixels(EnginePixel* dst, const EnginePixel* src, const EnginePixel* mask,
                        SInt32 count, SInt32 opacity, const FlatLight* light, SInt32 row,
                        SInt32 firstColumn) {
    if (mask) {
        if (light)
            LitPixels<true, true>(dst, src, mask, count, opacity, light, row, firstColumn);
        else
            LitPixels<true, false>(dst, src, mask, count, opacity, light, row, firstColumn);
    } else if (light) {
        LitPixels<false, true>(dst, src, mask, count, opacity, light, row, firstColumn);
    } else {
        LitPixels<false, false>(dst, src, mask, count, opacity, light, row, firstColumn);
    }
}

void MPComposite::Process() {
    const Band& b = fBand;
    if (b.top >= b.bottom || b.left >= b.right)
        return;
    // A light with no switch set is dropped here, so its rows take the loop without lighting.
    const FlatLight* light = fLight && fLight->AnySwitchSet() ? fLight : nullptr;
    for (SInt32 y = b.top; y < b.bottom; ++y)
        CompositeLitPixels(fDst->PixelPtr(y, b.left),
                           fSrc->PixelPtr(b.srcRow + (y - b.top), b.srcColumn),
                           fMask ? fMask->PixelPtr(y, b.left) : nullptr, b.right - b.left, fOpacity,
                           light, y, b.left);
}

void PixWorldCompositor::Composite(const PixWorld& src, const PixWorld& dst, const PixWorld* mask,
                                   ShortRect srcRect, ShortRect dstRect, float opacity,
                                   const FlatLight* light) const {
    if (!src.Valid() || !dst.Valid() || (mask && !mask->Valid()))
        return;
    MPComposite::Band r;
    r.top = std::max<SInt32>(dstRect.top, 0);
    r.left = std::max<SInt32>(dstRect.left, 0);
    r.bottom = std::min<SInt32>(dstRect.bottom, dst.Height());
    r.right = std::min<SInt32>(dstRect.right, dst.Width());
    // Rows cut off above the destination are skipped in the source too: a dstRect.top of -10 with
    // srcRect.top 0 starts at source row 10.
    r.srcRow = srcRect.top + std::max<SInt32>(0, -dstRect.top);
    r.srcColumn = srcRect.left + std::max<SInt32>(0, -dstRect.left);
    // Only pixels of the source and of the mask are read.
    if (r.srcRow < 0) {
        // Subtracting a negative row moves the top down: srcRow -3 with top 5 becomes srcRow 0
        // with top 8.
        r.top -= r.srcRow;
        r.srcRow = 0;
    }
    if (r.srcColumn < 0) {
        r.left -= r.srcColumn;
        r.srcColumn = 0;
    }
    // This relies on the adjusted top and srcRow. Of srcRect only the top-left corner counts; the
    // extent comes from dstRect and the image sizes.
    r.bottom = std::min(r.bottom, r.top + src.Height() - r.srcRow);
    r.right = std::min(r.right, r.left + src.Width() - r.srcColumn);
    if (mask) {
        r.bottom = std::min(r.bottom, mask->Height());
        r.right = std::min(r.right, mask->Width());
    }
    if (r.top >= r.bottom || r.left >= r.right)
        return;
    const SInt32 weight = pixdetail::TruncToInt32(opacity);

    BankQueue* queue = GetHost() != nullptr ? GetBankQueue() : nullptr;
    // With 8 processors, 40 rows make min(24, 10) = 10 bands.
    const SInt32 rows = r.bottom - r.top;
    // Fewer than kMinBandRows rows still make one band.
    const SInt32 bands = queue
                             ? std::max<SInt32>(1, std::min(kBandsPerProcessor * CountProcessors(),
                                                            rows / kMinBandRows))
                             : 1;
    CompositorBands cut(GetHost());
    cut.LineGroupSetup(rows, bands, r.top);
    cut.Run(queue, [&](SInt32, SInt32 first, SInt32 last) {
        // first and last are destination rows, both included, so bottom is last + 1 and the source
        // row moves by the same offset as the top.
        MPComposite::Band band = r;
        band.srcRow = r.srcRow + (first - r.top);
        band.top = first;
        band.bottom = last + 1;
        MPComposite(&dst, &src, band, weight, mask, light).Process();
    });
}

ZKT_END_NAMESPACE
