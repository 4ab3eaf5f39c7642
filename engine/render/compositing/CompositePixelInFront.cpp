/*
 * Lays one straight-alpha pixel over another, trying the cheap cases first: a transparent
 * foreground, then an opaque foreground or empty background, then an opaque background. Only a
 * pair of partly transparent pixels reaches the general formula with its division.
 */
#include "CompositePixelInFront.h"

ZKT_BEGIN_NAMESPACE

void CompositePixelInFront(const EnginePixelBase* background, const EnginePixelBase* foreground,
                           EnginePixelBase* result) {
    using CV = decltype(EnginePixelBase::alpha);
    constexpr SInt32 full = kEngineChannelMax;
    constexpr int shift = ZKT_IS_16BIT ? 15 : 8;
    const EnginePixelBase b = *background;
    const EnginePixelBase f = *foreground;
    const SInt32 a = f.alpha;
    if (a == 0) {
        *result = b;
        return;
    }
    if (a == full || b.alpha == 0) {
        *result = f;
        return;
    }
    EnginePixelBase r;
    if (b.alpha == full) {
        r.red = CV(b.red + (((f.red - b.red) * a) >> shift));
        r.green = CV(b.green + (((f.green - b.green) * a) >> shift));
        r.blue = CV(b.blue + (((f.blue - b.blue) * a) >> shift));
        r.alpha = CV(full);
    } else {
        // k is the background's share after the foreground has covered it. Since a is at least 1
        // here, A is never zero. In 8 bits, a = 128 over alpha 128 gives k = 127 * 128 >> 8 = 63
        // and A = 191.
        const SInt32 k = ((full - a) * SInt32(b.alpha)) >> shift;
        const SInt32 A = a + k;
#if ZKT_IS_16BIT
        // The 16-bit operator divides exactly.
        auto over = [&](SInt32 fc, SInt32 bc) { return CV((SInt64(fc) * a + SInt64(bc) * k) / A); };
#else
        // The reciprocal has no correction term: a channel may land one low.
        const UInt32 q = 65536u / UInt32(A);
        auto over = [&](SInt32 fc, SInt32 bc) { return CV((UInt32(fc * a + bc * k) * q) >> 16); };
#endif
        r.red = over(f.red, b.red);
        r.green = over(f.green, b.green);
        r.blue = over(f.blue, b.blue);
        r.alpha = CV(A);
    }
    *result = r;
}

ZKT_END_NAMESPACE
