// One spot light shone from a source point onto a target: the engine's
// light lights the layer through an optional gel or matte, with an optional
// edge light and light-apply layer.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "lights/common/SpotEffectFrame.h"
#include "foundation/LookupTables.h"
#include "params/ParamDescriptionOwner.h"
#include "render/lighting/SpotLight.h"

#include <cmath>
#include <new>

// Render turns the controls into numbers for one SpotLight, which then writes the destination.
// Point controls arrive as fractions of the layer and become rows and columns in source pixels,
// held in a block that the edge settings and the intensity are then derived from. The constructor
// puts this effect's parameter descriptions into the shared parameter info, and InitParamObjects
// builds the controls from one table. The order inside Render matters, since later values are
// computed from the aim as adjusted on the way.
ZKT_BEGIN_NAMESPACE

namespace SpotLightFilterNS {

namespace {

using namespace effectframe;

// The Spotlight's own entries; no control reads those of rows 1 to 13 but
// the colour (313), which both colours share.
const OwnEntry kDictionary[] = {
    {258, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.1f, 2, 0)},
    {259, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.1f, 3, 0)},
    {260, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 2, 0)},
    {261, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.5f, 3, 0)},
    {311, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.6f, 2, 0)},
    {312, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.4f, 3, 0)},
    {262, ParamDescriptor(0.0f, 2.0f, 0.0f, 1.0f, 0.125f, 2, 0)},
    {263, ParamDescriptor(0.0f, 60.0f, 20.0f, 0, 0)},
    {264, ParamDescriptor(0.0f, 2000.0f, 0.0f, 200.0f, 35.0f, 0, 0)},
    {265, ParamDescriptor(0.0f, 100.0f, 60.0f, 0, 0)},
    {266, ParamDescriptor(0.001f, 100.0f, 5.0f, 100.0f, 10.0f, 0, 0)},
    {267, ParamDescriptor(-100.0f, 100.0f, 0.0f, 0, 0)},
    {313, ParamDescriptor(Pix32(255, 255, 255, 255), 12, 0)},
    {314, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
};

const SpotControlSet kControls = {
    &FilterShell::kStrSpotlight,
    5053,
    {"Light Source", "Target", "Displace Light"},
    {{256, 257}, {93, 94}, {4, 5}},
    kSpotSecondPoint,
    "Light Cone Width",
    {0, 1000, 0, 400, 80, 0, 1000},
    {0, 120, 0, 60, 20, 0, 120},
    {0, 2000, 0, 200, 35, 0, 500},
    {0.01f, 100, 5, 100, 10, 5, 100},
    0,
    313,
};

} // namespace

class SpotLightFilter : public SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    SpotLightFilter() : SuiteEffect(kStrSpotlight, kSpotHostIDs, kSpotControlCount, 81) {
        DescribeIfAbsent(GetParamInfo(), kDictionary);
    }
    ~SpotLightFilter() override = default;

    const char* GetFilterCategory() override { return "ZKT3 Lights"; }
    UInt8 IsMPFilter() override { return 1; }

    void InitParamObjects() override { BuildSpotControls(*this, kControls); }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        const float w = float(src.Width()), h = float(src.Height());
        const float full = float(FullResPixelWidth());
        SpotLightDataBlock spot =
            SpotBlock(*this, kSpotCenterFalloff, kSpotEdgeFalloff, kSpotBestGel);
        LightApplyDataBlock apply;
        FindEdgesDataBlock edges;
        const Vector2 source = PointFractions(*this, kSpotFirstPoint);
        const Vector2 target = PointFractions(*this, kSpotSecondPoint);
        const Vector2 displace = PointFractions(*this, kSpotDisplace);
        // A displacement of 0.5 moves nothing: 0.6 on a layer 1000 wide gives 600 - 500 = 100
        // pixels. The same shift goes to source and target, so the light moves without turning.
        const float dx = float(displace.x * w - w / 2.0), dy = float(displace.y * h - h / 2.0);
        spot.sourceRow = source.y * h + dy;
        spot.sourceCol = source.x * w + dx;
        spot.targetRow = target.y * h + dy;
        spot.targetCol = target.x * w + dx;
        // Scaled from full resolution to the current width: an elevation of 80 on 960 of 1920
        // pixels gives 40.01. The 0.01 keeps an elevation of 0 off the layer's plane.
        spot.sourceHeight = FloatValue(*this, kSpotElevation) * w / full + 0.01f;
        spot.coneAngle = FloatValue(*this, kSpotSpread) + 0.1f;
        ReadSpotApply(*this, apply);
        ReadSpotEdges(*this, float(PixelWidth()) / full, edges);
        edges.direction =
            std::atan2(spot.sourceRow - spot.targetRow, spot.sourceCol - spot.targetCol) * k180Pi;
        // The layers outlive the light that reads them.
        const LightLayer gel = GelMatteLayer(*this, kSpotGelLayer, apply.gelMode, src);
        LightLayer lightApply(*this, kSpotLightApplyLayer, src.Height(), src.Width());
        // Comes before LightDistance, so that the distance, the intensity and the edge elevation
        // all use the aim the light will get.
        KeepAimOffVertical(spot);
        const float d = LightDistance(spot);
        // The factor grows as the light leans. At distance 200 and height 100, an intensity of 100
        // gives 256 * 200 / 100.1 * 0.5, about 255.7. The 0.1 keeps the divisor off zero.
        apply.lightIntensity =
            FloatValue(*this, kSpotIntensity) * 2.56f * d / (spot.sourceHeight + 0.1f) * 0.5f;
        edges.elevation = spot.sourceHeight / d;
        const PixWorld* gelImage = gel.Image();
        // The light takes a gel image by dereference, so the source stands in when the layer
        // yields none.
        SpotLight light(GetHost(), src, dst, gelImage ? *gelImage : src, lightApply.ApplyImage(),
                        spot, apply, &edges);
        return light.Render() ? 517 : 0;
    }
};

} // namespace SpotLightFilterNS

FilterShell* InstantiateFilter() {
    return new (std::nothrow) SpotLightFilterNS::SpotLightFilter;
}

const SInt32 gPluginFilterID = 82;

ZKT_END_NAMESPACE
