// The particle system's set-up values that need no host: the history
// window of the time model, the host-time guard, the camera values and the
// references shown at each quality.
#include "ParticleSystemState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace zkt;
using namespace zkt::AEParticleSystemsFilterNS;

namespace {

// Checks the functions that turn control values into set-up values, without rendering a frame.
// Each test starts from default controls, changes a few fields, calls one Make function and
// compares the result with numbers worked out by hand. The window tests go through a history
// window and its step-to-frame methods, so a wrong first or end step also shows as a wrong
// keyframe. No state is shared between tests, but some change one set of controls several times,
// so the order of statements within them matters. The map test has its own table for each pixel
// depth.
struct WindowCase {
    const char* name;
    TimeControls controls;
    // L is the life in steps, N the step count, and A up to but not including B the steps that
    // generate particles. Step 0 lies L frames before the current one, so frame 40 with L = 30
    // puts it at frame 10.
    SInt64 L, N, A, B, step0Frame;
    bool empty;
    // Keyframe frames of the first and the last step, the centre's frame
    // (-1: the centre is the current value).
    SInt64 firstKeyframe, lastKeyframe, centerFrame;
};

// With the default time step, 100 ticks make one frame, so At(40) is read as frame 40.
TimeControls At(SInt32 frame) {
    TimeControls c;
    c.tickCount = frame * 100;
    return c;
}
// Takes the controls by value, so a row can alter a temporary from At in place. The plain function
// pointer accepts only lambdas without captures.
TimeControls With(TimeControls c, void (*change)(TimeControls&)) {
    change(c);
    return c;
}

TEST(ParticleSystemWindow, CasesOfTheTimeModel) {
    // A and B cut the steps to the frames between start and time limit. At frame 15 with limit 10,
    // step 0 is frame -15, so step 16 is frame 1, step 25 is frame 10 and B is 26. A limit of 10.5
    // still lets frame 11 in.
    const WindowCase cases[] = {
        {"defaults at 40", At(40), 30, 31, 0, 31, 10, false, 10, 40, 40},
        {"defaults at 10: steps 0 to 20 make nothing", At(10), 30, 31, 21, 31, -20, false, 1, 10,
         10},
        {"defaults at 0: empty", At(0), 30, 1, 0, 1, -30, true, -30, -30, -1},
        {"start 20 at 10: empty", With(At(10), [](TimeControls& c) { c.startOnFrame = 20; }), 30, 1,
         0, 1, -20, true, -20, -20, -1},
        {"time limit 10 at 15", With(At(15), [](TimeControls& c) { c.timeLimit = 10; }), 30, 31, 16,
         26, -15, false, 1, 10, 15},
        {"time limit 10 at 40", With(At(40), [](TimeControls& c) { c.timeLimit = 10; }), 30, 31, 0,
         1, 10, false, 10, 10, 40},
        {"time limit 10 at 41: empty", With(At(41), [](TimeControls& c) { c.timeLimit = 10; }), 30,
         1, 0, 1, 11, true, 11, 11, -1},
        {"time limit 10.5 at 12", With(At(12), [](TimeControls& c) { c.timeLimit = 10.5f; }), 30,
         31, 19, 30, -18, false, 1, 11, 12},
        {"time scale 50", With(At(100), [](TimeControls& c) { c.timeScale = 50; }), 60, 61, 0, 61,
         40, false, 40, 100, 100},
        {"time scale 50 with fields",
         With(At(200),
              [](TimeControls& c) {
                  // Half speed doubles the steps and field rendering doubles them again: 30 / 0.25
                  // = 120, which puts step 0 at frame 200 - 120 = 80.
                  c.timeScale = 50;
                  c.fieldRendering = true;
              }),
         120, 121, 0, 121, 80, false, 80, 200, 200},
        {"life span 0", With(At(40), [](TimeControls& c) { c.lifeSpan = 0; }), 0, 1, 0, 1, 40,
         false, 40, 40, 40},
        {"reverse at 0 in 100 frames",
         With(At(0),
              [](TimeControls& c) {
                  c.reverseTime = true;
                  c.totalTime = 10000;
              }),
         30, 31, 0, 31, -30, false, -30, 0, 0},
        {"reverse at 99 in 100 frames, following the start frame",
         With(At(99),
              [](TimeControls& c) {
                  // 10000 ticks are 100 frames, so reversed frame 99 counts as frame 1. Only step
                  // 30 reaches the start, hence A = 30, and it reads keyframe 1 - 1 = 0. The step
                  // 0 frame still counts in unreversed time: 99 - 30 = 69.
                  c.reverseTime = true;
                  c.totalTime = 10000;
                  c.absoluteTime = false;
              }),
         30, 31, 30, 31, 69, false, 0, 0, 0},
        {"locked at 50, following the start frame",
         With(At(70),
              [](TimeControls& c) {
                  // Locking keeps the whole history although step 0, at frame 40, lies before the
                  // start frame. The keyframes are shifted so that the last step reads the start
                  // frame: 20 to 50 instead of 40 to 70.
                  c.lockToStartFrame = true;
                  c.startOnFrame = 50;
                  c.absoluteTime = false;
              }),
         30, 31, 0, 31, 40, false, 20, 50, 50},
        {"locked at 50, absolute time",
         With(At(70),
              [](TimeControls& c) {
                  c.lockToStartFrame = true;
                  c.startOnFrame = 50;
              }),
         30, 31, 0, 31, 40, false, 40, 70, -1},
        {"following the start frame at 40",
         With(At(40), [](TimeControls& c) { c.absoluteTime = false; }), 30, 31, 0, 31, 10, false, 9,
         39, 39},
        {"time step 0 counts as 1",
         With(At(0),
              [](TimeControls& c) {
                  // A zero step must not become a divisor; counted as 1, 40 ticks are frame 40.
                  c.timeStep = 0;
                  c.tickCount = 40;
              }),
         30, 31, 0, 31, 10, false, 10, 40, 40},
        {"life span 30000 at time scale 0",
         With(At(10),
              [](TimeControls& c) {
                  // Time scale 0 is raised to a step scale of 0.0001. The nearest float is
                  // slightly smaller, so 30000 divided by it gives 300000007 steps, not 300000000.
                  // The first generated step is L - 9, which is frame 1.
                  c.lifeSpan = 30000;
                  c.timeScale = 0;
              }),
         300000007, 300000008, 300000007 - 9, 300000008, 10 - 300000007, false, 1, 10, 10},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryWindow w = MakeHistoryWindow(c.controls);
        EXPECT_EQ(c.L, w.lifeSteps);
        EXPECT_EQ(c.N, w.stepCount);
        EXPECT_EQ(c.A, w.firstStep);
        EXPECT_EQ(c.B, w.endStep);
        EXPECT_EQ(c.step0Frame, w.step0Frame);
        EXPECT_EQ(c.empty, w.emptyHistory);
        EXPECT_EQ(c.firstKeyframe, w.KeyframeFrame(w.firstStep));
        // The end step is exclusive, so the last generated step is the one before it.
        EXPECT_EQ(c.lastKeyframe, w.KeyframeFrame(w.endStep - 1));
        // The centre's frame is asked for only when the centre is not the current value; no row
        // expects a real centre frame of -1.
        EXPECT_EQ(c.centerFrame, w.CenterAtCurrentTime() ? -1 : w.CenterFrame());
    }
}

// The event's frame counts from the first generated step's frame, also
// in an empty history, where it keeps the value before the reset.
TEST(ParticleSystemWindow, EventFramesAndScales) {
    const HistoryWindow later = MakeHistoryWindow(At(10));
    EXPECT_EQ(1, later.EventFrame(later.firstStep));
    EXPECT_EQ(10, later.EventFrame(later.endStep - 1));
    // Copy frames count from step 0 even where that step generates nothing: 10 - 30 = -20.
    EXPECT_EQ(-20, later.CopyFrame(0));
    const HistoryWindow empty = MakeHistoryWindow(At(0));
    EXPECT_EQ(1, empty.firstStepFrame);
    EXPECT_EQ(1, empty.EventFrame(0));

    TimeControls slow = At(40);
    slow.timeScale = 0;
    EXPECT_FLOAT_EQ(0.0001f, MakeHistoryWindow(slow).stepTimeScale);
    TimeControls delayed = At(40);
    delayed.delay = 25;
    // The delay is a percentage taken off the whole: 1 - 25 / 100.
    EXPECT_FLOAT_EQ(0.75f, MakeHistoryWindow(delayed).delayFactor);
}

// A generated step's read or copy frame, or the centre's, whose host time
// leaves 32 bits does not fit; only animated layers are copied.
TEST(ParticleSystemWindow, HostTimesOf32Bits) {
    TimeControls longLife = At(10);
    longLife.lifeSpan = 30000;
    longLife.timeScale = 0;
    // The life is 300000007 steps, but only those at frames 1 to 10 are generated, so the early
    // steps do not count against the range.
    EXPECT_TRUE(MakeHistoryWindow(longLife).HostTimesFit(true));
    longLife.tickCount = 0; // empty: its one step reads at c - L
    EXPECT_FALSE(MakeHistoryWindow(longLife).HostTimesFit(false));

    TimeControls late = At(0);
    // Frame 21474836 at 100 ticks each, 47 ticks below the largest 32-bit value. With life span 0
    // the single step is the current frame.
    late.tickCount = 2147483600;
    late.lifeSpan = 0;
    EXPECT_TRUE(MakeHistoryWindow(late).HostTimesFit(true));
    late.absoluteTime = false;
    late.startOnFrame = -10000; // reads 10000 frames after the current one
    EXPECT_FALSE(MakeHistoryWindow(late).HostTimesFit(false));

    // Locked: the reads run to the start frame, the copies end at the
    // current frame, here far before 0.
    TimeControls copies = At(0);
    copies.lifeSpan = 30000;
    copies.timeScale = 0.15f;
    copies.absoluteTime = false;
    copies.lockToStartFrame = true;
    copies.startOnFrame = 16000000;
    // Current frame -6000000 with about 20000000 steps of life. The reads run from about frame
    // -4000000 to 16000000, at most 1600000000 ticks, and fit. The copies begin near frame
    // -26000000, about -2600000000 ticks, and do not.
    copies.tickCount = -600000000;
    const HistoryWindow w = MakeHistoryWindow(copies);
    // An empty history has just one step to check, so the two results below would no longer tell
    // reads from copies.
    ASSERT_FALSE(w.emptyHistory);
    EXPECT_TRUE(w.HostTimesFit(false));
    EXPECT_FALSE(w.HostTimesFit(true));
}

TEST(ParticleSystemCamera, Values) {
    // The units are a tenth of the width, a tenth of the height and a third of the width.
    const float ux = 72, uy = 48.6f, uz = 240; // a 720 x 486 frame
    CameraControls defaults;
    const CameraValues d = MakeCameraValues(defaults, 720, ux, uy, uz);
    EXPECT_FLOAT_EQ(1, d.angleSubtletyFactor);
    EXPECT_FLOAT_EQ(66666.664f + 4000, d.defaultCameraDistance);
    EXPECT_FLOAT_EQ(4000, d.defaultZoomOffset);
    EXPECT_FLOAT_EQ(1, d.pivot);
    EXPECT_FALSE(d.zeroFieldOfView);

    CameraControls subtle;
    subtle.angleSubtlety = 100;
    subtle.tumble = 90;
    subtle.spin = -180;
    const CameraValues s = MakeCameraValues(subtle, 720, ux, uy, uz);
    // Full subtlety leaves a thousandth of each turn rather than zero; the angles are also
    // converted from degrees to radians.
    EXPECT_FLOAT_EQ(0.001f, s.angleSubtletyFactor);
    EXPECT_FLOAT_EQ(float(M_PI / 2 * 0.001), s.cameraTumble);
    EXPECT_FLOAT_EQ(float(-M_PI * 0.001), s.cameraSpin);

    CameraControls none;
    none.fieldOfView = 0;
    const CameraValues z = MakeCameraValues(none, 720, ux, uy, uz);
    EXPECT_TRUE(z.zeroFieldOfView);
    // The offset is 6 percent of D, as 4000 is of 66666.664 in the defaults: 240000 x 0.06 =
    // 14400. The camera distance is their sum, 254400.
    EXPECT_FLOAT_EQ(14400, z.zoomOffset); // D = 720 x 1000 / 3
    EXPECT_FLOAT_EQ(254400, z.cameraDistance);
    CameraControls wide;
    wide.fieldOfView = 180;
    EXPECT_FLOAT_EQ(0, MakeCameraValues(wide, 720, ux, uy, uz).cameraDistance);

    // Translation before the turns moves the producer by fractions of the
    // frame, after them the camera by pixels.
    CameraControls moved;
    moved.translateX = 100;
    moved.translateY = 10;
    moved.translateZ = 2;
    const CameraValues before = MakeCameraValues(moved, 720, ux, uy, uz);
    // X changes sign here and Y does not: 100 becomes -1 and 10 becomes 0.1.
    EXPECT_FLOAT_EQ(-1, before.preRotationOffset.x);
    EXPECT_FLOAT_EQ(0.1f, before.preRotationOffset.y);
    EXPECT_FLOAT_EQ(2, before.preRotationOffset.z);
    EXPECT_EQ(0, before.postRotationTranslation.x);
    moved.afterCameraRotate = true;
    const CameraValues after = MakeCameraValues(moved, 720, ux, uy, uz);
    // Each amount is multiplied by its unit, with Y and Z negated: 100 x 72, -10 x 48.6 and -2 x
    // 240.
    EXPECT_FLOAT_EQ(7200, after.postRotationTranslation.x);
    EXPECT_FLOAT_EQ(-486, after.postRotationTranslation.y);
    EXPECT_FLOAT_EQ(-480, after.postRotationTranslation.z);
    EXPECT_EQ(0, after.preRotationOffset.x);

    // "Camera View" off is the camera of the defaults, whatever the group
    // says; the offset goes too, but the pivot and positioning stay.
    CameraControls off = moved;
    // The copied translation has to take the path before the turns, which gave -1 and 2 above;
    // otherwise the zero offsets expected below would prove nothing.
    off.afterCameraRotate = false;
    off.cameraView = false;
    off.tumble = 45;
    off.fieldOfView = 10;
    off.zoom = 300;
    off.pivotChoice = 1;
    off.ignoreCamera = true;
    const CameraValues o = MakeCameraValues(off, 720, ux, uy, uz);
    EXPECT_EQ(0, o.cameraTumble);
    EXPECT_NEAR(d.cameraDistance, o.cameraDistance, 0.01);
    EXPECT_NEAR(d.zoomOffset, o.zoomOffset, 0.01);
    EXPECT_EQ(0, o.preRotationOffset.x);
    EXPECT_EQ(0, o.preRotationOffset.z);
    EXPECT_EQ(0, o.pivot);
    EXPECT_EQ(PointCameraThroughCamera, o.pointPositioning);
}

TEST(ParticleSystemReferences, ByQuality) {
    // "fa": floor, attractors shown; rows q 0 to 6.
    const char* const draft[] = {"--", "fa", "f-", "-a", "fa", "f-", "-a"};
    // Rows 1 to 3 show their references in draft only, rows 4 to 6 at both qualities, and row 0
    // never.
    const char* const high[] = {"--", "--", "--", "--", "fa", "f-", "-a"};
    for (SInt32 q = 0; q < 7; ++q)
        for (RenderQuality quality : {1, 2}) {
            const ReferenceDisplay r = MakeReferenceDisplay(q, quality);
            const std::string shown = std::string(r.floor ? "f" : "-") + (r.attractors ? "a" : "-");
            EXPECT_EQ(quality == 2 ? high[q] : draft[q], shown) << q << " at " << quality;
        }
}

} // namespace

namespace {

// The interaction copies take the chosen channel, the boundary copies the
// luma whatever the choice; a world without pixels stays empty.
TEST(ParticleSystemMaps, ChannelsOfTheCopies) {
    struct Case {
        SInt32 choice;
        EnginePixel in;
        SInt64 interactionAlpha, boundaryAlpha;
    };
#if ZKT_IS_16BIT
    // Expected luma matches weights of 77, 150 and 29 over 256, rounded down: (77 x 1000 + 150 x
    // 2000 + 29 x 3000) / 256 = 1812. Choices 1, 6 and 7 invert against 0x8000, so 200 becomes
    // 32568 and a zero channel becomes full.
    const Case cases[] = {
        {3, EnginePixel(0, 100, 200, 300), 200, 181},
        {6, EnginePixel(0, 100, 200, 300), 32568, 181},
        {0, EnginePixel(0, 1000, 2000, 3000), 1812, 1812},
        {1, EnginePixel(0, 1000, 2000, 3000), 30956, 1812},
        {1, EnginePixel(0, 0x8000, 0x8000, 0x8000), 0, 0x8000},
        {7, EnginePixel(0, 0x8000, 0, 0), 0x8000, 9856},
    };
#else
    // Inversion is against 255 at this depth: choice 5 turns 100 into 155, while the boundary
    // keeps the luma, 77 x 100 / 256 = 30.
    const Case cases[] = {
        {0, EnginePixel(0, 255, 255, 255), 255, 255},
        {5, EnginePixel(0, 100, 0, 0), 155, 30},
        {5, EnginePixel(0, 200, 0, 0), 55, 60},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        PixWorld interaction[3], boundary[2];
        // One world in each array gets pixels; the others stay unsized to show that empty entries
        // are passed over.
        for (PixWorld* w : {&interaction[1], &boundary[0]}) {
            ASSERT_TRUE(w->Size(ShortRect(2, 1)));
            w->Fill(c.in);
        }
        MakeLayerMaps(interaction, 3, c.choice, boundary, 2);
        EXPECT_EQ(c.interactionAlpha, SInt64(interaction[1].Pixel(0, 1).alpha));
        EXPECT_EQ(c.boundaryAlpha, SInt64(boundary[0].Pixel(0, 0).alpha));
        // The result goes into alpha alone, so the colour channels must come through unchanged.
        EXPECT_EQ(SInt64(c.in.blue), SInt64(interaction[1].Pixel(0, 0).blue));
        EXPECT_FALSE(interaction[0].Valid() || interaction[2].Valid() || boundary[1].Valid());
    }
}

} // namespace
