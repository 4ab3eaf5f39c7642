// The particle generator's view: world points to frame points and size
// factors, world points into the camera's orientation, and frame points back
// into the world. x grows to the right and y downwards in frame pixels; z
// grows towards the viewer. Two modes: an orbit camera with a plain
// perspective divide, or a layer's 3D camera given as a matrix.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "jobs/HostDependent.h"
#include "image/Matrix4.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class ParticleCamera : public HostDependent {
public:
    // Uninitialised. The orbit fields hold a neutral view (no turn, pivot 0,
    // distances and focal lengths 1), so that the inverse mappings of a
    // camera set up only in matrix mode shift by the frame centre at depth 0.
    explicit ParticleCamera(Host* host);
    ParticleCamera(const ParticleCamera&) = default;
    ParticleCamera& operator=(const ParticleCamera&) = default;
    ~ParticleCamera() override = default;

    // The orbit camera; angles in radians. Matrix mode, once set, stays.
    void Init(float angleX, float angleY, float angleZ, float pivot, float distance, float focal,
              ShortRect frame, float defaultDistance, float defaultFocal, Vector3 reference,
              bool fixedScale, bool wrapOn, SInt32 wrapLeft, SInt32 wrapRight);
    // The layer camera; the orbit fields keep what they held.
    void Init(const Matrix4& matrix, ShortRect frame, Vector3 scale);

    bool Initialized() const { return fInitialized; }

    // x and y: the frame position in pixels; z: the size factor at p.
    Vector3 ViewThruCamera(const Vector3& p, bool fromReference) const;
    Vector3 Rotate(const Vector3& p) const;
    // The world point at depth z that the orbit camera shows at q.
    Vector3 UnView(Vector2 q, float z) const;
    // The same for the default view, without the reference offset.
    Vector3 UnViewDefault(Vector2 q, float z) const;
    // Undoes the orbit camera's Rotate.
    Vector3 UnRotate(const Vector3& p) const;

    // Read directly by the renderers; only the Init forms write them.
    Vector3 fEye;
    float fPivotZ = 0;
    Vector3 fReference;
    float fSinX = 0, fCosX = 1;
    float fSinY = 0, fCosY = 1;
    float fSinZ = 0, fCosZ = 1;
    float fFocal = 1;
    float fDistance = 1;
    float fDefaultFocal = 1;
    float fDefaultDistance = 1;
    float fCenterX = 0, fCenterY = 0;
    bool fFixedScale = false;
    bool fInitialized = false;
    bool fWrapOn = false;
    SInt32 fWrapLeft = 0;
    SInt32 fWrapRight = 0;
    Matrix4 fMatrix;
    bool fUseMatrix = false;
    bool fScaled = false;
    Vector3 fScale;

private:
    void SetCentre(ShortRect frame);
};

ZKT_END_NAMESPACE
