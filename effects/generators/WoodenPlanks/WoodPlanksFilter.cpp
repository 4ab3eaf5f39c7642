// Wooden planks drawn by the engine's plank texture on the texture frame.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/procedural/PlankTextureRenderer.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace WoodPlanksFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;
using Own = TextureOwnEntry;

// Used in the own-entry table, the bump rows and the identity, which must agree on the spot point.
// Being declared here, it is found before a constant of the same name brought in by the using
// directives.
constexpr UInt32 kSpotPointID = 0x07D100A4;

// Gives the special kinds of row: points, the scale lock and the starts and ends of groups. A
// point names two more parameter IDs. The table need not follow the panel's order, but each group
// start in Rows needs its end there: 0x07D1009B opens Planks and 0x07D1009C closes it.
const Own kOwn[] = {
    {0x07D10097, Own::kPoint, 0x07D10001, 0x07D10002},
    {0x07D10098, Own::kLock},
    {0x07D10099, Own::kGroupStart},
    {0x07D1009D, Own::kGroupStart},
    {0x07D1009F, Own::kGroupStart},
    {0x07D1009B, Own::kGroupStart},
    {0x07D100A2, Own::kGroupStart},
    {0x07D1009A, Own::kGroupEnd},
    {0x07D1009E, Own::kGroupEnd},
    {0x07D100A0, Own::kGroupEnd},
    {0x07D1009C, Own::kGroupEnd},
    {0x07D100A3, Own::kGroupEnd},
    {0x07D100A1, Own::kPoint, 605, 606},
    {kSpotPointID, Own::kPoint, 0x03EE0046, 0x03EE0047},
};

// Writes out the whole panel, head rows included. The groups follow one another without nesting,
// so a row moved past an unnamed end row lands in another group or in none.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = {
        Row(0, "", 0),
        Row(1, "Wooden Planks", 0),
        Colour(PlankTextureRenderer::kWoodColor, "Wood Color", 125, 90, 47),
        Colour(PlankTextureRenderer::kGrainColor, "Grain Color", 89, 56, 20),
        Row(PlankTextureRenderer::kColorVariation, "Color Variation"),
        Row(PlankTextureRenderer::kPlankLength, "Plank Length"),
        Row(PlankTextureRenderer::kPlankWidth, "Plank Width"),
        Row(PlankTextureRenderer::kDistanceApart, "Distance Apart"),
        Colour(PlankTextureRenderer::kBackgroundColor, "Background Color", 13, 10, 4),
        Row(PlankTextureRenderer::kBackgroundOpacity, "Background Opacity"),
        Row(0x07D1009B, "Planks"),
        Row(PlankTextureRenderer::kAlignment, "Alignment"),
        Row(PlankTextureRenderer::kAlignRandomness, "Align Randomness"),
        Row(PlankTextureRenderer::kRandomVariance, "Random Variance"),
        Row(0x07D10003, "Position Mutation"),
        Row(PlankTextureRenderer::kOpacity, "Opacity"),
        Row(PlankTextureRenderer::kOpacityVariation, "Opacity Variation"),
        Row(0x07D1009C, ""),
        Row(0x07D1009F, "Geometry"),
        Row(kTextureOffsetPointID, "Offset XY"),
        Check(kTextureLockID, "Lock to Scale X", "", kSupervised),
        Row(0x07D10004, "Scale X"),
        ScaleY(),
        Row(0x07D10006, "Rotation"),
        Row(0x07D100A0, ""),
        Row(0x07D10099, "Texture"),
        Row(PlankTextureRenderer::kTextureMutation, "Texture Mutation"),
        Row(0x07D10009, "Grain Scale"),
        Row(0x07D1000A, "Grain Noise"),
        Row(PlankTextureRenderer::kNoiseScale, "Noise Scale"),
        Row(PlankTextureRenderer::kWaviness, "Waviness"),
        Row(0x07D1009A, ""),
        Row(0x07D100A2, "3D Bump Mapping"),
    };
    // Has to come between the 3D Bump Mapping start, the last row above, and its end 0x07D100A3,
    // the first row below; otherwise the bump rows would fall outside their group.
    AppendBumpRows(rows, 0x07D100A1, kSpotPointID, kCollapsed);
    rows.insert(rows.end(),
                {Row(0x07D100A3, ""), Row(0x07D1009D, "Apply"),
                 Row(kTextureOpacityID, "Overall Opacity"),
                 Check(ProceduralTextureRenderer::kSourceAlpha, "Source Alpha", "Use Source Alpha"),
                 Popup(kTextureApplyModeID, "Apply Mode", kCompositeApplyModeMenu),
                 Row(kTextureApplyMixID, "Apply Mix"), Row(0x07D1009E, "")});
    return rows;
}

// Rows and identity are built once, on the first call. The identity points into the rows and at
// kOwn, all of which have static lifetime.
const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity{"ZKT Wooden Planks",
                                          rows.data(),
                                          SInt16(rows.size()),
                                          28,
                                          5147,
                                          ProceduralTextureRenderer::kPlanks,
                                          kOwn,
                                          std::size(kOwn),
                                          kSpotPointID,
                                          false,
                                          true};
    return identity;
}

} // namespace

class WoodPlanksFilter : public TextureEffect {
public:
    WoodPlanksFilter() : TextureEffect(Identity()) {}

protected:
    // Opacity is in percent here, so full is 100 rather than the 255 of an alpha value. Background
    // 100 with planks at 80 gives true. Overall Opacity is not looked at, as it is not one of the
    // texture's own two opacities.
    bool OwnOpacityBelowFull(KeyFrame& keyFrame) override {
        return keyFrame.GetParam(PlankTextureRenderer::kBackgroundOpacity) < 100.0f ||
               keyFrame.GetParam(PlankTextureRenderer::kOpacity) < 100.0f;
    }
};

} // namespace WoodPlanksFilterNS

// Returns null when there is no memory for the effect object.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) WoodPlanksFilterNS::WoodPlanksFilter;
}

const SInt32 gPluginFilterID = 125;

ZKT_END_NAMESPACE
