/*
 * Places a closed path in the frame once, then turns it into per-pixel coverage one scan line at a
 * time. The constructor moves the path's points about the centre of their bounds and sets the
 * even-odd fill; RenderLine then masks a one-row device and rescales the result for the chooser.
 * The path is borrowed and changed in place, so it must outlive the renderer. Without a path the
 * coverage is zero throughout.
 */
#include "AESplineRenderer.h"

#include "PixelChooser.h"
#include "params/BaseKeyFrame.h"
#include "render/paths/LPath.h"

#include <algorithm>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

SInt32 ToFixed(float v) {
    return RoundToLong(double(fixed1Factor * v));
}

// The device rectangle is 16-bit.
constexpr long kDeviceLimit = 0x7FFF;

} // namespace

AESplineRenderer::AESplineRenderer(BaseKeyFrame& keyFrame, LPath* path, long width, long height,
                                   float pixelAspect)
    : fPath(path) {
    if (!fPath)
        return;
    const Fixed offsetX = ToFixed(keyFrame.GetParam(kOffsetXID));
    const Fixed offsetY = ToFixed(keyFrame.GetParam(kOffsetYID));
    const Fixed scale = ToFixed(keyFrame.GetParam(kScaleID));
    const Fixed angle = ToFixed(keyFrame.GetParam(kRotationID));
    // The identity placement leaves the points untouched, so they pick up no rounding.
    if (offsetX != 0 || offsetY != 0 || scale != kFixed1 || angle != 0) {
        FixedRect bounds;
        fPath->GetBounds(&bounds);
        // Arithmetic halves of the 16.16 sums, taken without overflow.
        const Fixed cx = Fixed((SInt64(bounds.left) + bounds.right) >> 1);
        const Fixed cy = Fixed((SInt64(bounds.top) + bounds.bottom) >> 1);
        MatrixRecord m;
        MatrixSetIdentity(&m);
        // The rotation is made on square pixels, so a turned shape keeps
        // its proportions on pixels of another aspect.
        MatrixScale(&m, ToFixed(pixelAspect), kFixed1, cx, cy);
        MatrixRotate(&m, angle, cx, cy);
        MatrixScale(&m, ToFixed(1.0f / pixelAspect), kFixed1, cx, cy);
        MatrixScale(&m, scale, scale, cx, cy);
        // An offset of 0.5 is 32768 in 16.16, which on a width of 640 gives 20971520, or 320.0.
        // The product is taken in 64 bits because a 32-bit one can overflow.
        MatrixTranslate(&m, PinToLong(SInt64(offsetX) * width),
                        PinToLong(SInt64(offsetY) * height));
        fPath->MapPoints(&m);
    }
    fPath->SetFillType(kPathFillEvenOdd);
}

AESplineRenderer::~AESplineRenderer() = default;

void AESplineRenderer::RenderLine(long line, long width, long* values, const PcParms& parms) {
    if (width <= 0 || !values)
        return;
    // Columns and lines past the device's reach are outside the shape.
    std::vector<SInt32> coverage(size_t(width), 0);
    // The upper test is strict so that line + 1 still fits the 16-bit bottom edge.
    if (fPath && line >= -kDeviceLimit && line < kDeviceLimit) {
        LPath::TBlitDevice device;
        device.address = coverage.data();
        const long drawn = std::min(width, kDeviceLimit);
        device.rowBytes = SInt32(drawn * 4);
        device.top = SInt16(line);
        device.left = 0;
        device.bottom = SInt16(line + 1);
        device.right = SInt16(drawn);
        fPath->Mask(device, kRenderAllLines);
    }
    for (long x = 0; x < width; ++x) {
        // Full coverage of 65536 becomes 1024.
        const long c = coverage[size_t(x)] >> 6;
        values[x] = parms.invert ? PixelChooser::kFullyChosen - c : c;
    }
}

ZKT_END_NAMESPACE
