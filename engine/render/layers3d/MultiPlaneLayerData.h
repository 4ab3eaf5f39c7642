// The record of a flat layer of the 3D compositor as the effect fills it:
// the layer's settings, where it lands on the destination, its source
// rectangle in the same corner order, and its 3D transform.
#pragma once

#include "ZSpaceLayerData.h"
#include "foundation/Geometry2D.h"
#include "image/Matrix4.h"

ZKT_BEGIN_NAMESPACE

struct MultiPlaneLayerData : ZSpaceLayerData {
    static constexpr SInt32 kMaxLights = kZSpaceLightCount;

    QuadriLateral shutterOpenPoly;
    Vector2 sourceRect[4];
    Matrix4 camera;
};

ZKT_END_NAMESPACE
