// Light rays cast from the edges of the source: the edges of one channel (or
// of the chosen pixels) are smoothed, gated against grit and bloomed into
// the light source; the light may be laid over those edges drawn in an edge
// colour.
#include "lights/common/LightRayFrame.h"
#include "PluginEntry.h"
#include "params/ParamDescriptor.h"
#include "shell/BaseLightRaysFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace RadiantEdgesFilterNS {

namespace {

using namespace lightmaps;
using lightrayframe::kSmoothDetailsControl;

constexpr char kName[] = "ZKT Rays Radiant Edges";
constexpr UInt32 kBloom = 0x5E0089;

const AEParamInfo kOwnRows[] = {
    AEParamInfo(kBloom, "Bloom", 2, "", 0x20),
    AEParamInfo(kReduceGrit, "Reduce Grit", 2, "", 0x20),
};

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows =
        lightrayframe::BuildEdgeSourceTable(kName, "Edges From", "Edge Intensity", kOwnRows);
    return rows;
}

// By "Edges From" item: the light-source kinds lit by the edges of alpha,
// luma, red, green, blue and the chosen pixels.
const UInt32 kEdgeKinds[] = {6, 5, 15, 16, 17, 18};

const LightRayIdentity kIdentity = {kName, 5165, lightrayframe::kCheckOutControls, 15, 126, Rows};

// The effect's own entries, made before the family's.
void DeclareOwnEntries(ParamDescription& d) {
    lightrayframe::DeclareEdgeSourceEntries(d, 80);
    lightrayframe::DeclareAbsent(d, kReduceGrit, ParamDescriptor(0, 100, 20, 0, 0));
}

} // namespace

class RadiantEdgesFilter : public EdgeSourceLightFrame {
public:
    RadiantEdgesFilter() : EdgeSourceLightFrame(kIdentity, kEdgeKinds, DeclareOwnEntries) {}

private:
    // The key frame is filled afresh per render: the replaced values never
    // build on an earlier render's.
    void SetDerivedParameters() override {
        SetScaledParam(kSmoothDetails, kSmoothDetailsControl, 0.05L);
        SetScaledParam(kEdgeBloom, kBloom, 0.05L);
        SetScaledParam(kThicknessIntensity, kThicknessIntensity, 2.0L);
        SetScaledParam(kReduceGrit, kReduceGrit, 5.0L);
    }
};

} // namespace RadiantEdgesFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) RadiantEdgesFilterNS::RadiantEdgesFilter;
}

const SInt32 gPluginFilterID = 77;

ZKT_END_NAMESPACE
