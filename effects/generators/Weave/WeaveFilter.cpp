// Woven threads drawn by the engine's weave texture on the texture frame.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/procedural/ProceduralTextureRenderer.h"
#include "render/procedural/WeaveTextureRenderer.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace WeaveFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;

constexpr UInt32 kBackgroundTransparent = WeaveTextureRenderer::kBackgroundTransparent;

std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Weave");
    rows.insert(
        rows.end(),
        {Row(0x07D10006, "Rotation"), Colour(0x07D1001F, "Color", 64, 64, 0),
         Row(0x07D10021, "Color Noise", ParameterValue(0.2f)), Row(0x07D10022, "Noise Scale"),
         Row(0x07D10003, "Noise Mutation"), Row(0x07D10020, "Weave Thickness"),
         Check(kBackgroundTransparent, "Background Transparent", "Background Transparent")});
    AppendClosingRows(rows);
    return rows;
}

const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity =
        OneGroupIdentity("ZKT Weave", rows, 26, 5145, ProceduralTextureRenderer::kWeave);
    return identity;
}

} // namespace

class WeaveFilter : public TextureEffect {
public:
    WeaveFilter() : TextureEffect(Identity()) {}

protected:
    // The gaps between the threads are clear: the source shows through them
    // only when the texture is composited over it.
    bool OwnOpacityBelowFull(KeyFrame&) override {
        return IsParameterChecked(SInt32(kBackgroundTransparent));
    }
};

} // namespace WeaveFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) WeaveFilterNS::WeaveFilter;
}

const SInt32 gPluginFilterID = 123;

ZKT_END_NAMESPACE
