// Placing a layer's rectangle in the frame as four corners.
#include "BaseMatrixRenderer.h"

#include <cmath>
#include <utility>

ZKT_BEGIN_NAMESPACE

namespace {

// Crop fractions of the left, top, right and bottom edge.
constexpr uint32_t kCropLeft = 24;
constexpr uint32_t kCropTop = 25;
constexpr uint32_t kCropRight = 26;
constexpr uint32_t kCropBottom = 27;

// The corner order is top left, top right, bottom right, bottom left; the swaps and turns in
// CropSource depend on it. Values narrow to float here, after the arithmetic is done.
void SetCorners(Vector2* poly, long double x0, long double y0, long double x1, long double y1) {
    poly[0] = Vector2(float(x0), float(y0));
    poly[1] = Vector2(float(x1), float(y0));
    poly[2] = Vector2(float(x1), float(y1));
    poly[3] = Vector2(float(x0), float(y1));
}

} // namespace

void BaseMatrixRenderer::SetPolyToFrame(Vector2* poly, ShortRect frame, ShortRect layer, bool crop,
                                        bool exactCrop) {
    // With field rendering on, both heights count double while the widths stay, so y runs over
    // twice the lines.
    const long double fieldScale = GetFieldRendering() ? 2.0L : 1.0L;
    const long double w1 = frame.Width(), w2 = layer.Width();
    const long double h1 = frame.Height() * fieldScale, h2 = layer.Height() * fieldScale;
    // A frame 100 wide and a layer 60 wide give 20 to 80; a layer 140 wide gives -20 to 120,
    // beyond the frame on both sides.
    long double x0 = (w1 - w2) / 2, x1 = (w1 + w2) / 2;
    long double y0 = (h1 - h2) / 2, y1 = (h1 + h2) / 2;
    if (crop) {
        const long double w = x1 - x0, h = y1 - y0;
        long double l = w * GetParam(kCropLeft), r = w * GetParam(kCropRight);
        long double t = h * GetParam(kCropTop), b = h * GetParam(kCropBottom);
        // Truncation applies to the amounts cut off, not to the corners: a centred edge at 20.5
        // with a crop of 12.5 moves to 32.5.
        if (!exactCrop) {
            l = std::trunc(l);
            r = std::trunc(r);
            t = std::trunc(t);
            b = std::trunc(b);
        }
        x0 += l;
        x1 -= r;
        y0 += t;
        y1 -= b;
    }
    SetCorners(poly, x0, y0, x1, y1);
}

void BaseMatrixRenderer::CropSource(ShortRect source, Vector2* poly, FaceFlip flip) {
    const long double w = source.Width(), h = source.Height();
    const long double left = source.left + w * GetParam(kCropLeft);
    // The right edge is measured from source.left: left 10, width 200 and a right crop of 0.25
    // give 160. Unlike SetPolyToFrame, nothing is truncated.
    const long double right = source.left + (1.0L - GetParam(kCropRight)) * w;
    const long double top = source.top + h * GetParam(kCropTop);
    const long double bottom = source.top + (1.0L - GetParam(kCropBottom)) * h;
    SetCorners(poly, left, top, right, bottom);

    // The quarter turns read from this copy, since their loops overwrite poly as they go.
    const Vector2 c[4] = {poly[0], poly[1], poly[2], poly[3]};
    switch (flip) {
    case eFaceFlipHorizontal:
        std::swap(poly[0], poly[1]);
        std::swap(poly[2], poly[3]);
        break;
    case eFaceFlipVertical:
        std::swap(poly[0], poly[3]);
        std::swap(poly[1], poly[2]);
        break;
    case eFaceFlipBoth:
        std::swap(poly[0], poly[2]);
        std::swap(poly[1], poly[3]);
        break;
    case eFaceFlipTurnRight:
        // The first corner takes the old bottom left and the second the old top left; the left
        // turn shifts the other way.
        for (int i = 0; i < 4; ++i)
            poly[i] = c[(i + 3) % 4];
        break;
    case eFaceFlipTurnLeft:
        for (int i = 0; i < 4; ++i)
            poly[i] = c[(i + 1) % 4];
        break;
    default:
        break;
    }
}

ZKT_END_NAMESPACE
