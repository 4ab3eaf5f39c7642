// Rock: the engine's rock surface, lit, on the relief frame.
#include "generators/common/BumpTextureFrame.h"
#include "PluginEntry.h"
#include "render/procedural/BumpMap.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace BumpRockFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::bumprows;

// The helpers append in place, so the sequence of calls fixes the sequence of rows. Moving a call
// moves its whole block of controls.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("ZKT Rock");
    rows.insert(rows.end(), {Row(kControlGroupID, "Rock"), Row(BumpMap::kBumpHeight, "Bump Height"),
                             Row(BumpMap::kBumpDetail, "Bump Detail"),
                             Row(BumpMap::kResolution, "Resolution")});
    AppendOffset(rows);
    rows.push_back(Row(BumpMap::kRotation, "Rotation"));
    AppendScales(rows);
    AppendLighting(rows, true, false);
    AppendStain(rows, "Lock to Scale X");
    AppendImageAndApply(rows, "Lock to X Scale");
    return rows;
}

// The identity keeps a pointer into the vector, so the rows are static too and must not be resized
// after this point. The row count is narrowed to SInt16, and the lock rules travel with their own
// count, taken from the array so that the two cannot drift apart.
const BumpTextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const BumpTextureIdentity identity{"ZKT Rock",
                                              rows.data(),
                                              SInt16(rows.size()),
                                              13,
                                              5205,
                                              BumpTextureIdentity::kRock,
                                              kStainedLockRules,
                                              std::size(kStainedLockRules),
                                              true,
                                              true,
                                              2.56f,
                                              3};
    return identity;
}

} // namespace

// Supplies the rock identity and leaves the rest to the relief frame.
class BumpRockFilter : public BumpTextureEffect {
public:
    BumpRockFilter() : BumpTextureEffect(Identity()) {}
};

} // namespace BumpRockFilterNS

// A failed allocation gives null instead of an exception, so the caller has to check before use.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) BumpRockFilterNS::BumpRockFilter;
}

const SInt32 gPluginFilterID = 100;

ZKT_END_NAMESPACE
