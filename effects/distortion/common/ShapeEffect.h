// What the shape effects (Cylinder, Sphere Transition) share: the passes
// their "Faces" choice draws and the drop shadow they lay under the shape.
#pragma once

#include "image/PixWorld.h"
#include "render/layers3d/SphereDistortionData.h"
#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// The "Faces" choices, counted from 0.
enum : SInt32 { kFacesFront = 0, kFacesBack = 1, kFacesBoth = 2 };

// One drawing of the shape: its texture, the faces drawn, whether it is
// laid over what the target holds, and its opacity in percent.
struct FacePass {
    const PixWorld* texture = nullptr;
    RenderFace face = kRenderFront;
    bool drawOver = false;
    float opacity = 100;
};

// The drawings of a faces choice, in order, into passes; answers their
// count (none for a choice out of range). The back faces take the
// alternate image when there is one, and then at full opacity; Both lays
// the front over the back at the front opacity.
SInt32 PlanFacePasses(SInt32 faces, const PixWorld& source, const PixWorld* alternate,
                      float frontOpacity, FacePass passes[2]);

// Writes drawn over its drop shadow into destination. The shadow renderer
// gets a key frame of its own holding the effect's softness, colour,
// distance, angle and intensity (everything else, its scale and opacity
// among them, at the dictionary's defaults) and an unturned matrix.
void LayDropShadow(FilterShell& shell, const PixWorld& drawn, const PixWorld& destination);

} // namespace effectframe

ZKT_END_NAMESPACE
