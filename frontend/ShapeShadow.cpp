/*
 * Copies five shadow values out of the effect's key frame into a temporary one, then has a
 * renderer bound to the destination draw the shape with its shadow.
 */
#include "ShapeShadow.h"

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

void LayDropShadow(FilterShell& shell, const PixWorld& drawn, const PixWorld& destination) {
    Host* host = shell.GetHost();
    KeyFrame keys(host);
    KeyFrame& own = shell.GetKeyFrame();
    keys.SetParam(kShadowSoftnessID, own.GetParam(kShadowSoftnessID));
    // The colour is read as a Pix32 and wrapped in a new ParameterValue; the other four values
    // pass straight from GetParam to SetParam.
    keys.SetParamValue(kShadowColorID,
                       ParameterValue(own.GetParamValue(kShadowColorID).GetPix32()));
    for (UInt32 id : {kShadowDistanceID, kShadowAngleID, kShadowIntensityID})
        keys.SetParam(id, own.GetParam(id));
    Matrix4 matrix(host);
    // Declared after keys and matrix, so the renderer is destroyed before either.
    DropShadowRenderer shadow(host, keys, matrix, destination, kFullSourceOpacity, nullptr, -1.0f,
                              BlurQuality(5), 1.0f);
    shadow.Render(drawn, nullptr, nullptr);
}

} // namespace effectframe

ZKT_END_NAMESPACE
