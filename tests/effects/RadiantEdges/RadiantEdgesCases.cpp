// Rays Radiant Edges through its real plug-in files: the channel whose
// edges light the rays, the chosen pixels as that channel with the chooser
// off, the grit gate, an edge strength too small to light, the light over
// the edges, and the default look.
#include "LightCases.h"

namespace {

using namespace effectbench;
using namespace lightcases;

const InputFrame kScene = RayScene(32, 16);

// The 8-bit build finds the edges of whole channel levels with the 8-bit
// gate, where the 16-bit build sees fractions of a level: each depth's edge
// source is its own, so the depths are not compared.
EffectCase EdgeLight(EffectCase c) {
    c.depthsAgree = false;
    return c;
}

EffectCase Case(const char* name, std::vector<std::string> settings,
                std::vector<EffectCase::Reference> references = {}) {
    return EdgeLight(DimLightCase("ZKT Radiant Edges", kScene, name,
                                  {"Intensity=30", "Ray Length=10"}, std::move(settings),
                                  std::move(references)));
}

EffectCase Premultiplied(EffectCase c) {
    c.premultipliedAgree = true;
    return c;
}

const EffectCase kCases[] = {
    // Luma edges by default; the scene's alpha is flat and has none.
    Case("DefaultsFromLumaEdges", {},
         {Same({"Edges From=Luma"}), Other({"Edges From=Alpha"}), Other({"Edges From=Blue"})}),
    // The chooser is switched on for the render: its mask's edges light.
    Case("FromTheChooserWithItOff", {"Edges From=Pixel Chooser"},
         {Other({"Edges From=Luma"}),
          Other({"Edges From=Pixel Chooser", "Pixel Chooser=On", "Shape=Inside Rectangle",
                 "Point 1=0,0", "Point 2=20,16"})}),
    // The edges are multiplied by the whole part of twice the strength: below
    // 0.5 that is 0 and no light is cast.
    Case("EdgeIntensityBelowHalfCastsNothing", {"Edge Intensity=0.4"},
         {Same({"Edge Intensity=0"}), Same({"Edges From=Alpha"}), Other({"Edge Intensity=2"})}),
    // The gate takes the ramp's faint edges and leaves the disc's.
    Case("ReduceGrit", {"Reduce Grit=0"}, {Other({"Reduce Grit=20"}), Other({"Reduce Grit=100"})}),
    Case("BloomAndSmoothing", {"Bloom=0", "Smooth Details=0"},
         {Other({"Bloom=50", "Smooth Details=0"}), Other({"Bloom=0", "Smooth Details=50"})}),
    // The edge colour shows only under the light over the edges.
    Case("EdgeColourOnlyOverEdges", {"Edge Color=255,0,0"}, {Same({})}),
    Premultiplied(Case("LightOverEdges", {"Light over Edges=1", "Edge Color=255,0,0"},
                       {Other({"Light over Edges=1"}), Other({})})),
    // Over fine shading the red channel's edges are not luma's.
    EdgeLight(LightCase("ZKT Radiant Edges", FineShading(48, 32), "DefaultsOverFineShading", {},
                        {Other({"Edges From=Red"})})),
    Case("DefaultLook", {},
         {Same({"Look=Custom", "Extend Rays=15", "Contract Rays=0", "Holdout Radius=1"})}),
};

ZKT_EFFECT_CASES(RadiantEdges, kCases);

} // namespace
