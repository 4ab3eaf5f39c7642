// Granite drawn by the engine's granite texture on the texture frame.
#include "PluginEntry.h"
#include "TextureEffectFrame.h"
#include "render/procedural/GraniteTextureRenderer.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <iterator>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace GraniteFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;
using Own = TextureOwnEntry;

constexpr UInt32 kColor1Boundary = 0x07D10026;
constexpr UInt32 kColor1Alpha = 0x07D1003E;
constexpr UInt32 kBackgroundAlpha = 0x07D1003F;
constexpr UInt32 kColor2Alpha = 0x07D10040;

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
        Row(1, "Granite", 0),
        Row(kTextureOffsetPointID, "Offset XY"),
        Check(kTextureLockID, "Lock to Scale X", "", kSupervised),
        Row(0x07D10004, "Scale X"),
        ScaleY(),
        Row(0x07D10006, "Rotation"),
        Row(0x07D10023, "Color 1"),
        Row(0x07D10025, "Color 2"),
        Row(0x07D10024, "Background Color"),
        Row(kColor1Alpha, "Color1 Alpha"),
        Row(kColor2Alpha, "Color2 Alpha"),
        Row(kBackgroundAlpha, "Background Alpha"),
        Row(kColor1Boundary, "Color1 Boundary", ParameterValue(0.7f)),
        Row(0x07D10027, "Color2 Boundary"),
        Row(0x07D10051, "Border Blend"),
        Row(0x07D10003, "Mutation"),
        Row(0x07D10037, "Cellularity"),
        Row(0x07D1004F, "Noise Overlay"),
        Row(0x07D10029, "Coarseness"),
        Row(0x07D10028, "Detail"),
    };
    AppendApplyRows(rows, "Opacity");
    rows.push_back(Row(0x07D1009A, "3D Bump Mapping"));
    AppendBumpRows(rows, 0x07D10099, 0x07D1009C, 0);
    rows.push_back(Row(0x07D1009B, ""));
    return rows;
}

const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity{"ZKT Granite",
                                          rows.data(),
                                          SInt16(rows.size()),
                                          19,
                                          5141,
                                          ProceduralTextureRenderer::kGranite,
                                          kOwn,
                                          std::size(kOwn),
                                          0x07D1009C,
                                          true,
                                          true};
    return identity;
}

} // namespace

class GraniteFilter : public TextureEffect {
public:
    GraniteFilter() : TextureEffect(Identity()) {}

protected:
    // The control runs the other way from the texture's boundary.
    void AdjustKeyFrame(KeyFrame& keyFrame) override {
        keyFrame.SetParamValue(kColor1Boundary,
                               ParameterValue(1.0f - keyFrame.GetParam(kColor1Boundary)));
    }
    bool OwnOpacityBelowFull(KeyFrame& keyFrame) override {
        return keyFrame.GetParam(kColor1Alpha) < 255.0f ||
               keyFrame.GetParam(kBackgroundAlpha) < 255.0f ||
               keyFrame.GetParam(kColor2Alpha) < 255.0f;
    }
};

} // namespace GraniteFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GraniteFilterNS::GraniteFilter;
}

const SInt32 gPluginFilterID = 110;

ZKT_END_NAMESPACE
