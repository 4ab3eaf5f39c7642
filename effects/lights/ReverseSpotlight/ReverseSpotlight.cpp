// A spot light solved from the pool of light it casts: the user drags the
// two ends of the elliptical pool's long axis and squeezes its width; the
// light that casts that ellipse is found and lights the layer as the
// Spotlight's does.
#include "EffectFrame.h"
#include "PluginEntry.h"
#include "lights/common/SpotEffectFrame.h"
#include "foundation/LookupTables.h"
#include "params/ParamDescriptionOwner.h"
#include "render/lighting/SpotLight.h"

#include <cmath>
#include <new>

// Lights a layer with a spot light worked backwards from the elliptical pool it should cast.
// Render reads the pool's corners, squeeze and height, solves for the light that makes such an
// ellipse, and passes the solved geometry to the ordinary SpotLight renderer. The look of the
// light, its gel and its edges are read from the controls as usual; only its position and aim come
// from the solver. When there is no solution, the source is copied through unchanged.
ZKT_BEGIN_NAMESPACE

namespace ReverseSpotLightFilterNS {

namespace {

using namespace effectframe;

// Keyed by plain numbers that kControls repeats for its points and its colour, so an ID changed
// here has to be changed there too. The constructor adds these only where no description exists
// yet.
const OwnEntry kDictionary[] = {
    {367, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.1f, 2, 0)},
    {368, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.9f, 3, 0)},
    {369, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.9f, 2, 0)},
    {370, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.1f, 3, 0)},
    {371, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.775f, 2, 0)},
    {372, ParamDescriptor(-10.0f, 10.0f, -1.5f, 2.0f, 0.3f, 3, 0)},
    {373, ParamDescriptor(0.0f, 100.0f, 80.0f, 0, 0)},
    {374, ParamDescriptor(0.0f, 60.0f, 30.0f, 0, 0)},
    {375, ParamDescriptor(0.0f, 1500.0f, 0.0f, 200.0f, 30.0f, 0, 0)},
    {378, ParamDescriptor(0.0f, 100.0f, 60.0f, 0, 0)},
    {377, ParamDescriptor(0.0f, 100.0f, 0.0f, 0, 0)},
    {379, ParamDescriptor(0.001f, 100.0f, 5.0f, 100.0f, 10.0f, 0, 0)},
    {376, ParamDescriptor(Pix32(255, 255, 255, 255), 12, 0)},
    {380, ParamDescriptor(-100.0f, 100.0f, 0.0f, 0, 0)},
};

const SpotControlSet kControls = {
    &FilterShell::kStrRevSpotlight,
    5054,
    {"Near Corner", "Far Corner", "Displace Light"},
    {{367, 368}, {369, 370}, {4, 5}},
    kSpotDisplace,
    "Light Squeeze",
    {0, 100, 0, 100, 80, 0, 100},
    {0, 100, 0, 100, 30, 0, 100},
    {0, 1500, 0, 200, 30, 0, 500},
    {0.01f, 100, 5, 100, 10, 1, 100},
    1,
    376,
};

} // namespace

class ReverseSpotLightFilter : public SuiteEffect<FilterShell>, public ParamDescriptionOwner {
public:
    ReverseSpotLightFilter() : SuiteEffect(kStrRevSpotlight, kSpotHostIDs, kSpotControlCount, 82) {
        DescribeIfAbsent(GetParamInfo(), kDictionary);
    }
    ~ReverseSpotLightFilter() override = default;

    const char* GetFilterCategory() override { return "ZKT3 Lights"; }
    UInt8 IsMPFilter() override { return 1; }

    // The panel is built wholly from the kControls table, so labels and ranges are changed there.
    void InitParamObjects() override { BuildSpotControls(*this, kControls); }

    SInt32 Render(PixWorld& src, PixWorld& dst) override {
        // Carries the current downsampling into the light's height and the edge settings, so that
        // a reduced preview matches the full frame.
        const float ratio = DownsampleRatio(*this, src);
        const PoolCorners corners =
            ReadPoolCorners(*this, src, kSpotFirstPoint, kSpotSecondPoint, kSpotDisplace);
        const float squeeze = PoolSqueeze(FloatValue(*this, kSpotSpread));
        const float height = PoolLightHeight(squeeze, FloatValue(*this, kSpotElevation), ratio);
        LightApplyDataBlock apply;
        FindEdgesDataBlock edges;
        // A slider value of 100 becomes 256, and 30 becomes 76.8.
        apply.lightIntensity = FloatValue(*this, kSpotIntensity) * 2.56f;
        ReadSpotApply(*this, apply);
        ReadSpotEdges(*this, ratio, edges);
        // Has to follow ReadSpotApply, because the choice of gel layer depends on apply.gelMode.
        const LightLayer gel = GelMatteLayer(*this, kSpotGelLayer, apply.gelMode, src);
        LightLayer lightApply(*this, kSpotLightApplyLayer, src.Height(), src.Width());

        SpotLightGeometryDataBlock solved;
        if (!SolvePoolLight(PoolEllipse(corners, squeeze), height, solved)) {
            // No light casts that pool: the frame stays unlit.
            src.CopyTo(dst, nullptr);
            return 0;
        }
        // The angle points from the target back towards the source, in degrees. A source 10 rows
        // below its target in the same column gives 90, since rows grow downwards.
        edges.direction =
            std::atan2(solved.sourceRow - solved.targetRow, solved.sourceCol - solved.targetCol) *
            k180Pi;
        SpotLightDataBlock spot =
            SpotBlock(*this, kSpotCenterFalloff, kSpotEdgeFalloff, kSpotBestGel);
        // Replaces the block's aim with the solved one. It must come before the elevation below,
        // which is read from the spot and not from the solver's result.
        AimAsSolved(spot, solved);
        // A ratio, not an angle like the direction: a height of 30 at a distance of 50 gives 0.6.
        edges.elevation = spot.sourceHeight / LightDistance(spot);

        // Without a gel image the source stands in, since the light takes a reference and needs
        // some image. The gel and apply layers are declared before the light and so outlive it.
        const PixWorld* gelImage = gel.Image();
        SpotLight light(GetHost(), src, dst, gelImage ? *gelImage : src, lightApply.ApplyImage(),
                        spot, apply, &edges);
        // Any nonzero result from the renderer is reported as the single code 517; 0 means the
        // frame was rendered.
        return light.Render() ? 517 : 0;
    }
};

} // namespace ReverseSpotLightFilterNS

// A failed allocation yields null instead of an exception.
FilterShell* InstantiateFilter() {
    return new (std::nothrow) ReverseSpotLightFilterNS::ReverseSpotLightFilter;
}

const SInt32 gPluginFilterID = 79;

ZKT_END_NAMESPACE
