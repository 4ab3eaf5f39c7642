// Light rays from the source drawn short and contracted around a held-out
// centre; the light is taken from whichever source "Light From" names, with
// the edge sources tuned in the "Edges" group, exactly as the user set them.
#include "lights/common/LightRayFrame.h"
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
#include "params/ParamDescriptor.h"
#include "shell/BaseLightRaysFilter.h"
#include "shell/LightRayEntries.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace PuffyLightFilterNS {

namespace {

using namespace lightmaps;

constexpr char kName[] = "ZKT Rays Puffy";

const AEParamInfo kOwnRows[] = {AEParamInfo(kLightSourceX, "Light Source", 2, "", 0x100)};

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = lightrayrows::BuildTable(kName, kOwnRows);
    return rows;
}

// The holdout slider widens to 100 where values are limited to the slider.
const lightrayentries::Entry kHoldout = {
    kHoldoutRadius, lightrayentries::kSlider, -4, -10000, 1000, -20, 20, 100, true};

// Slots 117 and 118 answer the other way round in this effect: 116 (a true
// flag) and true (number 1); nothing reads them.
const LightRayIdentity kIdentity = {kName, 5163, lightrayframe::kCheckOutControls, 0, 1, Rows,
                                    6,     -4};

} // namespace

class PuffyLightFilter : public LightRayFrame {
public:
    PuffyLightFilter() : LightRayFrame(kIdentity) {
        InitParameterMap(GetParamInfo());
        BaseLightRaysFilter::InitParameterMap(GetParamInfo(), 0);
    }
    ~PuffyLightFilter() override = default;

    // Not the base's virtual: the effect's own entries, made first.
    void InitParameterMap(ParamDescription& d) {
        lightrayframe::DeclareAbsent(d, kRayFalloffBase, ParamDescriptor(0, 100, 0, 100, 6, 0, 0));
        lightrayframe::DeclareAbsent(d, kExtendRays,
                                     ParamDescriptor(-2000, 2000, 0, 200, 15, 0, 0));
        lightrayframe::DeclareAbsent(
            d, kRayLength, ParamDescriptor(0, 1000, 0, GetMaxRayLengthSliderDefault(), 50, 0, 0));
        lightrayentries::DeclareAbsent(d, &kHoldout, 1);
        lightrayframe::DeclareAbsent(d, kContractRays, ParamDescriptor(0, 1000, 0, 100, 6, 0, 0));
    }
    using BaseLightRaysFilter::InitParameterMap;
};

} // namespace PuffyLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) PuffyLightFilterNS::PuffyLightFilter;
}

const SInt32 gPluginFilterID = 76;

ZKT_END_NAMESPACE
