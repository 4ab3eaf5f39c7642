/*
 * Fills an axis-aligned rectangle around a projected particle and supplies the coverage
 * compositing that the line shapes share. Draw turns the centre and half extents into 24.8 fixed
 * point, clips the whole pixels to the image and fills them. At quality 2 it then adds one-pixel
 * edges and corners weighted by the fractions. Interior, edges and corners are separate ranges, so
 * no pixel is composited twice, which would show with a translucent colour.
 */
#include "SolidRectangle.h"

#include "ParticleCamera.h"
#include "foundation/FloatToInt.h"
#include "image/PixWorld.h"
#include "image/PolygonCoverage.h"
#include "image/RGBMix.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr int kShift = 15;
// An 8-bit edge coverage on the 16-bit scale, as a channel is carried.
SInt32 Carried(SInt32 c) {
    // 255 is set apart because 255 * 257 >> 1 is 32767, one short of full.
    return c == 255 ? 0x8000 : (c * 257) >> 1;
}
#else
constexpr int kShift = 8;
SInt32 Carried(SInt32 c) {
    return c;
}
#endif

// The coverage of a whole pixel of the interior.
constexpr SInt32 kInterior = ZKT_IS_16BIT ? 0x8000 : 255;

SInt32 Corner(SInt32 a, SInt32 b) {
#if ZKT_IS_16BIT
    return SInt32((SInt64(a) * b) >> 15);
#else
    // Product of two edge coverages. The + 1 keeps full times full at full: 255 * 256 >> 8 is 255,
    // while 128 with 128 gives 64.
    return (a * (b + 1)) >> 8;
#endif
}

} // namespace

void CompositeWithCoverage(EnginePixel& pixel, EnginePixel colour, SInt32 coverage,
                           const RGBMix* mixer) {
    if (coverage > kShapeFullCoverage)
        coverage = kShapeFullCoverage;
    if (coverage < 0)
        coverage = 0;
    const SInt32 full = ZKT_IS_16BIT ? 0x8000 : 255;
    const auto scaled = EngineChannel((SInt64(colour.alpha) * coverage) >> kShift);
    if (!mixer || pixel.alpha == 0) {
        // In the 8-bit build coverage 255 would scale an alpha of 255 down to 254, so from full up
        // the colour keeps its own alpha. The mixer path below scales in either case.
        if (coverage < full)
            colour.alpha = scaled;
        CompositePixelOver(pixel, colour);
        return;
    }
    colour.alpha = scaled;
    // The mixer writes to pixel, so it gets the old value as a copy.
    const EnginePixel background = pixel;
    mixer->CompositePixel(pixel, colour, background);
}

SolidRectangle::SolidRectangle(Host* host, const EnginePixel* colour, float w, float h, RGBMix* mix)
    : HostDependent(host), color(*colour), width(w), height(h), mixer(mix) {}

void SolidRectangle::Draw(PixWorld* destination, float x, float y, float z,
                          ParticleCamera* camera) {
    if (!destination || !destination->Valid() || !camera)
        return;
    const Vector3 seen = camera->ViewThruCamera(Vector3(x, y, z), true);
    // Half the extent in 1/256 pixels, hence 128: width 10 at scale 1 gives 1280, which is 5.0
    // pixels.
    const double hwExact = double(width) * seen.z * 128, hhExact = double(height) * seen.z * 128;
    const double cxExact = double(seen.x) * 256, cyExact = double(seen.y) * 256;
    // Only what fits 24.8 fixed point with room for the edges is drawn.
    const double limit = 1 << 29;
    // Below 2^29 each, centre plus half extent stays under 2^30. The negated test also rejects
    // values that are not numbers.
    for (double v : {hwExact, hhExact, cxExact, cyExact})
        if (!(std::fabs(v) < limit))
            return;
    const SInt32 hw = TruncToSInt32(hwExact), hh = TruncToSInt32(hhExact);
    const SInt32 cx = TruncToSInt32(cxExact), cy = TruncToSInt32(cyExact);
    SInt32 left = cx - hw, right = cx + hw, top = cy - hh, bottom = cy + hh;
    // Edge coverages come from the fractions and must be read before left and top are stepped
    // below. A right edge at 9.5 is 2432: whole columns end at 8 and column 9 gets 128.
    const SInt32 cL = Carried(255 - (left & 255)), cT = Carried(255 - (top & 255));
    const SInt32 cR = Carried(right & 255), cB = Carried(bottom & 255);
    const bool high = GetQuality() == 2;
    if (high) {
        // One 256th changes the first whole column only when the fraction is 255, and then cL is
        // 0.
        ++left;
        ++top;
    }
    const SInt32 w = destination->Width(), h = destination->Height();
    const SInt32 x0 = std::max(left >> 8, 0), y0 = std::max(top >> 8, 0);
    const SInt32 x1 = std::min(right >> 8, w), y1 = std::min(bottom >> 8, h);
    auto put = [&](SInt32 column, SInt32 row, SInt32 coverage) {
        if (column < 0 || column >= w || row < 0 || row >= h)
            return;
        CompositeWithCoverage(*destination->PixelPtr(row, column), color, coverage, mixer);
    };
    for (SInt32 row = y0; row < y1; ++row)
        for (SInt32 column = x0; column < x1; ++column)
            put(column, row, kInterior);
    if (!high || x0 > w || x1 <= 0 || y0 > h || y1 <= 0)
        return;
    // A side clipped at the image border has its edge outside, so it is left out.
    if (x0 > 0)
        for (SInt32 row = y0; row < y1; ++row)
            put(x0 - 1, row, cL);
    if (y0 > 0) {
        for (SInt32 column = x0; column < x1; ++column)
            put(column, y0 - 1, cT);
        // A corner is covered by both fractions, so it takes their product.
        if (x0 > 0)
            put(x0 - 1, y0 - 1, Corner(cL, cT));
        if (x1 < w)
            put(x1, y0 - 1, Corner(cR, cT));
    }
    if (x1 < w)
        for (SInt32 row = y0; row < y1; ++row)
            put(x1, row, cR);
    if (y1 < h) {
        for (SInt32 column = x0; column < x1; ++column)
            put(column, y1, cB);
        if (x0 > 0)
            put(x0 - 1, y1, Corner(cL, cB));
        if (x1 < w)
            put(x1, y1, Corner(cR, cB));
    }
}

ZKT_END_NAMESPACE
