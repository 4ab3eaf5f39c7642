/*
 * Turns the user's settings into the figures of a perspective sphere and draws a texture wrapped
 * round it. The crop is rounded to whole texture pixels, the figures go to a stack-held
 * OldSphereSupport that fills a distortion map, and the texture is resampled through that map once
 * the geometry is done. When the sphere's centre falls between pixels, the picture passes through
 * a temporary image that is then shifted by the fraction.
 */
#include "DrawSphere.h"

#include "OldSphereSupport.h"
#include "foundation/FloatToInt.h"
#include "foundation/WaveTable.h"
#include "image/PixWorld.h"
#include "render/filters/NudgePixWorld.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kPi = 3.14159265358979f;

EnginePixel Transparent() {
    EnginePixel p;
    p.alpha = p.red = p.green = p.blue = 0;
    return p;
}

float RoundHalfAway(float v) {
    return float(TruncToSInt32(v > 0 ? v + 0.5f : v - 0.5f));
}

float RoundUp(float v) {
    if (v <= 0)
        return v;
    const float t = float(TruncToSInt32(v));
    return t != v ? t + 1 : t;
}

} // namespace

SphereFigures ComputeSphereFigures(long textureHeight, long textureWidth, ShapeWrapping wrap,
                                   float scale, float wrapFraction, float perspective,
                                   bool fieldRendering) {
    SphereFigures g;
    const float H = float(textureHeight), W = float(textureWidth);
    // Values the effects never pass take the wrapping around.
    if (wrap < kWrapAround || wrap > kWrapTile)
        wrap = kWrapAround;
    // Maps 0..1 to about 0.0099..1, so that the divisions by f below stay finite for a wrap
    // fraction of 0.
    const float f = (wrapFraction + 0.01f) / 1.01f;
    g.wrapFraction = f;
    float h = H / 2;
    if (fieldRendering)
        h *= 2;
    g.radius = (2 * h * scale) / (kPi * f) * (f + 0.975f * (1 - f));
    const float p = std::exp(0.9f * (perspective * 1.014f)) / 32;
    g.rowsPerRadian = H / kPi / f;
    float x = H * H / (W * kPi * f);
    x *= wrap == kWrapAround ? 1.0025f : 0.996f;
    if (fieldRendering)
        x *= 2;
    if (wrap == kWrapAround) {
        g.columnsPerRadian = (W / (2 * kPi * f)) * f + x * (1 - f);
        g.longitudeOffset = kPi - W / g.columnsPerRadian / 2;
    } else {
        g.columnsPerRadian = (W / (kPi * f)) * f + x * (1 - f);
        g.longitudeOffset = kPi / 2 - W / g.columnsPerRadian / 2;
    }
    // The texture's height covers pi * f radians of polar angle, so this leaves equal bare caps at
    // the two poles: f = 0.5 gives 45 degrees each.
    g.polarOffset = (1 - f) * kPi / 2;
    const float R = g.radius;
    // R is proportional to scale, so dividing by scale keeps the gap between eye and sphere
    // independent of it. The gap is positive, hence R / D stays below 1 and the arcsine is
    // defined; D = 2R gives a disc radius of 1.155 R.
    g.eyeDistance = R + ((std::exp(1.25f * p) + 0.25f) * R - R) / scale;
    g.discRadius = g.eyeDistance * std::tan(std::asin(R / g.eyeDistance));
    return g;
}

// A right or bottom edge at or below zero is left as it is, so the caller sees an empty rectangle
// through left >= right or top >= bottom. A crop of 2.4..7.1 becomes 2..8.
void RoundSphereCrop(float& left, float& top, float& right, float& bottom, long textureWidth,
                     long textureHeight) {
    if (left <= 0)
        left = 0;
    if (top <= 0)
        top = 0;
    if (right > float(textureWidth))
        right = float(textureWidth);
    if (bottom > float(textureHeight))
        bottom = float(textureHeight);
    left = RoundHalfAway(left);
    top = RoundHalfAway(top);
    right = RoundUp(right);
    bottom = RoundUp(bottom);
}

unsigned char DrawSphere(Host* host, const PixWorld& texture, const PixWorld& destination,
                         ShapeWrapping wrap, float scale, float wrapFraction, float perspective,
                         float tumble, float rotate, float spin, float left, float top, float right,
                         float bottom, FilterQuality, RenderFace face, unsigned char fieldRendering,
                         float ambient, float diffuse, float specular, Pix32 lightColour,
                         float lightX, float lightY, float lightZ, float specularExponent,
                         SpecularApplyMode specularMode, float offsetX, float offsetY, float,
                         unsigned char composite, float opacity, RenderQuality, unsigned char*,
                         unsigned char, unsigned char) {
    const auto opacityLevel = static_cast<unsigned short>(TruncToSInt32(opacity * 2.565f));
    tumble = -tumble;
    spin = -spin;
    RoundSphereCrop(left, top, right, bottom, texture.Width(), texture.Height());
    if (left >= right || top >= bottom) {
        destination.Fill(Transparent());
        return false;
    }
    MakeWavetable(gSineWaveTable, kSineWave, false);
    const long destHeight = destination.Height(), destWidth = destination.Width();
    // Each half is masked to 16 bits so that a negative row can't spill its sign into the column:
    // 480 rows by 640 columns give 240 + 320 * 65536.
    const long imageCentre =
        (long(SInt16(destHeight / 2)) & 0xFFFF) | ((long(SInt16(destWidth / 2)) & 0xFFFF) << 16);
    if (scale == 0) {
        if (!composite)
            destination.Fill(Transparent());
        return false;
    }
    // Negative scales end up here as well; the eye distance divides by scale.
    if (scale < 0.01f)
        scale = 0.01f;
    const SphereFigures g = ComputeSphereFigures(texture.Height(), texture.Width(), wrap, scale,
                                                 wrapFraction, perspective, fieldRendering != 0);
    auto* tex = const_cast<PixWorld*>(&texture);
    auto* dest = const_cast<PixWorld*>(&destination);
    OldSphereSupport support(
        host, g.radius, g.eyeDistance, destHeight, destWidth, texture.Height(), texture.Width(),
        g.discRadius, face, imageCentre, g.wrapFraction, g.polarOffset, g.longitudeOffset,
        g.rowsPerRadian, g.columnsPerRadian, wrap, tex, tumble, rotate, spin, ambient, diffuse,
        specular, lightColour, lightX, lightY, lightZ, specularExponent, specularMode, offsetX,
        offsetY, left, top, right, bottom, dest, composite != 0, opacityLevel, false);
    // A false result means the map was not completed, so nothing is resampled.
    if (!support.ComputeGeometry())
        return true;
    // The map was built about the rounded centre, so the sphere is drawn into the nudge's
    // temporary image, and Process then moves it by the fraction and composites it.
    if (support.AsksForSubPixelCentre() && !support.IsPerLineMode() && !support.IsCancelled()) {
        NudgePixWorld nudge(host, destination, support.GetFractionX(), support.GetFractionY(),
                            composite, opacityLevel);
        if (!nudge.Valid() || nudge.GetTempPixWorld() == nullptr)
            return false;
        support.ResampleTexture(host, *nudge.GetTempPixWorld());
        nudge.Process();
    } else {
        support.ResampleTexture(host, *dest);
    }
    return support.IsCancelled() || support.GetDistortionMap()->IsCanceled();
}

ZKT_END_NAMESPACE
