// What every shape renderer inherits besides its shadow: cropped
// rectangles, the frame composite, the light and distortion tests and the
// common part of a Z-space layer record.
#include "BaseShapeRenderer.h"

#include "foundation/FloatToInt.h"
#include "image/BandedImageOps.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr uint32_t kHorizontalScale = 1;
constexpr uint32_t kVerticalScale = 2;
constexpr uint32_t kLayerOpacity = 3;
constexpr uint32_t kCropLeft = 24;
constexpr uint32_t kCropTop = 25;
constexpr uint32_t kCropRight = 26;
constexpr uint32_t kCropBottom = 27;
constexpr uint32_t kAmbient = 53;
constexpr uint32_t kDiffuse = 54;
constexpr uint32_t kSpecular = 55;
constexpr uint32_t kLayerAmbient = 713;
constexpr uint32_t kReceivesShadows = 2097;
constexpr uint32_t kCastsShadows = 2105;
constexpr uint32_t kLightReaches = 2124;    // lights 1..3 at 2124..2126
constexpr uint32_t kLightShadowMode = 2127; // lights 1..3 at 2127..2129

// A fraction of a side in whole pixels, truncated.
SInt16 CropPixels(float fraction, SInt16 side) {
    // The product is cut toward zero, so 0.125 of a side of 100 is 12 pixels, not 13.
    return SInt16(TruncToSInt32((long double)fraction * side));
}

bool IsWhole(float v) {
    return std::floor(v) == v;
}

} // namespace

// Opposite edges are cropped separately, both by fractions of the full side. Crops that add up to
// more than 1 therefore cross: 0.75 left and 0.5 right of a width of 100 give a left of 75 and a
// right of 50.
ShortRect BaseShapeRenderer::CalcCropRect(ShortRect r) const {
    const SInt16 w = r.Width(), h = r.Height();
    return ShortRect(SInt16(r.top + CropPixels(GetParam(kCropTop), h)),
                     SInt16(r.left + CropPixels(GetParam(kCropLeft), w)),
                     SInt16(r.bottom - CropPixels(GetParam(kCropBottom), h)),
                     SInt16(r.right - CropPixels(GetParam(kCropRight), w)));
}

void BaseShapeRenderer::CalcCropRect(ShortRect r, FloatRect& out) const {
    out.CropRect(GetParam(kCropLeft), GetParam(kCropTop), GetParam(kCropRight),
                 GetParam(kCropBottom), r);
}

void BaseShapeRenderer::CompositeFrame(const PixWorld& frame, PixWorld* out) {
    const ShortRect a = fDestPixMap.Box(), b = frame.Box();
    ShortRect r(std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right));
    // Boxes that do not meet give crossed edges, such as left 120 and right 100, and are replaced
    // by a default rectangle before the compositor sees them.
    if (r.top > r.bottom || r.left > r.right)
        r = ShortRect();
    // Full strength: the compositor takes 256 as whole, 255 leaves an opaque
    // layer 255/256 opaque.
    CompositeInBands(GetHost(), frame, fDestPixMap, out, r, r, 256.0f);
}

// Ambient 100 with no diffuse and no specular is the neutral setting. The comparison is exact, so
// an ambient of 99.9 already counts as light.
UInt8 BaseShapeRenderer::HasLight() const {
    const bool unchanged =
        GetParam(kAmbient) == 100.0f && GetParam(kDiffuse) == 0.0f && GetParam(kSpecular) == 0.0f;
    return unchanged ? 0 : 1;
}

// The tests assume the corner order of SetCorners, with corners 0 and 2 diagonally opposite. The
// first one that fails answers 1.
UInt8 BaseShapeRenderer::IsDistorted(const Vector2* from, const Vector2* to) const {
    const bool axisAligned = from[0].y == from[1].y && from[2].y == from[3].y &&
                             from[0].x == from[3].x && from[1].x == from[2].x;
    if (!axisAligned)
        return 1;
    // A corner between pixels would mix neighbouring pixels, so even a shift by half a pixel
    // counts as distortion.
    if (!IsWhole(from[0].x) || !IsWhole(from[0].y) || !IsWhole(from[2].x) || !IsWhole(from[2].y))
        return 1;
    if (!IsWhole(to[0].x) || !IsWhole(to[0].y) || !IsWhole(to[2].x) || !IsWhole(to[2].y))
        return 1;
    // A plain shift passes: 10 to 110 onto 30 to 130 keeps the width of 100, while 30 to 131 does
    // not.
    if (to[1].x - to[0].x != from[1].x - from[0].x)
        return 1;
    if (to[3].y - to[0].y != from[3].y - from[0].y)
        return 1;
    return 0;
}

// The caller must have set the light intensities and lightCount beforehand, as the loop tests the
// first and adds to the second. A layer with zero opacity or a zero scale returns early, and the
// fields after that point keep what they held.
void BaseShapeRenderer::ExtractCommonZSpaceLayerData(ZSpaceLayerData* layer) const {
    if (!layer)
        return;
    layer->fOpacity = TruncPercentTo256(GetParam(kLayerOpacity));
    if (layer->fOpacity == 0)
        return;
    if (GetParam(kHorizontalScale) == 0.0f || GetParam(kVerticalScale) == 0.0f)
        return;
    layer->fCastsShadows = GetOption(kCastsShadows) != 0;
    layer->fReceivesShadows = GetOption(kReceivesShadows) != 0;
    layer->fShadowOnly = 0;
    layer->fIsLit = 0;
    // "Ambient Light": the first light's ambient on this layer.
    layer->lightApply[0].ambient = GetParam(kLayerAmbient);
    for (uint32_t i = 0; i < kZSpaceLightCount; ++i) {
        LightApplyDataBlock& light = layer->lightApply[i];
        // 0 follows the layer's own setting, 1 turns the flag on and 2 turns it off, whatever the
        // layer says; other values leave the flag as it came.
        switch (GetOption(kLightShadowMode + i)) {
        case 0:
            light.flag = layer->fReceivesShadows;
            break;
        case 1:
            light.flag = 1;
            break;
        case 2:
            light.flag = 0;
            break;
        default:
            break;
        }
        // A light that does not reach the layer has its intensities zeroed and is not counted, nor
        // is one whose intensities were both zero already. If light 1 shines, light 2 does not
        // reach and light 3 is dark, lightCount rises by 1 and fIsLit is 1.
        if (GetOption(kLightReaches + i) == 0) {
            light.lightIntensity = light.specularIntensity = 0.0f;
        } else if (light.lightIntensity != 0.0f || light.specularIntensity != 0.0f) {
            layer->fIsLit = 1;
            ++layer->lightCount;
        }
    }
    FillLayeredCompositeDataBlock(&layer->fCompositeData, &GetKeyFrame(), true);
}

ZKT_END_NAMESPACE
