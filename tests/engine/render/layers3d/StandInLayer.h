// A layer of a scene for tests of the lights and their cast shadows.
#pragma once

#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/ZSpaceLayer.h"

ZKT_BEGIN_NAMESPACE

// A layer that answers nothing of its own, to show what the base keeps.
class StandInLayer : public ZSpaceLayer {
public:
    using ZSpaceLayer::ZSpaceLayer;
    // A sphere: the cast shadows set up between two of them cast nothing
    // and read nothing of them.
    StandInLayer(MultiPlane* scene, const PixWorld& source, SInt32 index)
        : ZSpaceLayer(scene, source, nullptr, index, false) {
        fLayerKind = kSphereLayer;
    }
    void PrepareSnapShot() override {}
    void ResampleLine(SInt32, ZSpaceResampleTask&) override {}
    void ResamplePixel(SInt32, SInt32, ResampleMixedPoint&, SInt32,
                       ZSpaceResampleLayerBuffer&) override {}
    void SetSnapShot(SInt32, MultiPlaneLayerData&) override {}
    void SetSphereSnapShot(SphereDistortionData*, ZSpaceLayerData*, SInt32, bool, bool) override {}
    void SetupRectangleMapper(RectangleMapper&) override {}
    void SetupCastShadows(ZSpaceLayer*, SInt32, SInt32) override {}
    void FindCoincidentLayers() override {}
    bool HasUnprocessedCoincidentLayer(LayersProcessedList&) override { return false; }
    void RestoreSnapShot(SInt32) override {}
    void CleanUp() override { BaseCleanUp(); }
    bool HasMotion() override { return false; }
    void InitLineLightLimits(SInt32, ZSpaceResampleLayerBuffer&, RectangleMapper&) override {}
    void InitLights() override {}
    Plane* GetPlane() override { return nullptr; }
    void CastShadowByIndex(SInt32, SInt32, SInt32, UInt8, UInt8*, UInt8*,
                           ZSpaceResampleLayerBuffer&) override {}
    void CastShadowByLayer(ZSpaceLayer*, SInt32, SInt32, UInt8, UInt8*, UInt8*, UInt8*, UInt8*,
                           ZSpaceResampleLayerBuffer&) override {}
    void MapToWorld(Vector3&, float, float) override {}
};

ZKT_END_NAMESPACE
