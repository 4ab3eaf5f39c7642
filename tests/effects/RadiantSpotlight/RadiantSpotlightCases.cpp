// Rays Radiant Spotlight through its real plug-in files: the spot's views,
// the ray centre on the line from the spot's source to its target, the spot
// as the rays' source mask or output mask, with and without a chooser.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return DimLightCase("ZKT Radiant Spotlight", kScene, name, {"Intensity=30", "Ray Length=10"},
                        std::move(settings), std::move(references));
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kChooser = {"Pixel Chooser=On", "Shape=Inside Rectangle",
                                           "Point 1=0,0", "Point 2=20,16"};

const EffectCase kCases[] = {
    Case("DefaultsLight", {}, {Other({"Spotlight=Off"}), Other({"Intensity=0"})}),
    // The view is the spot alone: the rays' settings do not reach it.
    Case("ViewShowsTheSpotAlone", {"Spotlight=View"},
         {Same({"Spotlight=View", "Intensity=300", "Color=Alpha", "Light Source=50"}),
          Other({"Spotlight=View", "Spotlight Width=40"})}),
    // Off: the spot's shape does not matter.
    Case("OffIgnoresTheSpot", {"Spotlight=Off"},
         {Same({"Spotlight=Off", "Spotlight Width=40", "Spotlight Elevation=10"})}),
    // The ray centre: 100 % is the target, -100 % one span behind the source.
    Case("CentreAtTheTarget",
         {"Spotlight=Off", "Spotlight Source=4,4", "Spotlight Target=20,12", "Light Source=100"},
         {Same({"Spotlight=Off", "Spotlight Source=20,12", "Spotlight Target=4,4"}),
          Other({"Spotlight=Off", "Spotlight Source=4,4", "Spotlight Target=20,12"})}),
    Case("CentreBehindTheSource",
         {"Spotlight=Off", "Spotlight Source=10,6", "Spotlight Target=14,8", "Light Source=-100"},
         {Same({"Spotlight=Off", "Spotlight Source=6,4", "Spotlight Target=14,8"})}),
    // Source on the target: the light straight down.
    Case("SourceOnTarget", {"Spotlight Source=16,8", "Spotlight Target=16,8"}, {Other({})}),
    Case("SpotElevationZero", {"Spotlight Elevation=0"}, {Other({})}),
    // Bloom limits where rays start, Matte where light shows.
    Case("MatteDiffersFromBloom", {"Spotlight=Matte"}, {Other({"Spotlight=Bloom"})}),
    // With a chooser on the spot's target it joins the chooser's map.
    Case("BloomOnTheChoosersSourceLight", With(kChooser, {"Pixel Chooser Target=Source Light"}),
         {Other(With(kChooser, {"Pixel Chooser Target=Source Light", "Spotlight=Off"}))}),
    Case("MatteOnTheChoosersLight", With(kChooser, {"Spotlight=Matte"}),
         {Other(With(kChooser, {"Spotlight=Off"}))}),
};

ZKT_EFFECT_CASES(RadiantSpotlight, kCases);

} // namespace
