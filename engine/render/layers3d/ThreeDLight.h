// The light of the 3D layer compositor: a spot light that also knows where
// it stands in the scene and which way it points, applies its colour
// through a LightApply object, may carry a specular power table, and holds
// the shadows other layers cast on the layer it lights. The levels at a
// scene point are on the intensity word's scale (256 full; 0x8000 at 16
// bits); shadow amounts are bytes in both builds.
#pragma once

#include "CastShadow.h"
#include "LightApply.h"

#include "foundation/Plane.h"
#include "render/lighting/SpotLight.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class ThreeDLight : public SpotLight {
public:
    static constexpr SInt32 kSpecularEntries = 101;

    // target: the scene point the light aims at; lightIndex goes to every
    // cast shadow's set-up.
    ThreeDLight(Host* host, const PixWorld& source, const PixWorld& dest, SpotLightDataBlock& spot,
                LightApplyDataBlock& apply, const Vector3* target, SInt32 lightIndex);
    ~ThreeDLight() override;

    // Frees the cast shadows, the apply object, the axis plane, the
    // specular table and the layer tables; may run twice.
    void FreeThreeDData();
    // Once per light, before AllocateCastShadows.
    void AllocateLayerShadowTables(SInt32 layerCount);
    void AllocateCastShadows(SInt32 count);
    void SetupCastShadow(ZSpaceLayer* caster, ZSpaceLayer* receiver, SInt32 slot,
                         SInt32 casterIndex, SInt32 lightNumber);
    // Darkens *level by the shadows at the pixel whose casters are not
    // among the first skipCount skip layers.
    void ApplyCastShadows(SInt32 line, SInt32 column, ZSpaceLayer* const* skipLayers,
                          SInt32 skipCount, UInt32* level,
                          ZSpaceResampleLayerBuffer* context) const;
    SInt32 CastShadowLine(SInt32 slot, SInt32 a, SInt32 b, UInt8* c, UInt8* d,
                          ZSpaceResampleLayerBuffer* e) const;

    // Levels at a scene point of the lit layer.
    UInt32 SpotLevel(const Vector3& p) const;
    UInt32 NoFalloffLevel(const Vector3& p) const;
    UInt32 LineLightLevel(const Vector3& p) const;
    // The level darkened by the union of the light's cast shadows.
    UInt32 ShadowedLevel(SInt32 line, SInt32 column, UInt32 level,
                         ZSpaceResampleLayerBuffer* buffer) const;
    // The level darkened by a shadow amount u (0..255).
    UInt32 AttenuateLevel(UInt32 u, UInt32 level) const;

    const LightApply* GetLightApply() const { return fLightApply.get(); }
    const SInt32* GetSpecularTable() const { return fSpecularTable.get(); }
    const Vector3& GetScenePosition() const { return fScenePosition; }
    const Vector3& GetLightPosition() const { return fSourcePoint; }
    const Vector3& GetDirection() const { return fDirection; }
    const Vector3& GetSweepDirection() const { return fSweepDirection; }
    const Vector3& GetAxis() const { return fAxis; }
    const Plane* GetAxisPlane() const { return fAxisPlane.get(); }
    UInt8 GetLightKind() const { return fLightKind; }
    bool GetCastsShadows() const { return fCastsShadows; }
    SInt32 GetShadowStrength() const { return fShadowStrength; }
    SInt32 GetCastShadowCount() const { return fCastShadowCount; }
    CastShadow* GetCastShadow(SInt32 slot) const {
        return fCastShadows && slot >= 0 && slot < fCastShadowCount ? &fCastShadows[size_t(slot)]
                                                                    : nullptr;
    }
    UInt8 GetSlotKind(SInt32 slot) const { return fSlotKind[size_t(slot)]; }
    SInt32 GetSlotOfLayer(SInt32 layer) const { return fSlotOfLayer[size_t(layer)]; }
    SInt32 GetLayerOfSlot(SInt32 slot) const { return fLayerOfSlot[size_t(slot)]; }
    float GetSweepAngle() const { return fSweepAngle; }
    UInt32 GetSavedLightIntensity() const { return fSavedLightIntensity; }
    SInt32 GetSavedSpecularIntensity() const { return fSavedSpecularIntensity; }

protected:
    // I(p): the diffuse intensity at a point dist away.
    UInt32 DiffuseAt(float dist) const;

    std::unique_ptr<LightApply> fLightApply;
    std::unique_ptr<SInt32[]> fSpecularTable; // kSpecularEntries, 16.16
    Vector3 fScenePosition;                   // the eye point
    Vector3 fSourcePoint;                     // the light position in the scene
    UInt8 fLightKind = 0;
    SInt32 fCastShadowCount = 0;
    std::unique_ptr<CastShadow[]> fCastShadows;
    std::unique_ptr<UInt8[]> fSlotKind;     // per scene layer
    std::unique_ptr<SInt32[]> fSlotOfLayer; // per scene layer, -1 none
    std::unique_ptr<SInt32[]> fLayerOfSlot; // per scene layer
    bool fCastsShadows = false;
    SInt32 fShadowStrength = 0; // 0..256
    UInt32 fFullShadowFactor = 0;
    UInt32 fPartialShadowFactor = 0;
    SInt32 fLightIndex = 0;
    Vector3 fDirection; // unit, target to light
    Vector3 fSweepDirection;
    std::unique_ptr<Plane> fAxisPlane;
    Vector3 fAxis; // target - light
    float fSweepAngle = 0;
    UInt32 fSavedLightIntensity = 0;
    SInt32 fSavedSpecularIntensity = 0;
    // Set by the lit layer's light.
    const Plane* fLayerPlane = nullptr;
    float fPlaneDistance = 0;
};

ZKT_END_NAMESPACE
