// Cloudy mixed colours drawn by the engine's random-colour texture on the
// texture frame, then balanced and given brightness and contrast.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/chooser/PcParms.h"
#include "render/filters/ChannelMixer.h"
#include "render/filters/PixelFilter.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <new>

// Draws a random-colour texture through TextureEffect and then corrects the finished pixels. The
// rows join texture parameters, which the base class handles, with five correction values that the
// class reads itself in AfterTexture. That hook runs once the texture is in the target, and
// balances the channels before it applies brightness and contrast.
ZKT_BEGIN_NAMESPACE

namespace MixedColorsFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;

// These IDs belong to the corrections and are read back by AfterTexture; the texture's own
// parameters use the 0x07D1 range in Rows().
constexpr UInt32 kBrightness = 0x75;
constexpr UInt32 kContrast = 0x76;
constexpr UInt32 kRedBalance = 0x77;
constexpr UInt32 kGreenBalance = 0x78;
constexpr UInt32 kBlueBalance = 0x79;

// The plain offset and lock IDs replace HeadRows' defaults, and the list ends with the apply rows
// under the label "Opacity".
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows =
        HeadRows("Mixed Colors", "Lock to Scale X", kPlainOffsetPointID, kPlainLockID);
    rows.insert(rows.end(), {Row(0x07D10006, "Rotation"), Row(kBrightness, "Brightness"),
                             Row(kContrast, "Contrast", ParameterValue(25.0f)),
                             Row(kRedBalance, "Red Balance"), Row(kGreenBalance, "Green Balance"),
                             Row(kBlueBalance, "Blue Balance"), Row(0x07D10032, "Detail"),
                             Row(0x07D10033, "Coarseness"), Row(0x07D10003, "Mutation", 0)});
    AppendApplyRows(rows, "Opacity");
    return rows;
}

// The rows are static so that whatever the identity keeps of them stays valid for as long as the
// identity does.
const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity =
        PlainIdentity("ZKT Mixed Colors", rows, 20, 5142, ProceduralTextureRenderer::kRandomColor);
    return identity;
}

} // namespace

class MixedColorsFilter : public TextureEffect {
public:
    MixedColorsFilter() : TextureEffect(Identity()) {}

protected:
    // Both corrections run on every render, unmixed, in place.
    void AfterTexture(PixWorld& target) override {
        Host* host = GetHost();
        // Source and destination are the same image, so the next step works on balanced pixels.
        // Swapping the two calls would change the picture, as contrast would then act before the
        // channel gains.
        ColorCorrect(host, target, target, target, PcParms(), 0.0f,
                     GetParamFloat(SInt32(kRedBalance)), GetParamFloat(SInt32(kGreenBalance)),
                     GetParamFloat(SInt32(kBlueBalance)), eCorrectGain, 0);
        // Contrast defaults to 25, so a newly applied effect already alters the texture here.
        BrightnessContrast(host, target, target, target, PcParms(), 0.0f,
                           GetParamFloat(SInt32(kBrightness)), GetParamFloat(SInt32(kContrast)),
                           eOutputRGB, 0);
    }
};

} // namespace MixedColorsFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) MixedColorsFilterNS::MixedColorsFilter;
}

const SInt32 gPluginFilterID = 115;

ZKT_END_NAMESPACE
