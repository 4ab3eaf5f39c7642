/*
 * Checks the render layer's matrices, projections, drawing calls, picking and index pool, most of
 * it in live OpenGL renders. The fixture sets RenderSystem3d up before each scene test and closes
 * any render left open afterwards; a test brackets its work with Begin or BeginPick and End.
 * Matrices, viewports and lights are read between the two, while the context is current, and an
 * XGWorld's pixels after End. Model y grows downwards while the worlds store the bottom row first,
 * so in a frame of height h model row y is stored row h - 1 - y.
 */
#include "rs3d/IndexPool.h"
#include "rs3d/RS3dBaseView.h"
#include "rs3d/RS3dHardwareManager.h"
#include "rs3d/RenderSystem3d.h"

#include "files/CVkfAppInterface.h"
#include "platform/XGWorld.h"
#include "support/RS3dMatrix.h"
#include "support/SharedArrays.h"

#include "zktport/DeviceContext.h"
#include "zktport/Wgl.h"

#include "RS3dTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

ZKT_BEGIN_NAMESPACE

class RS3dSceneTestAccess {
public:
    // Lets a test put the error code shared by the render layer back to 0, so that a later
    // GetError speaks for the call under test.
    static int SetError(int code) { return RenderSystem3d::SetError(code); }
    static int LastGLError() { return RenderSystem3d::fLastGLError; }
    static int CollectPickHits(const UInt32* buffer, int hits, intVector& names) {
        return RenderSystem3d::CollectPickHits(buffer, hits, names);
    }
};

ZKT_END_NAMESPACE

using namespace zkt;

namespace {

using rs3dtest::Bytes;
using SceneView = rs3dtest::TestView;

Bytes At(const XGWorld& world, int storedRow, int x) {
    return rs3dtest::StoredBytes(world, storedRow, x);
}

// Alpha comes first in the stored bytes, then red, green and blue.
const Bytes kOpaqueRed{255, 255, 0, 0};

// OpenGL returns the matrix column by column: the element at row r and column c is m[4 * c + r].
// The tests below index it that way.
std::array<double, 16> Matrix(GLenum which) {
    std::array<double, 16> m{};
    glGetDoublev(which, m.data());
    return m;
}

// m (column by column) times (x, y, z, 1).
std::array<double, 3> Apply(const std::array<double, 16>& m, double x, double y, double z) {
    std::array<double, 3> out{};
    // The fourth component is neither computed nor divided by. That is enough for rotations and
    // orthogonal projections, where it stays 1, but not for a perspective matrix.
    for (int r = 0; r < 3; ++r)
        out[size_t(r)] =
            m[size_t(r)] * x + m[size_t(4 + r)] * y + m[size_t(8 + r)] * z + m[size_t(12 + r)];
    return out;
}

class RS3dSceneTest : public ::testing::Test {
protected:
    // The error is cleared first because it is static and may hold what an earlier test left. If
    // Use fails, the ASSERT stops the test before it makes any OpenGL call.
    void SetUp() override {
        RS3dSceneTestAccess::SetError(0);
        RenderSystem3d::Initialize(3, &fApp);
        ASSERT_TRUE(RenderSystem3d::Use());
    }
    void TearDown() override {
        // A failed ASSERT can leave a test between Begin and End. The loop closes whatever is
        // still open, so that Clear does not run inside a render.
        while (RenderSystem3d::Rendering())
            RenderSystem3d::End(true);
        RenderSystem3d::Clear();
    }
    rs3dtest::FakeApp fApp;
};

// Each case sends one axis through Rotate and states where it must land. About x the turn is the
// usual right-handed one, +Y to +Z, but about y and z it runs the other way: 90 degrees about z
// takes +X to -Y.
TEST_F(RS3dSceneTest, Rotations) {
    const struct {
        float x, y, z;
        std::array<double, 3> from, to;
    } cases[] = {
        {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, 90, {1, 0, 0}, {0, -1, 0}},
        {0, 90, 0, {1, 0, 0}, {0, 0, 1}},  // about -Y
        {90, 0, 90, {0, 1, 0}, {0, 0, 1}}, // x first, then z leaves +Z
    };
    XGWorld world(4, 4);
    RenderSystem3d::Begin(world, false, true);
    for (const auto& c : cases) {
        // Rotate multiplies onto the current matrix, so each case has to start from the identity.
        RenderSystem3d::LoadIdentity();
        RenderSystem3d::Rotate(p3f(c.x, c.y, c.z));
        const auto got = Apply(Matrix(GL_MODELVIEW_MATRIX), c.from[0], c.from[1], c.from[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(c.to[size_t(i)], got[size_t(i)], 1e-6) << c.x << " " << c.y << " " << c.z;
    }
    RenderSystem3d::End(true);
}

// x = 0 is the left edge's first pixel, x = 639 the last; y grows down.
TEST_F(RS3dSceneTest, OffScreenOrthoMapsPixels) {
    XGWorld world(640, 480);
    RenderSystem3d::Begin(world, false, true);
    // The projection spans width - 1 and height - 1 units, so the first and last pixel fall
    // exactly on the edges: x = 639 gives 2 * 639 / 639 - 1 = 1, and y = 479 gives -1.
    RenderSystem3d::OrthogonalProjection(false);
    const auto projection = Matrix(GL_PROJECTION_MATRIX);
    const auto right = Apply(projection, 639, 0, 0);
    EXPECT_NEAR(1.0, right[0], 1e-6);
    EXPECT_NEAR(1.0, right[1], 1e-6); // the top edge
    const auto left = Apply(projection, 0, 479, 0);
    EXPECT_NEAR(-1.0, left[0], 1e-6);
    EXPECT_NEAR(-1.0, left[1], 1e-6);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(640, viewport[2]);
    EXPECT_EQ(480, viewport[3]);
    // For an off-screen frame the flag makes no difference: the matrix must be the same to the
    // last bit.
    RenderSystem3d::OrthogonalProjection(true);
    EXPECT_EQ(projection, Matrix(GL_PROJECTION_MATRIX));
    EXPECT_EQ(0, RS3dSceneTestAccess::LastGLError());
    RenderSystem3d::End(true);
}

// A frame one pixel high or wide still maps its pixels: every pixel of a
// rectangle over the frame is drawn.
TEST_F(RS3dSceneTest, OnePixelSidesDraw) {
    // With a span of side - 1, a side of one pixel would give a span of 0, which glOrtho rejects
    // as an invalid value. These sizes check that the projection stays usable there and that no
    // OpenGL error is recorded.
    for (auto size :
         {std::array<int, 2>{1, 1}, std::array<int, 2>{33, 1}, std::array<int, 2>{1, 7}}) {
        const int w = size[0], h = size[1];
        // Packs both sides into one number for the failure message: 33 x 1 shows as 3301.
        SCOPED_TRACE(w * 100 + h);
        XGWorld world(w, h);
        RenderSystem3d::Begin(world, false, true);
        RenderSystem3d::OrthogonalProjection(false);
        EXPECT_EQ(0, RS3dSceneTestAccess::LastGLError());
        glColor4f(1, 0, 0, 1);
        // Starting a quarter unit before 0 and ending a quarter before the side gives even a 1 x 1
        // frame a rectangle with an area, from -0.25 to 0.75.
        glRectf(-0.25f, -0.25f, float(w) - 0.25f, float(h) - 0.25f);
        RenderSystem3d::End(true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(kOpaqueRed, At(world, y, x)) << x << "," << y;
    }
}

// Rows of an m33f become columns of the OpenGL matrix: the same array.
TEST_F(RS3dSceneTest, MultMatrixPlacesElements) {
    XGWorld world(4, 4);
    RenderSystem3d::Begin(world, false, true);
    RenderSystem3d::LoadIdentity();
    RenderSystem3d::MultMatrix(m33f());
    std::array<double, 16> identity{};
    // Entries 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix.
    for (int i = 0; i < 4; ++i)
        identity[size_t(5 * i)] = 1;
    EXPECT_EQ(identity, Matrix(GL_MODELVIEW_MATRIX));
    m33f m;
    m[0].y = 1; // m01
    RenderSystem3d::MultMatrix(m);
    const auto got = Matrix(GL_MODELVIEW_MATRIX);
    EXPECT_EQ(1.0, got[1]); // row 1, column 0
    EXPECT_EQ(0.0, got[4]); // row 0, column 1
    RenderSystem3d::LoadIdentity();
    m44f t;
    // Index 3 is row 3, column 0 for OpenGL, the bottom row. The translation sits in 12 .. 14, so
    // this element does not move a point.
    t[0].w = 5; // stored in the fourth column of row 0
    RenderSystem3d::MultMatrix(t);
    EXPECT_EQ(5.0, Matrix(GL_MODELVIEW_MATRIX)[3]);
    RenderSystem3d::End(true);
}

// Extended render bounds inside the display: the viewport is the whole
// display and the projection shrinks to the render area.
TEST_F(RS3dSceneTest, ViewPerspectiveWithExtendedBounds) {
    SceneView view(800, 600);
    // The order is top, left, bottom, right: an area 400 wide and 300 high in the 800 x 600
    // display, which gives the factors 400 / 800 and 300 / 600.
    view.SetRenderBounds(Rect{100, 200, 400, 600});
    view.SetExtendedRenderBounds(true);
    ASSERT_TRUE(RenderSystem3d::CreateRS3dBaseViewContext(&view));
    // Both projection forms are called with values that give 1 on the diagonal, a frustum of -1 ..
    // 1 at distance 1 or a 90 degree angle, so the entries read back are the shrink factors alone.
    // A portrait destination swaps the area's sides in the first form, 300 / 800 and 400 / 600,
    // and has no effect in the second.
    const struct {
        p2f dest;
        bool firstForm;
        double sx, sy;
    } cases[] = {
        {p2f(1920, 1080), true, 0.5, 0.5},
        {p2f(1080, 1920), true, 300.0 / 800, 400.0 / 600},
        {p2f(1080, 1920), false, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        view.SetDestDimension(c.dest);
        RenderSystem3d::Begin(view, true);
        if (c.firstForm)
            RenderSystem3d::PerspectiveProjection(-1, 1, -1, 1, 1, 10, 45, 1, p2f(1, 1));
        else
            RenderSystem3d::PerspectiveProjection(90, 1, 1, 10, p2f(1, 1));
        const auto projection = Matrix(GL_PROJECTION_MATRIX);
        EXPECT_NEAR(c.sx, projection[0], 1e-6) << c.firstForm;
        EXPECT_NEAR(c.sy, projection[5], 1e-6) << c.firstForm;
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(800, viewport[2]);
        EXPECT_EQ(600, viewport[3]);
        GLfloat light[4] = {};
        glGetLightfv(GLenum(RenderSystem3d::fCameraLight), GL_POSITION, light);
        EXPECT_EQ(1600.0f, light[0]);
        EXPECT_EQ(-800.0f, light[2]);
        RenderSystem3d::End(false);
    }
    // Not extended: the render area's viewport, y from the display's bottom.
    view.SetExtendedRenderBounds(false);
    RenderSystem3d::Begin(view, true);
    // Now the area itself is the viewport, starting at x = 200 and y = 600 - 400 = 200. The
    // projection is no longer shrunk, so its diagonal shows the given scale of 2 and 3.
    RenderSystem3d::PerspectiveProjection(90, 1, 1, 10, p2f(2, 3));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{200, 200, 400, 300}),
              (std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}));
    EXPECT_NEAR(2.0, Matrix(GL_PROJECTION_MATRIX)[0], 1e-6);
    EXPECT_NEAR(3.0, Matrix(GL_PROJECTION_MATRIX)[5], 1e-6);
    RenderSystem3d::End(false);
    RenderSystem3d::DestroyRS3dBaseViewContext(&view);
    // Sets the system up again after the view's context is gone, so that the fixture's teardown
    // finds it in the usual state.
    RenderSystem3d::Initialize(3, &fApp);
}

// Outside a render every operation but the dump reports error 1.
TEST_F(RS3dSceneTest, CallsOutsideARender) {
    farray p;
    // Nine floats are three vertices, enough for both Points calls to get past their early return
    // and reach the check for an open render.
    p.resize(9);
    const std::vector<std::function<void()>> calls = {
        [] { RenderSystem3d::OrthogonalProjection(false); },
        [] { RenderSystem3d::PerspectiveProjection(45, 1, 1, 10, p2f(1, 1)); },
        [] { RenderSystem3d::MultMatrix(m33f()); },
        [] { RenderSystem3d::Rotate(1, 2, 3); },
        [] { RenderSystem3d::Scale(1, 2, 3); },
        [] { RenderSystem3d::Translate(1, 2, 3); },
        [] { RenderSystem3d::PushMatrix(); },
        [] { RenderSystem3d::PopMatrix(); },
        [] { RenderSystem3d::PushAttrib(); },
        [] { RenderSystem3d::LoadIdentity(); },
        [] { RenderSystem3d::ObjectBegin(3); },
        [] { RenderSystem3d::ObjectEnd(); },
        [] { RenderSystem3d::Point(1, 2); },
        [&] { RenderSystem3d::Points(&p, 6); },
        [&] { RenderSystem3d::Points(&p, &p, 3); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // Reset before every call, so that each 1 comes from that call and not from the one before
        // it.
        RS3dSceneTestAccess::SetError(0);
        calls[i]();
        EXPECT_EQ(1, RenderSystem3d::GetError()) << i;
    }
    // Fewer than three floats return before the check.
    RS3dSceneTestAccess::SetError(0);
    p.resize(2);
    RenderSystem3d::Points(&p, 6);
    RenderSystem3d::DumpMatrix("title", true);
    EXPECT_EQ(0, RenderSystem3d::GetError());
}

void Fill(farray& a, std::initializer_list<float> values) {
    a.resize(int(values.size()));
    int i = 0;
    for (float v : values)
        a[i++] = v;
}

// Four corners of a square: as a strip two triangles cover it, as
// triangles only the first.
TEST_F(RS3dSceneTest, IndexedStripsAndArrays) {
    farray p, n, t;
    Fill(p, {0, 0, 0, 8, 0, 0, 0, 8, 0, 8, 8, 0});
    Fill(n, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    Fill(t, {0, 0, 1, 0, 0, 1, 1, 1});
    iarray idx;
    idx.resize(5);
    // Gives 3, 0, 1, 2, 3. Start 1 and count 4 select 0, 1, 2, 3; a call that ignored the start
    // would begin at corner 3 and cover other pixels.
    for (int i = 0; i < 5; ++i)
        idx[i] = i == 0 ? 3 : i - 1; // a stray first entry, skipped by start 1
    // The mode numbers do not mean the same in both overloads. Mode 3 covers the whole square
    // without texture coordinates but only the first triangle with them, where mode 4 covers the
    // square. Whoever changes a call from one overload to the other must change the mode too.
    const struct {
        bool textured;
        eRS3DPointMode mode;
        bool secondTriangle;
    } cases[] = {{false, 3, true}, {true, 4, true}, {true, 3, false}};
    for (const auto& c : cases) {
        XGWorld world(8, 8);
        RenderSystem3d::Begin(world, false, true);
        RenderSystem3d::OrthogonalProjection(false);
        glColor4f(1, 0, 0, 1);
        if (c.textured)
            RenderSystem3d::Points(&p, &n, &t, &idx, 1, 4, c.mode);
        else
            RenderSystem3d::Points(&p, &n, &idx, 1, 4, c.mode);
        RenderSystem3d::End(true);
        // Model (1, 1), stored row 6, lies in the first triangle; (6, 6) in
        // the second.
        EXPECT_EQ(kOpaqueRed, At(world, 6, 1));
        EXPECT_EQ(c.secondTriangle, At(world, 1, 6) == kOpaqueRed) << c.textured << int(c.mode);
    }

    // Vertex arrays: a polygon of all vertices, or triangles of three.
    farray square, normals;
    // The corners now go round the square, as a polygon needs, and not in the zigzag order of the
    // strip above.
    Fill(square, {0, 0, 0, 8, 0, 0, 8, 8, 0, 0, 8, 0});
    Fill(normals, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    XGWorld world(8, 8);
    RenderSystem3d::Begin(world, false, true);
    RenderSystem3d::OrthogonalProjection(false);
    glColor4f(1, 0, 0, 1);
    RenderSystem3d::Points(&square, 6);
    RenderSystem3d::End(true);
    EXPECT_EQ(kOpaqueRed, At(world, 1, 6));
    EXPECT_EQ(kOpaqueRed, At(world, 6, 1));
    RenderSystem3d::Begin(world, false, true);
    RenderSystem3d::OrthogonalProjection(false);
    glColor4f(1, 0, 0, 1);
    // Four vertices make one whole triangle, and the fourth is left over. The world is the one the
    // polygon filled, so the second check below also shows that Begin starts from a cleared frame.
    RenderSystem3d::Points(&square, &normals, 3); // one triangle: 0, 1, 2
    RenderSystem3d::End(true);
    EXPECT_EQ(kOpaqueRed, At(world, 6, 6)); // model (6, 1)
    EXPECT_NE(kOpaqueRed, At(world, 1, 1)); // model (1, 6)
    EXPECT_EQ(0, RenderSystem3d::GetError());
}

// A primitive type outside 1 .. 6 draws nothing.
TEST_F(RS3dSceneTest, UnknownPointModeDrawsNothing) {
    XGWorld world(4, 4);
    RenderSystem3d::Begin(world, false, true);
    RenderSystem3d::OrthogonalProjection(false);
    glColor4f(1, 0, 0, 1);
    RenderSystem3d::ObjectBegin(0);
    for (auto xy : {std::array<float, 2>{0, 0}, {4, 0}, {4, 4}})
        RenderSystem3d::Point(xy[0], xy[1]);
    RenderSystem3d::ObjectEnd();
    RenderSystem3d::End(true);
    // Stored row 3 is the top row of this frame, so the pixel is model (3, 0), which the triangle
    // would cover if it were drawn. Its alpha is 0 as well, as the cleared frame left it.
    EXPECT_EQ((Bytes{0, 0, 0, 0}), At(world, 3, 3));
}

TEST(RS3dPick, HitRecordsNearestLast) {
    // Records (count, zmin, zmax, names...) at depths 50, 80, 20, 20, one
    // empty record among them.
    const UInt32 buffer[512] = {2,          50, 60, 0xFFFFFFFF, 11, 0,          1,  2,
                                2,          80, 90, 0xFFFFFFFF, 12, 2,          20, 30,
                                0xFFFFFFFF, 13, 2,  20,         25, 0xFFFFFFFF, 14};
    intVector names;
    // A name is added when its record is at least as near as the nearest so far. 50 is taken, the
    // empty record skipped, 80 dropped as farther, and 20 is taken twice because a tie counts. Of
    // the two names in a record the last one is reported.
    EXPECT_EQ(3, RS3dSceneTestAccess::CollectPickHits(buffer, 5, names));
    ASSERT_EQ(3, names.size());
    EXPECT_EQ(11, names[0]);
    EXPECT_EQ(13, names[1]);
    EXPECT_EQ(14, names[2]);
    // An overflowing buffer reports a negative count: no names.
    EXPECT_EQ(0, RS3dSceneTestAccess::CollectPickHits(buffer, -1, names));
    EXPECT_EQ(0, names.size());
}

// A pick render in a view: the named hit under the point is reported, the
// nearest last; drawing without a name reports -1.
TEST_F(RS3dSceneTest, PickInAView) {
    SceneView view(32, 32);
    RenderSystem3d::BeginPick(view);
    ASSERT_TRUE(RenderSystem3d::Rendering());
    // The projection is set once and serves the three picks below. Each pick is a PrePick at the
    // point, the drawing, and a PostPick that returns the number of names.
    RenderSystem3d::OrthogonalProjection(false);
    RenderSystem3d::PrePick(16, 16);
    RenderSystem3d::PushPickName(7);
    glRectf(0, 0, 32, 32); // depth 0 at z = 0
    RenderSystem3d::PopPickName();
    // The first name was popped before this push, so the stack never holds 7 and 8 together. The
    // rectangle starts at 20 and misses the point 16, so 8 must not be reported.
    RenderSystem3d::PushPickName(8);
    glRectf(20, 20, 30, 30); // away from the point
    RenderSystem3d::PopPickName();
    intVector names;
    EXPECT_EQ(1, RenderSystem3d::PostPick(names));
    EXPECT_EQ(7, names[0]);

    RenderSystem3d::PrePick(16, 16);
    glRectf(0, 0, 32, 32);
    EXPECT_EQ(1, RenderSystem3d::PostPick(names));
    // The stack's bottom entry 0xFFFFFFFF is what an unnamed drawing hits, and read as a signed
    // int it is -1.
    EXPECT_EQ(-1, names[0]);

    RenderSystem3d::PrePick(16, 16);
    EXPECT_EQ(0, RenderSystem3d::PostPick(names)); // nothing drawn
    RenderSystem3d::End(true);
    EXPECT_FALSE(RenderSystem3d::Rendering());
    // Picking in a view uses the view's own context, so no off-screen one may be left over.
    EXPECT_EQ(0, RenderSystem3d::NumOffScreenContexts());
}

// An index vector holds 0, 1, 2 and so on, so a longer one can serve any shorter request:
// Acquire(2) returns the vector of 3. Acquire(6) has to add a second, and Trim then keeps the
// longest. A pointer from Acquire may therefore be dead after Trim or Release.
TEST(RS3dIndexPool, GrowsTrimsAndReleases) {
    IndexPool indices(IndexPool::kIndices), counts(IndexPool::kCounts);
    const int* a = indices.Acquire(3);
    EXPECT_EQ(0, a[0]);
    EXPECT_EQ(2, a[2]);
    EXPECT_EQ(a, indices.Acquire(2)); // reused
    const int* b = indices.Acquire(6);
    EXPECT_EQ(5, b[5]);
    EXPECT_EQ(2, indices.Vectors());
    indices.Trim();
    EXPECT_EQ(1, indices.Vectors());
    EXPECT_EQ(6, indices.LongestSize());
    EXPECT_EQ(3, counts.Acquire(4)[3]);
    EXPECT_EQ(nullptr, IndexPool(IndexPool::kCounts).Acquire(0));
    indices.Release();
    EXPECT_EQ(0, indices.Vectors());
}

} // namespace
