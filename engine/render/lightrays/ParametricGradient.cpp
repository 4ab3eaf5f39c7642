/*
 * Turns a short list of colours into a lookup table and recolours images through it.
 * MakeColorTable is the centre: it expands the colours into points, has ComputeColorPoints place
 * them between the black and white points, samples the result once per entry through
 * NormalizedIndex and InterpolateColor, and lets AdjustTable shift hue, saturation and lightness.
 * DrawPreview and RenderColorMap each rebuild the table at the size they need, so its contents and
 * size belong to the latest call. Colours must be added before a table is made.
 */
#include "ParametricGradient.h"

#include "HSVColor.h"

#include "foundation/ChannelMath.h"
#include "foundation/HslMath.h"
#include "foundation/LException.h"
#include "image/Boost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"
#include "render/filters/HSLFilters.h"
#include "zktport/Statuses.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kFull = kEngineChannelMax;
#if ZKT_IS_16BIT
// The 16-bit build tells light from dark colours at 16386, not at half scale.
constexpr double kLightThreshold = 16386.0;
constexpr float kLightnessPercent = 32768.0f / 100.0f;
#else
constexpr double kLightThreshold = 127.5;
// Turns a lightness percentage into channel units, so 100 becomes 256 here and 32768 in the 16-bit
// build. AdjustTable limits the sum to full scale.
constexpr float kLightnessPercent = 256.0f / 100.0f;
#endif
// This is the limit of the channel type, which can lie above kFull in the 16-bit build.
constexpr double kChannelTop = std::numeric_limits<EngineChannel>::max();

// Drops the fraction. The negated test sends NaN to 0 along with negatives, and the upper limit is
// applied before the cast because an out-of-range conversion is undefined.
EngineChannel Truncated(double v) {
    if (!(v > 0))
        return 0;
    return EngineChannel(v >= kChannelTop ? kChannelTop : v);
}

// Rounds halves up: 127.5 becomes 128, 127.4 becomes 127.
EngineChannel Rounded(double v) {
    if (!(v > 0))
        return 0;
    return Truncated(std::floor(v + 0.5));
}

using Hsl = HslValue<double>;

Hsl ToHsl(const EnginePixel& p) {
    return RgbToHsl<double>(p.red, p.green, p.blue, kFull, kLightThreshold);
}

// Colour only; the caller settles the alpha.
void FromHsl(const Hsl& c, EnginePixel& p) {
    // Without saturation the hue has no effect, so all three channels take the lightness, which is
    // already in channel units.
    if (c.s == 0) {
        p.red = p.green = p.blue = Truncated(c.l);
        return;
    }
    double m1, m2;
    HslBounds(c, kFull, kLightThreshold, m1, m2);
    // Red and blue are read a third of a turn either side of green. The hue is passed on
    // unwrapped: at hue 300 red asks for 420, and at hue 60 blue asks for -60.
    p.red = HueToRGBChannel(float(m1), float(m2), float(c.h + 120));
    p.green = HueToRGBChannel(float(m1), float(m2), float(c.h));
    p.blue = HueToRGBChannel(float(m1), float(m2), float(c.h - 120));
}

// Opaque, and opaque black at value 0.
EnginePixel FromHsv(const HSVColor& c) {
    EnginePixel out;
    c.ToPix32(out);
    out.alpha = EngineChannel(kEngineChannelMax);
    return out;
}

// Reports a failed allocation as an LException with memFullErr instead of std::bad_alloc. A size
// of 0 still yields a non-null table.
std::unique_ptr<EnginePixel[]> NewTable(UInt32 size) {
    std::unique_ptr<EnginePixel[]> table(new (std::nothrow) EnginePixel[size]);
    if (!table)
        throw LException(memFullErr);
    return table;
}

} // namespace

// Saturation is stored as a fraction and lightness in channel units, while the hue shift stays in
// degrees. The copy operations take these stored values as they are, so the scaling happens once.
ParametricGradient::ParametricGradient(ColorSpace colorSpace, float blackPoint, float whitePoint,
                                       float squeeze, float colorEase, float hueShift,
                                       float saturation, float lightness, float loopCount,
                                       float gradientOffset, GradientLoopMode loopMode,
                                       float crossfade)
    : mColorSpace(colorSpace), mBlackPoint(blackPoint), mWhitePoint(whitePoint), mSqueeze(squeeze),
      mColorEase(colorEase), mHueShift(hueShift), mSaturationShift(saturation / 100.0f),
      mLightnessShift(lightness * kLightnessPercent), mLoopCount(loopCount),
      mGradientOffset(gradientOffset), mLoopMode(loopMode), mCrossfade(crossfade) {}

ParametricGradient::ParametricGradient(const ParametricGradient& other)
    : mColorCount(other.mColorCount), mPointCount(other.mPointCount),
      mColorSpace(other.mColorSpace), mBlackPoint(other.mBlackPoint),
      mWhitePoint(other.mWhitePoint), mSqueeze(other.mSqueeze), mColorEase(other.mColorEase),
      mHueShift(other.mHueShift), mSaturationShift(other.mSaturationShift),
      mLightnessShift(other.mLightnessShift), mLoopCount(other.mLoopCount),
      mGradientOffset(other.mGradientOffset), mTableSize(other.mTableSize),
      mLowPosition(other.mLowPosition), mHighPosition(other.mHighPosition),
      mLowColor(other.mLowColor), mHighColor(other.mHighColor), mReversed(other.mReversed),
      mLightOpacity(other.mLightOpacity), mOpaqueLight(other.mOpaqueLight),
      mPlainLightAlpha(other.mPlainLightAlpha), mLoopMode(other.mLoopMode),
      mCrossfade(other.mCrossfade) {
    std::copy(other.mColors, other.mColors + kMaxColors, mColors);
    std::copy(other.mColorPoints, other.mColorPoints + kMaxPoints, mColorPoints);
    std::copy(other.mPointPositions, other.mPointPositions + kMaxPoints, mPointPositions);
    // The table is copied in full, so the two gradients share no pixels. Without a table the size
    // is set to 0, keeping size and table in step.
    if (other.mColorTable) {
        mColorTable = NewTable(mTableSize);
        std::copy(other.mColorTable.get(), other.mColorTable.get() + mTableSize, mColorTable.get());
    } else {
        mTableSize = 0;
    }
}

ParametricGradient& ParametricGradient::operator=(const ParametricGradient& other) {
    if (this != &other) {
        // Built aside first, so a refused table leaves this gradient as it was.
        ParametricGradient copy(other);
        std::copy(copy.mColors, copy.mColors + kMaxColors, mColors);
        mColorCount = copy.mColorCount;
        std::copy(copy.mColorPoints, copy.mColorPoints + kMaxPoints, mColorPoints);
        std::copy(copy.mPointPositions, copy.mPointPositions + kMaxPoints, mPointPositions);
        mPointCount = copy.mPointCount;
        mColorSpace = copy.mColorSpace;
        mBlackPoint = copy.mBlackPoint;
        mWhitePoint = copy.mWhitePoint;
        mSqueeze = copy.mSqueeze;
        mColorEase = copy.mColorEase;
        mHueShift = copy.mHueShift;
        mSaturationShift = copy.mSaturationShift;
        mLightnessShift = copy.mLightnessShift;
        mLoopCount = copy.mLoopCount;
        mGradientOffset = copy.mGradientOffset;
        // The table is taken over from the temporary copy, which saves a second allocation.
        mColorTable = std::move(copy.mColorTable);
        mTableSize = copy.mTableSize;
        mLowPosition = copy.mLowPosition;
        mHighPosition = copy.mHighPosition;
        mLowColor = copy.mLowColor;
        mHighColor = copy.mHighColor;
        mReversed = copy.mReversed;
        mLightOpacity = copy.mLightOpacity;
        mOpaqueLight = copy.mOpaqueLight;
        mPlainLightAlpha = copy.mPlainLightAlpha;
        // The boost objects are dropped and not copied, so none made under the former settings
        // survives the assignment.
        mBoostExpo1.reset();
        mBoostExpo2.reset();
        mBoostEqualPowerPlus.reset();
        mBoostEqualPowerMinus.reset();
        mBoostBias.reset();
        mLoopMode = copy.mLoopMode;
        mCrossfade = copy.mCrossfade;
    }
    return *this;
}

ParametricGradient::~ParametricGradient() = default;

// Colours beyond kMaxColors are silently ignored.
void ParametricGradient::AddColor(const EnginePixel& color) {
    if (mColorCount < kMaxColors)
        mColors[mColorCount++] = color;
}

// Blends two colours in the chosen colour space. The HSL and HSV results are fully opaque; the
// default branch blends alpha along with the channels.
EnginePixel ParametricGradient::InterpolateColor(float t, const EnginePixel& a,
                                                 const EnginePixel& b) const {
    const double tt = t;
    EnginePixel out;
    switch (mColorSpace) {
    case eColorSpaceHSL: {
        Hsl ca = ToHsl(a), cb = ToHsl(b);
        // Takes the shorter way round the hue circle by adding a turn to the smaller hue. From 350
        // to 10, the second becomes 370 and the midpoint is 360, not 180.
        if (cb.h - ca.h > 180)
            ca.h += 360;
        if (ca.h - cb.h > 180)
            cb.h += 360;
        const Hsl c{ca.h + (cb.h - ca.h) * tt, ca.s + (cb.s - ca.s) * tt,
                    ca.l + (cb.l - ca.l) * tt};
        FromHsl(c, out);
        out.alpha = EngineChannel(kEngineChannelMax);
        return out;
    }
    case eColorSpaceHSV: {
        HSVColor ca(a), cb(b);
        // Hue here runs from 0 to 6, so half a turn is 3. From 5.5 to 0.5, the second becomes 6.5
        // and the midpoint 6, which the wrap below brings back to 0.
        if (cb.hue - ca.hue > 3)
            ca.hue += 6;
        if (ca.hue - cb.hue > 3)
            cb.hue += 6;
        HSVColor c;
        c.hue = ca.hue + (cb.hue - ca.hue) * t;
        c.saturation = ca.saturation + (cb.saturation - ca.saturation) * t;
        c.value = ca.value + (cb.value - ca.value) * t;
        if (c.hue < 0)
            c.hue += 6;
        if (c.hue >= 6)
            c.hue -= 6;
        return FromHsv(c);
    }
    default: {
        auto mix = [tt](double x, double y) { return Rounded(x + (y - x) * tt); };
        out.alpha = mix(a.alpha, b.alpha);
        out.red = mix(a.red, b.red);
        out.green = mix(a.green, b.green);
        out.blue = mix(a.blue, b.blue);
        return out;
    }
    }
}

EnginePixel ParametricGradient::InterpolateColor(float position) const {
    if (position <= mLowPosition)
        return mLowColor;
    if (position >= mHighPosition)
        return mHighColor;
    UInt32 k = 0;
    while (k < mPointCount &&
           !(mReversed ? mPointPositions[k] < position : mPointPositions[k] > position))
        ++k;
    if (k == mPointCount)
        return mColorPoints[mPointCount - 1];
    if (k == 0)
        return mColorPoints[0];
    return InterpolateColor(position, int(k - 1), int(k));
}

EnginePixel ParametricGradient::InterpolateColor(float position, int first, int second) const {
    const float span = mPointPositions[second] - mPointPositions[first];
    // Coincident points give the first colour instead of a division by zero. A reversed ramp needs
    // no special case: between 0.8 and 0.6, position 0.7 gives -0.1 / -0.2 = 0.5.
    const float t = span != 0 ? (position - mPointPositions[first]) / span : 0.0f;
    return InterpolateColor(t, mColorPoints[first], mColorPoints[second]);
}

// Maps a table index to a ramp position from 0 to 1. The offset is a percentage of the table size
// and the loop count stretches the index. With 256 entries, offset 25 and one loop, index 255
// gives t = 319 / 255, about 1.251: the forward loop returns 0.251, back and forth 0.749, and no
// loop 1.
float ParametricGradient::NormalizedIndex(SInt32 index) const {
    const float n = float(mTableSize);
    const float t =
        (n * mGradientOffset / 100.0f + float(index) * mLoopCount) / float(mTableSize - 1);
    switch (mLoopMode) {
    case eGradientLoopForward: {
        const float u = t >= 0 ? std::fmod(t, 1.0f) : 1.0f - std::fmod(-t, 1.0f);
        // Whole turns from 1 upward return 1, not 0, so with one loop and no offset the last entry
        // reaches the end colour. Negative values count back from the end: -0.25 becomes 0.75.
        return u == 0 && t >= 1 ? 1.0f : u;
    }
    case eGradientLoopBackAndForth: {
        // One period is 2, up and then down: 1.25 gives 0.75, and -0.25 becomes 1.75 and then
        // 0.25.
        const float u = t >= 0 ? std::fmod(t, 2.0f) : 2.0f - std::fmod(-t, 2.0f);
        return u < 1 ? u : 2.0f - u;
    }
    default:
        if (!(t > 0))
            return 0.0f;
        return t > 1 ? 1.0f : t;
    }
}

// Places the points along the ramp; mPointCount must be at least 1. The inner points are spaced
// evenly, then eased, then squeezed, while the two ends stay on the black and white points. A
// white point below the black point marks the ramp as reversed, and the low and high ends swap so
// that InterpolateColor can test them in rising order.
void ParametricGradient::ComputeColorPoints() {
    const UInt32 p = mPointCount;
    const float b = mBlackPoint, w = mWhitePoint;
    mPointPositions[0] = b;
    mPointPositions[p - 1] = w;
    mReversed = w < b;
    mLowPosition = mReversed ? w : b;
    mHighPosition = mReversed ? b : w;
    mLowColor = mReversed ? mColorPoints[p - 1] : mColorPoints[0];
    mHighColor = mReversed ? mColorPoints[0] : mColorPoints[p - 1];
    for (UInt32 k = 1; k + 1 < p; ++k)
        mPointPositions[k] = b + float(k) * (w - b) / float(p - 1);
    if (mColorEase != 0) {
        for (UInt32 i = 0; i + 1 < mColorCount; ++i) {
            // The gap is read before either point moves, so both move equally. A positive ease
            // draws the two middle points of each colour pair together: with 1/3 and 2/3 and an
            // ease of 0.5, they go to about 0.417 and 0.583. A negative ease spreads them.
            const float d = mPointPositions[3 * i + 2] - mPointPositions[3 * i + 1];
            mPointPositions[3 * i + 1] += d * mColorEase / 2;
            mPointPositions[3 * i + 2] -= d * mColorEase / 2;
        }
    }
    for (UInt32 k = 1; k + 1 < p; ++k) {
        float& pos = mPointPositions[k];
        // A positive squeeze pulls the inner points toward the white point, a negative one toward
        // the black point. With ends 0 and 1, a point at 0.5 goes to 0.75 for 0.5 and to 0.25 for
        // -0.5.
        if (mSqueeze > 0)
            pos += (w - pos) * mSqueeze;
        else
            pos -= (b - pos) * mSqueeze;
    }
}

// The old table is released first, and mTableSize is set only once the new one exists, so a failed
// allocation leaves no table and size 0.
void ParametricGradient::MakeColorTable(UInt32 size) {
    mColorTable.reset();
    mTableSize = 0;
    if (mLoopMode == eGradientLoopForward) {
        // The repeat closes on the colour it opens with.
        if (mColorCount > 0 && mColorCount < kMaxColors)
            mColors[mColorCount++] = mColors[0];
        mCrossfade = 0;
    }
    const UInt32 n = mColorCount;
    // Each pair of neighbouring colours gives three points, at 0, 1/3 and 2/3 of the way, and the
    // last colour closes the row: 2 colours make 4 points, 3 make 7.
    mPointCount = n > 0 ? 3 * n - 2 : 0;
    for (UInt32 i = 0; i + 1 < n; ++i)
        for (UInt32 j = 0; j < 3; ++j)
            mColorPoints[3 * i + j] = InterpolateColor(float(j) / 3.0f, mColors[i], mColors[i + 1]);
    if (n > 0) {
        for (UInt32 j = 0; j < 3; ++j)
            mColorPoints[3 * (n - 1) + j] = mColors[n - 1];
        ComputeColorPoints();
    }

    mColorTable = NewTable(size);
    mTableSize = size;
    if (mPointCount == 0)
        return; // no colours: the table stays opaque black

    const UInt32 p = mPointCount;
    const float middle = (mPointPositions[0] + mPointPositions[p - 1]) / 2;
    if (mCrossfade != 0) {
        // Crossfade puts an even mix of the first and last colours at both ends, so the ramp
        // starts and finishes alike. The existing points shrink toward the middle to make room:
        // with ends 0 and 1 and a crossfade of 20, the outer points move to 0.1 and 0.9. The point
        // arrays must hold two more entries than before.
        const EnginePixel ends = InterpolateColor(0.5f, mColorPoints[0], mColorPoints[p - 1]);
        mPointPositions[p + 1] = mPointPositions[p - 1];
        // Runs downward because each point is read from the slot below, which a rising loop would
        // already have overwritten.
        for (UInt32 k = p; k >= 1; --k) {
            mColorPoints[k] = mColorPoints[k - 1];
            const float from = mPointPositions[k - 1];
            mPointPositions[k] = from + (middle - from) * mCrossfade / 100.0f;
        }
        mColorPoints[0] = mColorPoints[p + 1] = ends;
        mLowColor = mHighColor = ends;
        mPointCount = p + 2;
    }

    for (UInt32 i = 0; i < size; ++i)
        mColorTable[i] = InterpolateColor(NormalizedIndex(SInt32(i)));
    // Without a shift the table skips the trip through HSL and its truncation.
    if (mHueShift != 0 || mSaturationShift != 0 || mLightnessShift != 0)
        AdjustTable();
}

// Shifts each entry in HSL and leaves its alpha alone, since FromHsl writes only the colour
// channels.
void ParametricGradient::AdjustTable() {
    for (UInt32 i = 0; i < mTableSize; ++i) {
        EnginePixel& e = mColorTable[i];
        Hsl c = ToHsl(e);
        c.h += mHueShift;
        // A single wrap is enough for shifts of up to one turn either way: 300 + 90 = 390 becomes
        // 30.
        if (c.h >= 360)
            c.h -= 360;
        else if (c.h < 0)
            c.h += 360;
        c.s = std::clamp(c.s + double(mSaturationShift), 0.0, 1.0);
        c.l = std::clamp(c.l + double(mLightnessShift), 0.0, kFull);
        FromHsl(c, e);
    }
}

// Makes one table entry per column and copies the same row down the image. An invalid or empty
// image counts as width 0 and still replaces the former table with an empty one.
void ParametricGradient::DrawPreview(const PixWorld& world) {
    const SInt32 width = world.Valid() ? std::max<SInt32>(world.Width(), 0) : 0;
    MakeColorTable(UInt32(width));
    if (width == 0)
        return;
    for (SInt32 y = 0; y < world.Height(); ++y)
        std::copy(mColorTable.get(), mColorTable.get() + width, world.LineStart(y));
}

void ParametricGradient::RenderColorMap(const PixWorld& source, const PixWorld& destination,
                                        InputChannelChoice channel, Host* host,
                                        const ChannelProcessMap* chooser) {
    constexpr UInt32 kChooserEntries = ChannelProcessMap::kMapEntries;
#if ZKT_IS_16BIT
    // With a shift of 3, the levels 0 to 32768 map to indices 0 to 4096, hence 4097 entries.
    constexpr UInt32 kChannelEntries = 4097;
    constexpr SInt32 kShift = 3;
#else
    constexpr UInt32 kChannelEntries = 256;
    constexpr SInt32 kShift = 0;
#endif
    constexpr SInt32 kTop = kEngineChannelMax;
    // The table is rebuilt before the arguments are checked, so even a call that draws nothing
    // replaces it.
    MakeColorTable(channel == eInputPixelChooser ? kChooserEntries : kChannelEntries);
    if (!mColorTable || channel < eInputLuma || channel > eInputPixelChooser)
        return;
    if (channel == eInputPixelChooser && !chooser)
        return;
    if (!source.Valid() || !destination.Valid())
        return;
    // Only the area common to the images, and to the chooser when it is used, is written;
    // destination pixels beyond it keep their values.
    SInt32 rows = std::min(source.Height(), destination.Height());
    SInt32 columns = std::min(source.Width(), destination.Width());
    if (channel == eInputPixelChooser) {
        rows = std::min(rows, chooser->Height());
        columns = std::min(columns, chooser->Width());
    }
    const EnginePixel* table = mColorTable.get();
    // One pass per channel choice, so the pick is settled outside the loop.
    // Each row reads only the table, its own source row and the chooser.
    auto colour = [&](auto pick) {
        BandedRows(host, rows, 0, [&](SInt32 y) {
            const EnginePixel* s = source.LineStart(y);
            EnginePixel* d = destination.LineStart(y);
            for (SInt32 x = 0; x < columns; ++x) {
                EnginePixel out = table[pick(s[x], y, x)];
                // Alpha comes from the source pixel, not from the table. It is read before d[x] is
                // written, so one image can serve as both source and destination.
                out.alpha = s[x].alpha;
                d[x] = out;
            }
        });
    };
    // Channels beyond full scale (possible in the 16-bit build) read as full.
    auto level = [](SInt32 v) { return v > kTop ? kTop : v; };
    auto luma = [level](const EnginePixel& p) {
        // The weights add up to 256, so equal channels keep their value after the shift: 255 in
        // all three gives 255.
        return level((77 * p.red + 150 * p.green + 29 * p.blue) >> 8);
    };
    switch (channel) {
    case eInputLuma:
        colour([&](const EnginePixel& p, SInt32, SInt32) { return luma(p) >> kShift; });
        break;
    case eInputRed:
        colour([&](const EnginePixel& p, SInt32, SInt32) { return level(p.red) >> kShift; });
        break;
    case eInputGreen:
        colour([&](const EnginePixel& p, SInt32, SInt32) { return level(p.green) >> kShift; });
        break;
    case eInputBlue:
        colour([&](const EnginePixel& p, SInt32, SInt32) { return level(p.blue) >> kShift; });
        break;
    case eInputInvertedLuma:
        // Inversion happens at full precision before the shift. The limit in level keeps the
        // difference from going negative, which would index before the table.
        colour([&](const EnginePixel& p, SInt32, SInt32) { return (kTop - luma(p)) >> kShift; });
        break;
    case eInputInvertedRed:
        colour(
            [&](const EnginePixel& p, SInt32, SInt32) { return (kTop - level(p.red)) >> kShift; });
        break;
    case eInputInvertedGreen:
        colour([&](const EnginePixel& p, SInt32, SInt32) {
            return (kTop - level(p.green)) >> kShift;
        });
        break;
    case eInputInvertedBlue:
        colour(
            [&](const EnginePixel& p, SInt32, SInt32) { return (kTop - level(p.blue)) >> kShift; });
        break;
    // The range check above leaves only the pixel chooser for this branch. Its values are clamped
    // because they index the table directly, with no shift.
    default:
        colour([&](const EnginePixel&, SInt32 y, SInt32 x) {
            return std::clamp<SInt32>(chooser->MapValue(y, x), 0, ChannelProcessMap::kMapFull);
        });
        break;
    }
}

ZKT_END_NAMESPACE
