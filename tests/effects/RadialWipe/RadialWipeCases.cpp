// "ZKT Radial Wipe" through its real plug-in files: the circle of "Radius"
// (percent of the width: 25 is 4 pixels), the ellipse of "Stretch" along
// "Stretch Angle" and its turn at "Rotation Rate" over time, "Invert Wipe",
// "Mix w Original", the animated completion at the clip's ends, and what
// "Scale Others to Radius", the radial patterns and the influence change.
#include "WipeCases.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace wipecases;

const char* const kEffect = "ZKT Radial Wipe";

const CaseMaker Case{kEffect, {}};

// Inside the ellipse of radius 4, stretched by s along the key frame angle.
Model Stretched(double s, double angle) {
    return Split([s, angle](double dx, double dy) {
        return std::hypot(dx, dy) < 4 * Ellipse(s, angle, Direction(dx, dy));
    });
}

const EffectCase kCases[] = {
    Case("RadiusIsAPercentOfTheWidth", {"Radius=25"},
         Split([](double dx, double dy) { return std::hypot(dx, dy) < 4; })),
    // The default "Stretch Angle" 90 writes -180: the ellipse lies across.
    Case("StretchLiesAlongTheDefaultAngle", {"Radius=25", "Stretch=200"}, Stretched(2, -180)),
    // 0 writes -90: it stands up; 45 leans to the upper right.
    Case("StretchAngleZeroStandsItUp", {"Radius=25", "Stretch=200", "Stretch Angle=0"},
         Stretched(2, -90)),
    Case("StretchAngleLeansIt", {"Radius=25", "Stretch=200", "Stretch Angle=45"},
         Stretched(2, -135)),
    Case("StretchBelowOneSqueezes", {"Radius=25", "Stretch=50"}, Stretched(0.5, -180)),
    // "Rotation Rate" -90 for one second (frame 30) writes -90.
    Case("NegativeRateTurnsBack", {"Radius=25", "Stretch=200", "Rotation Rate=-90"},
         Stretched(2, -90), 30),
    Case("HundredStaysRoundWhateverTheAngle", {"Radius=25", "Stretch Angle=37", "Rotation Rate=50"},
         Split([](double dx, double dy) { return std::hypot(dx, dy) < 4; }), 10),
    Case("InvertWipeSwapsTheSides", {"Radius=25", "Invert Wipe=On"},
         Split([](double dx, double dy) { return std::hypot(dx, dy) > 4; })),
    Case("MixFullGivesTheSource", {"Radius=25", "Mix w Original=100"},
         Split([](double, double) { return true; })),
    // "Auto" over a clip of 4 frames: all source at its start, all
    // background past its end.
    Case("AutoAtTheStartKeepsTheSource", {"Animation=Auto"},
         Split([](double, double) { return true; }), 0, 4),
    Case("AutoPastTheEndShowsTheBackground", {"Animation=Auto"},
         Split([](double, double) { return false; }), 5, 4),
};

ZKT_EFFECT_CASES(RadialWipe, kCases);

const std::vector<std::string> kEllipse = {"Softness=20", "Radius=25", "Stretch=200"};
const std::vector<std::string> kSoft = {"Softness=20", "Radius=60"};

const EffectCase kReferences[] = {
    // "Stretch Angle" 30 with "Rotation Rate" 45 at 2 s (frame 60) writes
    // -210, as "Stretch Angle" 120 does at rest.
    Varied(kEffect, "RateAddsItsIntegral", Plus(kEllipse, {"Stretch Angle=30", "Rotation Rate=45"}),
           {{Plus(kEllipse, {"Stretch Angle=120"}), 0},
            {Plus(kEllipse, {"Stretch Angle=30"}), 0, true}},
           60),
    // Only the manual radius scales the softness.
    Varied(kEffect, "ScaleOthersToRadiusIsIgnoredByPctDone",
           Plus(kSoft, {"Animation=Pct. Done", "Percent Done=40", "Scale Others to Radius=On"}),
           {{Plus(kSoft, {"Animation=Pct. Done", "Percent Done=40"})}}),
    Varied(kEffect, "ScaleOthersToRadiusIsIgnoredByAuto",
           Plus(kSoft, {"Animation=Auto", "Scale Others to Radius=On"}),
           {{Plus(kSoft, {"Animation=Auto"}), 2}}, 2),
    Varied(kEffect, "ScaleOthersToRadiusScalesTheManualSoftness",
           Plus(kSoft, {"Scale Others to Radius=On"}), {{kSoft, 0, true}}),
    // The radial presets: "Off" writes no pattern, a wave bends the edge.
    Varied(
        kEffect, "PatternOffIgnoresItsSliders", kEllipse,
        {{Plus(kEllipse, {"Pattern Amount=80", "Pattern Variation=60", "Pattern Rotation=40"})}}),
    Varied(kEffect, "SinePatternBendsTheEdge", Plus(kEllipse, {"Pattern=Sine 2"}),
           {{kEllipse, 0, true}}),
    // Without a layer the influence reads the source. The edge is wide, so
    // that the depths' influence maps, a step apart, move it little.
    Varied(kEffect, "InfluenceWithoutLayerReadsTheSource",
           {"Softness=80", "Radius=25", "Influence=On", "Influence Intensity=40"},
           {{{"Softness=80", "Radius=25"}, 0, true}}),
};

ZKT_EFFECT_CASES(RadialWipeReferences, kReferences);

} // namespace
