/*
 * Turns shape images into masks and cuts particles out with them. InitProperties comes first and
 * keeps a pointer to the caller's shapes, which must outlive their use here. Init then builds one
 * alpha plane per shape for a given block size, and the cutting methods call it themselves when
 * the planes do not fit. CookieCutParticle fetches a particle's pixels from the source and cuts
 * them, while SculptParticle cuts a buffer that is already filled. Both turn to
 * CutFromResampledSource when the shape has to be scaled for the particle itself, the former
 * whenever the cut mode is not 0.
 */
#include "ParticleAlphaMap.h"

#include "Particle.h"
#include "ParticleMap.h"
#include "ParticleMemoryBudget.h"
#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/PolygonCoverage.h"
#include "render/resampling/ScaledResample.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kFull = UInt32(channelmath::kFull);
using channelmath::kShift;

bool HasPixels(const PixWorld& world) {
    return world.Valid() && world.Width() > 0 && world.Height() > 0;
}

// The choke of a mask fChoke x width wide (16.16, on the 16-bit alpha scale
// in that build).
void Choke(Host* host, const PixWorld& image, SInt32 choke) {
    // The product can pass 32 bits: a choke of 65536 on a width of 40000 gives 2621440000, which
    // is limited to INT32_MAX before it is narrowed.
    SInt64 amount = SInt64(choke) * image.Width();
#if ZKT_IS_16BIT
    amount *= 128;
#endif
    image.ChokeAlphaRect(
        host, SInt32(std::min<SInt64>(amount, INT32_MAX)),
        ShortRect(SInt16(std::min(image.Width(), 32767)), SInt16(std::min(image.Height(), 32767))));
}

void ResampleOnto(Host* host, const PixWorld& source, const PixWorld& destination, float destRight,
                  float destBottom, float left, float top, float right, float bottom) {
    ScaledResample resample(host, source, destination, 0, 0, destRight, destBottom, left, top,
                            right, bottom, false, false);
    // When the resampler cannot be set up, the destination keeps what it held.
    if (resample.Valid())
        resample.Resample();
}

} // namespace

ParticleAlphaMap::ParticleAlphaMap(Host* host) : HostDependent(host) {}

void ParticleAlphaMap::InitProperties(PixWorld* shapes, SInt32 count, float width, float height,
                                      bool useAlpha, bool invert, SInt32 choke, SInt32 cutMode) {
    fUseAlpha = useAlpha;
    fInvert = invert;
    fCutMode = cutMode;
    fChoke = choke;
    fSizeX = TruncToSInt32(width);
    fSizeY = TruncToSInt32(height);
    // A width of 12.75 is kept as 12 and 0.75. The whole part later decides whether a particle can
    // be copied without scaling.
    fSizeFracX = width - float(fSizeX);
    fSizeFracY = height - float(fSizeY);
    // Sizes of 0 fit no block, so the next use of the planes builds them anew from the new shapes.
    fPlaneWidth = fPlaneHeight = 0;
    fShapeCount = 0;
    fValid = false;
    if (shapes == nullptr || count <= 0)
        return;
    // One shape without pixels turns down the whole set, so later code may read the shapes without
    // testing them again.
    for (SInt32 k = 0; k < count; ++k)
        if (!HasPixels(shapes[k]))
            return;
    fValid = true;
    fShapes = shapes;
    fShapeCount = count;
}

void ParticleAlphaMap::Init(SInt32 w, SInt32 h) {
    if (fShapeCount == 0)
        return;
    if (w < 0 || h < 0)
        throw LException(ZKT_FOURCC('a', 's', 'r', 't'));
    // A plane is the mask with a border of one cell around it: 8 x 6 takes 10 x 8 = 80 cells.
    const SInt64 planeSize = SInt64(w + 2) * SInt64(h + 2);
    // The planes, the scratch and the working image.
    if (planeSize > INT32_MAX ||
        !ParticleBytesFit(planeSize * fShapeCount, sizeof(EngineChannel)) ||
        !ParticleBytesFit(SInt64(w) * h * 2, sizeof(EnginePixel)))
        throw LException(ZKT_FOURCC('a', 's', 'r', 't'));
    fPlaneWidth = w + 2;
    fPlaneHeight = h + 2;
    fPlaneSize = SInt32(planeSize);
    // Stays false until the planes are filled, so an exception on the way does not leave
    // half-built planes marked as ready.
    fMaskReady = false;
    // The zeros also make the border, which SculptParticle reads as clear neighbours instead of
    // testing for the edge.
    fMask.assign(size_t(planeSize) * size_t(fShapeCount), 0);
    if (w == 0 || h == 0) {
        // Only the border.
        fMaskReady = true;
        return;
    }
    PixWorld scratch(w, h);
    PixWorld work(w, h);
    if (!scratch.Valid() || !work.Valid())
        throw LException(ZKT_FOURCC('a', 's', 'r', 't'));

    for (SInt32 k = 0; k < fShapeCount; ++k) {
        GetHost()->ProgressReport(0, 0);
        const PixWorld& shape = fShapes[k];
        const SInt32 iw = shape.Width(), ih = shape.Height();
        if (iw == w && ih == h) {
            for (SInt32 y = 0; y < h; ++y)
                std::copy_n(shape.LineStart(y), w, scratch.LineStart(y));
        } else {
            // Source pixels per mask pixel. A shape 100 wide for a mask of 50 gives 2, so mask
            // column 10 samples an area that begins at source column 20.
            const float sx = float(iw) / float(w), sy = float(ih) / float(h);
            // Areas are in 65536ths of a pixel; the lower limit of 1 keeps them from being empty.
            const SInt32 bx = std::max(1, TruncToSInt32(sx * 65536.0f));
            const SInt32 by = std::max(1, TruncToSInt32(sy * 65536.0f));
            const PixLine line = shape.Line(0);
            for (SInt32 y = 0; y < h; ++y) {
                EnginePixel* out = scratch.LineStart(y);
                // Worked out afresh from y rather than added up, so rounding does not build up
                // down the mask.
                const SInt32 v0 = TruncToSInt32(double(y) * 65536.0 * sy);
                for (SInt32 x = 0; x < w; ++x)
                    out[x] = PixelArea::GetPixelArea(line, TruncToSInt32(double(x) * 65536.0 * sx),
                                                     bx, v0, by);
            }
        }
        EngineChannel* plane = fMask.data() + size_t(k) * size_t(fPlaneSize);
        for (SInt32 r = 0; r < h; ++r) {
            const EnginePixel* in = scratch.LineStart(r);
            EnginePixel* wk = work.LineStart(r);
            for (SInt32 c = 0; c < w; ++c) {
                // Without the alpha option the mask is the mean of the colours: pure red at 255
                // gives 85.
                UInt32 v = fUseAlpha ? UInt32(in[c].alpha)
                                     : (UInt32(in[c].red) + in[c].green + in[c].blue) / 3;
                // The limit keeps the unsigned difference from wrapping when v is above kFull.
                if (fInvert)
                    v = kFull - std::min(v, kFull);
                wk[c].alpha = EngineChannel(v);
            }
        }
        // The choke follows the inversion, so it acts on the mask as it will be used.
        if (fChoke > 0)
            Choke(GetHost(), work, fChoke);
        for (SInt32 r = 0; r < h; ++r) {
            const EnginePixel* wk = work.LineStart(r);
            // Skips the border row above and the border cell at the left, so mask pixel (0, 0)
            // lands at index fPlaneWidth + 1.
            EngineChannel* cell = plane + size_t(r + 1) * size_t(fPlaneWidth) + 1;
            for (SInt32 c = 0; c < w; ++c)
                cell[c] = wk[c].alpha;
        }
    }
    fMaskReady = true;
}

// Reads just corners 0 and 2 of the quad as upper left and lower right, so it treats the quad as
// an upright rectangle. Missing arguments or an empty buffer return true with nothing written;
// false comes from a cut that could not get its working image.
bool ParticleAlphaMap::CookieCutParticle(const PixWorld& source, Particle* particle,
                                         EnginePixel* buffer, const Vector2* quad,
                                         ParticleMap* map) {
    if (!particle || !buffer || !quad || !map)
        return true;
    const SInt32 W = map->fBufferWidth, H = map->fBufferHeight;
    if (W < 1 || H < 1)
        return true;
    const float top = quad[0].y, left = quad[0].x, bottom = quad[2].y, right = quad[2].x;
    const float qw = right - left, qh = bottom - top;
    const SInt32 srcW = HasPixels(source) ? source.Width() : 0;
    const SInt32 srcH = HasPixels(source) ? source.Height() : 0;
    const float clippedRight = std::min(right, float(srcW));
    const float clippedBottom = std::min(bottom, float(srcH));
    const SInt32 x0 = TruncToSInt32(left), y0 = TruncToSInt32(top);
    const SInt32 x1 = TruncToSInt32(clippedRight), y1 = TruncToSInt32(clippedBottom);
    const SInt32 k = particle->fShapeNumber;

    // This image lies on the caller's buffer, so what is drawn into it is the result. It is
    // cleared first because the copy below may skip pixels.
    const PixWorld wrapped(W, H, SInt32(W * sizeof(EnginePixel)), buffer);
    wrapped.Fill(EnginePixel::Transparent);
    const bool resample = fSizeX != W || fSizeY != H;
    // The other cut modes scale the shape for each particle and do without planes.
    if (fCutMode == 0 && (fPlaneWidth != W + 2 || fPlaneHeight != H + 2))
        Init(W, H);

    const float fw = map->fMaxWidth, fh = map->fMaxHeight;
    // The part of the width that the source can fill: a quad from 90 to 110, a source 100 wide and
    // fw = 20 give sw = 10.
    float sw = clippedRight != right ? (clippedRight - left) / qw * fw : fw;
    float sh = clippedBottom != bottom ? (clippedBottom - top) / qh * fh : fh;
    float scale = 1;
    // Less than a pixel is drawn one pixel wide and made fainter instead: 0.25 becomes 1 with a
    // scale of 0.25, and a height of 0.5 brings the scale to 0.125.
    if (sw < 1) {
        scale = sw;
        sw = 1;
    }
    if (sh < 1) {
        scale *= sh;
        sh = 1;
    }

    if (!resample) {
        // The near edges may lie outside the source: those pixels stay clear.
        for (SInt32 i = 0; i < H && y0 + SInt64(i) < y1; ++i) {
            const SInt64 sy = SInt64(y0) + i;
            if (sy < 0 || sy >= srcH)
                continue;
            const EnginePixel* in = source.LineStart(SInt32(sy));
            EnginePixel* out = wrapped.LineStart(i);
            for (SInt32 j = 0; j < W && x0 + SInt64(j) < x1; ++j) {
                const SInt64 sx = SInt64(x0) + j;
                if (sx >= 0 && sx < srcW)
                    out[j] = in[sx];
            }
        }
    } else if (srcW > 0 && srcH > 0) {
        // The destination is just sw x sh, so a source cut off at its far edge is not stretched
        // over the whole buffer.
        ResampleOnto(GetHost(), source, wrapped, sw, sh, left, top, clippedRight, clippedBottom);
    }

    if (fCutMode == 0) {
        // Init returns without planes when there are no shapes, so the size is tested again;
        // without a match the pixels stay uncut.
        if (fMaskReady && k >= 0 && k < fShapeCount && fPlaneWidth == W + 2 &&
            fPlaneHeight == H + 2) {
            for (SInt32 r = 0; r < H; ++r) {
                EnginePixel* px = wrapped.LineStart(r);
                // The + 1 makes up for the rounding down of the shift, and the limit catches a
                // product that it lifts above kFull.
                for (SInt32 c = 0; c < W; ++c)
                    px[c].alpha = EngineChannel(std::min(
                        ((UInt32(GetValue(c + 1, r + 1, k)) + 1) * px[c].alpha) >> kShift, kFull));
            }
        }
    } else if (!CutFromResampledSource(k, wrapped, fw, fh)) {
        return false;
    }
    // What lies beyond the clipped source is no part of the particle.
    const SInt32 c0 = TruncToSInt32(sw) + 1, c1 = std::min(TruncToSInt32(fw) + 1, W);
    const SInt32 r0 = TruncToSInt32(sh) + 1, r1 = std::min(TruncToSInt32(fh) + 1, H);
    for (SInt32 r = 0; r < H; ++r) {
        EnginePixel* px = wrapped.LineStart(r);
        if (r >= r0 && r < r1)
            std::fill_n(px, W, EnginePixel::Transparent);
        else
            for (SInt32 c = std::max(c0, 0); c < c1; ++c)
                px[c] = EnginePixel::Transparent;
    }
    if (scale < 1) {
        for (SInt32 r = 0; r < H; ++r) {
            EnginePixel* px = wrapped.LineStart(r);
            // The fading from a width or height below one pixel: alpha 200 at a scale of 0.25
            // becomes 50.
            for (SInt32 c = 0; c < W; ++c)
                if (px[c].alpha != 0)
                    px[c].alpha = EngineChannel(TruncToSInt32(float(px[c].alpha) * scale));
        }
    }
    return true;
}

bool ParticleAlphaMap::CutFromResampledSource(SInt32 shape, const PixWorld& buffer, float width,
                                              float height) {
    // Nothing to cut with counts as success and leaves the buffer as it is.
    if (!fValid || shape < 0 || shape >= fShapeCount || !HasPixels(buffer))
        return true;
    const SInt32 BW = buffer.Width(), BH = buffer.Height();
    const float cw = std::min(float(BW), width), ch = std::min(float(BH), height);
    if (!ParticleBytesFit(SInt64(BW) * BH, sizeof(EnginePixel)))
        return false;
    PixWorld work(BW, BH);
    if (!HasPixels(work))
        return false;
    const PixWorld& image = fShapes[shape];
    // The test looks at the first shape's size, so the copy is limited to what this shape holds as
    // well.
    if (BW == fShapes[0].Width() && BH == fShapes[0].Height()) {
        const SInt32 w = std::min(BW, image.Width()), h = std::min(BH, image.Height());
        for (SInt32 y = 0; y < h; ++y)
            std::copy_n(image.LineStart(y), w, work.LineStart(y));
    } else {
        ResampleOnto(GetHost(), image, work, cw, ch, 0, 0, float(image.Width()),
                     float(image.Height()));
    }
    // In this mode the shape's own colours replace the particle's, and the alpha and invert
    // options play no part.
    if (fCutMode == 2) {
        if (fChoke > 0)
            Choke(GetHost(), work, fChoke);
        for (SInt32 r = 0; r < BH; ++r) {
            const EnginePixel* wk = work.LineStart(r);
            EnginePixel* px = buffer.LineStart(r);
            for (SInt32 c = 0; c < BW; ++c) {
                // Computed before px[c] is overwritten, since it needs the particle's old alpha.
                const EngineChannel a = EngineChannel(
                    std::min((UInt32(wk[c].alpha) * (UInt32(px[c].alpha) + 1)) >> kShift, kFull));
                px[c] = wk[c];
                px[c].alpha = a;
            }
        }
        return true;
    }
    // Reduces the shape to a mask in the alpha of the working image, in the same order as Init:
    // value, inversion, choke.
    for (SInt32 r = 0; r < BH; ++r) {
        EnginePixel* wk = work.LineStart(r);
        for (SInt32 c = 0; c < BW; ++c) {
            UInt32 v = wk[c].alpha;
            if (!fUseAlpha)
                v = (UInt32(wk[c].red) + wk[c].green + wk[c].blue) / 3;
            if (fInvert)
                v = kFull - std::min(v, kFull);
            wk[c].alpha = EngineChannel(v);
        }
    }
    if (fChoke > 0)
        Choke(GetHost(), work, fChoke);
    for (SInt32 r = 0; r < BH; ++r) {
        const EnginePixel* wk = work.LineStart(r);
        EnginePixel* px = buffer.LineStart(r);
        for (SInt32 c = 0; c < BW; ++c) {
            // Here the particle keeps its colours and only its alpha is cut.
            const UInt32 a = (UInt32(wk[c].alpha) * (UInt32(px[c].alpha) + 1)) >> kShift;
            px[c].alpha = EngineChannel(std::min(a, kFull));
        }
    }
    return true;
}

bool ParticleAlphaMap::SculptParticle(EnginePixel* buffer, SInt32 w, SInt32 h, SInt16 w00,
                                      SInt16 wL, SInt16 wU, SInt16 wUL, float width, float height,
                                      SInt32 shape, bool resized) {
    if (w < 1 || h < 1)
        return true;
    // Scaled particles take the shape resampled to their size.
    if (resized) {
        // The temporary image lies on the caller's buffer, so the cut lands there directly.
        CutFromResampledSource(shape, PixWorld(w, h, SInt32(w * sizeof(EnginePixel)), buffer),
                               width, height);
        return true;
    }
    // Planes of another size would be read past their end: build them for
    // this buffer.
    if (!fMaskReady || fPlaneWidth < w + 1 || fPlaneHeight < h + 1)
        Init(w - 1, h - 1);
    if (!HasPlane(shape, w, h))
        return true;
    for (SInt32 r = 0; r < h; ++r) {
        EnginePixel* px = buffer + size_t(r) * size_t(w);
        for (SInt32 c = 0; c < w; ++c) {
            // Shifts the mask by the same sub-pixel fraction as the pixels, with weights in
            // 256ths. Weights 96, 32, 96 and 32 on values 255, 0, 255 and 0 give 48960 >> 8 = 191.
            const UInt32 m =
                (UInt32(w00) * GetValue(c + 1, r + 1, shape) +
                 UInt32(wL) * GetValue(c, r + 1, shape) + UInt32(wU) * GetValue(c + 1, r, shape) +
                 UInt32(wUL) * GetValue(c, r, shape)) >>
                8;
            const UInt32 a = (m * (UInt32(px[c].alpha) + 1)) >> kShift;
            px[c].alpha = EngineChannel(std::min(a, kFull));
        }
    }
    return true;
}

ZKT_END_NAMESPACE
