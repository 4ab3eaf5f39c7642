// Wood grain drawn by the family's own wood renderer on the texture frame.
#include "PluginEntry.h"
#include "TextureEffectFrame.h"
#include "render/procedural/ProceduralTextureRenderer.h"
#include "render/procedural/WoodTextureRenderer.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace WoodFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;
using Own = TextureOwnEntry;

constexpr UInt32 kRotationID = 0x07D10006;

const Own kOwn[] = {
    {0x07D10097, Own::kPoint, 0x07D10001, 0x07D10002},
    {0x07D10098, Own::kLock},
    {0x07D10099, Own::kPoint, 0x25D, 0x25E},
    {0x07D1009A, Own::kGroupStart},
    {0x07D1009B, Own::kGroupEnd},
    {0x07D1009C, Own::kPoint, 0x03EE0046, 0x03EE0047},
};

std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = {
        Row(0, "", 0),
        Row(1, "Wood Grain", 0),
        Row(kTextureOffsetPointID, "Offset XY"),
        Check(kTextureLockID, "Lock to Scale X", "", kSupervised),
        Row(0x07D10004, "Scale X"),
        ScaleY(),
        Row(WoodTextureRenderer::kWoodColor, "Wood Color"),
        Row(WoodTextureRenderer::kWoodAlpha, "Wood Alpha"),
        Row(WoodTextureRenderer::kGrainColor, "Grain Color"),
        Row(WoodTextureRenderer::kGrainAlpha, "Grain Alpha"),
        Row(WoodTextureRenderer::kGrainScale, "Grain Scale"),
        Row(WoodTextureRenderer::kGrainNoise, "Grain Noise"),
        Row(0x07D10003, "Mutation"),
        Row(kRotationID, "Rotation", ParameterValue(90.0f)),
    };
    AppendApplyRows(rows, "Opacity");
    rows.push_back(Row(0x07D1009A, "3D Bump Mapping"));
    AppendBumpRows(rows, 0x07D10099, 0x07D1009C, 0);
    rows.push_back(Row(0x07D1009B, ""));
    return rows;
}

const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity{"ZKT Wood Grain",
                                          rows.data(),
                                          SInt16(rows.size()),
                                          27,
                                          5146,
                                          ProceduralTextureRenderer::kWood,
                                          kOwn,
                                          std::size(kOwn),
                                          0x07D1009C,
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
        keyFrame.SetParamValue(
            kRotationID, ParameterValue(keyFrame.GetParamValue(kRotationID).GetFloat() - 90.0f));
    }
    bool OwnOpacityBelowFull(KeyFrame& keyFrame) override {
        return keyFrame.GetParam(WoodTextureRenderer::kWoodAlpha) < 255.0f ||
               keyFrame.GetParam(WoodTextureRenderer::kGrainAlpha) < 255.0f;
    }
};

} // namespace WoodFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) WoodFilterNS::WoodFilter;
}

const SInt32 gPluginFilterID = 124;

ZKT_END_NAMESPACE
