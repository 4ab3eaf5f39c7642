/*
 * Places a particle's block of pixels into an image, either straight from the source in whole
 * pixels or by way of a buffer with sub-pixel accuracy. The start point fOldX, fOldY says where
 * the block is read in DrawQuick and ResampleRectangle, and fX, fY says where it goes.
 * ResampleRectangle fills a buffer that holds the sub-pixel shift, and DrawFinal or CopyFromBuffer
 * then puts it down at the floored position. The drawing methods read fMap without a test, so one
 * of the two init methods has to bind a map first.
 */
#include "Particle.h"

#include "ParticleBlend.h"
#include "ParticleMap.h"
#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "image/PolygonCoverage.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kFull = UInt32(channelmath::kFull);
using channelmath::kShift;

#if ZKT_IS_16BIT
UInt32 OpacityOf(SInt32 v) {
    // The formula maps 128 to 16448 but 255 to 32767, so the top value is answered with kFull
    // itself.
    return v >= 255 ? kFull : (UInt32(v) * 257) >> 1;
}
#else
UInt32 OpacityOf(SInt32 v) {
    return UInt32(v);
}
#endif

// An image without pixel storage counts as 0 x 0.
SInt32 WidthOf(const PixWorld& w) {
    return w.Valid() ? w.Width() : 0;
}
SInt32 HeightOf(const PixWorld& w) {
    return w.Valid() ? w.Height() : 0;
}

SInt64 Floor(float v) {
    // Flooring comes before the conversion so that -0.5 becomes -1; truncation alone would give 0
    // and shift the block at the near edges.
    return TruncToSInt32(std::floor(v));
}

} // namespace

SInt32 Particle::Opacity() const {
    // The sum is taken in 64 bits and cannot overflow before the clamp: 200 + 100 gives 255.
    return SInt32(std::clamp<SInt64>(SInt64(fMap->fBaseOpacity) + fOpacityOffset, 0, 255));
}

void Particle::InitParticle(float x, float y, ParticleMap* map) {
    fMap = map;
    fOldX = x;
    fOldY = y;
    // A cell of -1 marks a particle that was placed by point. The position, opacity offset and
    // shape number are not set here and need values before a draw reads them.
    fColumn = fRow = -1;
}

void Particle::InitParticleGrid(SInt32 column, SInt32 row, ParticleMap* map) {
    fMap = map;
    fColumn = SInt16(column);
    fRow = SInt16(row);
    fOldX = fOldY = -1.0f;
}

void Particle::PlaceBuffer(const PixWorld& dst, const EnginePixel* buffer, bool over) const {
    const SInt32 w = fMap->fBufferWidth, h = fMap->fBufferHeight;
    const SInt64 x0 = Floor(fX) + fMap->fOffsetX, y0 = Floor(fY) + fMap->fOffsetY;
    // Clips the block to the destination: with x0 = -3, w = 10 and a width of 5, i runs from 3 to
    // 7 and lands on columns 0 to 4. Without an overlap the range is empty and nothing is written.
    const SInt64 i0 = std::max<SInt64>(0, -x0), i1 = std::min<SInt64>(w, WidthOf(dst) - x0);
    const SInt64 j0 = std::max<SInt64>(0, -y0), j1 = std::min<SInt64>(h, HeightOf(dst) - y0);
    for (SInt64 j = j0; j < j1; ++j) {
        const EnginePixel* in = buffer + size_t(j) * size_t(w);
        // out is shifted by x0, which may be negative, so it may be indexed only from i0 on.
        EnginePixel* out = dst.LineStart(SInt32(y0 + j)) + x0;
        for (SInt64 i = i0; i < i1; ++i) {
            if (over)
                CompositePixelOver(out[i], in[i]);
            else
                out[i] = in[i];
        }
    }
}

void Particle::DrawFinal(const PixWorld& dst, const EnginePixel* buffer) const {
    PlaceBuffer(dst, buffer, true);
}

void Particle::CopyFromBuffer(const PixWorld& dst, const EnginePixel* buffer) const {
    PlaceBuffer(dst, buffer, false);
}

void Particle::CopyFromSource(const PixWorld& dst, const PixWorld& src) const {
    const SInt32 w = fMap->fBufferWidth, h = fMap->fBufferHeight;
    // The block is read at the current position, not at the start point; only the write is shifted
    // by the map's offset.
    const SInt64 x0 = Floor(fX), y0 = Floor(fY);
    const SInt64 ox = fMap->fOffsetX, oy = fMap->fOffsetY;
    // Source clip, then the destination's for the shifted block.
    SInt64 i0 = std::max<SInt64>(0, -x0), i1 = std::min<SInt64>(w, WidthOf(src) - x0);
    SInt64 j0 = std::max<SInt64>(0, -y0), j1 = std::min<SInt64>(h, HeightOf(src) - y0);
    // One index range has to suit both images. With x0 = 5 and ox = -8 the write would begin at
    // column -3, so i0 becomes 3: source column 8 goes to column 0.
    i0 = std::max(i0, -(x0 + ox));
    i1 = std::min<SInt64>(i1, WidthOf(dst) - (x0 + ox));
    j0 = std::max(j0, -(y0 + oy));
    j1 = std::min<SInt64>(j1, HeightOf(dst) - (y0 + oy));
    for (SInt64 j = j0; j < j1; ++j) {
        const EnginePixel* in = src.LineStart(SInt32(y0 + j)) + x0;
        EnginePixel* out = dst.LineStart(SInt32(y0 + j + oy)) + (x0 + ox);
        for (SInt64 i = i0; i < i1; ++i)
            out[i] = in[i];
    }
}

void Particle::DrawQuick(const PixWorld& dst, const PixWorld& src, ParticleAlphaMap* map) const {
    const SInt64 x0l = SInt64(TruncToSInt32(fX)) + fMap->fOffsetX;
    const SInt64 y0l = SInt64(TruncToSInt32(fY)) + fMap->fOffsetY;
    const SInt32 sx = TruncToSInt32(fOldX), sy = TruncToSInt32(fOldY);
    // The buffer has one column and one row more than the block, as room for the sub-pixel shift;
    // whole-pixel drawing leaves them out.
    const SInt32 w1 = fMap->fBufferWidth - 1, h1 = fMap->fBufferHeight - 1;
    SInt32 dW = WidthOf(dst), dH = HeightOf(dst);
    if (map != nullptr) {
        dW = SInt16(dW);
        dH = SInt16(dH);
    }
    const SInt32 sW = WidthOf(src), sH = HeightOf(src);
    // Tested in 64 bits, so what passes fits the 32-bit casts below.
    if (x0l < -w1 || y0l < -h1 || x0l > dW || y0l > dH || !ParticleVisible())
        return;
    const SInt32 x0 = SInt32(x0l), y0 = SInt32(y0l);
    const SInt32 opacity = Opacity();
    const UInt32 alpha = OpacityOf(opacity);

    const SInt32 dx0 = std::max(0, -x0), dy0 = std::max(0, -y0);
    // Columns left after both sides are cut: x0 = -2, a block of 8 and a width of 100 give dx0 = 2
    // and n = 6.
    SInt32 n = std::min(dW - x0, w1) - dx0;
    SInt32 m = std::min(dH - y0, h1) - dy0;
    // Moves the start back so that the block fits in the source: 98 in a width of 100 with a block
    // of 8 becomes 92. A source smaller than the block starts at 0.
    const SInt32 sxc = std::max(0, std::min(sx, sW - w1));
    const SInt32 syc = std::max(0, std::min(sy, sH - h1));
    if (map == nullptr) {
        // Without a map, a block that reaches the end of the source gives up one row: in a height
        // of 100, 8 rows from 92 become 7.
        if (syc + dy0 + m >= sH - 1)
            --m;
        if (sxc + dx0 + n >= sW - 1)
            --n;
    }
    // Never read past the source, which may be smaller than a block.
    n = std::min(n, sW - sxc - dx0);
    m = std::min(m, sH - syc - dy0);
    if (n <= 0 || m <= 0)
        return;
    // A plane has a one-cell border on each side, hence the + 2. Planes that are missing or too
    // small are rebuilt here, which is why the map is not const.
    if (map != nullptr &&
        (!map->MaskReady() || map->PlaneWidth() < w1 + 2 || map->PlaneHeight() < h1 + 2))
        map->Init(w1, h1);
    const bool masked = map != nullptr && map->HasPlane(fShapeNumber, dx0 + n, dy0 + m);

    for (SInt32 j = 0; j < m; ++j) {
        const EnginePixel* in = src.LineStart(syc + dy0 + j) + sxc + dx0;
        EnginePixel* out = dst.LineStart(y0 + dy0 + j) + x0 + dx0;
        for (SInt32 k = 0; k < n; ++k) {
            EnginePixel p = in[k];
            UInt32 factor = alpha;
            if (masked) {
                // The + 1 steps over the border, and dx0 and dy0 keep the mask in line with a
                // block cut at the near edges.
                const UInt32 v = map->GetValue(dx0 + 1 + k, dy0 + 1 + j, fShapeNumber);
                factor = alpha == kFull ? v : (v * alpha) >> kShift;
            }
            // At full strength the product is skipped, since its shift could round the alpha down.
            if (factor < kFull)
                p.alpha = EngineChannel((UInt32(p.alpha) * factor) >> kShift);
            CompositePixelOver(out[k], p);
        }
    }
}

void Particle::DrawDraft(const PixWorld& dst, const PixWorld& src) const {
    DrawQuick(dst, src, nullptr);
}

void Particle::DrawDraftWithMap(const PixWorld& dst, const PixWorld& src,
                                ParticleAlphaMap& map) const {
    DrawQuick(dst, src, &map);
}

bool Particle::ResampleParticle(EnginePixel* buffer, SInt32 width, SInt32 height,
                                const PixWorld& src, SInt32 opacity, ParticleAlphaMap& map) {
    // True here means there was nothing to do: the buffer has not been touched.
    if (fMap->fQuality != 2)
        return true;
    return ResampleWithMap(buffer, width, height, src, opacity, map);
}

bool Particle::ResampleRectangle(EnginePixel* buffer, SInt32 W, SInt32 H, const PixWorld& src,
                                 SInt32 opacity) {
    const bool full = opacity >= 65280;
    // A negative opacity draws nothing rather than shifting negative values.
    const UInt64 k = full ? 1 : UInt64(std::max(0, opacity / 255));
    const int edgeShift = full ? 8 : 16, innerShift = full ? 0 : 8;
    const SInt32 RW = TruncToSInt32(fMap->fBoxWidth), RH = TruncToSInt32(fMap->fBoxHeight);
    if (fX < -fMap->fParticleWidth || fY < -fMap->fParticleHeight || fX > float(RW) ||
        fY > float(RH))
        return false;
    if (!ParticleVisible())
        return false;
    const SInt32 sW = WidthOf(src), sH = HeightOf(src);
    if (W < 1 || H < 1 || sW < 1 || sH < 1)
        return false;
    SInt64 sx = TruncToSInt32(fOldX), sy = TruncToSInt32(fOldY);
    // The block covers W - 1 columns. In a box 100 wide with W = 9, a start of 95 would end at
    // 102, so it moves to 92 and ends at 99.
    if (sx + W - 2 >= RW)
        sx = std::max<SInt64>(0, SInt64(RW) - W + 1);
    if (sy + H - 2 >= RH)
        sy = std::max<SInt64>(0, SInt64(RH) - H + 1);
    // The position's fraction in 256ths: 10.25 gives 64. For -0.25 the mask gives 192, the
    // distance from -1, which matches the floored placing of the buffer.
    const UInt32 fx = UInt32(TruncToSInt32(fX * 256.0f)) & 255;
    const UInt32 fy = UInt32(TruncToSInt32(fY * 256.0f)) & 255;
    const UInt32 gx = 256 - fx, gy = 256 - fy;
    // The four shares of a pixel. Fractions of 64 and 128 give 96, 32, 96 and 32; as they are
    // rounded down, the sum may fall short of 256.
    const UInt32 wTL = (gy * gx) >> 8, wTR = (gy * fx) >> 8;
    const UInt32 wBL = (fy * gx) >> 8, wBR = (fy * fx) >> 8;

    // A 1-pixel buffer takes the block's own first column or row where the
    // far edge would read the one before it; reads stay inside the source.
    const SInt32 last = std::max(0, W - 2), bottom = std::max(0, H - 2);
    auto S = [&](SInt32 c, SInt32 r) {
        const SInt64 x = std::clamp<SInt64>(sx + c, 0, sW - 1);
        const SInt64 y = std::clamp<SInt64>(sy + r, 0, sH - 1);
        return src.Pixel(SInt32(y), SInt32(x));
    };
    auto B = [&](SInt32 i, SInt32 j) -> EnginePixel& { return buffer[size_t(j) * size_t(W) + i]; };
    auto mixTwo = [](const EnginePixel& p, const EnginePixel& q, UInt32 a, UInt32 b) {
        return particleblend::TwoTap(p, a, q, b);
    };
    // Edge pixels are only partly covered, so the weight goes into their alpha while the colour
    // stays unscaled.
    auto put = [&](SInt32 i, SInt32 j, EnginePixel p, UInt32 weight) {
        p.alpha = EngineChannel((UInt64(p.alpha) * k * weight) >> edgeShift);
        B(i, j) = p;
    };

    put(0, 0, S(0, 0), wTL);
    // A pixel of the top row mixes two neighbours across and is covered by gy of its height; the
    // other three sides work the same way.
    for (SInt32 i = 1; i <= W - 2; ++i)
        put(i, 0, mixTwo(S(i, 0), S(i - 1, 0), gx, fx), gy);
    put(W - 1, 0, S(last, 0), wTR);
    if (H > 2) {
        for (SInt32 j = 1; j <= H - 2; ++j)
            put(0, j, mixTwo(S(0, j), S(0, j - 1), gy, fy), gx);
        for (SInt32 j = 1; j <= H - 2; ++j)
            put(W - 1, j, mixTwo(S(last, j), S(last, j - 1), gy, fy), fx);
    }
    put(0, H - 1, S(0, bottom), wBL);
    put(W - 1, H - 1, S(last, bottom), wBR);
    for (SInt32 i = 1; i <= W - 2; ++i)
        put(i, H - 1, mixTwo(S(i, bottom), S(i - 1, bottom), gx, fx), fy);
    if (W > 2 && H > 2) {
        for (SInt32 j = 1; j <= H - 2; ++j)
            for (SInt32 i = 1; i <= W - 2; ++i) {
                // Moving right by fx brings in the left neighbour, so S(i - 1, j) takes the fx
                // share. Inner pixels are fully covered and need just the opacity.
                EnginePixel p = particleblend::FourTap(S(i, j), S(i - 1, j), S(i, j - 1),
                                                       S(i - 1, j - 1), wTL, wTR, wBL, wBR);
                p.alpha = EngineChannel((UInt64(p.alpha) * k) >> innerShift);
                B(i, j) = p;
            }
    }
    return true;
}

ZKT_END_NAMESPACE
