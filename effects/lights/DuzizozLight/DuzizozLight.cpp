// Streaky rays from a light-source point, coloured through the gradient
// and composited over the source; the rays may be shaped by a profile, the
// luminance of an image's middle row.
#include "lights/common/LightRayFrame.h"
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
#include "params/ParamDescriptor.h"
#include "shell/BaseLightRaysFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace DuzizozLightFilterNS {

namespace {

using namespace lightmaps;

constexpr char kName[] = "ZKT Vera Zovarar";

const AEParamInfo kOwnRows[] = {AEParamInfo(kLightSourceX, "Light Source", 2, "", 0x100)};

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = lightrayrows::BuildTable(kName, kOwnRows);
    return rows;
}

// The default look: extend 15, contract 0, holdout 1; name string 120.
const LightRayIdentity kIdentity = {kName, 5162, lightrayframe::kCheckOutControls, 15, 120, Rows};

} // namespace

class DuzizozLightFilter : public LightRayFrame {
public:
    DuzizozLightFilter() : LightRayFrame(kIdentity, AttenuationRule::kProfile) {
        InitParameterMap(GetParamInfo());
        BaseLightRaysFilter::InitParameterMap(GetParamInfo(), 0);
    }
    ~DuzizozLightFilter() override = default;

    // Not the base's virtual: the effect's own entries, made first.
    void InitParameterMap(ParamDescription& d) {
        lightrayframe::DeclareAbsent(d, kRayFalloffBase, ParamDescriptor(0, 100, 0, 100, 14, 0, 0));
        lightrayframe::DeclareAbsent(d, kExtendRays,
                                     ParamDescriptor(-2000, 2000, 0, 200, 15, 0, 0));
        lightrayframe::DeclareAbsent(
            d, kRayLength, ParamDescriptor(0, 1000, 0, GetMaxRayLengthSliderDefault(), 50, 0, 0));
    }
    using BaseLightRaysFilter::InitParameterMap;
};

} // namespace DuzizozLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) DuzizozLightFilterNS::DuzizozLightFilter;
}

const SInt32 gPluginFilterID = 83;

ZKT_END_NAMESPACE
