/*
 * Prepares a particle image at several sizes and stamps it into a picture through four corners.
 * Build copies the frame as the largest level and derives each smaller one from the level above
 * it. DrawShape measures the quadrilateral, lets LevelFor choose a level close to that size,
 * resamples it into a temporary transparent tile and composites the tile pixel by pixel. Build
 * must have succeeded first; an entry without levels draws nothing.
 */
#include "CustomShapeLevels.h"

#include "ParticleMemoryBudget.h"
#include "foundation/LException.h"
#include "image/PolygonCoverage.h"
#include "image/RGBMix.h"
#include "platform/AlertBox.h"
#include "render/resampling/ScaledResample.h"

#include <algorithm>
#include <cmath>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

#if ZKT_IS_16BIT
constexpr int kShift = 15;
constexpr SInt32 kOpaque = 0x8000;
// The distortion weighs its coverage on the channel scale of the build,
// 0..32768 here: alpha x 256 / 32768 would leave a turned shape at 1/128.
constexpr float kOpacityScale = 1.0f;
#else
// A shift by 8 divides by 256 while opaque is 255, so multiplying two opaque values gives 254.
// Composite therefore avoids the product where it can.
constexpr int kShift = 8;
constexpr SInt32 kOpaque = 255;
// Stretches alpha so that 255 becomes 256.
constexpr float kOpacityScale = 256.0f / 255.0f;
#endif

constexpr SInt32 kMemFull = -108;
// Beyond this a corner cannot be placed to the pixel in single precision.
constexpr float kPlaceLimit = 1 << 24;

// In the 16-bit build half times half is 16384 * 16384 >> 15 = 8192.
EngineChannel Scaled(SInt32 a, SInt32 b) {
    return EngineChannel((SInt64(a) * b) >> kShift);
}

void Composite(EnginePixel& d, const EnginePixel& t, RGBMix* mixer, bool useColour,
               const EnginePixel& colour) {
    const SInt32 a = colour.alpha;
    EnginePixel source = useColour ? colour : t;
    // Without a mixer, or over a fully transparent pixel, there is nothing to blend with and
    // ordinary compositing is enough.
    const bool plain = !mixer || d.alpha == 0;
    if (useColour) {
        // Skips the multiplication for an opaque stencil pixel, so the colour's own alpha is kept
        // exactly.
        if (!plain || t.alpha < kOpaque)
            source.alpha = Scaled(a, t.alpha);
    } else if (!plain || a < kOpaque) {
        source.alpha = Scaled(t.alpha, a);
    }
    if (plain) {
        CompositePixelOver(d, source);
        return;
    }
    // The mixer writes d, so it is given a copy of the old pixel to read.
    const EnginePixel background = d;
    mixer->CompositePixel(d, source, background);
}

} // namespace

bool CustomShapeLevels::Build(const PixWorld& frame, Host* resampleHost) {
    host = resampleHost;
    const SInt32 w = frame.Valid() ? frame.Width() : 0;
    const SInt32 h = frame.Valid() ? frame.Height() : 0;
    SInt32 count = 0;
    SInt64 pixels = 0;
    // A dry run of the level sizes. A 20 x 12 frame gives widths 20, 10 and 5, stopping at 2, for
    // 240 + 60 + 15 pixels. A low, wide frame can reach height 0, which adds nothing.
    for (SInt32 c = w, r = h; c > 3; c /= 2, r /= 2) {
        ++count;
        pixels += SInt64(c) * std::max<SInt32>(r, 0);
    }
    // The smallest frames still draw, from their one full-size level.
    if (count == 0 && w > 0) {
        count = 1;
        pixels = SInt64(w) * h;
    }
    // Checked before the old levels are freed, so going over the budget leaves them in place.
    if (!ParticleBytesFit(pixels, sizeof(EnginePixel)))
        ThrowOSErr(kMemFull);
    delete[] levels;
    delete[] levelWidths;
    // Cleared at once, so that a failing allocation below does not leave pointers the destructor
    // would free a second time. levelCount rises again after both arrays exist.
    levels = nullptr;
    levelWidths = nullptr;
    levelCount = 0;
    // An empty frame is a valid entry with no levels.
    if (count == 0) {
        valid = true;
        return true;
    }
    levels = new PixWorld[count];
    levelWidths = new SInt32[count];
    levelCount = count;
    PixWorld& top = levels[count - 1];
    top.Size(frame.Box());
    top.Duplicate(frame);
    levelWidths[count - 1] = w;
    // Runs from large to small because each level is resampled from the finished one above it.
    for (SInt32 i = count - 2; i >= 0; --i) {
        const PixWorld& above = levels[i + 1];
        const SInt32 lw = levelWidths[i + 1] / 2;
        const SInt32 lh = std::max<SInt32>(above.Height() / 2, 0);
        levelWidths[i] = lw;
        levels[i].Size(ShortRect(0, 0, SInt16(lh), SInt16(lw)));
        // The top level keeps the frame's own box, which need not start at 0, so the source bounds
        // are read from the box.
        const ShortRect& b = above.Box();
        ScaledResample r(host, above, levels[i], 0, 0, float(lw), float(lh), b.left, b.top, b.right,
                         b.bottom, false, false);
        if (r.Valid())
            r.Resample();
    }
    valid = true;
    return true;
}

SInt32 CustomShapeLevels::LevelFor(SInt32 bw) const {
    // Widths ascend, so the first match is the smallest level that still has to be shrunk. With
    // widths 5, 10 and 20, a box 7 wide takes 10, a box 10 wide takes 20 and a box 30 wide also
    // takes 20.
    for (SInt32 i = 0; i < levelCount; ++i)
        if (levelWidths[i] > bw)
            return i;
    return levelCount - 1;
}

bool CustomShapeLevels::DrawShape(PixWorld* dst, Vector2* quad, RGBMix* mixer, bool useColour,
                                  EnginePixel colour) {
    if (!valid || levelCount <= 0 || !dst || !dst->Valid() || !quad)
        return true;
    float top = quad[0].y, bottom = quad[0].y, left = quad[0].x, right = quad[0].x;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, quad[i].y);
        bottom = std::max(bottom, quad[i].y);
        left = std::min(left, quad[i].x);
        right = std::max(right, quad[i].x);
    }
    // The negated comparison also turns away a NaN bound. This must come before the conversions to
    // integer below.
    for (float v : {top, bottom, left, right})
        if (!(std::fabs(v) < kPlaceLimit))
            return true;
    const bool upright = quad[0].y == quad[1].y && quad[2].y == quad[3].y &&
                         quad[0].x == quad[3].x && quad[1].x == quad[2].x;
    // Counts every pixel column touched: left 10.25 and right 14.5 span 10 to 15, so 5.
    const auto bw = SInt32(std::ceil(std::fabs(std::ceil(right) - std::floor(left))));
    const SInt32 dw = dst->Width(), dh = dst->Height();
    if (right < 0 || left > dw || bottom < 0 || top > dh)
        return true;
    const PixWorld& level = levels[LevelFor(bw)];
    if (!level.Valid())
        return true;
    // The tile starts on a whole pixel and covers all partly touched ones. A quadrilateral
    // collapsed onto a pixel boundary has no extent and is dropped below.
    const auto x0 = SInt32(std::floor(left)), y0 = SInt32(std::floor(top));
    const SInt32 tw = SInt32(std::ceil(right)) - x0, th = SInt32(std::ceil(bottom)) - y0;
    if (tw <= 0 || th <= 0)
        return true;
    if (!ParticleBytesFit(SInt64(tw) * th, sizeof(EnginePixel)))
        ThrowOSErr(kMemFull);
    auto tile = std::make_unique<PixWorld>(tw, th);
    // Pixels the resampling leaves untouched must stay transparent, because the whole tile is
    // composited.
    tile->Fill(EnginePixel(0, 0, 0, 0));

    try {
        const ShortRect& b = level.Box();
        if (upright) {
            // Keeps the fraction of the position, so a shape at 10.25 lands 0.25 into the tile
            // rather than snapping to a pixel.
            const float l = left - x0, t = top - y0;
            ScaledResample r(host, level, *tile, l, t, l + (right - left), t + (bottom - top),
                             b.left, b.top, b.right, b.bottom, false, false);
            if (r.Valid())
                r.Resample();
        } else {
            // Corner order must match quad, since the distortion pairs source and target corners
            // by index.
            Vector2 source[4] = {Vector2(b.left, b.top), Vector2(b.right, b.top),
                                 Vector2(b.right, b.bottom), Vector2(b.left, b.bottom)};
            for (int i = 0; i < 4; ++i) {
                quad[i].x -= float(x0);
                quad[i].y -= float(y0);
            }
            tile->DistortFrame(host, level, source, quad, colour.alpha * kOpacityScale, 1, 0, 0,
                               EnginePixel(), nullptr, nullptr, SInt16(host->GetQuality()));
        }
    } catch (...) {
        PostStringAlert("679");
        throw;
    }

    try {
        // Clips the tile to the destination. With x0 at -3 the loop starts at column 0 and reads
        // the tile from column 3.
        const SInt32 rowEnd = std::min(dh, y0 + th), colEnd = std::min(dw, x0 + tw);
        for (SInt32 y = std::max(y0, 0); y < rowEnd; ++y) {
            EnginePixel* d = dst->LineStart(y);
            const EnginePixel* t = tile->LineStart(y - y0);
            for (SInt32 x = std::max(x0, 0); x < colEnd; ++x)
                Composite(d[x], t[x - x0], mixer, useColour, colour);
        }
    } catch (...) {
        PostStringAlert("680");
        throw;
    }
    return true;
}

ZKT_END_NAMESPACE
