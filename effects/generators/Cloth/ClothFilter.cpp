// Cloth drawn by the engine's cloth texture on the texture frame, at twice
// the scales the controls show.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace ClothFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;

constexpr UInt32 kScaleX = 0x07D10004;
constexpr UInt32 kScaleY = 0x07D10005;
constexpr UInt32 kColorAlpha = 0x07D10041;
// The cloth map's option to lay the cloth over the source; no control.
constexpr UInt32 kOverSource = 0x07D10055;

constexpr char kThreadTypes[] = "Dark and Light|Light Only|Dark Only|Thin Light|Thin Dark";

// Adds the cloth's own rows after the shared head rows. Thread Depth is given 0.8 and Color 196,
// 64, 64 here, while rows such as Spacing X pass no value of their own.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows =
        HeadRows("Cloth", "Lock to X Scale", kPlainOffsetPointID, kPlainLockID);
    rows.insert(
        rows.end(),
        {Popup(0x07D10054, "Type of Thread", kThreadTypes),
         Colour(0x07D1001D, "Color", 196, 64, 64), Row(kColorAlpha, "Color Alpha"),
         Row(0x07D10042, "Thread Color"), Row(0x07D1001E, "Thread Depth", ParameterValue(0.8f)),
         Row(0x07D10052, "Spacing X"), Row(0x07D10053, "Spacing Y"), Row(0x07D10003, "Mutation"),
         Row(0x07D10006, "Rotation"), Row(kTextureOpacityID, "Opacity"),
         Check(ProceduralTextureRenderer::kSourceAlpha, "Source Alpha", "Use Source Alpha"),
         Popup(kTextureApplyModeID, "Apply Mode", kCompositeApplyModeMenu),
         Row(kTextureApplyMixID, "Apply Mix")});
    return rows;
}

const TextureIdentity& Identity() {
    // Kept static because the identity made from it is static too and must not outlast the rows.
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity =
        PlainIdentity("ZKT Cloth", rows, 15, 5143, ProceduralTextureRenderer::kCloth);
    return identity;
}

} // namespace

class ClothFilter : public TextureEffect {
public:
    ClothFilter() : TextureEffect(Identity()) {}

protected:
    // The renderer's threads are drawn at half the controls' size.
    void AdjustKeyFrame(KeyFrame& keyFrame) override {
        // Doubles the value in place, so a shown scale of 50 becomes 100. It must run once per
        // filled key frame: a second pass over the same values would give 200.
        keyFrame.SetParamValue(kScaleX, ParameterValue(2.0f * keyFrame.GetParam(kScaleX)));
        keyFrame.SetParamValue(kScaleY, ParameterValue(2.0f * keyFrame.GetParam(kScaleY)));
    }
    // Color Alpha runs against 255, not 100: 254 answers true and 255 answers false.
    bool OwnOpacityBelowFull(KeyFrame& keyFrame) override {
        return keyFrame.GetParam(kColorAlpha) < 255.0f;
    }
    void BeforeTexture(PixWorld& source, PixWorld& destination, KeyFrame& keyFrame) override {
        // Any nonzero value copies the source into the destination before the texture is drawn,
        // giving the cloth a picture to lie on. At zero the destination is left as it was.
        if (keyFrame.GetParam(kOverSource) != 0.0f)
            destination.Duplicate(source);
    }
};

} // namespace ClothFilterNS

FilterShell* InstantiateFilter() {
    // The nothrow form answers null when memory for the filter runs out.
    return new (std::nothrow) ClothFilterNS::ClothFilter;
}

const SInt32 gPluginFilterID = 103;

ZKT_END_NAMESPACE
