// The floor shown as a wire grid: its outline and resolution x resolution
// cells, straight in the image between the projected corners.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ParticleCamera;
class PixWorld;

// corners: four world points, 0 and 1 on one side, 2 and 3 on the other.
// reference is turned into the camera's view before it is projected; a line
// joins it to the floor's middle when drawReferenceLine is set. A line with
// an end that projects to no number is left out.
void DrawParticleFloorGrid(const PixWorld& destination, const Vector3* corners,
                           ParticleCamera* camera, const Vector3* reference, SInt32 resolution,
                           const EnginePixel* colour, bool unused, bool drawReferenceLine,
                           bool fromReference);

ZKT_END_NAMESPACE
