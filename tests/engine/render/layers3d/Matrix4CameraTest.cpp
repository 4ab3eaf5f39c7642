/*
 * Checks the camera half of Matrix4: where the camera lands for the different ways of setting it,
 * how world points and normals pass into camera space, and the matrix and quaternion helpers
 * underneath. A typical test writes numbered parameters and options to a KeyFrame, hands it to
 * PostGeometry with a frame rectangle, then compares the queried camera and the transformed points
 * with values worked out separately in WorldToCamera. Parameters have to be set before that call,
 * which reads them. A tolerance of 0.0 marks results that must match exactly; the small ones leave
 * room for rounding.
 */
#include "image/Matrix4.h"

#include "Matrix4TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zkt;
using namespace m4test;

namespace {

// Picks which copy of the camera parameters is read; unset means the plain ids.
constexpr uint32_t kCameraSet = 0x3EE0CCB;
// Chooses how the camera is driven: unset, the position parameters count, 1 orbits the frame
// centre and 2 pans from the default camera.
constexpr uint32_t kCameraMode = 2849;

const P kWorldPoints[] = {{0, 0, 0}, {360, 243, 0}, {100, -50, 700}, {-400, 900, -300}};

// Reference for the world-to-camera map: the point is taken relative to the camera first, then the
// camera's own turn is undone with negated angles about x, then y, then z. Another order gives
// another result as soon as two angles are nonzero. Normals use it with an empty camera, which
// leaves only the rotation.
P WorldToCamera(P p, P camera, double rx, double ry, double rz) {
    return RotZ(RotY(RotX(Sub(p, camera), -rx), -ry), -rz);
}

// Position and distance are checked side by side because they are separate values: an orbit or a
// pan can move the camera while the distance stays.
void ExpectCamera(const Matrix4& m, P camera, double distance) {
    Vector3 c;
    float d;
    m.Get3DCamera(c, d);
    ExpectNear(camera, c, 1e-3, "camera");
    EXPECT_NEAR(distance, d, 1e-3);
}

// The camera's right, up and viewing axes as the normal-to-camera matrix
// holds them in its columns.
void ExpectAxes(const Matrix4& m, P right, P up, P view, double tolerance) {
    // Points are row vectors here, so the image of a unit vector is a row of the matrix.
    // Collecting the x parts of the three images gives the first column, the right axis.
    const Vector3 x = m.TransformNormalToCamera(Vector3(1, 0, 0));
    const Vector3 y = m.TransformNormalToCamera(Vector3(0, 1, 0));
    const Vector3 z = m.TransformNormalToCamera(Vector3(0, 0, 1));
    ExpectNear(right, Vector3(x.x, y.x, z.x), tolerance, "right");
    ExpectNear(up, Vector3(x.y, y.y, z.y), tolerance, "up");
    ExpectNear(view, Vector3(x.z, y.z, z.z), tolerance, "view");
}

} // namespace

// With nothing set the camera stands before the frame centre, (720 / 2, 486 / 2), at two frame
// widths: z = -2 x 720 = -1440. No rotation enters, so the map is a plain subtraction.
TEST(Matrix4Camera, DefaultPositionCameraIsAPureTranslation) {
    FrameHost host;
    KeyFrame key(&host);
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    ExpectCamera(m, {360, 243, -1440}, 1440);
    Vector3 c;
    m.GetCamera(c);
    ExpectNear({360, 243, -1440}, c, 0.0, "GetCamera");
    for (const P& p : kWorldPoints)
        ExpectNear(Add(p, {-360, -243, 1440}), m.TransformPoint3FromWorldToCamera(ToV(p)), 0.0,
                   "world to camera");
    ExpectAxes(m, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.0);
    ExpectNear({0.25, -0.5, 1}, m.TransformNormal(Vector3(0.25f, -0.5f, 1)), 0.0, "composed");
}

TEST(Matrix4Camera, PositionModeTurnsTheCamera) {
    FrameHost host;
    KeyFrame key(&host);
    // x, z and the distance count in frame widths, y in frame heights: 0.3 x 720 = 216, 0.6 x 486
    // = 291.6, -1.5 x 720 = -1080 and 3 x 720 = 2160.
    key.SetParam(40, 0.3f);
    key.SetParam(41, 0.6f);
    key.SetParam(749, -1.5f);
    key.SetParam(42, 3.0f);
    key.SetParam(751, 20.0f);  // about x
    key.SetParam(752, -30.0f); // about y
    key.SetParam(750, 40.0f);  // about z
    key.SetParam(7, 15.0f);    // the layer turns too
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));

    const P camera{216, 291.6, -1080};
    ExpectCamera(m, camera, 2160);
    for (const P& p : kWorldPoints)
        ExpectNear(WorldToCamera(p, camera, 20, -30, 40),
                   m.TransformPoint3FromWorldToCamera(ToV(p)), 0.02, "world to camera");
    const P n{0.6, -0.8, 0.25};
    ExpectNear(WorldToCamera(n, {}, 20, -30, 40), m.TransformNormalToCamera(ToV(n)), 1e-5,
               "normal to camera");
    // The normal transforms are stages of one path: to world applies the layer's 15 degrees, to
    // camera undoes the camera's turn, and TransformNormal must equal the first followed by the
    // second.
    ExpectNear(RotX(n, 15), m.TransformNormalToWorld(ToV(n)), 1e-5, "normal to world");
    ExpectNear(WorldToCamera(RotX(n, 15), {}, 20, -30, 40), m.TransformNormal(ToV(n)), 1e-5,
               "composed");
}

TEST(Matrix4Camera, CameraSetNumberSelectsACopyOfTheParameters) {
    FrameHost host;
    KeyFrame key(&host);
    // Copy 1 keeps its values at the plain ids plus 0x1000: 40 is 0x28, hence 0x1028, and mode
    // 2849 is 0xB21, hence 0x1B21. The 0.25 there gives x = 180; the plain 0.9 would give 648.
    key.SetOption(kCameraSet, 1);
    key.SetParam(40, 0.9f);        // the plain copy is not read
    key.SetParam(0x1028, 0.25f);   // camera x of copy 1
    key.SetOption(kCameraMode, 1); // nor is the plain mode
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    ExpectCamera(m, {180, 243, -1440}, 1440);

    key.SetOption(0x1B21, 2); // mode of copy 1: pan
    key.SetParam(0x1000 | 757, 0.1f);
    Matrix4 pan(&host);
    pan.PostGeometry(key, 0.0f, ShortRect(720, 486));
    // The pan starts from the defaults, not from the camera x of copy 1.
    ExpectCamera(pan, {360 + 72, 243, -1440}, 1440);
}

TEST(Matrix4Camera, OrbitWithoutAnglesLooksAlongZ) {
    FrameHost host(100, 80);
    KeyFrame key(&host);
    key.SetOption(kCameraMode, 1);
    Matrix4 m(&host);
    // With angles and radius at their defaults the orbit ends where the default position camera
    // stands: over (50, 40), 2 x 100 = 200 in front.
    m.PostGeometry(key, 0.0f, ShortRect(100, 80));
    ExpectCamera(m, {50, 40, -200}, 200);
    ExpectAxes(m, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1e-6);
    ExpectNear({0, 0, 200}, m.TransformPoint3FromWorldToCamera(Vector3(50, 40, 0)), 1e-4,
               "frame centre");
}

TEST(Matrix4Camera, OrbitCircleKeepsTheFrameCentreAhead) {
    const struct {
        float a, b, c, radius; // about y, about x, about z; radius in widths
    } cases[] = {{90, 0, 0, 2}, {-50, 14, 0, 2}, {30, 45, 60, 1.5f}, {0, -80, 10, 3}};
    // The checks hold whatever the angles are, so no camera position is written out: the camera
    // lies one radius from the centre, the centre lies on the viewing axis at that depth, and the
    // camera itself maps to the origin.
    for (const auto& c : cases) {
        FrameHost host(100, 80);
        KeyFrame key(&host);
        key.SetOption(kCameraMode, 1);
        key.SetParam(753, c.a);
        key.SetParam(754, c.b);
        key.SetParam(755, c.c);
        key.SetParam(756, c.radius);
        // 4 x 100 = 400 differs from every radius in the table, the largest being 300, so mixing
        // up distance and radius would show.
        key.SetParam(42, 4.0f);
        Matrix4 m(&host);
        m.PostGeometry(key, 0.0f, ShortRect(100, 80));
        const double r = 100.0 * c.radius;
        Vector3 camera;
        float distance;
        m.Get3DCamera(camera, distance);
        EXPECT_EQ(400.0f, distance); // the perspective keeps its own distance
        const P centre{50, 40, 0};
        EXPECT_NEAR(r, std::sqrt(Dot(Sub(FromV(camera), centre), Sub(FromV(camera), centre))),
                    1e-3);
        ExpectNear({0, 0, r}, m.TransformPoint3FromWorldToCamera(ToV(centre)), 1e-3, "centre");
        ExpectNear({0, 0, 0}, m.TransformPoint3FromWorldToCamera(camera), 1e-3, "camera");
        // The axes stay orthonormal.
        const P x = FromV(m.TransformNormalToCamera(Vector3(1, 0, 0)));
        const P y = FromV(m.TransformNormalToCamera(Vector3(0, 1, 0)));
        EXPECT_NEAR(1.0, Dot(x, x), 1e-5);
        EXPECT_NEAR(0.0, Dot(x, y), 1e-5);
    }

    // Half a turn about y, by the quaternion rule: the camera sits on +x of
    // the centre and looks back along -x.
    FrameHost host(100, 80);
    KeyFrame key(&host);
    key.SetOption(kCameraMode, 1);
    // With the default radius of 2 widths, 90 takes the camera from (50, 40, -200) to (50 + 200,
    // 40, 0).
    key.SetParam(753, 90.0f);
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(100, 80));
    ExpectCamera(m, {250, 40, 0}, 200);
    ExpectAxes(m, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 1e-6);
}

TEST(Matrix4Camera, PanMovesTheDefaultCamera) {
    FrameHost host;
    KeyFrame key(&host);
    key.SetOption(kCameraMode, 2);
    key.SetParam(757, 0.1f);
    key.SetParam(758, -0.5f);
    key.SetParam(751, 30.0f); // rotations play no part
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    // x is 360 + 0.1 x 720 = 432 and z is -1440 - 0.5 x 720 = -1800. The distance stays 1440, so a
    // pan in depth does not change the perspective setting.
    const P camera{432, 243, -1800};
    ExpectCamera(m, camera, 1440);
    for (const P& p : kWorldPoints)
        ExpectNear(Sub(p, camera), m.TransformPoint3FromWorldToCamera(ToV(p)), 1e-3, "pan");
    ExpectAxes(m, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.0);
}

TEST(Matrix4Camera, UnknownModesKeepTheCameraBehindIdentityMatrices) {
    for (int32_t mode : {3, -1}) {
        FrameHost host;
        KeyFrame key(&host);
        key.SetParam(40, 0.3f);
        key.SetParam(751, 30.0f);
        Matrix4 m(&host);
        // This pass runs in position mode and leaves a turned camera at 0.3 x 720 = 216. The later
        // call must drop the turn yet keep that position, so the new 0.9, which would give 648,
        // must not show.
        m.PostGeometry(key, 0.0f, ShortRect(720, 486));
        key.SetOption(kCameraMode, uint32_t(mode));
        key.SetParam(40, 0.9f);
        m.SetToCameraCoord(key);
        ExpectCamera(m, {216, 243, -1440}, 1440);
        for (const P& p : kWorldPoints)
            ExpectNear(p, m.TransformPoint3FromWorldToCamera(ToV(p)), 0.0, "identity");
        ExpectAxes(m, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.0);
    }
}

TEST(Matrix4Camera, ExplicitCameraBuildsTheLayerToCameraPair) {
    FrameHost host;
    KeyFrame key(&host);
    SetGeometry(key, kGeometries[4]);
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    const P camera{300, 200, -1000};
    // The three angles come in the order z, y, x: 25 is about z and 35 about x, hence 35, -10, 25
    // in the reference below.
    m.SetToCameraCoord(300.0f, 200.0f, -1000.0f, 1200.0f, 25.0f, -10.0f, 35.0f);
    ExpectCamera(m, camera, 1200);
    // Two routes must meet: layer to world to camera in two steps, and the combined
    // layer-to-camera matrix in one. InverseTransformPoint3 undoes the combined one, so it starts
    // from camera space, not from the world.
    for (const P& p : kWorldPoints) {
        const P world = FromV(m.TransformPoint3(ToV(p)));
        const P seen = WorldToCamera(world, camera, 35, -10, 25);
        ExpectNear(seen, m.TransformPoint3FromWorldToCamera(ToV(world)), 0.02, "world");
        ExpectNear(seen, m.TransformPoint3ToCameraCoord(ToV(p)), 0.02, "layer");
        ExpectNear(p, m.InverseTransformPoint3(ToV(seen)), 0.02, "back");
    }
    const P n{0, 0, 1};
    ExpectNear(WorldToCamera(n, {}, 35, -10, 25), m.TransformNormalToCamera(ToV(n)), 1e-5,
               "normal");
    ExpectNear(FromV(m.TransformNormalToCamera(m.TransformNormalToWorld(ToV(n)))),
               m.TransformNormal(ToV(n)), 1e-5, "composed");

    // The view for OpenGL turns half about x: y and z change sign.
    m.SetWorldToCameraTransformGL();
    for (const P& p : kWorldPoints) {
        const Vector3 q = m.TransformPoint3FromWorldToCamera(ToV(p));
        ExpectNear({q.x, -q.y, -q.z}, m.TransformPoint3FromWorldToCameraGL(ToV(p)), 1e-3, "GL");
    }
    // The world origin maps to the translation alone, so its image must equal elements 12 to 14,
    // the start of the last row when the 16 floats are read row by row.
    float gl[16];
    m.GetWorldToCameraTransformGL(gl);
    ExpectNear({gl[12], gl[13], gl[14]}, m.TransformPoint3FromWorldToCameraGL(Vector3()), 0.0,
               "row 3 last");
}

TEST(Matrix4Camera, StyleViewIsAFixedOrbit) {
    FrameHost host(100, 80);
    KeyFrame key(&host);
    key.SetOption(kCameraMode, 1);
    key.SetParam(753, -50.0f);
    key.SetParam(754, 14.0f);
    Matrix4 orbit(&host);
    orbit.PostGeometry(key, 0.0f, ShortRect(100, 80));

    KeyFrame plain(&host);
    SetGeometry(plain, kGeometries[3]);
    Matrix4 style(&host);
    style.PostGeometry(plain, 0.0f, ShortRect(100, 80));
    // Taken before the style view is set, to show that the layer's placement survives while the
    // camera changes.
    const Vector3 placed = style.TransformPoint3(Vector3(10, 20, 30));
    style.PostGeometryForStyleView(ShortRect(100, 80));
    ExpectNear(FromV(placed), style.TransformPoint3(Vector3(10, 20, 30)), 0.0, "to-world kept");
    Vector3 camera;
    float distance;
    orbit.Get3DCamera(camera, distance);
    ExpectCamera(style, FromV(camera), 200);
    for (const P& p : kWorldPoints)
        ExpectNear(FromV(orbit.TransformPoint3FromWorldToCamera(ToV(p))),
                   style.TransformPoint3FromWorldToCamera(ToV(p)), 1e-3, "style");
}

TEST(Matrix4Camera, PreviewTakesLiveValuesButStoresTheKeyframes) {
    FrameHost host;
    KeyFrame key(&host);
    Geometry g = kGeometries[4];
    g.sz = 300; // the preview keeps depth unscaled
    SetGeometry(key, g);

    Matrix4 m(&host);
    m.SetToCameraCoord(300.0f, 200.0f, -1000.0f, 1200.0f, 25.0f, -10.0f, 35.0f);
    // Each override pairs an id with a live value: 7 with 30.0 replaces rx, 2 with 50.0 replaces
    // sy. Even with a default rectangle the expected size is 720 x 486.
    m.PostGeometryForPreview(key, 0, ShortRect(), 7, 2, 30.0, 50.0);
    Geometry live = g;
    live.sz = 100;
    live.rx = 30;
    live.sy = 50;
    const P p{100, 400, 50};
    ExpectNear(ExpectedPlacement(live, p, 720, 486, 1.0, 720 * g.az), m.TransformPoint3(ToV(p)),
               0.02, "preview");
    // The getters report the keyframe values although the matrix was built with 30 and 50.
    EXPECT_FLOAT_EQ(10.0f, m.GetRotateX());
    EXPECT_FLOAT_EQ(120.0f, m.GetScaleY());
    ExpectCamera(m, {0.5 * 720, 0.5 * 486, -1440}, 1440);
    // The camera pair is not rebuilt; the inverse follows the old to-camera.
    const Vector3 seen = m.TransformPoint3ToCameraCoord(ToV(p));
    ExpectNear(p, m.InverseTransformPoint3(seen), 0.02, "inverse");

    Matrix4 scaled(&host);
    scaled.PostGeometryForPreview(key, 0, ShortRect(), 1, 6, 25.0, -15.0);
    live = g;
    live.sz = 100;
    live.sx = 25;
    live.rz = -15;
    ExpectNear(ExpectedPlacement(live, p, 720, 486, 1.0, 720 * g.az),
               scaled.TransformPoint3(ToV(p)), 0.02, "scale override");
}

TEST(Matrix4Camera, InversionByLUDecomposition) {
    float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float inverse[4][4];
    Matrix4Probe::fGetInverseMatrix(identity, inverse);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(identity[i][j], inverse[i][j]);

    // Needs row exchanges: the first pivot is 0.
    const float a[4][4] = {{0, 2, 1, 0}, {3, 0, 0, 1}, {1, 1, 4, 0}, {2, 0, 1, 5}};
    Matrix4Probe::fGetInverseMatrix(a, inverse);
    float product[4][4];
    Matrix4Probe::Multiply(a, inverse, product);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(i == j ? 1.0f : 0.0f, product[i][j], 1e-5) << i << "," << j;
    // The overload for row pointers must produce exactly the values the array form left in
    // inverse, so inverse must not be overwritten before this comparison.
    float rows[4][4], out[4][4];
    float* src[4] = {rows[0], rows[1], rows[2], rows[3]};
    float* dst[4] = {out[0], out[1], out[2], out[3]};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = a[i][j];
    Matrix4Probe::fGetInverseMatrix(src, dst);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(inverse[i][j], out[i][j]);

    // A zero row is inverted through the stand-in pivot: huge, not fatal.
    const float singular[4][4] = {{1, 2, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 1}};
    Matrix4Probe::fGetInverseMatrix(singular, inverse);
    // Row 1 is all zero, so no row exchange can find a pivot for it. Only the largest magnitude is
    // bounded; which entries grow is left open.
    float largest = 0;
    for (auto& row : inverse)
        for (float v : row)
            largest = std::max(largest, std::fabs(v));
    EXPECT_GE(largest, 1e10f);
}

TEST(Matrix4Camera, MatrixKit) {
    // Components are written w, x, y, z. The product depends on the order: i x j = k, but j x i =
    // -k.
    Quaternions i{0, 1, 0, 0}, j{0, 0, 1, 0}, k;
    Matrix4Probe::Multiply(i, j, k);
    EXPECT_EQ(0.0f, k.w);
    EXPECT_EQ(1.0f, k.z);
    Matrix4Probe::Multiply(j, i, k);
    EXPECT_EQ(-1.0f, k.z);

    float m[4][4];
    Matrix4Probe::ConvertQuatToMatrix(Quaternions{2, 0, 0, 0}, m); // not unit: normalised
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(r == c ? 1.0f : 0.0f, m[r][c]);
    // h is the cosine and the sine of 45 degrees, half the angle, so this is a turn of 90 degrees
    // about z. The -1 at [0][1] is the layout for column vectors; applied to row vectors the
    // matrix turns the other way.
    const float h = std::sqrt(0.5f);
    Matrix4Probe::ConvertQuatToMatrix(Quaternions{h, 0, 0, h}, m);
    EXPECT_NEAR(0.0f, m[0][0], 1e-6);
    EXPECT_NEAR(-1.0f, m[0][1], 1e-6);
    EXPECT_NEAR(1.0f, m[1][0], 1e-6);

    ExpectNear({0, 0, 1}, Matrix4Probe::fCrossProduct(Vector3(1, 0, 0), Vector3(0, 1, 0)), 0.0,
               "x cross y");

    // to-world = S(2) then m = T(5, 5, 5): the order decides the translation.
    FrameHost host;
    Matrix4 geometry(&host);
    const float scale2[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
    const float shift5[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 5, 5, 1}};
    geometry.CancatenateMatrixToWorld(scale2);
    float t[4][4];
    std::copy(&shift5[0][0], &shift5[0][0] + 16, &t[0][0]);
    // The result replaces t, so t is filled with the shift again before the next call. S x T
    // scales first and the shift stays 5; T x S shifts first and the scale makes it 10.
    geometry.CancatenateMatrix(t); // S x T
    EXPECT_EQ(5.0f, t[3][0]);
    std::copy(&shift5[0][0], &shift5[0][0] + 16, &t[0][0]);
    geometry.PreCancatenateMatrix(t); // T x S
    EXPECT_EQ(10.0f, t[3][0]);
    geometry.PreCancatenateMatrixToWorld(shift5); // T x S
    geometry.fGetToWorldTransformationMatrix(t);
    EXPECT_EQ(10.0f, t[3][1]);
    EXPECT_EQ(2.0f, t[1][1]);
    // Normals have a matrix of their own, which the scale and shift of to-world leave at 1.
    geometry.fGetNormalTransToWorldMatrix(t);
    EXPECT_EQ(1.0f, t[0][0]);

    // Composed with the world-to-camera matrix, and its inverse.
    geometry.SetToCameraCoord(10.0f, 20.0f, -30.0f, 100.0f, 0, 90.0f, 0);
    // (1, 2, 3) shifted by 5 on each axis is (6, 7, 8), so both calls must see the same point.
    const Vector3 before = geometry.TransformPoint3ToCameraCoord(Vector3(6, 7, 8));
    geometry.PreCancatenateMatrixToCamera(shift5); // the shift comes first
    ExpectNear(FromV(before), geometry.TransformPoint3ToCameraCoord(Vector3(1, 2, 3)), 1e-4,
               "pre-camera");
    float out[4][4], inv[4][4];
    float* outRows[4] = {out[0], out[1], out[2], out[3]};
    float* invRows[4] = {inv[0], inv[1], inv[2], inv[3]};
    // out becomes scale2 followed by world to camera, so (1, 2, 3) must land where the world point
    // (2, 4, 6) does.
    geometry.SetUpComposedTransformation(scale2, outRows, invRows);
    ExpectNear(
        FromV(geometry.TransformPoint3FromWorldToCamera(Vector3(2, 4, 6))),
        [&] {
            Vector3 r;
            Matrix4Probe::Multiply(out, Vector3(1, 2, 3), r);
            return r;
        }(),
        1e-4, "composed");
    Matrix4Probe::Multiply(out, inv, t);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(r == c ? 1.0f : 0.0f, t[r][c], 1e-4);
    // Starting from the identity, what comes back is the normal-to-camera turn by itself, so it
    // can be compared exactly.
    float n[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float* nRows[4] = {n[0], n[1], n[2], n[3]};
    geometry.SetUpNormalTransMatrix(nRows);
    Vector3 turned;
    Matrix4Probe::Multiply(n, Vector3(1, 0, 0), turned);
    ExpectNear(FromV(geometry.TransformNormalToCamera(Vector3(1, 0, 0))), turned, 0.0, "normals");
}
