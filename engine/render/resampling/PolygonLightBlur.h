// A polygon resampler that lights what it draws: up to three 3D spot
// lights, placed on the layer, learn the lines and columns the layer
// covers; each map line tells them the source positions of the span they
// reach, and the band applies their levels to the drawn line.
#pragma once

#include "PolygonBlur.h"
#include "PolygonMatrix.h"

#include "render/filters/FindEdgesDataBlock.h"
#include "render/edges/LightDataBlocks.h"

ZKT_BEGIN_NAMESPACE

class PolygonLightMatrix : public PolygonMatrix {
public:
    PolygonLightMatrix() = default;
    PolygonLightMatrix(const Vector2* corners, const Vector2* sourceRect, Matrix4* camera,
                       PolygonBlur* owner, Host* host, ShortRect bounds);

    void AccumulateLineNearest(SInt32 line, ResampleTask* task, FixedDistortionMap* map,
                               const SourceRowTable* rows, bool lightSnapshot) override;
    void ResampleLineNearest(SInt32 line, EnginePixel* destinationLine, ResampleTask* task,
                             FixedDistortionMap* map, const SourceRowTable* rows,
                             bool lightSnapshot) override;
    void ComputeMapLine(SInt32 line, ResampleTask* task, FixedDistortionMap* map,
                        Fixed24Point* points, bool lightSnapshot) override;

    // Every light's limits for the line from the scene points of columns
    // start and end - 1; first .. last (exclusive) the union of the lit
    // ranges when found.
    void ComputeLitRange(SInt32 line, ResampleTask* task, bool& found, SInt32& first, SInt32& last,
                         SInt32 start, SInt32 end);

private:
    // Each light's levels of the line into the task's current or next
    // level arrays, from the source positions already in its buffer.
    void LightLine(SInt32 line, ResampleTask* task, bool next);
    // The source positions of columns from .. to - 1 for the lights, then
    // their levels.
    void LightSpan(SInt32 line, ResampleTask* task, SInt32 from, SInt32 to, bool next);
    // The nearest-pixel line split at the lit range: put(column, pixel)
    // for each source pixel, the lit columns' positions kept for the lights.
    template <class Put>
    void NearestLine(SInt32 line, ResampleTask* task, SInt32 s, SInt32 e, bool lightSnapshot,
                     Put put);
};

class PolygonLightBlur : public PolygonBlur {
public:
    PolygonLightBlur(Host* host, const PixWorld& destination, const PixWorld** lightWorlds,
                     DistortionData& data);
    // A flat layer of the 3D compositor, which makes its lights itself.
    PolygonLightBlur(Host* host, const PixWorld& destination, const PixWorld** lightWorlds,
                     MultiPlaneLayerData* layer);
    ~PolygonLightBlur() override = default;

    // identifiers may be null (light i is then i). Replaces the lights.
    void InitLights(const SpotLightDataBlock* spots, const LightApplyDataBlock* applies,
                    const FindEdgesDataBlock* edges, const SInt32* identifiers);
    void PlaceLights();
    // The lights stay; only the matrix is replaced.
    void ResetSnapShot(MultiPlaneLayerData& layer) override;

    const SpotLightDataBlock& GetPlacedSpot(SInt32 i) const { return fPlacedSpots[i]; }
    const Vector3& GetLightPoint(SInt32 i) const { return fLightPoints[i]; }

protected:
    void InitLightLimits(bool* used, SInt32* start, SInt32* end) override;
    bool ResampleUsingWeightedPixMap(const PixWorld& source) override;

private:
    void Init(const Vector2* sourceRect, const PixWorld& destination,
              const SpotLightDataBlock* spots, const LightApplyDataBlock* applies,
              const FindEdgesDataBlock* edges);
    void MakeLitMatrix(const PixWorld& destination);

    SpotLightDataBlock fLightSpots[kMaxLights];
    SpotLightDataBlock fPlacedSpots[kMaxLights];
    LightApplyDataBlock fLightApplies[kMaxLights];
    FindEdgesDataBlock fLightEdges[kMaxLights];
    Vector3 fLightPoints[kMaxLights];
    SInt32 fLightSnapshot = 0;
};

ZKT_END_NAMESPACE
