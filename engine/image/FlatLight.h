// The light of a flat picture drawn into 3D space. Here the light's
// amounts and switches and its ambient-only scaling; lighting through a
// surface plane needs the layer compositor's scene and leaves pixels
// unchanged until a plane is given.
#pragma once

#include "foundation/PixTypes.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class BaseLight : public HostDependent {
public:
    explicit BaseLight(Host* host) : HostDependent(host) {}
    BaseLight(const BaseLight& other);
    BaseLight& operator=(const BaseLight& other);
    ~BaseLight() override;

    // The keyframe set-up's arithmetic: percentages become trunc(v * 2.565)
    // (shininess trunc(v * 2 * 2.565)), then the switches follow.
    void SetUpAmounts(float ambient, float diffuse, float specular, float shininess,
                      const Pix32& colour);

    // The three switches: any of them set means pixels are lit.
    bool AnySwitchSet() const { return fAmbientNotFull || fHasDiffuse || fHasSpecular; }
    bool IsAmbientOnly() const { return fAmbientOnly; }
    SInt32 GetAmbient() const { return fAmbient; }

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

    // Lights the pixel in place for the source area (v, dv, h, dh).
    void LightPixel(EnginePixel* pixel, float v, float dv, float h, float dh) const;
    // Lights the pixel in place at the picture position (v, h).
    void LightPixel(EnginePixel* pixel, float v, float h) const;
};

ZKT_END_NAMESPACE
