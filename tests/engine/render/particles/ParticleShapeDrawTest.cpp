/*
 * Checks how a particle picks its renderer and what reaches the image. PlanShape turns the shape,
 * size, age and quality into a plan, which the first tests inspect without drawing; the later ones
 * call Draw and count or compare pixels. Draw's result steers the pass: true means carry on, even
 * when nothing was drawn, and false means stop. A missing trail stops the pass quietly, while a
 * failing renderer also cancels the render and raises an alert. Scene holds the wired objects that
 * the tests share in form, but each case builds its own.
 */
#include "render/particles/PixelParticle.h"

#include "AlertCapture.h"
#include "PixelGrids.h"
#include "ScopedEnvironment.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/particles/GenerationEvent.h"
#include "render/particles/ParticleGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;
using Plan = PixelParticle::ShapePlan;

// The particle points at the generator and event beside it, so a Scene is used where it was built:
// the pointers in a copy would still lead to the original's members.
struct Scene {
    TestHost host;
    ParticleGenerator generator{&host};
    GenerationEvent event;
    PixelParticle particle;
    PixWorld image{20, 20};

    Scene() {
        // World x and y are frame pixels at depth 0.
        generator.camera.Init(0, 0, 0, 1, 1000, 1000, ShortRect(), 1000, 1000, Vector3(), false,
                              false, 0, 0);
        particle.generator = &generator;
        particle.event = &event;
        particle.visible = true;
        particle.position = Vector3(10, 10, 0);
        particle.color = EnginePixel(EngineChannel(kFull), EngineChannel(kFull),
                                     EngineChannel(kFull), EngineChannel(kFull));
        particle.size = 0.2f;
        image.Fill(EnginePixel(0, 0, 0, 0));
    }
    // A trail point three pixels left of the particle.
    void AddTrail() {
        particle.trail = new ParticleTrailPoint;
        particle.trail->position = Vector3(7, 10, 0);
        particle.trail->color = particle.color;
    }
    // frames custom-shape entries, the first built from an opaque 8 x 8 frame.
    void CustomFrames(SInt32 frames) {
        generator.customShapeFrames = new CustomShapeLevels[frames];
        generator.customShapeFrameCount = frames;
        PixWorld frame(8, 8);
        frame.Fill(particle.color);
        // Only entry 0 gets pixels. The plan tests with more frames look at the chosen index and
        // never draw the others.
        generator.customShapeFrames[0].Build(frame, &host);
    }
    // Plans for an image 100 x 50, whatever the size of the scene's own image, and leaves the
    // shape set in the event. Quality 2 is the full mode; the shape table also asks for 1, the
    // draft.
    Plan PlanFor(UInt8 shape, RenderQuality quality = 2) {
        event.shape = ParticleShapeType(shape);
        return particle.PlanShape(100, 50, quality);
    }
    SInt32 Ink() const { return pixtest::InkedPixels(image); }
};

TEST(ParticleShapeDraw, TheShapeTable) {
    struct Case {
        UInt8 shape;
        Plan::Renderer renderer;
        int draftMode, mode;
        float width; // for an image 100 wide and size 0.1
        bool needsTrail;
    };
    // Draft and full quality differ in mode for the line shapes 1 to 3 only. Shape 11 has no
    // renderer and still needs a trail, while 12 and 255 lie past the drawable shapes and need
    // nothing.
    const Case cases[] = {
        {1, Plan::Line, 0, 3, 0, true},       {2, Plan::Line, 1, 4, 0, true},
        {3, Plan::Line, 2, 2, 0, true},       {4, Plan::Circle, 0, 0, 5, false},
        {5, Plan::Circle, 1, 1, 5, false},    {6, Plan::Circle, 2, 2, 5, false},
        {7, Plan::Circle, 3, 3, 7.5f, false}, {8, Plan::Circle, 4, 4, 0.5f, false},
        {9, Plan::Circle, 5, 5, 7.5f, false}, {10, Plan::Line, 5, 5, 0.5f, true},
        {11, Plan::None, 0, 0, 0, true},      {12, Plan::None, 0, 0, 0, false},
        {255, Plan::None, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        Scene s;
        s.particle.size = 0.1f;
        s.particle.age = 6;
        for (RenderQuality q : {1, 2}) {
            const Plan p = s.PlanFor(c.shape, q);
            EXPECT_EQ(c.renderer, p.renderer) << int(c.shape);
            EXPECT_EQ(q == 1 ? c.draftMode : c.mode, p.mode) << int(c.shape) << " at " << q;
            EXPECT_NEAR(c.width, p.width, 1e-5) << int(c.shape);
            EXPECT_EQ(c.needsTrail, p.needsTrail) << int(c.shape);
            if (p.renderer == Plan::Circle) {
                // The phase of a circle is the particle's age, set to 6 above.
                EXPECT_EQ(6, p.phase);
            }
        }
    }
}

TEST(ParticleShapeDraw, ReferenceBoxSides) {
    // The character is held to 0.999 either way, so a side grows at most about 1000 times.
    // Computing this in float keeps the rounding of 1 - 0.999f the same kind as in the code under
    // test.
    const float most = 1 / (1 - 0.999f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float size, character, width, height;
    };
    // An image 100 x 50: size 0.1 is a box of 5 x 2.5.
    const Case cases[] = {
        {0.1f, 0, 5, 2.5f},
        {0.1f, 0.5f, 10, 2.5f},
        {0.1f, -0.5f, 5, 5},
        {0.1f, 1, 5 * most, 2.5f},
        {0.1f, 7, 5 * most, 2.5f},
        {0.1f, -1, 5, 2.5f * most},
        {0.1f, 1e-18f, 5, 2.5f},
        {0, 0, 1, 1},
        {nan, 0, 1, 1},
        {0.03f, 0, 1.5f, 1},
    };
    for (const Case& c : cases) {
        Scene s;
        s.particle.size = c.size;
        s.generator.shapeCharacter = c.character;
        const Plan p = s.PlanFor(ShapeReferenceBoxes);
        EXPECT_EQ(Plan::Rectangle, p.renderer);
        EXPECT_NEAR(c.width, p.width, 1e-3 * c.width) << c.size << " " << c.character;
        EXPECT_NEAR(c.height, p.height, 1e-3 * c.height) << c.size << " " << c.character;
    }
}

TEST(ParticleShapeDraw, SeedAndRoundNoisePhase) {
    Scene s;
    s.particle.birthFraction = 0.25f;
    s.particle.variation = 0.5f;
    s.particle.age = 4;
    s.event.frameSerial = 3;
    // 3750 is 1000 * (3 + 0.25 + 0.5), from the frame serial, birth fraction and variation. With
    // fallthruActive set the serial drops out, which leaves 750.
    EXPECT_FLOAT_EQ(3750, s.PlanFor(ShapeRoundNoise).seed);
    EXPECT_EQ(4, s.PlanFor(ShapeRoundNoise).phase);
    s.event.fallthruActive = true;
    EXPECT_FLOAT_EQ(750, s.PlanFor(ShapeRoundNoise).seed);
    s.generator.lowBounceAngle = true;
    EXPECT_EQ(0, s.PlanFor(ShapeRoundNoise).phase);
    EXPECT_EQ(4, s.PlanFor(ShapeBlurs).phase) << "only the noise disc stops";
}

TEST(ParticleShapeDraw, CustomFrameChoiceTiltAndWidth) {
    struct Case {
        ParticleShapeAnimationType animation;
        SInt32 frames;
        float age, variation;
        SInt32 frame;
    };
    // From birth, the whole frames of age wrap around the count: 9.7 becomes 9, and 9 mod 4 is 1.
    // A negative age gives 0. Random frames scale the variation by one less than the count: 0.99 *
    // 14 = 13.86, so 13. The current time type and an unknown type stay on frame 0.
    const Case cases[] = {
        {AnimateFromBirth, 4, 9.7f, 0, 1},
        {AnimateFromBirth, 4, 0.5f, 0, 0},
        {AnimateFromBirth, 4, -3, 0, 0},
        {AnimateFromBirth, 4, 8, 0, 0},
        {AnimateFromBirth, 1, 9.7f, 0, 0},
        {AnimateRandomFrames, 15, 3, 0.99f, 13},
        {AnimateRandomFrames, 1, 3, 0.99f, 0},
        {AnimateCurrentTime, 15, 9.7f, 0.99f, 0},
        {ParticleShapeAnimationType(9), 15, 9.7f, 0.99f, 0},
    };
    for (const Case& c : cases) {
        Scene s;
        s.CustomFrames(c.frames);
        s.generator.shapeAnimation = c.animation;
        s.particle.age = c.age;
        s.particle.variation = c.variation;
        const Plan p = s.PlanFor(ShapeLines);
        EXPECT_EQ(Plan::Custom, p.renderer) << "whatever the particle's shape";
        EXPECT_TRUE(p.needsTrail);
        EXPECT_EQ(c.frame, p.frame) << int(c.animation) << " " << c.frames << " " << c.age;
    }
    Scene s;
    s.CustomFrames(2);
    s.particle.age = 7;
    // The tilt is the age, and its sign follows the birth fraction in hundredths: odd tilts one
    // way, even the other.
    s.particle.birthFraction = 0.25f; // 25: odd
    EXPECT_EQ(7, s.PlanFor(ShapeBlurs).tilt);
    s.particle.birthFraction = 0.5f; // 50: even
    EXPECT_EQ(-7, s.PlanFor(ShapeBlurs).tilt);
    s.particle.size = 0.1f;
    EXPECT_FLOAT_EQ(10, s.PlanFor(ShapeBlurs).width);
    // Narrower than a pixel before the camera's scale, or no number: 1.
    s.particle.size = 0.004f;
    EXPECT_EQ(1, s.PlanFor(ShapeBlurs).width);
    s.particle.size = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(1, s.PlanFor(ShapeBlurs).width);
    // Only the first frame's readiness counts; without it the table is used.
    s.generator.customShapeFrames[0].valid = false;
    // ShapeBlurs has a circle in the table, so a circle here shows that the custom shape was
    // passed over.
    EXPECT_EQ(Plan::Circle, s.PlanFor(ShapeBlurs).renderer);
    s.generator.customShapeFrames[0].valid = true;
    s.generator.customShapeFrameCount = 0;
    EXPECT_EQ(Plan::Circle, s.PlanFor(ShapeBlurs).renderer);
}

TEST(ParticleShapeDraw, VisibilityAndPartialRender) {
    {
        Scene s;
        s.particle.visible = false;
        // A hidden particle is no failure, so Draw returns true and the pass goes on to the next
        // one.
        EXPECT_TRUE(s.particle.Draw(&s.image));
        EXPECT_EQ(0, s.Ink());
    }
    struct Case {
        float z;
        bool drawn;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both bounds belong to the range: -2 and 3 are drawn, a hundredth beyond is not. Skipping
    // still returns true.
    const Case cases[] = {{-2, true}, {3, true}, {0, true}, {-2.01f, false}, {3.01f, false}};
    for (const Case& c : cases) {
        Scene s;
        s.generator.partialRender = true;
        s.generator.partialRenderMinZ = -2;
        s.generator.partialRenderMaxZ = 3;
        s.particle.position.z = c.z;
        s.particle.position.y = 10;
        // A box drawn at the particle's z, whatever the camera makes of it:
        // the camera here takes x and y as they are.
        EXPECT_TRUE(s.particle.Draw(&s.image));
        EXPECT_EQ(c.drawn, s.Ink() > 0) << c.z;
    }
    // A depth that is not a number passes the bounds; its projection then
    // draws nothing.
    Scene s;
    s.generator.partialRender = true;
    s.particle.position.z = nan;
    EXPECT_TRUE(s.particle.Draw(&s.image));
    EXPECT_EQ(0, s.Ink());
}

TEST(ParticleShapeDraw, TrailShapesWithoutATrailStopThePass) {
    for (UInt8 shape : {1, 2, 3, 10, 11}) {
        Scene s;
        AlertCapture alerts;
        s.event.shape = ParticleShapeType(shape);
        EXPECT_FALSE(s.particle.Draw(&s.image)) << int(shape);
        // This stop is not an error: nothing is cancelled and no alert is raised, unlike a
        // renderer that fails.
        EXPECT_FALSE(s.generator.renderCancelled);
        EXPECT_TRUE(alerts.alerts().empty());
        EXPECT_EQ(0, s.Ink());
        s.AddTrail();
        EXPECT_TRUE(s.particle.Draw(&s.image)) << int(shape);
        // With a trail, shape 11 lets the pass continue but has nothing to draw.
        EXPECT_EQ(shape != 11, s.Ink() > 0) << int(shape);
    }
    for (UInt8 shape : {12, 40, 255}) {
        Scene s;
        s.event.shape = ParticleShapeType(shape);
        EXPECT_TRUE(s.particle.Draw(&s.image));
        EXPECT_EQ(0, s.Ink());
    }
    // The custom shape needs the trail too.
    Scene s;
    s.CustomFrames(1);
    EXPECT_FALSE(s.particle.Draw(&s.image));
    EXPECT_EQ(0, s.Ink());
}

TEST(ParticleShapeDraw, EveryRendererDraws) {
    for (UInt8 shape : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) {
        Scene s;
        s.particle.age = 2;
        s.particle.size = 0.3f;
        // Line shapes need the trail to draw at all; the others take it without harm to the result
        // checked here.
        s.AddTrail();
        s.event.shape = ParticleShapeType(shape);
        EXPECT_TRUE(s.particle.Draw(&s.image));
        EXPECT_GT(s.Ink(), 0) << int(shape);
    }
    // A custom 8 x 8 frame drawn 8 wide (size 0.4 of 20) about (10, 10).
    Scene s;
    s.CustomFrames(1);
    s.AddTrail();
    s.particle.size = 0.4f;
    s.event.shape = ShapeLines;
    EXPECT_TRUE(s.particle.Draw(&s.image));
    // At 8 wide the frame is stamped at its own size, covering rows and columns 6 to 13, from 10 -
    // 4. Pixel takes the row first, so (5, 6) lies just above the stamp.
    EXPECT_EQ(64, s.Ink());
    EXPECT_EQ(kFull, s.image.Pixel(6, 6).alpha);
    EXPECT_EQ(0, s.image.Pixel(5, 6).alpha);
}

TEST(ParticleShapeDraw, OddPaddedBottomUpAndOnePixelImages) {
    // Every renderer at a particle across the image's corner: the rows
    // are the same whichever way they are stored, and no pad is touched.
    constexpr SInt32 kW = 7, kH = 5, kStride = 9;
    const EnginePixel pad(EngineChannel(kFull), 1, 2, 3);
    for (int shape = 0; shape <= 11; ++shape) {
        std::vector<EnginePixel> rows[2];
        for (bool bottomUp : {false, true}) {
            Scene s;
            // In this loop 11 stands for the custom shape, drawn with event shape 0, and not for
            // entry 11 of the shape table.
            if (shape == 11)
                s.CustomFrames(1);
            s.AddTrail();
            s.particle.size = 0.6f;
            s.particle.age = 2;
            s.particle.position = Vector3(6, 4, 0);
            s.particle.trail->position = Vector3(2, 1, 0);
            s.event.shape = ParticleShapeType(shape == 11 ? 0 : shape);
            std::vector<EnginePixel> memory(kStride * kH, pad);
            // A negative height marks rows stored bottom up. Pixel hides that order, so both
            // images can be compared row by row, while the pad check walks the raw memory.
            PixWorld image(kW, bottomUp ? -kH : kH, kStride * sizeof(EnginePixel), memory.data());
            image.Fill(EnginePixel(0, 0, 0, 0));
            EXPECT_TRUE(s.particle.Draw(&image)) << shape;
            for (SInt32 y = 0; y < kH; ++y) {
                for (SInt32 x = kW; x < kStride; ++x) {
                    const EnginePixel p = memory[y * kStride + x];
                    EXPECT_TRUE(p.alpha == pad.alpha && p.red == pad.red && p.green == pad.green &&
                                p.blue == pad.blue)
                        << "shape " << shape << " row " << y;
                }
                for (SInt32 x = 0; x < kW; ++x)
                    rows[bottomUp].push_back(image.Pixel(y, x));
            }
        }
        SInt32 ink = 0;
        for (size_t i = 0; i < rows[0].size(); ++i) {
            // Without this count two blank images would pass as equal.
            ink += rows[0][i].alpha != 0;
            EXPECT_EQ(rows[0][i].alpha, rows[1][i].alpha) << "shape " << shape << " pixel " << i;
            EXPECT_EQ(rows[0][i].red, rows[1][i].red) << "shape " << shape << " pixel " << i;
        }
        EXPECT_GT(ink, 0) << shape;
        // A 1 x 1 image takes any shape without a touch outside it.
        Scene s;
        if (shape == 11)
            s.CustomFrames(1);
        s.AddTrail();
        s.particle.size = 3;
        s.particle.position = Vector3(0.5f, 0.5f, 0);
        s.particle.trail->position = Vector3(-3, 2, 0);
        s.event.shape = ParticleShapeType(shape == 11 ? 0 : shape);
        // One pixel and two of padding, with a particle three times the image's size, so a
        // renderer that fails to clip would write into the padding.
        std::vector<EnginePixel> one(3, pad);
        PixWorld image(1, 1, 3 * sizeof(EnginePixel), one.data());
        image.Fill(EnginePixel(0, 0, 0, 0));
        EXPECT_TRUE(s.particle.Draw(&image)) << shape;
        EXPECT_EQ(pad.red, one[1].red) << shape;
        EXPECT_EQ(pad.red, one[2].red) << shape;
    }
}

TEST(ParticleShapeDraw, AFailingRendererCancelsTheRender) {
    Scene s;
    s.CustomFrames(1);
    s.AddTrail();
    s.particle.size = 0.4f;
    // The stamp's tile no longer fits.
    ScopedEnvironment budget("ZKT_PARTICLE_BYTES", "16");
    AlertCapture alerts;
    EXPECT_FALSE(s.particle.Draw(&s.image));
    EXPECT_TRUE(s.generator.renderCancelled);
    // An assert, because the next line reads the first alert and must not run on an empty list.
    ASSERT_EQ(1u, alerts.alerts().size());
    EXPECT_EQ("672", alerts.alerts()[0].text);
    EXPECT_EQ(0, s.Ink());
}

} // namespace
