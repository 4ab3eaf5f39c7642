// The family's light rays cast from a wedge about the light-source point,
// centred on an angle or running from one angle to another, or the wedge
// shown alone as a mask.
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
#include "lights/common/ShapedLightFrame.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace WedgeLightFilterNS {

namespace {

using namespace lightmaps;
using namespace lightrayentries;
using namespace shapedlight;

constexpr char kName[] = "ZKT Rays Wedge";

constexpr UInt32 kWedgeType = 0x5E006F, kWedgeFrom = 0x5E0070, kWedgeTo = 0x5E0071,
                 kWedgeThickness = 0x5E0072, kWedgeSoftness = 0x5E0073, kWedge = 0x5E00AB;

const AEParamInfo kOwnRows[] = {
    AEParamInfo(SInt32(kWedge), "Wedge", 3, "On|View|Off", 0),
    AEParamInfo(SInt32(kWedgeType), "Type", 2, "Centered|From To", 0),
    ShapeRow(kWedgeFrom, "Wedge Center/Wedge From", 2),
    ShapeRow(kWedgeTo, "Wedge To", 2),
    ShapeRow(kWedgeThickness, "Wedge Thickness", 1),
    ShapeRow(kWedgeSoftness, "Wedge Softness", 1),
    LightSourceRow(),
};

// Made on first use, once the shared rows' statics exist.
std::vector<AEParamInfo>& Rows() {
    static std::vector<AEParamInfo> rows = lightrayrows::BuildTable(kName, kOwnRows);
    return rows;
}

// Declared before the family's, so these stand where both name an ID.
const Entry kOwnEntries[] = {
    {kRayFalloffBase, kSlider, 12, 0, 100, 0, 100, 0, true},
    {kExtendRays, kSlider, 0, -2000, 2000, -1000, 1000, 0, true},
    {kRayLength, kSlider, 80, 0, 1000, 0, 200, 500, true},
    {kWedgeType, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kWedge, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kWedgeFrom, kAngle, -90, -35999, 35999, -360, 360, 0, true},
    {kWedgeTo, kAngle, 180, -35999, 35999, -360, 360, 0, true},
    {kWedgeThickness, kSlider, 90, 0, 1000, 0, 400, 0, true},
    {kWedgeSoftness, kSlider, 10, 0, 1000, 0, 100, 0, true},
};

// The default look: extend 0, contract 0, holdout 1; name string 124.
const LightRayIdentity kIdentity = {kName, 5170, lightrayframe::kCheckOutControls, 0, 124, Rows};

const ShapedLightFrame::Modes kModes = {kWedge, shapedlight::kWedgeView, shapedlight::kWedgeOff, 0};

} // namespace

class WedgeLightFilter : public ShapedLightFrame {
public:
    WedgeLightFilter() : ShapedLightFrame(kIdentity, kModes, kOwnEntries) {}
    ~WedgeLightFilter() override = default;

    void InitParamObjects() override {
        ShapedLightFrame::InitParamObjects();
        SuperviseParameterControl(SInt32(kWedgeType));
    }

private:
    PcParms ShapeBlock(UInt8, Vector2 centre, const PixWorld&) override {
        shapedlight::WedgeControls wedge;
        wedge.type = GetParameterPopup(SInt32(kWedgeType));
        wedge.first = GetParamFloat(SInt32(kWedgeFrom));
        wedge.second = GetParamFloat(SInt32(kWedgeTo));
        wedge.thickness = GetParamFloat(SInt32(kWedgeThickness));
        wedge.softness = GetParamFloat(SInt32(kWedgeSoftness));
        return shapedlight::WedgeShape(wedge, centre);
    }
};

} // namespace WedgeLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) WedgeLightFilterNS::WedgeLightFilter;
}

const SInt32 gPluginFilterID = 85;

ZKT_END_NAMESPACE
