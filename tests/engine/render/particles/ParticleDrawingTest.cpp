/*
 * Draws tiny particle scenes into PixWorld images and checks pixels, particle order and status
 * flags against positions worked out by hand. Scene ties a host, a generator and one box-shaped
 * event together by pointers; DrawingWith makes it a fixture, and loops over cases build a fresh
 * Scene per case. A test places its particles or attractor first and then draws. One unit is one
 * pixel here, so position (0, 0) lands on row 24, column 32; pixel access takes the row first.
 */
#include "render/particles/ParticleGenerator.h"
#include "render/particles/PixelParticle.h"

#include "AlertCapture.h"
#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/chooser/PcParms.h"
#include "render/filters/BlurSomePixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

EnginePixel Opaque(SInt32 r, SInt32 g, SInt32 b) {
    // An 8-bit value times 128 gives the 16-bit one: 255 becomes 32640, a little under 0x8000, so
    // a colour of 255 is not equal to kFull there.
    const SInt32 k = ZKT_IS_16BIT ? 128 : 1;
    return EnginePixel(EngineChannel(kFull), EngineChannel(r * k), EngineChannel(g * k),
                       EngineChannel(b * k));
}

bool Same(const EnginePixel& a, const EnginePixel& b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Compares row by row through PixelPtr, so the layout between rows does not matter. The size of b
// is not checked: it must be at least as large as a.
bool SameImage(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.PixelPtr(y, 0), b.PixelPtr(y, 0), sizeof(EnginePixel) * a.Width()))
            return false;
    return true;
}

// A 64 x 48 frame seen one to one at depth 0, its centre at (32, 24); the
// particles are boxes standing where the test puts them.
template <class H> struct Scene {
    // The generator keeps addresses of members of this object (list, event), so a Scene has to
    // stay where it was built and must not be copied.
    Scene() {
        generator.InitializeCamera(ShortRect(0, 0, 48, 64), 0, 0, 0, 1, 1000, 1000,
                                   PointCameraCentersUnchanged, false, 1000, 1000, Vector3(), false,
                                   0);
        // An edge-on floor 40 wide at depth 0: its grid lies on row 24.
        generator.InitializeFloor(0, 40, FloorRenderComplete, 0, Vector3(), 2,
                                  Opaque(255, 255, 255), FloorMoveNone, 0);
        event.shape = ShapeReferenceBoxes;
        event.startSize = event.endSize = 1;
        list[0] = &event;
        generator.events = list;
        generator.eventCount = 1;
    }
    // Members die in reverse order, event before generator. Clearing the pointers here means no
    // particle refers to a dead event while the generator is destroyed.
    ~Scene() {
        for (SInt32 i = 0; i < generator.particleCount; ++i)
            generator.pixelParticles[i].event = nullptr;
    }
    // Call it once per scene: the array pointer is overwritten without freeing an earlier array.
    // Both particle pointers must name the same array, and the count must match it, since the
    // destructor walks it.
    void Particles(std::vector<float> depths) {
        const SInt32 n = SInt32(depths.size());
        generator.pixelParticles = new PixelParticle[size_t(n)];
        generator.firstParticle = generator.pixelParticles;
        generator.particleCount = n;
        for (SInt32 i = 0; i < n; ++i) {
            PixelParticle& p = generator.pixelParticles[i];
            p.generator = &generator;
            p.event = &event;
            p.visible = true;
            // The probes below rely on this size: the box has to cover rows 20 to 26 at column 32
            // and leave column 15 to the floor.
            p.size = 0.25f;
            p.color = Opaque(255, 0, 0);
            p.position = Vector3(0, 0, depths[size_t(i)]);
            p.birthFraction = float(i); // a tag to follow through the sort
        }
    }
    // One attractor at the frame's centre, rings 4 to 10 pixels out.
    void Attractor(float strength) {
        attractor = Vector3(0, 0, 0);
        strengths[0] = strengths[1] = strength;
        event.attractorCount = 1;
        event.attractorPositions = &attractor;
        event.attractorStrengths = strengths;
        event.attractorRadii = radii;
    }
    bool Draw(const PixWorld& target, PixWorld* layer = nullptr, bool floor = false,
              float blur = -1, bool markers = false) {
        return generator.DrawParticles(target, layer, 0.0f, floor, markers, EnginePixel(), 0,
                                       nullptr, CustomUpright, AnimateCurrentTime, false, blur);
    }

    // Declared ahead of the generator, which takes its address, so the host is built first and
    // destroyed last.
    H host;
    ParticleGenerator generator{&host};
    GenerationEvent event;
    GenerationEvent* list[1];
    Vector3 attractor;
    float strengths[2] = {0, 0};
    // The outer radius comes first, whereas strengths holds the value at the inner radius first.
    float radii[2] = {10, 4};
};
template <class H> class DrawingWith : public ::testing::Test, public Scene<H> {};
using Drawing = DrawingWith<TestHost>;

TEST_F(Drawing, CancelledOnEntryTouchesNothing) {
    Particles({5});
    generator.renderCancelled = true;
    PixWorld target(64, 48);
    PixWorld frame(8, 8);
    // Floor, markers, a custom frame and blur are asked for together, so work done ahead of the
    // cancel check would show in the fields or the pixel below.
    EXPECT_FALSE(generator.DrawParticles(target, nullptr, 0, true, true, EnginePixel(), 1, &frame,
                                         CustomTilting, AnimateRandomFrames, true, 1));
    EXPECT_EQ(0, generator.customShapeFrameCount);
    EXPECT_EQ(nullptr, generator.customShapeFrames);
    EXPECT_FALSE(generator.customShapeUsesColor);
    EXPECT_EQ(5.0f, generator.pixelParticles[0].position.z);
    EXPECT_EQ(0, target.PixelPtr(24, 32)->alpha);
}

TEST_F(Drawing, AFrameTableOverTheBudgetReachesTheCaller) {
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "1000000");
    PixWorld target(64, 48);
    // INT32_MAX frames exceed a budget of 1000000 bytes even at one byte each. The refusal leaves
    // DrawParticles as an exception, not as a false result.
    EXPECT_THROW(generator.DrawParticles(target, nullptr, 0, false, false, EnginePixel(),
                                         INT32_MAX, nullptr, CustomUpright, AnimateCurrentTime,
                                         false, -1),
                 std::bad_alloc);
    EXPECT_EQ(nullptr, generator.customShapeFrames);
}

TEST_F(Drawing, NoParticlesStillDrawsMarkersAndFloor) {
    Attractor(50);
    PixWorld target(64, 48);
    EXPECT_TRUE(Draw(target, nullptr, true, -1, true));
    // The floor is 40 wide about column 32 and spans columns 12 to 52, so column 15 is on it. Row
    // 17 is 7 pixels from the centre, between the radii 4 and 10; row 22 is 2 away and also clear
    // of the floor's row.
    EXPECT_NE(0, target.PixelPtr(24, 15)->alpha) << "the floor";
    EXPECT_NE(0, target.PixelPtr(17, 32)->alpha) << "the ring";
    EXPECT_EQ(0, target.PixelPtr(24 - 2, 32)->alpha) << "inside the inner radius";
}

TEST_F(Drawing, TheFloorLiesAmongTheParticlesByDepth) {
    const EnginePixel red = Opaque(255, 0, 0);
    const struct {
        float depth;
        bool floorOnTop;
    } cases[] = {{-5, true}, {0, true}, {5, false}};
    // A greater z is nearer the eye. The case at depth 0 is the tie: the floor is drawn after a
    // particle at its own depth.
    for (const auto& c : cases) {
        Scene<TestHost> scene;
        scene.Particles({c.depth});
        PixWorld target(64, 48);
        ASSERT_TRUE(scene.Draw(target, nullptr, true));
        bool covered = true;
        for (SInt32 row = 22; row <= 26; ++row)
            covered = covered && Same(red, target.Pixel(row, 32));
        EXPECT_EQ(!c.floorOnTop, covered) << c.depth;
    }
}

// With the particle behind the floor (-5) the floor comes last and must equal the unblurred
// drawing; with the particle in front (5) the floor comes first and the blur has to change it.
TEST_F(Drawing, AFloorDrawnFirstIsBlurredAndOneDrawnLastIsNot) {
    for (float depth : {-5.0f, 5.0f}) {
        Scene<TestHost> plain, blurred;
        plain.Particles({depth});
        blurred.Particles({depth});
        // An opaque ground, so that the blur of the colours shows.
        PixWorld a(64, 48), b(64, 48);
        a.Fill(Opaque(0, 0, 0));
        b.Fill(Opaque(0, 0, 0));
        ASSERT_TRUE(plain.Draw(a, nullptr, true));
        ASSERT_TRUE(blurred.Draw(b, nullptr, true, 4.0f));
        // Far from the particle only the floor is there.
        const bool same = Same(a.Pixel(24, 15), b.Pixel(24, 15));
        EXPECT_EQ(depth < 0, same) << depth;
    }
}

TEST_F(Drawing, BlurAmounts) {
    // The amount is the blur times 128, truncated: 0.5 gives 64, and 0.001 gives 0.128 and so 0,
    // which still runs the blur. A value as small as 1e-17, or a negative one, skips it.
    const struct {
        float blur;
        long amount; // -1: no blur
    } cases[] = {{0.5f, 64}, {2.0f, 256}, {0.001f, 0}, {1e-17f, -1}, {-1, -1}};
    for (const auto& c : cases) {
        Scene<TestHost> sharp, drawn;
        sharp.Particles({0});
        drawn.Particles({0});
        PixWorld expected(64, 48), target(64, 48);
        expected.Fill(Opaque(0, 0, 0));
        target.Fill(Opaque(0, 0, 0));
        ASSERT_TRUE(sharp.Draw(expected));
        if (c.amount >= 0)
            BlurSomePixels(&sharp.host, expected, expected, expected, c.amount, c.amount, PcParms(),
                           0.0f, 0, eBlurRGB, eAlphaWeighted, false, false);
        ASSERT_TRUE(drawn.Draw(target, nullptr, false, c.blur));
        EXPECT_TRUE(SameImage(expected, target)) << c.blur;
    }
}

TEST_F(Drawing, TheHostIsAskedOnceEverySixtyFourParticles) {
    for (int n : {64, 65, 129}) {
        Scene<TestHost> scene;
        scene.Particles(std::vector<float>(size_t(n), 0.0f));
        // Hidden particles count as well: the question is asked at particles 0, 64 and 128, so 64,
        // 65 and 129 particles make 1, 2 and 3 calls.
        for (SInt32 i = 0; i < n; ++i)
            scene.generator.pixelParticles[i].visible = false;
        PixWorld target(64, 48);
        ASSERT_TRUE(scene.Draw(target));
        EXPECT_EQ(size_t((n + 63) / 64), scene.host.fProgressCalls.size()) << n;
    }
}

TEST_F(Drawing, AnAbortEndsTheLoopButTheFloorFollows) {
    Particles({5});
    // The first question is answered with stop. Row 20 is off the floor's row, so red there could
    // come only from the particle; the call still returns true.
    host.fProgressAnswers = {true};
    PixWorld target(64, 48);
    EXPECT_TRUE(Draw(target, nullptr, true));
    EXPECT_FALSE(Same(Opaque(255, 0, 0), target.Pixel(20, 32))) << "no particle";
    EXPECT_NE(0, target.PixelPtr(24, 15)->alpha) << "the floor";
}

TEST_F(Drawing, TheLayerLiesAtItsDepth) {
    const EnginePixel green = Opaque(0, 255, 0), red = Opaque(255, 0, 0);
    for (float depth : {0.0f, 3.0f}) {
        Scene<TestHost> scene;
        scene.Particles({depth});
        // Centred in the 64 x 48 target, the layer covers rows 16 to 31 and columns 24 to 39, so
        // the probed pixel belongs to both layer and particle.
        PixWorld layer(16, 16);
        layer.Fill(green);
        PixWorld target(64, 48);
        ASSERT_TRUE(scene.Draw(target, &layer));
        // Depth 0 is the layer's own: such a particle lies under it.
        EXPECT_TRUE(Same(depth > 0 ? red : green, target.Pixel(24, 32))) << depth;
    }
}

TEST_F(Drawing, TheLayerIsCentred) {
    generator.InitializeCamera(ShortRect(0, 0, 480, 640), 0, 0, 0, 1, 1000, 1000,
                               PointCameraCentersUnchanged, false, 1000, 1000, Vector3(), false, 0);
    PixWorld layer(100, 100);
    layer.Fill(Opaque(0, 0, 255));
    PixWorld target(640, 480);
    ASSERT_TRUE(Draw(target, &layer));
    // The layer starts at row 240 - 50 = 190 and column 320 - 50 = 270. The probes sit on its
    // first and last pixels and just outside each of its four sides.
    const struct {
        SInt32 row, column;
        bool covered;
    } probes[] = {{190, 270, true},  {289, 369, true},  {189, 300, false},
                  {290, 300, false}, {240, 269, false}, {240, 370, false}};
    for (const auto& p : probes)
        EXPECT_EQ(p.covered, target.PixelPtr(p.row, p.column)->alpha != 0)
            << p.row << ", " << p.column;
}

TEST_F(Drawing, DepthOrderPutsNumberlessDepthsFirstAndKeepsTies) {
    const float nan = std::nanf("");
    Particles({3, nan, 1, 3, nan, -2});
    const std::vector<SInt32> ascending = {1, 4, 5, 2, 0, 3};
    EXPECT_EQ(ascending, generator.DepthOrder());
    // With the matrix in use the depth order is reversed, yet the NaN depths stay in front and
    // equal depths (particles 0 and 3) keep their index order.
    generator.camera.fUseMatrix = true;
    const std::vector<SInt32> descending = {1, 4, 0, 3, 2, 5};
    EXPECT_EQ(descending, generator.DepthOrder());
    generator.camera.fUseMatrix = false;

    // The pass moves whole particles, trails with them.
    PixelParticle& owner = generator.pixelParticles[2];
    owner.trail = new ParticleTrailPoint;
    // The pointer is saved because owner names slot 2, not a particle: after the sort slot 2 holds
    // old particle 5, and old particle 2 with its trail stands in slot 3.
    ParticleTrailPoint* trail = owner.trail;
    for (SInt32 i = 0; i < 6; ++i)
        generator.pixelParticles[i].visible = false;
    PixWorld target(64, 48);
    ASSERT_TRUE(Draw(target));
    for (SInt32 i = 0; i < 6; ++i)
        EXPECT_EQ(float(ascending[size_t(i)]), generator.pixelParticles[i].birthFraction);
    EXPECT_EQ(trail, generator.pixelParticles[3].trail);
    EXPECT_EQ(nullptr, generator.pixelParticles[2].trail);
}

TEST_F(Drawing, WithoutACameraNothingIsTurned) {
    // InitializeCamera is not called on this generator. The depths 5 and 4 are still sorted, so 4
    // comes first, but x keeps its value 1 because no turn is applied.
    ParticleGenerator g(&host);
    g.pixelParticles = new PixelParticle[2];
    g.firstParticle = g.pixelParticles;
    g.particleCount = 2;
    for (SInt32 i = 0; i < 2; ++i) {
        g.pixelParticles[i].generator = &g;
        g.pixelParticles[i].position = Vector3(1, 2, float(5 - i));
    }
    PixWorld target(8, 8);
    EXPECT_TRUE(g.DrawParticles(target, nullptr, 0, false, false, EnginePixel(), 0, nullptr,
                                CustomUpright, AnimateCurrentTime, false, -1));
    EXPECT_EQ(4.0f, g.pixelParticles[0].position.z);
    EXPECT_EQ(1.0f, g.pixelParticles[0].position.x);
}

// A host whose progress question fails.
struct FailingProgressHost : TestHost {
    // An int is thrown, so a handler for std::exception alone would not stop it.
    bool ProgressReport(SInt32, SInt32) override { throw 1; }
};
using FailingDrawing = DrawingWith<FailingProgressHost>;

TEST_F(FailingDrawing, AFailureWhileDrawingIsAlertedAndWhatWasDrawnStays) {
    Particles({0});
    Attractor(50);
    PixWorld target(64, 48);
    AlertCapture alerts;
    EXPECT_FALSE(Draw(target, nullptr, false, -1, true));
    EXPECT_TRUE(generator.renderCancelled);
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("678", alerts.alerts()[0].text);
    // The ring is painted ahead of the first progress question, so it is in the target when that
    // question throws. The failure sets renderCancelled, which makes the second Draw return false.
    EXPECT_NE(0, target.PixelPtr(17, 32)->alpha) << "the markers stay";
    EXPECT_FALSE(Draw(target)) << "a cancelled generator draws no more";
}

// Markers over a transparent 64 x 48 image.
class Markers : public Drawing {
protected:
    void Ring(float inner, float outer, Vector3 at = Vector3()) {
        // Attractor has to run first: it connects the event's pointers and also writes the centre
        // and strengths that are then replaced.
        Attractor(0);
        attractor = at;
        strengths[0] = inner;
        strengths[1] = outer;
    }
    PixWorld target{64, 48};
    EnginePixel unused;
};

TEST_F(Markers, ColoursByStrength) {
    // |s| x 6.67 equal to the frame width: t = 1, full opacity, no overflow.
    generator.frameWidth = 667;
    // 100 x 6.67 / 667 is 1. Column 39 lies 7 pixels out, inside the ring; 3 is below the inner
    // radius 4, and 10 is the outer radius, which no longer counts.
    Ring(100, 100);
    generator.DrawAttPoints(target, event, unused);
    EXPECT_TRUE(Same(EnginePixel::Blue, target.Pixel(24, 32 + 7)));
    EXPECT_EQ(0, target.PixelPtr(24, 32 + 3)->alpha) << "inside the inner radius";
    EXPECT_EQ(0, target.PixelPtr(24, 32 + 10)->alpha) << "outside the outer radius";

    PixWorld pushed(64, 48);
    // The two strengths differ in sign, and the ring is red: the colour follows the strength at
    // the inner radius.
    Ring(-100, 100);
    generator.DrawAttPoints(pushed, event, unused);
    EXPECT_TRUE(Same(EnginePixel::Red, pushed.Pixel(24, 32 + 7)));

    PixWorld none(64, 48);
    Ring(0, 0);
    generator.DrawAttPoints(none, event, unused);
    EXPECT_TRUE(SameImage(none, PixWorld(64, 48)));
}

TEST_F(Markers, StrongStrengthsTurnTowardTheTint) {
    generator.frameWidth = 64;
    // t = 1 + 65.7 / 2: k = 128, the tint at alpha 127 (16 bits: 0x4000).
    const float s = float((1 + 65.7 / 2) * 64 / 6.67);
    // s comes to about 324.8, since 33.85 x 64 / 6.67 = 324.8. The ring stays opaque while its
    // blue drops to about half of kFull.
    Ring(s, s);
    generator.DrawAttPoints(target, event, unused);
    const EnginePixel p = target.Pixel(24, 32 + 7);
    EXPECT_EQ(kFull, p.alpha);
    EXPECT_EQ(0, p.red);
    EXPECT_NEAR(kFull / 2, p.blue, kFull / 64) << "half way from blue to black";
}

TEST_F(Markers, ClippedBehindTheEyeOrMissing) {
    generator.frameWidth = 64;
    // Offset by half the frame, the centre falls on pixel (0, 0), so three quarters of the ring
    // lie outside the image. Pixel (0, 7) is still on the ring and (20, 20) is about 28 pixels
    // away.
    Ring(20, 20, Vector3(-32, -24, 0)); // centred on the top-left corner
    generator.DrawAttPoints(target, event, unused);
    EXPECT_NE(0, target.PixelPtr(0, 7)->alpha);
    EXPECT_EQ(0, target.PixelPtr(20, 20)->alpha);

    PixWorld behind(64, 48);
    Ring(20, 20, Vector3(0, 0, 2000));
    generator.DrawAttPoints(behind, event, unused);
    EXPECT_TRUE(SameImage(behind, PixWorld(64, 48)));

    PixWorld missing(64, 48);
    Ring(20, 20);
    event.attractorStrengths = nullptr;
    generator.DrawAttPoints(missing, event, unused);
    EXPECT_TRUE(SameImage(missing, PixWorld(64, 48)));
}

TEST_F(Drawing, TwistTurnTable) {
    const float pi = float(M_PI);
    // The band twist is full at the centre's height, angle x sqrt(0.5) at half the range and
    // nothing at the range. The linear twist is angle x dy / range and goes on past the range: 0.1
    // x 30 / 10 = 0.3. An unknown type, a zero range or a zero angle moves nothing.
    const struct {
        MeshTwistType type;
        float angle, range, dy;
        double turn; // NAN: not moved
    } cases[] = {
        {MeshTwistBand, pi / 2, 10, 0, pi / 2},
        {MeshTwistBand, pi / 2, 10, 5, pi / 2 * std::sqrt(0.5)},
        {MeshTwistBand, pi / 2, 10, -10, NAN},
        {MeshTwistLinear, pi / 2, 10, 10, pi / 2},
        {MeshTwistLinear, pi / 2, 10, -10, -pi / 2},
        {MeshTwistLinear, 0.1f, 10, 30, 0.3},
        {MeshTwistLinear, pi / 2, 10, 0, NAN},
        {MeshTwistType(2), pi / 2, 10, 5, NAN},
        {MeshTwistLinear, pi / 2, 0, 5, NAN},
        {MeshTwistLinear, 0, 10, 5, NAN},
    };
    const Vector3 centre(3, 4, 5);
    for (const auto& c : cases) {
        Scene<TestHost> scene;
        scene.Particles({0});
        PixelParticle& p = scene.generator.pixelParticles[0];
        p.position = Vector3(centre.x + 1, centre.y + c.dy, centre.z);
        scene.generator.TwistSpinParticles(c.angle, centre, c.range, c.type);
        // A case that is not moved is checked as a turn of 0, so the particle must still be one
        // unit from the centre along x. Each turn is about the vertical axis, which is why y is
        // compared exactly.
        const double turn = std::isnan(c.turn) ? 0 : c.turn;
        EXPECT_NEAR(centre.x + std::cos(turn), p.position.x, 1e-5) << int(c.type) << " " << c.dy;
        EXPECT_NEAR(centre.z + std::sin(turn), p.position.z, 1e-5) << int(c.type) << " " << c.dy;
        EXPECT_EQ(centre.y + c.dy, p.position.y);
    }
}

} // namespace
