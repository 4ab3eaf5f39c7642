// One face of the cylinder for one frame: the inputs checked and
// normalised, the support and its set-up, the geometry and resample passes,
// then a rotation, a sub-pixel shift or nothing more.
#pragma once

#include "foundation/PixTypes.h"
#include "jobs/Host.h"
#include "render/layers3d/SphereDistortionData.h"
#include "render/resampling/LineLighter.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

// Angles in degrees; crop edges, light position and centre offsets in
// pixels; scales 1 = 100 %; wrap 0..1; axial a fraction of the destination
// height; light amounts and opacity in per cent. composite lays the face
// over what destination holds; without it the destination is replaced.
void DrawCylinder(Host* host, const PixWorld& source, PixWorld& destination, unsigned char flat,
                  long wrapMode, float tumble, float spin, float rotate, float cropLeft,
                  float cropTop, float cropRight, float cropBottom, float scaleX, float scaleY,
                  float perspective, float wrap, float axial, float spare, float ambient,
                  float diffuse, float specular, Pix32 lightColour, float lightX, float lightY,
                  float lightZ, float falloff, SpecularApplyMode specularApply, RenderFace face,
                  unsigned char fieldRendering, RenderQuality quality, float centreX, float centreY,
                  unsigned char composite, float opacity, long field);

// The angle into [-180, 180] (+180 only from negative whole turns).
float NormalizeCylinderAngle(float degrees);
// Per cent to the 0..255 opacity level (× 2.555, truncated).
UInt16 CylinderOpacityLevel(float percent);

ZKT_END_NAMESPACE
