// Steel Plate: the engine's riveted steel-plate surface, lit, on the relief
// frame, with the pattern's own rows greyed by the pattern and the shape.
#include "generators/common/BumpTextureFrame.h"
#include "PluginEntry.h"
#include "render/procedural/SteelPlateSurface.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace SteelPlateFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::bumprows;
using S = SteelPlateSurface;

// The order matters: popup values count from 1, and SuperviseOwn tests for 6 and 7, the places of
// Diamond and Crosshatch. The Rivet Shape popup offers just the first five of these names.
constexpr char kShapeItems[] = "Round Bolt|Hexnut|Lugnut|Capped Lugnut|Star|Diamond|Crosshatch";

// Lists the rows in panel order. Pattern Type and Shape are supervised because SuperviseOwn reads
// them to decide which other rows are live; Rivet Shape is fixed because no row depends on it.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Steel Plate");
    rows.push_back(Row(kControlGroupID, "Control"));
    AppendOffset(rows);
    AppendScales(rows);
    rows.insert(
        rows.end(),
        {Row(BumpMap::kRotation, "Rotation"), Row(BumpMap::kBumpHeight, "Bump Height"),
         Row(BumpMap::kResolution, "Resolution"),
         Popup(S::kPatternType, "Pattern Type", "Shape&Rivet|Shape|Rivet", kSupervised),
         Popup(S::kRivetShape, "Rivet Shape", "Round Bolt|Hexnut|Lugnut|Capped Lugnut|Star",
               kFixed),
         Popup(S::kShape, "Shape", kShapeItems, kSupervised), Row(S::kPlateGap, "Plate Gap"),
         Row(S::kPlateWidthRatio, "Plate Width Ratio"), Row(S::kRivetSize, "Rivet Size"),
         Row(S::kShapeSize, "Shape Size"), Row(S::kRivetCountX, "Rivet Counts (Width)"),
         Row(S::kRivetCountY, "Rivet Counts (Height)"),
         Row(S::kShapeCountX, "Shape Counts (Width)"),
         Row(S::kShapeCountY, "Shape Counts (Height)"), Row(S::kRivetOffset, "Rivet Offset"),
         Row(S::kShapeAreaScaleX, "Shape Area Scale X"),
         Row(S::kShapeAreaScaleY, "Shape Area Scale Y")});
    AppendLighting(rows, true, false);
    AppendStain(rows, "Lock to X Scale");
    AppendImageAndApply(rows, "Lock to Scale X");
    return rows;
}

// Both objects are built on the first call and live until the program ends. The rows must be
// declared first, since the identity is given a pointer to their storage and their count.
const BumpTextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const BumpTextureIdentity identity{"ZKT Steel Plate",
                                              rows.data(),
                                              SInt16(rows.size()),
                                              24,
                                              5202,
                                              BumpTextureIdentity::kSteelPlate,
                                              kStainedLockRules,
                                              std::size(kStainedLockRules),
                                              true,
                                              true,
                                              2.56f,
                                              2};
    return identity;
}

// What each pattern does with its rows: E enable, D disable, S by shape
// (greyed under "Diamond" and "Crosshatch").
struct PatternRow {
    UInt32 id;
    // Indexed by the Pattern Type value less one.
    char pattern[3]; // "Shape&Rivet", "Shape", "Rivet"
};
// Rows not listed here, such as Plate Gap, are left alone by SuperviseOwn. The Shape Area Scale
// rows are live only when shapes and rivets are drawn together.
const PatternRow kPatternRows[] = {
    {S::kRivetShape, {'E', 'D', 'E'}},      {S::kShape, {'E', 'E', 'D'}},
    {S::kPlateWidthRatio, {'E', 'D', 'E'}}, {S::kRivetSize, {'E', 'D', 'E'}},
    {S::kShapeSize, {'E', 'E', 'D'}},       {S::kRivetCountX, {'E', 'D', 'E'}},
    {S::kRivetCountY, {'E', 'D', 'E'}},     {S::kShapeCountX, {'S', 'S', 'D'}},
    {S::kShapeCountY, {'S', 'S', 'D'}},     {S::kRivetOffset, {'E', 'D', 'E'}},
    {S::kShapeAreaScaleX, {'E', 'D', 'D'}}, {S::kShapeAreaScaleY, {'E', 'D', 'D'}},
};

} // namespace

class SteelPlateFilter : public BumpTextureEffect {
public:
    SteelPlateFilter() : BumpTextureEffect(Identity()) {}

protected:
    // Sets the live state of each row in kPatternRows from the current pattern and shape. For
    // pattern 2 with shape 6, Rivet Shape has rule D and is greyed, Shape has E and stays live,
    // and the shape counts have S and are greyed because of Diamond.
    void SuperviseOwn(Supervision& supervision) override {
        const SInt32 pattern = LongValue(S::kPatternType);
        // Keeps the index into row.pattern within its three entries. A missing Pattern Type
        // control reads as 0 and so leaves the rows as they are.
        if (pattern < 1 || pattern > 3)
            return;
        const SInt32 shape = LongValue(S::kShape);
        // A missing Shape control reads as 0 and counts as a shape with counts.
        const bool shapeCounts = shape != 6 && shape != 7;
        for (const PatternRow& row : kPatternRows) {
            const char rule = row.pattern[pattern - 1];
            LiveParameter(supervision, row.id, rule == 'E' || (rule == 'S' && shapeCounts));
        }
    }

private:
    // Gives 0 for a missing control, a value outside the popups' 1-based range.
    SInt32 LongValue(UInt32 id) {
        AEControl* control = GetParamControl(SInt32(id));
        return control ? control->GetLongValue() : 0;
    }
};

} // namespace SteelPlateFilterNS

// Returns null when there is no memory for the effect object.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) SteelPlateFilterNS::SteelPlateFilter;
}

const SInt32 gPluginFilterID = 120;

ZKT_END_NAMESPACE
