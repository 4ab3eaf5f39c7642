// The drop-shadow displacement every shape renderer starts from.
#include "render/BaseShapeRenderer.h"

#include <cmath>
#include <limits>

ZKT_BEGIN_NAMESPACE

namespace {

// Shadow parameters: distance in pixels of the full-size frame, angle in degrees.
constexpr uint32_t kShadowDistance = 15;
constexpr uint32_t kShadowAngle = 16;

// The smallest whole number at or above a positive v, within 32 bits.
SInt32 CeilingOfPositive(float v) {
    long double whole = std::trunc((long double)v);
    if (std::fmod(v, 1.0f) != 0.0f)
        whole += 1.0L;
    if (!(whole < (long double)std::numeric_limits<SInt32>::max()))
        return std::numeric_limits<SInt32>::max();
    return SInt32(whole);
}

} // namespace

void BaseShapeRenderer::ShiftShadow(Vector2* points, SInt16 count) {
    const float pi = 3.14159274f;
    const long double theta = (long double)GetParam(kShadowAngle) * pi / 180.0L;
    const long double scale = (long double)GetDestRect().Width() / GetAspectX();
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

ZKT_END_NAMESPACE
