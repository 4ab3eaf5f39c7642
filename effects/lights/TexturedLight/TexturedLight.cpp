// The family's light rays modulated by a procedural noise texture that
// drifts with a flow velocity and morphs through its third coordinate over
// time, optionally computed at a reduced resolution; the texture can also be
// shown alone or left out.
#include "EffectFrame.h"
#include "lights/common/LightRayEffect.h"
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "foundation/SmartPtr.h"
#include "image/Float32Map.h"
#include "params/KeyFrame.h"
#include "render/lightrays/LightRaysRenderer.h"
#include "render/lightrays/ParametricGradient.h"
#include "render/noise/ProcNoiseRenderer.h"
#include "shell/AEHost.h"
#include "shell/BaseLightRaysFilter.h"
#include "shell/LightRayEntries.h"
#include "shell/ShellLayer.h"

#include <algorithm>
#include <memory>
#include <new>

// RenderRays first makes a noise map from the texture controls, then runs the family's rays with
// that map attached to the renderer. The View choice stops after the map is written out, and the
// Off choice leaves the map pointer null so that the rays run unmodulated. Motion comes from
// integrals of the rate controls up to the current time, which is why those controls are listed in
// the check-out table. One shift value sets both the map's size and how the renderer is told to
// read it.
ZKT_BEGIN_NAMESPACE

namespace TexturedLightFilterNS {

namespace {

using namespace lightmaps;
using namespace lightrayentries;

constexpr char kName[] = "ZKT Rays Textured";

constexpr UInt32 kTextureScale = 0x5E0090, kFlowRate = 0x5E0091, kFlowDirection = 0x5E0092,
                 kMorphStart = 0x5E0093, kMorphRate = 0x5E0094, kDownsample = 0x5E0097,
                 kTextureSwitch = 0x5E00A9, kFractalChoice = 0x5E00AA, kHiddenA0 = 0x5E00A0;
// Follows the item order of the "On|View|Off" menu counted from 0, so a reordered menu needs the
// same change here.
enum TextureChoice : UInt8 { kTextureOn = 0, kTextureView = 1, kTextureOff = 2 };

#define ROW(id, name, count) AEParamInfo(id, name, count, "", 0x20)

const AEParamInfo kOwnRows[] = {
    AEParamInfo(kTextureSwitch, "Texture", 3, "On|View|Off", 0),
    ROW(kTextureAmount, "Texture Amount", 1),
    ROW(kTextureScale, "Texture Scale", 1),
    ROW(0x5E00A1, "Noise Map Texture", 2),
    ROW(kTextureBias, "Texture Bias", 1),
    ROW(kFlowRate, "Texture Flow Rate", 1),
    ROW(kFlowDirection, "Texture Flow Directon", 1),
    ROW(kMorphStart, "Texture Morph Start", 1),
    ROW(kMorphRate, "Texture Morph Rate", 1),
    ROW(kTextureRadius, "Texture Radius", 1),
    ROW(kTextureFalloff, "Texture Falloff", 1),
    AEParamInfo(kDownsample, "Downsample", 4, "Off|2|4|8", 0),
    ROW(0x5E00A2, "", 2),
    AEParamInfo(kLightSourceX, "Light Source", 2, "", 0x100),
};

#undef ROW

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = lightrayrows::BuildTable(kName, kOwnRows);
    return rows;
}

// Holds the controls that are integrated over time, closed by -1 because the table is handed over
// without a count. Texture Morph Start is left out, being read at the current time only.
const SInt32 kCheckOut[] = {SInt32(kStringMorphRate), SInt32(kShimmerMorphRate), SInt32(kFlowRate),
                            SInt32(kMorphRate),       SInt32(kFlowDirection),    -1};

const Entry kOwnEntries[] = {
    {kRayFalloffBase, kSlider, 12, 0, 100, 0, 100, 0, true},
    {kExtendRays, kSlider, 15, -2000, 2000, 0, 200, 0, true},
    {kRayLength, kSlider, 80, 0, 1000, 0, 200, 500, true},
    {kTextureAmount, kSlider, 75, -2000, 2000, 0, 300, 1000, true},
    {kTextureRadius, kSlider, 20, 0, 2000, 0, 100, 0, true},
    {kTextureFalloff, kSlider, 10, 0, 2000, 0, 100, 0, true},
    {kTextureScale, kSlider, 15, 1, 10000, 0, 300, 0, true},
    {kFlowRate, kSlider, 35, -1000, 1000, 0, 200, 0, true},
    {kFlowDirection, kAngle, 90, -35999, 35999, -360, 360, 0, true},
    {kMorphRate, kSlider, 25, -1000, 1000, 0, 200, 0, true},
    {kMorphStart, kSlider, 0, -1000, 1000, -100, 100, 0, true},
    {kTextureBias, kSlider, 0, 0, 100, 0, 100, 0, true},
    {kDownsample, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kTextureSwitch, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kFractalChoice, kPopup, 1, 0, 0, 0, 0, 0, true},
    {kHiddenA0, kCheckbox, 0, 0, 0, 0, 0, 0, false},
};

const LightRayIdentity kIdentity = {kName, 5169, kCheckOut, 15, 123, Rows};

} // namespace

class TexturedLightFilter : public LightRayEffect {
public:
    TexturedLightFilter() : LightRayEffect(kIdentity) {
        // Own entries go in before the family's, so that these defaults stand where both name an
        // ID, such as kRayLength.
        DeclareAbsent(GetParamInfo(), kOwnEntries);
        BaseLightRaysFilter::InitParameterMap(GetParamInfo(), 0);
    }
    ~TexturedLightFilter() override = default;

private:
    void RenderRays(const PixWorld& source, const PixWorld& destination, Work& work) override {
        AEHost* host = GetHost();
        KeyFrame& keyFrame = GetKeyFrame();
        const UInt8 texture = UInt8(GetOption(kTextureSwitch));
        // The menu index serves as the shift itself: "Off|2|4|8" gives 0 to 3, which divides by 1,
        // 2, 4 or 8.
        const UInt32 shift = UInt8(GetOption(kDownsample));
        std::unique_ptr<Float32Map> noiseMap;
        if (texture != kTextureOff) {
            ProcNoiseDataBlock block;
            // Integrating the velocity keeps the texture from jumping when its rate or direction
            // is animated. A steady rate of 35 over 2 seconds travels 70, which is an offset of
            // 3.5.
            const Vector2 flow =
                XYIntegralToCurrentTimeInSeconds(SInt32(kFlowRate), SInt32(kFlowDirection));
            block.horizontalOffset = float(flow.x) / 20.0f;
            block.verticalOffset = float(flow.y) / 20.0f;
            // The noise's third coordinate: a start of 0 and a steady morph rate of 25 reach 10
            // after 4 seconds.
            block.depth = GetParamFloat(SInt32(kMorphStart)) +
                          ParameterIntegralToCurrentTimeInSeconds(SInt32(kMorphRate)) / 10.0f;
            block.horizontalScale = block.verticalScale = GetParamFloat(SInt32(kTextureScale));
            block.octaves = 1;
            block.mode = ProcNoiseDataBlock::kTurbulent;
            // The lower limit of 1 matters for tiny frames: a width of 5 shifted by 3 would be 0.
            const SInt32 w = std::max<SInt32>(1, SInt32(destination.Width()) >> shift);
            const SInt32 h = std::max<SInt32>(1, SInt32(destination.Height()) >> shift);
            // The extra row and column cover what the shift drops: 1001 >> 1 is 500, and column
            // 500 at two pixels each stands for pixel 1000. Height comes before width.
            noiseMap.reset(new Float32Map(h + 1, w + 1, 0, shift, false, false));
            {
                // The inner scope ends the noise renderer before the rays start; the map lives on
                // in noiseMap.
                ProcNoiseRenderer noise(host, &keyFrame, block);
                noise.RenderToFloatMap(noiseMap.get());
            }
            // An error raised while the noise was made ends the render here, before the map is
            // shown or used.
            if (GetErrorStatus() != 0)
                return;
            if (texture == kTextureView) {
                noiseMap->TranslateTo(destination);
                return;
            }
        }
        // The renderer gets a bare pointer while noiseMap keeps ownership, so the map has to live
        // until RunRays returns. The shift goes along because the map is smaller than the frame by
        // that factor.
        RunRays(source, destination, work, [&](LightRaysRenderer& renderer) {
            if (noiseMap)
                renderer.SetProcNoiseMap(noiseMap.get(), shift);
        });
    }
};

} // namespace TexturedLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) TexturedLightFilterNS::TexturedLightFilter;
}

const SInt32 gPluginFilterID = 84;

ZKT_END_NAMESPACE
