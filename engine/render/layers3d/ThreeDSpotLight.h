// A scene light as it falls on one flat layer: the layer's plane, which
// part of each destination line the cone reaches (and which part needs no
// falloff), the levels of a line or a pixel, and a line of levels applied
// to the pixels in the light's mode. One object per light and layer.
#pragma once

#include "ThreeDLight.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class Matrix4;
class RectangleMapper;

class ThreeDSpotLight : public ThreeDLight {
public:
    // Where a line meets the cone: screen columns of the crossings that lie
    // on the cone's half that opens toward the target.
    struct ConeCrossings {
        SInt32 count = 0;
        float h[2] = {0, 0};
        SInt32 root[2] = {0, 0};
    };
    // One column of a distortion line: the source position (row, column)
    // and the offset added to each.
    struct DistortionLinePoint {
        float row = 0;
        float column = 0;
        float rowOffset = 0;
        float columnOffset = 0;
    };

    // The gel and the edges block are accepted and not read. corners: the
    // layer's four corners (row, column), mapped by the layer's matrix.
    ThreeDSpotLight(Host* host, const PixWorld& source, const PixWorld& dest, const PixWorld& gel,
                    SpotLightDataBlock& spot, LightApplyDataBlock& apply,
                    const FindEdgesDataBlock* edges, const Matrix4* layer, const Vector3* target,
                    const Vector2* corners, SInt32 lightIndex);
    ~ThreeDSpotLight() override;

    // first and last: the scene points of the line's first and last column.
    void SetupLightLimits(SInt32 line, const Vector3& first, const Vector3& last);
    // rows and columns: each destination column's source position.
    void ComputeLineLightLevels(const float* rows, const float* columns, SInt32 line,
                                UInt32* levels) const;
    // points: each destination column's source position and its offsets.
    void ComputeLinePointLightLevels(const DistortionLinePoint* points, SInt32 line,
                                     UInt32* levels) const;
    // mapper: set to the line; its float positions place the columns.
    void ComputeLinePointLightLevels(const RectangleMapper& mapper, SInt32 line,
                                     UInt32* levels) const;
    UInt32 PixelLightLevel(SInt32 line, SInt32 column, ZSpaceLayer* const* skipLayers,
                           SInt32 skipCount, const Vector3& point,
                           ZSpaceResampleLayerBuffer* context) const;
    // second may be null.
    void ApplyLightLine(const EnginePixel* source, EnginePixel* dest, const EnginePixel* second,
                        UInt32* levels, SInt32 line) const;
    // True when a crossing lies at or behind the eye plane.
    bool IntersectLineWithCone(float cosHalfAngle, const Vector3& point, const Vector3& direction,
                               ConeCrossings& out) const;

    const Matrix4* GetLayerMatrix() const { return fLayerMatrix; }
    const Plane* GetLayerPlane() const { return fOwnLayerPlane.get(); }
    float GetPlaneDistance() const { return fPlaneDistance; }
    SInt32 GetPlaneDistance248() const { return fPlaneDistance248; }
    bool GetLightBehindLayer() const { return fLightBehindLayer; }
    const Vector3& GetFoot() const { return fFoot; }

private:
    UInt32 LevelAt(SInt32 line, SInt32 column, const Vector3& p) const;
    // sourceAt(x): the source position (column, row) of column x.
    template <class SourceAt>
    void PointLevels(SInt32 line, UInt32* levels, SourceAt sourceAt) const;

    const Matrix4* fLayerMatrix = nullptr;
    std::unique_ptr<Plane> fOwnLayerPlane;
    SInt32 fPlaneDistance248 = 0;
    bool fLightBehindLayer = false;
    Vector3 fFoot;
    bool fConeLimit = false;
};

ZKT_END_NAMESPACE
