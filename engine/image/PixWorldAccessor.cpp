/*
 * Samples an image at 24.8 positions by mixing the four nearest pixels; the two methods differ in
 * what lies past the edges. Both split the position into neighbours and weights, feed these to one
 * running sum and store its result through out. The sum works in premultiplied colour, so a
 * transparent neighbour's hidden colour cannot tint the result. Its final shift by 8 takes the
 * four weights to total 256.
 */
#include "PixWorldAccessor.h"

#include "BilinearFactors.h"
#include "foundation/Premultiply.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

// Weighted sums of alpha and of colour, premultiplied unless the pixel is opaque.
struct PremultipliedSum {
    UInt32 alpha = 0, red = 0, green = 0, blue = 0;

    void Add(const EnginePixel& p, UInt32 w) {
        const UInt32 a = p.alpha;
        if (w == 0 || a == 0)
            return;
        alpha += w * a;
        if (a == UInt32(kEngineChannelMax)) {
            red += w * p.red;
            green += w * p.green;
            blue += w * p.blue;
        } else {
            red += w * PremultiplyChannel(p.red, a);
            green += w * PremultiplyChannel(p.green, a);
            blue += w * PremultiplyChannel(p.blue, a);
        }
    }

    EnginePixel Result() const {
        // Adding 128 rounds to nearest: in the 8-bit build one opaque neighbour at weight 128
        // gives (128 x 255 + 128) >> 8 = 128.
        const UInt32 a = (alpha + 128) >> 8;
        if (a == 0)
            return EnginePixel(0, 0, 0, 0);
        const UInt32 r = (red + 128) >> 8, g = (green + 128) >> 8, b = (blue + 128) >> 8;
        if (a == UInt32(kEngineChannelMax))
            return EnginePixel(EngineChannel(a), EngineChannel(r), EngineChannel(g),
                               EngineChannel(b));
        return EnginePixel(EngineChannel(a), EngineChannel(UnPremultiplyChannel(r, a)),
                           EngineChannel(UnPremultiplyChannel(g, a)),
                           EngineChannel(UnPremultiplyChannel(b, a)));
    }
};

} // namespace

void PixWorldAccessor::BilinearSampleClamped(EnginePixel* out, SInt32 y, SInt32 x) const {
    BilinearFactors f;
    f.SetFixed(y, x);
    PremultipliedSum sum;
    // Tests each neighbour by itself; a rejected one adds nothing, so alpha fades across the edge.
    // An empty view rejects all four and gives transparent black.
    auto add = [&](SInt32 row, SInt32 col, SInt32 w) {
        if (row >= 0 && row < height && col >= 0 && col < width)
            sum.Add(Row(row)[col], UInt32(w));
    };
    add(f.first, f.second, f.w00);
    add(f.first, f.secondNext, f.w01);
    add(f.firstNext, f.second, f.w10);
    add(f.firstNext, f.secondNext, f.w11);
    *out = sum.Result();
}

void PixWorldAccessor::BilinearSampleWrapRows(EnginePixel* out, SInt32 y, SInt32 x) const {
    if (width <= 0 || height <= 0) {
        *out = EnginePixel(0, 0, 0, 0);
        return;
    }
    // Callers keep within these; held here so nothing is read outside.
    x = std::clamp<SInt32>(x, 0, width * 256 - 1);
    // Keeps the first row at 2 height - 2 or less: with 4 rows y stops at 1791, row 6 becomes row
    // 2, and the row after it, 3, still exists.
    y = std::clamp<SInt32>(y, 0, (2 * height - 1) * 256 - 1);
    BilinearFactors f;
    f.SetFixed(y, x);
    SInt32 row0 = f.first, row1;
    if (row0 < lastRow) {
        row1 = row0 + 1;
    } else if (row0 == lastRow) {
        row1 = 0;
    } else {
        row0 -= height;
        row1 = row0 + 1;
    }
    const SInt32 col0 = f.second, col1 = std::min(f.secondNext, width - 1);
    const EnginePixel* a = Row(row0);
    const EnginePixel* b = Row(row1);
    PremultipliedSum sum;
    sum.Add(a[col0], UInt32(f.w00));
    sum.Add(a[col1], UInt32(f.w01));
    sum.Add(b[col0], UInt32(f.w10));
    sum.Add(b[col1], UInt32(f.w11));
    *out = sum.Result();
}

ZKT_END_NAMESPACE
