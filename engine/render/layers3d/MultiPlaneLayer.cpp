/*
 * Draws one flat picture, placed in depth by a camera matrix, into the lines of a 3D scene.
 * PrepareSnapShot chooses between two mappings, a rectangle mapper for a layer that passes the 2D
 * test and a polygon matrix for the rest, and works out which destination lines the layer touches.
 * ResampleLine then fills a row of corner data and competes for the front position at each corner,
 * and the pixel methods sample the source between two such rows. Colour, scene shadow and light
 * levels are either kept apart for later mixing (ResamplePixel) or merged at once (ShadePixel,
 * ShadeMappedPixel). RestoreSnapShot swaps in another moment's data, after which the mapping and
 * line spans have to be prepared again.
 */
#include "MultiPlaneLayer.h"

#include "LayersProcessedList.h"
#include "MultiPlane.h"
#include "ResampleMixedPoint.h"
#include "ThreeDSpotLight.h"
#include "ZSpaceResampleBuffers.h"
#include "ZSpaceResampleTask.h"
#include "foundation/FloatToInt.h"
#include "foundation/Plane.h"
#include "foundation/PolygonHelpers.h"
#include "image/FilterUtil.h"
#include "jobs/Host.h"
#include "render/resampling/DistortionMap.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// The polygon base takes its destination by reference, so a scene without one yields a shared
// empty picture that lives as long as the program.
const PixWorld& SceneDestination(MultiPlane* scene) {
    static const PixWorld kNone;
    return scene != nullptr && scene->GetDest() != nullptr ? *scene->GetDest() : kNone;
}

} // namespace

// Used for the polygon path: no corners are handed over, since there the positions come from the
// polygon matrix through the corner buffers.
MultiPlaneResample::MultiPlaneResample(Host* host, const PixWorld& source, SInt32 destWidth,
                                       const FloatRect& crop, UInt8 transparency)
    : MotionBlurResample(host, source, destWidth, 0, false, 0, crop.left, crop.top, crop.right,
                         crop.bottom, 0, 0.0f, transparency, nullptr, nullptr) {}

// Used for the rectangle path: the four destination corners are handed to the base along with the
// crop, and the layer later asks this resampler for its mapper.
MultiPlaneResample::MultiPlaneResample(Host* host, const PixWorld& source, SInt32 destHeight,
                                       SInt32 destWidth, const Vector2* corners,
                                       const FloatRect& crop, UInt8 transparency)
    : MotionBlurResample(host, source, destHeight, destWidth, 0, 0, corners, &crop, 0.0f, nullptr,
                         0, nullptr, transparency, nullptr, nullptr) {}

// The function-level try also covers the two base constructors. The handler may use only the
// parameters, because the bases and members are already destroyed when it runs, and C++ rethrows
// at its end, so the caller still sees the exception after the alert.
MultiPlaneLayer::MultiPlaneLayer(MultiPlane* scene, const PixWorld& source,
                                 MultiPlaneLayerData* data, const PixWorld*, SInt32 index,
                                 bool copyFlag) try
    : ZSpaceLayer(scene, source, data, index, copyFlag),
      PolygonLightBlur(scene->GetHost(), SceneDestination(scene), nullptr, data) {
    if (data != nullptr)
        fCurrentLayerData = *data;
    // The count is clamped because it bounds loops over the light array, which has kMaxLights
    // slots; a negative count from the data becomes 0.
    ZSpaceLayer::fLightCount = std::clamp<SInt32>(fCurrentLayerData.lightCount, 0, kMaxLights);
    fRectangleMapperFlag = Is2D();
    fScaleOutsideLight = ScalesOutsideLight(fCurrentLayerData);
    fLayerKind = kFlatLayer;
    fPlane.reset(new Plane(&fCurrentLayerData.camera));
} catch (...) {
    if (scene != nullptr && scene->GetHost() != nullptr)
        scene->GetHost()->PostMemoryAlert();
}

MultiPlaneLayer::~MultiPlaneLayer() = default;

// Decides whether pixels outside the lit span need dimming. Only the first light is consulted,
// matching LightPixel, which dims by light 0; an ambient of 100 or more means there is nothing to
// dim.
bool MultiPlaneLayer::ScalesOutsideLight(const MultiPlaneLayerData& data) const {
    return data.lightCount != 0 && data.lightApply[0].ambient < 100.0f;
}

// Takes the row (v) before the column (h). The source picture is the plane z = 0, so matrix row 2
// drops out and row 3 adds the translation. The centre offset is added first and the vertical part
// is scaled by the field aspect: with a centre offset of (-50, -40), the source point h = 50, v =
// 40 lands exactly on the translation.
void MultiPlaneLayer::SourceToWorld(Vector3& out, float v, float h) {
    Matrix4& m = GetMatrix();
    const Vector2& centre = m.GetCenterOffset();
    const float a = m.GetFieldAspect();
    const float ch = h + centre.x, cv = a * (v + centre.y);
    out.x = m.GetToWorld(0, 0) * ch + m.GetToWorld(1, 0) * cv + m.GetToWorld(3, 0);
    out.y = m.GetToWorld(0, 1) * ch + m.GetToWorld(1, 1) * cv + m.GetToWorld(3, 1);
    out.z = m.GetToWorld(0, 2) * ch + m.GetToWorld(1, 2) * cv + m.GetToWorld(3, 2);
}

// Gives a first, generous coverage: each line in the polygon's bounding box gets the box's full
// width, clipped to the destination. The polygon path narrows this afterwards. Without a polygon
// no line is used, and lines that are not used keep their old start and end, so the flag has to be
// tested before the span is read.
void MultiPlaneLayer::CoverageFromBounds() {
    const Vector2* poly = GetShutterOpenPoly();
    FloatRect r;
    if (poly != nullptr) {
        r = FloatRect(poly[0].x, poly[0].y, poly[0].x, poly[0].y);
        for (int i = 1; i < 4; ++i) {
            r.left = std::min(r.left, poly[i].x);
            r.right = std::max(r.right, poly[i].x);
            r.top = std::min(r.top, poly[i].y);
            r.bottom = std::max(r.bottom, poly[i].y);
        }
    }
    fFloatBounds = r;
    fBounds = r.EnclosingRect();
    const SInt32 left = fBounds.left, right = fBounds.right;
    for (SInt32 y = 0; y < fDestHeight; ++y) {
        // Both ends are inclusive here: a box from 10 to 20 marks eleven lines, 10 through 20.
        const bool used = poly != nullptr && y >= fBounds.top && y <= fBounds.bottom &&
                          right >= 0 && left <= fDestWidth;
        fLineUsed[size_t(y)] = used ? 1 : 0;
        if (used) {
            fLineStart[size_t(y)] = std::max<SInt32>(left, 0);
            fLineEnd[size_t(y)] = std::min<SInt32>(right, fDestWidth);
        }
    }
}

// Rebuilds what depends on the current layer data: mapping, resampler, line flags and spans. It
// has to follow RestoreSnapShot and precede the line and pixel methods, which read these results
// without checking that they belong to the current snapshot.
void MultiPlaneLayer::PrepareSnapShot() {
    const FloatRect crop(0.0f, 0.0f, float(fSourceWidth), float(fSourceHeight));
    Host* host = PolygonLightBlur::GetHost();
    // The rectangle path also needs the four corners, so a 2D layer without a polygon falls back
    // to the other path. The flag is stored because the later methods branch on it.
    const bool is2D = Is2D() && GetShutterOpenPoly() != nullptr;
    fRectangleMapperFlag = is2D;
    if (!is2D) {
        fDistortionMap.reset(new FixedDistortionMap(host != nullptr && host->GetFieldRendering(),
                                                    fScene->GetGridWidth(), fScene->GetGridHeight(),
                                                    false, false, FilterQuality(0), false, false));
        fOwnResampler.reset(
            new MultiPlaneResample(host, *fSource, fDestWidth, crop, fTransparencyMode));
    } else {
        Matrix4& m = fCurrentLayerData.camera;
        const Vector2& centre = m.GetCenterOffset();
        // This is the z that SourceToWorld gives for source point (0, 0). The rectangle path uses
        // this one value as the depth of all its corners.
        fDepth = m.GetToWorld(0, 2) * centre.x +
                 m.GetToWorld(1, 2) * m.GetFieldAspect() * centre.y + m.GetToWorld(3, 2);
        fOwnResampler.reset(new MultiPlaneResample(host, *fSource, fDestHeight, fDestWidth,
                                                   fCurrentLayerData.shutterOpenPoly.corners, crop,
                                                   fTransparencyMode));
    }
    // A plain alias of the owned resampler; it has to be set again whenever the owner is replaced,
    // and CleanUp clears both.
    fResampler = fOwnResampler.get();
    // Has to come before the span code below, which starts from these flags and limits and refines
    // them.
    CoverageFromBounds();
    const size_t lines = size_t(fDestHeight);
    if (!is2D) {
        PolygonMatrix* matrix = GetShutterOpenPolyMatrix();
        // A plane seen edge-on has no area to map. Besides clearing the flags, the start is moved
        // to the destination width, so that no pixel column can lie at or after it.
        if (matrix == nullptr || IsEdgeView(GetMatrix())) {
            std::fill(fLineUsed.get(), fLineUsed.get() + lines, UInt8(0));
            std::fill(fLineStart.get(), fLineStart.get() + lines, fDestWidth);
        } else {
            // The matrix works on bool flags while the layer keeps bytes, so the flags are copied
            // out, updated by both span passes and copied back before the distortion map bounds
            // are set.
            std::unique_ptr<bool[]> used(new bool[std::max<size_t>(lines, 1)]());
            for (size_t y = 0; y < lines; ++y)
                used[y] = fLineUsed[y] != 0;
            matrix->ComputeLineSpans(used.get(), fLineStart.get(), fLineEnd.get(), fDestHeight,
                                     fDestWidth);
            matrix->ComputeEdgeSpans(used.get(), fLineStart.get(), fLineEnd.get(), fDestHeight,
                                     nullptr, nullptr);
            for (size_t y = 0; y < lines; ++y)
                fLineUsed[y] = used[y] ? 1 : 0;
            matrix->SetDistortionMapLineBounds(this);
        }
    } else {
        Vector3 first;
        const Vector2* poly = GetShutterOpenPoly();
        SourceToWorld(first, poly[0].y, poly[0].x);
        // A layer whose depth is at or below minus the camera distance, or whose box is under one
        // pixel wide or high, is dropped by marking all its lines unused.
        if (first.z <= -GetMatrix().GetDistance() || fFloatBounds.Width() < 1.0f ||
            fFloatBounds.Height() < 1.0f)
            std::fill(fLineUsed.get(), fLineUsed.get() + lines, UInt8(0));
    }
}

// The smaller depth wins, and on a tie the layer already in front stays. A layer that shares its
// plane with the current front layer may not replace it, even when rounding makes its own depth
// slightly smaller: at 9.99 against 10.0 it is still refused. This keeps coincident layers from
// flickering through each other.
bool MultiPlaneLayer::TakesCorner(const ZSpaceLayer* front, float frontDepth, float depth) const {
    const bool mayReplace = !fCoincidentWithEarlier || front == nullptr || !fCoincident ||
                            fCoincident[size_t(front->fLayerIndex)] == 0;
    return mayReplace && (front == nullptr || depth < frontDepth);
}

// Fills the "next" row of this layer's buffer for corner row y and enters the layer in the corner
// buffer that all layers of the task share. Rows are corners, not pixels, so y may equal the
// destination height.
void MultiPlaneLayer::ResampleLine(SInt32 y, ZSpaceResampleTask& task) {
    ZSpaceResampleLayerBuffer& buffer = task.GetLayerBuffer(fLayerIndex);
    ZSpaceResampleBuffer& corners = task.GetCornerBuffer();
    if (!fRectangleMapperFlag) {
        if (PolygonMatrix* matrix = GetShutterOpenPolyMatrix())
            matrix->ResampleLayerLine(this, y, &buffer, &corners);
        else
            std::fill(buffer.nextCoverage, buffer.nextCoverage + fGridWidth, UInt8(0));
        return;
    }
    const SInt32 first = std::max<SInt32>(fBounds.left, 0);
    const SInt32 last = std::min<SInt32>(fBounds.right, fDestWidth);
    UInt8* coverage = buffer.nextCoverage;
    // The bottom corner row of the last line follows that line.
    const SInt32 usedLine = std::min(y, fDestHeight - 1);
    // Cleared before the early return, so that a row the layer does not touch leaves no coverage
    // from an earlier line in the reused buffer.
    std::fill(coverage, coverage + fGridWidth, UInt8(0));
    if (y < fBounds.top || y >= fBounds.bottom || usedLine < 0 || fLineUsed[size_t(usedLine)] == 0)
        return;
    if (first < last)
        std::fill(coverage + first, coverage + last, UInt8(1));
    // The task's own mapper: the layer's resampler is shared by the bands.
    RectangleMapper& mapper = task.GetMapper(fLayerIndex);
    mapper.SetLine(y);
    // World positions are worked out only when lights or scene shadows will read them.
    const bool points = ZSpaceLayer::fLightCount != 0 || fScene->HasShadows();
    // Coverage counts cells but this loop visits corners, hence the inclusive end: bounds 10 to 13
    // cover the three cells 10, 11 and 12 and need the four corners 10 through 13.
    for (SInt32 x = first; x <= last; ++x) {
        if (points) {
            Vector3 p;
            SourceToWorld(p, mapper.LineRowFloat() + mapper.RowOffsetsFloat()[x],
                          mapper.LineColumnFloat() + mapper.ColumnOffsetsFloat()[x]);
            float* q = buffer.nextCornerPoints + 3 * size_t(x);
            q[0] = p.x;
            q[1] = p.y;
            q[2] = p.z;
        }
        // 1 marks a corner to draw and 0 one whose source pixel is judged transparent;
        // ResamplePixel returns early on 0.
        if (fMasked)
            buffer.nextMask[x] =
                fSourceUtil->GuessPixelTransparent(mapper.ColumnAt(x), mapper.RowAt(x)) ? 0 : 1;
        // Held by reference, so the assignment below changes the shared corner buffer and layers
        // resampled later compare against this one.
        ZSpaceLayer*& front = corners.nextFrontLayer[x];
        if (TakesCorner(front, corners.nextFrontDepth[x], fDepth)) {
            front = this;
            corners.nextFrontDepth[x] = fDepth;
        }
    }
}

// Stores the layer's sample for one pixel in the given slot without mixing in light or shadow:
// colour, scene shadow amount and a level per light stay separate. The shadow byte is zeroed first
// because the early returns leave it as it is.
void MultiPlaneLayer::ResamplePixel(SInt32 y, SInt32 x, ResampleMixedPoint& point, SInt32 slot,
                                    ZSpaceResampleLayerBuffer& buffer) {
    EnginePixel out = EnginePixel::Transparent;
    point.SetShadowByte(slot, 0);
    if (fMasked && buffer.mask[x] == 0) {
        point.SetShaded(slot, out, out);
        return;
    }
    if (fRectangleMapperFlag) {
        SampleMapped(x, out, point.GetTask().GetMapper(fLayerIndex));
    } else {
        // A pixel outside the line's span has no valid corners to sample, so the slot gets a
        // transparent colour instead of being left unset.
        if (y < 0 || y >= fDestHeight || fLineUsed[size_t(y)] == 0 || x < fLineStart[size_t(y)] ||
            x >= fLineEnd[size_t(y)]) {
            point.SetShaded(slot, out, out);
            return;
        }
        SampleCorners(x, out, buffer, true);
    }
    // Opacity runs up to 256, so the shift by 8 divides by full scale: alpha 200 at opacity 128
    // becomes 100.
    if (!fFullyOpaque)
        out.alpha = decltype(out.alpha)((UInt32(out.alpha) * UInt32(fOpacity)) >> 8);
    point.SetShaded(slot, out, out);
    if (out.alpha == 0)
        return;
    ZSpaceLayer* const* covering = point.GetCovering();
    const SInt32 count = point.GetCoveringCount();
    if (fReceivesSceneShadow) {
        // The shadows of the pixel's own layers are resolved per sub-sample.
        UInt32 u = 0;
        // Stops as soon as the shadow is full, since further casters could not darken it.
        for (SInt32 i = 0; i < fScene->GetLayerCount() && u < CastShadow::kFullShadow; ++i) {
            const CastShadow* record = SceneCastShadow(i);
            if (record == nullptr ||
                std::find(covering, covering + count, record->GetCaster()) != covering + count)
                continue;
            const UInt32 t = std::min(record->ShadowAt(y, x, &buffer), CastShadow::kFullShadow);
            // Combines shadows by multiplying the light each lets through, so overlapping shadows
            // never exceed 255. The multiply and shift divide by 255 without a division: for t = u
            // = 128, 127 * 127 / 255 gives 63, and the result is 192.
            u = 255 - (((255 - t) * (255 - u) * 0x8081u) >> 23);
        }
        point.SetShadowByte(slot, UInt8(u));
    }
    const float* q = buffer.lightingPoints + 3 * size_t(x);
    const Vector3 p(q[0], q[1], q[2]);
    // The cast is unchecked, so the light objects in this list have to be ThreeDSpotLight. Empty
    // slots are skipped and their level is not set here.
    for (SInt32 i = 0; i < std::min<SInt32>(ZSpaceLayer::fLightCount, kZSpaceLightCount); ++i)
        if (const auto* light = static_cast<const ThreeDSpotLight*>(ZSpaceLayer::fLights[i]))
            point.SetLightLevel(slot, i, light->PixelLightLevel(y, x, covering, count, p, &buffer));
}

// Keeps the record twice, once whole and once as its base part, because RestoreSnapShot takes the
// geometry from the first and the opacity from the second. An index outside the range is ignored.
void MultiPlaneLayer::SetSnapShot(SInt32 snapshot, MultiPlaneLayerData& data) {
    if (snapshot < 0 || snapshot >= ZSpaceLayer::kMaxSnapShots)
        return;
    fSnapShots[snapshot] = data;
    fSnapShotData[snapshot] = static_cast<const ZSpaceLayerData&>(data);
}

// Makes a stored record current and refreshes the values derived from it: opacity, outside
// dimming, path flag and plane. The resampler and line spans are not touched, so they still
// describe the previous snapshot until PrepareSnapShot runs.
void MultiPlaneLayer::RestoreSnapShot(SInt32 snapshot) {
    if (snapshot < 0 || snapshot >= ZSpaceLayer::kMaxSnapShots)
        return;
    MultiPlaneLayerData& record = fSnapShots[snapshot];
    // Comes before the copies, so that any change it makes to the record also reaches the current
    // data.
    ResetSnapShot(record);
    fCurrentLayerData = record;
    fCurrentData = static_cast<const ZSpaceLayerData&>(record);
    fOpacity = fSnapShotData[snapshot].fOpacity;
    fFullyOpaque = fOpacity == 256;
    fScaleOutsideLight = ScalesOutsideLight(record);
    fRectangleMapperFlag = Is2D();
    fPlane.reset(new Plane(&record.camera));
}

// Compares only the first and last snapshots, so a layer that moves and returns to its starting
// corners does not count as moving. Having a light in either record is enough to report motion,
// even with identical corners.
bool MultiPlaneLayer::HasMotion() {
    const SInt32 last =
        std::clamp<SInt32>(fScene->GetNumSnapShots() - 1, 0, ZSpaceLayer::kMaxSnapShots - 1);
    const MultiPlaneLayerData &a = fSnapShots[0], &b = fSnapShots[last];
    if (MaximumDistance(a.shutterOpenPoly.corners, b.shutterOpenPoly.corners, 4) != 0)
        return true;
    return a.lightCount != 0 || b.lightCount != 0;
}

// Two flat layers coincide when their planes are identical. The kind test has to come before the
// cast, because another kind of layer is not a MultiPlaneLayer.
void MultiPlaneLayer::FindCoincidentLayers() {
    MarkCoincidentLayers([](const ZSpaceLayer& self, const ZSpaceLayer& other) {
        if (other.fLayerKind != kFlatLayer)
            return false;
        const auto& a = static_cast<const MultiPlaneLayer&>(self);
        const auto& b = static_cast<const MultiPlaneLayer&>(other);
        return a.fPlane && b.fPlane && b.fPlane->Identical(a.fPlane.get());
    });
}

bool MultiPlaneLayer::HasUnprocessedCoincidentLayer(LayersProcessedList& processed) {
    return AnyCoincidentLayerUnprocessed(processed);
}

// Prepares a mapper owned by the caller with this layer's corners and full source rectangle, so
// that each band can step through lines on its own. Without a polygon the mapper is left as it
// was.
void MultiPlaneLayer::SetupRectangleMapper(RectangleMapper& mapper) {
    Host* host = PolygonLightBlur::GetHost();
    const Vector2* poly = GetShutterOpenPoly();
    if (poly == nullptr)
        return;
    mapper.Build(poly, 0.0f, 0.0f, float(fSourceWidth), float(fSourceHeight), fDestHeight,
                 fDestWidth, host != nullptr && host->GetQuality() == 2, true, true);
}

void MultiPlaneLayer::CleanUp() {
    BaseCleanUp();
    // The lights belong to the polygon part; none is left.
    PolygonLightBlur::InitLights(nullptr, nullptr, nullptr, nullptr);
    // These are borrowed pointers to the polygon part's lights, so they are cleared once those
    // lights are gone, to leave none dangling.
    std::fill(std::begin(ZSpaceLayer::fLights), std::end(ZSpaceLayer::fLights), nullptr);
    fResampler = nullptr;
    fOwnResampler.reset();
}

// Builds the lights in the polygon part and then mirrors them into the layer part, which the
// shading code reads. The two lists have to be refreshed together.
void MultiPlaneLayer::InitLights() {
    PolygonLightBlur::InitLights(fCurrentLayerData.spotLights, fCurrentLayerData.lightApply,
                                 fCurrentLayerData.findEdges, fCurrentLayerData.lightIndex);
    ZSpaceLayer::fLightCount = std::clamp<SInt32>(GetLightCount(), 0, kMaxLights);
    // Runs over all slots rather than the count, so that pointers from an earlier, longer list are
    // overwritten.
    for (SInt32 i = 0; i < kMaxLights; ++i)
        ZSpaceLayer::fLights[i] = static_cast<ThreeDLight*>(GetLight(i));
}

// Finds the columns of line y that the lights can reach. Each light is first limited to the
// layer's span and then set up from the world positions of the span's two ends; the combined
// result goes into the buffer for LightPixel.
void MultiPlaneLayer::InitLineLightLimits(SInt32 y, ZSpaceResampleLayerBuffer& buffer,
                                          RectangleMapper& mapper) {
    if (y < 0 || y >= fDestHeight || fLineUsed[size_t(y)] == 0) {
        // A span from the destination width to 0 is empty: no column passes both tests in
        // LightPixel, so the line is treated as outside the light.
        buffer.SetNextLightSpan(fDestWidth, 0);
        return;
    }
    const SInt32 start = fLineStart[size_t(y)], end = fLineEnd[size_t(y)];
    for (SInt32 i = 0; i < ZSpaceLayer::fLightCount; ++i)
        if (ZSpaceLayer::fLights[i] != nullptr)
            ZSpaceLayer::fLights[i]->SetLightLimit(y, start, end);
    Vector3 a, b;
    if (fRectangleMapperFlag) {
        // Moves the caller's mapper to line y; the row and column values read below belong to
        // whichever line was set last.
        mapper.SetLine(y);
        const SInt32 last = std::min(end, fDestWidth);
        SourceToWorld(a, mapper.LineRowFloat() + mapper.RowOffsetsFloat()[start],
                      mapper.LineColumnFloat() + mapper.ColumnOffsetsFloat()[start]);
        SourceToWorld(b, mapper.LineRowFloat() + mapper.RowOffsetsFloat()[last],
                      mapper.LineColumnFloat() + mapper.ColumnOffsetsFloat()[last]);
    } else {
        MapToWorld(a, float(y), float(start));
        MapToWorld(b, float(y), float(end));
    }
    for (SInt32 i = 0; i < ZSpaceLayer::fLightCount; ++i)
        if (auto* light = static_cast<ThreeDSpotLight*>(ZSpaceLayer::fLights[i]))
            light->SetupLightLimits(y, a, b);
    ReadLineLightSpan(y, buffer);
}

// Stores the smallest span that holds all the lights' spans. Lights at 10..20 and 60..70 give
// 10..70, so the gap counts as inside and LightPixel has to test each light again. When no light
// reaches the line, the starting values remain and form an empty span.
void MultiPlaneLayer::ReadLineLightSpan(SInt32 y, ZSpaceResampleLayerBuffer& buffer) const {
    if (y < 0 || y >= fDestHeight || fLineUsed[size_t(y)] == 0) {
        buffer.SetNextLightSpan(fDestWidth, 0);
        return;
    }
    SInt32 first = fDestWidth, end = -1;
    for (SInt32 i = 0; i < ZSpaceLayer::fLightCount; ++i) {
        const ThreeDLight* light = ZSpaceLayer::fLights[i];
        if (light == nullptr || y >= light->LineCount() || !light->LineLit(y))
            continue;
        first = std::min(first, light->LineLeft(y));
        end = std::max(end, light->LineRight(y));
    }
    buffer.SetNextLightSpan(first, end);
}

// Lets each light prepare its own record for this caster, with this layer as the receiver. The
// light's index is passed along, so the order of the list matters.
void MultiPlaneLayer::SetupCastShadows(ZSpaceLayer* caster, SInt32 slot, SInt32 casterIndex) {
    for (SInt32 i = 0; i < std::min<SInt32>(ZSpaceLayer::fLightCount, kZSpaceLightCount); ++i)
        if (ZSpaceLayer::fLights[i] != nullptr)
            ZSpaceLayer::fLights[i]->SetupCastShadow(caster, this, slot, casterIndex, i);
}

// Reads one caster's scene shadow at a position. The outputs are zeroed first, so a caster without
// a record reads as no shadow; either pointer may be null.
void MultiPlaneLayer::CastShadowByIndex(SInt32 casterIndex, SInt32 line, SInt32 column, UInt8 value,
                                        UInt8* first, UInt8* second,
                                        ZSpaceResampleLayerBuffer& buffer) {
    if (first != nullptr)
        *first = 0;
    if (second != nullptr)
        *second = 0;
    const CastShadow* record = SceneCastShadow(casterIndex);
    if (record == nullptr)
        return;
    record->ShadowLine(line, column, value, first, second, &buffer);
    // For a soft record of kind 1 the first output is dropped after the lookup, while the second
    // keeps its value.
    if (record->IsSoft() && fShadowKind[size_t(casterIndex)] == 1 && first != nullptr)
        *first = 0;
}

// As CastShadowByIndex, but with the caster given as a layer and the result split over four
// outputs. A null caster leaves them all at zero.
void MultiPlaneLayer::CastShadowByLayer(ZSpaceLayer* caster, SInt32 line, SInt32 column,
                                        UInt8 value, UInt8* a, UInt8* b, UInt8* c, UInt8* d,
                                        ZSpaceResampleLayerBuffer& buffer) {
    for (UInt8* p : {a, b, c, d})
        if (p != nullptr)
            *p = 0;
    const CastShadow* record = caster != nullptr ? SceneCastShadow(caster->fLayerIndex) : nullptr;
    if (record != nullptr)
        record->ShadowLineSplit(line, column, value, a, b, c, d, &buffer);
}

// Goes back from a destination position to the source and from there to world space. With neither
// mapping available the source point stays at kFarAway, so the result lies far off instead of
// looking like a valid point near the origin. The mapper returns row then column, while the matrix
// takes column then row.
void MultiPlaneLayer::MapToWorld(Vector3& out, float line, float column) {
    float v = PolygonMatrix::kFarAway, h = PolygonMatrix::kFarAway;
    if (fRectangleMapperFlag && fOwnResampler && fOwnResampler->GetMapper() != nullptr) {
        float p[2];
        fOwnResampler->GetMapper()->MapFloatPoint(line, column, p);
        v = p[0];
        h = p[1];
    } else if (const PolygonMatrix* matrix = GetShutterOpenPolyMatrix()) {
        matrix->MapPoint(line, column, h, v);
    }
    SourceToWorld(out, v, h);
}

void MultiPlaneLayer::GetCellCenterWorld(Vector3& out, SInt32 line, SInt32 column) {
    if (fRectangleMapperFlag && fOwnResampler && fOwnResampler->GetMapper() != nullptr) {
        const RectangleMapper& m = *fOwnResampler->GetMapper();
        // The mapper's centre tables count in 1/256 of a source pixel: a sum of 640 means 2.5.
        const float v = float(m.CentreLineRows()[line] + m.CentreRowOffsets()[column]) / 256.0f;
        const float h =
            float(m.CentreLineColumns()[line] + m.CentreColumnOffsets()[column]) / 256.0f;
        SourceToWorld(out, v, h);
        return;
    }
    float v = 0, h = 0;
    if (const PolygonMatrix* matrix = GetShutterOpenPolyMatrix()) {
        // k runs over the cell's corners: k / 2 picks the upper or lower line and k % 2 the left
        // or right column. The centre is the average of the four source positions; without a
        // matrix it is source point (0, 0).
        for (SInt32 k = 0; k < 4; ++k) {
            float ph, pv;
            matrix->MapPoint(float(line + k / 2), float(column + k % 2), ph, pv);
            v += pv;
            h += ph;
        }
    }
    SourceToWorld(out, v / 4.0f, h / 4.0f);
}

// Samples the source under one destination cell, using corners x and x + 1 of the upper and lower
// corner rows, so both rows have to be filled one entry past the cell. The four corners are
// reduced to their enclosing box in the source, which is then averaged.
void MultiPlaneLayer::SampleCorners(SInt32 x, EnginePixel& out, const ZSpaceResampleLayerBuffer& b,
                                    bool boxArea) {
    const Fixed24Point &tl = b.resample->pointLineA[x], &tr = b.resample->pointLineA[x + 1],
                       &bl = b.resample->pointLineB[x], &br = b.resample->pointLineB[x + 1];
    Host* host = PolygonLightBlur::GetHost();
    out = EnginePixel::Transparent;
    // At this quality only the upper left corner is used, and its nearest source pixel is taken.
    // Positions are in 1/256 pixel: 127 gives pixel 0 and 128 gives pixel 1. The sum is widened to
    // 64 bits so that adding 128 cannot overflow.
    if (host != nullptr && host->GetQuality() == 1) {
        // Halves round up, below 0 as well.
        const SInt32 row = SInt32((int64_t(tl.v) + 128) >> 8);
        const SInt32 column = SInt32((int64_t(tl.h) + 128) >> 8);
        if (row >= 0 && row < fSourceHeight && column >= 0 && column < fSourceWidth)
            out = fSource->LineStart(row)[column];
        return;
    }
    if (!fOwnResampler)
        return;
    const MultiPlaneResample& r = *fOwnResampler;
    SInt32 top, bottom;
    BaseResample::ComputeOneVSpan(tl.v, bl.v, tr.v, br.v, top, bottom);
    SInt32 left = std::min({tl.h, tr.h, bl.h, br.h}), right = std::max({tl.h, tr.h, bl.h, br.h});
    UInt32 width = SpanWidth(left, right), height = SpanWidth(top, bottom);
    PointsInSource status = r.ComputePointsInSource(left, right, top, bottom);
    // Outside the source the result stays transparent; when the box amounts to a whole source
    // pixel, that pixel has already been written and no averaging is needed.
    if (status == kOutsideSource ||
        r.WholeSourcePixel(left, right, top, bottom, fSourceOpaque, out))
        return;
    // Changes the box and its sizes in place, so the width and height taken above must not be
    // reused from before this call.
    r.AdjustSpan(left, width, top, height, right, bottom, status);
    if (status == kPartlyInSource) {
        WeightedPixel acc;
        r.AccumulatePixelAreaEdge(left, width, top, height, acc);
        out = acc.GetPix32();
    } else if (status == kInsideSource) {
        // An opaque source has no alpha to weigh, so a simpler accumulation is enough. A box that
        // crosses the source edge has taken the branch above, where the edge can still make the
        // result partly transparent.
        if (fSourceOpaque) {
            WeightedPixel acc;
            r.AccumulateInsideBox<true>(left, right, top, bottom, acc);
            out = acc.GetOpaquePix32();
        } else if (boxArea) {
            r.BoxAreaPixel(&out, left, right, top, bottom);
        } else {
            WeightedPixel acc;
            r.AccumulateInsideBox<false>(left, right, top, bottom, acc);
            out = acc.GetPix32();
        }
    }
}

// The counterpart of SampleCorners for the rectangle path: it needs no corner rows, but the mapper
// has to be set to the wanted line beforehand, since only the column is passed.
void MultiPlaneLayer::SampleMapped(SInt32 x, EnginePixel& out, const RectangleMapper& mapper) {
    out = EnginePixel::Transparent;
    if (!fOwnResampler)
        return;
    Host* host = PolygonLightBlur::GetHost();
    if (host != nullptr && host->GetQuality() == 1)
        fOwnResampler->SampleNearest(out, x, mapper);
    else if (fSourceOpaque)
        fOwnResampler->SampleBoxAreaOpaque(out, x, mapper);
    else
        fOwnResampler->SampleBoxArea(out, x, mapper);
}

// Samples and lights in one go, giving a finished colour. Neither the mask nor the line span is
// tested here, so the caller has to pass a pixel the layer covers.
void MultiPlaneLayer::ShadePixel(SInt32 y, SInt32 x, EnginePixel& out,
                                 ZSpaceResampleLayerBuffer& buffer) {
    SampleCorners(x, out, buffer, true);
    if (out.alpha != 0)
        LightPixel(y, x, out, buffer);
}

void MultiPlaneLayer::ShadeMappedPixel(SInt32 y, SInt32 x, EnginePixel& out,
                                       const RectangleMapper& mapper,
                                       ZSpaceResampleLayerBuffer& buffer) {
    SampleMapped(x, out, mapper);
    if (out.alpha != 0)
        LightPixel(y, x, out, buffer);
}

// Applies opacity, scene shadow and lights to a sampled colour. The buffer's light span and
// lighting points have to belong to line y.
void MultiPlaneLayer::LightPixel(SInt32 y, SInt32 x, EnginePixel& p, ZSpaceResampleLayerBuffer& b) {
    if (!fFullyOpaque)
        p.alpha = decltype(p.alpha)((UInt32(p.alpha) * UInt32(fOpacity)) >> 8);
    const SInt32 count = ZSpaceLayer::fLightCount;
    if (x < b.lightFirst || x >= b.lightEnd) {
        if (fReceivesSceneShadow && p.alpha != 0)
            ApplySceneShadow(y, x, p, b);
        if (fScaleOutsideLight && count > 0 && ZSpaceLayer::fLights[0] != nullptr) {
            // A negative level is raised to 0 first, as it would turn into a huge unsigned factor.
            // 256 is full scale: red 200 at ambient 64 becomes 50.
            const UInt32 ambient = UInt32(std::max(ZSpaceLayer::fLights[0]->GetAmbientLevel(), 0));
            p.red = decltype(p.red)((p.red * ambient) >> 8);
            p.green = decltype(p.green)((p.green * ambient) >> 8);
            p.blue = decltype(p.blue)((p.blue * ambient) >> 8);
        }
        return;
    }
    // Kept aside because each light receives both the running result and this colour, which has
    // opacity applied but neither shadow nor light.
    const EnginePixel unlit = p;
    const float* q = b.lightingPoints + 3 * size_t(x);
    const Vector3 point(q[0], q[1], q[2]);
    // Starts at zero, so a light that misses this pixel still goes through ApplyLight below, with
    // level 0.
    UInt32 levels[kZSpaceLightCount] = {};
    for (SInt32 i = 0; i < std::min<SInt32>(count, kZSpaceLightCount); ++i) {
        const ThreeDLight* light = ZSpaceLayer::fLights[i];
        if (light == nullptr || light->GetLightApply() == nullptr)
            continue;
        UInt32 level = 0;
        const bool lit = y >= 0 && y < light->LineCount() && light->LineLit(y) &&
                         x >= light->LineLeft(y) && x < light->LineRight(y);
        if (lit) {
            // Kind 2 has its own formula. For the others the line may hold a stretch without
            // falloff, where the NoFalloffLevel formula replaces SpotLevel; its end column is
            // exclusive.
            if (light->GetLightKind() == 2)
                level = light->LineLightLevel(point);
            else if (!light->GetHasNoFalloffRegion(y) || x < light->GetNoFalloffStart(y) ||
                     x >= light->GetNoFalloffEnd(y))
                level = light->SpotLevel(point);
            else
                level = light->NoFalloffLevel(point);
            if (light->GetCastShadowCount() > 0)
                level = light->ShadowedLevel(y, x, level, &b);
        }
        levels[i] = level;
    }
    EnginePixel in = p;
    if (fReceivesSceneShadow)
        ApplySceneShadow(y, x, in, b);
    // Each light works on the output of the one before, so the order of the lights can affect the
    // result.
    for (SInt32 i = 0; i < std::min<SInt32>(count, kZSpaceLightCount); ++i) {
        const ThreeDLight* light = ZSpaceLayer::fLights[i];
        if (light == nullptr || light->GetLightApply() == nullptr)
            continue;
        EnginePixel lightOut;
        light->GetLightApply()->ApplyLight(lightOut, in, unlit, levels[i]);
        in = lightOut;
    }
    p = in;
}

bool MultiPlaneLayer::LineOrPreviousUsed(SInt32 line) const {
    return (line >= 0 && line < fDestHeight && fLineUsed[size_t(line)] != 0) ||
           (line > 0 && line - 1 < fDestHeight && fLineUsed[size_t(line - 1)] != 0);
}

// The path flag has to be tested as well as the map: a map built for an earlier snapshot is still
// there after a switch to the rectangle path and would give old limits.
SInt32 MultiPlaneLayer::GetLineStart(SInt32 line) const {
    if (fRectangleMapperFlag || !fDistortionMap)
        return std::max<SInt32>(fBounds.left, 0);
    return fDistortionMap->GetLineStart(line);
}

// Uses the same condition as GetLineStart, so that both ends of a span come from the same source.
SInt32 MultiPlaneLayer::GetLineEnd(SInt32 line) const {
    if (fRectangleMapperFlag || !fDistortionMap)
        return std::min<SInt32>(fBounds.right, fDestWidth);
    return fDistortionMap->GetLineEnd(line);
}

ZKT_END_NAMESPACE
