// The warper's pixel work: the frame pair moved to an in-between time along
// the field, and the field drawn as anti-aliased lines.
#include "OpticalFlowWarper.h"

#include "FlowFixed.h"
#include "foundation/FloatToInt.h"
#include "image/AntiAliasedLines.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "params/KeyFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kDisplayDensityID = 803;
constexpr UInt32 kDrawingScaleID = 802;
// Displacements below 1/256 pixel in both directions leave the copy.
constexpr SInt32 kStill = 256;

// Two 16.16 values multiplied, rounded to nearest.
SInt32 FixedProduct(SInt32 a, SInt32 b) {
    return SInt32((int64_t(a) * int64_t(b) + 0x8000) >> 16);
}

// A coordinate whose integer part leaves [low, high] is held at the bound
// with fraction 0.
SInt32 Clamped(SInt32 v, SInt32 low, SInt32 high) {
    const SInt32 whole = v >> 16;
    if (whole > high)
        return IntToFixed(high);
    if (whole < low)
        return IntToFixed(low);
    return v;
}

bool SameSize(const PixWorld& image, const ProcessMap& map) {
    return image.Width() == map.Width() && image.Height() == map.Height();
}

} // namespace

EnginePixel OpticalFlowWarper::SampleBilinear(const PixWorld& source, SInt32 x, SInt32 y) {
    const SInt32 ix = x >> 16, iy = y >> 16;
    const EnginePixel* top = source.PixelPtr(iy, ix);
    const EnginePixel* below = source.PixelPtr(iy + 1, ix);
#if ZKT_IS_16BIT
    const float fx = float(x & 0xFFFF) / 65536.0f, fy = float(y & 0xFFFF) / 65536.0f;
    const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    auto mix = [&](UInt16 c00, UInt16 c10, UInt16 c01, UInt16 c11) {
        return UInt16(SInt32(w00 * c00 + w10 * c10 + w01 * c01 + w11 * c11));
    };
#else
    const SInt32 fx = x & 0xFFFF, fy = y & 0xFFFF;
    if (fx < 0x8000 && fy < 0x8000)
        return source.Pixel(iy, ix);
    const SInt32 a = (0x10000 - fy) >> 1, b = fy >> 1, c = (0x10000 - fx) >> 1, e = fx >> 1;
    const SInt32 w00 = (a * c) >> 14, w10 = (a * e) >> 14, w01 = (b * c) >> 14, w11 = (b * e) >> 14;
    auto mix = [&](UInt8 c00, UInt8 c10, UInt8 c01, UInt8 c11) {
        return UInt8((w00 * c00 + w10 * c10 + w01 * c01 + w11 * c11) >> 16);
    };
#endif
    EnginePixel p;
    p.alpha = mix(top[0].alpha, top[1].alpha, below[0].alpha, below[1].alpha);
    p.red = mix(top[0].red, top[1].red, below[0].red, below[1].red);
    p.green = mix(top[0].green, top[1].green, below[0].green, below[1].green);
    p.blue = mix(top[0].blue, top[1].blue, below[0].blue, below[1].blue);
    return p;
}

OpticalFlowWarper::PairWarp OpticalFlowWarper::PreparePairWarp(const PixWorld& frameA,
                                                               const PixWorld& frameB, float t,
                                                               bool reverse) const {
    PairWarp w;
    const SInt32 T = SInt32(std::lround(double(t) * 65536.0));
    w.kA = reverse ? -T : T;
    w.kB = reverse ? T - 0x10000 : 0x10000 - T;
    if (flowX == nullptr || flowY == nullptr || !frameA.Valid() || !frameB.Valid() ||
        !flowX->IsValid() || !flowY->IsValid())
        return w;
    // Every image must have the field's size, or the map reads would leave it.
    if (!SameSize(frameA, *flowX) || !SameSize(frameB, *flowX) || !SameSize(frameA, *flowY))
        return w;
    const SInt32 W = flowX->Width(), H = flowX->Height();
    const SInt32 destW = destination != nullptr ? destination->Width() : W;
    const SInt32 destH = destination != nullptr ? destination->Height() : H;
    const SInt16 offX = SInt16((flowX->Width() - destW) / 2);
    const SInt16 offY = SInt16((flowX->Height() - destH) / 2);
    // A destination larger than the field would widen the window past the
    // frames: it is held to the pixels whose neighbours exist.
    w.minX = SInt16(std::max(offX + 1, 0)), w.maxX = SInt16(std::min(W - offX - 2, W - 2));
    w.minY = SInt16(std::max(offY + 1, 0)), w.maxY = SInt16(std::min(H - offY - 2, H - 2));
    w.width = W;
    // Frames under three pixels leave no window to sample in: the copies.
    w.copies = w.maxX < w.minX || w.maxY < w.minY;
    w.valid = true;
    return w;
}

void OpticalFlowWarper::WarpPairRow(const PairWarp& w, const PixWorld& frameA,
                                    const PixWorld& frameB, SInt32 y, EnginePixel* outA,
                                    EnginePixel* outB) const {
    // The row's copy of the frame first, then the pixels that move, while
    // the row is in cache.
    const size_t rowBytes = size_t(w.width) * sizeof(EnginePixel);
    std::memmove(outA, frameA.PixelPtr(y, 0), rowBytes);
    std::memmove(outB, frameB.PixelPtr(y, 0), rowBytes);
    if (w.copies)
        return;
    const SInt32* rowU = flowX->MapLineStart(y);
    const SInt32* rowV = flowY->MapLineStart(y);
    for (SInt32 x = 0; x < w.width; ++x) {
        const SInt32 u = rowU[x], v = rowV[x];
        if (std::abs(u) < kStill && std::abs(v) < kStill)
            continue;
        const SInt32 xA = Clamped(IntToFixed(x) - FixedProduct(w.kA, u), w.minX, w.maxX);
        const SInt32 yA = Clamped(IntToFixed(y) - FixedProduct(w.kA, v), w.minY, w.maxY);
        outA[x] = SampleBilinear(frameA, xA, yA);
        const SInt32 xB = Clamped(IntToFixed(x) + FixedProduct(w.kB, u), w.minX, w.maxX);
        const SInt32 yB = Clamped(IntToFixed(y) + FixedProduct(w.kB, v), w.minY, w.maxY);
        outB[x] = SampleBilinear(frameB, xB, yB);
    }
}

bool OpticalFlowWarper::WarpFramePair(const PixWorld& frameA, const PixWorld& warpedA,
                                      const PixWorld& frameB, const PixWorld& warpedB, float t,
                                      bool reverse) const {
    const PairWarp w = PreparePairWarp(frameA, frameB, t, reverse);
    if (!w.valid || !SameSize(warpedA, *flowX) || !SameSize(warpedB, *flowX))
        return false;
    if (w.copies) {
        frameA.CopyTo(warpedA, nullptr, host);
        frameB.CopyTo(warpedB, nullptr, host);
        return true;
    }
    // Each row reads the frames and writes only its own rows of the outputs.
    BandedRows(host, warpedA.Height(), 0, [&](SInt32 y) {
        WarpPairRow(w, frameA, frameB, y, warpedA.PixelPtr(y, 0), warpedB.PixelPtr(y, 0));
    });
    return true;
}

SInt16 OpticalFlowWarper::VectorSpacing(SInt32 width, float density) {
    const float p = 1.0f / float(width);
    const float b = density * 0.01f + p;
    // The quotient is truncated as it stands, not first rounded to a float.
    const double spacing = 1.0 / double(b);
    // A one-pixel destination (or none) would give a step of 0.
    if (!(spacing >= 1.0f))
        return 1;
    return SInt16(std::min(spacing, 32767.0));
}

void OpticalFlowWarper::CompositeMotionVectors(const PixWorld& dst) const {
    CompositeVectors(dst, flowX, flowY, false);
}

void OpticalFlowWarper::CompositeForegroundVectors(const PixWorld& dst) const {
    CompositeVectors(dst, fgFlowX, fgFlowY, true);
}

void OpticalFlowWarper::CompositeVectors(const PixWorld& dst, const ProcessMap* x,
                                         const ProcessMap* y, bool foreground) const {
    const SInt16 spacing = VectorSpacing(dst.Width(), ParamFloat(kDisplayDensityID));
    const float scale = ParamFloat(kDrawingScaleID) * 0.01f;
    if (x == nullptr || y == nullptr)
        return;
    PixWorld layer(dst.Box());
    layer.Fill(EnginePixel::Transparent);
    if (foreground)
        DrawForegroundVectors(layer, spacing, scale);
    else
        DrawMotionVectors(layer, spacing, scale);
    layer.Composite(dst);
}

void OpticalFlowWarper::DrawMotionVectors(const PixWorld& layer, SInt16 spacing,
                                          float scale) const {
    DrawVectors(layer, spacing, scale, flowX, flowY, EnginePixel::Red);
}

void OpticalFlowWarper::DrawForegroundVectors(const PixWorld& layer, SInt16 spacing,
                                              float scale) const {
    DrawVectors(layer, spacing, scale, fgFlowX, fgFlowY, EnginePixel::Blue);
}

void OpticalFlowWarper::DrawVectors(const PixWorld& layer, SInt16 spacing, float scale,
                                    const ProcessMap* mapX, const ProcessMap* mapY,
                                    EnginePixel colour) const {
    if (mapX == nullptr || mapY == nullptr)
        return;
    PixWorld work(mapX->Box());
    // Outside the layer's centred copy the work image stays clear.
    work.Fill(EnginePixel::Transparent);
    work.CopyCentered(layer);
    XiaolinLine line(work, colour, eXiaolinPlain, nullptr);
    if (!work.Valid() || !mapX->IsValid() || !mapY->IsValid())
        return;
    const SInt32 step = std::max<SInt32>(spacing, 1);
    const SInt32 half = step / 2;
    const SInt32 rows = std::min(work.Height(), std::min(mapX->Height(), mapY->Height()));
    const SInt32 columns = std::min(work.Width(), std::min(mapX->Width(), mapY->Width()));
    for (SInt32 y = half; y < rows - half; y += step)
        for (SInt32 x = half; x < columns - half; x += step) {
            float dx = FixedToFloat(mapX->MapValue(y, x));
            float dy = FixedToFloat(mapY->MapValue(y, x));
            if (scale != 0.0f) {
                dx *= scale;
                dy *= scale;
            }
            const float toX = float(x) + dx, toY = float(y) + dy;
            // Far end points saturate; the drawer refuses over-long lines.
            const LPoint from{TruncToSInt32(float(y) * 65536.0f),
                              TruncToSInt32(float(x) * 65536.0f)};
            const LPoint to{TruncToSInt32(toY * 65536.0f), TruncToSInt32(toX * 65536.0f)};
            line.DoLine(from, to);
        }
    layer.CopyCentered(work);
}

ZKT_END_NAMESPACE
