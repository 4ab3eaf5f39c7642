// The family's light rays bounded by a conic spot light: the spot's levels
// limit where the rays start ("Bloom") or where the light shows ("Matte"),
// or are shown alone as a grey matte ("View"). The rays radiate from a point
// on the line from the spot's source to its target.
#include "EffectFrame.h"
#include "lights/common/LightRayEffect.h"
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "image/ChannelProcessMap.h"
#include "params/KeyFrame.h"
#include "render/edges/LightDataBlocks.h"
#include "render/lighting/SpotLight.h"
#include "render/lightrays/LightRaysRenderer.h"
#include "render/lightrays/ParametricGradient.h"
#include "shell/AEHost.h"
#include "shell/BaseLightRaysFilter.h"
#include "shell/LightRayEntries.h"
#include "shell/ShellLayer.h"

#include <cmath>
#include <memory>
#include <new>

// Renders a conic spot light into a one-channel map and uses that map to bound the family's light
// rays. RenderRays builds the spot from the parameters, renders its map unless the spot is off,
// and may move the ray centre onto the line between the spot's two points. It then either shows
// the map alone or hands it on as a limit on the rays. The spot's geometry is worked out in
// destination pixels, while the ray centre goes back to the parameters as fractions of the frame.
ZKT_BEGIN_NAMESPACE

namespace RadiantSpotlightFilterNS {

namespace {

using namespace lightmaps;
using namespace lightrayentries;

constexpr char kName[] = "ZKT Rays Radiant Spotlight";

constexpr UInt32 kSpotlight = 0x5E007B, kSpotSourceX = 0x5E007C, kSpotSourceY = 0x5E007D,
                 kSpotTargetX = 0x5E007E, kSpotTargetY = 0x5E007F, kSpotElevation = 0x5E0080,
                 kSpotWidth = 0x5E0081, kSpotSoftness = 0x5E0082, kSpotIntensity = 0x5E0083,
                 kAmbientLight = 0x5E0084, kCentreFromSpot = 0x5E0085, kRayCentre = 0x5E0086;
// The values follow the item order of the "Spotlight" popup string, Bloom|Matte|View|Off, because
// RenderRays casts the popup's value and compares it with these. Reorder both or neither.
enum SpotChoice : UInt8 { kBloom = 0, kMatte = 1, kView = 2, kOff = 3 };
enum TargetChoice : UInt8 { kTargetLight = 0, kTargetSourceLight = 2 };

#define ROW(id, name, count) AEParamInfo(id, name, count, "", 0x20)

// The source and target points have one row each, under the X ID and with a count of 2; the Y IDs
// get entries in kOwnEntries but no row of their own.
const AEParamInfo kOwnRows[] = {
    AEParamInfo(kSpotlight, "Spotlight", 4, "Bloom|Matte|View|Off", 0),
    ROW(kSpotSourceX, "Spotlight Source", 2),
    ROW(kSpotTargetX, "Spotlight Target", 2),
    ROW(kRayCentre, "Light Source", 1),
    ROW(0x5E00A1, "Spotlight Controls", 2),
    ROW(kSpotElevation, "Spotlight Elevation", 1),
    ROW(kSpotWidth, "Spotlight Width", 1),
    ROW(kSpotSoftness, "Spotlight Softness", 1),
    ROW(kSpotIntensity, "Spotlight Intensity", 1),
    ROW(kAmbientLight, "Ambient Light", 1),
    ROW(0x5E00A2, "", 2),
};

#undef ROW

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = lightrayrows::BuildTable(kName, kOwnRows);
    return rows;
}

const SInt32 kCheckOut[] = {SInt32(kStringMorphRate), SInt32(kShimmerMorphRate), -1};

// The effect's own entries; the family's follow where these leave an ID.
const Entry kOwnEntries[] = {
    {kRayFalloffBase, kSlider, 100, 0, 100, 0, 100, 0, true},
    {kExtendRays, kSlider, 10, -2000, 2000, 0, 200, 0, true},
    {kRayLength, kSlider, 80, 0, 1000, 0, 200, 500, true},
    {kSpotlight, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kSpotSourceX, kPointX, 0.1f, 0, 1, 0, 1, 0, true},
    {kSpotSourceY, kPointY, 0.9f, 0, 1, 0, 1, 0, true},
    {kSpotTargetX, kPointX, 0.6f, 0, 1, 0, 1, 0, true},
    {kSpotTargetY, kPointY, 0.4f, 0, 1, 0, 1, 0, true},
    {kSpotElevation, kSlider, 80, 0, 1000, 0, 400, 1000, true},
    {kSpotWidth, kSlider, 20, 0, 120, 0, 60, 120, true},
    {kSpotSoftness, kSlider, 10, 0.01f, 100, 5, 100, 0, true},
    {kSpotIntensity, kSlider, 100, 0, 2000, 0, 200, 0, true},
    {kAmbientLight, kSlider, 0, 0, 100, 0, 100, 0, true},
    {kCentreFromSpot, kCheckbox, 1, 0, 0, 0, 0, 0, false},
    {kRayCentre, kSlider, 0, -30000, 30000, -300, 300, 0, true},
};

// Reads the key frame's value as it stands. For the spot's points that is a fraction of the frame,
// which the caller multiplies by the width or height.
float RawValue(KeyFrame& keyFrame, UInt32 id) {
    return keyFrame.GetParamValue(id).GetFloat();
}

const LightRayIdentity kIdentity = {kName, 5166, kCheckOut, 10, 127, Rows};

} // namespace

class RadiantSpotlightFilter : public LightRayEffect {
public:
    RadiantSpotlightFilter() : LightRayEffect(kIdentity) {
        DeclareAbsent(GetParamInfo(), kOwnEntries);
        BaseLightRaysFilter::InitParameterMap(GetParamInfo(), 0);
    }
    ~RadiantSpotlightFilter() override = default;

    // The two spot points are appended after whatever the base puts in the list, so their order
    // here fixes their place in the popup.
    SInt32 BuildDynamicPopupString(std::string& items) override {
        AEPixelChooserFilter::BuildDynamicPopupString(items);
        items += "|Spot Source|Spot Target";
        return 4;
    }
    // Passes the X IDs of source and target in the same order as the two popup items added above.
    UInt32 GetMTApplyParam(UInt32 tracker) override {
        return TrackedPoint(tracker, kSpotSourceX, kSpotTargetX);
    }

private:
    void RenderRays(const PixWorld& source, const PixWorld& destination, Work& work) override {
        AEHost* host = GetHost();
        const bool fields = host && host->GetFieldRendering();
        KeyFrame& keyFrame = GetKeyFrame();
        const float width = float(destination.Width()), height = float(destination.Height());
        SpotLightDataBlock spot;
        // Fractions become pixels: 0.1 across a destination 1000 pixels wide gives column 100.
        spot.sourceCol = RawValue(keyFrame, kSpotSourceX) * width;
        spot.sourceRow = RawValue(keyFrame, kSpotSourceY) * height;
        spot.targetCol = RawValue(keyFrame, kSpotTargetX) * width;
        spot.targetRow = RawValue(keyFrame, kSpotTargetY) * height;
        // Elevation is in full-resolution pixels, so it shrinks with the layer: 80 at half
        // resolution gives 40.01. The added 0.01 keeps the height above zero when the slider is at
        // 0.
        spot.sourceHeight = GetParamFloat(SInt32(kSpotElevation)) *
                                (float(source.Width()) / float(FullResPixelWidth())) +
                            0.01f;
        // The slider goes down to 0; the extra 0.1 keeps the cone from closing completely.
        spot.coneAngle = GetParamFloat(SInt32(kSpotWidth)) + 0.1f;
        // A cone: the engine's block starts as a diffuse light.
        spot.lightType = 1;
        spot.centerFalloff = 0;
        spot.edgeFalloff = GetParamFloat(SInt32(kSpotSoftness)) / 100.0f;
        spot.gelQuality = kFilterQualityNone;
        spot.endKnot = 1.0f;
        spot.perspectiveGel = 1;
        // A vertical aim is moved off the exact vertical; equal points stay.
        if (std::fabs(spot.targetCol - spot.sourceCol) < 0.01f && spot.targetRow != spot.sourceRow)
            spot.targetCol = spot.sourceCol + 0.01f;
        LightApplyDataBlock apply;
        // A slider value of 100 becomes 400.
        apply.ambient = GetParamFloat(SInt32(kAmbientLight)) * 1024.0f / 256.0f;
        const float dr = spot.targetRow - spot.sourceRow, dc = spot.targetCol - spot.sourceCol;
        const float d = std::sqrt(dr * dr + dc * dc + spot.sourceHeight * spot.sourceHeight);
        // The factor d / height makes up for a slanted aim. With the light straight above its
        // target it is close to 1; at height 30 and 40 pixels to the side, d is 50 and the factor
        // about 1.66, so an intensity of 100 gives about 142 instead of 85. The 0.1 keeps the
        // quotient bounded when the height is near zero.
        apply.lightIntensity = GetParamFloat(SInt32(kSpotIntensity)) * 1024.0f / 600.0f * d /
                               (spot.sourceHeight + 0.1f) * 0.5f;

        const UInt8 mode = UInt8(GetOption(kSpotlight));
        // Owns the map until RenderRays returns, by whichever path. It stays null only for kOff,
        // which is why the other modes use it below without a null test.
        std::unique_ptr<ChannelProcessMap> spotMap;
        if (mode != kOff) {
            spotMap.reset(
                new ChannelProcessMap(destination.Height(), destination.Width(), fields, true));
            if (!spotMap->IsValid())
                ThrowOSErr(-108);
            SpotLight light(host, destination, destination, destination, nullptr, spot, apply,
                            nullptr);
            light.RenderProcessMap(spotMap.get());
        }
        // The fractions are read again because spot.targetCol may have been nudged off the
        // vertical above. With x at 0.1 and 0.6, a slider value of 50 puts the rays at 0.35; 0 is
        // the source and 100 the target, and values outside that range carry the centre past
        // either end. When the option is off, the light source parameters keep their values.
        if (GetOption(kCentreFromSpot) != 0) {
            const float t = GetParamFloat(SInt32(kRayCentre)) / 100.0f;
            const float sx = RawValue(keyFrame, kSpotSourceX) * width;
            const float sy = RawValue(keyFrame, kSpotSourceY) * height;
            const float tx = RawValue(keyFrame, kSpotTargetX) * width;
            const float ty = RawValue(keyFrame, kSpotTargetY) * height;
            SetParam(kLightSourceX, (sx + (tx - sx) * t) / width);
            SetParam(kLightSourceY, (sy + (ty - sy) * t) / height);
        }
        // The map itself is the picture in this mode, so no rays are run.
        if (mode == kView) {
            spotMap->TranslateTo(destination);
            return;
        }
        if (GetErrorStatus() != 0)
            return;

        ChannelProcessMap* chooserMap = GetLightRaysChooserMap();
        const UInt8 target = UInt8(GetOption(kPixelChooserTarget));
        ChannelProcessMap* sourceMask = nullptr;
        ChannelProcessMap* outputMask = nullptr;
        // The spot limits where rays start. If the pixel chooser already limits the source light,
        // the two maps are combined through ScaleProcessMap and no separate mask is set; otherwise
        // the spot map becomes the source mask. Matte does the same for the finished light, with
        // kTargetLight as the clashing target.
        if (mode == kBloom) {
            if (target == kTargetSourceLight && chooserMap)
                spotMap->ScaleProcessMap(chooserMap);
            else
                sourceMask = spotMap.get();
        } else if (mode == kMatte) {
            if (target == kTargetLight && chooserMap)
                spotMap->ScaleProcessMap(chooserMap);
            else
                outputMask = spotMap.get();
        }
        // With the spot off both pointers are null and the rays run unbounded. The masks belong to
        // spotMap, so the renderer may use them only until this method returns.
        RunRays(source, destination, work, [&](LightRaysRenderer& renderer) {
            if (sourceMask)
                renderer.SetLightSourceMask(sourceMask);
            if (outputMask)
                renderer.SetLightOutputMask(outputMask);
        });
    }
};

} // namespace RadiantSpotlightFilterNS

// Returns null when the allocation fails, so the caller has to test the result.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) RadiantSpotlightFilterNS::RadiantSpotlightFilter;
}

const SInt32 gPluginFilterID = 78;

ZKT_END_NAMESPACE
