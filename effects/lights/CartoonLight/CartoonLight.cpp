// Light rays cast from a cartoon line image of the source: one channel (or
// the chosen pixels) becomes black-and-white stroked outlines, slightly
// blurred, from which the rays start; the light may be laid over those
// outlines drawn in an edge colour.
#include "LightRayFrame.h"
#include "LightRayRows.h"
#include "PluginEntry.h"
#include "params/ParamDescriptor.h"
#include "shell/BaseLightRaysFilter.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace CartoonLightFilterNS {

namespace {

using namespace lightmaps;

constexpr char kName[] = "ZKT Rays Cartoon";
constexpr UInt32 kCartoonFrom = 0x5E0087, kSmoothDetailsControl = 0x5E0088;

#define ROW(id, name, count, flags) AEParamInfo(id, name, count, "", flags)

const AEParamInfo kOwnRows[] = {
    AEParamInfo(kCartoonFrom, "Cartoon From", 6, "Alpha|Luma|Red|Green|Blue|Pixel Chooser", 0),
    ROW(kThicknessIntensity, "Line Thickness", 1, 0x20),
    ROW(kSmoothDetailsControl, "Smooth Details", 2, 0x20),
    ROW(kCartoonThreshold, "Cartoon Threshold", 1, 0x20),
    ROW(kLightOverEdges, "Light over Edges", 2, 0),
    ROW(kEdgeColor, "Edge Color", 2, 0x20),
    ROW(kLightSourceX, "Light Source", 2, 0x100),
};

#undef ROW

lightrayrows::Places CartoonPlaces() {
    lightrayrows::Places places;
    places.lightFrom = nullptr;
    places.lightFromCount = 0;
    return places;
}

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows =
        lightrayrows::BuildTable(kName, kOwnRows, CartoonPlaces());
    return rows;
}

const SInt32 kCheckOut[] = {SInt32(kStringMorphRate), SInt32(kShimmerMorphRate), -1};

// By "Cartoon From" item: the light-source kinds whose edge maker strokes
// the outlines of alpha, luma, red, green, blue and the chosen pixels.
const UInt32 kCartoonKinds[] = {4, 3, 12, 13, 14, 19};

const LightRayIdentity kIdentity = {kName, 5164, kCheckOut, 15, 121, Rows};

} // namespace

class CartoonLightFilter : public LightRayFrame {
public:
    CartoonLightFilter() : LightRayFrame(kIdentity) {
        InitParameterMap(GetParamInfo());
        BaseLightRaysFilter::InitParameterMap(GetParamInfo(), 0);
    }
    ~CartoonLightFilter() override = default;

    // Not the base's virtual: the effect's own entries, made first.
    void InitParameterMap(ParamDescription& d) {
        const auto absent = [&](UInt32 id, const ParamDescriptor& entry) {
            if (!d.exists(SInt32(id)))
                d[SInt32(id)] = entry;
        };
        absent(kRayFalloffBase, ParamDescriptor(0, 100, 0, 100, 50, 0, 0));
        absent(kExtendRays, ParamDescriptor(-2000, 2000, 0, 200, 15, 0, 0));
        absent(kRayLength, ParamDescriptor(0, 1000, 0, GetMaxRayLengthSliderDefault(), 80, 0, 0));
        absent(0x5E0085, ParamDescriptor(1u, 17, false));
        absent(0x5E0086, ParamDescriptor(-30000, 30000, -200, 200, 100, 0, 0));
        absent(1, ParamDescriptor(0u, 18, true));
        absent(kThicknessIntensity, ParamDescriptor(0, 10000, 0, 200, 20, 0, 0));
        absent(kSmoothDetailsControl, ParamDescriptor(0, 1000, 0, 100, 5, 0, 0));
        absent(0x5E0089, ParamDescriptor(0, 1000, 0, 100, 5, 0, 0));
        absent(kCartoonFrom, ParamDescriptor(1u, 18, true));
        absent(kApplyMode, ParamDescriptor(1u, 18, true));
        absent(kAttenuation, ParamDescriptor(2u, 18, true));
        absent(kEdgeColor, ParamDescriptor(Pix32(255, 235, 235, 235), 12, 0));
    }
    using BaseLightRaysFilter::InitParameterMap;

private:
    void SelectSource() override { SelectLightSourceKind(kCartoonFrom, kCartoonKinds); }
    void SetDerivedParameters() override {
        SetParam(
            kSmoothDetails,
            float(static_cast<long double>(GetParamFloat(SInt32(kSmoothDetailsControl))) * 0.05L));
        SetParam(kEdgeBloom, 0.25f);
    }
};

} // namespace CartoonLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) CartoonLightFilterNS::CartoonLightFilter;
}

const SInt32 gPluginFilterID = 72;

ZKT_END_NAMESPACE
