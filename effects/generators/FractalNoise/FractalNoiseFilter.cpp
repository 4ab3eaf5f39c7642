// Fractal noise drawn by the engine's marble texture on the texture frame.
#include "PluginEntry.h"
#include "generators/common/TextureEffectFrame.h"
#include "render/procedural/ProceduralTextureRenderer.h"

#include <iterator>
#include <new>

// Declares the parameter rows of a marble-based generator, binds them to a texture identity and
// supplies the hooks in which this effect differs from a plain TextureEffect. The rows are built
// once, and the identity that points at them goes to the base constructor, which leaves the
// drawing to the base class. The hooks read the same parameter IDs that the rows declare, so an ID
// changed in one place must change in the other.
ZKT_BEGIN_NAMESPACE

namespace FractalNoiseFilterNS {

namespace {

using namespace effectframe;
using namespace effectframe::texturerows;

constexpr UInt32 kKnotLuminance = 0x07D10035;
constexpr UInt32 kUseColor2 = 0x07D10049;
constexpr UInt32 kColor2Alpha = 0x07D1004A;
// "Color 2", "Color2 Amplitude", "Color2 Offset", "Color2 Frequency" and
// "Color2 Alpha", live with "Use Color 2".
constexpr UInt32 kColor2Rows[] = {0x07D10048, 0x07D1004B, 0x07D1004C, 0x07D1004D, kColor2Alpha};

// The vector's order is the parameter order: head rows, then the effect's own, then the closing
// rows.
std::vector<AEParamInfo> Rows() {
    std::vector<AEParamInfo> rows = HeadRows("Fractal Noise");
    rows.insert(rows.end(),
                {Row(0x07D10006, "Rotation"), Colour(0x07D10016, "Noise Color", 125, 125, 125),
                 Row(0x07D10003, "Mutation"), Row(0x07D10034, "Smooth Knots"),
                 Row(kKnotLuminance, "Knot Luminance", ParameterValue(-25.0f)),
                 Row(0x07D10045, "Lum Wave Amplitude"), Row(0x07D10046, "Lum Wave Offset"),
                 Row(0x07D10047, "Lum Wave Frequency"),
                 Check(kUseColor2, "Use Color 2", "Use Color 2", kSupervised),
                 Row(0x07D10048, "Color 2"), Row(0x07D1004B, "Color2 Amplitude"),
                 Row(0x07D1004C, "Color2 Offset"), Row(0x07D1004D, "Color2 Frequency"),
                 Row(kColor2Alpha, "Color2 Alpha")});
    AppendClosingRows(rows);
    return rows;
}

// Both statics live until the program ends, because the identity keeps rows.data(), a bare pointer
// into the vector. The rows must be declared first and must not grow afterwards, since a
// reallocation would leave that pointer dangling.
const TextureIdentity& Identity() {
    static const std::vector<AEParamInfo> rows = Rows();
    static const TextureIdentity identity{"ZKT Fractal Noise",
                                          rows.data(),
                                          SInt16(rows.size()),
                                          18,
                                          5140,
                                          ProceduralTextureRenderer::kMarble,
                                          kOneGroupOwn,
                                          std::size(kOneGroupOwn),
                                          kSpotPointID,
                                          true,
                                          false};
    return identity;
}

} // namespace

class FractalNoiseFilter : public TextureEffect {
public:
    FractalNoiseFilter() : TextureEffect(Identity()) {}

protected:
    // The control's knots brighten where the texture's darken.
    void AdjustKeyFrame(KeyFrame& keyFrame) override {
        // The default of -25 reaches the texture as 25. Negating twice restores the control's
        // value, so this must run once for each freshly read key frame.
        keyFrame.SetParamValue(kKnotLuminance, ParameterValue(-keyFrame.GetParam(kKnotLuminance)));
    }
    bool OwnOpacityBelowFull(KeyFrame& keyFrame) override {
        // Color 2's alpha counts only while the checkbox is on: with it off, an alpha of 100 still
        // answers false. Full is 255, so 254 already answers true.
        return IsParameterChecked(SInt32(kUseColor2)) && keyFrame.GetParam(kColor2Alpha) < 255.0f;
    }
    void SuperviseOwn(Supervision& supervision) override {
        const bool on = IsParameterChecked(SInt32(kUseColor2));
        for (UInt32 id : kColor2Rows)
            LiveParameter(supervision, id, on);
    }
};

} // namespace FractalNoiseFilterNS

FilterShell* InstantiateFilter() {
    // Null when the object's storage can't be allocated, so the caller has to test the result.
    return new (std::nothrow) FractalNoiseFilterNS::FractalNoiseFilter;
}

const SInt32 gPluginFilterID = 106;

ZKT_END_NAMESPACE
