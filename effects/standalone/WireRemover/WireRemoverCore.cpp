/*
 * Paints a wire out of a frame by walking the pixels of a rotated rectangle and rewriting them in
 * place. ScanWire drives the work: it turns a pixel's distance from the rectangle's sides into a
 * 16.16 weight, builds a replacement by the chosen method and mixes that over the pixel already in
 * the destination. The blends go through MixTwoPix, which picks the 8-bit or 16-bit arithmetic at
 * build time. CloneOffset yields its row and column offsets in the form the scan takes as dv and
 * dh.
 */
#include "WireRemoverCore.h"

#include "image/PixWorldAccessor.h"
#include "jobs/ProgressReporter.h"
#include "render/procedural/ArbRectangle.h"
#include "zktport/CRandom.h"

#if !ZKT_IS_16BIT
#include "foundation/Premultiply.h"
#endif

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace WireRemoverNS {

#if ZKT_IS_16BIT
// The channels are computed before out is written, so out may be the same pixel as a or b. Half
// way from an opaque red of 20000 to a transparent pixel, alpha falls to 16384 and the
// premultiplied red to 10000, which divides back to 20000: the colour holds while the alpha fades.
Pix64* MixTwoPix64(Pix64* out, const Pix64* a, const Pix64* b, SInt32 weight) {
    if (weight == 0) {
        *out = *a;
        return out;
    }
    if (weight == kFullWeight) {
        *out = *b;
        return out;
    }
    // The weight drops to 15 bits so that a channel difference of up to 32768 times h stays within
    // a signed 32-bit integer.
    const SInt32 h = weight >> 1;
    const SInt32 aa = a->alpha, ab = b->alpha;
    const SInt32 alpha = aa + (((ab - aa) * h) >> 15);
    // Alpha is the divisor in channel, so zero has to leave here.
    if (alpha == 0) {
        *out = Pix64::Transparent;
        return out;
    }
    auto channel = [&](UInt32 ca, UInt32 cb) {
        const SInt32 pa = SInt32((ca * UInt32(aa)) >> 15);
        const SInt32 pb = SInt32((cb * UInt32(ab)) >> 15);
        const SInt32 pm = pa + (((pb - pa) * h) >> 15);
        return UInt16((UInt32(pm) * 32768u) / UInt32(alpha));
    };
    const UInt16 red = channel(a->red, b->red);
    const UInt16 green = channel(a->green, b->green);
    const UInt16 blue = channel(a->blue, b->blue);
    out->alpha = UInt16(alpha);
    out->red = red;
    out->green = green;
    out->blue = blue;
    return out;
}
#else
// Same scheme as the 16-bit mix, but the full 16-bit weight fits because channels stop at 255.
// From an opaque red of 200 half way to transparent, alpha becomes 127 and the premultiplied red
// 100, and the table turns that pair back into a plain colour.
Pix32* MixTwoPix32(Pix32* out, const Pix32* a, const Pix32* b, SInt32 weight) {
    if (weight == 0) {
        *out = *a;
        return out;
    }
    if (weight == kFullWeight) {
        *out = *b;
        return out;
    }
    const SInt32 aa = a->alpha, ab = b->alpha;
    const SInt32 alpha = aa + (((ab - aa) * weight) >> 16);
    if (alpha == 0) {
        *out = Pix32::Transparent;
        return out;
    }
    // Rounded c * al / 255 without a division: 255 times 128 gives 32768 after the bias, and the
    // two shifts bring it to 128.
    auto times = [](UInt32 c, UInt32 al) {
        const UInt32 v = c * al + 128;
        return SInt32((v + (v >> 8)) >> 8);
    };
    auto channel = [&](UInt32 ca, UInt32 cb) {
        const SInt32 pa = times(ca, UInt32(aa));
        const SInt32 pb = times(cb, UInt32(ab));
        const SInt32 pm = pa + (((pb - pa) * weight) >> 16);
        // The table is indexed by premultiplied colour in the high byte and alpha in the low byte.
        return gUnPremultiplyTable.entries[((UInt32(pm) & 0xFF) << 8) | UInt32(alpha)];
    };
    const UInt8 red = channel(a->red, b->red);
    const UInt8 green = channel(a->green, b->green);
    const UInt8 blue = channel(a->blue, b->blue);
    out->alpha = UInt8(alpha);
    out->red = red;
    out->green = green;
    out->blue = blue;
    return out;
}
#endif

EnginePixel* MixTwoPix(EnginePixel* out, const EnginePixel* a, const EnginePixel* b,
                       SInt32 weight) {
#if ZKT_IS_16BIT
    return MixTwoPix64(out, a, b, weight);
#else
    return MixTwoPix32(out, a, b, weight);
#endif
}

// Rises linearly from 0 at the side to full weight once d reaches feathering: d = 3 with
// feathering 12 gives 16384, a quarter. There is no lower clamp, so callers must not pass a
// negative d.
SInt32 FeatherWeight(float d, float feathering) {
    float f = 1.0f;
    // A feather of 0.1 or less gives a hard edge and keeps a near-zero value out of the division.
    if (feathering > 0.1f) {
        f = d / feathering;
        // Written as a negated test so that a NaN also ends at full weight.
        if (!(f <= 1.0f))
            f = 1.0f;
    }
    return SInt32(f * 65536.0f + 0.5f);
}

// Works on the sum of the three channels in 256ths. With 8-bit channels of 100 and n = -7680, the
// sum drops from 76800 to 69120, k becomes 228 and each channel 89; with n = +7680 each channel
// gains 10 and becomes 110.
void AddGrain(EnginePixel& p, float noise, SInt32 r) {
    constexpr SInt32 full = kEngineChannelMax;
    constexpr SInt32 top = 3 * full * 256;
    const float g = float((double(r) / 32767.0) * 2.0 - 1.0);
    const SInt32 n = SInt32(double(noise) * double(g) * 256.0);
    const SInt32 s = (SInt32(p.red) + SInt32(p.green) + SInt32(p.blue)) * 256;
    const SInt32 t = std::clamp(s + n, 0, top);
    auto limit = [full](SInt32 v) { return EngineChannel(std::clamp(v, 0, full)); };
    // Since t is never below 0, t < s means s is above 0 and can be divided by. Black with
    // negative noise has t equal to s, takes the other branch and is clamped back to 0.
    if (t < s) {
        // Darkening scales the colour by a factor of 256ths in steps of 4.
        const SInt32 k = SInt32((int64_t(t) * 64) / s) * 4;
        p.red = limit((SInt32(p.red) * k) >> 8);
        p.green = limit((SInt32(p.green) * k) >> 8);
        p.blue = limit((SInt32(p.blue) * k) >> 8);
    } else {
        const SInt32 delta = (n / 3) >> 8;
        p.red = limit(SInt32(p.red) + delta);
        p.green = limit(SInt32(p.green) + delta);
        p.blue = limit(SInt32(p.blue) + delta);
    }
}

// In relative mode the box centre cancels out: a center.v of 260 in a frame 480 high gives dv = 20
// wherever the wire lies. In absolute mode the same value with a box centred on row 100 gives 160.
void CloneOffset(const ShortRect& box, ShortPoint center, bool relative, SInt32 width,
                 SInt32 height, SInt32& dv, SInt32& dh) {
    const SInt32 cv = (SInt32(box.top) + SInt32(box.bottom)) / 2;
    const SInt32 ch = (SInt32(box.left) + SInt32(box.right)) / 2;
    SInt32 pv = center.v, ph = center.h;
    if (relative) {
        pv = pv - height / 2 + cv;
        ph = ph - width / 2 + ch;
    }
    dv = pv - cv;
    dh = ph - ch;
}

// Only the part of the bounding box that lies in dst is visited, and pixels outside the rotated
// rectangle are skipped by their negative distance. "Cover" reads its fill from source rather than
// dst, so pixels already rewritten do not feed later ones.
void ScanWire(const WireScan& s, const PixWorld& source, const PixWorld* clone, PixWorld& dst,
              ProgressReporter* progress) {
    const ArbRectangle wire(s.end1, s.end2, s.width);
    const ShortRect box = wire.boundingBox();
    const SInt32 w = dst.Width(), h = dst.Height();
    const SInt32 top = std::max<SInt32>(box.top, 0), bottom = std::min<SInt32>(box.bottom, h);
    const SInt32 left = std::max<SInt32>(box.left, 0), right = std::min<SInt32>(box.right, w);
    const PixWorldAccessor src(source, 0);
    // The accessor needs some image to bind to; haveClone keeps the source from being used as a
    // clone when none was given.
    const PixWorldAccessor cloned(clone ? *clone : source, 0);
    const bool haveClone = clone && cloned.base;
    const bool addGrain = s.noise >= 0.005f;
    const EnginePixel red = EnginePixel::Red;
    const EnginePixel clear = EnginePixel::Transparent;
    for (SInt32 y = top; y < bottom; ++y) {
        if (progress)
            progress->progress(y - top, bottom - top, 0.0f, 1.0f);
        EnginePixel* out = dst.LineStart(y);
        for (SInt32 x = left; x < right; ++x) {
            const float d = wire.distanceInside(float(x), float(y));
            if (d < 0)
                continue;
            const SInt32 fw = FeatherWeight(d, s.feathering);
            EnginePixel& p = out[x];
            // The pixel is both input and output of the mix, so the old value is held apart.
            const EnginePixel kept = p;
            if (s.preview) {
                MixTwoPix(&p, &kept, &red, fw);
                continue;
            }
            if (s.method == kMethodCover) {
                if (!src.base)
                    continue;
                Fixed24Point nearFoot, farFoot;
                const float across = wire.distanceAcross(float(x), float(y), &nearFoot, &farFoot);
                // The source's own bounds keep every read inside it.
                const SInt32 maxH = (src.width - 1) * 256, maxV = (src.height - 1) * 256;
                for (Fixed24Point* f : {&nearFoot, &farFoot}) {
                    f->h = std::clamp(f->h, 0, maxH);
                    f->v = std::clamp(f->v, 0, maxV);
                }
                // The far foot's share of the fill: 0 takes the near edge's colour alone, 65536
                // the far edge's.
                const SInt32 aw = SInt32(across * 65536.0f + 0.5f);
                EnginePixel a, b;
                if (s.highQuality) {
                    src.BilinearSampleClamped(&a, nearFoot.v, nearFoot.h);
                    src.BilinearSampleClamped(&b, farFoot.v, farFoot.h);
                } else {
                    a = src.Row(nearFoot.v >> 8)[nearFoot.h >> 8];
                    b = src.Row(farFoot.v >> 8)[farFoot.h >> 8];
                }
                EnginePixel fill;
                MixTwoPix(&fill, &a, &b, aw);
                // Grain goes on before the feathered mix, so it fades out with the fill. One
                // random draw is taken per filled pixel in scan order, so reordering the loops
                // changes the pattern.
                if (addGrain)
                    AddGrain(fill, s.noise, zkt_rand());
                MixTwoPix(&p, &kept, &fill, fw);
            } else if (s.method == kMethodMask) {
                MixTwoPix(&p, &kept, &clear, fw);
            } else if (s.method == kMethodClone && haveClone) {
                // Clamped to the clone frame's own size.
                const SInt32 cx = std::clamp(x + s.dh, 0, cloned.width - 1);
                const SInt32 cy = std::clamp(y + s.dv, 0, cloned.height - 1);
                const EnginePixel c = cloned.Row(cy)[cx];
                MixTwoPix(&p, &kept, &c, fw);
            }
        }
    }
}

} // namespace WireRemoverNS

ZKT_END_NAMESPACE
