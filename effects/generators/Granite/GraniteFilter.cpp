// Granite drawn by the engine's granite texture on the texture frame.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/procedural/GraniteTextureRenderer.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <iterator>
#include <new>

// Sets up a granite generator as a row list, an identity and two hooks over TextureEffect. The
// identity selects the granite texture and is built on first use from the static rows, then passed
// to the base constructor. Before the texture is drawn from a key frame, one hook converts a
// boundary value to the texture's sense; the other reports whether one of the three colour alphas
// makes the result less than opaque.
ZKT_BEGIN_NAMESPACE

namespace GraniteFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;

// These four IDs are named because the hooks read them as well as the row list; the rest appear
// once, in Rows().
constexpr UInt32 kColor1Boundary = 0x07D10026;
constexpr UInt32 kColor1Alpha = 0x07D1003E;
constexpr UInt32 kBackgroundAlpha = 0x07D1003F;
constexpr UInt32 kColor2Alpha = 0x07D10040;

// Three parts are joined in display order, and the own rows must include each ID that the hooks
// look up. The alpha rows are listed as Color 1, Color 2, Background, which isn't the numeric
// order of their IDs.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Granite");
    rows.insert(rows.end(), {Row(0x07D10006, "Rotation"), Row(0x07D10023, "Color 1"),
                             Row(0x07D10025, "Color 2"), Row(0x07D10024, "Background Color"),
                             Row(kColor1Alpha, "Color1 Alpha"), Row(kColor2Alpha, "Color2 Alpha"),
                             Row(kBackgroundAlpha, "Background Alpha"),
                             Row(kColor1Boundary, "Color1 Boundary", ParameterValue(0.7f)),
                             Row(0x07D10027, "Color2 Boundary"), Row(0x07D10051, "Border Blend"),
                             Row(0x07D10003, "Mutation"), Row(0x07D10037, "Cellularity"),
                             Row(0x07D1004F, "Noise Overlay"), Row(0x07D10029, "Coarseness"),
                             Row(0x07D10028, "Detail")});
    AppendClosingRows(rows);
    return rows;
}

// The identity stores the address and count of the rows, so the vector has to be static too and
// complete before the identity is made.
const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity{"ZKT Granite",
                                          rows.data(),
                                          SInt16(rows.size()),
                                          19,
                                          5141,
                                          ProceduralTextureRenderer::kGranite,
                                          kOneGroupOwn,
                                          std::size(kOneGroupOwn),
                                          kSpotPointID,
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
        // The default of 0.7 becomes 0.3, and 0 becomes 1. The change is its own inverse, so a
        // second pass over the same key frame would undo it.
        keyFrame.SetParamValue(kColor1Boundary,
                               ParameterValue(1.0f - keyFrame.GetParam(kColor1Boundary)));
    }
    bool OwnOpacityBelowFull(KeyFrame& keyFrame) override {
        // No checkbox guards these alphas, unlike an effect with an optional colour: one value
        // under 255 is enough, so 255, 254 and 255 answer true.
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
