// Jitter's supervision as the user changes its popups and checkboxes: the
// dependent rows named for what they do, or greyed out as "Unused".
#include "HostProgram.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Settings are changed by name on a hosted instance, and the dependent rows are then checked by
// host index, either for a new name or for kOff. Settings pile up within a test, so a check
// depends on the Set calls before it. The last test reads the host program's printed parameter
// list instead, where wrapper and missing-suite options apply to a whole run.
struct Supervised : SupervisedEffect {
    Supervised() : SupervisedEffect("ZKT Jitter") {}
};

// Row 5 depends on both popups: the curve view at Render is not enough while the time view still
// covers the full effect.
TEST(JitterSupervision, CurveViewAndTimeView) {
    Supervised e;
    e.Set("Curve View=Off");
    e.Expect(4, kOff);
    e.Expect(5, kOff);
    e.Set("Curve View=Curves: Render");
    e.Expect(4, "Time View");
    e.Expect(5, kOff); // "Full Effect"
    e.Set("Time View=2 Seconds");
    e.Expect(5, "Scroll Curves");
}

TEST(JitterSupervision, JitterGroupsFollowShapeAndDestinations) {
    Supervised e;
    // Every shape starts "Off": the ten rows of each group are unused.
    e.Set("Opacity=90");
    // The bases lie 13 rows apart, so b + 2 to b + 11 gives 30 to 39, 43 to 52 and 56 to 65. The
    // opacity change has no bearing on these rows; it only gives the supervision a change to react
    // to.
    for (int b : {28, 41, 54})
        for (int row = 2; row <= 11; ++row)
            e.Expect(b + row, kOff);
    e.Set("Shape Jitter 2=Sine");
    e.Expect(43, "Jitter 2 Master");
    e.Expect(44, "Jitter 2 Frequency");
    e.Expect(45, kOff);
    e.Expect(46, "Jitter 2 Offset");
    e.Expect(47, "Jitter 2 Destination 1");
    e.Expect(49, "Jitter 2 Destination 2");
    e.Expect(51, "Jitter 2 Destination 3");
    // An amount sits directly below its destination and follows that one alone, so Destination 2
    // below wakes row 50 and leaves 48 greyed.
    for (int row : {48, 50, 52})
        e.Expect(row, kOff); // destinations "Off"
    e.Set("Destination 2 Jitter 2=Scale");
    e.Expect(50, "Jitter 2 Amount 2");
    e.Expect(48, kOff);
    // Group 1 is still off.
    e.Expect(30, kOff);

    // Row 31 serves every noise shape under a name that depends on the shape, and row 32 holds the
    // seed, which the sine above leaves unused.
    const struct {
        const char* shape;
        const char* timing;
    } noise[] = {{"Noise Jumps", "Jitter 1 Separation"},
                 {"Random Walk", "Jitter 1 Separation"},
                 {"Smooth Noise", "Jitter 1 Smoothness"},
                 {"Smooth Walk", "Jitter 1 Smoothness"}};
    for (const auto& n : noise) {
        SCOPED_TRACE(n.shape);
        e.Set(std::string("Shape Jitter 1=") + n.shape);
        e.Expect(31, n.timing);
        e.Expect(32, "Jitter 1 Random Seed");
        e.Expect(33, "Jitter 1 Offset");
    }
    e.Set("Shape Jitter 1=Constant");
    e.Expect(30, "Jitter 1 Master");
    // A constant has no timing, seed or offset. Rows 35, 37 and 39 are amounts, greyed because
    // group 1's destinations are still "Off".
    for (int row : {31, 32, 33, 35, 37, 39})
        e.Expect(row, kOff);
    e.Expect(34, "Jitter 1 Destination 1");
    e.Set("Shape Jitter 1=Off");
    for (int row = 30; row <= 39; ++row)
        e.Expect(row, kOff);
    e.Expect(28, "Shape Jitter 1");
}

TEST(JitterSupervision, MotionBlurRows) {
    Supervised e;
    e.Set("Motion Blur On=1");
    e.Expect(24, "Motion Blur Smoothness");
    e.Expect(25, "Shutter Angle");
    e.Expect(26, "Adaptive Motion Blur");
    e.Set("Motion Blur On=0");
    for (int row : {24, 25, 26})
        e.Expect(row, kOff);
}

TEST(JitterSupervision, InsertNamesFollowTheEffect) {
    struct Case {
        const char* effect;
        const char *amount, *parameter, *colour; // kOff: greyed out
    };
    const Case cases[] = {
        {"Off", kOff, kOff, kOff},
        {"Bright-Contrast", "Insert 3 Brightness", "Insert 3 Contrast", kOff},
        {"Hue-Sat", "Insert 3 Hue", "Insert 3 Saturation ", kOff},
        {"Black & White", "Insert 3 Tint", kOff, kOff},
        {"Colorize", "Insert 3 Tint", kOff, "Insert 3 Color"},
        {"Blur", "Insert 3 Blur", "Insert 3 Aspect", kOff},
        {"Choke", "Insert 3 Choke", kOff, kOff},
        {"Radial Wipe", "Insert 3 Radius", "Insert 3 Softness", kOff},
        {"Key Out Light", "Insert 3 Threshold", "Insert 3 Softness", kOff},
        {"Key In Color", "Insert 3 Similarity", "Insert 3 Softness", "Insert 3 Color"},
    };
    // One instance runs through the whole table, so names left by the previous effect must go too:
    // "Colorize" names row 83 and "Blur" has to grey it again.
    Supervised e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect);
        e.Set(std::string("Effect Insert 3=") + c.effect);
        e.Expect(81, c.amount);
        e.Expect(82, c.parameter);
        e.Expect(83, c.colour);
        e.Expect(69, kOff); // insert 1 stays off
    }
}

// The wrappers that supervise nothing, and a host without the suite, leave
// the names of the control set-up.
TEST(JitterSupervision, NothingChangesUnderOtherHostsOrWithoutTheSuite) {
    for (const char* options : {"--wrapper fcp", "--wrapper avx", "--without-suite basic",
                                "--without-suite param-utils"}) {
        SCOPED_TRACE(options);
        // With supervision running, these two settings would grey row 4 and rename row 69, so
        // finding both set-up names shows that nothing was touched.
        const std::string text =
            HostProgramOutput(options, "params 'ZKT Jitter' --set 'Curve View=Off' --set "
                                       "'Effect Insert 1=Hue-Sat'");
        EXPECT_NE(std::string::npos, text.find("4. Time View:")) << text;
        EXPECT_NE(std::string::npos, text.find("69. Amount Insert 1:")) << text;
        EXPECT_EQ(std::string::npos, text.find("Unused")) << text;
    }
    // The counter-check: without those options the same curve setting does grey row 4, so the
    // searches above look for text that can really appear.
    const std::string plain = HostProgramOutput("", "params 'ZKT Jitter' --set 'Curve View=Off'");
    EXPECT_NE(std::string::npos, plain.find("4. Unused:")) << plain;
}

} // namespace
