// Veined marble drawn by the engine's veined-marble texture on the texture
// frame.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace VeinedMarbleFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;

// Shared by the row list and the opacity test, so that both refer to the same parameter.
constexpr UInt32 kVeinAlpha = 0x07D10056;
constexpr UInt32 kBackgroundAlpha = 0x07D10057;

// The marble's own rows go between the common head rows and the closing rows, so the calls have to
// stay in this order.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Veined Marble");
    rows.insert(rows.end(),
                {Row(0x07D10017, "Vein Color"), Row(kVeinAlpha, "Vein Alpha"),
                 Row(0x07D10018, "Background Color"), Row(kBackgroundAlpha, "Background Alpha"),
                 Row(0x07D1001C, "Detail"), Row(0x07D1001B, "Background Variation"),
                 Row(0x07D10019, "Vein Thickness"), Row(0x07D1001A, "Vein Color Blend"),
                 Row(0x07D10003, "Mutation", 0), Row(0x07D10006, "Rotation")});
    AppendClosingRows(rows);
    return rows;
}

// The static rows are built before the identity made from them, and both last for the whole run.
const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity = OneGroupIdentity(
        "ZKT Veined Marble", rows, 25, 5144, ProceduralTextureRenderer::kVeinedMarble);
    return identity;
}

} // namespace

class VeinedMarbleFilter : public TextureEffect {
public:
    VeinedMarbleFilter() : TextureEffect(Identity()) {}

protected:
    // Alpha runs to 255 here, not 100. One translucent colour is enough: vein 255 with background
    // 128 gives true, and 255 for both gives false.
    bool OwnOpacityBelowFull(KeyFrame& keyFrame) override {
        return keyFrame.GetParam(kVeinAlpha) < 255.0f ||
               keyFrame.GetParam(kBackgroundAlpha) < 255.0f;
    }
};

} // namespace VeinedMarbleFilterNS

// Returns null when there is no memory for the effect object.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) VeinedMarbleFilterNS::VeinedMarbleFilter;
}

const SInt32 gPluginFilterID = 121;

ZKT_END_NAMESPACE
