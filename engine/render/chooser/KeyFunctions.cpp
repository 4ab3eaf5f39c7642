/*
 * Computes new alpha for pixels while their colours are carried over from the source. The luma and
 * colour keys do their costly work once, in the constructor, by filling a table from channel value
 * or colour distance to an alpha factor; their Line methods then look pixels up and scale the
 * alpha. RegionWalk drives them, splitting rows into spans that are either keyed or copied.
 * MakeAlpha takes another route: it wires a chooser, a channel mixer and a levels table into a
 * PixelFilter, which does the walking.
 */
#include "KeyFunctions.h"

#include "PixelChooser.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

#if ZKT_IS_16BIT
const float keyScale = 4097.0f / 255.0f;
#else
const float keyScale = 1.0f;
#endif

namespace {

// The factor that leaves alpha unchanged, and the ceiling of the values in both kinds of table.
constexpr SInt32 kFull = kEngineChannelMax;
constexpr SInt32 kChannelLast = kKeyChannelTableSize - 1;
constexpr SInt32 kColorLast = kKeyColorTableSize - 1;

#if ZKT_IS_16BIT
// Lightness at which the saturation rule turns, and twice full scale.
constexpr float kHalfLightness = 16386.0f;
constexpr float kTwiceFull = 65536.0f;
// The HSL, Chroma and Hue distances are on the 0..4097 scale.
constexpr float kIndexScale = 4097.0f;
constexpr float kLightnessScale = 4097.0f / 32768.0f;
// A hue distance of 180 degrees lands on 12291, the last colour entry.
constexpr float kHueFactor = 12291.0f / 180.0f;
#else
constexpr float kHalfLightness = 127.5f;
constexpr float kTwiceFull = 510.0f;
constexpr float kIndexScale = 255.0f;
constexpr float kLightnessScale = 255.0f / 255.0f;
constexpr float kHueFactor = 4.2611113f; // 767 / 180
#endif

inline SInt32 Trunc(float v) {
    return pixdetail::TruncToInt32(v);
}

inline SInt32 ClampTo(SInt64 v, SInt32 hi) {
    return SInt32(v < 0 ? 0 : v > hi ? hi : v);
}

// trunc(v) within 0..hi; huge values take hi, not-a-number 0.
inline SInt32 TruncInto(float v, SInt32 hi) {
    // The negated test is what catches not-a-number. The upper bound is tested before the
    // conversion because converting an out-of-range float to an integer is undefined.
    return !(v > 0) ? 0 : v >= float(hi) ? hi : SInt32(v);
}

// alpha * t / full, rounded down; the 8-bit form divides by 255 with the
// multiply and shift.
inline EngineChannel Scaled(SInt32 alpha, SInt32 t) {
#if ZKT_IS_16BIT
    // With t at 32768 the shift undoes the product exactly, so alpha comes back unchanged.
    return EngineChannel((UInt32(alpha) * UInt32(t)) >> 15);
#else
    // For alpha 200 and t 128 the product 25600 gives 100, as 25600 / 255 rounded down does. The
    // largest case, 255 * 255 * 32897, still fits 32 unsigned bits.
    return EngineChannel((UInt32(alpha) * UInt32(t) * 32897u) >> 23);
#endif
}

inline SInt32 Absolute(SInt32 v) {
    return v < 0 ? -v : v;
}

// The plain colour distance, on the colour table's scale.
inline SInt32 SumDistance(const EnginePixel& p, const EnginePixel& k) {
    const SInt32 sum = Absolute(SInt32(p.red) - k.red) + Absolute(SInt32(p.green) - k.green) +
                       Absolute(SInt32(p.blue) - k.blue);
#if ZKT_IS_16BIT
    // Three full differences of 32768 give 12288, which stays inside the 12292 entries.
    return sum >> 3;
#else
    return sum;
#endif
}

// Both pointers are references and end up past the run, as they do after a keyed line.
void Copy(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) {
    while (d < end)
        *d++ = *s++;
}

// The table phases of the channel key, each continuing where the last
// stopped; no phase passes the last entry.
class PhaseFill {
public:
    PhaseFill(std::vector<SInt32>& t, float softness) : fTable(t), fSoftness(softness) {}
    template <class Until> void Constant(Until until, SInt32 v) {
        // A bound at or behind the cursor writes nothing, so where phases overlap the earlier one
        // wins. The calls must therefore come in rising index order.
        for (; fI <= kChannelLast && until(fI); ++fI)
            fTable[size_t(fI)] = v;
    }
    // trunc(expr(i) * full / softness) within the channel; skipped
    // without softness.
    template <class Until, class Expr> void Ramp(Until until, Expr expr) {
        // Guards the division below. The cursor stays where it is, so the next phase takes over
        // the entries the ramp would have filled.
        if (fSoftness == 0.0f)
            return;
        for (; fI <= kChannelLast && until(fI); ++fI)
            fTable[size_t(fI)] = TruncInto(expr(float(fI)) * float(kFull) / fSoftness, kFull);
    }
    void Rest(SInt32 v) {
        Constant([](SInt32) { return true; }, v);
    }

private:
    // Borrowed from the key under construction; the filler must not outlive it.
    std::vector<SInt32>& fTable;
    float fSoftness;
    SInt32 fI = 0;
};

// Compares with the untruncated bound: for 100.5 entry 100 is still included, whereas BelowIndex
// on the truncated 100 stops after 99.
auto Below(float bound) {
    return [bound](SInt32 i) { return float(i) < bound; };
}
// The 64-bit bound lets a caller add 1 to a truncated value without overflow.
auto BelowIndex(SInt64 bound) {
    return [bound](SInt32 i) { return SInt64(i) < bound; };
}

// Walks the common rows and columns: `key` inside the region (outside it
// for the outside regions), the copy of the source elsewhere, transparent
// when clearOutside.
template <class Key>
void RegionWalk(Host* host, const PixWorld& source, const PixWorld& destination, float left,
                float top, float right, float bottom, RegionOfInterest region, bool clearOutside,
                const Key& key) {
    if (!source.Valid() || !destination.Valid())
        return;
    const SInt32 rows = std::min(source.Height(), destination.Height());
    const SInt32 width = std::min(source.Width(), destination.Width());
    if (rows <= 0 || width <= 0)
        return;
    SInt32 r = SInt32(region);
    // Region 4 is handled as a plain rectangle covering the whole source, whatever rectangle was
    // passed in.
    if (r == 4) {
        r = 0;
        left = top = 0;
        right = float(source.Width());
        bottom = float(source.Height());
    }
    const SInt32 x1 = Trunc(left), y1 = Trunc(top), x2 = Trunc(right), y2 = Trunc(bottom);
    // Regions 0 and 2 key the inside, 1 and 3 the outside; 2 and 3 are the ovals.
    const bool inside = r == 0 || r == 2;
    // An oval less than one pixel wide or high is walked as a rectangle. This also keeps ry above
    // zero for the division in the row loop.
    const bool oval = (r == 2 || r == 3) && SInt64(x2) - x1 >= 1 && SInt64(y2) - y1 >= 1;
    const float rx = float(SInt64(x2) - x1) / 2, ry = float(SInt64(y2) - y1) / 2;
    const float cx = float(SInt64(x1) + x2) / 2, cy = float(SInt64(y1) + y2) / 2;

    auto rest = [clearOutside](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        for (SInt32 i = 0; i < n; ++i) {
            // The colour is copied even when the pixel is made transparent; just the alpha is
            // cleared.
            d[i] = s[i];
            if (clearOutside)
                d[i].alpha = 0;
        }
    };
    auto keyed = [&key](const EnginePixel* s, EnginePixel* d, SInt32 n) { key(s, d, d + n); };
    auto outer = [&](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        inside ? rest(s, d, n) : keyed(s, d, n);
    };
    auto inner = [&](const EnginePixel* s, EnginePixel* d, SInt32 n) {
        inside ? keyed(s, d, n) : rest(s, d, n);
    };

    for (SInt32 y = 0; y < rows; ++y) {
        // The host is asked at row 0 and then once per 64 rows. A non-zero answer ends the walk,
        // leaving the remaining destination rows unwritten.
        if (y % 64 == 0 && host && host->ProgressReport(0, 0))
            return;
        const EnginePixel* s = source.LineStart(y);
        EnginePixel* d = destination.LineStart(y);
        // Row y2 still belongs to the region, while the columns stop before c2.
        if (y < y1 || y > y2) {
            outer(s, d, width);
            continue;
        }
        SInt64 c1 = x1, c2 = x2;
        if (oval) {
            const float dy = float(y) - cy;
            // Solves the ellipse equation for the half width of this row. For a box of 100 by 50
            // at the origin, row 10 has dy = -15, t = 1 - 225 / 625 = 0.64 and half = 0.8 * 50 =
            // 40, so columns 10 to 89 are inside. The test on t keeps the root from a negative
            // argument.
            const float t = 1 - dy * dy / (ry * ry);
            const float half = t > 0 ? std::sqrt(t) * rx : 0;
            c1 = Trunc(cx - half);
            c2 = Trunc(cx + half);
        }
        // After clamping, 0 <= a <= b <= width holds even for a reversed or off-image region, so
        // the three spans cover the row once with no gap or overlap.
        const SInt32 a = ClampTo(c1, width);
        const SInt32 b = std::max(a, ClampTo(c2, width));
        outer(s, d, a);
        inner(s + a, d + a, b - a);
        outer(s + b, d + b, width - b);
    }
}

} // namespace

// ---- channel key

KeyFromChannel::KeyFromChannel(float threshold, float similarity, float softness, LumaKeyType type,
                               InputChannelChoice channel)
    : fTable(size_t(kKeyChannelTableSize), 0), fChannel(channel),
      fKnown(type >= eKeyOutBrighter && type <= eKeyOutDissimilar && channel >= eInputLuma &&
             channel <= eInputBlue) {
    // From here on the values are in table index units, so the phases below read the same in both
    // builds.
    const float a = threshold * keyScale, b = similarity * keyScale, c = softness * keyScale;
    const float lo = a - b, hi = a + b;
    PhaseFill f(fTable, c);
    switch (type) {
    case eKeyOutBrighter:
        // In the 8-bit build threshold 100 and softness 20 keep entries up to 99 at 255, give
        // entry 110 the value 10 * 255 / 20 = 127, and make entries from 120 on zero.
        f.Constant(Below(a), kFull);
        f.Ramp(BelowIndex(Trunc(a + c)), [=](float i) { return a + c - i; });
        f.Rest(0);
        break;
    case eKeyOutDarker:
        // The ramp lies below the threshold here: with the same 100 and 20, entries under 80 are
        // zero, entry 90 is 127 and entries from 100 on are full.
        f.Constant(BelowIndex(Trunc(a - c)), 0);
        f.Ramp(Below(a), [=](float i) { return i - (a - c); });
        f.Rest(kFull);
        break;
    case eKeyOutSimilar:
        // A notch around the threshold: with threshold 100, similarity 30 and softness 10 the
        // factor falls over 70 to 79, is zero from 80 to 119 and climbs back over 120 to 130.
        f.Constant(Below(lo), kFull);
        // When softness exceeds similarity the two ramps would cross. Stopping the first at the
        // threshold lets the second take over there, and the factor then never gets down to zero.
        f.Ramp(BelowIndex(Trunc(std::min(a, lo + c))), [=](float i) { return lo + c - i; });
        f.Constant(BelowIndex(Trunc(hi - c)), 0);
        // The added 1 brings the truncated upper edge itself into the ramp.
        f.Ramp(BelowIndex(SInt64(Trunc(hi)) + 1), [=](float i) { return i - (hi - c); });
        f.Rest(kFull);
        break;
    case eKeyOutDissimilar:
        // The same edges as the similar key with the factors turned over: full near the threshold,
        // zero away from it.
        f.Constant(Below(lo), 0);
        f.Ramp(BelowIndex(Trunc(std::min(a, lo + c))), [=](float i) { return i - lo; });
        f.Constant(BelowIndex(Trunc(hi - c)), kFull);
        f.Ramp(BelowIndex(SInt64(Trunc(hi)) + 1), [=](float i) { return hi - i; });
        f.Rest(0);
        break;
    default:
        break; // the line copies the source
    }
}

KeyFromChannel::~KeyFromChannel() = default;

namespace {

// The channel value that indexes the channel key's table.
template <InputChannelChoice kChannel> inline SInt32 ChannelIndex(const EnginePixel& p) {
    SInt32 v;
    if constexpr (kChannel == eInputLuma)
        v = LumaOf(p);
    else if constexpr (kChannel == eInputRed)
        v = p.red;
    else if constexpr (kChannel == eInputGreen)
        v = p.green;
    else
        v = p.blue;
#if ZKT_IS_16BIT
    // A channel of 32768 becomes 4096, the last table entry.
    v >>= 3;
#endif
    // Values above full scale share the last entry instead of reading past the table.
    return std::min(v, kChannelLast);
}

// The channel is a template argument, so it is chosen once per line rather than once per pixel.
template <InputChannelChoice kChannel>
void ChannelLine(const SInt32* table, const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) {
    for (; d < end; ++s, ++d) {
        // Taken by value, so the lookup still sees the source pixel if s and d point to the same
        // one.
        const EnginePixel p = *s;
        *d = p;
        d->alpha = Scaled(p.alpha, table[ChannelIndex<kChannel>(p)]);
    }
}

} // namespace

void KeyFromChannel::Line(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) const {
    const SInt32* table = fTable.data();
    // An unknown key type has a table of zeros, which would clear the alpha; -1 matches no case
    // and sends the line to the copy instead.
    switch (fKnown ? fChannel : InputChannelChoice(-1)) {
    case eInputLuma:
        return ChannelLine<eInputLuma>(table, s, d, end);
    case eInputRed:
        return ChannelLine<eInputRed>(table, s, d, end);
    case eInputGreen:
        return ChannelLine<eInputGreen>(table, s, d, end);
    case eInputBlue:
        return ChannelLine<eInputBlue>(table, s, d, end);
    default:
        return Copy(s, d, end);
    }
}

// ---- colour key

KeyHSL KeyColorToHSL(const EnginePixel& p) {
    const float r = p.red, g = p.green, b = p.blue;
    const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    const float l = (mx + mn) / 2;
    // Greys have no hue, and d would be zero in the divisions below.
    if (mx == mn)
        return {0, 0, l};
    const float d = mx - mn;
    // In the 8-bit build red 200, green 100, blue 50 has lightness 125, so saturation is 150 / 250
    // = 0.6 and hue is 60 * 50 / 150 = 20. The second form keeps saturation within 0..1 for light
    // colours.
    const float s = l <= kHalfLightness ? d / (mx + mn) : d / (kTwiceFull - mx - mn);
    float h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    return {60 * h, s, l};
}

float KeyHueDistance(float h1, float h2) {
    // Hues are not wrapped to 0..360, so the distance is folded here: -50 and 290 differ by 340,
    // which is 20 degrees the short way round.
    const float f = std::fmod(std::fabs(h1 - h2), 360.0f);
    return f < 180 ? f : 360 - f;
}

KeyFromRGB::KeyFromRGB(float similarity, float redWeight, float greenWeight, float blueWeight,
                       float softness, EnginePixel keyColor, unsigned char useWeights,
                       const PixWorld&, const PixWorld&, unsigned char invert, MatchMethod method)
    : fTable(size_t(kKeyColorTableSize), 0), fRedWeight(Trunc(10 * redWeight)),
      fGreenWeight(Trunc(10 * greenWeight)), fBlueWeight(Trunc(10 * blueWeight)),
      fKeyColor(keyColor), fUseWeights(useWeights), fInvert(invert), fMatchMethod(method) {
    // The distance sums three channels, hence the factor 3 on values given per channel.
    const float a = 3 * similarity * keyScale, e = 3 * softness * keyScale;
    // In the 8-bit build similarity 20 and softness 10 give lo = 30 and hi = 60, and entry 45 gets
    // 15 * 255 / 30 = 127. Capping hi at the last index means that entry is full for any
    // similarity, so distances clamped to it are left unkeyed. Without softness lo equals hi and
    // the division by e is not reached.
    const SInt32 lo = std::min(Trunc(a - e), kColorLast), hi = std::min(Trunc(a), kColorLast);
    for (SInt32 i = 0; i <= kColorLast; ++i) {
        if (i < lo)
            fTable[size_t(i)] = 0;
        else if (i < hi)
            fTable[size_t(i)] = TruncInto(float(SInt64(i) - lo) * float(kFull) / e, kFull);
        else
            fTable[size_t(i)] = kFull;
    }
    // The RGB distances work on the key colour directly and do not read these fields.
    if (method >= eMatchHSL && method <= eMatchHue) {
        const KeyHSL k = KeyColorToHSL(keyColor);
        fKeyHue = k.hue;
        fKeySaturation = k.saturation;
        fKeyLightness = k.lightness;
    }
}

KeyFromRGB::~KeyFromRGB() = default;

// How the colour key measures a distance: weighted RGB, then the match
// methods.
enum DistanceKind { kWeighted = -1 };

template <int kKind> SInt32 KeyFromRGB::DistanceOf(const EnginePixel& p) const {
    if constexpr (kKind == kWeighted) {
        SInt64 dr = Absolute(SInt32(p.red) - fKeyColor.red);
        SInt64 dg = Absolute(SInt32(p.green) - fKeyColor.green);
        SInt64 db = Absolute(SInt32(p.blue) - fKeyColor.blue);
#if ZKT_IS_16BIT
        // The shifts by 2 and 9 together with the factor 256 divide by 8, so with zero weights
        // this matches the scale of SumDistance.
        dr >>= 2, dg >>= 2, db >>= 2;
        constexpr int kShift = 9;
#else
        constexpr int kShift = 8;
#endif
        // A weight takes its share off that channel's difference: red weight 10 is stored as 100,
        // so red counts 156 / 256. Positive weights thus key more shades of that channel, negative
        // ones fewer.
        const SInt64 v =
            256 * (dr + dg + db) - dr * fRedWeight - dg * fGreenWeight - db * fBlueWeight;
        // Large weights can push the sum below zero; such a pixel counts as distance 0.
        return ClampTo(std::max<SInt64>(v, 0) >> kShift, kColorLast);
    } else if constexpr (kKind == eMatchRGB) {
        return std::min(SumDistance(p, fKeyColor), kColorLast);
    } else {
        const KeyHSL c = KeyColorToHSL(p);
        const float hue = KeyHueDistance(c.hue, fKeyHue);
        float v;
        if constexpr (kKind == eMatchHSL) {
            const float ds = std::fabs(c.saturation - fKeySaturation);
            const float dl = std::fabs(c.lightness - fKeyLightness);
            // Lightness, hue and saturation each contribute up to one index scale, so together
            // they span about the same range as three RGB differences.
            v = dl * kLightnessScale + hue * kIndexScale / 180.0f + ds * kIndexScale;
        } else if constexpr (kKind == eMatchChroma) {
            const float ds = std::fabs(c.saturation - fKeySaturation);
            // With lightness left out, the two remaining parts count one and a half times to cover
            // the same range.
            v = hue * (1.5f * kIndexScale) / 180.0f + ds * (1.5f * kIndexScale);
        } else {
            v = hue * kHueFactor;
        }
        return TruncInto(v, kColorLast);
    }
}

template <int kKind>
void KeyFromRGB::KeyLine(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) const {
    const SInt32* table = fTable.data();
    for (; d < end; ++s, ++d) {
        const EnginePixel p = *s;
        const SInt32 t = table[DistanceOf<kKind>(p)];
        *d = p;
        // The inverted form scales the missing alpha instead. An opaque pixel stays opaque, while
        // a fully transparent one becomes opaque where it matches the key colour (t = 0). In the
        // 8-bit build alpha 100 with t 128 gives 255 - 155 * 128 / 255 = 178.
        if (fInvert) {
            // Scaled multiplies unsigned, so kFull - a must not go negative.
            const SInt32 a = std::min<SInt32>(p.alpha, kFull);
            d->alpha = EngineChannel(kFull - Scaled(kFull - a, t));
        } else {
            d->alpha = Scaled(p.alpha, t);
        }
    }
}

int KeyFromRGB::Kind() const {
    // Weights take precedence over the match method, so a caller that wants another method must
    // pass useWeights as 0.
    return fUseWeights ? kWeighted : Known() ? fMatchMethod : -2;
}

SInt32 KeyFromRGB::Distance(const EnginePixel& p) const {
    switch (Kind()) {
    case kWeighted:
        return DistanceOf<kWeighted>(p);
    case eMatchRGB:
        return DistanceOf<eMatchRGB>(p);
    case eMatchHSL:
        return DistanceOf<eMatchHSL>(p);
    case eMatchChroma:
        return DistanceOf<eMatchChroma>(p);
    case eMatchHue:
        return DistanceOf<eMatchHue>(p);
    default:
        // With an unknown method there is no distance to report; Line copies such pixels without
        // looking at the table.
        return 0;
    }
}

void KeyFromRGB::Line(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) const {
    switch (Kind()) {
    case kWeighted:
        return KeyLine<kWeighted>(s, d, end);
    case eMatchRGB:
        return KeyLine<eMatchRGB>(s, d, end);
    case eMatchHSL:
        return KeyLine<eMatchHSL>(s, d, end);
    case eMatchChroma:
        return KeyLine<eMatchChroma>(s, d, end);
    case eMatchHue:
        return KeyLine<eMatchHue>(s, d, end);
    default:
        return Copy(s, d, end);
    }
}

// Needs both pointers set. The distances are plain RGB sums whatever the two keys' own methods and
// weights are, and of keep just the colour is read, not its table.
void KeyPair::Line(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) const {
    const SInt32* table = key->Table().data();
    for (; d < end; ++s, ++d) {
        const EnginePixel p = *s;
        const SInt32 dKey = SumDistance(p, key->KeyColor());
        const SInt32 dKeep = SumDistance(p, keep->KeyColor());
        // Closeness to the keep colour is added to the distance from the key colour. With
        // keepThreshold 60, a pixel 30 from the key and 20 from the keep colour is looked up at 30
        // + 40 = 70, nearer the full end of the table.
        SInt64 index = dKey;
        if (dKeep < keepThreshold)
            index += SInt64(keepThreshold) - dKeep;
        *d = p;
        d->alpha = Scaled(p.alpha, table[ClampTo(index, kColorLast)]);
    }
}

// ---- the exported functions

void LinearLuma(Host* host, const PixWorld& source, const PixWorld& destination, float threshold,
                float similarity, float softness, LumaKeyType type, InputChannelChoice channel,
                float left, float top, float right, float bottom, RegionOfInterest region,
                bool clearOutside) {
    // The table is built once for the whole image. RegionWalk hands the lambda its pointers by
    // value, so Line advances copies and the walk's own row pointers stay put.
    const KeyFromChannel key(threshold, similarity, softness, type, channel);
    RegionWalk(
        host, source, destination, left, top, right, bottom, region, clearOutside,
        [&key](const EnginePixel* s, EnginePixel* d, EnginePixel* end) { key.Line(s, d, end); });
}

void LinearColorKey(Host* host, const PixWorld& source, const PixWorld& destination,
                    float similarity, float redWeight, float greenWeight, float blueWeight,
                    float softness, EnginePixel keyColor, float left, float top, float right,
                    float bottom, RegionOfInterest region, bool clearOutside,
                    AlphaOutputMode output, MatchMethod method) {
    // Weights would override the method inside the key, so they are dropped for the non-RGB
    // methods.
    const bool weights =
        (redWeight != 0 || greenWeight != 0 || blueWeight != 0) && method == eMatchRGB;
    const bool keepColor = output == eOutputKeepColor;
    const KeyFromRGB key(similarity, redWeight, greenWeight, blueWeight, softness, keyColor,
                         weights, source, destination, keepColor, method);
    // When the colour is kept, pixels outside the region hold their source alpha even if
    // clearOutside is set.
    RegionWalk(
        host, source, destination, left, top, right, bottom, region, clearOutside && !keepColor,
        [&key](const EnginePixel* s, EnginePixel* d, EnginePixel* end) { key.Line(s, d, end); });
}

void TwoWayKey(Host* host, const PixWorld& source, const PixWorld& destination, float similarity,
               float keepSimilarity, float softness, EnginePixel keyColor, EnginePixel keepColor,
               float left, float top, float right, float bottom, RegionOfInterest region,
               bool clearOutside) {
    KeyPair pair;
    pair.key.reset(new KeyFromRGB(similarity, 0, 0, 0, softness, keyColor, 0, source, destination,
                                  0, eMatchRGB));
    pair.keep.reset(new KeyFromRGB(keepSimilarity, 0, 0, 0, softness, keepColor, 0, source,
                                   destination, 0, eMatchRGB));
    // The threshold is cut to a whole number before scaling: a similarity of 10.5 gives 31, not
    // 31.5. It has to be on the same scale as SumDistance, which it is compared with.
    pair.keepThreshold = Trunc(float(Trunc(3 * keepSimilarity)) * keyScale);
    RegionWalk(
        host, source, destination, left, top, right, bottom, region, clearOutside,
        [&pair](const EnginePixel* s, EnginePixel* d, EnginePixel* end) { pair.Line(s, d, end); });
}

// ---- MakeAlpha

MakeAlphaFilterRender::MakeAlphaFilterRender(const PixWorld& source, const PixWorld& destination,
                                             const PixWorld& chooserSource, float mix,
                                             PixelChooser& chooser, const PixWorld& alphaSource)
    : PixelFilter(source, destination, chooserSource, mix, 18, chooser, 0),
      fAlphaSource(&alphaSource), fChannelLine(size_t(std::max<SInt32>(fWidth, 1))),
      fPadded(size_t(std::max<SInt32>(fWidth, 1))) {}

MakeAlphaFilterRender::~MakeAlphaFilterRender() = default;

void MakeAlphaFilterRender::MakeAlphaLine(const EnginePixel* src, EnginePixel* dst, long row) {
    // Until SetMixer has been called the row is left unwritten.
    if (!fMixer)
        return;
    const PixWorld& a = *fAlphaSource;
    const bool hasRow = a.Valid() && row >= 0 && row < a.Height();
    const EnginePixel* line = fPadded.data();
    // The mixer is given a line of at least fWidth pixels. A wide enough alpha row is used in
    // place; a narrower one is copied into the padded buffer, which is cleared on each call so
    // nothing of an earlier row remains.
    if (hasRow && a.Width() >= fWidth) {
        line = a.LineStart(SInt32(row));
    } else {
        // Past the alpha source the pixels are transparent black.
        std::fill(fPadded.begin(), fPadded.end(), EnginePixel(0, 0, 0, 0));
        if (hasRow)
            std::copy_n(a.LineStart(SInt32(row)), std::max<SInt32>(a.Width(), 0), fPadded.begin());
    }
    // A channel the mixer does not know keeps the source's alpha.
    for (SInt32 x = 0; x < fWidth; ++x)
        fChannelLine[size_t(x)] = src[x].alpha;
    fMixer->MakeChannelBuffer(fChannelLine.data(), line, fChannel);
    for (SInt32 x = 0; x < fWidth; ++x)
        dst[x] = EnginePixel(fChannelLine[size_t(x)], src[x].red, src[x].green, src[x].blue);
}

void MakeAlpha(Host* host, const PixWorld& source, const PixWorld& alphaSource, AlphaInputMode,
               const PixWorld& destination, const PixWorld& chooserSource, PcParms parms, float mix,
               float inBlack, float inWhite, float gamma, float outBlack, float outWhite,
               ChannelFrom channel, unsigned char fieldRendering) {
    PixelChooser chooser(fieldRendering, parms, chooserSource, nullptr, 100.0f, nullptr);
    if (!chooser.IsValid())
        return;
    // The filter holds a pointer to alphaSource, not a copy, so the image must stay alive until
    // the blend is done.
    MakeAlphaFilterRender filter(source, destination, chooserSource, mix, chooser, alphaSource);
    if (!filter.IsValid())
        return;
    ChannelMixer mixer(source, destination, channel, channel, channel, channel, 18);
    filter.SetChannelShifter(&mixer);
    // The filter keeps this pointer for MakeAlphaLine, so the mixer has to live until DoitBlend
    // returns.
    filter.SetMixer(&mixer, channel);
    if (!mixer.IsValid())
        return;
    // The levels come in channel units; the table builder takes them on the
    // 0..255 scale.
    const float k = 255.0f / float(kEngineChannelMax);
    // The levels table must be in place before DoitBlend starts the rows. The gamma is a plain
    // exponent parameter rather than a level, so it is passed unscaled.
    filter.MakeLGLookup(inBlack * k, inWhite * k, gamma, outBlack * k, outWhite * k);
    filter.DoitBlend(host);
}

ZKT_END_NAMESPACE
