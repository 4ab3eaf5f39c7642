// Matrix4: the camera in its three modes, the matrices derived from it,
// inversion and the small matrix kit.
#include "Matrix4.h"

#include <cmath>
#include <cstring>

// Builds the camera of a 3D layer and the matrices that carry points and normals into its space.
// SetToCameraCoord picks a mode from the keyframe. The position and pan modes build onto identity
// matrices, while the orbit mode turns quaternions into a rotation and hands it to SetOrbitCamera.
// The results stay in the object's fields, and the Transform functions read them later. The frame
// size and the to-world matrices must be in place beforehand, since camera values are scaled by
// that size and multiplied onto those matrices. Inversion goes through an LU decomposition, and
// the other kit functions multiply and copy 4x4 matrices.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr float kPi = 3.14159274f;
// Chooses which copy of the camera parameters an effect uses.
constexpr uint32_t kCameraSetParam = 0x3EE0CCB;

void SetIdentity(float (*m)[4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

uint32_t CameraSet(BaseKeyFrame& k) {
    return k.GetParamValue(kCameraSetParam).GetUInt32();
}

// The copy g of a camera parameter.
uint32_t CameraID(uint32_t g, uint32_t base) {
    // Copy 0 uses the plain IDs, and each further copy lies 4096 higher: copy 1 of parameter 40 is
    // 4096 + 40 = 4136. The base must stay below 4096, or its bits would mix with the copy number.
    return (g << 12) | base;
}

float Length(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

void Normalise(Vector3& v) {
    const float len = Length(v);
    // A zero vector is left as it is, which avoids a division by zero.
    if (len > 0.0f) {
        v.x /= len;
        v.y /= len;
        v.z /= len;
    }
}

// Row 3 is left out because a direction turns with the space but does not move with it.
Vector3 Transform3x3(const float (*m)[4], const Vector3& v) {
    return Vector3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
                   v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                   v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
}

} // namespace

void Matrix4::SetToCameraCoord(BaseKeyFrame& k) {
    // The position and pan modes apply their steps to whatever these matrices hold, so without the
    // reset each call would add to the camera of the one before.
    SetIdentity(fNormalToCamera);
    SetIdentity(fWorldToCamera);
    const uint32_t g = CameraSet(k);
    switch (k.GetParamValue(CameraID(g, 2849)).GetLong()) {
    case 0:
        ProcessPositionMode(k);
        break;
    case 1:
        ProcessOrbitMode(k);
        break;
    case 2:
        ProcessPanMode(k);
        break;
    default:
        // The previous camera stays, seen through identity matrices.
        break;
    }
}

void Matrix4::ProcessPositionMode(BaseKeyFrame& k) {
    const uint32_t g = CameraSet(k);
    // Camera parameters are fractions of the frame. x, z and the distance count in widths and y in
    // heights, so 0.5 across a width of 1920 gives 960.
    fCamera = Vector3(fWidth * k.GetParam(CameraID(g, 40)), fHeight * k.GetParam(CameraID(g, 41)),
                      fWidth * k.GetParam(CameraID(g, 749)));
    fDistance = fWidth * k.GetParam(CameraID(g, 42));
    fCameraRotateZ = k.GetParam(CameraID(g, 750));
    fCameraRotateX = k.GetParam(CameraID(g, 751));
    fCameraRotateY = k.GetParam(CameraID(g, 752));

    // The world is moved against the camera: first the camera goes to the origin, then the angles
    // are undone with their signs reversed. Turning before translating would swing the world about
    // its own origin instead of about the camera.
    Translate(-fCamera.x, -fCamera.y, -fCamera.z, fWorldToCamera);
    RotateX(-fCameraRotateX, fWorldToCamera);
    RotateY(-fCameraRotateY, fWorldToCamera);
    RotateZ(-fCameraRotateZ, fWorldToCamera);
    // Normals take the same turns in the same order but no translation. fComposedNormal then joins
    // both normal steps, so fNormalToWorld has to be current at this point.
    RotateX(-fCameraRotateX, fNormalToCamera);
    RotateY(-fCameraRotateY, fNormalToCamera);
    RotateZ(-fCameraRotateZ, fNormalToCamera);
    Multiply(fNormalToWorld, fNormalToCamera, fComposedNormal);
}

void Matrix4::ProcessOrbitMode(BaseKeyFrame& k) {
    const uint32_t g = CameraSet(k);
    const float a = k.GetParam(CameraID(g, 753));
    const float b = k.GetParam(CameraID(g, 754));
    const float c = k.GetParam(CameraID(g, 755));
    const float radius = fWidth * k.GetParam(CameraID(g, 756));
    fDistance = fWidth * k.GetParam(CameraID(g, 42));

    const float perDegree = kPi / 180.0f;
    // A quaternion holds the cosine and sine of half the angle, so a turn of 90 degrees uses those
    // of 45.
    const double ha = double(a * perDegree) / 2.0;
    const double hb = double(b * perDegree) / 2.0;
    const double hc = double(c * perDegree) / 2.0;
    const Quaternions qx{float(std::cos(hb)), float(std::sin(hb)), 0.0f, 0.0f};
    const Quaternions qy{float(std::cos(ha)), 0.0f, float(std::sin(ha)), 0.0f};
    const Quaternions qz{float(std::cos(hc)), 0.0f, 0.0f, float(std::sin(hc))};
    Quaternions qxy, q;
    // With row vectors the product qx, qy, qz turns about x first, then y, then z. Parameter 753
    // is the y angle and 754 the x angle, so the order of reading is not the order of turning.
    Multiply(qx, qy, qxy);
    Multiply(qxy, qz, q);
    float rotation[4][4];
    ConvertQuatToMatrix(q, rotation);
    SetOrbitCamera(rotation, radius, GetDefFloat(40) * fWidth, GetDefFloat(41) * fHeight);
}

void Matrix4::ProcessPanMode(BaseKeyFrame& k) {
    const uint32_t g = CameraSet(k);
    // Both pan amounts count in widths, and the height stays at its default. A pan of 0.25 at a
    // width of 1920 moves the camera by 480.
    const float px = fWidth * k.GetParam(CameraID(g, 757));
    const float pz = fWidth * k.GetParam(CameraID(g, 758));
    // The pan starts from the defaults of the keyframe's own dictionary.
    fCamera = Vector3(fWidth * k.GetDefFloat(CameraID(g, 40)) + px,
                      fHeight * k.GetDefFloat(CameraID(g, 41)) + 0.0f,
                      fWidth * k.GetDefFloat(CameraID(g, 749)) + pz);
    fDistance = fWidth * k.GetParam(CameraID(g, 42));
    // This mode has no rotation, so the normal-to-camera matrix keeps the identity that
    // SetToCameraCoord gave it.
    Translate(-fCamera.x, -fCamera.y, -fCamera.z, fWorldToCamera);
}

// Both result matrices are overwritten in full, so no reset is needed first. The rotation must
// have a zero row 3, as ConvertQuatToMatrix leaves it, because the point product would add that
// row to the offset and the up vector. The radius must not be zero, since the view direction is
// taken from the offset. With no rotation the camera sits at (centreX, centreY, -radius), looks
// along +z, and sees the centre at (0, 0, radius).
void Matrix4::SetOrbitCamera(const float (*rotation)[4], float radius, float centreX,
                             float centreY) {
    Vector3 offset, up;
    Multiply(rotation, Vector3(0.0f, 0.0f, -radius), offset);
    Multiply(rotation, Vector3(0.0f, 1.0f, 0.0f), up);
    fUpVector = up;
    fViewDirection = Vector3(-offset.x, -offset.y, -offset.z);
    Normalise(fViewDirection);
    fCamera = Vector3(centreX + offset.x, centreY + offset.y, offset.z);

    Vector3 right = fCrossProduct(fUpVector, fViewDirection);
    Normalise(right);

    float toCamera[4][4];
    Identity(toCamera);
    Translate(-fCamera.x, -fCamera.y, -fCamera.z, toCamera);

    const Vector3& dir = fViewDirection;
    // The camera axes stand in the columns, so a row vector times this matrix gives its dot
    // product with right, up and view direction. Being a pure rotation, it serves normals
    // unchanged, and the translation is multiplied in front of it for points.
    const float axes[4][4] = {{right.x, fUpVector.x, dir.x, 0.0f},
                              {right.y, fUpVector.y, dir.y, 0.0f},
                              {right.z, fUpVector.z, dir.z, 0.0f},
                              {0.0f, 0.0f, 0.0f, 1.0f}};
    CopyMatrix(fNormalToCamera, axes);
    Multiply(toCamera, fNormalToCamera, fWorldToCamera);
}

// The position and distance come in working units, not as frame fractions, and the angles arrive
// in the order z, y, x. Unlike the keyframe version this one also renews fToCamera and its
// inverse, so fToWorld must be set before the call.
void Matrix4::SetToCameraCoord(float x, float y, float z, float distance, float rz, float ry,
                               float rx) {
    SetIdentity(fNormalToCamera);
    SetIdentity(fWorldToCamera);
    fCamera = Vector3(x, y, z);
    fDistance = distance;
    fCameraRotateZ = rz;
    fCameraRotateY = ry;
    fCameraRotateX = rx;

    Translate(-x, -y, -z, fWorldToCamera);
    RotateX(-rx, fWorldToCamera);
    RotateY(-ry, fWorldToCamera);
    RotateZ(-rz, fWorldToCamera);
    Multiply(fToWorld, fWorldToCamera, fToCamera);
    fGetInverseMatrix(fToCamera, fFromCamera);

    RotateX(-rx, fNormalToCamera);
    RotateY(-ry, fNormalToCamera);
    RotateZ(-rz, fNormalToCamera);
    Multiply(fNormalToWorld, fNormalToCamera, fComposedNormal);
}

void Matrix4::SetWorldToCameraTransformGL() {
    // This is a snapshot, so it has to be taken again after each change of camera. The half turn
    // about x reverses the y and z axes.
    CopyMatrix(fWorldToCameraGL, fWorldToCamera);
    RotateX(180.0f, fWorldToCameraGL);
}

void Matrix4::GetWorldToCameraTransformGL(float* out16) const {
    // out16 needs room for 16 floats. They are written row by row, which puts the translation at
    // 12 to 14, where OpenGL expects it in a column-major matrix.
    std::memcpy(out16, fWorldToCameraGL, sizeof(fWorldToCameraGL));
}

void Matrix4::PostGeometryForStyleView(ShortRect r) {
    fWidth = r.Width();
    fHeight = r.Height();
    // The orbit rotation for angles -50 about y and 14 about x.
    auto fromBits = [](uint32_t bits) {
        // Copying the bits gives exactly these floats, with no rounding from decimal text and
        // without reading an integer through a float pointer.
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    };
    const Quaternions q{fromBits(0x3F66490F), fromBits(0x3DE23430), fromBits(0xBED6C486),
                        fromBits(0xBD52F614)};
    float rotation[4][4];
    ConvertQuatToMatrix(q, rotation);
    // The distance doubles as the orbit radius, so it is set first. A frame of 1920 x 1080 gives a
    // radius of 3840 about the centre (960, 540).
    fDistance = fWidth * 2.0f;
    SetOrbitCamera(rotation, fDistance, fWidth * 0.5f, fHeight * 0.5f);
}

void Matrix4::PostGeometryForPreview(BaseKeyFrame& k, unsigned char, ShortRect, SInt32 id1,
                                     SInt32 id2, double value1, double value2) {
    const ShortRect dest = GetHost()->GetDestRect();
    fWidth = float(dest.Width()) * fPixelAspect;
    fHeight = float(dest.Height()) * fFieldAspect;

    float sx = k.GetParam(1) / 100.0f;
    float sy = k.GetParam(2) / 100.0f;
    const Vector3 position(fWidth * k.GetParam(4), fHeight * k.GetParam(5),
                           fWidth * k.GetParam(20));
    float rx = k.GetParam(7);
    float ry = k.GetParam(8);
    float rz = k.GetParam(6);
    const Vector3 anchor(fWidth * k.GetParam(9), fHeight * k.GetParam(10), fWidth * k.GetParam(18));
    fCamera = Vector3(fWidth * k.GetParam(40), fHeight * k.GetParam(41), fWidth * k.GetParam(749));
    fDistance = fWidth * k.GetParam(42);

    auto overrideAngle = [&](SInt32 id, double value) {
        if (id == 6)
            rz = float(value);
        else if (id == 7)
            rx = float(value);
        else if (id == 8)
            ry = float(value);
    };
    // Scale x is accepted in the first slot and scale y in the second, while the angles work in
    // either. IDs that match nothing leave the keyframe values alone. If both slots name the same
    // angle, the second wins. Scales are percentages, so 50 becomes 0.5.
    if (id1 == 1)
        sx = float(value1 / 100.0);
    else
        overrideAngle(id1, value1);
    if (id2 == 2)
        sy = float(value2 / 100.0);
    else
        overrideAngle(id2, value2);

    ComposeGeometry(sx, sy, 1.0f, position, anchor, rx, ry, rz);
    fGetInverseMatrix(fToCamera, fFromCamera);
    AccumulateGeometry(k);
}

Vector3 Matrix4::TransformNormal(Vector3 v) const {
    // One product takes a normal from layer to camera space. The result is not brought back to
    // unit length.
    return Transform3x3(fComposedNormal, v);
}

Vector3 Matrix4::TransformNormalToWorld(Vector3 v) const {
    return Transform3x3(fNormalToWorld, v);
}

Vector3 Matrix4::TransformNormalToCamera(Vector3 v) const {
    return Transform3x3(fNormalToCamera, v);
}

Vector3 Matrix4::TransformPoint3ToCameraCoord(Vector3 p) const {
    Vector3 out;
    Multiply(fToCamera, p, out);
    return out;
}

Vector3 Matrix4::TransformPoint3FromWorldToCamera(Vector3 p) const {
    Vector3 out;
    Multiply(fWorldToCamera, p, out);
    return out;
}

Vector3 Matrix4::TransformPoint3FromWorldToCameraGL(Vector3 p) const {
    Vector3 out;
    Multiply(fWorldToCameraGL, p, out);
    return out;
}

Vector3 Matrix4::InverseTransformPoint3(Vector3 p) const {
    Vector3 out;
    // fFromCamera is a stored inverse, so this undoes TransformPoint3ToCameraCoord as long as
    // fToCamera has not changed since the inversion.
    Multiply(fFromCamera, p, out);
    return out;
}

namespace {

// The template serves both plain arrays and tables of row pointers. c is written while a and b are
// still being read, which is why callers that update a matrix in place go through a temporary.
template <class A, class B, class C> void Product(const A& a, const B& b, C& c) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
}

template <class M> void PointProduct(const M& m, const Vector3& v, Vector3& out) {
    // The weight column is ignored and nothing is divided by it. The whole result is computed
    // before the assignment, so out may be the same object as v.
    out = Vector3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0] + m[3][0],
                  v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1] + m[3][1],
                  v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2] + m[3][2]);
}

} // namespace

void Matrix4::Multiply(const float (*a)[4], const float (*b)[4], float (*c)[4]) {
    Product(a, b, c);
}

void Matrix4::Multiply(const float (*a)[4], const float (*b)[4], float** c) {
    Product(a, b, c);
}

void Matrix4::Multiply(const float* const* a, const float (*b)[4], float (*c)[4]) {
    Product(a, b, c);
}

void Matrix4::Multiply(const float (*m)[4], const Vector3& v, Vector3& out) {
    PointProduct(m, v, out);
}

void Matrix4::Multiply(const float* const* m, const Vector3& v, Vector3& out) {
    PointProduct(m, v, out);
}

void Matrix4::Multiply(const Quaternions& a, const Quaternions& b, Quaternions& c) {
    // The result is gathered in r first, so c may be a or b.
    Quaternions r;
    r.w = a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z);
    r.x = a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y);
    r.y = a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z);
    r.z = a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x);
    c = r;
}

void Matrix4::ConvertQuatToMatrix(const Quaternions& q, float (*m)[4]) {
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    // Dividing by the squared length lets q have any length except zero. A quarter turn about z,
    // with w = z = 0.7071, gives m[0][1] = -1 and m[1][0] = 1, so the row vector (1, 0, 0) becomes
    // (0, -1, 0).
    const float s = 2.0f / (w * w + x * x + y * y + z * z);
    m[0][0] = 1.0f - s * (y * y + z * z);
    m[0][1] = s * (x * y - w * z);
    m[0][2] = s * (x * z + w * y);
    m[0][3] = 0.0f;
    m[1][0] = s * (x * y + w * z);
    m[1][1] = 1.0f - s * (x * x + z * z);
    m[1][2] = s * (y * z - w * x);
    m[1][3] = 0.0f;
    m[2][0] = s * (x * z - w * y);
    m[2][1] = s * (y * z + w * x);
    m[2][2] = 1.0f - s * (x * x + y * y);
    m[2][3] = 0.0f;
    m[3][0] = m[3][1] = m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

Vector3 Matrix4::fCrossProduct(const Vector3& a, const Vector3& b) {
    return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

void Matrix4::CopyMatrix(float (*dst)[4], const float (*src)[4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            dst[i][j] = src[i][j];
}

void Matrix4::CopyMatrix(float** dst, const float (*src)[4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            dst[i][j] = src[i][j];
}

void Matrix4::CancatenateMatrix(float (*m)[4]) const {
    float t[4][4];
    // With row vectors the left factor acts first: a point goes through to-world and then through
    // the old m. PreCancatenateMatrix has the opposite order.
    Multiply(fToWorld, m, t);
    CopyMatrix(m, t);
}

void Matrix4::PreCancatenateMatrix(float (*m)[4]) const {
    float t[4][4];
    Multiply(m, fToWorld, t);
    CopyMatrix(m, t);
}

void Matrix4::CancatenateMatrixToWorld(const float (*m)[4]) {
    float t[4][4];
    Multiply(fToWorld, m, t);
    // Just fToWorld changes here. Matrices computed from it earlier, such as fToCamera, keep their
    // values until they are built again.
    CopyMatrix(fToWorld, t);
}

void Matrix4::PreCancatenateMatrixToWorld(const float (*m)[4]) {
    float t[4][4];
    Multiply(m, fToWorld, t);
    CopyMatrix(fToWorld, t);
}

void Matrix4::PreCancatenateMatrixToCamera(const float (*m)[4]) {
    float t[4][4];
    Multiply(m, fToCamera, t);
    CopyMatrix(fToCamera, t);
}

void Matrix4::fGetToWorldTransformationMatrix(float (*out)[4]) const {
    CopyMatrix(out, fToWorld);
}

void Matrix4::fGetNormalTransToWorldMatrix(float (*out)[4]) const {
    CopyMatrix(out, fNormalToWorld);
}

// The caller provides four rows of four floats for each output, and the rows of out must not
// overlap a.
void Matrix4::SetUpComposedTransformation(const float (*a)[4], float** out, float** inverse) const {
    Multiply(a, fWorldToCamera, out);
    fGetInverseMatrix(out, inverse);
}

void Matrix4::SetUpNormalTransMatrix(float** n) const {
    float t[4][4];
    Multiply(n, fNormalToCamera, t);
    CopyMatrix(n, t);
}

void Matrix4::fLudcmp(float (*a)[4], SInt32* index, float& d) {
    const int n = 4;
    float scale[n];
    d = 1.0f;
    for (int i = 0; i < n; ++i) {
        float big = 0.0f;
        for (int j = 0; j < n; ++j)
            if (std::fabs(a[i][j]) > big)
                big = std::fabs(a[i][j]);
        // Each row is weighed by its largest entry, so a row of big numbers does not win the pivot
        // by size alone: (1, 1000, 0, 0) weighs 0.001 in the first column, (1, 1, 0, 0) weighs 1.
        // A zero row gets a fixed factor in place of a division by zero.
        scale[i] = big == 0.0f ? 100000.0f : 1.0f / big;
    }
    for (int j = 0; j < n; ++j) {
        // Column by column, the entries above the diagonal are finished first, because the entries
        // from the diagonal down subtract products that use them.
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int pivot = j;
        for (int i = j; i < n; ++i) {
            float sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const float weight = scale[i] * std::fabs(sum);
            // Ties go to the later row. If every candidate is zero, the last row is taken.
            if (weight >= big) {
                big = weight;
                pivot = i;
            }
        }
        if (pivot != j) {
            // Whole rows are exchanged, including the multipliers already stored on the left, so
            // the factors still match the row order that index records.
            for (int k = 0; k < n; ++k) {
                float t = a[pivot][k];
                a[pivot][k] = a[j][k];
                a[j][k] = t;
            }
            d = -d;
            // The old row j now lies at pivot and brings its scale along. The scale of row j
            // itself is not needed again.
            scale[pivot] = scale[j];
        }
        index[j] = pivot;
        // A zero pivot is replaced by a tiny number so the divisions here and in fLubksb can go
        // on. A singular matrix therefore yields very large values, not an error.
        if (a[j][j] == 0.0f)
            a[j][j] = 1e-11f;
        if (j != n - 1)
            for (int i = j + 1; i < n; ++i)
                a[i][j] /= a[j][j];
    }
}

void Matrix4::fLubksb(const float (*a)[4], const SInt32* index, float* b) {
    const int n = 4;
    // first marks the first non-zero entry, so leading zeros cost no work. For the unit column (0,
    // 0, 1, 0) with no row exchanges, the sums start after row 2.
    int first = -1;
    for (int i = 0; i < n; ++i) {
        const int ip = index[i];
        // The row exchanges of fLudcmp are replayed on b during the forward pass, in the same
        // order. There is no division here because the lower factor has an implied diagonal of
        // ones.
        float sum = b[ip];
        b[ip] = b[i];
        if (first >= 0) {
            for (int j = first; j < i; ++j)
                sum -= a[i][j] * b[j];
        } else if (sum != 0.0f) {
            first = i;
        }
        b[i] = sum;
    }
    // The upper factor is solved from the last row up, since each unknown needs those after it.
    // The solution replaces b.
    for (int i = n - 1; i >= 0; --i) {
        float sum = b[i];
        for (int j = i + 1; j < n; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

void Matrix4::fGetInverseMatrix(const float (*src)[4], float (*dst)[4]) {
    float lu[4][4];
    CopyMatrix(lu, src);
    SInt32 index[4];
    float d;
    fLudcmp(lu, index, d);
    // One decomposition serves four solves, and solving for unit column j gives column j of the
    // inverse. src is copied before dst is written, so both may be the same matrix.
    for (int j = 0; j < 4; ++j) {
        float column[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        column[j] = 1.0f;
        fLubksb(lu, index, column);
        for (int i = 0; i < 4; ++i)
            dst[i][j] = column[i];
    }
}

void Matrix4::fGetInverseMatrix(const float* const* src, float** dst) {
    // Local arrays bridge the row-pointer tables to the array version, and they also allow dst to
    // share its rows with src.
    float s[4][4], t[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            s[i][j] = src[i][j];
    fGetInverseMatrix(s, t);
    CopyMatrix(dst, t);
}

ZKT_END_NAMESPACE
