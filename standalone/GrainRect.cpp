/*
 * Computes rectangles with 64-bit intermediates and clamps each edge on the way back to 16 bits,
 * so a coordinate past the range sticks at the limit instead of wrapping. Points and rectangles
 * take the vertical value first. CenteredAt only works out a shift and leaves the moving and
 * clamping to Offset.
 */
#include "GrainRect.h"

#include "foundation/FloatToInt.h"

#include <algorithm>
#include <limits>

ZKT_BEGIN_NAMESPACE

namespace grainrect {

SInt16 Saturate16(int64_t v) {
    return SInt16(std::clamp<int64_t>(v, std::numeric_limits<SInt16>::min(),
                                      std::numeric_limits<SInt16>::max()));
}

ShortPoint FromVector2(const Vector2& v) {
    return ShortPoint(Saturate16(TruncToSInt32(v.y)), Saturate16(TruncToSInt32(v.x)));
}

ShortRect Make(int32_t width, int32_t height) {
    return ShortRect(SInt16(0), SInt16(0), Saturate16(height), Saturate16(width));
}

// Only the size of r counts, not its place. The halved margin truncates: a width of 10 in a frame
// from 0 to 25 gives 7 to 17.
ShortRect CenterRect(const ShortRect& r, const ShortRect& frame) {
    const int64_t width = int64_t(r.right) - r.left, height = int64_t(r.bottom) - r.top;
    const int64_t left = (int64_t(frame.right) - frame.left - width) / 2 + frame.left;
    const int64_t top = (int64_t(frame.bottom) - frame.top - height) / 2 + frame.top;
    return ShortRect(Saturate16(top), Saturate16(left), Saturate16(top + height),
                     Saturate16(left + width));
}

ShortRect CenteredAt(const ShortRect& r, ShortPoint point) {
    const int64_t cv = (int64_t(r.top) + r.bottom) / 2, ch = (int64_t(r.left) + r.right) / 2;
    return Offset(r, int32_t(point.h - ch), int32_t(point.v - cv));
}

// Edges clamp separately, so a rectangle pushed past the range shrinks: 32000 to 32700 moved by
// 500 becomes 32500 to 32767.
ShortRect Offset(const ShortRect& r, int32_t dh, int32_t dv) {
    return ShortRect(Saturate16(int64_t(r.top) + dv), Saturate16(int64_t(r.left) + dh),
                     Saturate16(int64_t(r.bottom) + dv), Saturate16(int64_t(r.right) + dh));
}

ShortRect Inset(const ShortRect& r, int32_t dh, int32_t dv) {
    return ShortRect(Saturate16(int64_t(r.top) + dv), Saturate16(int64_t(r.left) + dh),
                     Saturate16(int64_t(r.bottom) - dv), Saturate16(int64_t(r.right) - dh));
}

ShortRect Sect(const ShortRect& a, const ShortRect& b) {
    ShortRect out(std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                  std::min(a.right, b.right));
    // Rectangles that merely touch pass this test and keep their position with zero width or
    // height.
    if (out.bottom < out.top || out.right < out.left)
        return ShortRect();
    return out;
}

} // namespace grainrect

ZKT_END_NAMESPACE
