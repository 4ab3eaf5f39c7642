/*
 * Cuts one particle's block of pixels out of a source image into a buffer, shifted by the
 * sub-pixel part of its position. Three entry methods lead to Resample and differ only in whether
 * the particle's opacity is weighed in. Resample sizes and clips the block, clears the rest of the
 * buffer, then writes corners, edges and interior with weights taken from the position's
 * fractions. A valid alpha map works on the finished buffer last, and its result becomes the
 * return value.
 */
#include "ParticleAlphaMap.h"
#include "ParticleBlend.h"
#include "ParticleMap.h"
#include "ScatterParticle.h"
#include "foundation/FloatToInt.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

bool ScatterParticle::ResampleOpaque(EnginePixel* buffer, SInt32 width, SInt32 height,
                                     const PixWorld& src, ParticleAlphaMap& map) {
    return Resample(buffer, width, height, src, map, false);
}

bool ScatterParticle::ResampleTransparent(EnginePixel* buffer, SInt32 width, SInt32 height,
                                          const PixWorld& src, ParticleAlphaMap& map) {
    return Resample(buffer, width, height, src, map, true);
}

bool ScatterParticle::ResampleWithMap(EnginePixel* buffer, SInt32 width, SInt32 height,
                                      const PixWorld& src, SInt32, ParticleAlphaMap& map) {
    // Opacity is weighed in only for a base opacity below 255; the unnamed argument plays no part.
    return Resample(buffer, width, height, src, map, fMap->fBaseOpacity < 255);
}

bool ScatterParticle::Resample(EnginePixel* buffer, SInt32 width, SInt32 height,
                               const PixWorld& src, ParticleAlphaMap& map, bool transparent) {
    const ParticleMap& m = *fMap;
    const float wF = fSizeScale * m.fBaseWidth, hF = fSizeScale * m.fBaseHeight;
    const SInt32 wfix = TruncToSInt32(256.0f * wF), hfix = TruncToSInt32(256.0f * hF);
    const SInt32 RW = TruncToSInt32(m.fBoxWidth), RH = TruncToSInt32(m.fBoxHeight);
    const SInt32 srcW = src.Valid() ? src.Width() : 0, srcH = src.Valid() ? src.Height() : 0;
    if (!buffer || width < 1 || height < 1 || srcW < 1 || srcH < 1)
        return false;
    if (m.fCentred) {
        // The negated comparison also turns away a position that is not a number. Up to here the
        // buffer is untouched, so a false from these tests leaves its old content.
        if (!(fOldY < float(srcH)) || !ParticleVisible())
            return false;
    } else {
        if (!(fX >= -wF && fY >= -hF && fX <= float(RW) && fY <= float(RH)))
            return false;
        if (!ParticleVisible() || !(fOldY < float(srcH)))
            return false;
    }
    const SInt32 x0 = TruncToSInt32(fOldX), y0 = TruncToSInt32(fOldY);
    // A shifted block touches one column more than its whole width: 10.0 wide gives wfix 2560 and
    // W 11.
    SInt32 W = std::max(1, std::min(width, (wfix >> 8) + 1));
    SInt32 H = std::max(1, std::min(height, (hfix >> 8) + 1));
    // The sum is 64-bit so a far position cannot overflow it. With RW 100, x0 95 and W 11, 105
    // exceeds 100 and W becomes 6.
    if (SInt64(x0) + W - 1 > RW)
        W = SInt32(std::max<SInt64>(1, SInt64(RW) - x0 + 1));
    if (SInt64(y0) + H - 1 > RH)
        H = SInt32(std::max<SInt64>(1, SInt64(RH) - y0 + 1));

    for (SInt32 j = 0; j < height; ++j) {
        EnginePixel* row = buffer + size_t(j) * size_t(width);
        const SInt32 from = j < H ? W : 0;
        std::fill(row + from, row + width, EnginePixel::Transparent);
    }

    // The mask gives the fraction counted up from the next lower whole number, for negative
    // positions too: 3.25 gives 64, -0.25 gives 192.
    const UInt32 fx = UInt32(TruncToSInt32(256.0f * fX)) & 255;
    const UInt32 fy = UInt32(TruncToSInt32(256.0f * fY)) & 255;
    const UInt32 gx = 256 - fx, gy = 256 - fy;
    // Coverage of the last column. Width 10.0 at fraction 64 gives 2624 & 255 = 64, which with gx
    // 192 makes up one whole column. A sum without fraction gives 0 and a transparent last column.
    const UInt32 ex = std::min<UInt32>(256, UInt32(wfix + SInt32(fx)) & 255);
    const UInt32 ey = std::min<UInt32>(256, UInt32(hfix + SInt32(fy)) & 255);
    const UInt32 w00 = (gy * gx) >> 8, wL = (gy * fx) >> 8, wU = (fy * gx) >> 8,
                 wUL = (fy * fx) >> 8;
    const UInt32 kTL = w00, kTR = (gy * ex) >> 8, kBL = (ey * gx) >> 8, kBR = (ey * ex) >> 8;
    const UInt32 opacity = UInt32(Opacity());

    // A block one column wide or one row high names the column or row
    // before it for its last one: it takes its own first one instead.
    // Reads stay inside the source whatever the start position.
    const SInt32 lastC = std::max(0, W - 2), lastR = std::max(0, H - 2);
    auto S = [&](SInt32 c, SInt32 r) {
        const SInt64 x = std::clamp<SInt64>(SInt64(x0) + c, 0, srcW - 1);
        const SInt64 y = std::clamp<SInt64>(SInt64(y0) + r, 0, srcH - 1);
        return src.Pixel(SInt32(y), SInt32(x));
    };
    auto covered = [&](EnginePixel p, UInt32 k) {
        p.alpha = transparent ? EngineChannel((UInt32(p.alpha) * opacity * k) >> 16)
                              : EngineChannel((UInt32(p.alpha) * k) >> 8);
        return p;
    };
    auto put = [&](SInt32 i, SInt32 j, EnginePixel p, UInt32 k) {
        buffer[size_t(j) * size_t(width) + size_t(i)] = covered(p, k);
    };
    using particleblend::TwoTap;
    // Moving right by fx/256 means a pixel takes gx parts of its own source column and fx parts of
    // the one before.
    auto horizontal = [&](SInt32 i, SInt32 r) { return TwoTap(S(i, r), gx, S(i - 1, r), fx); };
    auto vertical = [&](SInt32 c, SInt32 j) { return TwoTap(S(c, j - 1), fy, S(c, j), gy); };

    put(0, 0, S(0, 0), kTL);
    for (SInt32 i = 1; i <= W - 2; ++i)
        put(i, 0, horizontal(i, 0), gy);
    put(W - 1, 0, S(lastC, 0), kTR);
    for (SInt32 j = 1; j <= H - 2; ++j)
        put(0, j, vertical(0, j), gx);
    for (SInt32 j = 1; j <= H - 2; ++j)
        put(W - 1, j, vertical(lastC, j), ex);
    put(0, H - 1, S(0, lastR), kBL);
    // With W or H of 1 the corners fall on the same pixel and the later write wins, so the order
    // of these puts decides the result.
    put(W - 1, H - 1, S(lastC, lastR), kBR);
    for (SInt32 i = 1; i <= W - 2; ++i)
        put(i, H - 1, horizontal(i, lastR), ey);
    for (SInt32 j = 1; j <= H - 2; ++j) {
        EnginePixel* out = buffer + size_t(j) * size_t(width);
        for (SInt32 i = 1; i <= W - 2; ++i) {
            EnginePixel q = particleblend::FourTap(S(i, j), S(i - 1, j), S(i, j - 1),
                                                   S(i - 1, j - 1), w00, wL, wU, wUL);
            if (transparent)
                q.alpha = EngineChannel((UInt32(q.alpha) * opacity) >> 8);
            out[i] = q;
        }
    }
    if (!map.Valid())
        return true;
    // The map gets the same four weights, so its shape shifts with the pixels.
    return map.SculptParticle(buffer, width, height, SInt16(w00), SInt16(wL), SInt16(wU),
                              SInt16(wUL), wF, hF, fShapeNumber, !(fSizeScale == 1.0f));
}

ZKT_END_NAMESPACE
