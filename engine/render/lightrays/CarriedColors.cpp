/*
 * Mixes colours in integer arithmetic on the carried scale, where alpha serves as the weight a
 * colour has gathered so far. The mixes that gather weight divide by the sum of the weights, so a
 * colour keeps its strength however small its alpha is. The two four-pixel averages at the end
 * convert between image pixels and this scale.
 */
#include "CarriedColors.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace {

using U64 = uint64_t;

inline UInt16 Cap(U64 v) {
    return UInt16(std::min<U64>(v, kCarriedFull));
}

} // namespace

void MixPixelWithCoverage(Pix64& dst, const Pix64Base& src, UInt32 coverage) {
    if (coverage == 0)
        return;
    if (coverage >= kCarriedFull) {
        dst = src;
        return;
    }
    // A transparent dst has no colour worth mixing, so src's colour is taken whole with the
    // coverage as its alpha.
    if (dst.alpha == 0) {
        dst = src;
        dst.alpha = UInt16(coverage);
        return;
    }
    const int64_t c = coverage;
    if (dst.alpha == kCarriedFull) {
        // Signed: the channel moves either way, the shift rounding down.
        auto toward = [c](UInt16& d, UInt16 s) {
            // For d = 1001, s = 0 and c = 16384 the step is -500.5, which rounds down to -501 and
            // leaves 500. Alpha stays full.
            d = UInt16(int64_t(d) + ((int64_t(s) - int64_t(d)) * c >> 15));
        };
        toward(dst.red, src.red);
        toward(dst.green, src.green);
        toward(dst.blue, src.blue);
        return;
    }
    // What src leaves uncovered keeps its share of dst's alpha. At full scale 0x8000, coverage
    // 8192 over alpha 16384 gives rest 12288 and total 20480, so src weighs 0.4. The total is not
    // 0 because coverage is at least 1 here.
    const U64 rest = (U64(kCarriedFull - coverage) * dst.alpha) >> 15;
    const U64 total = rest + U64(coverage);
    auto mix = [&](UInt16& d, UInt16 s) {
        d = UInt16((U64(s) * coverage + U64(d) * rest) / total);
    };
    mix(dst.red, src.red);
    mix(dst.green, src.green);
    mix(dst.blue, src.blue);
    dst.alpha = UInt16(total);
}

void MixTwoPixelsWeighted(const Pix64& a, const Pix64& b, Pix64& out, UInt32 weightA,
                          UInt32 weightB) {
    if (weightA != 0 && weightB != 0) {
        const U64 s = U64(weightA) + weightB;
        auto mix = [&](UInt16 ca, UInt16 cb) {
            return UInt16((U64(weightA) * ca + U64(weightB) * cb) / s);
        };
        // The points' own alphas play no part. Weights 1 and 3 turn reds 100 and 200 into 175.
        out = Pix64(Cap(s), mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
    } else if (weightA != 0) {
        out = a;
        out.alpha = Cap(weightA);
    } else {
        out = b;
        out.alpha = Cap(weightB);
    }
}

void MixThreePix64(const Pix64& a, const Pix64& b, const Pix64& c, Pix64& out, UInt32 wa, UInt32 wb,
                   UInt32 wc) {
    const U64 ea = (U64(wa) * a.alpha) >> 15;
    const U64 eb = (U64(wb) * b.alpha) >> 15;
    const U64 ec = (U64(wc) * c.alpha) >> 15;
    const U64 total = ea + eb + ec;
    if (total == 0) {
        out = Pix64(0, 0, 0, 0);
        return;
    }
    // The division uses the uncapped total; capping it first would brighten the colours.
    auto mix = [&](UInt16 x, UInt16 y, UInt16 z) {
        return UInt16((ea * x + eb * y + ec * z) / total);
    };
    out = Pix64(Cap(total), mix(a.red, b.red, c.red), mix(a.green, b.green, c.green),
                mix(a.blue, b.blue, c.blue));
}

void Mix4PixelsEvenly(Pix64Base& out, const EnginePixelBase& a, const EnginePixelBase& b,
                      const EnginePixelBase& c, const EnginePixelBase& d) {
#if ZKT_IS_16BIT
    auto sum = [](UInt32 w, UInt32 x, UInt32 y, UInt32 z) { return UInt16((w + x + y + z) >> 2); };
#else
    // Four values of 255 add up to 1020, and 1020 * 32 = 32640 is exactly kCarriedFull.
    auto sum = [](UInt32 w, UInt32 x, UInt32 y, UInt32 z) { return UInt16((w + x + y + z) << 5); };
#endif
    out.alpha = sum(a.alpha, b.alpha, c.alpha, d.alpha);
    out.red = sum(a.red, b.red, c.red, d.red);
    out.green = sum(a.green, b.green, c.green, d.green);
    out.blue = sum(a.blue, b.blue, c.blue, d.blue);
}

void Mix464BitPixelsEvenly(EnginePixelBase& out, const Pix64Base& a, const Pix64Base& b,
                           const Pix64Base& c, const Pix64Base& d) {
#if ZKT_IS_16BIT
    auto sum = [](UInt32 w, UInt32 x, UInt32 y, UInt32 z) { return UInt16((w + x + y + z) >> 2); };
#else
    // Colours past the carried scale never exceed 255 here.
    auto sum = [](UInt32 w, UInt32 x, UInt32 y, UInt32 z) {
        return UInt8(std::min<UInt32>((w + x + y + z) >> 9, 255));
    };
#endif
    out.alpha = sum(a.alpha, b.alpha, c.alpha, d.alpha);
    out.red = sum(a.red, b.red, c.red, d.red);
    out.green = sum(a.green, b.green, c.green, d.green);
    out.blue = sum(a.blue, b.blue, c.blue, d.blue);
}

ZKT_END_NAMESPACE
