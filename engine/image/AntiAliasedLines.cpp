/*
 * Draws anti-aliased lines into an image and blends each touched pixel by inversion, by plain
 * colour or through a mixer. DoLine shifts the end points into image coordinates, stores the spans
 * the fades need, clips, and lets InitLine set up the walk. It then loops on LineDone and
 * UpdateParameters, sending four pixels per step to AntiAliasPixel. The walk state lives in the
 * members, so InitLine must come before the other walk calls, and the fading modes also need the
 * spans that only DoLine stores.
 */
#include "AntiAliasedLines.h"

#include "PixMapMix.h"
#include "PolygonCoverage.h"
#include "RGBMix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

using namespace channelmath;
using CV = PixWorld::ChannelValue;
// Mixer amounts are on 0..256; the pixel mixes of this build weigh in 1/32768.
constexpr SInt32 kAmountScale = ZKT_IS_16BIT ? 128 : 1;

inline float Pixels(SInt32 v) {
    return float(v) / 65536.0f;
}

// A float to 16.16 by truncation, kept within 32 bits.
inline SInt32 ToFixed(float f) {
    // 2147483520 is the largest float below 2^31; the next one no longer fits the cast. NaN fails
    // both tests and gives INT32_MIN.
    return f >= 2147483520.0f ? INT32_MAX : f > -2147483648.0f ? SInt32(f) : INT32_MIN;
}

// Moves the one point of the two that lies outside a boundary onto it along
// the line. axis picks the coordinate tested (true: horizontal); outside
// tells whether a value lies beyond the boundary.
template <class Outside>
void ClipToBoundary(LPoint& a, LPoint& b, bool horizontal, SInt32 bound, Outside outside) {
    auto coord = [&](LPoint& p) -> SInt32& { return horizontal ? p.h : p.v; };
    auto other = [&](LPoint& p) -> SInt32& { return horizontal ? p.v : p.h; };
    const bool aOut = outside(coord(a)), bOut = outside(coord(b));
    // Two points beyond the same boundary are left where they are. An earlier clip can cause this
    // near a corner; AntiAliasPixel then drops the pixels outside.
    if (aOut == bOut)
        return;
    LPoint& out = aOut ? a : b;
    LPoint& in = aOut ? b : a;
    const float axisDiff = std::fabs(Pixels(coord(in)) - Pixels(coord(out)));
    // t is how far along the line the boundary lies, seen from the outer point. With the outer
    // point at -2, the inner at 6 and the bound at 0, t is 2 / 8, so the other coordinate moves a
    // quarter of the way. Equal coordinates would divide by zero and take t = 1 instead.
    const float t =
        axisDiff <= 1e-17f ? 1.0f : std::fabs(Pixels(coord(out)) - Pixels(bound)) / axisDiff;
    const float otherDiff = Pixels(other(in)) - Pixels(other(out));
    other(out) = ToFixed(0.5f + 65536.0f * (Pixels(other(out)) + t * otherDiff));
    // Stored directly rather than computed, so rounding cannot leave the point just outside.
    coord(out) = bound;
}

// A weight of kFull or more keeps the colour's own alpha, which also caps fades that come out
// slightly above full. Negative weights count as 0.
inline EnginePixel WithWeightedAlpha(const EnginePixel& colour, SInt32 weight) {
    EnginePixel src = colour;
    if (weight < kFull)
        src.alpha = CV((std::max<SInt32>(weight, 0) * SInt32(colour.alpha)) >> kShift);
    return src;
}

} // namespace

// Only the image's address is kept, so the image must outlive the line. Without pixels the size is
// 0 and DoLine draws nothing.
XiaolinLine::XiaolinLine(const PixWorld& img, EnginePixel c, XiaolinAlphaMode mode, RGBMix* m)
    : image(&img), width(SInt16(img.GetImage() ? img.Width() : 0)),
      height(SInt16(img.GetImage() ? img.Height() : 0)), colour(c), alphaMode(mode), mix(m) {}

XiaolinLine::~XiaolinLine() = default;

void XiaolinLine::DoLine(LPoint from, LPoint to) {
    if (!image->Valid() || width <= 0 || height <= 0)
        return;
    const ShortRect& box = image->Box();
    from.v -= SInt32(UInt32(box.top) << 16), from.h -= SInt32(UInt32(box.left) << 16);
    to.v -= SInt32(UInt32(box.top) << 16), to.h -= SInt32(UInt32(box.left) << 16);

    // The fades measure the line as the caller gave it.
    startV4 = from.v >> 14, startH4 = from.h >> 14;
    // A shift by 14 leaves quarter pixels: 10.5 is stored as 42. AntiAliasPixel multiplies its
    // column or row by 4 to match.
    endV4 = to.v >> 14, endH4 = to.h >> 14;
    spanH4 = std::abs(endH4 - startH4), spanV4 = std::abs(endV4 - startV4);
    halfSpanH4 = spanH4 / 2, halfSpanV4 = spanV4 / 2;

    const SInt32 right = (SInt32(width) - 1) << 16;
    const SInt32 bottom = (SInt32(height) - 1) << 16;
    if ((from.h < 0 && to.h < 0) || (from.v < 0 && to.v < 0) || (from.h > right && to.h > right) ||
        (from.v > bottom && to.v > bottom))
        return;

    ClipToBoundary(from, to, true, 0, [](SInt32 x) { return x < 0; });
    ClipToBoundary(from, to, false, 0, [](SInt32 x) { return x < 0; });
    ClipToBoundary(from, to, true, right, [&](SInt32 x) { return x > right; });
    ClipToBoundary(from, to, false, bottom, [&](SInt32 x) { return x > bottom; });

    if (!InitLine(from, to))
        return;
    // Each step also paints the pixels one major column on, which the next
    // (or, walking backwards, the previous) step paints as its own. An
    // inverting line would invert those twice, back to the image: there
    // only pixels no other step owns are painted from the column on.
    const bool invert = alphaMode == eXiaolinInvert;
    bool hasPrevious = false;
    SInt32 previousMinor = 0;
    while (!LineDone()) {
        const SInt32 major = majorPos >> 16;
        const SInt32 minor = minorPos >> 16;
#if ZKT_IS_16BIT
        const SInt32 e = error >> 1;
#else
        const SInt32 e = error >> 8;
#endif
        bool neighbour = false; // a step whose own column is major + 1
        SInt32 neighbourMinor = 0;
        if (invert) {
            // Walking backwards, column major + 1 belongs to the step just done; walking forwards,
            // to the next one, if the walk gets that far.
            if (majorDecreasing) {
                neighbour = hasPrevious;
                neighbourMinor = previousMinor;
            } else {
                const SInt64 next = SInt64(majorPos) + majorStep;
                neighbour = next <= INT32_MAX && (next >> 16) <= (majorEnd >> 16);
                // Predicts the carry UpdateParameters will make, so the two must change together.
                neighbourMinor = minor + (error + errorStep >= errorModulus ? 1 : 0);
            }
        }
        auto owned = [&](SInt32 m) {
            return neighbour && (m == neighbourMinor || m == neighbourMinor + 1);
        };
        // e is the line's distance past minor, and the two minor rows share the coverage. In the
        // 8-bit build, e = 64 gives minor a weight of 191 and minor + 1 a weight of 64.
        AntiAliasPixel(major, minor, e);
        if (!owned(minor))
            AntiAliasPixel(major + 1, minor, e);
        AntiAliasPixel(major, minor + 1, kFull - e);
        if (!owned(minor + 1))
            AntiAliasPixel(major + 1, minor + 1, kFull - e);
        hasPrevious = true;
        previousMinor = minor;
        UpdateParameters();
    }
}

bool XiaolinLine::InitLine(LPoint from, LPoint to) {
    walkedOff = false;
    // Differences of two 32-bit coordinates can need 33 bits.
    const SInt64 dh = SInt64(to.h) - from.h;
    const SInt64 dv = SInt64(to.v) - from.v;
    if (std::abs(dh) > 2 * (SInt64(width) - 1) * 65536 ||
        std::abs(dv) > 2 * (SInt64(height) - 1) * 65536)
        return false;

    // The walk starts at the upper point (on a tie, the left one).
    LPoint start = from, end = to;
    if (to.v < from.v || (to.v == from.v && to.h < from.h))
        std::swap(start, end);
    // An exact diagonal counts as vertical. In each case below the minor coordinate never
    // decreases, so the error only has to carry upward.
    horizontalMajor = std::abs(dv) < std::abs(dh);
    if (horizontalMajor) {
        majorDecreasing = end.h < start.h;
        majorPos = start.h, minorPos = start.v;
        majorEnd = end.h, minorEnd = end.v;
    } else if (end.h < start.h) {
        // Up from the end, so that the minor coordinate grows.
        majorDecreasing = 1;
        majorPos = end.v, minorPos = end.h;
        majorEnd = start.v, minorEnd = start.h;
    } else {
        majorDecreasing = 0;
        majorPos = start.v, minorPos = start.h;
        majorEnd = end.v, minorEnd = end.h;
    }

    const float majorDiff = std::fabs(Pixels(majorEnd) - Pixels(majorPos));
    const float minorDiff = std::fabs(Pixels(minorEnd) - Pixels(minorPos));
    const float slope = majorDiff < 1e-17f ? 1.0f : minorDiff / majorDiff;
    // 65280 is 255 * 256, so error >> 8 stays within 0..254. A slope of 0.25 steps by 16320 and
    // carries on every fourth step; a starting fraction of one half gives 32640, half the modulus.
    errorModulus = 65280;
    errorStep = SInt32(std::min(slope, 1.0f) * 65280.0f);
    error = (((minorPos >> 8) & 0xFF) * 65280) >> 8;
    majorStep = majorDecreasing ? -0x10000 : 0x10000;
    return true;
}

bool XiaolinLine::LineDone() const {
    if (walkedOff)
        return true;
    // Whole pixels are compared, so the end pixel is painted too, and a line of no length still
    // gets one step.
    return majorDecreasing ? (majorPos >> 16) < (majorEnd >> 16)
                           : (majorPos >> 16) > (majorEnd >> 16);
}

void XiaolinLine::UpdateParameters() {
    // A step past pixel 32767 would wrap to -32768 and LineDone would never see the end, so the
    // flag stops the walk. The sum is made unsigned because signed overflow is undefined.
    const SInt64 next = SInt64(majorPos) + majorStep;
    if (next > INT32_MAX || next < INT32_MIN)
        walkedOff = true;
    majorPos = SInt32(UInt32(majorPos) + UInt32(majorStep));
    error += errorStep;
    // One subtraction is enough: error starts below the modulus and the step never exceeds it.
    if (error >= errorModulus) {
        error -= errorModulus;
        minorPos = SInt32(UInt32(minorPos) + 0x10000u);
    }
}

// The colour is ignored and the pixel becomes opaque whatever the weight. In the 8-bit build a
// channel of 100 turns into 155 at weight 255 and into 127 at weight 127.
void XiaolinLine::MixPixelWithColor(EnginePixel* pixel, SInt32 weight, const EnginePixel&) const {
    const SInt32 k = kFull - weight;
    auto invert = [&](SInt32 c) {
#if ZKT_IS_16BIT
        const SInt32 inverse = 0x8000 - c;
        return CV(inverse + (((c - inverse) * k) >> 15));
#else
        return CV(((255 - c) * 256 - ((255 - c) - c) * k) >> 8);
#endif
    };
    pixel->red = invert(pixel->red);
    pixel->green = invert(pixel->green);
    pixel->blue = invert(pixel->blue);
    pixel->alpha = CV(kFull);
}

void XiaolinLine::AntiAliasPixel(SInt32 major, SInt32 minor, SInt32 complement) const {
    const SInt32 column = horizontalMajor ? major : minor;
    const SInt32 row = horizontalMajor ? minor : major;
    // Row 0 and column 0 are inside the image too: clipping brings end
    // points onto them.
    if (column < 0 || row < 0 || column >= width || row >= height)
        return;
    EnginePixel* pixel = image->PixelPtr(row, column);
    SInt32 w = kFull - complement;
    if (alphaMode == eXiaolinInvert) {
        MixPixelWithColor(pixel, w, colour);
        return;
    }
    if (alphaMode == eXiaolinFadeBoth) {
        // The longer axis measures the distance, which also keeps the divisor above 0. Past the
        // middle the distance is folded back: with a span of 40, a pixel 12 from the start weighs
        // 12 / 20 and one at 32 weighs 8 / 20. A line too short to have a half span is not faded.
        if (halfSpanV4 < halfSpanH4) {
            SInt32 d = std::abs(column * 4 - startH4);
            if (d > halfSpanH4)
                d = std::abs(spanH4 - d);
            w = SInt32(SInt64(w) * d / halfSpanH4);
        } else if (halfSpanV4 != 0) {
            SInt32 d = std::abs(row * 4 - startV4);
            if (d > halfSpanV4)
                d = std::abs(spanV4 - d);
            w = SInt32(SInt64(w) * d / halfSpanV4);
        }
    } else if (alphaMode == eXiaolinFadeEnd) {
        if (spanV4 < spanH4)
            w = SInt32(SInt64(std::abs(column * 4 - endH4)) * w / spanH4);
        else if (spanV4 != 0)
            w = SInt32(SInt64(std::abs(row * 4 - endV4)) * w / spanV4);
    }
    // What passes this test unhandled has no mixer or a transparent pixel, so MixLinePixel below
    // takes its plain branch.
    if (mix && pixel->alpha != 0) {
        const EnginePixel saved = *pixel;
        const EnginePixel src = WithWeightedAlpha(colour, w);
        mix->CompositePixel(*pixel, src, saved);
        return;
    }
    MixLinePixel(pixel, colour, w, mix);
}

void MixLinePixel(EnginePixel* pixel, const EnginePixel& colour, SInt32 weight,
                  const RGBMix* mixer) {
    const EnginePixel src = WithWeightedAlpha(colour, weight);
    if (!mixer || pixel->alpha == 0) {
        CompositePixelOver(*pixel, src);
        return;
    }
    MixPixelThroughMixer(*pixel, src, *mixer);
}

void MixPixelThroughMixer(EnginePixel& pixel, const EnginePixel& src, const RGBMix& m) {
    const RGBMix* mixer = &m;
    // The pixel is overwritten in stages, while the later stages still need its original value.
    const EnginePixel saved = pixel;
    EnginePixel applied;
    if (mixer->IsSingleApply()) {
        mixer->SingleApplyPixel(applied, src, saved, mixer->GetApplyMode(),
                                mixer->NeedsNoApplyMix(), mixer->GetApplyMix());
    } else {
        EnginePixel first, second;
        mixer->SingleApplyPixel(first, src, saved, mixer->GetApplyMode(), true, 0);
        mixer->SingleApplyPixel(second, src, saved, mixer->GetMixToApplyMode(), true, 0);
        // An amount of 64 out of 256 becomes 8192 out of 32768 in the 16-bit build, a quarter in
        // both.
        MixPixel(applied, first, second, SInt32(mixer->GetApplyMix()) * kAmountScale);
    }
    if (mixer->UsesLookupArrays())
        mixer->MixPixelInFrontVKFLookup(pixel, applied, src, saved);
    else
        mixer->MixPixelInFrontVKF(pixel, applied, src, saved);
    if (mixer->GetMixBack() != 0) {
        // The mix back goes toward the original pixel alone, or toward a target composited from it
        // and src.
        EnginePixel target = saved;
        if (!mixer->MixBackBottom())
            CompositePixelInFront(&saved, &src, &target);
        MixPixel(pixel, target, pixel, SInt32(mixer->GetMixBack()) * kAmountScale);
    }
}

ZKT_END_NAMESPACE
