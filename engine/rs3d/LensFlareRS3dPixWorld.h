// The element textures of the OpenGL light renderers: pure-cache images
// whose pixels are built when the card first needs them, from a picture
// of the running plug-in or generated (the glare ring and the stripe).
#pragma once

#include "RS3dPixWorld.h"
#include "ZktConfig.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

// Colours and settings of one renderer; the textures only point to it.
struct FlareInfo {
    FlareInfo() : fFlareColor(255, 0, 0, 0), fStripeColor(255, 0, 0, 0) {}

    Pix32 fFlareColor;
    float fFlareIntensity = 0.0f;
    Pix32 fStripeColor;
    // Every value of 1 or more gives the same stripe.
    float fStripeIntensity = 0.0f;
    // -2 .. 2 spans the five glare-ring pictures.
    float fRingSaturation = 0.0f;
};

// Time IDs: which renderer's art a texture is, so that plug-ins may ship
// different pictures under one ID.
enum : uint32_t {
    kLensFlareTimeID = 0,
    kGlareTimeID = 1,
    kGlitterTimeID = 2,
    kGlintTimeID = 3,
    kSimpleLensFlareTimeID = 4
};

class LensFlareRS3dPixWorld : public RS3dPixWorld {
public:
    enum : unsigned long { kGlareRing = 15, kStripe = 16 };

    LensFlareRS3dPixWorld(FlareInfo* info, const RenderKey& key, unsigned long kind,
                          unsigned long timeId, const RS3dTextureParam& param);
    ~LensFlareRS3dPixWorld() override;

    // Builds the pixels when the cache world holds none.
    XGWorld PixMap() const override;

    // The picture a kind is loaded from; 0 for the generated kinds.
    static short GetRes(unsigned long kind);
    static float SmoothStep(float edge0, float edge1, float x);

private:
    void LoadTexture(unsigned long kind, short bitmapId) const;
    void DrawStripe() const;
    void LoadGlareRingTexture(PixWorld& world, short bitmapId) const;
    void DrawGlareRingBlend(float t, PixWorld& from, PixWorld& to) const;
    void DrawGlareRing() const;

    FlareInfo* fInfo;
};

ZKT_END_NAMESPACE
