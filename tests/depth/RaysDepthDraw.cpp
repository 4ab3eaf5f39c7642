// Compiled once per engine build; each copy defines its build's function.
#include "RaysDepthDraw.h"

#include "RaysKeys.h"
#include "ZktConfig.h"
// The test host under a name of this build's own: the program holds both
// builds, and one class name for two different classes would be one too
// few.
#if ZKT_IS_16BIT
#define TestHost TestHost16
#else
#define TestHost TestHost8
#endif
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/rays/RayBurst.h"
#include "render/rays/RayBurstRenderer.h"
#include "render/rays/RaysParams.h"

namespace depthtest {

using namespace zkt;
using namespace zkt::rays;

#if ZKT_IS_16BIT
Pixels RaysIn16Bits(const RaysScene& s)
#else
Pixels RaysIn8Bits(const RaysScene& s)
#endif
{
    TestHost host;
    RaysKeys keys;
    keys.Set(kCountID, s.count);
    keys.Option(kShapeID, s.shape);
    keys.Option(kGlowOnID, s.glow ? 1 : 0);
    keys.Option(kGradientTypeID, s.gradient);
    keys.Option(kAngularSplitsOnID, s.angularSplits ? 1 : 0);
    keys.Set(kLengthID, 40);
    // Twice this (the rays' two intensity factors) stays within full
    // opacity: beyond it the colour is brightened by a step of the build's
    // own channel scale.
    keys.Set(kIntensityID, 50);
    if (s.matteOnly) {
        keys.Option(kFocusMatteOnID, 1);
        keys.Option(kRenderMatteOnlyID, 1);
        keys.Option(kUniformAngularFocusID, 0);
    }
    PixWorld source(96, 72), destination(96, 72);
    source.Fill(EnginePixel::Black);
    destination.Fill(EnginePixel::Transparent);
    RayBurstRenderer renderer(&host, &keys, source, destination);
    renderer.GetBurst(0)->Render(destination, 1.0f, 0);
    Pixels out;
    for (SInt32 y = 0; y < destination.Height(); ++y)
        for (SInt32 x = 0; x < destination.Width(); ++x) {
            const EnginePixel p = destination.Pixel(y, x);
#if ZKT_IS_16BIT
            out.push_back({p.alpha, p.red, p.green, p.blue});
#else
            out.push_back({Channel8To16(p.alpha), Channel8To16(p.red), Channel8To16(p.green),
                           Channel8To16(p.blue)});
#endif
        }
    return out;
}

} // namespace depthtest
