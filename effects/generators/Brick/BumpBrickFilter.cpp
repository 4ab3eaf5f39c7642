// Brick: the engine's brick surface, lit, on the relief frame.
#include "generators/common/BumpTextureFrame.h"
#include "PluginEntry.h"
#include "render/procedural/BrickSurface.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace BumpBrickFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::bumprows;

// Builds the list in one fixed sequence. A row inserted in the middle shifts the position of those
// after it, while the count in Identity follows by itself from rows.size().
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("ZKT Brick");
    rows.push_back(Row(kControlGroupID, "Brick"));
    AppendOffset(rows);
    AppendScales(rows);
    // The IDs come from two classes: Brick Coarseness belongs to BumpMap, its scale to
    // BrickSurface. Take care to keep the right qualifier when adding a row.
    rows.insert(rows.end(),
                {Row(BumpMap::kRotation, "Rotation"), Row(BumpMap::kBumpHeight, "Bump Height"),
                 Row(BumpMap::kResolution, "Resolution"),
                 Row(BrickSurface::kBrickColor, "Brick Color"),
                 Row(BrickSurface::kMortarColor, "Mortar Color"),
                 Row(BrickSurface::kHueVariation, "Brick Color Hue Var."),
                 Row(BrickSurface::kSaturationVariation, "Brick Color Sat. Var."),
                 Row(BrickSurface::kLightnessVariation, "Brick Color Lightness Var."),
                 Row(BrickSurface::kBrickColorPattern, "Brick Color Pattern"),
                 Row(BrickSurface::kBrickWidth, "Brick Width"),
                 Row(BrickSurface::kBrickHeight, "Brick Height"),
                 Row(BrickSurface::kMortarThickness, "Mortar Thickness"),
                 Row(BumpMap::kBrickCoarseness, "Brick Coarseness"),
                 Row(BrickSurface::kCoarsenessScale, "Brick Coarseness Scale"),
                 Row(BrickSurface::kBrickWear, "Brick Wear")});
    AppendLighting(rows, false, false);
    AppendStain(rows, "Lock to X Scale");
    AppendImageAndApply(rows, "Lock to X Scale");
    return rows;
}

const BumpTextureIdentity& Identity() {
    // The identity below is built from rows.data(), so the vector must be static, be initialised
    // first and stay unchanged; adding a row later could move its storage and leave the pointer
    // dangling. Both statics are built once, on the first call.
    static const std::vector<AEParamInfo> rows = Rows();
    static const BumpTextureIdentity identity{"ZKT Brick",
                                              rows.data(),
                                              SInt16(rows.size()),
                                              12,
                                              5204,
                                              BumpTextureIdentity::kBrick,
                                              kStainedLockRules,
                                              std::size(kStainedLockRules),
                                              true,
                                              true,
                                              2.55f,
                                              2};
    return identity;
}

} // namespace

class BumpBrickFilter : public BumpTextureEffect {
public:
    BumpBrickFilter() : BumpTextureEffect(Identity()) {}
};

} // namespace BumpBrickFilterNS

// A failed allocation of the filter gives a null pointer instead of an exception, so the caller
// has to test the result.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) BumpBrickFilterNS::BumpBrickFilter;
}

// A const at namespace scope is internal to its source file unless an earlier declaration makes it
// extern, which matters if other code is to link to it.
const SInt32 gPluginFilterID = 99;

ZKT_END_NAMESPACE
