// Light rays modulated by concentric waves around the light centre that
// travel outwards at the animated speed; the light is weighed by the middle
// row of the layer, from which the ray map derives its per-radius values.
#include "lights/common/LightRayFrame.h"
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
#include "params/ParamDescriptor.h"
#include "shell/BaseLightRaysFilter.h"
#include "shell/LightRayEntries.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace RipplyLightFilterNS {

namespace {

using namespace lightmaps;

constexpr char kName[] = "ZKT Rays Ripply";
constexpr UInt32 kRippleSpeed = 0x5E0078;
// The ray map's mode that derives its per-radius light from the table.
constexpr UInt32 kTableDerivedLight = 12;

#define ROW(id, name, count) AEParamInfo(id, name, count, "", 0x20)
#define POPUP(id, name, text) AEParamInfo(id, name, NumMenuItems(text), text, 0)

const AEParamInfo kOwnRows[] = {
    POPUP(kRipple, "Ripple", "Light Source|Texture 1|Texture 2|Off"),
    ROW(kRippleIntensity, "Ripple Intensity", 2),
    ROW(kWaveWidth, "Wave Width", 1),
    ROW(kRippleSpeed, "Ripple Speed", 2),
    ROW(0x5E00A1, "Ripple Controls", 2),
    AEParamInfo(kWaveform, "Waveform", 22,
                "Sine|Triangle|Square|Sawtooth|Circle|Semicircle|Uncircle|Half Sine|Spectrum "
                "1|Spectrum 2|Spectrum 3|Spectrum 4|Spectrum 5|Spectrum 6|Spectrum 7|Spectrum "
                "8|Spectrum 9|Spectrum 10|Spectrum 11|Spectrum 12|Spectrum 13|Spectrum 14|",
                0),
    ROW(kRippleThickness, "Ripple Thickness", 1),
    ROW(kRipplePhase, "Ripple Phase", 1),
    ROW(0x5E00A2, "", 2),
    AEParamInfo(kLightSourceX, "Light Source", 2, "", 0x100),
};

#undef ROW
#undef POPUP

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    lightrayrows::Places places;
    places.rayStyle = false;
    static std::vector<AEParamInfo> rows = lightrayrows::BuildTable(kName, kOwnRows, places);
    return rows;
}

const SInt32 kCheckOut[] = {SInt32(kStringMorphRate), SInt32(kShimmerMorphRate),
                            SInt32(kRippleSpeed), -1};

// The wavelength's slider widens to 2000 where values are limited to it.
const lightrayentries::Entry kWaveWidthEntry = {
    kWaveWidth, lightrayentries::kSlider, 50, 0, 30000, 0, 400, 2000, true};

const LightRayIdentity kIdentity = {kName, 5168, kCheckOut, 100, 122, Rows, 3, 1};

} // namespace

class RipplyLightFilter : public LightRayFrame {
public:
    RipplyLightFilter() : LightRayFrame(kIdentity) {
        InitParameterMap(GetParamInfo());
        BaseLightRaysFilter::InitParameterMap(GetParamInfo(), 0);
    }
    ~RipplyLightFilter() override = default;

    // Not the base's virtual: the effect's own entries, made first. Its
    // "Ripple" entry wins over the family's, which is off.
    void InitParameterMap(ParamDescription& d) {
        using lightrayframe::DeclareAbsent;
        DeclareAbsent(d, kRayFalloffBase, ParamDescriptor(0, 100, 0, 100, 15, 0, 0));
        DeclareAbsent(d, kRayLength,
                      ParamDescriptor(0, 1000, 0, GetMaxRayLengthSliderDefault(), 60, 0, 0));
        DeclareAbsent(d, kRipple, ParamDescriptor(0u, 18, true));
        DeclareAbsent(d, kWaveform, ParamDescriptor(0u, 18, true));
        lightrayentries::DeclareAbsent(d, &kWaveWidthEntry, 1);
        DeclareAbsent(d, kRippleThickness, ParamDescriptor(0, 100, 0, 100, 50, 0, 0));
        DeclareAbsent(d, kRippleIntensity, ParamDescriptor(0, 1000, 0, 500, 100, 0, 0));
        DeclareAbsent(d, kRippleSpeed, ParamDescriptor(-100, 100, -15, 15, 1, 0, 0));
        DeclareAbsent(d, kRipplePhase, ParamDescriptor(-35999, 35999, -360, 360, 90, 1, 0, 0, 0));
        DeclareAbsent(d, kExtendRays, ParamDescriptor(0, 2000, 0, 200, 100, 0, 0));
    }
    using BaseLightRaysFilter::InitParameterMap;

private:
    // The waves travel one period per unit of speed and second.
    void SetDerivedParameters() override {
        const double travelled =
            double(ParameterIntegralToCurrentTimeInSeconds(SInt32(kRippleSpeed))) * 360.0;
        const double phase = -double(GetParamFloat(SInt32(kRipplePhase))) - travelled;
        SetParam(kRipplePhase, float(phase));
    }
    void SetAttenuationSwitch() override {
        SetOption(lightrayframe::kAttenuationTableSwitch, kTableDerivedLight);
    }
};

} // namespace RipplyLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) RipplyLightFilterNS::RipplyLightFilter;
}

const SInt32 gPluginFilterID = 81;

ZKT_END_NAMESPACE
