/*
 * Checks how a generator stores its setup, places emitters along a path, classifies shapes and
 * frees its arrays. Most tests build a host and a generator, call one of the initializers and read
 * the public fields back. The emitter tests need a camera first, because frame points are turned
 * into world points through it. Several tests initialize the same generator twice, so that a later
 * call is seen to replace what the earlier one left.
 */
#include "render/particles/ParticleGenerator.h"

#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace zkt;

namespace {

// A copy would hold the same pointers, and the two destructors would then free each array twice.
static_assert(!std::is_copy_constructible<ParticleGenerator>::value &&
                  !std::is_copy_assignable<ParticleGenerator>::value,
              "a generator owns its arrays");

constexpr UInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

// Sets up a view without rotation at scale 1. The default band width of 0 leaves the camera's wrap
// off.
void PlainCamera(ParticleGenerator& g, ShortRect frame, float bandWidth = 0) {
    g.InitializeCamera(frame, 0, 0, 0, 1, 1000, 1000, PointCameraThroughCamera, false, 1000, 1000,
                       Vector3(), false, bandWidth);
}

TEST(ParticleGenerator, ConstructionDefaults) {
    TestHost host;
    ParticleGenerator g(&host);
    EXPECT_EQ(&host, g.GetHost());
    EXPECT_FALSE(g.camera.Initialized());
    EXPECT_EQ(kFull, g.floorColor.alpha);
    // Widened and unsigned, the sum can be 0 only if each of the three channels is 0.
    EXPECT_EQ(0u, UInt32(g.floorColor.red) + g.floorColor.green + g.floorColor.blue);
    EXPECT_EQ(0.0f, g.fallthruLimit);
    EXPECT_EQ(10000.0f, g.fallthruDivisor);
    EXPECT_FALSE(g.fallthruOn);
    EXPECT_FALSE(g.GetRenderCancelled());
    // The destructor also runs on generators that were never filled, so the pointers have to start
    // out null.
    EXPECT_EQ(nullptr, g.pixelParticles);
    EXPECT_EQ(nullptr, g.objectParticles);
    EXPECT_EQ(nullptr, g.customShapeFrames);
    EXPECT_EQ(0, g.particleCount);
    EXPECT_EQ(Object3DNone, g.object3DMode);
}

TEST(ParticleGenerator, CameraBandAndFrameSize) {
    TestHost host;
    ParticleGenerator g(&host);
    // The rectangle is given as top, left, bottom, right. A band of 0.5 covers 320 of the 640
    // columns, centred, which gives 160 to 480.
    PlainCamera(g, ShortRect(0, 0, 480, 640), 0.5f);
    EXPECT_EQ(640, g.frameWidth);
    EXPECT_EQ(480, g.frameHeight);
    EXPECT_TRUE(g.camera.fWrapOn);
    EXPECT_EQ(160, g.camera.fWrapLeft);
    EXPECT_EQ(480, g.camera.fWrapRight);
    EXPECT_EQ(PointCameraThroughCamera, g.pointCamera);

    // The same generator again: a band width of 0 has to switch off the wrap that the call before
    // turned on.
    PlainCamera(g, ShortRect(0, 0, 480, 640), 0.0f);
    EXPECT_FALSE(g.camera.fWrapOn);

    // right - left beyond 16 bits.
    PlainCamera(g, ShortRect(0, -20000, 10, 20000));
    // 20000 - (-20000) = 40000 does not fit a signed 16-bit width and wraps to -25536.
    EXPECT_EQ(40000 - 65536, g.frameWidth);
    EXPECT_EQ(10, g.frameHeight);
}

TEST(ParticleGenerator, OnlyAngleZReachesTheCameraNegated) {
    TestHost host;
    ParticleGenerator g(&host);
    // Three different angles, so a mix-up of axes would show. The first two arrive with their sign
    // turned, the third as given.
    g.InitializeCamera(ShortRect(0, 0, 480, 640), 0.5f, 0.25f, 0.75f, 1, 1000, 1000,
                       PointCameraDefaultView, true, 1000, 1000, Vector3(), false, 0);
    EXPECT_FLOAT_EQ(std::sin(-0.5f), g.camera.fSinX);
    EXPECT_FLOAT_EQ(std::sin(-0.25f), g.camera.fSinY);
    EXPECT_FLOAT_EQ(std::sin(0.75f), g.camera.fSinZ);
    EXPECT_TRUE(g.allLineShapes);
}

TEST(ParticleGenerator, MatrixCameraTakesPointsAsTheyAre) {
    TestHost host;
    ParticleGenerator g(&host);
    // This first call leaves another point mode, another frame size and allLineShapes off, so the
    // checks below can pass only if the matrix overload replaces them all.
    PlainCamera(g, ShortRect(0, 0, 480, 640));
    Matrix4 m(&host, 0, 0, 0, ShortRect(0, 0, 480, 640));
    g.InitializeCamera(m, ShortRect(0, 0, 100, 200), true, Vector3(1, 1, 1));
    EXPECT_EQ(PointCameraMatrix, g.pointCamera);
    EXPECT_EQ(200, g.frameWidth);
    EXPECT_EQ(100, g.frameHeight);
    EXPECT_TRUE(g.camera.fUseMatrix);
    EXPECT_TRUE(g.allLineShapes);
}

TEST(ParticleGenerator, Floor) {
    for (bool fields : {false, true}) {
        TestHost host;
        host.fFieldRendering = fields;
        ParticleGenerator g(&host);
        const EnginePixel colour(EngineChannel(kFull), 1, 2, 3);
        g.InitializeFloor(100, 50, FloorRenderBelow, 0.25f, Vector3(1, 2, 3), 7, colour,
                          FloorMoveWithCenter, -1000.0f);
        // Field rendering doubles the floor's height, 100 to 200, while its size stays at 50.
        EXPECT_EQ(fields ? 200.0f : 100.0f, g.floorY);
        EXPECT_EQ(50.0f, g.floorSize);
        EXPECT_EQ(FloorRenderBelow, g.floorRender);
        EXPECT_EQ(0.25f, g.bounceFriction);
        EXPECT_EQ(2.0f, g.floorCenter.y);
        EXPECT_EQ(7, g.floorGridResolution);
        EXPECT_EQ(3u, g.floorColor.blue);
        EXPECT_EQ(FloorMoveWithCenter, g.floorMove);
        EXPECT_FALSE(g.lowBounceAngle);
        // The limit itself does not count as low: -1000 leaves lowBounceAngle off, and -1000.5
        // turns it on.
        g.InitializeFloor(100, 50, FloorRenderBelow, 0.25f, Vector3(), 7, colour,
                          FloorMoveWithCenter, -1000.5f);
        EXPECT_TRUE(g.lowBounceAngle);
        EXPECT_EQ(-1000.5f, g.bounceAngle);
    }
}

TEST(ParticleGenerator, FallthruAnd3DMode) {
    TestHost host;
    ParticleGenerator g(&host);
    g.InitFallthru(0.5f, 20, true);
    EXPECT_EQ(0.5f, g.fallthruLimit);
    EXPECT_EQ(20.0f, g.fallthruDivisor);
    EXPECT_TRUE(g.fallthruOn);
    g.Initialize3DMode(Object3DCube);
    EXPECT_EQ(Object3DCube, g.object3DMode);
}

TEST(ParticleGenerator, CenterPointsAlongThePath) {
    TestHost host;
    ParticleGenerator g(&host);
    // Identity view: a frame point at depth 0 is (x - 320, y - 240, 0).
    PlainCamera(g, ShortRect(0, 0, 480, 640));
    // The path runs 400 units in x and in y, from (0, 0) to (400, 400) once the frame centre is
    // taken off.
    const Vector3 start(320, 240, 0), end(720, 640, 0);

    // A null list has to be accepted even with a count of 4.
    g.InitializeCenterPoints(nullptr, 4, start, end, 0, 1, false);

    GenerationEvent e[4];
    GenerationEvent* list[4] = {&e[0], &e[1], &e[2], &e[3]};
    g.InitializeCenterPoints(list, 4, start, end, 0, 1, false);
    // Four emitters divide the path into four steps of 100, so the last one sits at 300 and none
    // at the end.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(100.0f * i, e[i].center.x) << i;
        EXPECT_FLOAT_EQ(100.0f * i, e[i].center.y) << i;
        EXPECT_EQ(0.0f, e[i].center.z);
    }
    // Reversed, they count back from the end: 400, 300, 200, 100.
    g.InitializeCenterPoints(list, 4, start, end, 0, 1, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(400.0f - 100 * i, e[i].center.x) << i;

    // A null entry is skipped and keeps its centre.
    e[1].center = Vector3(-5, -5, -5);
    list[1] = nullptr;
    // The fractions cut the path to 100 through 300. The null entry still uses up its place: entry
    // 2 of 4 is half way along, at 100 + 200 * 0.5 = 200.
    g.InitializeCenterPoints(list, 4, start, end, 0.25f, 0.75f, false);
    EXPECT_FLOAT_EQ(100, e[0].center.x);
    EXPECT_EQ(-5.0f, e[1].center.x);
    EXPECT_FLOAT_EQ(100 + 200 * 0.5f, e[2].center.x);

    // One emitter sits at the start fraction, with reverse at the end one.
    GenerationEvent one;
    GenerationEvent* single[1] = {&one};
    g.InitializeCenterPoints(single, 1, start, end, 0.25f, 0.75f, false);
    // 0.25 of 400 is 100, and 0.75 of it is 300 for the reversed call below.
    EXPECT_FLOAT_EQ(100, one.center.x);
    g.InitializeCenterPoints(single, 1, start, end, 0.25f, 0.75f, true);
    EXPECT_FLOAT_EQ(300, one.center.x);
}

TEST(ParticleGenerator, CenterPointsThroughATurnedCamera) {
    TestHost host;
    ParticleGenerator g(&host);
    g.InitializeCamera(ShortRect(0, 0, 480, 640), 0, 0, 1.5707963f, 1, 1000, 500,
                       PointCameraThroughCamera, false, 1000, 1000, Vector3(), false, 0);
    GenerationEvent e;
    GenerationEvent* list[1] = {&e};
    // At depth 0 a frame step of 1 is 2 world units; the camera's quarter turn
    // about z is undone.
    g.InitializeCenterPoints(list, 1, Vector3(330, 240, 0), Vector3(330, 240, 0), 0, 1, false);
    // Turning and projecting the centre again has to give back the frame point it was made from.
    const Vector3 seen = g.camera.ViewThruCamera(g.camera.Rotate(e.center), true);
    EXPECT_NEAR(330, seen.x, 1e-3);
    EXPECT_NEAR(240, seen.y, 1e-3);
    // 330 is 10 right of the frame centre, and 10 * 1000 / 500 = 20. The quarter turn puts that
    // length on a single axis, so the sum of both sizes holds whichever axis and sign it gets.
    EXPECT_NEAR(20, std::fabs(e.center.x) + std::fabs(e.center.y), 1e-4);
}

TEST(ParticleGenerator, ShapeQueries) {
    TestHost host;
    ParticleGenerator g(&host);
    // Shape 10 is the case that separates the two queries: it is a line and yet has a size. 255
    // stands for a value outside the tested shapes, which is neither.
    const struct {
        int shape;
        bool line;
        bool noSize;
    } cases[] = {{0, false, false},  {1, true, true},    {2, true, true},   {3, true, true},
                 {4, false, false},  {9, false, false},  {10, true, false}, {11, false, false},
                 {12, false, false}, {255, false, false}};
    for (const auto& c : cases) {
        const auto s = ParticleShapeType(c.shape);
        g.allLineShapes = false;
        EXPECT_EQ(c.line, g.IsLineShape(s)) << c.shape;
        // The flag turns each shape into a line but must not affect HasNoSize, which is static and
        // cannot see it.
        g.allLineShapes = true;
        EXPECT_TRUE(g.IsLineShape(s)) << c.shape;
        EXPECT_EQ(c.noSize, ParticleGenerator::HasNoSize(s)) << c.shape;
    }
}

TEST(ParticleGenerator, DestroysWhatItOwns) {
    // The host is declared first so that it outlives both generators. The one in the inner scope
    // is destroyed without ever having had an array.
    TestHost host;
    { ParticleGenerator idle(&host); }
    ParticleGenerator g(&host);
    // particleCount stays 0 throughout, so the freeing cannot depend on it. Only some elements get
    // data of their own, so elements with and without it are both torn down.
    g.pixelParticles = new PixelParticle[3];
    g.pixelParticles[1].trail = new ParticleTrailPoint;
    g.objectParticles = new Object3DParticle[2];
    g.objectParticles[0].vertices = new Vector3[4];
    g.customShapeFrames = new CustomShapeLevels[2];
    g.customShapeFrames[1].levels = new PixWorld[2];
    g.customShapeFrames[1].levelWidths = new SInt32[2];
    // Freed by the destructor; the leak check of the sanitizer runs sees it.
}

} // namespace
