// The family's light rays cast from a ring about the light-source point:
// the ring, its inverse, the disc inside it or the field outside it, or the
// ring shown alone as a mask.
#include "lights/common/LightRayRows.h"
#include "PluginEntry.h"
#include "lights/common/ShapedLightFrame.h"
#include "shell/AEHost.h"

#include <new>

ZKT_BEGIN_NAMESPACE

namespace RingLightFilterNS {

namespace {

using namespace lightmaps;
using namespace lightrayentries;
using namespace shapedlight;

constexpr char kName[] = "ZKT Rays Ring";

constexpr UInt32 kRingRadius = 0x5E008B, kRingThickness = 0x5E008C, kRingSoftness = 0x5E008D,
                 kRingAspect = 0x5E008E, kViewMask = 0x5E009F, kRing = 0x5E00A7,
                 kRingScale = 0x5E00A8;

const AEParamInfo kOwnRows[] = {
    AEParamInfo(SInt32(kRing), "Ring", 6, "On|Inverse|Inside Only|Outside Only|View|Off", 0),
    ShapeRow(kRingScale, "Ring Scale", 1),
    ShapeRow(kRingAspect, "Ring Aspect", 1),
    ShapeRow(0x5E00A1, "Ring Controls", 2),
    ShapeRow(kRingRadius, "Ring Radius", 1),
    ShapeRow(kRingThickness, "Ring Thickness", 1),
    ShapeRow(kRingSoftness, "Ring Softness", 1),
    ShapeRow(0x5E00A2, "", 2),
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
    {kExtendRays, kSlider, 15, -2000, 2000, 0, 200, 0, true},
    {kRayLength, kSlider, 80, 0, 1000, 0, 200, 500, true},
    {kRingRadius, kSlider, 10, -2000, 2000, -20, 100, 200, true},
    {kRingThickness, kSlider, 15, 0, 1000, 0, 100, 300, true},
    {kRingSoftness, kSlider, 20, 0, 1000, 0, 100, 0, true},
    {kRingScale, kSlider, 150, 0, 10000, 0, 500, 1000, true},
    {kRingAspect, kSliderWide, 0, -1000, 1000, -100, 100, 500, true},
    {kRing, kPopup, 0, 0, 0, 0, 0, 0, true},
    {kViewMask, kCheckbox, 0, 0, 0, 0, 0, 0, false},
};

// The default look: extend 15, contract 0, holdout 1; name string 125.
const LightRayIdentity kIdentity = {kName, 5167, lightrayframe::kCheckOutControls, 15, 125, Rows};

const ShapedLightFrame::Modes kModes = {kRing, shapedlight::kRingView, shapedlight::kRingOff,
                                        kViewMask};

} // namespace

class RingLightFilter : public ShapedLightFrame {
public:
    RingLightFilter() : ShapedLightFrame(kIdentity, kModes, kOwnEntries) {}
    ~RingLightFilter() override = default;

private:
    PcParms ShapeBlock(UInt8 mode, Vector2 centre, const PixWorld& destination) override {
        shapedlight::RingControls ring;
        ring.radius = GetParamFloat(SInt32(kRingRadius));
        ring.thickness = GetParamFloat(SInt32(kRingThickness));
        ring.softness = GetParamFloat(SInt32(kRingSoftness));
        ring.scale = GetParamFloat(SInt32(kRingScale));
        ring.aspect = GetParamFloat(SInt32(kRingAspect));
        AEHost* host = GetHost();
        return shapedlight::RingShape(ring, mode, centre, float(destination.Width()),
                                      host ? host->GetPixelAspect() : 1.0f);
    }
};

} // namespace RingLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) RingLightFilterNS::RingLightFilter;
}

const SInt32 gPluginFilterID = 80;

ZKT_END_NAMESPACE
