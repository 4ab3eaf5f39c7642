// Reptile skin drawn by the engine's animal-skin texture on the texture
// frame.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace ReptilianFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;

// The order of insertion is the order of the rows: the shared head rows come first, the skin's own
// rows follow, and the shared closing rows go last.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Reptilian", "Lock to X Scale");
    rows.insert(rows.end(), {Row(0x07D10006, "Rotation"), Row(0x07D1002A, "Base Color"),
                             Row(0x07D1002B, "Spot Color"), Row(0x07D1002C, "Spot Boundary Color"),
                             Row(0x07D1002D, "Spot Density"), Row(0x07D1002E, "Spot Blur"),
                             Row(0x07D10031, "Spot Boundary"), Row(0x07D10030, "Color Variation"),
                             Row(0x07D1002F, "Spot Variation")});
    AppendClosingRows(rows);
    return rows;
}

// Both statics are built once, on the first call, and live until the program ends. The rows must
// be declared first because the identity is made from them, and the returned reference stays valid
// for each later instance.
const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity =
        OneGroupIdentity("ZKT Reptilian", rows, 22, 5148, ProceduralTextureRenderer::kAnimalSkin);
    return identity;
}

} // namespace

// Adds no behaviour of its own; what sets it apart from other texture effects is the identity it
// passes to the base.
class ReptilianFilter : public TextureEffect {
public:
    ReptilianFilter() : TextureEffect(Identity()) {}
};

} // namespace ReptilianFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) ReptilianFilterNS::ReptilianFilter;
}

const SInt32 gPluginFilterID = 117;

ZKT_END_NAMESPACE
