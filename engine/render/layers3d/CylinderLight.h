// A point light with ambient, diffuse and specular (Phong) terms on a
// picture wrapped around a cylinder. The surface normal follows from the
// point: a horizontal axis leaves it no x component, a vertical one no y
// component, and a tumbled axis is taken out explicitly. Amounts and levels
// are on a 0..256 scale; the pixel operations only read the light.
#pragma once

#include "SphereDistortionData.h"

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "render/resampling/LineLighter.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

// A point in 24.8 fixed point.
struct Fixed24Point3 {
    SInt32 x = 0;
    SInt32 y = 0;
    SInt32 z = 0;
};

class CylinderLight {
public:
    static constexpr SInt32 kSpecularEntries = 110;

    // Amounts in per cent; a back face keeps only the ambient term.
    CylinderLight(float ambient, float diffuse, float specular, Pix32 colour, float lightX,
                  float lightY, float lightZ, float shininess, SpecularApplyMode mode,
                  ShortPoint centre, UInt8 fieldRendering, float eyeDistance, RenderFace face,
                  float radius, float offset, UInt8 offsetAlongX, float axisA, float axisB);
    // Copies own their specular tables.
    CylinderLight(const CylinderLight& other);
    CylinderLight& operator=(const CylinderLight& other);
    ~CylinderLight() = default;

    void HorizontalLightPixel(EnginePixel* pixel, const Vector3* point) const;
    void VerticalLightPixel(EnginePixel* pixel, const Vector3* point) const;
    // along: the position along the axis, 24.8.
    void VerticalTumbleLightPixel(const Fixed24Point3& point, PointLightLevels* levels,
                                  SInt32 along) const;
    void VerticalUntumbleLightPixel(const Vector3& point, PointLightLevels* levels) const;

    void ComputeLevels(const Vector3& p, const Vector3& n, PointLightLevels& out) const;
    void ApplyLevels(EnginePixel& pixel, const PointLightLevels& levels) const;

    SInt32 GetAmbient() const { return fAmbient; }
    SInt32 GetDiffuse() const { return fDiffuse; }
    SInt32 GetSpecular() const { return fSpecular; }
    bool IsLit() const { return fLit; }
    bool IsColoured() const { return fColoured; }
    bool IsAmbientOnly() const { return fAmbientOnly; }
    const Vector3& GetLightPosition() const { return fLightPosition; }
    const Vector3& GetEyePosition() const { return fEyePosition; }
    const SInt32* GetSpecularTable() const { return fSpecularTable.get(); }

private:
    bool fDifference = false;
    SpecularApplyMode fMode = 0;
    std::unique_ptr<SInt32[]> fSpecularTable; // kSpecularEntries, 16.16
    float fLightX = 0, fLightY = 0, fLightZ = 0;
    SInt32 fAmbient = 0, fDiffuse = 0, fSpecular = 0;
    Pix32 fColour;
    Vector3 fLightPosition;
    Vector3 fEyePosition;
    float fShininess = 0;
    bool fLit = false, fColoured = false, fAmbientOnly = false;
    ShortPoint fCentre;
    bool fFieldRendering = false;
    float fRadius = 0;
    float fAxisA = 0, fAxisB = 0;
};

ZKT_END_NAMESPACE
