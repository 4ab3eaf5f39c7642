// The drop shadow every shape renderer starts from: whether there is one,
// its displacement, the room it needs and its soft blob.
#include "render/BaseShapeRenderer.h"

#include "foundation/FloatToInt.h"
#include "image/OffsetPixMaps.h"

#include <cmath>
#include <limits>

ZKT_BEGIN_NAMESPACE

namespace {

// Shadow parameters: distance in pixels of the full-size frame, angle in
// degrees, intensity in percent, colour, softness at 100 % scale.
constexpr uint32_t kHorizontalScale = 1;
constexpr uint32_t kLayerOpacity = 3;
constexpr uint32_t kShadowIntensity = 14;
constexpr uint32_t kShadowDistance = 15;
constexpr uint32_t kShadowAngle = 16;
constexpr uint32_t kShadowColor = 17;
constexpr uint32_t kShadowSoftness = 23;
constexpr uint32_t kShadowSuppression = 726;
constexpr uint32_t kShadowsEnabled = 2094;
constexpr uint32_t kDropShadowOn = 2096;

// A size grown by a shadow, kept within a rectangle's 16 bits.
SInt16 GrowSide(SInt32 side, long double shadow) {
    const long double grown =
        side + (long double)BaseShapeRenderer::CeilingOfPositive(std::fabs(shadow) + 0.001L);
    return grown < 32767.0L ? SInt16(grown) : SInt16(32767);
}

} // namespace

SInt32 BaseShapeRenderer::CeilingOfPositive(long double v) {
    long double whole = std::trunc(v);
    if (std::fmod(v, 1.0L) != 0.0L)
        whole += 1.0L;
    if (!(whole < (long double)std::numeric_limits<SInt32>::max()))
        return std::numeric_limits<SInt32>::max();
    return SInt32(whole);
}

void BaseShapeRenderer::ShiftShadow(Vector2* points, SInt16 count) {
    ShiftShadowAtScale(points, count, (long double)GetDestRect().Width() / GetAspectX());
}

void BaseShapeRenderer::ShiftShadowAtScale(Vector2* points, SInt16 count, long double scale) {
    const float pi = 3.14159274f;
    const long double theta = (long double)GetParam(kShadowAngle) * pi / 180.0L;
    const long double distance = GetParam(kShadowDistance);
    const long double dx = std::cos(theta) * distance * scale;
    long double dy = std::sin(theta) * distance * scale;
    if (GetFieldRendering())
        dy /= 2.0L;
    for (SInt16 i = 0; i < count; ++i) {
        points[i].x = float(points[i].x + dx);
        points[i].y = float(points[i].y + dy);
    }
}

void BaseShapeRenderer::SetShadowOffset() {
    fShadowOffset = Vector2(0.0f, 0.0f);
    ShiftShadow(&fShadowOffset, 1);
    // A shadow falling right or down needs its image moved up and left.
    fShadowPixMapOffset.h = fShadowOffset.x > 0.0f ? -CeilingOfPositive(fShadowOffset.x) : 0;
    fShadowPixMapOffset.v = fShadowOffset.y > 0.0f ? -CeilingOfPositive(fShadowOffset.y) : 0;
}

ShortRect BaseShapeRenderer::ComputeUnClippedRect() const {
    // The extra thousandth gives an exact whole shadow one more pixel.
    return ShortRect(0, 0, GrowSide(fDestPixMap.Height(), fShadowOffset.y),
                     GrowSide(fDestPixMap.Width(), fShadowOffset.x));
}

UInt8 BaseShapeRenderer::HasShadow() const {
    if (GetOption(kShadowSuppression) != 0 || GetOption(kShadowsEnabled) == 0 ||
        GetOption(kDropShadowOn) == 0)
        return 0;
    if (GetParam(kShadowIntensity) == 0.0f || GetParam(kShadowDistance) == 0.0f)
        return 0;
    return 1;
}

float BaseShapeRenderer::GetSoftness(uint32_t parameterID) const {
    const long double length = GetParam(parameterID);
    const long double scale = (long double)GetParam(kHorizontalScale) / 100.0L;
    return float(length / GetAspectX() * scale * fDestPixMap.Box().Width());
}

void BaseShapeRenderer::DrawAlphaShadow(const PixWorld& source, PixWorld* out) {
    if (!HasShadow())
        return;
    Vector2 polyFrom[4], polyTo[4];
    SetPolyToRect(polyTo, fDestPixMap.Box());
    ShiftShadow(polyTo, 4);
    SetPolyToRect(polyFrom, fDestPixMap.Box());
    EnginePixel colour = GetParamColor(kShadowColor);
    colour.alpha = kEngineChannelMax;
    // Two percentages to 0..255, at both depths.
    const long double opacity =
        (long double)GetParam(kShadowIntensity) * GetParam(kLayerOpacity) * 0.0255L;
    const float softness = GetSoftness(kShadowSoftness);
    fDestPixMap.DrawAlphaBlob(GetHost(), source, polyFrom, polyTo, colour,
                              UInt32(TruncToSInt32(opacity)), softness, out, SInt16(GetQuality()));
}

ZKT_END_NAMESPACE
