/*
 * Draws a blurred drop shadow for a source image and works out how far a picture must grow so that
 * the shadow is not cut off. Both jobs refresh the shadow offset through SetShadowOffset before
 * reading it and share BlurRadius and the blur quality. Render hands the drawing to a
 * SimpleShadow, while ComputeAvoidClippingOffsets turns offset and blur extent into a margin for
 * each side.
 */
#include "DropShadowRenderer.h"

#include "SimpleShadow.h"
#include "foundation/FloatToInt.h"
#include "image/WorkImage.h"
#include "jobs/Host.h"
#include "render/edges/ProcessMapCompositor.h"
#include "render/filters/SpreadBlur.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr uint32_t kHorizontalScale = 1;
constexpr uint32_t kLayerOpacity = 3;
constexpr uint32_t kShadowIntensity = 14;
constexpr uint32_t kShadowColor = 17;
constexpr uint32_t kShadowSoftness = 23;

// A quality outside the known values falls back to ePyramid, so the later comparisons see a known
// one.
BlurQuality KnownQuality(BlurQuality q) {
    return SInt32(q) < 0 || SInt32(q) > SInt32(ePyramidSmoother) ? ePyramid : q;
}

// Works on the magnitude, so a shift to the left or upwards counts in whole pixels just as one to
// the right or down does.
SInt32 Ceiling(long double v) {
    return BaseShapeRenderer::CeilingOfPositive(std::fabs(v));
}

} // namespace

DropShadowRenderer::DropShadowRenderer(Host* host, BaseKeyFrame& keyFrame, const Matrix4& matrix,
                                       const PixWorld& destination, UInt32 sourceOpacity,
                                       const LongPoint* sourceOffset, float scale,
                                       BlurQuality quality, float gamma)
    : DVE(host, keyFrame, matrix, destination, false), fSourceOpacity(sourceOpacity),
      fSourceOffset(sourceOffset != nullptr ? *sourceOffset : LongPoint()), fScale(scale),
      fQuality(KnownQuality(quality)), fGamma(gamma) {
    // Without a positive scale the destination's width over its horizontal aspect is used, which
    // needs the base class to be constructed already.
    if (fScale <= 0.0f)
        fScale = float((long double)GetDestRect().Width() / GetAspectX());
}

// Softness and horizontal scale both count in hundredths, hence the factor 0.0001: 50 and 100 give
// half of fScale.
float DropShadowRenderer::BlurRadius() const {
    const float r = GetParam(kShadowSoftness) * GetParam(kHorizontalScale) * 0.0001f * fScale;
    // A negative or meaningless softness blurs nothing.
    return r > 0.0f ? r : 0.0f;
}

void DropShadowRenderer::ShiftShadow(Vector2* points, SInt16 count) {
    ShiftShadowAtScale(points, count, fScale);
}

// A positive offset marks the side the shadow moves towards, where shift and blur add up. On the
// other side the shift uses up part of the blur, never going below 0. A shift of 3 with a blur of
// 8 gives 11 and 5; a shift of 10 with a blur of 4 gives 14 and 0.
SInt32 DropShadowRenderer::OffsetWithBlur(SInt32 offset, float shift, SInt32 blur) {
    if (offset > 0)
        return offset + blur;
    return std::max<SInt32>(blur - Ceiling(shift), 0);
}

void DropShadowRenderer::ComputeAvoidClippingOffsets(LongRect& margins, float) {
    SetShadowOffset();
    const float dx = GetShadowOffset().x, dy = GetShadowOffset().y;
    // The margins first hold the bare shift, on one side per axis. OffsetWithBlur tells the sides
    // apart by this, and the work image below is sized from it, so the blur may be added only
    // afterwards.
    margins = LongRect();
    (dx >= 0.0f ? margins.right : margins.left) = Ceiling(dx);
    (dy >= 0.0f ? margins.bottom : margins.top) = Ceiling(dy);
    const float r80 = BlurRadius() * 80.0f;
    SInt32 h, v;
    if (fQuality == ePyramid || fQuality == ePyramidSmoother) {
        // An r80 of 20 reaches 27 with ePyramid and 38 with ePyramidSmoother. The horizontal reach
        // is then divided by the pixel aspect, and the vertical one is halved for field rendering.
        const float b = fQuality == ePyramid ? r80 * 1.35f : r80 * 2.0f * 0.95f;
        h = Ceiling((long double)b / GetPixelAspect());
        v = GetFieldRendering() ? Ceiling(b * 0.5f) : Ceiling(b);
    } else {
        // The extents of the spread blur that a work image of the grown size
        // would get.
        const PixWorld& dest = GetDestPixMap();
        const SInt32 width = dest.Width() + margins.left + margins.right;
        const SInt32 height = dest.Height() + margins.top + margins.bottom;
        // The rectangle has 16-bit sides, so larger sizes are capped at 32767 before the casts.
        std::unique_ptr<PixWorld> work = MakeWorkImage(ShortRect(
            0, 0, SInt16(std::min<SInt32>(height, 32767)), SInt16(std::min<SInt32>(width, 32767))));
        SpreadBlur extents(GetHost(), *work, *work, r80, r80,
                           SpreadBlur::QuantisationStep(fQuality), false, 0.0f, h, v);
    }
    margins.left = OffsetWithBlur(margins.left, dx, h);
    margins.right = OffsetWithBlur(margins.right, dx, h);
    margins.top = OffsetWithBlur(margins.top, dy, v);
    margins.bottom = OffsetWithBlur(margins.bottom, dy, v);
    if (fQuality != ePyramid && fQuality != ePyramidSmoother) {
        margins.left += h;
        margins.right += h;
    }
}

void DropShadowRenderer::Render(const PixWorld& source, ProcessMapCompositor* compositor,
                                const ProcessMap* map) {
    SetShadowOffset();
    // Both factors are percentages and so is the result: 50 and 80 give 40.
    const float opacity =
        float((long double)GetParam(kShadowIntensity) * GetParam(kLayerOpacity) / 100.0L);
    const Vector2 offset = GetShadowOffset();
    const LongPoint pixels = GetShadowPixMapOffset();
    SimpleShadow shadow(GetHost(), source, GetDestPixMap(), GetParamPix32(kShadowColor), offset.y,
                        offset.x, pixels.h, pixels.v, opacity, BlurRadius(), true, &fSourceOffset,
                        fQuality, fGamma);
    // The source opacity matters only when compositing directly; with a compositor the shadow goes
    // to the map and fSourceOpacity is not passed on.
    if (compositor != nullptr)
        shadow.RenderToMap(source, compositor, map);
    else
        shadow.RenderComposite(source, fSourceOpacity);
}

ZKT_END_NAMESPACE
