/*
 * Plans how a shape's faces are drawn and lays a shadow under the drawn result. PlanFacePasses
 * draws nothing itself: the caller works through the returned count of passes in order.
 * LayDropShadow builds a key frame, a matrix and a renderer that live just for the call.
 */
#include "ShapeEffect.h"

#include "image/Matrix4.h"
#include "params/KeyFrame.h"
#include "render/stylize/DropShadowRenderer.h"
#include "shell/AEHost.h"

ZKT_BEGIN_NAMESPACE

namespace effectframe {

namespace {

// The shadow's values in the effect's key frame, in the order they are
// copied.
constexpr UInt32 kShadowSoftnessID = 23, kShadowColorID = 17, kShadowDistanceID = 15,
                 kShadowAngleID = 16, kShadowIntensityID = 14;
constexpr UInt32 kFullSourceOpacity = 0x100;

} // namespace

SInt32 PlanFacePasses(SInt32 faces, const PixWorld& source, const PixWorld* alternate,
                      float frontOpacity, FacePass passes[2]) {
    // The passes store pointers to these images, so both must outlive the array.
    const PixWorld* back = alternate ? alternate : &source;
    switch (faces) {
    case kFacesFront:
        passes[0] = {&source, kRenderFront, false, frontOpacity};
        return 1;
    case kFacesBack:
        passes[0] = {back, kRenderBack, false, alternate ? 100.0f : frontOpacity};
        return 1;
    case kFacesBoth:
        // The back keeps 100 here even without an alternate, unlike the back-only case: a
        // frontOpacity of 40 gives 100, then 40. It comes first because its pass does not draw
        // over the target.
        passes[0] = {back, kRenderBack, false, 100.0f};
        passes[1] = {&source, kRenderFront, true, frontOpacity};
        return 2;
    default:
        return 0;
    }
}

void LayDropShadow(FilterShell& shell, const PixWorld& drawn, const PixWorld& destination) {
    Host* host = shell.GetHost();
    KeyFrame keys(host);
    KeyFrame& own = shell.GetKeyFrame();
    keys.SetParam(kShadowSoftnessID, own.GetParam(kShadowSoftnessID));
    keys.SetParamValue(kShadowColorID,
                       ParameterValue(own.GetParamValue(kShadowColorID).GetPix32()));
    for (UInt32 id : {kShadowDistanceID, kShadowAngleID, kShadowIntensityID})
        keys.SetParam(id, own.GetParam(id));
    Matrix4 matrix(host);
    DropShadowRenderer shadow(host, keys, matrix, destination, kFullSourceOpacity, nullptr, -1.0f,
                              BlurQuality(5), 1.0f);
    shadow.Render(drawn, nullptr, nullptr);
}

} // namespace effectframe

ZKT_END_NAMESPACE
