/*
 * Draws a four-cornered layer through its perspective mapping and tells spot lights which source
 * position falls under each pixel they may reach. InitLights copies the light settings,
 * PlaceLights turns their targets into scene points, and the lights are then built from both. For
 * a drawn line, the matrix asks the lights for their lit range, writes source positions into the
 * task's light buffer and has the lights turn them into levels. The lights share that buffer, so
 * the positions must be in place before levels are asked for.
 */
#include "PolygonLightBlur.h"

#include "DistortionMap.h"
#include "ResampleBuffers.h"
#include "ResampleProcess.h"

#include "render/layers3d/MultiPlaneLayer.h"

#include "image/Matrix4.h"
#include "render/layers3d/ThreeDSpotLight.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// Null when light k is not a ThreeDSpotLight, so both callers test the result before using it.
ThreeDSpotLight* LightOf(const ResampleProcess* process, SInt32 k) {
    return dynamic_cast<ThreeDSpotLight*>(process->GetLight(k));
}

} // namespace

PolygonLightMatrix::PolygonLightMatrix(const Vector2* corners, const Vector2* sourceRect,
                                       Matrix4* camera, PolygonBlur* owner, Host* host,
                                       ShortRect bounds)
    : PolygonMatrix(corners, sourceRect, camera, owner, host, bounds, false, false) {}

// Gives the lights the scene points under the line's first and last columns, then joins the ranges
// of those that reach it. Gaps are not kept: ranges 10 .. 20 and 50 .. 60 join to 10 .. 60. found
// is only ever set to true here, so the caller must pass it in as false.
void PolygonLightMatrix::ComputeLitRange(SInt32 line, ResampleTask* task, bool& found,
                                         SInt32& first, SInt32& last, SInt32 start, SInt32 end) {
    const ResampleProcess* process = task->GetProcess();
    // Start from an inverted range that min and max pull in to the lights' ends; it means nothing
    // while found is false.
    first = process->Width();
    last = -1;
    const SInt32 n = task->GetLightCount();
    if (n <= 0)
        return;
    // The owner's matrix stands in when this one was given no camera; with neither there are no
    // scene points to measure.
    Matrix4* camera = fCamera != nullptr ? fCamera : (fOwner ? &fOwner->GetMatrix() : nullptr);
    if (camera == nullptr)
        return;
    float v, h;
    MapCornerFloat(line, start, v, h);
    const Vector3 p = CameraPoint(*camera, v, h);
    MapCornerFloat(line, end - 1, v, h);
    const Vector3 q = CameraPoint(*camera, v, h);
    for (SInt32 k = 0; k < n; ++k) {
        ThreeDSpotLight* light = LightOf(process, k);
        if (light == nullptr || line < 0 || line > light->LineCount())
            continue;
        // The limits depend on the line's two end points, so they are set up before LineLit,
        // LineLeft and LineRight are read for it.
        light->SetupLightLimits(line, p, q);
        if (light->LineLit(line)) {
            found = true;
            first = std::min(first, light->LineLeft(line));
            last = std::max(last, light->LineRight(line));
        }
    }
}

// Hands the same positions to each light, which writes to an array of its own, levels[k] or
// nextLevels[k]. Taking the smaller count keeps k within the buffer.
void PolygonLightMatrix::LightLine(SInt32 line, ResampleTask* task, bool next) {
    ResampleBuffer& buffer = *task->GetLightBuffer();
    const ResampleProcess* process = task->GetProcess();
    const SInt32 n = std::min<SInt32>(task->GetLightCount(), buffer.count);
    for (SInt32 k = 0; k < n; ++k)
        if (ThreeDSpotLight* light = LightOf(process, k))
            light->ComputeLineLightLevels(
                buffer.sourceV, buffer.sourceH, line,
                reinterpret_cast<UInt32*>(next ? buffer.nextLevels[k] : buffer.levels[k]));
}

// Positions come from MapCornerFloat, so they are fractional and belong to pixel corners, unlike
// the whole source pixels that NearestLine stores. The range is cut to the buffer's width because
// from and to may lie outside it.
void PolygonLightMatrix::LightSpan(SInt32 line, ResampleTask* task, SInt32 from, SInt32 to,
                                   bool next) {
    ResampleBuffer& buffer = *task->GetLightBuffer();
    if (buffer.sourceV == nullptr || buffer.sourceH == nullptr)
        return;
    const SInt32 lo = std::max<SInt32>(from, 0), hi = std::min<SInt32>(to, buffer.Width());
    for (SInt32 c = lo; c < hi; ++c)
        MapCornerFloat(line, c, buffer.sourceV[c], buffer.sourceH[c]);
    LightLine(line, task, next);
}

// Visits the line before, inside and after the lit range, so positions are stored only where the
// lights need them. With s = 10, e = 50 and a lit range 5 .. 30, the first span is empty, the
// second stores positions for columns 5 .. 29 but puts only 10 .. 29, and the third puts 30 .. 49.
template <class Put>
void PolygonLightMatrix::NearestLine(SInt32 line, ResampleTask* task, SInt32 s, SInt32 e,
                                     bool lightSnapshot, Put put) {
    const SourceRowTable& rows = *task->GetProcess()->GetSourceRows();
    ResampleBuffer& buffer = *task->GetLightBuffer();
    const SInt32 width = task->GetProcess()->Width();
    bool found = false;
    SInt32 a = 0, b = 0;
    if (lightSnapshot && task->GetLightCount() > 0 && buffer.sourceV != nullptr)
        ComputeLitRange(line, task, found, a, b, s, e);
    // Lit columns outside s .. e only place the lights: past a horizon the
    // map would reach back into the source.
    const auto span = [&](SInt32 from, SInt32 to, bool lit) {
        from = std::max<SInt32>(from, 0);
        to = std::min(to, width);
        for (SInt32 c = from; c < to; ++c) {
            SInt32 v, h;
            NearestPosition(line, c, v, h);
            if (lit) {
                buffer.sourceV[c] = float(v);
                buffer.sourceH[c] = float(h);
            }
            if (c < s || c >= e)
                continue;
            // A position outside the source yields no pixel, and put is not called, so the column
            // keeps what it had.
            if (const EnginePixel* p = SourcePixel(v, h, rows))
                put(c, *p);
        }
        // Levels are asked for once, after the whole span has its positions.
        if (lit)
            LightLine(line, task, false);
    };
    if (found) {
        span(s, a, false);
        span(a, b, true);
        span(b, e, false);
    } else {
        span(s, e, false);
    }
}

void PolygonLightMatrix::AccumulateLineNearest(SInt32 line, ResampleTask* task,
                                               FixedDistortionMap* map, const SourceRowTable*,
                                               bool lightSnapshot) {
    if (!map->LineUsed(line) || map->GetComputeEnd(line) >= map->MapWidth())
        return;
    // Sums are indexed by column, so a line whose end reaches the map's width has been dropped
    // whole above rather than cut.
    MotionBlurPixel* sums = task->GetAccumulator()->Accumulators();
    NearestLine(line, task, map->GetComputeStart(line), map->GetComputeEnd(line), lightSnapshot,
                [sums](SInt32 c, const EnginePixel& p) { sums[c].AddPixel(p); });
}

void PolygonLightMatrix::ResampleLineNearest(SInt32 line, EnginePixel* destinationLine,
                                             ResampleTask* task, FixedDistortionMap* map,
                                             const SourceRowTable*, bool lightSnapshot) {
    if (!map->LineUsed(line))
        return;
    // The map is one column wider than the destination line.
    const SInt32 e = std::min(map->GetComputeEnd(line), map->MapWidth() - 1);
    NearestLine(line, task, map->GetComputeStart(line), e, lightSnapshot,
                [destinationLine](SInt32 c, const EnginePixel& p) { destinationLine[c] = p; });
}

// Fills the corners from s to e inclusive, because pixel c lies between corners c and c + 1:
// pixels 10 .. 19 need corners 10 .. 20. The span first grows to take in the lit range, so the map
// also holds points for lit columns that are not drawn.
void PolygonLightMatrix::ComputeMapLine(SInt32 line, ResampleTask* task, FixedDistortionMap* map,
                                        Fixed24Point* points, bool lightSnapshot) {
    if (!map->LineComputed(line))
        return;
    SInt32 s = map->GetComputeStart(line), e = map->GetComputeEnd(line);
    bool found = false;
    SInt32 a = 0, b = 0;
    // A line past the band's last is the next band's to light.
    const bool lit = lightSnapshot && task->GetLightCount() > 0 && line <= task->LastLine();
    if (lit) {
        ComputeLitRange(line, task, found, a, b, s, e);
        if (found) {
            s = std::min(s, a);
            e = std::max(e, b);
        }
    }
    const SInt32 from = std::max<SInt32>(s, 0), to = std::min(e, map->MapWidth() - 1);
    for (SInt32 c = from; c <= to; ++c)
        points[c] = MapCorner(line, c);
    if (found)
        LightSpan(line, task, a, b, true);
}

PolygonLightBlur::PolygonLightBlur(Host* host, const PixWorld& destination,
                                   const PixWorld** lightWorlds, DistortionData& data)
    : PolygonBlur(host, destination, lightWorlds, data, false, false) {
    fLit = true;
    Init(data.sourceRect, destination, data.spotLightBlocks, data.lightApplyBlocks,
         data.findEdgesBlocks);
}

PolygonLightBlur::PolygonLightBlur(Host* host, const PixWorld& destination,
                                   const PixWorld** lightWorlds, MultiPlaneLayerData* layer)
    : PolygonBlur(host, destination, lightWorlds, layer, false) {
    fLit = true;
    if (layer != nullptr)
        Init(layer->sourceRect, destination, layer->spotLights, layer->lightApply,
             layer->findEdges);
}

// Clears the matrix first, so without a polygon none is left over from before. The new matrix
// keeps pointers to the corners and the source rectangle, not copies, so both must outlive it.
void PolygonLightBlur::MakeLitMatrix(const PixWorld& destination) {
    SetShutterOpenPolyMatrix(nullptr);
    if (GetShutterOpenPoly() != nullptr)
        SetShutterOpenPolyMatrix(
            std::make_unique<PolygonLightMatrix>(GetShutterOpenPoly(), GetSourceRect(), GetCamera(),
                                                 this, GetHost(), destination.Box()));
    Init2(destination);
}

void PolygonLightBlur::Init(const Vector2* sourceRect, const PixWorld& destination,
                            const SpotLightDataBlock* spots, const LightApplyDataBlock* applies,
                            const FindEdgesDataBlock* edges) {
    Init1(sourceRect, destination);
    MakeLitMatrix(destination);
    // InitLights reads the resample map, the camera and the polygon, so it follows the setup calls
    // above.
    if (spots != nullptr && applies != nullptr && !IsFromMultiPlane())
        InitLights(spots, applies, edges, nullptr);
    fLightSnapshot = 0;
}

void PolygonLightBlur::InitLights(const SpotLightDataBlock* spots,
                                  const LightApplyDataBlock* applies,
                                  const FindEdgesDataBlock* edges, const SInt32* identifiers) {
    // A darkening ambient needs a light even when none is on.
    if (fLightCount == 0 && applies != nullptr && applies[0].ambient < 100.0f)
        fLightCount = 1;
    // Old lights go before the early returns, so leaving early means having none. fLightCount must
    // not exceed kMaxLights, the length of the arrays filled below.
    for (auto& light : fLights)
        light.reset();
    if (fLightCount == 0 || spots == nullptr || applies == nullptr)
        return;
    for (SInt32 i = 0; i < fLightCount; ++i) {
        fLightSpots[i] = spots[i];
        fLightApplies[i] = applies[i];
        fLightEdges[i] = edges != nullptr ? edges[i] : FindEdgesDataBlock();
    }
    // Must follow the copies, which it reads, and come before the lights, which take fPlacedSpots
    // and the address of fLightPoints.
    PlaceLights();
    const PixWorld* dest = GetResamplePixMap();
    if (dest == nullptr)
        return;
    const PixWorld** worlds = GetLightWorlds();
    static const Vector2 kNoCorners[4] = {};
    const Vector2* corners = GetShutterOpenPoly() != nullptr ? GetShutterOpenPoly() : kNoCorners;
    for (SInt32 i = 0; i < fLightCount; ++i) {
        const SInt32 id = identifiers != nullptr ? identifiers[i] : i;
        // A light without a world of its own uses the destination as its gel, just as a missing
        // polygon becomes four zero corners, so the light is not handed a null for either.
        const PixWorld* gel = worlds != nullptr && worlds[i] != nullptr ? worlds[i] : dest;
        fLights[i] = std::make_unique<ThreeDSpotLight>(
            GetHost(), *dest, *dest, *gel, fPlacedSpots[i], fLightApplies[i], &fLightEdges[i],
            &GetMatrix(), &fLightPoints[i], corners, id);
    }
}

// Starts from the untouched fLightSpots and writes to fPlacedSpots, so calling it again does not
// shift a target twice. A light of type 0 is put at the origin.
void PolygonLightBlur::PlaceLights() {
    Matrix4& camera = GetMatrix();
    const Vector2& centre = camera.GetCenterOffset();
    for (SInt32 i = 0; i < fLightCount; ++i) {
        fPlacedSpots[i] = fLightSpots[i];
        const bool placed = fLightSpots[i].lightType != 0;
        float v = placed ? fLightSpots[i].targetRow : 0;
        float h = placed ? fLightSpots[i].targetCol : 0;
        if (!placed || fLightSpots[i].pointAtSource == 0) {
            fLightPoints[i] = Vector3(h, v, 0);
        } else {
            // CameraPoint adds the centre offset back, so the scene point comes from the original
            // target while fPlacedSpots keeps the one relative to the centre. With centre.x = 100
            // and targetCol = 140, the placed column is 40 and CameraPoint works with 140.
            v -= centre.y;
            h -= centre.x;
            fLightPoints[i] = PolygonMatrix::CameraPoint(camera, v, h);
        }
        fPlacedSpots[i].targetRow = v;
        fPlacedSpots[i].targetCol = h;
    }
}

// Needs all three arrays, and passes over slots with no light, as an early return from InitLights
// leaves them.
void PolygonLightBlur::InitLightLimits(bool* used, SInt32* start, SInt32* end) {
    if (used == nullptr || start == nullptr || end == nullptr)
        return;
    for (SInt32 i = 0; i < fLightCount; ++i)
        if (fLights[i])
            fLights[i]->CopyLightLimits(used, start, end);
}

// Snapshots need matrices of the lit kind, so that calls through the base pointers in list reach
// the lighting overrides. matrices owns them and list only points into it, so they live until
// ResampleSnapshots has returned. n must not exceed kMaxSnapShots, the length of list.
bool PolygonLightBlur::ResampleUsingWeightedPixMap(const PixWorld& source) {
    const SInt32 n = GetNumSnapShots();
    std::unique_ptr<PolygonLightMatrix[]> matrices(new PolygonLightMatrix[size_t(n)]);
    PolygonMatrix* list[kMaxSnapShots] = {};
    for (SInt32 i = 0; i < n; ++i)
        list[i] = &matrices[i];
    return ResampleSnapshots(source, list, true);
}

// The matrix is rebuilt after the base reset, so the one left in place is a PolygonLightMatrix
// made from the polygon as the reset left it.
void PolygonLightBlur::ResetSnapShot(MultiPlaneLayerData& layer) {
    PolygonBlur::ResetSnapShot(layer);
    if (const PixWorld* dest = GetResamplePixMap())
        MakeLitMatrix(*dest);
    fLightSnapshot = 0;
}

ZKT_END_NAMESPACE
