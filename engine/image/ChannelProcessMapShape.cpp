// Channel maps reshaped in place: levels and gamma, scaling toward 1024,
// products, and a second map combined in under a mode; and the levels and
// gamma table builder.
#include "ChannelProcessMap.h"
#include "ProcessMapRows.h"

#include "foundation/ArrayUtilities.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// Rewrites map values in place, or applies this map to another one, with 1024 standing for full
// weight. Levels and gamma go through a lookup table built once per call, while scaling and
// products compute each value directly. Combining two maps works row by row on the clipped
// rectangle, through a scratch line when the result is only partly mixed in. The small arithmetic
// helpers work in unsigned 32-bit so that overflow wraps instead of being undefined.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFull = ChannelProcessMap::kMapFull;

// Halves away from zero.
SInt32 Nearest(float x) {
    return TruncToSInt32(x >= 0.0f ? x + 0.5f : x - 0.5f);
}

// Map arithmetic is 32-bit and wraps.
SInt32 Mul(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) * UInt32(b));
}
SInt32 Sub(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) - UInt32(b));
}
SInt32 Add(SInt32 a, SInt32 b) {
    return SInt32(UInt32(a) + UInt32(b));
}
// (a * b) >> s: unsigned when both factors are non-negative, else
// arithmetic.
SInt32 MulShift(SInt32 a, SInt32 b, int s) {
    // Two non-negative factors may have a product above the signed range: 65536 * 40000 >> 10
    // gives 2560000 here, where a signed shift would give a negative number.
    const UInt32 p = UInt32(a) * UInt32(b);
    return a >= 0 && b >= 0 ? SInt32(p >> s) : SInt32(p) >> s;
}

// Bottom and right are exclusive.
struct Span {
    SInt32 top, left, bottom, right;
};

// A rectangle outside the map comes back inverted, not empty: rows 50..60 on a 40-row map give top
// 50 and bottom 40. Callers must allow for bottom below top.
Span ClipSpan(const ShortRect& r, SInt32 rows, SInt32 columns) {
    return Span{std::max<SInt32>(r.top, 0), std::max<SInt32>(r.left, 0),
                std::min<SInt32>(r.bottom, rows), std::min<SInt32>(r.right, columns)};
}

// Every value of the map.
template <class F> void ForEachValue(ProcessMap& map, F f) {
    MapRows(map, 0, map.Height(), [&](SInt32 r) {
        SInt32* v = map.MapLineStart(r);
        for (SInt32 c = 0; c < map.Width(); ++c)
            v[c] = f(v[c]);
    });
}

SInt32 Screen(SInt32 o, SInt32 m) {
    // Multiplies the distances from 1024, so 512 with 512 gives 1024 - 256 = 768.
    return Sub(kFull, MulShift(Sub(kFull, o), Sub(kFull, m), 10));
}

// The combination of the other map's value o with this map's value m.
SInt32 Combine(int mode, SInt32 o, SInt32 m) {
    switch (mode) {
    case 5:
        return std::min(o, m);
    case 6:
        return MulShift(o, m, 10);
    case 7:
        return Screen(o, m);
    case 8:
        // The difference is taken in 64 bits, since two 32-bit values can lie further apart than a
        // signed 32-bit result can hold.
        return SInt32(UInt32(std::llabs(int64_t(o) - m)));
    case 9:
        // Four times the plain product, capped: 512 with 256 gives 512, and 512 with 512 already
        // reaches 1024.
        return std::min(MulShift(o, m, 8), kFull);
    case 10:
        // Twice the product of the inverses, inverted back. The cap keeps the result from going
        // below 0: 256 with 256 gives 1152 before it, and so 0.
        return kFull - std::min(MulShift(Sub(kFull, o), Sub(kFull, m), 9), kFull);
    case 11:
        return std::min(Add(o, m), kFull);
    case 12:
        // The other map's value picks the branch. Both branches give m at o = 512, so there is no
        // jump, and m = 512 leaves o as it is.
        return o < 512 ? MulShift(o, m, 9) : Sub(kFull, MulShift(Sub(kFull, o), Sub(kFull, m), 9));
    case 13:
        // m = 512 leaves o unchanged, and the push is strongest for middle values of o: o = 512
        // with m = 1024 gives 512 + 256 = 768.
        return std::max(Add(o, Mul(Mul(Sub(kFull, o), o), Sub(m, 512)) >> 19), 0);
    case 14: {
        SInt32 r;
        // Moves o toward the product as m falls to 0, and toward the screen result as m rises to
        // 1024.
        if (m <= 512)
            r = Add(o, Mul(Sub(512, m), Sub(MulShift(o, m, 10), o)) / 512);
        else
            r = Add(o, Mul(Sub(m, 512), Sub(Screen(o, m), o)) / 511);
        // Needed because the upper half divides by 511: o = 0 with m = 1024 comes to 1026 before
        // the cap.
        return std::min(r, kFull);
    }
    default:
        return std::max(o, m);
    }
}

} // namespace

void MakeLevelsGammaLookup(float gamma, float black, float white, SInt32* table, int count,
                           int maximum) {
    if (table == nullptr || count <= 0)
        return;
    // The floor keeps the exponent 1/g finite, at most 100.
    const float g = std::max(gamma, 0.01f);
    const float last = float(count - 1);
    const SInt32 top = maximum >= 0 ? maximum : count - 1;
    // Stretches the curve so that its end meets maximum; a single entry skips the division by last
    // = 0.
    const float scale = maximum >= 0 && count > 1 ? float(maximum) / last : 1.0f;
    const float lo = last * black, hi = last * white;
    const SInt32 black0 = Nearest(lo), white0 = Nearest(hi);
    for (int i = 0; i < count; ++i) {
        // The black test comes first, so it wins where the points meet or cross. Entries that pass
        // both tests lie strictly between lo and hi, which keeps the base of the power positive
        // and hi - lo above zero. With black 0, white 1, gamma 2 and 1025 entries, entry 256
        // becomes 512.
        if (black0 >= i)
            table[i] = 0;
        else if (white0 <= i)
            table[i] = top;
        else
            table[i] = Nearest(last * std::pow((float(i) - lo) / (hi - lo), 1.0f / g) * scale);
    }
}

void ChannelProcessMap::LevelsGamma(float black, float white, float gamma, const ShortRect& rect) {
    LevelsGamma(black, white, gamma, rect, nullptr);
}

void ChannelProcessMap::LevelsGamma(float black, float white, float gamma, const ShortRect& rect,
                                    Host* host) {
    SInt32 table[kMapEntries];
    MakeLevelsGammaLookup(gamma, black / 255.0f, white / 255.0f, table, kMapEntries, -1);
    const Span a = ClipSpan(rect, Height(), Width());
    // In bands on host, or on the map's own host without one.
    BandedRows(host ? host : GetContext(), std::max<SInt32>(a.bottom - a.top, 0), 0,
               [&](SInt32 i) {
                   SInt32* v = MapLineStart(a.top + i);
                   // Values outside 0..1024 take the nearest end of the table.
                   for (SInt32 c = a.left; c < a.right; ++c)
                       v[c] = table[std::clamp<SInt32>(v[c], 0, kFull)];
               });
}

void ChannelProcessMap::Scale(float f, bool apply) {
    if (!apply || f == 1.0f)
        return;
    if (f == 0.0f) {
        Set(kFull);
        return;
    }
    // Exactly -1 must be caught here, as the ranges below leave it out.
    if (f == -1.0f) {
        ForEachValue(*this, [](SInt32 v) { return Sub(kFull, v); });
        return;
    }
    // The factor in 1/1024 steps, a multiple of 4.
    const UInt32 n = UInt32(std::llabs(4 * int64_t(TruncToSInt32(256.0f * f))));
    const auto scaled = [n](SInt32 v) { return (UInt32(v) * n) >> 10; };
    const auto capped = [&](SInt32 v) { return std::min<UInt32>(scaled(v), kFull); };
    // The distance from 1024 is what shrinks or grows: factor 0.5 takes 512 to 768, and factor 2
    // takes 768 to 512. Above 1 the distance is capped at 1024, so 256 under factor 2 stops at 0.
    // For negative factors the value itself is the distance, being that of the inverted map.
    if (f > 0.0f && f < 1.0f)
        ForEachValue(*this, [&](SInt32 v) { return Sub(kFull, SInt32(scaled(Sub(kFull, v)))); });
    else if (f > 1.0f)
        ForEachValue(*this, [&](SInt32 v) { return Sub(kFull, SInt32(capped(Sub(kFull, v)))); });
    else if (f < 0.0f && f > -1.0f)
        ForEachValue(*this, [&](SInt32 v) { return Sub(kFull, SInt32(scaled(v))); });
    else if (f < -1.0f)
        ForEachValue(*this, [&](SInt32 v) { return Sub(kFull, SInt32(capped(v))); });
}

void ChannelProcessMap::Multiply(SInt32 factor) {
    ForEachValue(*this, [factor](SInt32 v) { return Mul(v, factor); });
}

void ChannelProcessMap::Multiply(SInt32 factor, ProcessMap* destination) const {
    if (destination == nullptr)
        return;
    const SInt32 rows = std::min(Height(), destination->Height());
    const SInt32 columns = std::min(Width(), destination->Width());
    // Only the area common to both maps is written; there is no shift, so the products keep the
    // full factor.
    for (SInt32 r = 0; r < rows; ++r) {
        const SInt32* v = MapLineStart(r);
        SInt32* d = destination->MapLineStart(r);
        for (SInt32 c = 0; c < columns; ++c)
            d[c] = Mul(factor, v[c]);
    }
}

void ChannelProcessMap::ScaleProcessMap(ProcessMap* other) const {
    if (other == nullptr)
        return;
    const SInt32 rows = std::min(Height(), other->Height());
    const SInt32 columns = std::min(Width(), other->Width());
    // A weight of 1024 keeps the other map's value and 0 clears it; 512 on 512 leaves 256.
    MapRows(*other, 0, rows, [&](SInt32 r) {
        const SInt32* v = MapLineStart(r);
        SInt32* o = other->MapLineStart(r);
        for (SInt32 c = 0; c < columns; ++c)
            o[c] = Mul(o[c], v[c]) >> 10;
    });
}

void ChannelProcessMap::ApplyChannelToProcessMap(const ChannelProcessMap* other,
                                                 AlphaApplyMode mode, SInt32 amount,
                                                 const ShortRect& rect) {
    if (other == nullptr || mode == 0 || amount == 0)
        return;
    const Span a =
        ClipSpan(rect, std::min(Height(), other->Height()), std::min(Width(), other->Width()));
    if (a.top >= a.bottom || a.left >= a.right)
        return;
    std::unique_ptr<SInt32[]> line;
    // At 256 the combination replaces the old values outright and can be written over them. The
    // scratch line is allocated before any row is touched, so a failure leaves the map unchanged.
    if (amount != 256) {
        line.reset(new (std::nothrow) SInt32[size_t(Width())]);
        if (!line)
            throw LException(memFullErr);
    }
    const SInt32 count = a.right - a.left;
    for (SInt32 r = a.top; r < a.bottom; ++r) {
        const SInt32* o = other->MapLineStart(r) + a.left;
        SInt32* m = MapLineStart(r) + a.left;
        SInt32* out = line ? line.get() : m;
        for (SInt32 c = 0; c < count; ++c)
            out[c] = Combine(mode, o[c], m[c]);
        // The row still holds its old values here, because the combination went to the scratch
        // line; the two are now mixed by the amount.
        if (line)
            InterpolateArraysFixed(m, out, m, count, amount);
    }
}

ZKT_END_NAMESPACE
