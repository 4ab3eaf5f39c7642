/*
 * Moves a picture by a fractional offset into a destination of the same size, either replacing its
 * pixels or compositing over them. The constructor turns the offset into whole row and column
 * shifts plus four weights and makes the working image, which the caller has to fill before
 * calling Process. Process hands out rows in bands; a band reads the working image, shifts and
 * weights and writes only its own destination rows. Setup that stops early leaves the object
 * invalid, and Process then returns at once.
 */
#include "NudgePixWorld.h"

#include "image/PolygonCoverage.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

void ByteInterpMatrix::SetFractions(float a, float b) {
    const double fa = a, fb = b;
    w0 = long((1.0 - fa - fb + fa * fb) * 256.0 + 0.5);
    w1 = long((fa - fa * fb) * 256.0 + 0.5);
    w2 = long((fb - fa * fb) * 256.0 + 0.5);
    w3 = 256 - (w0 + w1 + w2);
    // Rounding the first three on their own can make them total 257. With a = b = 0.002 they come
    // to 255, 1 and 1, so w3 starts at -1; taking one from w1 brings it to 0 and keeps the total
    // at 256.
    while (w3 < 0) {
        if (w1 >= 1)
            --w1;
        else if (w2 >= 1)
            --w2;
        else if (w0 >= 1)
            --w0;
        else
            break;
        ++w3;
    }
    w02 = w0 + w2;
    w13 = w1 + w3;
    w01 = w0 + w1;
    w23 = w2 + w3;
}

namespace {

// The source offset -d as whole pixels (floor) and a fraction in [0, 1).
// Beyond the image every source index repeats the edge, so the whole part
// is held there.
void SplitOffset(float d, SInt32 size, SInt32& whole, float& fraction) {
    // For d = 0.25 the source position is -0.25: whole part -1 and fraction 0.75, so a pixel takes
    // a quarter of its left neighbour and three quarters of itself.
    const double s = -double(d);
    double f = std::floor(s);
    fraction = float(s - f);
    if (fraction >= 1.0f) { // s just below a whole number
        fraction = 0.0f;
        f += 1.0;
    }
    // The clamp works on the double, since converting a huge offset straight to SInt32 would
    // overflow.
    whole = SInt32(std::clamp(f, -double(size) - 1.0, double(size) + 1.0));
}

} // namespace

NudgePixWorld::NudgePixWorld(Host* host, const PixWorld& dest, float dx, float dy,
                             unsigned char composite, unsigned short opacity)
    : LineGroup(host), fDestPixWorld(const_cast<PixWorld*>(&dest)), fComposite(composite),
      fOpacity(opacity) {
    if (!dest.Valid() || dest.Width() <= 0 || dest.Height() <= 0 || !std::isfinite(dx) ||
        !std::isfinite(dy))
        return;
    fTempPixWorld.reset(new (std::nothrow) PixWorld(ShortRect(dest.Width(), dest.Height())));
    if (!fTempPixWorld || !fTempPixWorld->Valid())
        return;
    fNudgeRight = dx > 0.0f;
    fNudgeDown = dy > 0.0f;
    float fx, fy;
    SplitOffset(dx, dest.Width(), fColumnShift, fx);
    SplitOffset(dy, dest.Height(), fRowShift, fy);
    fInterpMatrix.SetFractions(fx, fy);
    LineGroupSetup(dest.Height());
    fValid = LineGroupValid() != 0;
}

NudgePixWorld::~NudgePixWorld() = default;

void NudgePixWorld::Process() {
    if (!fValid)
        return;
    RunBands(nullptr, kNoAbortPolling,
             [this](SInt32, SInt32 first, SInt32 last) { ProcessLines(first, last); });
}

void NudgePixWorld::ProcessLines(SInt32 first, SInt32 last) const {
    const PixWorld& src = *fTempPixWorld;
    const SInt32 width = src.Width(), lastRow = src.Height() - 1, lastColumn = width - 1;
    const UInt32 w0 = UInt32(fInterpMatrix.w0), w1 = UInt32(fInterpMatrix.w1),
                 w2 = UInt32(fInterpMatrix.w2), w3 = UInt32(fInterpMatrix.w3);
    // Columns x whose two source columns both lie inside need no clamping.
    const SInt32 innerFirst = std::clamp(-fColumnShift, 0, width);
    // The second source column is x + fColumnShift + 1, hence lastColumn here. With width 10 and
    // shift 2 the last inner x is 6, which reads columns 8 and 9.
    const SInt32 innerEnd = std::clamp(lastColumn - fColumnShift, innerFirst, width);
    const bool fade = fOpacity <= 254;
    for (SInt32 j = first; j <= last; ++j) {
        const EnginePixel* a = src.LineStart(std::clamp(j + fRowShift, 0, lastRow));
        const EnginePixel* b = src.LineStart(std::clamp(j + fRowShift + 1, 0, lastRow));
        EnginePixel* out = fDestPixWorld->LineStart(j);
        auto put = [&](SInt32 x, SInt32 c0, SInt32 c1) {
            const EnginePixel &p0 = a[c0], &p1 = a[c1], &p2 = b[c0], &p3 = b[c1];
            auto mix = [&](UInt32 v0, UInt32 v1, UInt32 v2, UInt32 v3) {
                // The weights total 256, so the shift by 8 restores the scale and a flat area
                // keeps its exact value.
                return EngineChannel((v0 * w0 + v1 * w1 + v2 * w2 + v3 * w3) >> 8);
            };
            EnginePixel v(mix(p0.alpha, p1.alpha, p2.alpha, p3.alpha),
                          mix(p0.red, p1.red, p2.red, p3.red),
                          mix(p0.green, p1.green, p2.green, p3.green),
                          mix(p0.blue, p1.blue, p2.blue, p3.blue));
            if (!fComposite) {
                out[x] = v;
                return;
            }
            // From 255 up the alpha is left as it is; scaling it by 255/256 would make a full move
            // slightly translucent.
            if (fade)
                v.alpha = EngineChannel((UInt32(v.alpha) * fOpacity) >> 8);
            CompositePixelOver(out[x], v);
        };
        auto edge = [&](SInt32 x) {
            put(x, std::clamp(x + fColumnShift, 0, lastColumn),
                std::clamp(x + fColumnShift + 1, 0, lastColumn));
        };
        for (SInt32 x = 0; x < innerFirst; ++x)
            edge(x);
        for (SInt32 x = innerFirst; x < innerEnd; ++x)
            put(x, x + fColumnShift, x + fColumnShift + 1);
        for (SInt32 x = innerEnd; x < width; ++x)
            edge(x);
    }
}

ZKT_END_NAMESPACE
