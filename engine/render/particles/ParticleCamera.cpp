/*
 * Maps particle points between the world, the camera's orientation and the frame. One of the Init
 * forms has to come first: the orbit form stores distances, focal lengths and the sines and
 * cosines of the turn, the matrix form a matrix and a scale. Rotate then brings a world point into
 * the camera's orientation, and ViewThruCamera turns such a point into a frame position and a size
 * factor. UnView, UnViewDefault and UnRotate go the other way from the orbit fields, whichever
 * mode is set.
 */
#include "ParticleCamera.h"

#include "ParticleRotation.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kTiny = 1e-17;

// A focal length that stands in for one too small to divide by.
float Divisor(float focal) {
    return focal < kTiny ? 1e-17f : focal;
}

} // namespace

ParticleCamera::ParticleCamera(Host* host) : HostDependent(host), fMatrix(host) {
    fMatrix.Identity();
}

void ParticleCamera::SetCentre(ShortRect frame) {
    fCenterX = float(frame.Width() / 2.0);
    fCenterY = float(frame.Height() / 2.0);
}

void ParticleCamera::Init(float angleX, float angleY, float angleZ, float pivot, float distance,
                          float focal, ShortRect frame, float defaultDistance, float defaultFocal,
                          Vector3 reference, bool fixedScale, bool wrapOn, SInt32 wrapLeft,
                          SInt32 wrapRight) {
    fFocal = focal;
    fDistance = distance;
    // Depth of the turning centre: pivot 1 gives 0, pivot 0 the full distance, and pivot 0.25 at
    // distance 800 gives 600.
    fPivotZ = float(std::fabs(1.0f - pivot)) * distance;
    fFixedScale = fixedScale;
    fReference = reference;
    fWrapOn = wrapOn;
    fWrapLeft = wrapLeft;
    fWrapRight = wrapRight;
    fDefaultDistance = defaultDistance;
    fDefaultFocal = defaultFocal;
    SetCentre(frame);
    fSinX = float(std::sin(-double(angleX)));
    fCosX = float(std::cos(-double(angleX)));
    fSinY = float(std::sin(-double(angleY)));
    fCosY = float(std::cos(-double(angleY)));
    fSinZ = float(std::sin(-double(angleZ)));
    fCosZ = float(std::cos(-double(angleZ)));
    // Rotate reads the pivot depth and the sines and cosines, so this has to follow them.
    fEye = Rotate(Vector3(0, 0, distance));
    fInitialized = true;
}

void ParticleCamera::Init(const Matrix4& matrix, ShortRect frame, Vector3 scale) {
    fMatrix = matrix;
    fUseMatrix = true;
    fScale = scale;
    fScaled = std::fabs(float(scale.x - 1.0f)) > kTiny ||
              std::fabs(float(scale.y - 1.0f)) > kTiny || std::fabs(float(scale.z - 1.0f)) > kTiny;
    fInitialized = true;
    fWrapOn = false;
    fWrapLeft = 0;
    fWrapRight = 10000;
    fFixedScale = false;
    SetCentre(frame);
}

Vector3 ParticleCamera::Rotate(const Vector3& p) const {
    if (fUseMatrix) {
        const Vector3 scaled(fCenterX + (p.x - fCenterX) * fScale.x,
                             fCenterY + (p.y - fCenterY) * fScale.y, p.z * fScale.z);
        return fMatrix.TransformPoint3FromWorldToCamera(scaled);
    }
    Vector3 q(p.x, p.y, p.z - fPivotZ);
    RotateVector3(q, fSinX, fCosX, fSinY, fCosY, fSinZ, fCosZ, 0);
    q.z += fPivotZ;
    return q;
}

Vector3 ParticleCamera::UnRotate(const Vector3& p) const {
    const double z = double(p.z) - fPivotZ;
    // The turns are undone in reverse order, z, then y, then x, with the same stored sines and
    // cosines.
    const double a = double(p.x) * fCosZ + double(p.y) * fSinZ;
    const double b = double(p.y) * fCosZ - double(p.x) * fSinZ;
    const double c = a * fCosY + z * fSinY;
    const double d = z * fCosY - a * fSinY;
    const double e = b * fCosX + d * fSinX;
    const double f = d * fCosX - b * fSinX;
    return Vector3(float(c), float(e), float(f + fPivotZ));
}

Vector3 ParticleCamera::ViewThruCamera(const Vector3& p, bool fromReference) const {
    if (fUseMatrix) {
        const Vector3 projected = fMatrix.ProjectPoint(p, 0.0f);
        // The size falls with the distance from the origin, in units that make half the frame
        // width 180: at fCenterX 360, a point 1000 away counts as 500 and gets 0.2.
        const float k = 180.0f / fCenterX;
        const float d = (p.x * p.x + p.y * p.y + p.z * p.z) * (k * k);
        const float size = d <= kTiny ? 0.06f : 100.0f / float(std::sqrt(d));
        return Vector3(projected.x, projected.y, size);
    }
    const Vector3 r = fromReference ? fReference : Vector3();
    const float e = fDistance - (p.z - r.z);
    // Behind the eye: size 0 and a position far down the frame's y axis.
    if (e < 0)
        return Vector3(0, 30000, 0);
    const float s = e < kTiny ? 1.0f : fFocal / e;
    float screen = s;
    // With a fixed scale the position no longer depends on the point's depth, yet the returned
    // size still does.
    if (fFixedScale) {
        const float q = fDefaultDistance + r.z;
        screen = q < kTiny ? 1.0f : fDefaultFocal / q;
    }
    const float screenY = GetFieldRendering() ? screen / 2 : screen;
    return Vector3((p.x - r.x) * screen + fCenterX, (p.y - r.y) * screenY + fCenterY, s);
}

Vector3 ParticleCamera::UnView(Vector2 q, float z) const {
    const float k = (fDistance - (z - fReference.z)) / Divisor(fFocal);
    const float ky = GetFieldRendering() ? 2 * k : k;
    return Vector3((q.x - fCenterX) * k + fReference.x, (q.y - fCenterY) * ky + fReference.y, z);
}

Vector3 ParticleCamera::UnViewDefault(Vector2 q, float z) const {
    const float k = (fDefaultDistance - z) / Divisor(fDefaultFocal);
    const float ky = GetFieldRendering() ? 2 * k : k;
    return Vector3((q.x - fCenterX) * k, (q.y - fCenterY) * ky, z);
}

ZKT_END_NAMESPACE
