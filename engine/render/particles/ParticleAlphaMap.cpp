#include "ParticleAlphaMap.h"

#include "ParticleMemoryBudget.h"
#include "foundation/ChannelMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "image/PolygonCoverage.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr UInt32 kFull = UInt32(channelmath::kFull);
using channelmath::kShift;

bool HasPixels(const PixWorld& world) {
    return world.Valid() && world.Width() > 0 && world.Height() > 0;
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
    fSizeFracX = width - float(fSizeX);
    fSizeFracY = height - float(fSizeY);
    fPlaneWidth = fPlaneHeight = 0;
    fShapeCount = 0;
    fValid = false;
    if (shapes == nullptr || count <= 0)
        return;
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
    const SInt64 planeSize = SInt64(w + 2) * SInt64(h + 2);
    // The planes, the scratch and the working image.
    if (planeSize > INT32_MAX ||
        !ParticleBytesFit(planeSize * fShapeCount, sizeof(EngineChannel)) ||
        !ParticleBytesFit(SInt64(w) * h * 2, sizeof(EnginePixel)))
        throw LException(ZKT_FOURCC('a', 's', 'r', 't'));
    fPlaneWidth = w + 2;
    fPlaneHeight = h + 2;
    fPlaneSize = SInt32(planeSize);
    fMaskReady = false;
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
            const float sx = float(iw) / float(w), sy = float(ih) / float(h);
            const SInt32 bx = std::max(1, TruncToSInt32(sx * 65536.0f));
            const SInt32 by = std::max(1, TruncToSInt32(sy * 65536.0f));
            const PixLine line = shape.Line(0);
            for (SInt32 y = 0; y < h; ++y) {
                EnginePixel* out = scratch.LineStart(y);
                const SInt32 v0 = TruncToSInt32(double(y) * 65536.0 * sx);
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
                UInt32 v = fUseAlpha ? UInt32(in[c].alpha)
                                     : (UInt32(in[c].red) + in[c].green + in[c].blue) / 3;
                if (fInvert)
                    v = kFull - std::min(v, kFull);
                wk[c].alpha = EngineChannel(v);
            }
        }
        if (fChoke > 0) {
            SInt64 amount = SInt64(fChoke) * w;
#if ZKT_IS_16BIT
            amount *= 128;
#endif
            work.ChokeAlphaRect(GetHost(), SInt32(std::min<SInt64>(amount, INT32_MAX)),
                                ShortRect(SInt16(w), SInt16(h)));
        }
        for (SInt32 r = 0; r < h; ++r) {
            const EnginePixel* wk = work.LineStart(r);
            EngineChannel* cell = plane + size_t(r + 1) * size_t(fPlaneWidth) + 1;
            for (SInt32 c = 0; c < w; ++c)
                cell[c] = wk[c].alpha;
        }
    }
    fMaskReady = true;
}

bool ParticleAlphaMap::SculptParticle(EnginePixel* buffer, SInt32 w, SInt32 h, SInt16 w00,
                                      SInt16 wL, SInt16 wU, SInt16 wUL, float, float, SInt32 shape,
                                      bool resized) {
    // Scaled particles take the resampled shape, which the resize drawing
    // applies itself.
    if (resized || w < 1 || h < 1)
        return true;
    // Planes of another size would be read past their end: build them for
    // this buffer.
    if (!fMaskReady || fPlaneWidth < w + 1 || fPlaneHeight < h + 1)
        Init(w - 1, h - 1);
    if (!HasPlane(shape, w, h))
        return true;
    for (SInt32 r = 0; r < h; ++r) {
        EnginePixel* px = buffer + size_t(r) * size_t(w);
        for (SInt32 c = 0; c < w; ++c) {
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
