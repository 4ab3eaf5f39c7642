// Rays Wedge through its real plug-in files: its three modes, the centred
// wedge against the same wedge given from one angle to another, and the
// default look.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return DimLightCase("ZKT Wedge Light", kScene, name, {"Intensity=30", "Ray Length=10"},
                        std::move(settings), std::move(references));
}

const EffectCase kCases[] = {
    Case("On", {}, {Other({"Wedge=Off"}), Other({"Wedge=View"})}),
    Case("View", {"Wedge=View"}, {Other({"Wedge=View", "Wedge Center/Wedge From=90"})}),
    Case("Off", {"Wedge=Off"}, {Other({"Wedge=View"})}),
    // Centred on 90 and 60 wide is the wedge from 60 to 120.
    Case("CentredIsFromTo", {"Wedge=View", "Wedge Center/Wedge From=90", "Wedge Thickness=60"},
         {Same({"Wedge=View", "Type=From To", "Wedge Center/Wedge From=60", "Wedge To=120"}),
          Other({"Wedge=View", "Type=From To", "Wedge Center/Wedge From=90", "Wedge To=180"})}),
    Case("FromTo", {"Type=From To", "Wedge Center/Wedge From=90", "Wedge To=180"},
         {Other({"Type=From To", "Wedge Center/Wedge From=90", "Wedge To=270"})}),
    // "Default" draws with extend 0, contract 0 and holdout 1.
    Case("DefaultLook", {"Extend Rays=-100", "Contract Rays=20", "Holdout Radius=10"},
         {Same({"Look=Custom", "Extend Rays=0", "Contract Rays=0", "Holdout Radius=1"}),
          Other({"Look=Custom", "Extend Rays=-100"})}),
    Case("SourceLightWithChooser",
         {"Pixel Chooser=On", "Shape=Inside Rectangle", "Pixel Chooser Target=Source Light"},
         {Other({"Pixel Chooser=On", "Shape=Inside Rectangle"})}),
};

ZKT_EFFECT_CASES(WedgeLight, kCases);

} // namespace
