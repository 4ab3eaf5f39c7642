// "ZKT Rectangular Wipe" through its real plug-in files. "Width" 50 is a
// half width of 4 pixels along the rotation; "Scale Aspect to Image", on by
// default, gives the rectangle the frame's 4:3. "Rotation" 90 (the default)
// and 0 plus 45 a second for 2 s lay it across, 0 stands it up.
// "Semi-Elliptical" hands the shape to the radial renderer's square
// measure, whose half width is bent per direction by the aspect.
#include "WipeCases.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace wipecases;

const char* const kEffect = "ZKT Rectangular Wipe";

const CaseMaker Case{kEffect, {"Width=50"}};

Model Box(double along, double across) {
    return Split([along, across](double dx, double dy) {
        return std::fabs(dx) < along && std::fabs(dy) < across;
    });
}

// The square measure inside the radius 4 stretched by s along the angle.
Model SemiElliptical(double s, double angle) {
    return Split([s, angle](double dx, double dy) {
        return std::max(std::fabs(dx), std::fabs(dy)) < 4 * Ellipse(s, angle, Direction(dx, dy));
    });
}

const EffectCase kCases[] = {
    Case("DefaultsFollowTheImage", {}, Box(4, 3)),
    Case("ScaleAspectOffIsSquare", {"Scale Aspect to Image=Off"}, Box(4, 4)),
    Case("AspectStretchesAlong", {"Scale Aspect to Image=Off", "Aspect=150"}, Box(6, 4)),
    Case("RotationZeroStandsItUp", {"Rotation=0"}, Box(3, 4)),
    Case("RateTurnsItOverTime", {"Rotation=0", "Rotation Rate=45"}, Box(4, 3), 60),
    Case("SemiEllipticalBendsTheSides", {"Distortion=Semi-Elliptical"},
         SemiElliptical(16.0 / 12.0, -180)),
    Case("SemiEllipticalTurnsWithTheRotation", {"Distortion=Semi-Elliptical", "Rotation=0"},
         SemiElliptical(16.0 / 12.0, -90)),
    // Unstretched, the square measure halves the width as the rectangle does.
    Case("SemiEllipticalWithoutAspectIsSquare",
         {"Distortion=Semi-Elliptical", "Scale Aspect to Image=Off"}, Box(4, 4)),
    Case("AutoAtTheStartKeepsTheSource", {"Animation=Auto"},
         Split([](double, double) { return true; }), 0, 4),
    Case("AutoPastTheEndShowsTheBackground", {"Animation=Auto", "Distortion=Semi-Elliptical"},
         Split([](double, double) { return false; }), 5, 4),
};

ZKT_EFFECT_CASES(RectangularWipe, kCases);

const std::vector<std::string> kSoft = {"Softness=20", "Width=50"};

const EffectCase kReferences[] = {
    // Soft edges of both renderers, at both depths.
    Varied(kEffect, "SoftSemiEllipticalDiffers",
           {"Softness=20", "Width=50", "Distortion=Semi-Elliptical"}, {{kSoft, 0, true}}),
};

ZKT_EFFECT_CASES(RectangularWipeReferences, kReferences);

} // namespace
