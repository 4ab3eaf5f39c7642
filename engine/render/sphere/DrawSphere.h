// The free sphere renderer: one picture wrapped round a sphere seen in
// perspective, turned about three axes and lit by one point light, drawn
// into a destination or composited over it.
#pragma once

#include "foundation/PixTypes.h"
#include "image/FilterUtil.h"
#include "jobs/Host.h"
#include "render/layers3d/SphereDistortionData.h"
#include "render/resampling/LineLighter.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;

// The sphere's figures from the user's settings.
struct SphereFigures {
    float radius = 0;      // R, texture pixels
    float eyeDistance = 0; // D
    float discRadius = 0;  // the outline's radius on the image
    float rowsPerRadian = 0;
    float columnsPerRadian = 0;
    float longitudeOffset = 0; // radians
    float polarOffset = 0;     // radians
    float wrapFraction = 0;    // f
};

// scale is already at least 0.01.
SphereFigures ComputeSphereFigures(long textureHeight, long textureWidth, ShapeWrapping wrap,
                                   float scale, float wrapFraction, float perspective,
                                   bool fieldRendering);

// The crop in whole texture pixels: left and top rounded half away from
// zero, right and bottom rounded up; the edges first limited to the
// texture.
void RoundSphereCrop(float& left, float& top, float& right, float& bottom, long textureWidth,
                     long textureHeight);

// True only when the user cancelled through the host's progress report.
// Light colour is on the 8-bit scale in both builds. quality, reserved,
// reservedBuffer and the reserved flags are not read.
unsigned char DrawSphere(Host* host, const PixWorld& texture, const PixWorld& destination,
                         ShapeWrapping wrap, float scale, float wrapFraction, float perspective,
                         float tumble, float rotate, float spin, float left, float top, float right,
                         float bottom, FilterQuality quality, RenderFace face,
                         unsigned char fieldRendering, float ambient, float diffuse, float specular,
                         Pix32 lightColour, float lightX, float lightY, float lightZ,
                         float specularExponent, SpecularApplyMode specularMode, float offsetX,
                         float offsetY, float reserved, unsigned char composite, float opacity,
                         RenderQuality renderQuality, unsigned char* reservedBuffer,
                         unsigned char reservedFlag1, unsigned char reservedFlag2);

ZKT_END_NAMESPACE
