// Rays Cartoon through its real plug-in files: the channel whose outlines
// light the rays, the chosen pixels as that channel with the chooser off,
// the light laid over the outlines in the edge colour, and the default look.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);
// Wide enough that the outlines' smoothing moves them.
const InputFrame kWideScene = RayScene(48, 32);

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {},
                const InputFrame& scene = kScene) {
    return DimLightCase("ZKT Cartoon Light", scene, name, {"Intensity=30", "Ray Length=10"},
                        std::move(settings), std::move(references));
}

const std::vector<std::string> kChooser = {"Pixel Chooser=On", "Shape=Inside Rectangle",
                                           "Point 1=0,0", "Point 2=20,16"};

EffectCase Premultiplied(EffectCase c) {
    c.premultipliedAgree = true;
    return c;
}

const EffectCase kCases[] = {
    // Luma outlines by default; the scene's alpha is flat and has none.
    Case("DefaultsFromLumaOutlines", {},
         {Same({"Cartoon From=Luma"}), Other({"Cartoon From=Alpha"}), Other({"Intensity=0"})}),
    // Red crosses the threshold inside the ramp, blue only at the disc.
    Case("ChannelsDiffer", {"Cartoon From=Red", "Cartoon Threshold=90"},
         {Other({"Cartoon From=Blue", "Cartoon Threshold=90"})}),
    // The chooser is switched on for the render: its mask is outlined.
    Case("FromTheChooserWithItOff", {"Cartoon From=Pixel Chooser"},
         {Other({"Cartoon From=Luma"}),
          Other({"Cartoon From=Pixel Chooser", "Pixel Chooser=On", "Shape=Inside Rectangle",
                 "Point 1=0,0", "Point 2=20,16"})}),
    // The outlines' smoothing follows "Smooth Details"; their bloom is fixed.
    Case("SmoothDetailsZero", {"Smooth Details=0"}, {Other({"Smooth Details=100"})}, kWideScene),
    Case("LineThickness", {"Line Thickness=100"}, {Other({})}),
    // The edge colour shows only under the light over the outlines.
    Case("EdgeColourOnlyOverEdges", {"Edge Color=255,0,0"}, {Same({})}),
    // Off the outlines the edge image is clear: the depths agree by what shows.
    Premultiplied(Case("LightOverEdges", {"Light over Edges=1", "Edge Color=255,0,0"},
                       {Other({"Light over Edges=1"}), Other({})})),
    // "Default" looks as "Custom" with extend 15, contract 0 and holdout 1.
    Case("DefaultLook", {},
         {Same({"Look=Custom", "Extend Rays=15", "Contract Rays=0", "Holdout Radius=1"}),
          Other({"Look=Custom", "Extend Rays=40", "Contract Rays=0", "Holdout Radius=1"})}),
};

ZKT_EFFECT_CASES(CartoonLight, kCases);

} // namespace
