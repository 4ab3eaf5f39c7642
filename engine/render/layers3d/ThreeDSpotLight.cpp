/*
 * Works out how one light falls on one flat layer and applies the result to lines of pixels. The
 * constructor fixes the geometry of light and layer. SetupLightLimits then stores, for a line, the
 * columns to light and those that need no falloff. The level methods read these ranges, so a
 * line's limits must be set before its levels are computed, and ApplyLightLine needs the finished
 * levels. Kind 1 is the light bounded by a cone; kind 2 has its own level calculation.
 */
#include "ThreeDSpotLight.h"

#include "RectangleMapper.h"

#include "foundation/LException.h"
#include "image/Matrix4.h"
#include "image/PixelRuns.h"
#include "render/lighting/SpotLightApply.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kPi = 3.14159265358979323846;

// The clamp comes before the cast because converting an out-of-range double to an integer is
// undefined. NaN fails the comparison in std::min and ends up as 2147483647.
SInt32 Trunc(float v) {
    return SInt32(std::max(-2147483648.0, std::min(2147483647.0, std::trunc(double(v)))));
}

// Up for positive values, toward zero for the others.
SInt32 CeilPositive(float v) {
    // 2.1 gives 3, while -2.7 gives -2.
    return v > 0 ? Trunc(std::ceil(v)) : Trunc(v);
}

} // namespace

ThreeDSpotLight::ThreeDSpotLight(Host* host, const PixWorld& source, const PixWorld& dest,
                                 const PixWorld&, SpotLightDataBlock& spot,
                                 LightApplyDataBlock& apply, const FindEdgesDataBlock*,
                                 const Matrix4* layer, const Vector3* target,
                                 const Vector2* corners, SInt32 lightIndex)
    : ThreeDLight(host, source, dest, spot, apply, target, lightIndex) {
    if (layer == nullptr || corners == nullptr)
        ThrowOSErr(paramErr);
    // Only the pointer is kept, so the matrix must outlive this object.
    fLayerMatrix = layer;
    fConeLimit = spot.layerFlag != 0;
    fOwnLayerPlane.reset(new Plane(layer, corners));
    fLayerPlane = fOwnLayerPlane.get();

    // The sweep direction runs from a point one unit away from the target, at the sweep angle in
    // layer coordinates, to the target, or to the light source when no target is given. With an
    // angle of 0 and a target column of 50 the aim column is 51.
    if (fLightKind == 2 && spot.pointAtSource != 0 && fAxisPlane) {
        const float a = fSweepAngle;
        const Vector2 aim(spot.targetCol + float(std::cos(double(a))),
                          spot.targetRow + float(std::sin(double(a))));
        const Vector3 from = LayerWorldPoint(*layer, aim);
        const Vector3 t = target != nullptr ? *target : fSourcePoint;
        Vector3 v = t - from;
        const Vector3& n = fAxisPlane->normal;
        const float along = Dot3(v, n);
        // Taking off the part along n leaves the part that lies in the axis plane, provided n has
        // unit length.
        v = Vector3(v.x - along * n.x, v.y - along * n.y, v.z - along * n.z);
        const float len = float(std::sqrt(double(Dot3(v, v))));
        // A zero vector is kept as it is, which avoids a division by 0.
        fSweepDirection = len > 0 ? Vector3(v.x / len, v.y / len, v.z / len) : v;
    }

    fPlaneDistance = fOwnLayerPlane->DistanceToPoint(fSourcePoint);
    // The foot along the normal whichever side of the plane the light is.
    const Vector3& n = fOwnLayerPlane->normal;
    // along is signed, 30 on the normal's side or -30 on the other, so subtracting along * n leads
    // back to the plane from both.
    const float along = Dot3(fSourcePoint - fOwnLayerPlane->point, n);
    fFoot = Vector3(fSourcePoint.x - along * n.x, fSourcePoint.y - along * n.y,
                    fSourcePoint.z - along * n.z);
    Vector3 light = fSourcePoint, eye = fScenePosition;
    fLightBehindLayer = fOwnLayerPlane->BetweenPoints(light, eye);
    // Fixed point with 8 fraction bits: a distance of 2.5 becomes 640.
    fPlaneDistance248 = Trunc(fPlaneDistance * 256);
    // Fractions are dropped, so 0.9 counts as no light. Negative values and NaN fail the test
    // against 0 and give 0, and the cap keeps the cast within 32 bits.
    const double intensity = std::trunc(double(apply.lightIntensity));
    SetLightIntensity(intensity > 0 ? UInt32(std::min(intensity, 4294967295.0)) : 0);
}

ThreeDSpotLight::~ThreeDSpotLight() {
    // The base destructor runs after this body, when the plane is gone, so the borrowed pointer is
    // cleared first.
    fLayerPlane = nullptr;
    fOwnLayerPlane.reset();
    fAxisPlane.reset();
}

// Puts p + t * d into the cone equation (X . v)^2 = c^2 * (X . X), with X measured from the light,
// and solves the quadratic for t. Take c^2 = 0.5, the light at the origin, v = (0, 0, -1), p = (0,
// 0, 10) and d = (1, 0, 0): a is 0.5, b is 0, e is -50, and t becomes -10 and 10. v has to be a
// unit vector.
bool ThreeDSpotLight::IntersectLineWithCone(float c, const Vector3& p, const Vector3& d,
                                            ConeCrossings& out) const {
    out.count = 0;
    const Vector3 delta = p - fSourcePoint;
    const Vector3& v = fDirection;
    const double c2 = double(c) * c;
    const double dv = Dot3(d, v), deltaV = Dot3(delta, v);
    const double a = c2 * Dot3(d, d) - dv * dv;
    const double b = 2 * c2 * Dot3(d, delta) - 2 * deltaV * dv;
    const double e = c2 * Dot3(delta, delta) - deltaV * deltaV;
    // A line parallel to the cone's surface (or no line at all) crosses
    // nothing.
    if (std::fabs(a) < 1e-12)
        return false;
    const double disc = b * b - 4 * a * e;
    if (disc < 0)
        return false;
    const double root = std::sqrt(disc);
    // With a negative a the first root is the larger one, so the crossings are not sorted and
    // callers take their min and max.
    const double ts[2] = {(-b - root) / (2 * a), (-b + root) / (2 * a)};
    const float eyePlane = fLayerMatrix != nullptr ? -fLayerMatrix->GetDistance() : 0;
    for (int k = 0; k < 2; ++k) {
        const float t = float(ts[k]);
        const Vector3 q(p.x + t * d.x, p.y + t * d.y, p.z + t * d.z);
        // The squared equation also admits the mirrored half of the cone. fDirection points away
        // from the side the cone opens to, so a wanted crossing has a negative product.
        if (!(Dot3(q - fSourcePoint, v) < 0))
            continue;
        // Such a point has no usable projection. out may already hold the first crossing, so
        // callers must not read it when the result is true.
        if (q.z <= eyePlane)
            return true;
        const Vector2 s =
            fLayerMatrix != nullptr ? fLayerMatrix->ProjectPoint(q) : Vector2(q.x, q.y);
        out.h[out.count] = s.x;
        out.root[out.count] = k;
        ++out.count;
    }
    return false;
}

void ThreeDSpotLight::SetupLightLimits(SInt32 line, const Vector3& first, const Vector3& last) {
    // Line numbers run from 0 to LineCount() inclusive; the level methods use the same bound.
    if (line < 0 || line > LineCount())
        return;
    if (fLightBehindLayer || (GetLightIntensity() == 0 && GetSpecularIntensity() == 0)) {
        // An end of -1 below a start of 0 marks an empty range.
        SetLightLimit(line, 0, -1);
        return;
    }
    if (fLightKind != 1) {
        // No cone bounds these kinds, so the whole line is the no-falloff range. PointLevels
        // relies on its end for kind 2.
        SetNoFalloffLimit(line, 0, Width());
        return;
    }
    if (!fConeLimit) {
        // With an empty no-falloff range LevelAt sends each column through SpotLevel.
        SetNoFalloffLimit(line, 0, -1);
        return;
    }
    const Vector3 d = last - first;
    ConeCrossings x;
    // The cone angle is the full opening in degrees: 60 gives the cosine of 30 degrees.
    const float outer = float(std::cos(double(fConeAngleDegrees) * kPi / 180 / 2));
    if (IntersectLineWithCone(outer, first, d, x)) {
        // The crossings cannot be turned into columns, so the lit range stays unclipped and
        // SpotLevel decides pixel by pixel.
        SetNoFalloffLimit(line, 0, -1);
        return;
    }
    if (x.count == 0) {
        SetLightLimit(line, 0, -1);
        return;
    }
    // Rounding goes outward to keep partly lit border columns: crossings at 10.4 and 20.2 give 10
    // and 21. A single crossing bounds the line on one side only, and the range is then left
    // alone.
    if (x.count == 2)
        ClipLightLimit(line, Trunc(std::min(x.h[0], x.h[1])),
                       CeilPositive(std::max(x.h[0], x.h[1])));

    if (GetMaxHalfAngleNoFalloff() == 0) {
        SetNoFalloffLimit(line, 0, -1);
        return;
    }
    // Unlike the cone angle, this is already a half angle in radians.
    const float inner = float(std::cos(double(GetMaxHalfAngleNoFalloff())));
    if (IntersectLineWithCone(inner, first, d, x))
        return;
    // Rounding goes inward here, so a column only partly inside keeps its falloff: 12.3 and 18.7
    // give 13 and 18, which covers columns 13 to 17.
    if (x.count < 2)
        SetNoFalloffLimit(line, 0, -1);
    else
        SetNoFalloffLimit(line, CeilPositive(std::min(x.h[0], x.h[1])),
                          Trunc(std::max(x.h[0], x.h[1])));
}

UInt32 ThreeDSpotLight::LevelAt(SInt32 line, SInt32 column, const Vector3& p) const {
    // Kind 2 is tested first because its no-falloff range spans the whole line and would otherwise
    // catch its columns.
    if (fLightKind == 2)
        return LineLightLevel(p);
    if (GetHasNoFalloffRegion(line) && column >= GetNoFalloffStart(line) &&
        column < GetNoFalloffEnd(line))
        return NoFalloffLevel(p);
    return SpotLevel(p);
}

void ThreeDSpotLight::ComputeLineLightLevels(const float* rows, const float* columns, SInt32 line,
                                             UInt32* levels) const {
    if (line < 0 || line > LineCount() || !LineLit(line) || fLayerMatrix == nullptr)
        return;
    // Columns outside the lit range are not written; levels keeps there what the caller put in.
    const SInt32 left = std::max<SInt32>(LineLeft(line), 0);
    const SInt32 right = std::min<SInt32>(LineRight(line), Width());
    for (SInt32 x = left; x < right; ++x) {
        const Vector3 p =
            LayerWorldPoint(*fLayerMatrix, Vector2(columns[size_t(x)], rows[size_t(x)]));
        levels[size_t(x)] = LevelAt(line, x, p);
    }
}

// Shared by the two overloads below, which differ only in how a column finds its source position.
template <class SourceAt>
void ThreeDSpotLight::PointLevels(SInt32 line, UInt32* levels, SourceAt sourceAt) const {
    if (line < 0 || line > LineCount() || !LineLit(line) || fLayerMatrix == nullptr)
        return;
    const SInt32 left = std::max<SInt32>(LineLeft(line), 0);
    // A line light's lit range ends at its no-falloff end.
    const SInt32 end = fLightKind == 2 ? GetNoFalloffEnd(line) : LineRight(line);
    const SInt32 right = std::min<SInt32>(end, Width());
    for (SInt32 x = left; x < right; ++x)
        levels[size_t(x)] = LevelAt(line, x, LayerWorldPoint(*fLayerMatrix, sourceAt(x)));
}

void ThreeDSpotLight::ComputeLinePointLightLevels(const DistortionLinePoint* points, SInt32 line,
                                                  UInt32* levels) const {
    PointLevels(line, levels, [points](SInt32 x) {
        const DistortionLinePoint& d = points[size_t(x)];
        return Vector2(d.column + d.columnOffset, d.row + d.rowOffset);
    });
}

void ThreeDSpotLight::ComputeLinePointLightLevels(const RectangleMapper& mapper, SInt32 line,
                                                  UInt32* levels) const {
    const float* columns = mapper.ColumnOffsetsFloat();
    const float* rows = mapper.RowOffsetsFloat();
    const float column = mapper.LineColumnFloat(), row = mapper.LineRowFloat();
    PointLevels(line, levels, [&](SInt32 x) {
        return Vector2(column + columns[size_t(x)], row + rows[size_t(x)]);
    });
}

UInt32 ThreeDSpotLight::PixelLightLevel(SInt32 line, SInt32 column, ZSpaceLayer* const* skipLayers,
                                        SInt32 skipCount, const Vector3& point,
                                        ZSpaceResampleLayerBuffer* context) const {
    if (line < 0 || line > LineCount() || !LineLit(line) || column < LineLeft(line) ||
        column >= LineRight(line))
        return 0;
    // point is already in scene space, whereas the line methods map source positions through the
    // layer matrix first.
    UInt32 level = LevelAt(line, column, point);
    if (fCastsShadows)
        ApplyCastShadows(line, column, skipLayers, skipCount, &level, context);
    return level;
}

void ThreeDSpotLight::ApplyLightLine(const EnginePixel* src, EnginePixel* dst,
                                     const EnginePixel* second, UInt32* levels, SInt32 line) const {
    const SInt32 n = Width();
    if (src == nullptr || dst == nullptr || n <= 0)
        return;
    const bool inRange = line >= 0 && line <= LineCount();
    SInt32 left = 0, right = n;
    const bool lit = inRange && LineLit(line) && levels != nullptr;
    if (lit) {
        // right is clamped from left upward, so no run length turns negative: with n = 100 and a
        // stored range of 0 to -1 both become 0.
        left = std::clamp<SInt32>(LineLeft(line), 0, n);
        right = std::clamp<SInt32>(LineRight(line), left, n);
    }

    if (!fUseGeneralPath && second == nullptr) {
        if (!lit) {
            CopyPixels(src, dst, n);
            return;
        }
        if (fAlphaOutput) {
            FillPixels(dst, EnginePixel::Transparent, left);
            FillPixels(dst + right, EnginePixel::Transparent, n - right);
        } else {
            CopyPixels(src, dst, left);
            CopyPixels(src + right, dst + right, n - right);
        }
        SpotLightApply(fLightColor, fApplyMix, fAmbientArray)
            .ApplyRunDefault(fApplyMode, src + left, src + right, dst + left, levels + left);
        return;
    }

    // The order of the tests matters. Alpha output clears the pixels when the line is unlit or
    // ambient light applies outside the cone, so the later alpha case is reached only on a lit
    // line without that ambient light.
    const auto outside = [&](SInt32 from, SInt32 to) {
        const SInt32 count = to - from;
        if (count <= 0)
            return;
        if (fAlphaOutput && (!lit || fAmbientOutsideCone))
            FillPixels(dst + from, EnginePixel::Transparent, count);
        else if (fAmbientOutsideCone && fAmbientLevel != 0)
            ScaleColorPixels(src + from, dst + from, count, fAmbientLevel);
        else if (fAmbientOutsideCone)
            CopyAlphaOverBlack(dst + from, src + from, count);
        else if (fAlphaOutput)
            CopyPixelsClearAlpha(src + from, dst + from, count);
        else
            CopyPixels(src + from, dst + from, count);
    };
    if (!lit) {
        outside(0, n);
        return;
    }
    outside(0, left);
    outside(right, n);
    SpotLightApply apply(fLightColor, fApplyMix, fAmbientArray);
    if (second != nullptr)
        apply.ApplyRunSecondLayer(fApplyMode, second + left, src + left, src + right, dst + left,
                                  levels + left);
    else
        apply.ApplyRunGeneral(fApplyMode, src + left, src + right, dst + left, levels + left);
    // Has to follow the apply run, which writes the pixels whose alpha is scaled here.
    if (fAlphaOutput)
        ScaleAlphaByWeights(dst + left, levels + left, right - left);
}

ZKT_END_NAMESPACE
