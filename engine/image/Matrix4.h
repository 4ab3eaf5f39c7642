// The geometry and camera of a layer placed in 3D. Points are row vectors
// (p' = p x M, translation in row 3, weight in column 3); angles are in
// degrees. Geometry is worked out in square full-frame units (the working
// width and height carry the pixel and field aspects) and turned back into
// output pixels only by the projections.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "jobs/HostDependent.h"
#include "params/BaseKeyFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "foundation/MatrixRecord.h"

ZKT_BEGIN_NAMESPACE

// w is the scalar part.
struct Quaternions {
    float w = 0;
    float x = 0;
    float y = 0;
    float z = 0;
};

// Every value a Matrix4 copies; the dictionary binding is not among them.
struct Matrix4Fields {
    float fToWorld[4][4] = {};
    float fComposedNormal[4][4] = {};
    float fNormalToWorld[4][4] = {};
    float fNormalToCamera[4][4] = {};
    float fToCamera[4][4] = {};
    float fWorldToCamera[4][4] = {};
    float fWorldToCameraGL[4][4] = {};
    float fFromCamera[4][4] = {};
    // A matrix made without a host keeps square frames: Identity() then
    // gives the identity transform.
    float fPixelAspect = 1;
    float fInvPixelAspect = 1;
    float fFieldAspect = 1;
    float fInvFieldAspect = 1;
    bool fFields = false;
    Vector3 fCamera;
    float fWidth = 0;  // destination width x pixel aspect
    float fHeight = 0; // destination height x field aspect
    float fDistance = 0;
    float fScaleX = 0, fScaleY = 0;
    float fPositionX = 0, fPositionY = 0, fPositionZ = 0;
    float fRotateX = 0, fRotateY = 0, fRotateZ = 0;
    float fAnchorX = 0, fAnchorY = 0, fAnchorZ = 0;
    float fCameraRotateX = 0, fCameraRotateY = 0, fCameraRotateZ = 0;
    Vector3 fViewDirection;
    Vector3 fUpVector;
    Vector2 fCenterOffset;
};

class Matrix4 : public HostDependent, public ParamDescriptionOwner, private Matrix4Fields {
public:
    // The matrices are zero until Identity() or an assignment.
    Matrix4();
    explicit Matrix4(Host* host);
    // The host must not be null: it is asked about fields.
    Matrix4(Host* host, float rx, float ry, float rz, ShortRect r);
    Matrix4(Host* host, float rx, float ry, float rz, ShortRect r, float a, float b, float c,
            bool fields);
    // The host is only asked about fields and is not kept.
    Matrix4(Host* host, const MatrixRecord* record, ShortRect r);
    Matrix4(Host* host, const double (*unused)[3], float w, float h);
    // A copy binds to the dictionary current now; assignment keeps this one's.
    Matrix4(const Matrix4& other);
    Matrix4& operator=(const Matrix4& other);
    ~Matrix4() override = default;

    void Identity();
    // Writes the identity into m; the object's own matrices stay.
    void Identity(float (*m)[4]);
    void PostGeometry(BaseKeyFrame& k, float depth, ShortRect r);
    // Needs a host: the geometry is laid over the host's destination.
    void InitGeometry(BaseKeyFrame& k, float depth);
    void TraceToWorld(bool) {}

    float GetToWorld(SInt32 i, SInt32 j) const { return fToWorld[i][j]; }
    float GetDistance() const { return fDistance; }
    float GetFieldAspect() const { return fFieldAspect; }
    float GetPixelAspect() const { return fPixelAspect; }
    float GetScaleX() const { return fScaleX; }
    float GetScaleY() const { return fScaleY; }
    float GetPositionX() const { return fPositionX; }
    float GetPositionY() const { return fPositionY; }
    float GetPositionZ() const { return fPositionZ; }
    float GetRotateX() const { return fRotateX; }
    float GetRotateY() const { return fRotateY; }
    float GetRotateZ() const { return fRotateZ; }
    float GetAnchorX() const { return fAnchorX; }
    float GetAnchorY() const { return fAnchorY; }
    float GetAnchorZ() const { return fAnchorZ; }
    Vector2& GetCenterOffset() { return fCenterOffset; }
    void SetCenterOffset(const Vector2& offset) { fCenterOffset = offset; }
    // (camera x, camera y, -distance).
    void GetCamera(Vector3& out) const;
    void Get3DCamera(Vector3& out, float& distance) const;
    // The layer's x axis maps onto z: it is seen edge-on.
    bool IsEdgeView() const;

    void TransformPoint2To3(float h, float v, Vector3* out) const;
    void TransformPoint2To3(const Vector2* p, Vector3* out) const;
    void TransformPoint2To3(const Fixed24Point* p, Vector3* out) const;
    float TransformZ(float h, float v) const;
    float TransformZ(const Fixed24Point* p) const;
    Vector3 TransformPoint3(Vector3 p) const;
    Vector3 TransformPoint3ToWorldCoord(Vector3 p) const { return TransformPoint3(p); }
    Vector3 TransformPoint3XT(Vector3 p) const;
    Vector3 TranslatePoint3(Vector3 p) const;
    Vector2 TransformDPoint(Vector2 p) const;
    void TransformPoly(Vector2* four) const;

    // Snapped to 1/256 of an output pixel.
    Vector2 ProjectPoint(Vector3 p) const;
    Vector2 UnroundedProjectPoint(Vector3 p) const;
    Vector2 InverseProjectPoint(Vector3 p) const;
    // Points nearer than nearLimit go to +-1,000,000 by the sign of each
    // coordinate.
    Vector3 ProjectPoint(Vector3 p, float nearLimit) const;
    Vector3 ProjectPoint3DCamera(Vector3 p, SInt32 w, SInt32 h, float nearLimit) const;
    Vector3 InverseProjectPoint3DCamera(Vector3 p, SInt32 w, SInt32 h) const;
    void ProjectQuad(const Vector3* in, Vector2* out) const;
    // The projection of the layer plane as the path library's 2D matrix.
    MatrixRecord* CopyTo(MatrixRecord* record) const;

    // Camera.
    void SetToCameraCoord(BaseKeyFrame& k);
    void SetToCameraCoord(float x, float y, float z, float distance, float rz, float ry, float rx);
    void SetWorldToCameraTransformGL();
    void GetWorldToCameraTransformGL(float* out16) const;
    // A fixed orbit camera looking at the frame from above and to the side.
    void PostGeometryForStyleView(ShortRect r);
    // The geometry of the keyframe with up to two values replaced by live
    // ones (IDs 1, 2, 6, 7, 8). Needs a host.
    void PostGeometryForPreview(BaseKeyFrame& k, unsigned char, ShortRect, SInt32 id1, SInt32 id2,
                                double value1, double value2);

    Vector3 TransformNormal(Vector3 v) const;
    Vector3 TransformNormalToWorld(Vector3 v) const;
    Vector3 TransformNormalToCamera(Vector3 v) const;
    Vector3 TransformPoint3ToCameraCoord(Vector3 p) const;
    Vector3 TransformPoint3FromWorldToCamera(Vector3 p) const;
    Vector3 TransformPoint3FromWorldToCameraGL(Vector3 p) const;
    Vector3 InverseTransformPoint3(Vector3 p) const;

    // c = a x b; c must be neither a nor b.
    static void Multiply(const float (*a)[4], const float (*b)[4], float (*c)[4]);
    static void Multiply(const float (*a)[4], const float (*b)[4], float** c);
    static void Multiply(const float* const* a, const float (*b)[4], float (*c)[4]);
    // out = v x m as a point (row 3 added).
    static void Multiply(const float (*m)[4], const Vector3& v, Vector3& out);
    static void Multiply(const float* const* m, const Vector3& v, Vector3& out);

    // m <- to-world x m.
    void CancatenateMatrix(float (*m)[4]) const;
    // m <- m x to-world.
    void PreCancatenateMatrix(float (*m)[4]) const;
    void CancatenateMatrixToWorld(const float (*m)[4]);
    void PreCancatenateMatrixToWorld(const float (*m)[4]);
    void PreCancatenateMatrixToCamera(const float (*m)[4]);
    void fGetToWorldTransformationMatrix(float (*out)[4]) const;
    void fGetNormalTransToWorldMatrix(float (*out)[4]) const;
    // out = a x world-to-camera, inverse = its inverse.
    void SetUpComposedTransformation(const float (*a)[4], float** out, float** inverse) const;
    // n <- n x normal-to-camera.
    void SetUpNormalTransMatrix(float** n) const;

protected:
    // The main transform, for subclasses that build it themselves.
    float (*ToWorldRows())[4] { return fToWorld; }
    void AjustForAspect();
    static void RotateX(float angle, float (*m)[4]);
    static void RotateY(float angle, float (*m)[4]);
    static void RotateZ(float angle, float (*m)[4]);
    static void Translate(float tx, float ty, float tz, float (*m)[4]);
    void Scale(float sx, float sy, float sz);
    void ScaleNormal(float sx, float sy, float sz);
    void ZPerspective(float d);

    void ProcessPositionMode(BaseKeyFrame& k);
    void ProcessOrbitMode(BaseKeyFrame& k);
    void ProcessPanMode(BaseKeyFrame& k);

    static void Multiply(const Quaternions& a, const Quaternions& b, Quaternions& c);
    static void ConvertQuatToMatrix(const Quaternions& q, float (*m)[4]);
    static Vector3 fCrossProduct(const Vector3& a, const Vector3& b);
    static void CopyMatrix(float (*dst)[4], const float (*src)[4]);
    static void CopyMatrix(float** dst, const float (*src)[4]);
    // LU decomposition in place (Crout, implicit partial pivoting) and the
    // substitutions that solve with it. A singular matrix is not reported.
    static void fLudcmp(float (*a)[4], SInt32* index, float& d);
    static void fLubksb(const float (*a)[4], const SInt32* index, float* b);
    static void fGetInverseMatrix(const float (*src)[4], float (*dst)[4]);
    static void fGetInverseMatrix(const float* const* src, float** dst);

private:
    // Pixel and field aspects as the host has them now.
    void RefreshAspects();
    void SetFieldsFromHost(Host* host);
    void RotateGeometry(float rx, float ry, float rz);
    // Frame centre to the origin, scale, position, rotation about the anchor.
    void ComposeGeometry(float sx, float sy, float sz, const Vector3& position,
                         const Vector3& anchor, float rx, float ry, float rz);
    // Moves the stored values by the keyframe's distance from the defaults.
    void AccumulateGeometry(BaseKeyFrame& k);
    // A camera circling (centreX, centreY, 0) at the radius, turned by the
    // rotation, looking at that centre.
    void SetOrbitCamera(const float (*rotation)[4], float radius, float centreX, float centreY);
};

ZKT_END_NAMESPACE
