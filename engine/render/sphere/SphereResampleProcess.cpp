/*
 * Renders the sphere row by row from a map that gives a texture position for each pixel.
 * ResampleTexture starts Process, which allocates what the bands need and then hands runs of rows
 * to DrawRows. There a row is clipped to the sphere's span, sampled, smoothed at the edges, lit
 * and, when compositing, passed to BlendPixel, in that order. The bands share the support and its
 * map, whose cancel flag stops them all, while each has its own resampler and row buffer.
 */
#include "SphereResampleProcess.h"

#include "CommonSphereSupport.h"
#include "foundation/ChannelMath.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/resampling/LineLighter.h"
#include "render/resampling/WrappedDistortionResample.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFull = kEngineChannelMax;
#if ZKT_IS_16BIT
constexpr int kAlphaShift = 15;
#else
constexpr int kAlphaShift = 8;
#endif

EnginePixel TransparentPixel() {
    EnginePixel p;
    p.alpha = p.red = p.green = p.blue = 0;
    return p;
}

// With vertical wrapping the test is 0 and the mode picks only the wrap; without it the mode picks
// both. Tile mode thus gives wrap 3 and test 0, or wrap 0 and test 3.
void WrapAndTest(const CommonSphereSupport& s, ResampleWrapMode& wrap, ResampleValidityTest& test) {
    const ShapeWrapping mode = s.GetWrapMode();
    if (s.GetWrapVertically()) {
        test = 0;
        wrap = mode == kWrapTile ? 3 : mode == kWrapAround || mode == kWrapOneWayRepeat ? 1 : 0;
    } else {
        wrap = mode == kWrapOneWayRepeat ? 1 : 0;
        test = mode == kWrapOneWayRepeat || mode == kWrapBackAndForthRepeat ? 2 : 3;
    }
}

} // namespace

SphereResampleProcess::SphereResampleProcess(Host* host, PixWorld& destination,
                                             CommonSphereSupport& support)
    : LineGroup(host), fDestination(destination), fSupport(support) {}

void SphereResampleProcess::BlendPixel(const EnginePixel& s, EnginePixel& d, long o) {
    // Opacity 255 is taken as exactly full: the shift alone would turn an alpha of 255 into 254,
    // and an opaque pixel would never replace the one below.
    const SInt64 v = o == 255 ? SInt64(s.alpha) : (SInt64(s.alpha) * o) >> 8;
    if (v <= 0)
        return;
    // With nothing visible below, the colour is copied unmixed and only the alpha carries the
    // opacity.
    if (v >= kFull || d.alpha == 0) {
        d = s;
        d.alpha = EngineChannel(std::min<SInt64>(v, kFull));
        return;
    }
    EngineChannel* dc[3] = {&d.red, &d.green, &d.blue};
    const SInt64 sc[3] = {s.red, s.green, s.blue};
    if (d.alpha >= kFull) {
        for (int i = 0; i < 3; ++i)
            *dc[i] = EngineChannel(*dc[i] + (((sc[i] - *dc[i]) * v) >> kAlphaShift));
        return;
    }
#if ZKT_IS_16BIT
    const SInt64 D = ((kFull - v) * d.alpha) >> kAlphaShift;
    const SInt64 A = v + D;
    for (int i = 0; i < 3; ++i)
        *dc[i] = EngineChannel((sc[i] * v + SInt64(*dc[i]) * D) / A);
#else
    // D is what still shows of the destination, and the colours are averaged by the weights v and
    // D. With v and d.alpha both 100, D is 60, A is 160 and k is 409; colours 200 over 100 give
    // 162. A cannot be 0, since v is above 0 here.
    const SInt64 D = ((255 - v) * d.alpha) >> 8;
    const SInt64 A = v + D;
    const SInt64 k = 65536 / A;
    for (int i = 0; i < 3; ++i)
        *dc[i] = EngineChannel(std::min<SInt64>(((sc[i] * v + SInt64(*dc[i]) * D) * k) >> 16, 255));
#endif
    d.alpha = EngineChannel(A);
}

void SphereResampleProcess::DrawRows(SInt32 first, SInt32 last, EnginePixel* line,
                                     WrappedDistortionResample* resampler, Host* pollHost) const {
    const CommonSphereSupport& s = fSupport;
    FixedDistortionMap* map = s.GetDistortionMap();
    if (map->IsCanceled())
        return;
    const long width = fDestination.Width();
    const long height = fDestination.Height();
    const bool composite = s.IsComposite();
    const bool high = s.IsHighQuality();
    const EnginePixel clear = TransparentPixel();
    long left, top, right, bottom;
    s.GetTextureRect(left, top, right, bottom);
    const PixWorld* texture = s.GetTexture();
    // Lookups stay inside the texture's own pixels too.
    const long textureRows = texture ? std::min<long>(bottom, texture->Height()) : 0;
    // Without a texture both limits are 0, so each nearest lookup comes out transparent.
    const long textureColumns = texture ? std::min<long>(right, texture->Width()) : 0;
    const LineLighter* lighter = s.IsLightingNeeded() ? s.GetLineLighter() : nullptr;
    for (SInt32 i = first; i <= last && i < height; ++i) {
        // A cancel stops this band and every later one.
        if (pollHost != nullptr && i % kPollRows == 0 && pollHost->ProgressReport(0, 0)) {
            // The flag sits in the shared map, so the other bands see it at their next row. Rows
            // already drawn stay.
            map->Cancel();
            return;
        }
        if (map->IsCanceled())
            return;
        EnginePixel* row = fDestination.LineStart(i);
        // When compositing, the row is built in the band's buffer so that the destination is still
        // intact for the blend.
        EnginePixel* target = composite ? line : row;
        const SphereRowSpan& span = s.GetRowSpan(i);
        long start, end;
        long edgeA0 = 0, edgeA1 = 0, edgeB0 = 0, edgeB1 = 0;
        if (high) {
            start = std::min<long>(span.pairStart, width - 1);
            end = std::min<long>(span.pairEnd, width);
            if (span.paired) {
                edgeA0 = start;
                // A paired span has two edge zones, start to pairInnerStart and pairInnerEnd to
                // end. Only these are smoothed; the pixels between keep their alpha.
                edgeA1 = std::min<long>(span.pairInnerStart, width);
                edgeB0 = std::min<long>(span.pairInnerEnd, width);
                edgeB1 = end;
            }
        } else {
            start = std::min<long>(span.fringeStart, width - 1);
            // fringeEnd is inclusive while end is exclusive: a fringe from 10 to 20 gives start 10
            // and end 21.
            end = std::min<long>(long(span.fringeEnd) + 1, width);
        }
        start = std::max(start, 0L);
        edgeA0 = std::max(edgeA0, 0L);
        edgeB0 = std::max(edgeB0, 0L);
        // A row the sphere does not touch is cleared when writing directly, but left alone when
        // compositing.
        if (!span.active || start >= end) {
            if (!composite)
                std::fill(row, row + width, clear);
            continue;
        }
        if (!composite)
            std::fill(target, target + start, clear);
        if (high) {
            // The filter gets the map rows above and below the pixels, so the map must have one
            // row more than the last row drawn.
            resampler->ResampleLine(i, start, end, map->LineStart(i), map->LineStart(i + 1),
                                    target);
        } else {
            const Fixed24Point* points = map->LineStart(i);
            for (long x = start; x < end; ++x) {
                // Map positions have 8 fraction bits, v for the row and h for the column; adding
                // 128 rounds to the nearest texel, so 640, which is 2.5, becomes 3.
                const SInt32 r = (points[x].v + 128) / 256;
                const SInt32 c = (points[x].h + 128) / 256;
                if (r >= top && r < textureRows && c >= left && c < textureColumns && r >= 0 &&
                    c >= 0)
                    target[x] = texture->LineStart(r)[c];
                else
                    target[x] = clear;
            }
        }
        if (!composite)
            std::fill(target + end, target + width, clear);
        if (high) {
            auto smooth = [&](long a, long b) {
                for (long x = a; x < b; ++x) {
                    const SInt32 m = s.EdgeCoverage(i, x);
                    // Only the alpha is scaled, since the colours are not premultiplied.
                    if (m < kFull)
                        target[x].alpha =
                            EngineChannel((m * SInt64(target[x].alpha)) >> kAlphaShift);
                }
            };
            if (span.paired) {
                smooth(edgeA0, edgeA1);
                smooth(edgeB0, edgeB1);
            } else {
                smooth(start, end);
            }
        }
        // Lighting comes before the blend so that the pixels below the sphere are not lit. The
        // levels are stored with GetMapWidth entries per row.
        if (lighter != nullptr && s.GetLightLevels() != nullptr)
            lighter->LightLine(target, s.GetLightLevels() + i * s.GetMapWidth(), start, end);
        // Outside start..end the buffer may still hold an earlier row, so the blend must keep to
        // this span.
        if (composite)
            for (long x = start; x < end; ++x)
                BlendPixel(target[x], row[x], s.GetOpacity());
    }
}

void SphereResampleProcess::Process() {
    Host* host = GetHost();
    BankQueue* queue = host != nullptr ? host->GetBankQueue() : nullptr;
    const SInt32 height = fDestination.Height();
    LineGroupSetup(height);
    if (!LineGroupValid())
        return;
    const SInt32 bands = GetNumSequences();
    const CommonSphereSupport& s = fSupport;
    std::unique_ptr<WrappedDistortionResample> prototype;
    std::vector<std::unique_ptr<WrappedDistortionResample>> resamplers;
    std::vector<std::vector<EnginePixel>> lines;
    try {
        if (s.IsHighQuality() && s.GetTexture() != nullptr) {
            long left, top, right, bottom;
            s.GetTextureRect(left, top, right, bottom);
            const PixWorld& texture = *s.GetTexture();
            // The filter reads inside the texture's own pixels as well.
            const FloatRect crop(float(std::max(left, 0L)), float(std::max(top, 0L)),
                                 float(std::min<long>(right, texture.Width())),
                                 float(std::min<long>(bottom, texture.Height())));
            ResampleWrapMode wrap;
            ResampleValidityTest test;
            WrapAndTest(s, wrap, test);
            prototype = std::make_unique<WrappedDistortionResample>(host, texture, crop, wrap, test,
                                                                    fDestination, false);
            // Each band gets a copy of its own, so bands running at the same time do not share one
            // resampler object.
            for (SInt32 b = 0; b < bands; ++b)
                resamplers.push_back(std::make_unique<WrappedDistortionResample>(*prototype));
        }
        if (s.IsComposite())
            lines.assign(size_t(bands), std::vector<EnginePixel>(size_t(fDestination.Width())));
    } catch (const std::bad_alloc&) {
        if (host != nullptr)
            host->PostMemoryAlert();
        // The allocations in this block come before the first row is drawn, so running out of
        // memory here leaves the destination unchanged.
        return;
    }
    // Only bands on the calling thread ask the host. The sphere covers the
    // lines unevenly: with a queue they go in short runs taken in turn.
    Host* pollHost = queue == nullptr ? host : nullptr;
    // One band may receive several runs, so buffers and resamplers are picked by band and reused
    // from run to run.
    RunBandsInRuns(queue, kNoAbortPolling, kRunLines, [&](SInt32 band, SInt32 first, SInt32 last) {
        DrawRows(first, last, lines.empty() ? nullptr : lines[size_t(band)].data(),
                 resamplers.empty() ? nullptr : resamplers[size_t(band)].get(), pollHost);
    });
}

void CommonSphereSupport::ResampleTexture(Host* host, PixWorld& destination) {
    if (fCancelled)
        return;
    SphereResampleProcess process(host, destination, *this);
    process.Process();
}

ZKT_END_NAMESPACE
