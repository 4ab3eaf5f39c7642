/*
 * Builds a 4 x 4 transform that carries points of a flat image into a 3D world, and projects them
 * to the screen from an eye fDistance in front of the z = 0 plane. Points are row vectors, so the
 * building steps multiply on the right and act after the steps already in the matrix. Identity()
 * starts a chain, taking aspects and distance from the host if there is one; PostGeometry() then
 * appends a key frame's scale, position and rotation. Results are read point by point through the
 * transform and project methods, or as one fixed-point 3 x 3 record from CopyTo().
 */
#include "Matrix4.h"

#include <cmath>
#include <cstring>
#include <limits>

ZKT_BEGIN_NAMESPACE

namespace {

// The single-precision pi that every angle goes through.
constexpr float kPi = 3.14159274f;

void SetIdentity(float (*m)[4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

// cos and sin of a degrees, each rounded to single precision.
void CosSin(float a, float& c, float& s) {
    // The product is taken in single precision and only then widened; another order would change
    // the low bits. The cosine of 90 degrees need not come out as exactly 0.
    double theta = double(a * kPi) / 180.0;
    c = float(std::cos(theta));
    s = float(std::sin(theta));
}

// Nearest integer, halves away from zero.
float Nearest(float v) {
    return std::round(v);
}

// v + 0.5 truncated toward zero, kept inside the 32-bit range (a projection
// close to its vanishing line can still exceed it after the halving).
SInt32 ToFixed(double v) {
    // For negative values this leans upward: 2.5 gives 3, but -2.6 becomes -2.1 and then -2.
    double t = std::trunc(v + 0.5);
    // Only a NaN differs from itself; converting one to an integer is undefined, as is a value
    // outside the range, hence the tests before the cast.
    if (!(t == t))
        return 0;
    if (t >= 2147483647.0)
        return std::numeric_limits<SInt32>::max();
    if (t <= -2147483648.0)
        return std::numeric_limits<SInt32>::min();
    return SInt32(t);
}

} // namespace

Matrix4::Matrix4() : HostDependent(static_cast<Host*>(nullptr)) {}

Matrix4::Matrix4(Host* host) : HostDependent(host) {
    Identity();
}

// The host must not be null: its field flag is read before Identity() tests for one. Sizes and
// camera are worked out at a pixel aspect of 1 and stay so, while Identity() replaces the aspects
// and fDistance with the host's.
Matrix4::Matrix4(Host* host, float rx, float ry, float rz, ShortRect r) : HostDependent(host) {
    fPixelAspect = 1.0f;
    fInvPixelAspect = 1.0f;
    SetFieldsFromHost(host);
    const float width = r.Width(), height = r.Height();
    fCamera.x = width * 0.5f;
    fCamera.y = height * 0.5f;
    fWidth = width * fPixelAspect;
    fHeight = height * fFieldAspect;
    fDistance = 2.0f * width;
    fCamera.z = -fDistance;
    fCameraRotateX = fCameraRotateY = fCameraRotateZ = 0.0f;
    Identity();
    RotateGeometry(rx, ry, rz);
}

Matrix4::Matrix4(Host* host, float rx, float ry, float rz, ShortRect r, float a, float b, float c,
                 bool fields)
    : HostDependent(host) {
    fPixelAspect = 1.0f;
    fInvPixelAspect = 1.0f;
    fFields = fields;
    fFieldAspect = fields ? 2.0f : 1.0f;
    fInvFieldAspect = fields ? 0.5f : 1.0f;
    const float width = r.Width(), height = r.Height();
    fCamera.x = width * 0.5f;
    fCamera.y = height * 0.5f;
    fWidth = width * fPixelAspect;
    fHeight = height * fFieldAspect;
    fDistance = 2.0f * width + c;
    fCamera.z = -fDistance;
    fCameraRotateX = fCameraRotateY = fCameraRotateZ = 0.0f;
    Identity();
    // The first three moves add up to (-a, -b, 0), so the rotation turns about (a, b) and the last
    // move pushes the result c deeper: a point at (a, b, 0) goes to the origin and ends at (a, b,
    // c).
    Translate(-a, -b, 0.0f, fToWorld);
    Translate(a, b, c, fToWorld);
    Translate(-a, -b, -c, fToWorld);
    RotateGeometry(rx, ry, rz);
    Translate(a, b, c, fToWorld);
}

// The host is used for its field flag but not kept, so Identity() leaves the aspects and the
// distance set here alone. With a null record the matrix stays at the default scale and position.
Matrix4::Matrix4(Host* host, const MatrixRecord* record, ShortRect r)
    : HostDependent(static_cast<Host*>(nullptr)) {
    fPixelAspect = 1.0f;
    fInvPixelAspect = 1.0f;
    SetFieldsFromHost(host);
    const float width = r.Width(), height = r.Height();
    fWidth = width * fPixelAspect;
    fHeight = height * fFieldAspect;
    fCamera =
        Vector3(GetDefFloat(40) * fWidth, GetDefFloat(41) * fHeight, GetDefFloat(749) * fWidth);
    fDistance = GetDefFloat(42) * width;
    Identity();
    Translate(-width / 2.0f, -height / 2.0f, 0.0f, fToWorld);
    Scale(GetDefFloat(1) / 100.0f, GetDefFloat(2) / 100.0f, 1.0f);
    Translate(width * fPositionX, height * fPositionY, 0.0f, fToWorld);
    if (record == nullptr)
        return;
    // The record is a 3 x 3 matrix for flat points: its columns are x, y and weight, its rows
    // input x, input y and translation. They go to rows and columns 0, 1 and 3, replacing the
    // default placing; the z row and column stay. 65536 reads as 1.0 in the first two columns,
    // 0x40000000 as 1.0 in the weight column.
    const SInt32(*rec)[3] = record->matrix;
    const float fixed1 = 65536.0f, fract1 = 1073741824.0f;
    fToWorld[0][0] = rec[0][0] / fixed1;
    fToWorld[0][1] = rec[0][1] / fixed1;
    fToWorld[0][3] = rec[0][2] / fract1;
    fToWorld[1][0] = rec[1][0] / fixed1;
    fToWorld[1][1] = rec[1][1] / fixed1;
    fToWorld[1][3] = rec[1][2] / fract1;
    fToWorld[3][0] = rec[2][0] / fixed1;
    fToWorld[3][1] = rec[2][1] / fixed1;
    fToWorld[3][3] = rec[2][2] / fract1;
}

Matrix4::Matrix4(Host* host, const double (*)[3], float w, float h) : HostDependent(host) {
    fPixelAspect = 1.0f;
    fInvPixelAspect = 1.0f;
    fFields = false;
    fFieldAspect = 1.0f;
    fInvFieldAspect = 1.0f;
    fWidth = w * fPixelAspect;
    fHeight = h * fFieldAspect;
    fCamera =
        Vector3(GetDefFloat(40) * fWidth, GetDefFloat(41) * fHeight, GetDefFloat(749) * fWidth);
    fDistance = GetDefFloat(42) * w;
    // Has to precede the moves below, which read the fPositionX and fPositionY it sets.
    Identity();
    Translate(-w / 2.0f, -h / 2.0f, 0.0f, fToWorld);
    Scale(GetDefFloat(1) / 100.0f, GetDefFloat(2) / 100.0f, 1.0f);
    Translate(fPositionX * w, fPositionY * h, 0.0f, fToWorld);
}

// The parameter descriptions are not copied: the new object starts with an empty owner base, and
// assignment leaves the target's own alone.
Matrix4::Matrix4(const Matrix4& other)
    : HostDependent(other), ParamDescriptionOwner(), Matrix4Fields(other) {}

Matrix4& Matrix4::operator=(const Matrix4& other) {
    HostDependent::operator=(other);
    Matrix4Fields::operator=(other);
    return *this;
}

// With field rendering a row of the image stands for two lines, so heights are doubled on the way
// in and halved on the way out. The host must not be null.
void Matrix4::SetFieldsFromHost(Host* host) {
    fFieldAspect = host->GetFieldRendering() ? 2.0f : 1.0f;
    fInvFieldAspect = host->GetFieldRendering() ? 0.5f : 1.0f;
    fFields = host->GetFieldRendering();
}

void Matrix4::RefreshAspects() {
    Host* host = GetHost();
    fPixelAspect = host->GetPixelAspect();
    fInvPixelAspect = 1.0f / fPixelAspect;
    SetFieldsFromHost(host);
}

// The order X, Y, Z is part of the result, as rotations do not commute. Normals take the same
// turns as points, since a rotation is its own inverse transpose.
void Matrix4::RotateGeometry(float rx, float ry, float rz) {
    RotateX(rx, fToWorld);
    RotateX(rx, fNormalToWorld);
    RotateY(ry, fToWorld);
    RotateY(ry, fNormalToWorld);
    RotateZ(rz, fToWorld);
    RotateZ(rz, fNormalToWorld);
}

// The aspects must be refreshed before AjustForAspect() reads them. fToWorld therefore ends as a
// diagonal rather than a true identity: a pixel aspect of 0.9 gives 0.9, 1, 0.9, 1. fWidth,
// fHeight and fCamera are not touched.
void Matrix4::Identity() {
    fCenterOffset = Vector2();
    if (GetHost() != nullptr) {
        RefreshAspects();
        fDistance = float(GetHost()->GetDestRect().Width()) * GetDefFloat(42);
    }
    SetIdentity(fToWorld);
    SetIdentity(fNormalToWorld);
    SetIdentity(fNormalToCamera);
    SetIdentity(fWorldToCamera);
    AjustForAspect();
    fScaleX = GetDefFloat(1);
    fScaleY = GetDefFloat(2);
    fPositionX = GetDefFloat(4);
    fPositionY = GetDefFloat(5);
    fPositionZ = GetDefFloat(20);
    fRotateX = GetDefFloat(7);
    fRotateY = GetDefFloat(8);
    fRotateZ = GetDefFloat(6);
    fAnchorX = GetDefFloat(9);
    fAnchorY = GetDefFloat(10);
    fAnchorZ = GetDefFloat(18);
}

// Resets just the matrix given, without the aspect scale and without restarting the accumulated
// parameters; the centre offset is cleared all the same.
void Matrix4::Identity(float (*m)[4]) {
    fCenterOffset = Vector2();
    if (GetHost() != nullptr)
        RefreshAspects();
    SetIdentity(m);
}

void Matrix4::AjustForAspect() {
    Scale(fPixelAspect, 1.0f, fPixelAspect);
}

// Multiplies on the right by a turn that takes +y to +z at 90 degrees. Both old columns are saved
// first because each new one needs the two.
void Matrix4::RotateX(float angle, float (*m)[4]) {
    float c, s;
    CosSin(angle, c, s);
    for (int r = 0; r < 4; ++r) {
        float a = m[r][1], b = m[r][2];
        m[r][1] = a * c - b * s;
        m[r][2] = a * s + b * c;
    }
}

// At 90 degrees +z goes to +x and +x to -z, the opposite sense in the column order to the other
// two rotations.
void Matrix4::RotateY(float angle, float (*m)[4]) {
    float c, s;
    CosSin(angle, c, s);
    for (int r = 0; r < 4; ++r) {
        float a = m[r][0], b = m[r][2];
        m[r][0] = a * c + b * s;
        m[r][2] = b * c - a * s;
    }
}

void Matrix4::RotateZ(float angle, float (*m)[4]) {
    float c, s;
    CosSin(angle, c, s);
    for (int r = 0; r < 4; ++r) {
        float a = m[r][0], b = m[r][1];
        m[r][0] = a * c - b * s;
        m[r][1] = a * s + b * c;
    }
}

// The move is weighted by column 3, so in a matrix without perspective only the translation row
// changes.
void Matrix4::Translate(float tx, float ty, float tz, float (*m)[4]) {
    for (int r = 0; r < 4; ++r) {
        m[r][0] += tx * m[r][3];
        m[r][1] += ty * m[r][3];
        m[r][2] += tz * m[r][3];
    }
}

// Scales the translation row too, so moves made earlier grow or shrink with the image.
void Matrix4::Scale(float sx, float sy, float sz) {
    for (int r = 0; r < 4; ++r) {
        fToWorld[r][0] *= sx;
        fToWorld[r][1] *= sy;
        fToWorld[r][2] *= sz;
    }
}

// Each factor is the product of the other two scales, which is the inverse scale times the
// determinant. It needs no division, so a zero scale is allowed, but normals do not keep unit
// length: scales 2, 1, 1 give factors 1, 2, 2.
void Matrix4::ScaleNormal(float sx, float sy, float sz) {
    for (int r = 0; r < 4; ++r) {
        fNormalToWorld[r][0] *= sy * sz;
        fNormalToWorld[r][1] *= sx * sz;
        fNormalToWorld[r][2] *= sx * sy;
    }
}

// Adds z / d to the weight and flattens z. A point of weight 1 at z = d gets weight 2 and so half
// its size once divided; d must not be 0.
void Matrix4::ZPerspective(float d) {
    const float inv = 1.0f / d;
    for (int r = 0; r < 4; ++r) {
        fToWorld[r][3] += fToWorld[r][2] * inv;
        fToWorld[r][2] = 0.0f;
    }
}

void Matrix4::PostGeometry(BaseKeyFrame& k, float depth, ShortRect r) {
    // Set before ComposeGeometry(), which centres the image by these sizes. Position and anchor
    // are fractions of them, depth values being fractions of the width; scales are percentages.
    fWidth = float(r.Width()) * fPixelAspect;
    fHeight = float(r.Height()) * fFieldAspect;
    const float zDepth = depth * fPixelAspect;

    const float sx = k.GetParam(1) / 100.0f;
    const float sy = k.GetParam(2) / 100.0f;
    const float sz = k.GetParam(19) / 100.0f;
    const float px = fWidth * k.GetParam(4);
    const float py = fHeight * k.GetParam(5);
    const float pz = fWidth * k.GetParam(20);
    const float rx = k.GetParam(7);
    const float ry = k.GetParam(8);
    const float rz = k.GetParam(6);
    const float ax = fWidth * k.GetParam(9);
    const float ay = fHeight * k.GetParam(10);
    float az = fWidth * k.GetParam(18);
    // A locked depth anchor sits in the middle of the scaled depth.
    if (!(zDepth == 0.0f) && k.GetParamLock(18))
        az = zDepth * k.GetParam(19) / 200.0f + pz;

    ComposeGeometry(sx, sy, sz, Vector3(px, py, pz), Vector3(ax, ay, az), rx, ry, rz);
    SetToCameraCoord(k);
    AccumulateGeometry(k);
}

// The image's middle is moved to the origin first, so that scaling works about the centre. The
// anchor is given in world units after the position is applied, and the rotation turns about it.
void Matrix4::ComposeGeometry(float sx, float sy, float sz, const Vector3& position,
                              const Vector3& anchor, float rx, float ry, float rz) {
    Translate(-fWidth / 2.0f, -fHeight / 2.0f, 0.0f, fToWorld);
    Scale(sx, sy, sz);
    ScaleNormal(sx, sy, sz);
    Translate(position.x, position.y, position.z, fToWorld);
    Translate(-anchor.x, -anchor.y, -anchor.z, fToWorld);
    RotateGeometry(rx, ry, rz);
    Translate(anchor.x, anchor.y, anchor.z, fToWorld);
}

// Scales multiply, while the other parameters add their distance from the default: with a default
// of 0.5, a key value of 0.7 adds 0.2. A key frame at the defaults thus leaves the sums unchanged.
void Matrix4::AccumulateGeometry(BaseKeyFrame& k) {
    fScaleX *= k.GetParam(1) / 100.0f;
    fScaleY *= k.GetParam(2) / 100.0f;
    fPositionX -= GetDefFloat(4) - k.GetParam(4);
    fPositionY -= GetDefFloat(5) - k.GetParam(5);
    fPositionZ -= GetDefFloat(20) - k.GetParam(20);
    fRotateX -= GetDefFloat(7) - k.GetParam(7);
    fRotateY -= GetDefFloat(8) - k.GetParam(8);
    fRotateZ -= GetDefFloat(6) - k.GetParam(6);
    fAnchorX -= GetDefFloat(9) - k.GetParam(9);
    fAnchorY -= GetDefFloat(10) - k.GetParam(10);
    fAnchorZ -= GetDefFloat(18) - k.GetParam(18);
}

// Unlike Identity() alone, this needs a host, whose destination rectangle gives the frame size.
void Matrix4::InitGeometry(BaseKeyFrame& k, float depth) {
    Identity();
    PostGeometry(k, depth, GetHost()->GetDestRect());
}

// The depth is taken from fDistance, not from fCamera.z, which Identity() does not update when it
// changes the distance.
void Matrix4::GetCamera(Vector3& out) const {
    out = Vector3(fCamera.x, fCamera.y, -fDistance);
}

void Matrix4::Get3DCamera(Vector3& out, float& distance) const {
    out = fCamera;
    distance = fDistance;
}

// Entry [0][2] is how far one step along image x goes into depth. For an unscaled image turned 90
// degrees about Y it is -1, within the rounding the tolerance allows for.
bool Matrix4::IsEdgeView() const {
    const float m = fToWorld[0][2];
    return std::fabs(m - 1.0f) <= 2e-5f || std::fabs(m + 1.0f) <= 2e-5f;
}

// The image lies at z = 0, so row 2 of the matrix plays no part. Only v is scaled here, the pixel
// aspect being already in the matrix from Identity().
void Matrix4::TransformPoint2To3(float h, float v, Vector3* out) const {
    const float hh = h + fCenterOffset.x;
    const float vv = (v + fCenterOffset.y) * fFieldAspect;
    out->x = hh * fToWorld[0][0] + vv * fToWorld[1][0] + fToWorld[3][0];
    out->y = hh * fToWorld[0][1] + vv * fToWorld[1][1] + fToWorld[3][1];
    out->z = hh * fToWorld[0][2] + vv * fToWorld[1][2] + fToWorld[3][2];
}

void Matrix4::TransformPoint2To3(const Vector2* p, Vector3* out) const {
    TransformPoint2To3(p->x, p->y, out);
}

// Fixed points carry eight fraction bits: 384 is 1.5.
void Matrix4::TransformPoint2To3(const Fixed24Point* p, Vector3* out) const {
    TransformPoint2To3(p->h / 256.0f, p->v / 256.0f, out);
}

float Matrix4::TransformZ(float h, float v) const {
    Vector3 out;
    TransformPoint2To3(h, v, &out);
    return out.z;
}

float Matrix4::TransformZ(const Fixed24Point* p) const {
    Vector3 out;
    TransformPoint2To3(p, &out);
    return out.z;
}

Vector3 Matrix4::TransformPoint3(Vector3 p) const {
    Vector3 out;
    Multiply(fToWorld, p, out);
    return out;
}

// Leaves out the translation row, as a direction needs.
Vector3 Matrix4::TransformPoint3XT(Vector3 p) const {
    const float(*m)[4] = fToWorld;
    return Vector3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0],
                   p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
                   p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]);
}

Vector3 Matrix4::TranslatePoint3(Vector3 p) const {
    return Vector3(p.x + fToWorld[3][0], p.y + fToWorld[3][1], p.z + fToWorld[3][2]);
}

// Takes world units: neither the centre offset nor the field aspect of TransformPoint2To3() is
// applied.
Vector2 Matrix4::TransformDPoint(Vector2 p) const {
    const float(*m)[4] = fToWorld;
    Vector3 q(p.x * m[0][0] + p.y * m[1][0] + m[3][0], p.x * m[0][1] + p.y * m[1][1] + m[3][1],
              p.x * m[0][2] + p.y * m[1][2] + m[3][2]);
    return ProjectPoint(q);
}

void Matrix4::TransformPoly(Vector2* four) const {
    for (int i = 0; i < 4; ++i)
        four[i] = TransformDPoint(four[i]);
}

// Similar triangles about the camera's x and y: with distance 1000 and camera x 360, a point at x
// 460, z 1000 lands at 100 * 1000 / 2000 + 360 = 410. Points at z = 0 do not move. Results are
// rounded to 1/256 pixel, and a point level with the eye gives (0, 0).
Vector2 Matrix4::ProjectPoint(Vector3 p) const {
    const float den = p.z + fDistance;
    if (den == 0.0f)
        return Vector2(0.0f, 0.0f);
    const float x = (p.x - fCamera.x) * fDistance / den + fCamera.x;
    const float y = (p.y - fCamera.y) * fDistance / den + fCamera.y;
    return Vector2(Nearest(x * fInvPixelAspect * 256.0f) / 256.0f,
                   Nearest(y * fInvFieldAspect * 256.0f) / 256.0f);
}

Vector2 Matrix4::UnroundedProjectPoint(Vector3 p) const {
    const float den = p.z + fDistance;
    if (den == 0.0f)
        return Vector2(0.0f, 0.0f);
    const float x = (p.x - fWidth) * fDistance / den + fWidth;
    const float y = (p.y - fHeight) * fDistance / den + fHeight;
    return Vector2(x * fInvPixelAspect, y * fInvFieldAspect);
}

// Undoes ProjectPoint() for a screen point whose depth p.z is known, apart from its rounding: 410
// at z 1000 goes back to 50 * 2000 / 1000 + 360 = 460. fDistance must not be 0.
Vector2 Matrix4::InverseProjectPoint(Vector3 p) const {
    const float den = p.z + fDistance;
    if (den == 0.0f)
        return Vector2(0.0f, 0.0f);
    const float x = (p.x / fInvPixelAspect - fCamera.x) * den / fDistance + fCamera.x;
    const float y = (p.y / fInvFieldAspect - fCamera.y) * den / fDistance + fCamera.y;
    return Vector2(x, y);
}

namespace {

// Where a point nearer than the limit is sent.
float FarAway(float c) {
    if (c < 0.0f)
        return -1000000.0f;
    if (c > 0.0f)
        return 1000000.0f;
    return 0.0f;
}

} // namespace

Vector3 Matrix4::ProjectPoint(Vector3 p, float nearLimit) const {
    if (!(nearLimit > p.z + fDistance))
        return Vector3((fWidth / 2.0f + p.x * fDistance / p.z) * fInvPixelAspect,
                       (fHeight / 2.0f + p.y * fDistance / p.z) * fInvFieldAspect, p.z);
    return Vector3(FarAway(p.x), FarAway(p.y), p.z);
}

// Here the eye is at the origin, so depth is p.z alone, and a nearLimit above 0 keeps the division
// from meeting zero. The depth is handed back unchanged for InverseProjectPoint3DCamera() to use.
Vector3 Matrix4::ProjectPoint3DCamera(Vector3 p, SInt32 w, SInt32 h, float nearLimit) const {
    if (!(nearLimit > p.z))
        return Vector3((p.x * fDistance / p.z + float(w) * 0.5f * fPixelAspect) * fInvPixelAspect,
                       p.y * fDistance / p.z + float(h) * 0.5f, p.z);
    return Vector3(FarAway(p.x), FarAway(p.y), p.z);
}

Vector3 Matrix4::InverseProjectPoint3DCamera(Vector3 p, SInt32 w, SInt32 h) const {
    const float s = p.z / fDistance;
    return Vector3((p.x - float(w) * 0.5f) * fPixelAspect * s, (p.y - float(h) * 0.5f) * s, p.z);
}

void Matrix4::ProjectQuad(const Vector3* in, Vector2* out) const {
    for (int i = 0; i < 4; ++i)
        out[i] = ProjectPoint(in[i]);
}

MatrixRecord* Matrix4::CopyTo(MatrixRecord* record) const {
    SInt32(*rec)[3] = record->matrix;
    const float(*m)[4] = fToWorld;
    const float d = fDistance, cx = fCamera.x, cy = fCamera.y;
    // The depth of the image origin from the eye; dividing by it below makes the last weight 1.
    const float den = m[3][2] + d;
    if (den == 0.0f) {
        // No such division is possible here, so the record sends every point to (0, 0) with weight
        // 1.
        std::memset(record, 0, sizeof(*record));
        rec[2][2] = 0x40000000;
        return record;
    }
    // Rows input x, input y, translation; columns output x, output y, weight.
    float a[3][3] = {
        {(d * m[0][0] + cx * m[0][2]) / den, (d * m[0][1] + cy * m[0][2]) / den, m[0][2] / den},
        {(d * m[1][0] + cx * m[1][2]) / den, (d * m[1][1] + cy * m[1][2]) / den, m[1][2] / den},
        {(d * m[3][0] + cx * m[3][2]) / den, (d * m[3][1] + cy * m[3][2]) / den, 1.0f},
    };
    // Tests the terms against about what 16.16 and 2.30 numbers can hold. The last weight starts
    // at 1 and only shrinks, so it is not tested.
    auto outside = [&a]() {
        for (int i = 0; i < 3; ++i) {
            if (a[i][0] < -32678.0f || a[i][0] > 32678.0f || a[i][1] < -32678.0f ||
                a[i][1] > 32678.0f)
                return true;
        }
        return a[0][2] < -2.0f || a[0][2] > 2.0f || a[1][2] < -2.0f || a[1][2] > 2.0f;
    };
    auto finite = [&a]() {
        for (auto& row : a)
            for (float v : row)
                if (!std::isfinite(v))
                    return false;
        return true;
    };
    // Halving cannot bring an infinite term into range.
    while (finite() && outside()) {
        // All nine terms are halved together, which leaves the mapping as it was because x and y
        // are divided by the weight: 40000 over 1 equals 20000 over 0.5.
        for (auto& row : a)
            for (float& v : row)
                v *= 0.5f;
    }
    // The inverse aspects turn world units into pixels and may enlarge a term after the range
    // test; ToFixed() then clamps it.
    for (int i = 0; i < 3; ++i) {
        rec[i][0] = ToFixed(double(a[i][0]) * fInvPixelAspect * 65536.0);
        rec[i][1] = ToFixed(double(a[i][1]) * fInvFieldAspect * 65536.0);
        rec[i][2] = ToFixed(double(a[i][2]) * 1073741824.0);
    }
    return record;
}

ZKT_END_NAMESPACE
