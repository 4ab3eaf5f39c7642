// Light rays cast from a cartoon line image of the source: one channel (or
// the chosen pixels) becomes black-and-white stroked outlines, slightly
// blurred, from which the rays start; the light may be laid over those
// outlines drawn in an edge colour.
#include "lights/common/LightRayFrame.h"
#include "PluginEntry.h"
#include "params/ParamDescriptor.h"
#include "shell/BaseLightRaysFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace CartoonLightFilterNS {

namespace {

using namespace lightmaps;
using lightrayframe::kSmoothDetailsControl;

constexpr char kName[] = "ZKT Rays Cartoon";

const AEParamInfo kOwnRows[] = {
    AEParamInfo(kCartoonThreshold, "Cartoon Threshold", 1, "", 0x20),
};

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows =
        lightrayframe::BuildEdgeSourceTable(kName, "Cartoon From", "Line Thickness", kOwnRows);
    return rows;
}

// By "Cartoon From" item: the light-source kinds whose edge maker strokes
// the outlines of alpha, luma, red, green, blue and the chosen pixels.
const UInt32 kCartoonKinds[] = {4, 3, 12, 13, 14, 19};

const LightRayIdentity kIdentity = {kName, 5164, lightrayframe::kCheckOutControls, 15, 121, Rows};

// The effect's own entries, made before the family's.
void DeclareOwnEntries(ParamDescription& d) {
    lightrayframe::DeclareAbsent(d, 0x5E0085, ParamDescriptor(1u, 17, false));
    lightrayframe::DeclareAbsent(d, 0x5E0086, ParamDescriptor(-30000, 30000, -200, 200, 100, 0, 0));
    lightrayframe::DeclareEdgeSourceEntries(d, 20);
}

} // namespace

class CartoonLightFilter : public EdgeSourceLightFrame {
public:
    CartoonLightFilter() : EdgeSourceLightFrame(kIdentity, kCartoonKinds, DeclareOwnEntries) {}

private:
    void SetDerivedParameters() override {
        SetScaledParam(kSmoothDetails, kSmoothDetailsControl, 0.05L);
        // The outlines' bloom is fixed.
        SetParam(kEdgeBloom, 0.25f);
    }
};

} // namespace CartoonLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) CartoonLightFilterNS::CartoonLightFilter;
}

const SInt32 gPluginFilterID = 72;

ZKT_END_NAMESPACE
