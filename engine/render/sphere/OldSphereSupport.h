// The sphere support of the free sphere renderer: a sphere centred on the
// destination or moved off it, with one point light. The sight lines of
// one octant of pixel offsets meet the sphere once, in a table built per
// render; the row operations read every pixel's surface point from it by
// symmetry, light it and turn it into a texture position.
#pragma once

#include "CommonSphereSupport.h"
#include "foundation/PixTypes.h"
#include "render/resampling/LineLighter.h"

ZKT_BEGIN_NAMESPACE

class OldSphereSupport : public CommonSphereSupport {
public:
    // One table entry: the surface point (x, y, z) relative to the centre,
    // 24.8, x to the left, y up, z to the eye.
    struct TablePoint {
        SInt32 x, y, z;
    };
    enum RotationCase : UInt8 {
        kNoRotation = 0,
        kSpinOnly = 1,
        kTumbleOnly = 2,
        kRotateOnly = 3,
        kGeneralRotation = 4
    };

    OldSphereSupport(Host* host, float radius, float eyeDistance, long destHeight, long destWidth,
                     long textureHeight, long textureWidth, float discRadius, RenderFace face,
                     long imageCentre, float wrapFraction, float polarOffset, float longitudeOffset,
                     float rowsPerRadian, float columnsPerRadian, ShapeWrapping wrapping,
                     PixWorld* texture, float angleX, float angleY, float angleZ, float ambient,
                     float diffuse, float specular, Pix32 lightColour, float lightX, float lightY,
                     float lightZ, float specularExponent, SpecularApplyMode specularMode,
                     float offsetX, float offsetY, float left, float top, float right, float bottom,
                     PixWorld* destination, bool composite, unsigned short opacity,
                     bool suppressSubPixel);
    ~OldSphereSupport() override;

    // False when the user cancelled before the row pass; true otherwise,
    // also when nothing is visible.
    bool ComputeGeometry();

    EngineChannel EdgeCoverage(long row, long column) const override;
    void MapMirroredLines(long row, long mirrorRow) override;
    void MapLinesAboutCentre(long rowAbove, long rowBelow) override;
    void MapLine(long) override {}
    void MapEdgePixels() override;

    // The light levels of a surface point relative to the centre.
    void LightPoint(const float point[3], PointLightLevels* out) const;
    // The same of a 24.8 point.
    void LightFixedPoint(const SInt32 point[3], PointLightLevels* out) const;
    void ReleaseBuffers();

    // Row spans, then the table; exposed for the tests.
    void ComputeRowSpans();
    void BuildIntersectionTable();
    const TablePoint* GetTable() const { return fTable; }
    long GetTableSize() const { return fTableSize; }
    UInt8 GetRotationCase() const { return fRotationCase; }
    // Maps every pixel through the whole rotation (the tests compare the
    // special cases with it).
    void UseGeneralRotation() { fRotationCase = kGeneralRotation; }
    SInt16 GetCentreColumn() const { return fCentreColumn; }
    float GetFractionX() const { return fFractionX; }
    float GetFractionY() const { return fFractionY; }
    bool UsesSubPixelCentre() const { return fSubPixelCentre; }
    long GetAmbientLevel() const { return fAmbientLevel; }
    long GetDiffuseLevel() const { return fDiffuseLevel; }
    long GetSpecularLevel() const { return fSpecularLevel; }
    const SInt32* GetSpecularCurve() const { return fSpecularCurve; }
    long GetFirstDiscRow() const { return fFirstRow; }
    long GetLastDiscRow() const { return fLastDiscRow; }

    enum { kCurveEntries = 110 };

private:
    void MapRow(long row, long d, bool below, long first, long last);
    void PixelPoint(long x, long d, bool below, SInt32 p[3]) const;
    // The texture position of a rotated point into the map.
    void StoreAngles(long row, long column, float x, float y, float z);
    void StorePoint(long row, long column, const SInt32 q[3]);
    // Polar angle and longitude (16.16 degrees) of a rotated 24.8 point.
    void PointAngles(const SInt32 q[3], SInt32 angles[2]) const;
    void StoreSource(long row, long column, const SInt32 angles[2]);
    bool InMap(long row, long column) const;
    // With per-pixel light: the pixel lit at the point, mirrored as asked.
    void LightMirrored(long row, long column, const SInt32 p[3], bool flipX, bool flipY) const;
    // The symmetric turns' rows: unturned, spun or tumbled only.
    void MapRowSymmetric(long row, long mirrorRow, long d, long first, long last);
    void StoreFloatPoint(long row, long column, const float p[3]);
    PointLightLevels* LevelsAt(long row, long column) const {
        return fLightLevels + row * fMapWidth + column;
    }

    float fOffsetX = 0, fOffsetY = 0;
    float fCentreY = 0, fCentreX = 0;
    float fFractionX = 0, fFractionY = 0;
    SInt32* fSpecularCurve = nullptr;
    float fLight[3] = {};
    float fEye[3] = {};
    long fAmbientLevel = 0, fDiffuseLevel = 0, fSpecularLevel = 0;
    UInt8 fRotationCase = kNoRotation;
    long fTableSize = 0;
    long fTableSquare = 0;
    TablePoint* fTable = nullptr;
};

ZKT_END_NAMESPACE
