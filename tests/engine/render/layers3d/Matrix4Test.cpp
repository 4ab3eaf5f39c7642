/*
 * Checks the layer half of Matrix4: placing a layer in the world from its geometry parameters,
 * lifting 2D points into 3D, projecting them back, and converting to and from the fixed-point path
 * record. The usual course is a KeyFrame filled by SetGeometry, PostGeometry to build the matrix,
 * then points compared with ExpectedPlacement. Two host settings recur because they change the
 * arithmetic: narrow pixels scale x, and field rendering doubles y when lifting and halves it when
 * projecting. The projection tests depend on order, as PostGeometry must supply the working size
 * before SetToCameraCoord places the camera.
 */
#include "image/Matrix4.h"

#include "Matrix4TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zkt;
using namespace m4test;

namespace {

// Two frame corners, a point off the layer plane and one outside the frame, so errors in scale,
// turn and depth each leave a trace.
const P kLayerPoints[] = {{0, 0, 0}, {720, 0, 0}, {100, 400, 50}, {-30, 900, -20}};

} // namespace

TEST(Matrix4, DefaultGeometryLeavesTheFrameWhereItIs) {
    FrameHost host;
    KeyFrame key(&host);
    Matrix4 m(&host);
    EXPECT_EQ(1440.0f, m.GetDistance()); // destination width x default distance 2
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    // The centring shift and the default position of 0.5 cancel, which makes the default placement
    // the identity up to rounding.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(i == j ? 1.0f : 0.0f, m.GetToWorld(i, j), 1e-6) << i << "," << j;
    EXPECT_EQ(100.0f, m.GetScaleX());
    EXPECT_EQ(0.5f, m.GetPositionX());
    EXPECT_EQ(0.5f, m.GetAnchorY());
    EXPECT_EQ(0.0f, m.GetRotateZ());
}

TEST(Matrix4, PlacesLayersAsTheGeometryParametersSay) {
    for (bool narrow : {false, true}) {
        FrameHost host;
        if (narrow) {
            host.UseNarrowPixels();
            host.fFieldRendering = true;
        }
        // (480 / 720) / 0.75 = 0.8889, so the working width falls from 720 to 640, while fields
        // double the height from 486 to 972. The anchor depth below is a fraction of that width
        // too.
        const double pa = narrow ? (480.0 / 720.0) / 0.75 : 1.0;
        const double W = 720 * pa, H = 486 * (narrow ? 2.0 : 1.0);
        for (const Geometry& g : kGeometries) {
            KeyFrame key(&host);
            SetGeometry(key, g);
            Matrix4 m(&host);
            m.PostGeometry(key, 0.0f, ShortRect(720, 486));
            for (const P& p : kLayerPoints)
                ExpectNear(ExpectedPlacement(g, p, W, H, pa, W * g.az), m.TransformPoint3(ToV(p)),
                           0.02, g.name);
            EXPECT_FLOAT_EQ(float(pa), m.GetPixelAspect());
            EXPECT_EQ(narrow ? 2.0f : 1.0f, m.GetFieldAspect());
        }
    }
}

TEST(Matrix4, StoredValuesAccumulateOverNestedGeometry) {
    FrameHost host;
    KeyFrame key(&host);
    const Geometry& g = kGeometries[4];
    SetGeometry(key, g);
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    EXPECT_FLOAT_EQ(80.0f, m.GetScaleX());
    EXPECT_FLOAT_EQ(120.0f, m.GetScaleY());
    EXPECT_FLOAT_EQ(0.4f, m.GetPositionX());
    EXPECT_FLOAT_EQ(0.2f, m.GetPositionZ());
    EXPECT_FLOAT_EQ(10.0f, m.GetRotateX());
    EXPECT_FLOAT_EQ(30.0f, m.GetRotateZ());
    EXPECT_FLOAT_EQ(0.3f, m.GetAnchorX());
    EXPECT_FLOAT_EQ(0.1f, m.GetAnchorZ());

    // A second pass applies after the first.
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    // Each kind of value combines in its own way: scales multiply as percentages, 80 x 80 / 100 =
    // 64; positions add their offset from the default, 0.4 + (0.4 - 0.5) = 0.3; rotations add, 10
    // + 10 = 20.
    EXPECT_FLOAT_EQ(64.0f, m.GetScaleX());
    EXPECT_FLOAT_EQ(0.3f, m.GetPositionX());
    EXPECT_FLOAT_EQ(20.0f, m.GetRotateX());
    const P p{100, 400, 50};
    const P once = ExpectedPlacement(g, p, 720, 486, 1.0, 720 * g.az);
    // The second pass starts from a world point, without aspect scaling.
    ExpectNear(ExpectedPlacement(g, once, 720, 486, 1.0, 720 * g.az), m.TransformPoint3(ToV(p)),
               0.05, "nested");
}

namespace {

// Answers the depth anchor (18) as locked, and counts the questions.
class LockCountingKeyFrame : public KeyFrame {
public:
    using KeyFrame::KeyFrame;
    // Lets a test tell whether the lock was consulted at all, not just what came of it.
    int fLockQueries = 0;
    bool GetParamLock(uint32_t id) override {
        ++fLockQueries;
        return id == 18;
    }
};

} // namespace

TEST(Matrix4, LockedDepthAnchorSitsInTheMiddleOfTheDepth) {
    for (bool narrow : {false, true}) {
        FrameHost host;
        if (narrow)
            host.UseNarrowPixels();
        const double pa = narrow ? (480.0 / 720.0) / 0.75 : 1.0;
        const double W = 720 * pa;
        Geometry g = kGeometries[0];
        // Turned about y so that a wrong anchor depth shows in x as well as in z.
        g.ry = 40;
        g.pz = 0.25f;
        LockCountingKeyFrame key(&host);
        SetGeometry(key, g);

        Matrix4 flat(&host);
        flat.PostGeometry(key, 0.0f, ShortRect(720, 486));
        EXPECT_EQ(0, key.fLockQueries); // no depth: the lock is not asked
        const P p{100, 400, 50};
        ExpectNear(ExpectedPlacement(g, p, W, 486, pa, 0), flat.TransformPoint3(ToV(p)), 0.02,
                   "depth 0");

        Matrix4 deep(&host);
        // The locked anchor lies at the layer's z position plus half its depth: 0.25 x 720 + 40 /
        // 2 = 200 with square pixels. Narrow ones shrink both parts by 0.8889, to 160 + 17.78 =
        // 177.78.
        deep.PostGeometry(key, 40.0f, ShortRect(720, 486));
        EXPECT_EQ(1, key.fLockQueries);
        ExpectNear(ExpectedPlacement(g, p, W, 486, pa, W * 0.25 + 20 * pa),
                   deep.TransformPoint3(ToV(p)), 0.02, "depth 40");
    }
}

TEST(Matrix4, FieldsDoubleLiftedPointsAndProjectionHalvesThem) {
    FrameHost host;
    host.fFieldRendering = true;
    Matrix4 m(&host);
    EXPECT_EQ(2.0f, m.GetFieldAspect());
    Vector3 lifted;
    // Lifting gives y = 50.25 x 2 = 100.5. At z = 0 the default perspective neither enlarges nor
    // reduces, so the way back is exact.
    m.TransformPoint2To3(100.0f, 50.25f, &lifted);
    ExpectNear({100, 100.5, 0}, lifted, 0.0, "lifted");
    const Vector2 back = m.ProjectPoint(lifted);
    EXPECT_EQ(100.0f, back.x);
    EXPECT_EQ(50.25f, back.y);

    // The other lifting forms agree; the centre offset moves the point first.
    Vector2 offset(3.0f, 4.0f);
    // The offset is added before the doubling: y becomes (20 + 4) x 2 = 48, not 20 x 2 + 4 = 44.
    m.SetCenterOffset(offset);
    const Vector2 vp(10.0f, 20.0f);
    m.TransformPoint2To3(&vp, &lifted);
    ExpectNear({13, 48, 0}, lifted, 0.0, "vector");
    Fixed24Point fp;
    // 24.8 fixed point has 256 steps to the unit, so this is 10.5, and the offset of 3 makes it
    // 13.5.
    fp.h = 10 * 256 + 128;
    fp.v = 20 * 256;
    m.TransformPoint2To3(&fp, &lifted);
    ExpectNear({13.5, 48, 0}, lifted, 0.0, "24.8");
    EXPECT_EQ(0.0f, m.TransformZ(1.0f, 2.0f));
    // Identity clears the centre offset as well, which would otherwise go on shifting lifted
    // points.
    m.Identity();
    EXPECT_EQ(0.0f, m.GetCenterOffset().x);
}

TEST(Matrix4, PointTransformsAgreeWithEachOther) {
    FrameHost host;
    KeyFrame key(&host);
    SetGeometry(key, kGeometries[4]);
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    const P p{100, 400, 50};
    // The image of the layer origin is the translation part. It separates the two variants below:
    // TransformPoint3XT leaves it out, TranslatePoint3 applies nothing else.
    const P origin = FromV(m.TransformPoint3(Vector3()));
    ExpectNear(Sub(FromV(m.TransformPoint3(ToV(p))), origin), m.TransformPoint3XT(ToV(p)), 1e-3,
               "without translation");
    ExpectNear(Add(p, origin), m.TranslatePoint3(ToV(p)), 1e-3, "translation only");
    ExpectNear(FromV(m.TransformPoint3(ToV(p))), m.TransformPoint3ToWorldCoord(ToV(p)), 0.0,
               "world");
    // TransformZ gives the depth of a point in the layer plane, where z is 0.
    EXPECT_NEAR(m.TransformPoint3(Vector3(100, 400, 0)).z, m.TransformZ(100.0f, 400.0f), 1e-3);

    Vector2 quad[4] = {Vector2(0, 0), Vector2(720, 0), Vector2(720, 486), Vector2(0, 486)};
    Vector2 expected[4];
    for (int i = 0; i < 4; ++i)
        expected[i] = m.ProjectPoint(m.TransformPoint3(Vector3(quad[i].x, quad[i].y, 0)));
    // The quad is overwritten with the transformed and projected points, so the expected ones must
    // be computed first.
    m.TransformPoly(quad);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i].x, quad[i].x, 1e-3);
        EXPECT_NEAR(expected[i].y, quad[i].y, 1e-3);
    }
}

TEST(Matrix4, ProjectionsThroughTheCamera) {
    FrameHost host;
    host.UseNarrowPixels();
    const float pa = (480.0f / 720.0f) / 0.75f;
    KeyFrame key(&host);
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486)); // sets the working width and height
    m.SetToCameraCoord(360.0f, 243.0f, -1440.0f, 1440.0f, 0, 0, 0);

    // (100, 100) from the camera axis at depth 480: three quarters of it.
    Vector2 q = m.ProjectPoint(Vector3(460, 343, 480));
    EXPECT_NEAR(435.0f / pa, q.x, 1.0 / 256);
    EXPECT_EQ(318.0f, q.y);
    // Snapped to 1/256, halves away from zero.
    q = m.ProjectPoint(Vector3(360.001f * pa, 243.001953125f, 0));
    EXPECT_EQ(360.0f, q.x);
    EXPECT_EQ(243.00390625f, q.y);
    q = m.ProjectPoint(Vector3(0, -0.001953125f, 0));
    EXPECT_EQ(-0.00390625f, q.y);
    // On the camera plane there is no projection.
    q = m.ProjectPoint(Vector3(10, 20, -1440));
    EXPECT_EQ(0.0f, q.x);
    EXPECT_EQ(0.0f, q.y);
    q = m.InverseProjectPoint(Vector3(10, 20, -1440));
    EXPECT_EQ(0.0f, q.x);

    // Inverse projection undoes the unrounded projection about the camera.
    const Vector3 p(500, 100, 300);
    const float den = 300 + 1440;
    // z keeps the world depth of 300, because the inverse needs it to find the factor 1440 / 1740
    // again.
    const Vector3 seen(((500 - 360) * 1440 / den + 360) / pa, (100 - 243) * 1440 / den + 243, 300);
    q = m.InverseProjectPoint(seen);
    EXPECT_NEAR(500.0f, q.x, 1e-3);
    EXPECT_NEAR(100.0f, q.y, 1e-3);

    // The unrounded projection is taken about the working width and height.
    q = m.UnroundedProjectPoint(Vector3(720 * pa + 174, 486 + 174, 300));
    EXPECT_NEAR((720 * pa + 174 * 1440 / den) / pa, q.x, 1e-3);
    EXPECT_NEAR(486 + 174 * 1440 / den, q.y, 1e-3);

    Vector3 quad[4] = {Vector3(460, 343, 480), Vector3(360, 243, 0), Vector3(0, 0, 1440),
                       Vector3(10, 20, -1440)};
    Vector2 out[4];
    // The fourth corner sits on the camera plane, so the quad form has to handle that case just as
    // ProjectPoint does.
    m.ProjectQuad(quad, out);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.ProjectPoint(quad[i]).x, out[i].x);
        EXPECT_EQ(m.ProjectPoint(quad[i]).y, out[i].y);
    }
}

TEST(Matrix4, CameraSpaceProjectionsAndTheNearLimit) {
    FrameHost host;
    host.UseNarrowPixels();
    const float pa = (480.0f / 720.0f) / 0.75f;
    KeyFrame key(&host);
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    const float d = m.GetDistance(), W = 720 * pa;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // These points are already in camera space, so z itself is the depth: at 2 x d the factor is
    // 1/2 and (100, 50) becomes (50, 25) from the frame centre. The second argument is the near
    // limit, and z passes through unchanged.
    Vector3 r = m.ProjectPoint(Vector3(100, 50, 2 * d), 10.0f);
    EXPECT_NEAR((W / 2 + 50) / pa, r.x, 1e-3);
    EXPECT_NEAR(486 / 2 + 25, r.y, 1e-3);
    EXPECT_EQ(2 * d, r.z);
    const struct {
        Vector3 p;
        float x, y;
    } behind[] = {
        {Vector3(-5, 7, -d - 20), -1000000.0f, 1000000.0f},
        {Vector3(0, nan, -d - 20), 0.0f, 0.0f},
    };
    // Nearer than the limit, x and y are pushed to 1000000 in the direction of their sign. 0 and
    // NaN have no direction and give 0.
    for (const auto& c : behind) {
        r = m.ProjectPoint(c.p, -10.0f);
        EXPECT_EQ(c.x, r.x);
        EXPECT_EQ(c.y, r.y);
        EXPECT_EQ(c.p.z, r.z);
    }

    // The width is passed in unscaled pixels, so the centre is 360 x 0.8889 = 320 and x = (50 +
    // 320) / 0.8889 = 416.25.
    r = m.ProjectPoint3DCamera(Vector3(100, 50, 2 * d), 720, 486, 1.0f);
    EXPECT_NEAR((50 + 360 * pa) / pa, r.x, 1e-3);
    EXPECT_NEAR(25 + 243, r.y, 1e-3);
    r = m.ProjectPoint3DCamera(Vector3(100, -50, 0.5f), 720, 486, 1.0f);
    EXPECT_EQ(1000000.0f, r.x);
    EXPECT_EQ(-1000000.0f, r.y);
    const Vector3 back = m.InverseProjectPoint3DCamera(
        m.ProjectPoint3DCamera(Vector3(100, 50, 2 * d), 720, 486, 1.0f), 720, 486);
    ExpectNear({100, 50, 2 * d}, back, 1e-3, "round trip");
}

TEST(Matrix4, EdgeViewIsALayerTurnedSideways) {
    const struct {
        float ry;
        bool narrow;
        bool edge;
    } cases[] = {{90, false, true},     {-90, false, true}, {89.7f, false, true},
                 {89.5f, false, false}, {0, false, false},  {90, true, false}};
    // The switch lies between 89.5 and 89.7 degrees, and -90 counts like 90. With narrow pixels
    // even an exact 90 is no edge view.
    for (const auto& c : cases) {
        FrameHost host;
        if (c.narrow)
            host.UseNarrowPixels();
        Matrix4 m(&host, 0.0f, c.ry, 0.0f, ShortRect(720, 486));
        EXPECT_EQ(c.edge, m.IsEdgeView()) << c.ry << (c.narrow ? " narrow" : "");
    }
}

TEST(Matrix4, RotatingConstructors) {
    FrameHost host;
    // This constructor turns about the layer origin, x first, then y, then z, with no centring.
    // Without translation or scale, points and normals give the same result.
    Matrix4 turned(&host, 30.0f, -20.0f, 45.0f, ShortRect(720, 486));
    const P p{100, 400, 50};
    ExpectNear(RotZ(RotY(RotX(p, 30), -20), 45), turned.TransformPoint3(ToV(p)), 1e-3, "turned");
    ExpectNear(RotZ(RotY(RotX(p, 30), -20), 45), turned.TransformNormalToWorld(ToV(p)), 1e-3,
               "normals");
    EXPECT_EQ(1440.0f, turned.GetDistance()); // from the host's destination

    // Without a host the arguments decide: fields, and the turn about (a, b).
    Matrix4 pivoted(nullptr, 0.0f, 90.0f, 0.0f, ShortRect(200, 100), 40.0f, 30.0f, 10.0f, true);
    EXPECT_EQ(2.0f, pivoted.GetFieldAspect());
    EXPECT_EQ(410.0f, pivoted.GetDistance());
    Vector3 camera;
    pivoted.GetCamera(camera);
    ExpectNear({100, 50, -410}, camera, 0.0, "camera");
    // The point is moved so that (40, 30) becomes the origin, turned, moved back and pushed 10
    // deeper.
    const P moved = Add(RotY(Sub(p, {40, 30, 0}), 90), {40, 30, 10});
    ExpectNear(moved, pivoted.TransformPoint3(ToV(p)), 1e-3, "pivoted");
}

TEST(Matrix4, PathMatrixConstructorTakesTheRecord) {
    FrameHost host;
    host.fFieldRendering = true;
    MatrixRecord record = {{{0x20000, 0x8000, 0x10000000}, // 2, 0.5, 0.25
                            {-0x10000, 0x30000, 0},
                            {0x640000, -0x320000, 0x40000000}}};
    // The record's first two columns are 16.16 fixed point, the third 2.30, so 0x40000000 is 1.
    // Its rows and columns go to 0, 1 and 3 of the 4 x 4 matrix; row and column 2 stay as in the
    // identity. The host supplies the field aspect but is not kept.
    Matrix4 m(&host, &record, ShortRect(200, 100));
    EXPECT_EQ(nullptr, m.GetHost());
    EXPECT_EQ(2.0f, m.GetFieldAspect());
    const float expected[4][4] = {
        {2, 0.5f, 0, 0.25f}, {-1, 3, 0, 0}, {0, 0, 1, 0}, {100, -50, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(expected[i][j], m.GetToWorld(i, j)) << i << "," << j;
    Vector3 camera;
    float distance;
    m.Get3DCamera(camera, distance);
    ExpectNear({100, 100, -400}, camera, 0.0, "camera"); // H is doubled by the fields
    EXPECT_EQ(400.0f, distance);

    // Without a matrix the layer stays at its default place. Here the fields do not double the
    // height: the camera's y is 100 / 2 = 50.
    Matrix4 sized(&host, static_cast<const double(*)[3]>(nullptr), 300.0f, 100.0f);
    EXPECT_EQ(1.0f, sized.GetToWorld(0, 0));
    EXPECT_EQ(0.0f, sized.GetToWorld(3, 0)); // centring and default position cancel
    sized.Get3DCamera(camera, distance);
    ExpectNear({150, 50, -600}, camera, 0.0, "sized camera");
}

TEST(Matrix4, CopiesTakeEveryValueButTheDictionary) {
    constexpr int32_t kEffect = 0x5A4B0002;
    // Gives parameter 4, the x position, a default of 0.75 under this filter id, where 0.5 is
    // usual.
    GetParamDescriptionForFilter(gParamDescriptions(), kEffect)->operator[](4) =
        ParamDescriptor(-100.0f, 100.0f, 0.75f, 2, 0);
    FrameHost host;
    KeyFrame key(&host);
    SetGeometry(key, kGeometries[4]);

    // The id pushed while a Matrix4 is constructed decides which defaults Identity restores later,
    // so push and pop have to enclose the construction.
    PushFilterIDforParameters(kEffect);
    Matrix4 effect(&host);
    effect.PostGeometry(key, 0.0f, ShortRect(720, 486));
    PopFilterIDforParameters();
    // The stored value is the default plus the offset from it, 0.75 + (0.4 - 0.75) = 0.4, so the
    // changed default does not show here.
    EXPECT_FLOAT_EQ(0.75f - (0.75f - 0.4f), effect.GetPositionX());

    Matrix4 copy(effect);
    Matrix4 assigned(&host);
    assigned = effect;
    for (Matrix4* m : {&copy, &assigned}) {
        EXPECT_EQ(effect.GetPositionX(), m->GetPositionX());
        EXPECT_EQ(effect.GetToWorld(3, 1), m->GetToWorld(3, 1));
        EXPECT_EQ(&host, m->GetHost());
    }
    // Identity brings back this object's own default.
    copy.Identity();
    EXPECT_EQ(0.5f, copy.GetPositionX());
    PushFilterIDforParameters(kEffect);
    Matrix4 late(effect);
    PopFilterIDforParameters();
    late.Identity();
    EXPECT_EQ(0.75f, late.GetPositionX());
}

TEST(Matrix4, CopyToGivesThePathLibrarysProjectiveMap) {
    FrameHost host;
    Matrix4 flat(&host);
    flat.SetToCameraCoord(360.0f, 243.0f, -1440.0f, 1440.0f, 0, 0, 0);
    MatrixRecord rec;
    EXPECT_EQ(&rec, flat.CopyTo(&rec));
    // 1 is 0x10000 in the 16.16 columns and 0x40000000 in the 2.30 column.
    const SInt32 identity[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(identity[i], rec.matrix[i / 3][i % 3]) << i;

    // A tilted layer: the record maps layer points where the projection does.
    KeyFrame key(&host);
    SetGeometry(key, kGeometries[4]);
    Matrix4 m(&host);
    m.PostGeometry(key, 0.0f, ShortRect(720, 486));
    m.CopyTo(&rec);
    for (const P& p : kLayerPoints) {
        const SInt32(*r)[3] = rec.matrix;
        // The record is applied to the row vector (x, y, 1). 1073741824 is 2 to the 30th, the
        // scale of the third column, and dividing by w brings in the perspective. The tolerance
        // also covers ProjectPoint's snapping to 1/256.
        const double w = (p.x * r[0][2] + p.y * r[1][2] + r[2][2]) / 1073741824.0;
        const double x = (p.x * r[0][0] + p.y * r[1][0] + r[2][0]) / 65536.0 / w;
        const double y = (p.x * r[0][1] + p.y * r[1][1] + r[2][1]) / 65536.0 / w;
        const Vector2 q = m.ProjectPoint(m.TransformPoint3(Vector3(float(p.x), float(p.y), 0)));
        EXPECT_NEAR(q.x, x, 0.02) << p.x << "," << p.y;
        EXPECT_NEAR(q.y, y, 0.02) << p.x << "," << p.y;
    }
}

TEST(Matrix4, CopyToHalvesLargeTermsAndSurvivesDegenerateOnes) {
    FrameHost host;
    Matrix4 m(&host);
    m.SetToCameraCoord(0.0f, 0.0f, -1440.0f, 1440.0f, 0, 0, 0);
    const float shift[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {32700, 0, 0, 1}};
    m.CancatenateMatrixToWorld(shift);
    MatrixRecord rec;
    m.CopyTo(&rec);
    // 32700 is past the limit of 32678: all nine are halved once.
    const SInt32 halved[9] = {0x8000, 0, 0, 0, 0x8000, 0, 16350 * 65536, 0, 0x20000000};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(halved[i], rec.matrix[i / 3][i % 3]) << i;

    // The layer plane through the camera: the degenerate record.
    Matrix4 through(&host);
    through.SetToCameraCoord(0.0f, 0.0f, -1440.0f, 1440.0f, 0, 0, 0);
    // At z = -1440 the layer plane holds the camera, so w is 0 all over it and there is nothing to
    // divide by.
    const float onCamera[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1440, 1}};
    through.CancatenateMatrixToWorld(onCamera);
    through.CopyTo(&rec);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i == 8 ? 0x40000000 : 0, rec.matrix[i / 3][i % 3]) << i;

    // Terms beyond the float range end the halving; values beyond 32 bits
    // are held at its ends.
    host.UseNarrowPixels();
    Matrix4 huge(&host);
    huge.SetToCameraCoord(0.0f, 0.0f, -1440.0f, 1440.0f, 0, 0, 0);
    // 1e38 is still a float, but times the distance of 1440 it passes the largest one, near
    // 3.4e38. That [1][1] remains 0x10000 shows nothing was halved.
    const float blowUp[4][4] = {{1e38f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    huge.CancatenateMatrixToWorld(blowUp);
    huge.CopyTo(&rec);
    EXPECT_EQ(std::numeric_limits<SInt32>::max(), rec.matrix[0][0]);
    EXPECT_EQ(0x10000, rec.matrix[1][1]);

    Matrix4 edge(&host); // 32000 x 1.125 x 65536 does not fit in 32 bits
    edge.SetToCameraCoord(0.0f, 0.0f, -1440.0f, 1440.0f, 0, 0, 0);
    // 32000 is below the halving limit, so the term stays whole. Dividing by the pixel aspect
    // makes it -36000, under the -32768 that 16.16 can hold.
    const float far[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-32000, 0, 0, 1}};
    edge.CancatenateMatrixToWorld(far);
    edge.CopyTo(&rec);
    EXPECT_EQ(std::numeric_limits<SInt32>::min(), rec.matrix[2][0]);
}

TEST(Matrix4, WithoutAHostIdentityIsTheIdentity) {
    Matrix4 bare;
    EXPECT_EQ(nullptr, bare.GetHost());
    // With no host to ask, the aspect falls back to 1 and the scale to 100 percent.
    bare.Identity();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(i == j ? 1.0f : 0.0f, bare.GetToWorld(i, j)) << i << "," << j;
    EXPECT_EQ(1.0f, bare.GetPixelAspect());
    EXPECT_EQ(100.0f, bare.GetScaleX());

    // No record to take: the default geometry stays.
    FrameHost host;
    Matrix4 unrecorded(&host, static_cast<const MatrixRecord*>(nullptr), ShortRect(200, 100));
    EXPECT_EQ(1.0f, unrecorded.GetToWorld(0, 0));
    EXPECT_EQ(0.0f, unrecorded.GetToWorld(3, 0));
}
