// The light of a flat picture drawn into 3D space: a point light with
// ambient, diffuse and specular terms and an optional colour, read from the
// effect's keyframe. A picture position becomes a scene point through the
// picture's matrix (or, for a cube, on one of its faces); the surface
// plane's normal gives the diffuse and specular terms.
#pragma once

#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;
class Matrix4;
class Plane;

class BaseLight : public HostDependent {
public:
    explicit BaseLight(Host* host) : HostDependent(host) {}
    BaseLight(const BaseLight& other);
    BaseLight& operator=(const BaseLight& other);
    ~BaseLight() override;

    // The amounts, shininess and colour from the keyframe (IDs 53 to 57).
    void SetUp(BaseKeyFrame& keyFrame);
    // The keyframe set-up's arithmetic: percentages become trunc(v * 2.565)
    // (shininess trunc(v * 2 * 2.565)), then the switches follow.
    void SetUpAmounts(float ambient, float diffuse, float specular, float shininess,
                      const Pix32& colour);

    // The three switches: any of them set means pixels are lit.
    bool AnySwitchSet() const { return fAmbientNotFull || fHasDiffuse || fHasSpecular; }
    bool IsAmbientOnly() const { return fAmbientOnly; }
    SInt32 GetAmbient() const { return fAmbient; }
    SInt32 GetDiffuse() const { return fDiffuse; }
    SInt32 GetSpecular() const { return fSpecular; }
    // The specular table read at x (|x| up to 1), 16.16; 0 without a table.
    SInt32 SpecularLookup(float x) const;

protected:
    SInt32 fDiffuse = 0;
    SInt32 fSpecular = 0;
    SInt32* fSpecularTable = nullptr; // 101 entries, built with the scene lighting
    // Switches, one byte each, in this order.
    UInt8 fAmbientNotFull = 0;
    UInt8 fHasDiffuse = 0;
    UInt8 fHasSpecular = 0;
    UInt8 fColoured = 0;
    UInt8 fAmbientOnly = 0;
    SInt32 fAmbient256 = 256 << 8;
    SInt32 fAmbient = 256;
    SInt32 fShininess = 0;
    Pix32 fColour = Pix32(255, 255, 255, 255);
};

class FlatLight : public BaseLight {
public:
    explicit FlatLight(Host* host) : BaseLight(host) {}
    ~FlatLight() override = default;

    // Lights the pixel in place for the source area (v, dv, h, dh).
    void LightPixel(EnginePixel* pixel, float v, float dv, float h, float dh) const;
    // Lights the pixel in place at the picture position (v, h).
    void LightPixel(EnginePixel* pixel, float v, float h) const;
    // Lights the pixel in place at the scene point (h, v, 0), taken as it is.
    void LightPixelAtPoint(EnginePixel* pixel, float v, float h) const;

    // The scene point of a picture position.
    virtual Vector3 Convert3D(float v, float h) const;

    // The geometry; the matrix and the plane are borrowed and must outlive
    // the light. Without a plane only the ambient-only case lights.
    void SetGeometry(Matrix4* matrix, Plane* plane, const Vector3& light, const Vector3& eye,
                     float topOffset, float leftOffset);
    const Vector3& GetLightPosition() const { return fLightPosition; }
    const Vector3& GetEyePoint() const { return fEyePoint; }
    float GetTopOffset() const { return fTopOffset; }
    float GetLeftOffset() const { return fLeftOffset; }

protected:
    void Light(EnginePixel* pixel, const Vector3& point) const;
    Matrix4* GetLayerMatrix() const { return fMatrix; }

private:
    Vector3 fLightPosition;
    Vector3 fEyePoint;
    Matrix4* fMatrix = nullptr;
    Plane* fPlane = nullptr;
    float fTopOffset = 0;
    float fLeftOffset = 0;
};

// The light of one face of a cube: positions on the face are placed on
// that face of a W x H x depth box before the matrix.
class CubeLight : public FlatLight {
public:
    // picture: the face's picture; frame: where it is centred; face 1..6.
    CubeLight(Host* host, Matrix4* matrix, Plane* plane, ShortRect picture, ShortRect frame,
              BaseKeyFrame& keyFrame, float depth, SInt16 face);
    CubeLight(const CubeLight&) = default;
    CubeLight& operator=(const CubeLight&) = default;
    ~CubeLight() override = default;

    Vector3 Convert3D(float v, float h) const override;

private:
    SInt16 fFace;
    float fDepth;
    float fFaceWidth;
    float fFaceHeight;
};

ZKT_END_NAMESPACE
