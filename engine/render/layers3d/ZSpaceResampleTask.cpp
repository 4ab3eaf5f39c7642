/*
 * Renders a band line by line while keeping just two corner rows: the bottom row of line y is
 * resampled, the line is drawn, and the rows are swapped. A pixel whose four corners share a front
 * layer is shaded directly, and other pixels go through a mixed point. Unless the front result is
 * opaque, the layers behind are peeled off nearest first into a fragment list, which is then
 * composited from the back. Setup must come first, and StartBand must run before any lines, since
 * it supplies the first top row.
 */
#include "ZSpaceResampleTask.h"

#include "MultiPlane.h"
#include "MultiPlaneLayer.h"
#include "ResampleMixedPoint.h"
#include "ZSpaceLayer.h"
#include "ZSpaceSphereLayer.h"
#include "foundation/ChannelMath.h"
#include "image/PixelOver.h"
#include "render/compositing/LayeredComposite.h"
#include "jobs/Host.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kFull = kEngineChannelMax;

} // namespace

// Constructor and destructor are defined here because the header only forward declares
// ResampleMixedPoint, and destroying the owned points needs the complete type.
ZSpaceResampleTask::ZSpaceResampleTask() = default;
ZSpaceResampleTask::~ZSpaceResampleTask() = default;

void ZSpaceResampleTask::Setup(MultiPlane& scene) {
    fScene = &scene;
    fHost = scene.GetHost();
    fLayerCount = scene.GetLayerCount();
    const size_t n = size_t(fLayerCount);
    fProcessed.reset(new LayersProcessedList(fLayerCount));
    fMappers.reset(new RectangleMapper[std::max<size_t>(n, 1)]);
    fCoincidentLayers = scene.GetCoincidentShapeFlag();
    fWidth = scene.GetDestWidth();
    fCorners.reset(new ZSpaceResampleBuffer(fWidth));
    fLayerBuffers.reset(new ZSpaceResampleLayerBuffer[std::max<size_t>(n, 1)]);
    // Every fragment takes a layer, and the destination's colour may come
    // first.
    fFragments.resize(n + 1);
    // A deferred point must stay intact until the pixel is composited, and it holds at least two
    // layers because single layers are handled apart. With 5 layers at most two points can be
    // deferred, and the third is left to work with.
    fMixedPoints.clear();
    for (size_t i = 0; i < (n + 1) / 2; ++i)
        fMixedPoints.emplace_back(new ResampleMixedPoint(scene, *this));
    fCurrent = 0;
    const bool highQuality = fHost != nullptr && fHost->GetQuality() == 2;
    for (SInt32 i = 0; i < fLayerCount; ++i) {
        ZSpaceLayer* layer = scene.GetLayer(i);
        if (layer->fRectangleMapperFlag)
            layer->SetupRectangleMapper(fMappers[size_t(i)]);
        fLayerBuffers[size_t(i)].Init(fWidth, highQuality, layer);
    }
}

void ZSpaceResampleTask::PrepareFirstLightLimits() {
    if (GetFirstLine() < fScene->GetDestHeight())
        PrepareLightLimits(GetFirstLine());
}

// This works out the limits of a line through the layers, which the bands share, while
// ReadLightLimits only fetches a span into this task's own buffers. Each line should be prepared
// by one band only.
void ZSpaceResampleTask::PrepareLightLimits(SInt32 line) {
    for (SInt32 i = 0; i < fLayerCount; ++i)
        fScene->GetLayer(i)->InitLineLightLimits(line, fLayerBuffers[size_t(i)],
                                                 fMappers[size_t(i)]);
}

void ZSpaceResampleTask::ReadLightLimits(SInt32 line) {
    for (SInt32 i = 0; i < fLayerCount; ++i)
        fScene->GetLayer(i)->ReadLineLightSpan(line, fLayerBuffers[size_t(i)]);
}

void ZSpaceResampleTask::ResampleLayerLines(SInt32 line) {
    for (SInt32 i = 0; i < fLayerCount; ++i) {
        ZSpaceLayer* layer = fScene->GetLayer(i);
        if (layer->fShadowOnly) {
            ZSpaceResampleLayerBuffer& b = fLayerBuffers[size_t(i)];
            // The layer is not resampled, and zero coverage makes NearestLayerAtCorner pass it
            // over when layers are peeled.
            std::fill(b.nextCoverage, b.nextCoverage + fCorners->cornerCount, UInt8(0));
        } else {
            layer->ResampleLine(line, *this);
        }
    }
}

void ZSpaceResampleTask::RotateLines() {
    fCorners->RotateLines();
    for (SInt32 i = 0; i < fLayerCount; ++i)
        fLayerBuffers[size_t(i)].RotateLines();
}

void ZSpaceResampleTask::Process() {
    StartBand();
    RenderLines(GetFirstLine(), GetLastLine());
}

// The first line's top edges are written as a next row and then rotated into place, which also
// leaves a cleared next row for RenderLines.
void ZSpaceResampleTask::StartBand() {
    const SInt32 first = GetFirstLine();
    ReadLightLimits(first);
    ResampleLayerLines(first);
    RotateLines();
}

// Runs must follow each other without gaps, as the current row always holds the top edges of the
// line that comes next. After a run of 0 to 3, the next one has to start at 4.
void ZSpaceResampleTask::RenderLines(SInt32 from, SInt32 to) {
    const SInt32 height = fScene->GetDestHeight();
    for (SInt32 y = from; y <= to; ++y) {
        // The next band's first line is its own: its limits are only read.
        if (y + 1 < height) {
            if (y == GetLastLine())
                ReadLightLimits(y + 1);
            else
                PrepareLightLimits(y + 1);
        }
        // This also happens for the last line of the destination, where y + 1 equals the height:
        // its pixels still need their bottom corners, though no light limits exist for that row.
        ResampleLayerLines(y + 1);
        RenderLine(y);
        RotateLines();
    }
}

// The span drawn is the union of the layers' spans, clipped to the destination. With width 100,
// spans of -5 to 40 and 60 to 120 give 0 to 100. Pixels in between with no front layer at any
// corner are skipped in RenderSpan and keep their old contents.
void ZSpaceResampleTask::RenderLine(SInt32 y) {
    SInt32 first = fWidth, end = 0;
    bool any = false;
    for (SInt32 i = 0; i < fLayerCount; ++i) {
        ZSpaceLayer* layer = fScene->GetLayer(i);
        // The mapper is moved to the line before the test below, so it keeps step even on lines
        // the layer does not touch.
        if (layer->fRectangleMapperFlag)
            fMappers[size_t(i)].SetLine(y);
        if (y >= layer->fDestHeight || layer->fLineUsed[size_t(y)] == 0)
            continue;
        any = true;
        first = std::min(first, layer->fLineStart[size_t(y)]);
        end = std::max(end, layer->fLineEnd[size_t(y)]);
    }
    first = std::max<SInt32>(first, 0);
    end = std::min(end, fWidth);
    const PixWorld* dest = fScene->GetDest();
    if (!any || first >= end || dest == nullptr || !dest->Valid())
        return;
    RenderSpan(y, first, end, dest->LineStart(y) + first);
}

void ZSpaceResampleTask::Shade(ZSpaceLayer* layer, SInt32 y, SInt32 x, EnginePixel& out) {
    const SInt32 index = layer->fLayerIndex;
    ZSpaceResampleLayerBuffer& buffer = fLayerBuffers[size_t(index)];
    // A masked layer's pixel that is marked transparent is settled here, without sampling the
    // source or computing lights.
    if (layer->fMasked && buffer.mask[x] == 0) {
        out = EnginePixel::Transparent;
        return;
    }
    if (layer->fLayerKind == ZSpaceLayer::kSphereLayer) {
        out = EnginePixel::Transparent;
        static_cast<ZSpaceSphereLayer*>(layer)->ShadePixel(y, x, out, buffer);
        return;
    }
    auto* flat = static_cast<MultiPlaneLayer*>(layer);
    if (layer->fRectangleMapperFlag)
        flat->ShadeMappedPixel(y, x, out, fMappers[size_t(index)], buffer);
    else
        flat->ShadePixel(y, x, out, buffer);
}

// Fragments are added front to back. Slots are reused from pixel to pixel, so the deferred fields
// are reset here. When the list is full, the fragment is dropped.
void ZSpaceResampleTask::Append(const EnginePixel& colour, const LayeredComposite* composite) {
    if (size_t(fFragmentCount) >= fFragments.size())
        return;
    PixelFragment& f = fFragments[size_t(fFragmentCount++)];
    f.colour = colour;
    f.composite = composite;
    f.mixedPoint = nullptr;
    f.deferred = false;
}

// The colour is left stale, as a deferred fragment gets its colour from the mixed point when it is
// composited.
void ZSpaceResampleTask::AppendDeferred(ResampleMixedPoint* point) {
    if (size_t(fFragmentCount) >= fFragments.size())
        return;
    PixelFragment& f = fFragments[size_t(fFragmentCount++)];
    f.composite = nullptr;
    f.mixedPoint = point;
    f.deferred = true;
}

// Each pixel starts with fCurrent at 0: the early exits come before anything is deferred, and
// every other path ends in CompositeFragments, which resets it.
void ZSpaceResampleTask::RenderSpan(SInt32 y, SInt32 first, SInt32 end, EnginePixel* destination) {
    const ZSpaceResampleBuffer& c = *fCorners;
    for (SInt32 x = first; x < end; ++x) {
        EnginePixel& d = destination[x - first];
        // The order is top left, top right, bottom left, bottom right. Code that loops over
        // corners relies on it: an index below 2 is the top row, and the low bit adds one to the
        // column.
        ZSpaceLayer* const corners[4] = {c.frontLayer[x], c.frontLayer[x + 1], c.nextFrontLayer[x],
                                         c.nextFrontLayer[x + 1]};
        ZSpaceLayer* const tl = corners[0];
        if (!tl && !corners[1] && !corners[2] && !corners[3])
            continue;
        fFragmentCount = 0;
        fStackIndex = 0;
        if (tl != nullptr && tl == corners[1] && tl == corners[2] && tl == corners[3]) {
            Shade(tl, y, x, d);
            const LayeredComposite* composite = tl->GetBlendCompositor();
            // An opaque pixel under the plain over rule hides everything behind it, so no fragment
            // is needed. A layer with a compositor goes on even when opaque, because its result
            // depends on the background.
            if (d.alpha == kFull && composite == nullptr)
                continue;
            // Marking the layer as processed keeps the peel from finding it again.
            fProcessed->SetOnly(tl);
            if (d.alpha != 0)
                Append(d, composite);
            Peel(y, x, d, corners);
            continue;
        }
        // An edge pixel.
        fProcessed->count = 0;
        ResampleMixedPoint& m = Current();
        m.Begin(y, x);
        m.AddFirstCornerLayer(corners[0]);
        for (int i = 1; i < 4; ++i)
            m.AddCornerLayer(corners[i]);
        if (m.GetCoveringCount() != fLayerCount) {
            // ExtendMixedPoint searches from fPeel, so the front corners are loaded there first.
            // The peel selects its own corners afterwards.
            std::copy(corners, corners + 4, fPeel);
            ExtendMixedPoint(x);
        }
        ZSpaceLayer* single = nullptr;
        if (m.GetCoveringCount() == 0) {
        } else if (m.GetSingleLayer(single)) {
            // With no front layer at the top left corner the layer adds nothing to this pixel, but
            // it is still marked as processed below so that the peel moves past it.
            if (tl == nullptr)
                d = EnginePixel::Transparent;
            else
                Shade(single, y, x, d);
            const LayeredComposite* composite = single->GetBlendCompositor();
            if (d.alpha == kFull && composite == nullptr)
                continue;
            if (d.alpha != 0)
                Append(d, composite);
            fProcessed->Add(single);
        } else if (m.HasCompositeModes()) {
            // Composite modes need the colour behind them, which is not known yet. The point is
            // kept for CompositeFragments, and the next one becomes current so that the peel does
            // not overwrite it.
            m.MarkProcessed(*fProcessed);
            AppendDeferred(&m);
            fStackIndex = 1;
            if (fMixedPoints.size() > 1)
                fCurrent = 1;
        } else {
            m.Resolve(d, false);
            if (d.alpha == kFull && (tl == nullptr || tl->GetBlendCompositor() == nullptr))
                continue;
            if (d.alpha != 0)
                Append(d, nullptr);
        }
        Peel(y, x, d, corners);
    }
}

void ZSpaceResampleTask::SelectPeelCorners(SInt32 x, ZSpaceLayer* const* corners) {
    ZSpaceLayer* chosen[4];
    // For column 7 the corners are at columns 7, 8, 7 and 8. All four choices are made before
    // fPeel changes.
    for (int c = 0; c < 4; ++c)
        chosen[c] = NearestLayerAtCorner(corners[c], c < 2, x + (c & 1), x, nullptr);
    std::copy(chosen, chosen + 4, fPeel);
}

// Returns the layer with the smallest depth at one corner among those that cover pixel x and are
// neither processed nor in the excluded point. The corner argument is only tested for null: a
// corner without a layer has nothing further behind it, so it stays empty for the rest of the
// pixel.
ZSpaceLayer* ZSpaceResampleTask::NearestLayerAtCorner(const ZSpaceLayer* corner, bool top,
                                                      SInt32 cornerColumn, SInt32 x,
                                                      const ResampleMixedPoint* exclude) const {
    if (corner == nullptr)
        return nullptr;
    ZSpaceLayer* nearest = nullptr;
    float depth = 0;
    for (ZSpaceLayer* l = fScene->GetFirstLayer(); l != nullptr; l = l->fNextLayer) {
        const ZSpaceResampleLayerBuffer& b = fLayerBuffers[size_t(l->fLayerIndex)];
        if (b.coverage[x] == 0 || fProcessed->Contains(l) ||
            (exclude != nullptr && exclude->Contains(l)))
            continue;
        const float d = l->CornerDepth(top, cornerColumn, b);
        // On equal depth the earlier layer of the list stays.
        if (nearest == nullptr || d < depth) {
            nearest = l;
            depth = d;
        }
    }
    return nearest;
}

// Members of the point are excluded from the search, so each round adds a new layer, and the loop
// ends when no corner offers one or all layers cover the pixel.
void ZSpaceResampleTask::ExtendMixedPoint(SInt32 x) {
    ResampleMixedPoint& m = Current();
    while (m.GetCoveringCount() != fLayerCount && AddNextCornerLayer(x)) {
    }
}

// Adds at most one layer, then returns so that the next search starts again at the first corner
// with the depth limits as they now stand.
bool ZSpaceResampleTask::AddNextCornerLayer(SInt32 x) {
    ResampleMixedPoint& m = Current();
    for (int c = 0; c < 4; ++c) {
        const bool top = c < 2;
        const SInt32 column = x + (c & 1);
        ZSpaceLayer* candidate = NearestLayerAtCorner(fPeel[c], top, column, x, &m);
        if (candidate == nullptr)
            continue;
        ZSpaceResampleLayerBuffer& b = fLayerBuffers[size_t(candidate->fLayerIndex)];
        // A layer joins only if it is no deeper than the point's limit at that corner. Without a
        // limit any ordinary depth passes. Layers coincident with a member may join regardless of
        // depth when the scene has coincident shapes.
        const float limit =
            m.GetDepthLimit(c) == ResampleMixedPoint::kNoLimit ? 1e20f : m.GetDepthLimit(c);
        if (candidate->CornerDepth(top, column, b) <= limit ||
            (fCoincidentLayers && m.IsCoincidentWithMember(candidate))) {
            m.AddLayer(candidate, b);
            fPeel[c] = candidate;
            return true;
        }
    }
    return false;
}

// Takes the remaining layers from front to back until every corner is empty or an opaque result
// hides the rest. Leaving the loop early still reaches CompositeFragments, which writes the final
// colour over whatever the destination held.
void ZSpaceResampleTask::Peel(SInt32 y, SInt32 x, EnginePixel& destination,
                              ZSpaceLayer* const* corners) {
    SelectPeelCorners(x, corners);
    // Every pass takes at least one layer.
    for (SInt32 pass = 0; pass <= fLayerCount && (fPeel[0] || fPeel[1] || fPeel[2] || fPeel[3]);
         ++pass) {
        EnginePixel p;
        ZSpaceLayer* l = fPeel[0];
        // A shared layer takes the direct path only if no unprocessed layer coincides with it.
        // Otherwise a mixed point has to settle them together.
        if (l != nullptr && l == fPeel[1] && l == fPeel[2] && l == fPeel[3] &&
            !l->HasUnprocessedCoincidentLayer(*fProcessed)) {
            fProcessed->Add(l);
            Shade(l, y, x, p);
            const LayeredComposite* composite = l->GetBlendCompositor();
            if (p.alpha != 0)
                Append(p, composite);
            if (p.alpha == kFull && composite == nullptr)
                break;
        } else {
            ResampleMixedPoint& m = Current();
            m.Begin(y, x);
            m.AddFirstCornerLayer(fPeel[0]);
            for (int i = 1; i < 4; ++i)
                m.AddCornerLayer(fPeel[i]);
            if (m.GetCoveringCount() != fLayerCount)
                ExtendMixedPoint(x);
            ZSpaceLayer* single = nullptr;
            if (m.GetCoveringCount() == 0)
                break;
            if (m.GetSingleLayer(single)) {
                if (fPeel[0] == nullptr)
                    p = EnginePixel::Transparent;
                else
                    Shade(single, y, x, p);
                fProcessed->Add(single);
                const LayeredComposite* composite = single->GetBlendCompositor();
                if (p.alpha != 0)
                    Append(p, composite);
                if (p.alpha == kFull && composite == nullptr)
                    break;
            } else if (m.HasCompositeModes()) {
                m.MarkProcessed(*fProcessed);
                AppendDeferred(&m);
                ++fStackIndex;
                // After the last point has been deferred, fCurrent stays where it is. By then too
                // few layers should remain to need another point.
                if (size_t(fStackIndex) < fMixedPoints.size())
                    fCurrent = fStackIndex;
            } else {
                m.Resolve(p, false);
                if (p.alpha != 0)
                    Append(p, nullptr);
                if (p.alpha == kFull)
                    break;
            }
        }
        // The corners are copied because SelectPeelCorners writes fPeel. A corner that is null
        // here stays null in the next selection.
        ZSpaceLayer* const previous[4] = {fPeel[0], fPeel[1], fPeel[2], fPeel[3]};
        SelectPeelCorners(x, previous);
    }
    CompositeFragments(destination);
}

// Works from the last fragment, the rearmost, to the first. A plain rearmost fragment is taken as
// it is, while a deferred one or one with a compositor starts on a transparent background.
void ZSpaceResampleTask::CompositeFragments(EnginePixel& d) {
    if (fFragmentCount == 0) {
        d = EnginePixel::Transparent;
        fCurrent = 0;
        return;
    }
    SInt32 from = fFragmentCount - 1;
    const PixelFragment& back = fFragments[size_t(from)];
    if (!back.deferred && back.composite == nullptr) {
        d = back.colour;
        --from;
    } else {
        d = EnginePixel::Transparent;
    }
    for (SInt32 i = from; i >= 0; --i) {
        const PixelFragment& f = fFragments[size_t(i)];
        if (f.deferred) {
            // The colour gathered so far is passed in as the background for the point's composite
            // modes.
            f.mixedPoint->Resolve(d, true);
            fCurrent = 0;
        } else if (f.composite != nullptr) {
            // CompositePixel writes to d, so the background is handed over as a separate copy.
            const EnginePixel background = d;
            f.composite->CompositePixel(d, f.colour, background);
        } else if (d.alpha == 0) {
            d = f.colour;
        } else if (f.colour.alpha == 0) {
        } else if (d.alpha == kFull) {
            // Over an opaque background the result stays opaque, so only the colours are blended
            // and alpha is left alone. With a weight of half of 1 << kBlendWeightShift, 100 behind
            // and 200 in front give 150.
            const SInt32 w = f.colour.alpha;
            auto lerp = [w](SInt32 a, SInt32 b) {
                return decltype(d.red)(a + (((b - a) * w) >> kBlendWeightShift));
            };
            d.red = lerp(d.red, f.colour.red);
            d.green = lerp(d.green, f.colour.green);
            d.blue = lerp(d.blue, f.colour.blue);
        } else {
            EnginePixel out;
            CompositePixelInFront(&d, &f.colour, &out);
            d = out;
        }
    }
    fCurrent = 0;
}

ZKT_END_NAMESPACE
