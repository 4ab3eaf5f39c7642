/*
 * Turns a chooser's settings into derived limits and buffers, and builds those settings from
 * effect parameters. A PcParms from one of the builders enters the PixelChooser constructor, which
 * fixes the mode, adjusts the limits for it, derives integer and 24.8 thresholds, and collapses
 * trivial ranges to choose-all or choose-none before the line buffers are allocated. The order
 * matters because later steps read what earlier ones wrote, above all fMode, fLow and fHigh. A
 * chooser whose allocation failed stays invalid, so callers need to check IsValid first.
 */
#include "PixelChooser.h"

#include "PixelChooserHue.h"
#include "PixelChooserMath.h"
#include "foundation/AngleABC.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "foundation/WaveTable.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "params/KeyFrame.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

// The bound of the chooser's 24.8 and threshold values: sums and
// differences of three of them stay inside 32 bits.
constexpr double kValueLimit = 268435456.0; // 2^28

// Saturates to the chooser's value range; NaN gives 0.
SInt32 Bounded(double v) {
    return TruncToSInt32(std::clamp(v, -kValueLimit, kValueLimit));
}

// Half away from zero, in double precision, truncated to an integer.
SInt32 RoundHalfAway(double v) {
    return Bounded(v < 0 ? v - 0.5 : v + 0.5);
}

// A value as 24.8 fixed point, truncated toward zero.
SInt32 To24(double v) {
    return Bounded(v * 256);
}

bool IsPlaceMode(long mode) {
    // The gap from 15 to 17 holds the HSL, chroma and hue differences, which test colour and not
    // place.
    return (mode >= PcParms::kOval && mode <= PcParms::kClockWipe) ||
           (mode >= PcParms::kLinearGradient && mode <= PcParms::kSpline);
}

// The integer scale of the colour thresholds.
SInt32 ColourScale(long mode) {
    if ((mode >= PcParms::kLuma && mode <= PcParms::kAlpha) || mode == PcParms::kRGBDiff)
        return 16;
    return mode == PcParms::kHue ? 1 : 4;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

PixelChooser::CompareKind KindFor(bool below, bool invert) {
    // When below is set, the lower limit with its softness does not rise above zero and cannot
    // reject a value from zero up, so a one-sided test against the upper limit is enough.
    // Inverting picks the opposite test of the same pair.
    if (below)
        return invert ? PixelChooser::kGreater : PixelChooser::kLessThan;
    return invert ? PixelChooser::kOutOfRange : PixelChooser::kInRange;
}

} // namespace

PixelChooser::PixelChooser(unsigned char fieldRendering, PcParms parms, const PixWorld& source,
                           Host* host, float amountPercent, AESplineRenderer* spline)
    : fFieldRendering(fieldRendering), fParms(parms), fSource(&source), fHost(host),
      fAmountPercent(amountPercent), fSpline(spline) {
    // An invalid source leaves both sizes at 0, so the line buffers hold no pixels.
    if (source.Valid()) {
        fWidth = std::max<SInt32>(source.Width(), 0);
        fHeight = std::max<SInt32>(source.Height(), 0);
    }
    fCenter = parms.center;
    fPixelAspect = parms.pixelAspect;
    fInvert = parms.invert;
    fBlurQuality = parms.blurQuality;
    // Half a pixel comes off so that the centre of column x, at x + 0.5, becomes plain x here: a
    // centre of 110 is stored as 109.5 x 256 = 28032.
    fCenterV24 = To24(parms.center.y - 0.5f);
    fCenterH24 = To24(parms.center.x - 0.5f);

    // A spline renderer overrides the mode in the settings. The mode must be final before the
    // thresholds are derived, because their scale depends on it.
    fMode = spline ? long(PcParms::kSpline) : parms.mode;
    fLow = parms.low;
    fHigh = parms.high;
    if (fMode == PcParms::kRGBDiff) {
        fLow *= 3.0f;
        fHigh *= 3.0f;
    }
    // The softness is cut to a whole number, so 2.7 acts as 2 in the colour thresholds.
    fSoftI = Bounded(parms.softness);
    DeriveColourReference();
    DeriveThresholds();

    if (fMode == PcParms::kChooseAll) {
        fChooseAll = true;
    } else if (pcmath::IsColourMode(fMode)) {
        fChooseByColor = true;
        // A low of -5 with softness 5 sums to 0 and gets the one-sided test; a low of 10 needs the
        // full range test.
        fCompareKind = KindFor(float(fSoftI) + fLow <= 0, fInvert);
        if (host) {
            fBlur = parms.blur;
            fChoke = parms.choke;
        }
        // Blur and choke need neighbouring blends, which a single line cannot supply. Without a
        // host both stay 0, and only an amount other than 100 still asks for the map.
        fNeedsProcessMap = fBlur != 0 || fChoke != 0 || amountPercent != 100.0f;
    } else if (fMode >= PcParms::kOval && fMode <= PcParms::kEdgeDistance) {
        if (fMode == PcParms::kOval)
            MakeWavetable(gSineWaveTable, kSineWave, false);
        fLow *= fPixelAspect;
        fHigh *= fPixelAspect;
        fSoftI = Bounded(float(fSoftI) * fPixelAspect);
    } else if (fMode == PcParms::kClockWipe) {
        gFixedArcTanDegrees.Initialize();
        // An inverted wedge becomes the plain wedge that fills the rest of the circle: 30 to 90
        // turns into 90 to 390, a sweep of 300 degrees. Clearing fInvert keeps the later steps
        // from inverting it a second time.
        if (fInvert) {
            const float low = fLow;
            fLow = fHigh;
            fHigh = low + 360.0f;
            fInvert = false;
        }
        AdjustAngleForAspect(fLow, fPixelAspect);
        AdjustAngleForAspect(fHigh, fPixelAspect);
        MakeWavetable(gSineWaveTable, kSineWave, false);
    } else if (fMode == PcParms::kLinearGradient || fMode == PcParms::kLineDistance) {
        // These are copies, so the points in fParms keep the values the caller passed.
        Vector2 p1 = parms.point1, p2 = parms.point2;
        if (fieldRendering) {
            p1.y *= 2;
            p2.y *= 2;
        }
        p1.x *= fPixelAspect;
        p2.x *= fPixelAspect;
        try {
            fRampLine = std::make_unique<RampLine>();
            InitRampLine(*fRampLine, p1, p2);
            fPixelCenters.resize(size_t(fWidth));
        } catch (const std::bad_alloc&) {
            // fValid is still false here, and the place values and line buffers have not been set
            // up.
            return;
        }
        // Centres are stored with the pixel aspect applied, like the x of the ramp's end points:
        // with aspect 2, column 3 lies at 7.
        for (SInt32 x = 0; x < fWidth; ++x)
            fPixelCenters[size_t(x)] = (float(x) + 0.5f) * fPixelAspect;
    } else if (fMode == PcParms::kSpline) {
        fBlur = parms.blur;
    }
    fChooseByLoc = IsPlaceMode(fMode);
    if (fChooseByLoc)
        DerivePlaceValues();
    // Angles have no natural lower bound at zero, so both ends of the range are always tested.
    // This replaces the kind chosen above and in DerivePlaceValues, so it has to come after them.
    if (fMode == PcParms::kHue || fMode == PcParms::kClockWipe)
        fCompareKind = fInvert ? kOutOfRange : kInRange;
    // This may replace fMode, so it precedes the allocations: a clock wipe that became choose-all
    // gets no line ranges.
    SettleTrivialRanges();

    try {
        fLineFlags.assign(size_t(fWidth), 0);
        // The extra element leaves room for the repeated last value of an extended line.
        fLineBlends.assign(size_t(fWidth) + 1, 0);
        fUniformLine.assign(size_t(fWidth) + 1, kFullyChosen);
        if (fMode == PcParms::kClockWipe)
            fLineRanges.resize(size_t(fHeight) + 1);
        if (fMode == PcParms::kHue)
            fHueBlends.resize(pchue::kDegrees);
    } catch (const std::bad_alloc&) {
        return;
    }
    // The tables below are filled only once all their storage exists.
    fValid = true;
    if (fMode == PcParms::kHue)
        MakeHueBlends();
    if (fMode == PcParms::kClockWipe)
        MakeAngleLineRanges();
}

PixelChooser::~PixelChooser() = default;

void PixelChooser::DeriveColourReference() {
    fColor = EnginePixel(fParms.color);
    pcmath::HueSatLight(fColor, fRefHue, fRefSat, fRefLight);
}

// Builds the soft range on the mode's integer scale. For luma with low 10, high 20 and softness 2
// the scale is 16: the limits are 160 and 320, the centre 240, the upper ramp runs from 288 to 352
// and the lower from 128 to 192. The offsets repeat the width, centre and upper ramp measured from
// the low limit, here 160, 80, 128 and 192.
void PixelChooser::DeriveThresholds() {
    const double k = ColourScale(fMode);
    fLowI = RoundHalfAway(double(fLow) * k);
    fHighI = RoundHalfAway(double(fHigh) * k);
    fCenterI = RoundHalfAway((double(fLowI) + double(fHighI)) / 2.0);
    fHighOuterI = RoundHalfAway(fHighI + fSoftI * k);
    fHighInnerI = RoundHalfAway(fHighI - fSoftI * k);
    fLowInnerI = RoundHalfAway(fLowI + fSoftI * k);
    fLowOuterI = RoundHalfAway(fLowI - fSoftI * k);
    fWidthI = fHighI - fLowI;
    fCenterOffsetI = fCenterI - fLowI;
    fHighOuterOffsetI = fHighOuterI - fLowI;
    fHighInnerOffsetI = fHighInnerI - fLowI;
}

void PixelChooser::DerivePlaceValues() {
    fChooseAll = false;
    const float softness = fParms.softness;
    // Even softness 0 leaves a ramp of one pixel on either side of a limit, and 1.66 for ovals, so
    // the ramp has width there.
    fSoft24 = To24(softness + (fMode == PcParms::kOval ? 1.66f : 1.0f));
    // The root of 2^23, about 2896 pixels, bounds the limits so that their squares stay within
    // 2^23. With 8 fraction bits such a square can reach 2^31, which is why the squares are
    // 64-bit.
    const float lim = float(std::sqrt(8388608.0));
    fLow24 = To24(Clamp(fLow, -lim, lim));
    fHigh24 = To24(Clamp(fHigh, -lim, lim));
    fHighSquared = SInt64(double(Clamp(fHigh * fHigh, -8388608.0f, 8388608.0f)) * 256);
    fCenter24 = (fLow24 + fHigh24) / 2;
    fHighOuter24 = fHigh24 + fSoft24;
    // Dropping 4 bits from each factor leaves 8 fraction bits in the product, the same scale as
    // fHighSquared. An outer edge of 101 pixels is 25856, shifted 1616, squared 2611456, which is
    // 10201 x 256.
    fOuterSquared = SInt64(fHighOuter24 >> 4) * (fHighOuter24 >> 4);
    fHighInner24 = fHigh24 - fSoft24;
    fLowInner24 = fLow24 + fSoft24;
    fLowOuter24 = fLow24 - fSoft24;

    // The wedge is kept both in 24.8 degrees and in floats. A wedge from 30 to 90 has sweep 60,
    // middle 60 and half sweep 30, with mid24 = 15360. The softness gets one smallest step added,
    // so a softness of 0 still leaves a nonzero divisor.
    ClockWipe& w = fWipe;
    w.start = fLow;
    w.end = fHigh;
    w.start24 = To24(fLow);
    w.end24 = To24(fHigh);
    w.mid24 = (w.start24 + w.end24) / 2;
    w.sweep24 = w.end24 - w.start24;
    w.half24 = w.mid24 - w.start24;
    w.s24 = To24(softness) + 1;
    w.sweepPlusSoft24 = w.sweep24 + w.s24;
    w.sweepMinusSoft24 = w.sweep24 - w.s24;
    w.sweepMinusTwoSoft24 = w.sweep24 - 2 * w.s24;
    w.sweep = fHigh - fLow;
    w.halfSweep = (fHigh + fLow) / 2 - fLow;
#if ZKT_IS_16BIT
    w.soft = softness + 1.0f / 32768;
#else
    w.soft = softness + 1.0f / 256;
#endif
    w.sweepPlusSoft = w.sweep + w.soft;
    w.sweepMinusSoft = w.sweep - w.soft;
    w.mid = (fHigh + fLow) / 2;
    w.midWithinSoft = w.mid <= 2 * w.soft;

    const float stretch = fParms.stretch;
    // Stretch arrives either as a height-to-width ratio or as a signed amount. Both end as one
    // stretched axis and a factor of at most 1 that divides its extent: ratio 0.5 widens by 2,
    // ratio 2 heightens by 2, and amount 100 gives 1 / 4.3 horizontally, amount -100 the same
    // vertically.
    if (!fParms.stretchIsAmount) {
        if (stretch < 1) {
            fStretchesHorizontal = true;
            fStretchFactor = stretch;
        } else {
            fStretchesVertical = true;
            fStretchFactor = 1 / stretch;
        }
    } else if (stretch > 0) {
        fStretchesHorizontal = true;
        fStretchFactor = 1 / (stretch * 0.033f + 1);
    } else {
        fStretchesVertical = true;
        fStretchFactor = 1 / (1 - stretch * 0.033f);
    }
    // The factor as 16.16 fixed point, rounded: 0.5 becomes 32768.
    fStretchFixed = TruncToSInt32(fStretchFactor * 65536 + 0.5f);

    // Region settings pass low as -softness: softness 8 gives 2048 - 2048 = 0, so they take the
    // one-sided test.
    fCompareKind = KindFor(SInt64(To24(float(fSoftI))) + fLow24 < 1, fInvert);

    // fHigh is the half extent of the unstretched axis. With high 50 and factor 0.5 stretched
    // horizontally, the half width is 100 pixels and the half height 50.
    if (fMode == PcParms::kRectangle) {
        if (!fStretchesVertical) {
            fHalfH24 = Bounded(float(fHigh24) / fStretchFactor);
            fHalfV24 = fHigh24;
        } else {
            fHalfV24 = Bounded(float(fHigh24) / fStretchFactor);
            fHalfH24 = fHigh24;
        }
        fHalfHOuter24 = fHalfH24 + fSoft24;
        fHalfVOuter24 = fHalfV24 + fSoft24;
        fHalfHInner24 = fHalfH24 - fSoft24;
        fHalfVInner24 = fHalfV24 - fSoft24;
    }
}

// Replaces ranges that select nothing or everything by the plain modes. The limits are read after
// the constructor's adjustments, and the spline mode is left alone because its shape does not come
// from them.
void PixelChooser::SettleTrivialRanges() {
    const bool canBeNone = fMode != PcParms::kChooseAll && fMode != PcParms::kSpline;
    const bool canBeAll = fMode != PcParms::kChooseNone && fMode != PcParms::kSpline;
    const bool angular = fMode == PcParms::kHue || fMode == PcParms::kClockWipe;
    // Choose-none counts as a colour mode from here on, so code that looks at fChooseByColor must
    // test for it first, as MakeLineFlags does.
    auto none = [&] {
        fMode = PcParms::kChooseNone;
        fChooseAll = false;
        fChooseByColor = true;
    };
    if (!fInvert) {
        if (fHigh <= fLow && canBeNone) {
            none();
            fChooseByLoc = false;
        }
        // A range must span the full circle plus the softness at both ends before the ramps stop
        // showing: with softness 10, 0 to 380 chooses all. The mode is tested again because the
        // step above may just have emptied it.
        if (angular && fMode != PcParms::kChooseNone &&
            fHigh - fLow >= 2.0f * float(fSoftI) + 359.99f)
            SetChooseAll();
        return;
    }
    // Inverting a range that holds all values from 0 to 256 leaves nothing chosen.
    if (canBeNone && fLow == 0 && !fChooseByLoc && fMode != PcParms::kHue && fHigh >= 256)
        none();
    // The inverse of an empty range is everything, once the limits are far enough apart that their
    // two ramps cannot meet.
    if (fMode != PcParms::kChooseNone && canBeAll && fLow >= fHigh + 2.0f * float(fSoftI))
        SetChooseAll();
    // Among the angular modes only hue gets here, since the constructor has already cleared the
    // clock wipe's inversion.
    if (angular && canBeNone && fMode != PcParms::kChooseAll && fHigh - fLow > 360)
        none();
}

void PixelChooser::MakeLineFlags(const EnginePixel* row) {
    if (fMode == PcParms::kChooseNone) {
        std::fill(fLineFlags.begin(), fLineFlags.end(), 0);
        return;
    }
    // A colour mode without a row cannot be tested, so it flags the whole line as the place modes
    // do.
    if (!fChooseByColor || !row) {
        std::fill(fLineFlags.begin(), fLineFlags.end(), 1);
        return;
    }
    // The flags are read back from fLineBlends, so this call overwrites the blends of an earlier
    // line.
    MakeLineBlends(row);
    for (SInt32 x = 0; x < fWidth; ++x)
        fLineFlags[size_t(x)] = fLineBlends[size_t(x)] != 0;
}

// Region choosers.

bool RegionCoversFrame(Vector2 p1, Vector2 p2, float softness, SInt32 width, SInt32 height) {
    // The frame counts as covered when, for each of its four edges, at least one corner lies
    // softness or more beyond it. With width 100 and softness 10, one x must be at most -10 and
    // one at least 110; the corners may come in either order.
    const bool stays = (p1.x + softness > 0 && p2.x + softness > 0) ||
                       (p1.y + softness > 0 && p2.y + softness > 0) ||
                       (p1.x - softness < float(width) && p2.x - softness < float(width)) ||
                       (p1.y - softness < float(height) && p2.y - softness < float(height));
    return !stays;
}

// With no host the colour modes get neither blur nor choke, and the amount is fixed at full
// strength.
RegionChooser::RegionChooser(bool fieldRendering, PcParms parms, const PixWorld& source)
    : PixelChooser(fieldRendering, parms, source, nullptr, 100.0f, nullptr) {}

RegionChooser::RegionChooser(bool fieldRendering, RegionOfInterest roi, Vector2 p1, Vector2 p2,
                             float softness, const PixWorld& source)
    : RegionChooser(fieldRendering, MakeRegionOfInterestParms(roi, p1, p2, softness), source) {
    // The base is complete by now, so the frame size can be queried. Only the mode and fChooseAll
    // change; the limits already derived stay as they are.
    if (roi == kInsideRectangle && RegionCoversFrame(p1, p2, softness, GetWidth(), GetHeight()))
        SetChooseAll();
}

// The host serves to read the settings and the field flag, and the base receives none. A null host
// means frame rendering.
RegionChooser::RegionChooser(Host* host, KeyFrame& keyFrame, const PixWorld& source)
    : PixelChooser(host && host->GetFieldRendering(),
                   GetRegionParmsFromKeyFrame(host, keyFrame, source), source, nullptr, 100.0f,
                   nullptr) {}

RegionChooser::~RegionChooser() = default;

// Parameter builders.

namespace {

// Clears the fields whose defaults in PcParms are not zero, so callers that build a real region
// must set aspect, colour and blur quality again.
PcParms ZeroParms(long mode) {
    PcParms p;
    p.mode = mode;
    p.color = Pix32(0, 0, 0, 0);
    p.pixelAspect = 0;
    p.stretchIsAmount = false;
    p.blurQuality = 0;
    return p;
}

} // namespace

PcParms MakeRegionOfInterestParms(RegionOfInterest roi, Vector2 p1, Vector2 p2, float softness) {
    if (roi == kAllRegion)
        return ZeroParms(PcParms::kChooseAll);
    // The box grows by half a pixel on each side. Corners at 10 and 210 across and 10 and 110 down
    // give extents of 201 and 101.
    const float top = p1.y - 0.5f, bottom = p2.y + 0.5f;
    const float left = p1.x - 0.5f, right = p2.x + 0.5f;
    // After that growth an extent of 1 or less means the corners coincide or are reversed on that
    // axis, and the region is empty. This also keeps the ratio below from dividing by zero.
    if (right - left <= 1 || bottom - top <= 1)
        return ZeroParms(PcParms::kChooseNone);
    PcParms p =
        ZeroParms(roi == kInsideRectangle || roi == kOutsideRectangle ? long(PcParms::kRectangle)
                                                                      : long(PcParms::kOval));
    p.invert = roi == kOutsideRectangle || roi == kOutsideOval;
    p.center.y = (top + bottom) / 2;
    p.center.x = (left + right) / 2;
    const float extentV = std::fabs(top - bottom), extentH = std::fabs(left - right);
    p.low = -softness;
    // The shorter half extent becomes the limit and the stretch restores the longer one: 201 by
    // 101 gives high 50.5 and stretch about 0.502, and dividing in DerivePlaceValues brings back a
    // half width of 100.5.
    p.high = (extentV / extentH <= 1 ? extentV : extentH) / 2;
    p.softness = softness;
    p.color = Pix32();
    p.stretch = extentV / extentH;
    p.stretchIsAmount = false;
    p.pixelAspect = 1.0f;
    p.blurQuality = 5;
    return p;
}

PcParms MakeLevelsParms(long mode, float black, float white, Pix32 color) {
    constexpr float kFar = 1448.1547f;
    PcParms p;
    p.mode = mode;
    p.color = color;
    // The order of the two levels picks the side that is chosen. Black 50 and white 200 give low
    // 50 with softness 150, so low plus softness lands on white; black 200 and white 50 give high
    // 200 with the same softness, and high minus softness lands on white. The opposite limit is
    // pushed far out so it does not cut in.
    if (black <= white) {
        p.low = black;
        p.high = kFar;
        p.softness = white - black;
        if (mode == PcParms::kHue) {
            // Levels on 0..255 become degrees, so 51 gives 72.
            p.low = black * 360 / 255;
            p.high = 360;
        }
    } else {
        p.low = -kFar;
        p.high = black;
        p.softness = black - white;
        if (mode == PcParms::kHue) {
            p.low = 0;
            p.high = black * 360 / 255;
        }
    }
    return p;
}

namespace {

float Param(BaseKeyFrame& kf, uint32_t id) {
    return kf.GetParamValue(id).GetFloat();
}
SInt32 Choice(BaseKeyFrame& kf, uint32_t id) {
    return kf.GetParamValue(id).GetLong();
}

// The menu numbers skip the modes 10 to 14, so choices 10 to 12 map to 15 to 17. Anything else
// chooses all.
long MatteMode(SInt32 choice) {
    if (choice >= 0 && choice <= 9)
        return choice;
    if (choice >= 10 && choice <= 12)
        return choice + 5;
    return PcParms::kChooseAll;
}

} // namespace

PcParms GetMatteParmsFromKeyFrame(Host* host, BaseKeyFrame& kf) {
    const long mode = MatteMode(Choice(kf, 3054));
    PcParms p;
    p.mode = mode;
    const bool swap = Choice(kf, 3055) != 0;
    switch (Choice(kf, 3052)) {
    case 0:
    case 1: {
        float black = Param(kf, 699), white = Param(kf, 700);
        if (Choice(kf, 3052) == 1) {
            // Threshold and width become a black and white pair: 128 and 10 give 122.95 and
            // 133.05. The added 0.1 keeps the pair apart when the width is 0.
            const float t = Param(kf, 701), half = (Param(kf, 702) + 0.1f) / 2;
            black = t - half;
            white = t + half;
        }
        // Swapping sends MakeLevelsParms down its other branch, which reverses the selection
        // without the invert flag.
        if (swap)
            std::swap(black, white);
        p = MakeLevelsParms(mode, black, white, kf.GetParamValue(115).GetPix32());
        break;
    }
    case 2:
        p.color = kf.GetParamValue(115).GetPix32();
        p.low = Param(kf, 104);
        p.high = Param(kf, 105);
        p.softness = Param(kf, 106);
        p.invert = Choice(kf, 3049) != 0;
        break;
    // Both limits stay 0 here, which SettleTrivialRanges turns into choose-none unless the mode is
    // choose-all.
    default:
        break;
    }
    // Set after the switch because the levels cases assign p as a whole.
    p.blur = Param(kf, 771);
    p.choke = Param(kf, 772);
    p.pixelAspect = host ? host->GetPixelAspect() : 1.0f;
    return p;
}

PcParms GetRegionParmsFromKeyFrame(Host* host, BaseKeyFrame& kf, const PixWorld& source) {
    const float W = source.Valid() ? float(source.Width()) : 0;
    const float H = source.Valid() ? float(source.Height()) : 0;
    const bool reverse = Choice(kf, 3057) != 0;
    SInt32 choice = Choice(kf, 3053);
    // Choices 1 to 4 get their inversion from the region kind, which overwrites p.invert below, so
    // reversing exchanges inside and outside in the choice itself.
    if (reverse) {
        static const SInt32 kSwapped[5] = {0, 2, 1, 4, 3};
        if (choice >= 1 && choice <= 4)
            choice = kSwapped[choice];
    }
    const bool fields = host && host->GetFieldRendering();
    const float aspect = host ? host->GetPixelAspect() : 1.0f;

    PcParms p;
    p.invert = reverse;
    p.stretch = Param(kf, 144);
    p.stretchIsAmount = true;
    // Positions are fractions of the frame, while the limits and softness all scale with the
    // width, so a low of 0.25 on a 400 pixel wide source is 100 pixels.
    p.center.y = H * Param(kf, 114);
    p.center.x = W * Param(kf, 113);
    p.low = W * Param(kf, 107);
    p.high = W * Param(kf, 108);
    p.softness = W * Param(kf, 109);
    p.pixelAspect = aspect;

    switch (choice) {
    case 0:
        p.mode = PcParms::kChooseAll;
        break;
    case 5:
    case 6:
        p.mode = choice == 5 ? long(PcParms::kOval) : long(PcParms::kEdgeDistance);
        // The constructor multiplies the limits of these modes by the pixel aspect; dividing here
        // cancels that.
        p.low /= aspect;
        p.high /= aspect;
        break;
    case 7:
        p.mode = PcParms::kClockWipe;
        // The wedge is given in degrees, so these values replace the ones scaled by the width.
        p.low = Param(kf, 110);
        p.high = Param(kf, 111);
        p.softness = Param(kf, 112);
        break;
    default: {
        Vector2 point1, point2;
        point1.y = H * Param(kf, 695);
        point1.x = W * Param(kf, 694);
        point2.y = H * Param(kf, 697);
        point2.x = W * Param(kf, 696);
        if (fields) {
            point1.y *= 2;
            point2.y *= 2;
        }
        p.point1 = point1;
        p.point2 = point2;
        if (choice == 8)
            p.mode = PcParms::kLinearGradient;
        else if (choice == 9)
            p.mode = PcParms::kLineDistance;
        else if (choice == 11)
            p.mode = PcParms::kSpline;
        const float blend = Param(kf, 698);
        const bool rectangle = choice == 1 || choice == 10;
        if (rectangle || (choice >= 2 && choice <= 4)) {
            static const RegionOfInterest kRoi[5] = {kInsideRectangle, kInsideRectangle,
                                                     kOutsideRectangle, kInsideOval, kOutsideOval};
            p = MakeRegionOfInterestParms(rectangle ? kInsideRectangle : kRoi[choice], point1,
                                          point2, blend);
        }
        if (fields) {
            p.center.y /= 2;
            p.softness /= 2;
        }
        // This path goes straight to the PixelChooser constructor and so repeats the full-cover
        // test of the region constructor.
        if (rectangle && RegionCoversFrame(point1, point2, blend, SInt32(W), SInt32(H)))
            p.mode = PcParms::kChooseAll;
        break;
    }
    }
    const FieldRenderMode fieldMode = host ? host->GetFieldRenderMode() : kFieldRenderFrames;
    const float offset = fieldMode == kFieldRenderField1   ? 0.5f
                         : fieldMode == kFieldRenderField2 ? -0.5f
                                                           : 0.0f;
    // The half-line shift of a field comes last, so the halving above does not touch it. Without a
    // host it is 0.
    p.center.y += offset;
    p.point1.y += offset;
    p.point2.y += offset;
    return p;
}

ZKT_END_NAMESPACE
