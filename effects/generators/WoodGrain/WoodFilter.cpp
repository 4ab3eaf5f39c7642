// Wood grain drawn by the family's own wood renderer on the texture frame.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/procedural/ProceduralTextureRenderer.h"
#include "render/procedural/WoodTextureRenderer.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace WoodFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;

// Used by the row and by AdjustKeyFrame, which must shift the very parameter the row shows.
constexpr UInt32 kRotationID = 0x07D10006;

// Rotation is given 90 here, which AdjustKeyFrame turns into 0 for the renderer. Changing one of
// the two without the other would turn the grain at the initial setting.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Wood Grain");
    rows.insert(rows.end(),
                {Row(WoodTextureRenderer::kWoodColor, "Wood Color"),
                 Row(WoodTextureRenderer::kWoodAlpha, "Wood Alpha"),
                 Row(WoodTextureRenderer::kGrainColor, "Grain Color"),
                 Row(WoodTextureRenderer::kGrainAlpha, "Grain Alpha"),
                 Row(WoodTextureRenderer::kGrainScale, "Grain Scale"),
                 Row(WoodTextureRenderer::kGrainNoise, "Grain Noise"), Row(0x07D10003, "Mutation"),
                 Row(kRotationID, "Rotation", ParameterValue(90.0f))});
    AppendClosingRows(rows);
    return rows;
}

// The identity receives the address and count of the static rows, so they are declared first and
// must not be resized afterwards.
const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity{"ZKT Wood Grain",
                                          rows.data(),
                                          SInt16(rows.size()),
                                          27,
                                          5146,
                                          ProceduralTextureRenderer::kWood,
                                          kOneGroupOwn,
                                          std::size(kOneGroupOwn),
                                          kSpotPointID,
                                          false,
                                          true};
    return identity;
}

} // namespace

class WoodFilter : public TextureEffect {
public:
    WoodFilter() : TextureEffect(Identity()) {}

protected:
    // The control's 90 degrees are the renderer's 0.
    void AdjustKeyFrame(KeyFrame& keyFrame) override {
        // Rewrites the key frame in place: 90 becomes 0, 0 becomes -90 and 180 becomes 90. It has
        // to run once per key frame, because a second pass would take off another 90 degrees.
        keyFrame.SetParamValue(
            kRotationID, ParameterValue(keyFrame.GetParamValue(kRotationID).GetFloat() - 90.0f));
    }
    // True as soon as either the wood or the grain colour has an alpha below the full 255; wood
    // 255 with grain 200 is enough.
    bool OwnOpacityBelowFull(KeyFrame& keyFrame) override {
        return keyFrame.GetParam(WoodTextureRenderer::kWoodAlpha) < 255.0f ||
               keyFrame.GetParam(WoodTextureRenderer::kGrainAlpha) < 255.0f;
    }
};

} // namespace WoodFilterNS

// Returns null when there is no memory for the effect object.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) WoodFilterNS::WoodFilter;
}

const SInt32 gPluginFilterID = 124;

ZKT_END_NAMESPACE
