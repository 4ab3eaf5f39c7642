// What a scene does before its bands, for tests that drive the bands or
// the layers themselves: every layer readied. The layer array comes with
// the snapshots.
#pragma once

#include "render/layers3d/MultiPlane.h"
#include "render/layers3d/ZSpaceLayer.h"

namespace scenetest {

inline void PrepareScene(zkt::MultiPlane& scene) {
    if (scene.GetLayer(0) == nullptr)
        scene.SetMotionBlur(1);
    for (SInt32 i = 0; i < scene.GetLayerCount(); ++i) {
        zkt::ZSpaceLayer* layer = scene.GetLayer(i);
        layer->FindCoincidentLayers();
        layer->InitLights();
        layer->PrepareSnapShot();
    }
}

} // namespace scenetest
