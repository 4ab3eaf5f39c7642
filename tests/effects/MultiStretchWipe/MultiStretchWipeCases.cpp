// "ZKT Multi Stretch Wipe" through its real plug-in files: the circle of
// "Radius" pulled four ways at its defaults (the ellipse 130 across, taffy
// 1 pulling out along it, taffy 2 pinching the falling diagonal), "Stretch
// Master" 0 giving the circle back, and, by renders that must agree, the
// masters' scaling, the rates' integrals over time (the two taffy rates no
// entry declares among them) and the taffy blocks that leave the shape
// alone.
#include "WipeCases.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace wipecases;

const char* const kEffect = "ZKT MultiStretch Wipe";

const CaseMaker Case{kEffect, {"Radius=25"}};

bool InCircle(double dx, double dy) {
    return std::hypot(dx, dy) < 4;
}

const EffectCase kCases[] = {
    // Angles written at the defaults: -180 for the ellipse and taffy 1,
    // -225 for taffy 2 (stretch -60); taffy 3 has no stretch.
    Case("DefaultsPullFourWays", {}, Split([](double dx, double dy) {
             const double p = Direction(dx, dy);
             const double r =
                 4 * Ellipse(1.3, -180, p) * Taffy(0.25, -180, 1, p) * Taffy(-0.6, -225, 1, p);
             return std::hypot(dx, dy) < r;
         })),
    Case("StretchMasterZeroIsACircle", {"Stretch Master=0", "Taffy Stretch 3=80"}, Split(InCircle)),
    Case("AutoAtTheStartKeepsTheSource", {"Animation=Auto"},
         Split([](double, double) { return true; }), 0, 4),
    Case("AutoPastTheEndShowsTheBackground", {"Animation=Auto"},
         Split([](double, double) { return false; }), 5, 4),
};

ZKT_EFFECT_CASES(MultiStretchWipe, kCases);

std::vector<std::string> Soft(std::vector<std::string> settings) {
    settings.insert(settings.begin(), {"Softness=10", "Radius=30"});
    return settings;
}

const EffectCase kReferences[] = {
    // The ellipse scales about 100, the taffies about 0: "Stretch Master"
    // 200 turns 130 into 160 and 80 into 60, 25 into 50 and -60 into -120.
    Varied(kEffect, "StretchMasterScalesEveryStretch", Soft({"Stretch Master=200"}),
           {{Soft({"Ellipse Stretch=160", "Taffy Stretch 1=50", "Taffy Stretch 2=-120"})},
            {Soft({}), 0, true}}),
    Varied(kEffect, "StretchMasterScalesAStretchBelowACircle",
           Soft({"Stretch Master=200", "Ellipse Stretch=80"}),
           {{Soft({"Ellipse Stretch=60", "Taffy Stretch 1=50", "Taffy Stretch 2=-120"})}}),
    Varied(kEffect, "AnEllipseOfHundredStaysForAnyMaster",
           Soft({"Stretch Master=300", "Ellipse Stretch=100"}),
           {{Soft({"Ellipse Stretch=100", "Taffy Stretch 1=75", "Taffy Stretch 2=-180"})}}),
    // "Master Rot. Rate" 45 at 2 s (frame 60) turns all four by 90: the
    // ellipse's -270, as "Master Rotation" 180 at rest.
    Varied(kEffect, "MasterRateTurnsAllFour", Soft({"Master Rot. Rate=45"}),
           {{Soft({"Master Rotation=180"}), 0}, {Soft({}), 0, true}}, 60),
    Varied(kEffect, "EllipseRateTurnsTheEllipse", Soft({"Ellipse Rot. Rate=-45"}),
           {{Soft({"Ellipse Angle=0"}), 0}, {Soft({}), 0, true}}, 60),
    // The taffy rates of blocks 2 and 3 are answered from block 1's entry
    // and integrate as it does.
    Varied(kEffect, "TaffyTwoRateTurnsItsBlock", Soft({"Taffy 2 Rot. Rate=45"}),
           {{Soft({"Taffy 2 Angle=225"}), 0}, {Soft({}), 0, true}}, 60),
    Varied(kEffect, "TaffyThreeRateTurnsItsBlock",
           Soft({"Taffy Stretch 3=50", "Taffy 3 Rot. Rate=-30"}),
           {{Soft({"Taffy Stretch 3=50", "Taffy 3 Angle=120"}), 0}}, 60),
    Varied(kEffect, "TaffyOneRateTurnsItsBlock", Soft({"Taffy 1 Rot. Rate=30"}),
           {{Soft({"Taffy 1 Angle=150"}), 0}}, 60),
    // "Taffiness" 0 leaves every taffy block without effect; so does a
    // stretch of 0, whatever its angle.
    Varied(kEffect, "TaffinessZeroLeavesTheEllipse", Soft({"Taffiness=0"}),
           {{Soft({"Taffy Stretch 1=0", "Taffy Stretch 2=0"})}, {Soft({}), 0, true}}),
    Varied(kEffect, "TaffyThreeWaitsForItsStretch", Soft({"Taffy 3 Angle=10"}),
           {{Soft({})}, {Soft({"Taffy 3 Angle=10", "Taffy Stretch 3=80"}), 0, true}}),
};

ZKT_EFFECT_CASES(MultiStretchWipeReferences, kReferences);

} // namespace
