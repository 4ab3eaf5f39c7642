/*
 * Checks ParticleCamera in its two modes, an orbit camera given by angles and distances and a
 * matrix camera built from a layer, together with the rotation helpers. A point goes through
 * Rotate into camera space and then through ViewThruCamera to a screen position, with the size
 * factor returned in z; UnView and UnRotate go the other way. Init must run before these calls,
 * and calling it again replaces the earlier mode settings. The orbit results are compared with an
 * independent double-precision model, the rest with hand-worked numbers, round trips or the
 * layer's own matrix.
 */
#include "render/particles/ParticleCamera.h"
#include "render/particles/ParticleRotation.h"

#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zkt;

namespace {

// The orbit camera written out in double precision: the world turned about
// (0, 0, pivot) by the negated angles about x, y, z, then a perspective
// divide by the depth in front of the eye.
struct OrbitModel {
    double ax, ay, az, pivotWeight, distance, focal;
    double centreX, centreY, defaultDistance, defaultFocal;
    double rx, ry, rz;
    bool fixedScale, fields;

    // A weight of 1 puts the pivot at the origin. The orbit test's 0.25 with distance 1200 puts it
    // at 0.75 x 1200 = 900.
    double Pivot() const { return std::fabs(1 - pivotWeight) * distance; }

    void Rotate(double p[3]) const {
        // The pivot is taken off z before the turns and put back after them, so the point (0, 0,
        // Pivot()) stays where it is.
        double x = p[0], y = p[1], z = p[2] - Pivot();
        const double sx = std::sin(-ax), cx = std::cos(-ax);
        const double sy = std::sin(-ay), cy = std::cos(-ay);
        const double sz = std::sin(-az), cz = std::cos(-az);
        // y1 and z1 are both computed from the old y and z. Overwriting one first would feed a
        // turned value into the other, and the same goes for the next two turns.
        double y1 = y * cx - z * sx, z1 = z * cx + y * sx;
        double x2 = x * cy - z1 * sy, z2 = z1 * cy + x * sy;
        double x3 = x2 * cz - y1 * sz, y3 = y1 * cz + x2 * sz;
        p[0] = x3;
        p[1] = y3;
        p[2] = z2 + Pivot();
    }

    void View(const double p[3], bool fromReference, double out[3]) const {
        const double r[3] = {fromReference ? rx : 0, fromReference ? ry : 0,
                             fromReference ? rz : 0};
        // Depth left in front of the eye, measured from the reference when one is used. Larger z
        // is nearer: with distance and focal 1000, z = 500 gives scale 2 and z = -1000 gives 0.5.
        const double e = distance - (p[2] - r[2]);
        // A point behind the eye is not modelled; PartNumbers checks what the camera does with it.
        const double s = e < 1e-17 ? 1 : focal / e;
        double screen = s;
        if (fixedScale)
            screen = defaultFocal / (defaultDistance + r[2]);
        // A field has half the frame's lines, so y offsets are halved before the centre is added.
        const double screenY = fields ? screen / 2 : screen;
        out[0] = (p[0] - r[0]) * screen + centreX;
        out[1] = (p[1] - r[1]) * screenY + centreY;
        out[2] = s;
    }
};

void SetUpOrbit(ParticleCamera& c, const OrbitModel& m, ShortRect frame) {
    c.Init(float(m.ax), float(m.ay), float(m.az), float(m.pivotWeight), float(m.distance),
           float(m.focal), frame, float(m.defaultDistance), float(m.defaultFocal),
           Vector3(float(m.rx), float(m.ry), float(m.rz)), m.fixedScale, false, 0, 0);
}

// The tolerance is relative for values above 1 and absolute below, since the camera works in
// floats and screen values run into the hundreds.
void ExpectNear(double expected, float actual, const char* what) {
    EXPECT_NEAR(expected, actual, 1e-4 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(ParticleCamera, OrbitProjectionAgreesWithTheModel) {
    const ShortRect frame(0, 0, 480, 640);
    const struct {
        bool fields, fromReference, fixedScale;
    } cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false},
        {true, true, false},   {false, true, true},  {true, false, true},
    };
    const double points[][3] = {{0, 0, 0}, {10, -20, 30}, {320, 240, -200}, {-50, 400, 700}};
    for (const auto& k : cases) {
        TestHost host;
        host.fFieldRendering = k.fields;
        ParticleCamera camera(&host);
        // The centre (320, 240) must match the frame passed to Init, because the camera derives
        // its own from there.
        const OrbitModel m{0.3,  -0.7, 1.1, 0.25, 1200, 900,          320,     240,
                           1000, 800,  15,  -25,  40,   k.fixedScale, k.fields};
        SetUpOrbit(camera, m, frame);
        for (const auto& p : points) {
            double turned[3] = {p[0], p[1], p[2]};
            m.Rotate(turned);
            const Vector3 r = camera.Rotate(Vector3(float(p[0]), float(p[1]), float(p[2])));
            ExpectNear(turned[0], r.x, "rotate x");
            ExpectNear(turned[1], r.y, "rotate y");
            ExpectNear(turned[2], r.z, "rotate z");
            double view[3];
            m.View(turned, k.fromReference, view);
            // The view step gets the camera's own turned point, as it would in use, so the
            // tolerance covers the error of both steps.
            const Vector3 v = camera.ViewThruCamera(r, k.fromReference);
            ExpectNear(view[0], v.x, "view x");
            ExpectNear(view[1], v.y, "view y");
            ExpectNear(view[2], v.z, "size");
        }
    }
}

TEST(ParticleCamera, PartNumbers) {
    TestHost host;
    ParticleCamera camera(&host);
    EXPECT_FALSE(camera.Initialized());
    // ShortRect takes top, left, bottom, right: this frame is 101 wide and 50 high. The half pixel
    // in the centre, 50.5, has to survive.
    camera.Init(0, 0, 0, 1, 1000, 1000, ShortRect(0, 0, 50, 101), 1000, 1000, Vector3(), false,
                false, 0, 0);
    EXPECT_TRUE(camera.Initialized());
    EXPECT_EQ(50.5f, camera.fCenterX);
    EXPECT_EQ(25.0f, camera.fCenterY);

    // Just behind the eye: far below any frame, size 0.
    const Vector3 behind = camera.ViewThruCamera(Vector3(10, 10, 1000.5f), false);
    EXPECT_EQ(0.0f, behind.x);
    EXPECT_EQ(30000.0f, behind.y);
    EXPECT_EQ(0.0f, behind.z);
    // Exactly at the eye's depth: scale 1.
    const Vector3 at = camera.ViewThruCamera(Vector3(10, 4, 1000), false);
    EXPECT_EQ(60.5f, at.x);
    EXPECT_EQ(29.0f, at.y);
    EXPECT_EQ(1.0f, at.z);
}

TEST(ParticleCamera, FixedScaleKeepsThePointAndChangesTheSize) {
    TestHost host;
    ParticleCamera camera(&host);
    camera.Init(0, 0, 0, 1, 1000, 1000, ShortRect(0, 0, 480, 640), 1000, 500, Vector3(), true,
                false, 0, 0);
    const Vector3 near = camera.ViewThruCamera(Vector3(100, 50, 500), true);
    const Vector3 far = camera.ViewThruCamera(Vector3(100, 50, -1000), true);
    EXPECT_EQ(near.x, far.x);
    EXPECT_EQ(near.y, far.y);
    // The position uses the default values, 500 / 1000 = 0.5, at either depth, while the size uses
    // 1000 / 500 = 2 and 1000 / 2000 = 0.5.
    EXPECT_FLOAT_EQ(320 + 100 * 0.5f, near.x);
    EXPECT_FLOAT_EQ(2.0f, near.z);
    EXPECT_FLOAT_EQ(0.5f, far.z);
}

TEST(ParticleCamera, UnViewAndUnRotateUndoTheForwardMappings) {
    for (bool fields : {false, true}) {
        TestHost host;
        host.fFieldRendering = fields;
        ParticleCamera camera(&host);
        camera.Init(0.4f, 0.2f, -0.9f, 0.5f, 1500, 1100, ShortRect(0, 0, 480, 640), 1000, 1000,
                    Vector3(12, -7, 30), false, false, 0, 0);
        for (const Vector3 p : {Vector3(0, 10, 0), Vector3(-300, 80, 250), Vector3(44, -5, -900)}) {
            const Vector3 v = camera.ViewThruCamera(p, true);
            // A screen point stands for a whole line of sight, so the depth has to be supplied; it
            // comes back unchanged. UnView works from the reference, which is why the forward call
            // passes true.
            const Vector3 back = camera.UnView(Vector2(v.x, v.y), p.z);
            EXPECT_NEAR(p.x, back.x, 1e-3);
            EXPECT_NEAR(p.y, back.y, 1e-3);
            EXPECT_EQ(p.z, back.z);
            const Vector3 u = camera.UnRotate(camera.Rotate(p));
            EXPECT_NEAR(p.x, u.x, 1e-3);
            EXPECT_NEAR(p.y, u.y, 1e-3);
            EXPECT_NEAR(p.z, u.z, 1e-3);
        }
        // With fields a point 10 below the reference lands 5 x S below the
        // centre (S = 1100 / 1500 at the reference depth).
        const Vector3 below = camera.ViewThruCamera(Vector3(12, 3, 30), true);
        EXPECT_NEAR(240 + (fields ? 5 : 10) * 1100.0 / 1500.0, below.y, 1e-3);
    }
}

TEST(ParticleCamera, UnViewDefaultUsesTheDefaultView) {
    TestHost host;
    ParticleCamera camera(&host);
    camera.Init(0.4f, 0, 0, 1, 1500, 1100, ShortRect(0, 0, 480, 640), 2000, 1000,
                Vector3(50, 50, 50), false, false, 0, 0);
    // The scale is 1000 / 2000 = 0.5, so x = (420 - 320) / 0.5 = 200 and y = (140 - 240) / 0.5 =
    // -200. The tilt, the reference point and the actual distance and focal length do not enter.
    const Vector3 p = camera.UnViewDefault(Vector2(420, 140), 0);
    EXPECT_FLOAT_EQ(200, p.x);
    EXPECT_FLOAT_EQ(-200, p.y);
    EXPECT_EQ(0, p.z);
}

TEST(ParticleCamera, MatrixModeFollowsTheLayerCamera) {
    TestHost host;
    ParticleCamera camera(&host);
    Matrix4 layer(&host, 10, 20, 30, ShortRect(0, 0, 100, 200));
    camera.Init(layer, ShortRect(0, 0, 100, 200), Vector3(2, 3, 4));
    EXPECT_TRUE(camera.fUseMatrix);
    EXPECT_TRUE(camera.fScaled);
    EXPECT_EQ(10000, camera.fWrapRight);
    const Vector3 p(130, 20, 5);
    const Vector3 turned = camera.Rotate(p);
    // The scale works about the frame centre (100, 50): x goes from 130 to 160 and y from 20 to
    // -40. Depth is scaled from 0, 5 x 4 = 20. The matrix is applied after that.
    const Vector3 direct =
        layer.TransformPoint3FromWorldToCamera(Vector3(100 + 30 * 2, 50 - 30 * 3, 20));
    EXPECT_FLOAT_EQ(direct.x, turned.x);
    EXPECT_FLOAT_EQ(direct.y, turned.y);
    EXPECT_FLOAT_EQ(direct.z, turned.z);
    const Vector3 seen = camera.ViewThruCamera(Vector3(3, 4, 1200), false);
    const Vector3 projected = layer.ProjectPoint(Vector3(3, 4, 1200), 0.0f);
    EXPECT_EQ(projected.x, seen.x);
    EXPECT_EQ(projected.y, seen.y);
    // 100 x centre / (180 x |p|), centre 100.
    EXPECT_NEAR(100.0 * 100 / (180 * std::sqrt(9.0 + 16 + 1200.0 * 1200)), seen.z, 1e-7);
    // A point at the origin has length 0, so the formula above cannot be used; the size there is
    // 0.06.
    EXPECT_FLOAT_EQ(0.06f, camera.ViewThruCamera(Vector3(0, 0, 0), false).z);

    Matrix4 plain(&host, 0, 0, 0, ShortRect(0, 0, 100, 200));
    // Initialising again with a scale of 1 on each axis has to clear the flag left by the first
    // Init.
    camera.Init(plain, ShortRect(0, 0, 100, 200), Vector3(1, 1, 1));
    EXPECT_FALSE(camera.fScaled);
}

TEST(ParticleCamera, MatrixModeInversesAreAShiftByTheCentre) {
    TestHost host;
    ParticleCamera camera(&host);
    Matrix4 layer(&host, 10, 20, 30, ShortRect(0, 0, 100, 200));
    camera.Init(layer, ShortRect(0, 0, 100, 200), Vector3(1, 1, 1));
    // 130 - 100 = 30 and 70 - 50 = 20. The layer's angles do not enter, and UnRotate below hands
    // its point back as it is, so in this mode these calls are no inverse of Rotate.
    const Vector3 p = camera.UnView(Vector2(130, 70), 0);
    EXPECT_EQ(30.0f, p.x);
    EXPECT_EQ(20.0f, p.y);
    const Vector3 d = camera.UnViewDefault(Vector2(130, 70), 0);
    EXPECT_EQ(30.0f, d.x);
    EXPECT_EQ(20.0f, d.y);
    const Vector3 u = camera.UnRotate(Vector3(1, 2, 3));
    EXPECT_EQ(1.0f, u.x);
    EXPECT_EQ(2.0f, u.y);
    EXPECT_EQ(3.0f, u.z);
}

TEST(ParticleCamera, CopiesCarryEveryField) {
    TestHost host;
    ParticleCamera camera(&host);
    // The flags and wrap bounds are given values that a member left out of the copy would be
    // unlikely to hold.
    camera.Init(0.4f, 0.2f, -0.9f, 0.5f, 1500, 1100, ShortRect(0, 0, 480, 640), 1000, 1000,
                Vector3(12, -7, 30), true, true, 3, 9);
    ParticleCamera copy(camera);
    ParticleCamera assigned(&host);
    assigned = camera;
    for (const ParticleCamera* c : {&copy, &assigned}) {
        const Vector3 a = c->ViewThruCamera(c->Rotate(Vector3(5, 6, 7)), true);
        const Vector3 b = camera.ViewThruCamera(camera.Rotate(Vector3(5, 6, 7)), true);
        // Exact equality is fair here: both cameras do the same arithmetic on the same floats.
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.z, a.z);
        EXPECT_TRUE(c->fWrapOn);
        EXPECT_EQ(3, c->fWrapLeft);
        EXPECT_EQ(9, c->fWrapRight);
    }
}

TEST(ParticleRotation, RotateVector3Orders) {
    const float sx = std::sin(0.3f), cx = std::cos(0.3f), sy = std::sin(-1.2f),
                cy = std::cos(-1.2f), sz = std::sin(2.0f), cz = std::cos(2.0f);
    // Only orders 0 and 4 are shown to turn the vector; these values must leave it exactly as it
    // was, not merely close.
    for (SInt32 order : {1, 2, 3, 5, -1}) {
        Vector3 v(1, 2, 3);
        RotateVector3(v, sx, cx, sy, cy, sz, cz, order);
        EXPECT_EQ(1.0f, v.x);
        EXPECT_EQ(2.0f, v.y);
        EXPECT_EQ(3.0f, v.z);
    }
    Vector3 v(1, 2, 3);
    RotateVector3(v, sx, cx, sy, cy, sz, cz, 0);
    EXPECT_GT(std::fabs(v.x - 1) + std::fabs(v.y - 2), 0.1f);
    // Negating the sines negates the angles, as cosine is even. Turns about different axes do not
    // commute, so order 4 can undo order 0 only by taking the axes in reverse.
    RotateVector3(v, -sx, cx, -sy, cy, -sz, cz, 4);
    EXPECT_NEAR(1, v.x, 1e-5);
    EXPECT_NEAR(2, v.y, 1e-5);
    EXPECT_NEAR(3, v.z, 1e-5);
    // A quarter turn about z takes x onto y.
    Vector3 q(1, 0, 0);
    RotateVector3(q, 0, 1, 0, 1, 1, 0, 0);
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(1.0f, q.y);
}

TEST(ParticleRotation, RotateAboutCentre) {
    const Vector2 same = RotateAboutCentre(7, 9, 2, 3, 0, 1);
    EXPECT_EQ(7.0f, same.x);
    EXPECT_EQ(9.0f, same.y);
    // (cx + dy, cy - dx).
    const Vector2 quarter = RotateAboutCentre(7, 9, 2, 3, 1, 0);
    EXPECT_EQ(8.0f, quarter.x);
    EXPECT_EQ(-2.0f, quarter.y);
}

} // namespace
