// The purely procedural bump surfaces: periodic fractal noise, so that the
// relief tiles seamlessly. Rock is isotropic; scratches take a lattice of
// many periods across one axis and one along the other, which stretches
// the noise into long streaks.
#pragma once

#include "BumpMap.h"

ZKT_BEGIN_NAMESPACE

class RockSurface : public BumpMap {
public:
    RockSurface(int width, int height, bool color) : BumpMap(width, height, color) {}
    RockSurface(int size, bool color) : BumpMap(size, color) {}
    ~RockSurface() override = default;

    // The Rock effect's surface, generated; null when it cannot be made.
    // The caller deletes it.
    static RockSurface* CreateSurf(BaseKeyFrame* keyFrame, Host* host);
    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance);

    void fGenerateMap() override;
};

class ScratchSurface : public BumpMap {
public:
    ScratchSurface(int width, int height, bool color) : BumpMap(width, height, color) {}
    ScratchSurface(int size, bool color) : BumpMap(size, color) {}
    ~ScratchSurface() override = default;

    static void BuildRenderKey(BaseKeyFrame& keyFrame, RenderKey& key, int instance);

    void fGenerateMap() override;
};

ZKT_END_NAMESPACE
