// Bump Map: the source's own relief, lit, on the relief frame.
#include "generators/common/BumpTextureFrame.h"
#include "PluginEntry.h"
#include "render/procedural/BumpMap.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace BumpMapFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::bumprows;

std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Bump Map");
    rows.push_back(Row(kControlGroupID, "Control"));
    AppendOffset(rows);
    // Unlike the offset, these rows stand ahead of the scales, so AppendScales has to stay below
    // this insertion to keep the sequence.
    rows.insert(rows.end(),
                {Row(BumpMap::kRotation, "Rotation"), Row(BumpMap::kUseAlpha, "Use Alpha"),
                 Row(BumpMap::kBumpHeight, "Bump Height"),
                 Row(BumpMap::kBumpSmoothness, "Bump Smoothness"),
                 Popup(BumpMap::kTilingStyle, "Tiling Style", "Repeating|Symmetric", kFixed)});
    AppendScales(rows);
    AppendLighting(rows, true, true);
    AppendImageAndApply(rows, "Lock to X Scale");
    return rows;
}

// Each entry pairs the ID of a switch with the ID of the value it governs, such as the image scale
// lock with the image's Y scale. The array has static storage because the static identity is built
// from it.
const LockRule kRules[] = {{kScaleLockID, BumpMap::kScaleY},
                           {BumpMap::kUseTextureColor, BumpMap::kColor},
                           {BumpMap::kLockImageScale, BumpMap::kImageScaleY}};

const BumpTextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    // The values are matched by position alone, so two neighbours of the same type, such as the
    // two false flags, can be swapped without a compile error. The rule count comes from std::size
    // and follows the array when a rule is added.
    static const BumpTextureIdentity identity{"ZKT Bump Map",
                                              rows.data(),
                                              SInt16(rows.size()),
                                              11,
                                              5203,
                                              BumpTextureIdentity::kImage,
                                              kRules,
                                              std::size(kRules),
                                              false,
                                              false,
                                              2.56f,
                                              3,
                                              4};
    return identity;
}

} // namespace

class BumpMapFilter : public BumpTextureEffect {
public:
    BumpMapFilter() : BumpTextureEffect(Identity()) {}
};

} // namespace BumpMapFilterNS

// Creates a new filter on each call; all of them share the one static identity.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) BumpMapFilterNS::BumpMapFilter;
}

const SInt32 gPluginFilterID = 101;

ZKT_END_NAMESPACE
