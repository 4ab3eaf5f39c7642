// The placement of one trail copy (or of the source) by the trail effects.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"

ZKT_BEGIN_NAMESPACE

struct TrailGeometry {
    // Fractions of the layer, vertical first; 0.5, 0.5 is the centre.
    Vector2 position;
    // Depth, a fraction of the destination width.
    float positionZ = 0;
    float scaleX = 0, scaleY = 0;
    // Degrees.
    float rotation = 0, tumble = 0, spin = 0;
    Vector2 pivot;
    float pivotZ = 0;
    // The used part of the source, fractions of its size.
    float cropLeft = 0, cropTop = 0, cropRight = 1.0f, cropBottom = 1.0f;

    // False only for the centred, unscaled, unturned, uncropped placement.
    bool IsTransformed() const {
        return !(position.y == 0.5f && position.x == 0.5f && scaleX == 1 && scaleY == 1 &&
                 rotation == 0 && tumble == 0 && spin == 0 && cropLeft == 0 && cropTop == 0 &&
                 cropRight == 1 && cropBottom == 1);
    }
};

ZKT_END_NAMESPACE
