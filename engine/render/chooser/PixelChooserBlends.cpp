// The blends of one line: the soft-range tests, the colour kernel and the
// place kernels (the clock wipe has its own file).
#include "PixelChooser.h"

#include "PixelChooserMath.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"

#if __has_include("AESplineRenderer.h")
#include "AESplineRenderer.h"
#define ZKT_CHOOSER_HAS_SPLINE 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace {

using pcmath::Range;

// A channel on the colour scale, 16 to an 8-bit level. The 16-bit build
// scales full (0x8000) to 255 * 16, rounded, so that a widened 8-bit value
// lands on the very value the 8-bit build has (a plain shift by 3 would put
// full at 4096 and move the upper levels across the thresholds).
inline SInt32 ChannelToScale(SInt32 v) {
#if ZKT_IS_16BIT
    return SInt32((SInt64(v) * 4080 + 16384) >> 15);
#else
    return v * 16;
#endif
}

inline SInt32 WholeDegrees(float hue) {
    return SInt32(hue);
}

// a brought into 0..359.
inline SInt32 IntoCircle(SInt32 a) {
    while (a < 0)
        a += 360;
    return a % 360;
}

double HueDistance(float hue, float refHue) {
    double dh = std::fmod(std::fabs(double(hue) - double(refHue)), 360.0);
    if (dh >= 180)
        dh = 360 - dh;
    return dh;
}

} // namespace

// The soft-range tests.

pcmath::Range PixelChooser::ColourThresholds() const {
    return Range{fLowI, fHighI, fCenterI, fLowInnerI, fHighInnerI, fLowOuterI, fHighOuterI};
}

pcmath::Range PixelChooser::PlaceThresholds() const {
    return Range{fLow24, fHigh24, fCenter24, fLowInner24, fHighInner24, fLowOuter24, fHighOuter24};
}

SInt32 PixelChooser::TestColour(SInt32 v) const {
    return pcmath::Test(fCompareKind, v, ColourThresholds());
}

SInt32 PixelChooser::TestPlace(SInt32 v) const {
    return pcmath::Test(fCompareKind, v, PlaceThresholds());
}

// Negative hues are first brought up by a turn.
SInt32 PixelChooser::HueTest(SInt32 degrees) const {
    if (degrees < 0)
        degrees += 360;
    SInt32 blend;
    if (fCompareKind == kOutOfRange)
        ScaleoutofRangeHueAngle(&blend, degrees);
    else
        ScaleinRangeHueAngle(&blend, degrees);
    return blend;
}

// Colour distances.

SInt32 PixelChooser::RGBdiff(const EnginePixel* p) const {
    return std::abs(SInt32(p->red) - SInt32(fColor.red)) +
           std::abs(SInt32(p->green) - SInt32(fColor.green)) +
           std::abs(SInt32(p->blue) - SInt32(fColor.blue)) / 3;
}

SInt32 PixelChooser::HueDiff(const EnginePixel* p) const {
    float hue, sat, light;
    pcmath::HueSatLight(*p, hue, sat, light);
    return SInt32(HueDistance(hue, fRefHue) * 1024 / 180);
}

SInt32 PixelChooser::ChromaDiff(const EnginePixel* p) const {
    float hue, sat, light;
    pcmath::HueSatLight(*p, hue, sat, light);
    return SInt32(HueDistance(hue, fRefHue) * 1024 / 360 +
                  std::fabs(double(sat) - double(fRefSat)) * 1024 / 2);
}

SInt32 PixelChooser::HSLdiff(const EnginePixel* p) const {
    float hue, sat, light;
    pcmath::HueSatLight(*p, hue, sat, light);
#if ZKT_IS_16BIT
    constexpr double kLightWeight = 1024.0 / 32768.0;
#else
    constexpr double kLightWeight = 1024.0 / 255.0;
#endif
    return SInt32((1024 * std::fabs(double(sat) - double(fRefSat)) +
                   (1024.0 / 180.0) * HueDistance(hue, fRefHue) +
                   kLightWeight * std::fabs(double(light) - double(fRefLight))) /
                  3);
}

// The colour kernel.

SInt32 PixelChooser::ColourValue(const EnginePixel& p) const {
    switch (fMode) {
    case PcParms::kLuma:
        return ChannelToScale((77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue)) >>
                              8);
    case PcParms::kRed:
        return ChannelToScale(p.red);
    case PcParms::kGreen:
        return ChannelToScale(p.green);
    case PcParms::kBlue:
        return ChannelToScale(p.blue);
    case PcParms::kAlpha:
        return ChannelToScale(p.alpha);
    case PcParms::kSaturation: {
        float hue, sat, light;
        pcmath::HueSatLight(p, hue, sat, light);
        return SInt32(sat * 1024);
    }
    case PcParms::kLightness: {
        const SInt32 sum = std::max({SInt32(p.red), SInt32(p.green), SInt32(p.blue)}) +
                           std::min({SInt32(p.red), SInt32(p.green), SInt32(p.blue)});
#if ZKT_IS_16BIT
        // Two full channels give 1020, as two 255s do in 8 bits.
        return SInt32((SInt64(sum) * 1020 + 32768) >> 16);
#else
        return sum * 2;
#endif
    }
    case PcParms::kRGBDiff:
        return ChannelToScale(RGBdiff(&p));
    case PcParms::kHSLDiff:
        return HSLdiff(&p);
    case PcParms::kChromaDiff:
        return ChromaDiff(&p);
    default:
        return HueDiff(&p);
    }
}

void PixelChooser::MakeLineBlends(const EnginePixel* row) {
    SInt32* out = fLineBlends.data();
    if (fMode == PcParms::kChooseNone) {
        std::fill_n(out, fWidth, 0);
        return;
    }
    if (!pcmath::IsColourMode(fMode))
        return;
    if (fMode == PcParms::kHue) {
        for (SInt32 x = 0; x < fWidth; ++x) {
            float hue, sat, light;
            pcmath::HueSatLight(row[x], hue, sat, light);
            out[x] = HueTest(WholeDegrees(hue));
        }
        return;
    }
    for (SInt32 x = 0; x < fWidth; ++x)
        out[x] = TestColour(ColourValue(row[x]));
}

// Line computation.

void PixelChooser::ComputeLineBlends(long line) {
    if (fNeedsProcessMap && !fMapMade && !fMapBuilding)
        MakePixelChooserMap(false, nullptr);
    if (line < 0 || line >= fHeight)
        return;
    if (fMapMade && fMap) {
        std::copy_n(fMap->MapLineStart(SInt32(line)), fWidth, fLineBlends.data());
        return;
    }
    if (fMode == PcParms::kChooseNone) {
        std::fill_n(fLineBlends.data(), fWidth, 0);
        return;
    }
    if (fChooseByLoc) {
        MakeLineBlends(line);
        return;
    }
    MakeLineBlends(fSource->LineStart(SInt32(line)));
}

void PixelChooser::MakeLineBlends(long line, SInt32* out, bool extend) {
    if (fWidth == 0)
        return;
    if (fMode == PcParms::kChooseNone && !(fMapMade && fMap)) {
        std::fill_n(out, fWidth + (extend ? 1 : 0), 0);
        return;
    }
    ComputeLineBlends(line);
    std::copy_n(fLineBlends.data(), fWidth, out);
    if (extend)
        out[fWidth] = out[fWidth - 1];
}

void PixelChooser::MakeLineBlends() {
    std::fill_n(fLineBlends.data(), fWidth, kFullyChosen);
}

void PixelChooser::MakeLineBlendsOff() {
    std::fill_n(fLineBlends.data(), fWidth, 0);
}

void PixelChooser::ScaleArray(SInt32* values) const {
    for (SInt32 x = 0; x < fWidth; ++x)
        values[x] = SInt32((SInt64(values[x]) * fLineBlends[size_t(x)]) >> 10);
}

void PixelChooser::ScaleArrayByLineBlends(long line, SInt32* values, bool) {
    ComputeLineBlends(line);
    ScaleArray(values);
}

void PixelChooser::MakeAndScaleArrayByLineBlends(long line, SInt32* blendsOut, SInt32* values,
                                                 bool) {
    ComputeLineBlends(line);
    ScaleArray(values);
    std::copy_n(fLineBlends.data(), fWidth, blendsOut);
}

void PixelChooser::MakeLineBlendsFromArray(long, SInt32* out, bool, const SInt32* values) const {
    if (fMode == PcParms::kChooseAll || fMode == PcParms::kChooseNone) {
        std::fill_n(out, fWidth, 0);
        return;
    }
    for (SInt32 x = 0; x < fWidth; ++x)
        out[x] = TestColour(values[x]);
}

// The place kernel.

SInt32 PixelChooser::LineDy(long line) const {
    SInt64 dy = std::llabs(SInt64(line) * 256 - fCenterV24);
    if (fFieldRendering)
        dy *= 2;
    return SInt32(float(dy) / fPixelAspect);
}

SInt32 PixelChooser::Stretch(SInt32 v) const {
    if (v > -(1 << 19) && v < (1 << 19))
        return SInt32((SInt64(fStretchFixed >> 4) * v) >> 12);
    return SInt32(double(fStretchFixed) * (double(v) / 65536.0));
}

void PixelChooser::MakeLineBlends(long line) {
    if (!fMapMade && !fMapBuilding)
        MakePixelChooserMap(false, nullptr);
    SInt32* out = fLineBlends.data();
    if (fMapMade && fMap) {
        if (line >= 0 && line < fHeight)
            std::copy_n(fMap->MapLineStart(SInt32(line)), fWidth, out);
        return;
    }
    switch (fMode) {
    case PcParms::kOval:
        OvalLine(line, out);
        break;
    case PcParms::kRectangle:
        RectangleLine(line, out);
        break;
    case PcParms::kEdgeDistance:
        EdgeLine(line, out);
        break;
    case PcParms::kClockWipe:
        ClockWipeLine(line, out);
        break;
    case PcParms::kLinearGradient:
        GradientLine(line, out);
        break;
    case PcParms::kLineDistance:
        LineDistanceLine(line, out);
        break;
    case PcParms::kSpline:
        SplineLine(line, out);
        break;
    default:
        break;
    }
}

void PixelChooser::OvalLine(long line, SInt32* out) const {
    SInt32 dy = LineDy(line);
    if (fStretchesVertical)
        dy = Stretch(dy);
    const SInt64 dy2 = SInt64(dy >> 4) * (dy >> 4);
    const bool outside = fCompareKind == kGreater || fCompareKind == kOutOfRange;
    const SInt32 beyond = outside ? kFullyChosen : 0;
    SInt64 xr;
    if (outside) {
        if (dy > fHighOuter24) {
            std::fill_n(out, fWidth, kFullyChosen);
            return;
        }
        xr = SInt64(pcmath::ISqrt(UInt64(std::max<SInt64>(fOuterSquared - dy2, 0)))) * 16;
    } else {
        if (dy > fHigh24) {
            std::fill_n(out, fWidth, 0);
            return;
        }
        xr = SInt64(pcmath::ISqrt(UInt64(std::max<SInt64>(fHighSquared - dy2, 0)))) * 16;
    }
    SInt64 lo = -xr, hi = xr;
    if (fStretchesHorizontal) {
        lo = SInt64(double(-xr) / fStretchFactor);
        hi = SInt64(double(xr) / fStretchFactor);
    }
    for (SInt32 x = 0; x < fWidth; ++x) {
        const SInt64 x24 = SInt64(x) * 256 - fCenterH24;
        if (x24 < lo || x24 > hi) {
            out[x] = beyond;
            continue;
        }
        SInt32 xs = SInt32(x24);
        if (fStretchesHorizontal)
            xs = Stretch(xs);
        const SInt64 xq = xs >> 4;
        const SInt64 r = SInt64(pcmath::ISqrt(UInt64(xq * xq + dy2))) * 16;
        out[x] = pcmath::Test(fCompareKind, r, PlaceThresholds());
    }
}

SInt32 PixelChooser::ScaleInsideRect(SInt32 u, SInt32 dy) const {
    if (u > fHigh24 || dy > fHigh24)
        return 0;
    const Range r = PlaceThresholds();
    if (u < fLow24)
        return dy < fLow24 ? 0 : pcmath::InRange(dy, r);
    if (dy < fLow24)
        return pcmath::InRange(u, r);
    return pcmath::InRange(std::max(u, dy), r);
}

SInt32 PixelChooser::ScaleOutsideRect(SInt32 u, SInt32 dy) const {
    const SInt32 low = fLow24, high = fHigh24, lowOuter = fLowOuter24, highOuter = fHighOuter24;
    auto above = [&](SInt32 v) { return pcmath::Ramp(v - high, highOuter - high); };
    auto below = [&](SInt32 v) { return pcmath::Ramp(low - v, low - lowOuter); };
    auto oneAxis = [&](SInt32 v) {
        if (v >= low && v <= high)
            return 0;
        if (v < fCenter24)
            return v > low ? 0 : below(v);
        return above(v);
    };
    if (u >= highOuter || dy >= highOuter)
        return kFullyChosen;
    const bool uIn = u <= lowOuter, vIn = dy <= lowOuter;
    if (uIn && vIn)
        return kFullyChosen;
    if (uIn)
        return oneAxis(dy);
    if (vIn)
        return oneAxis(u);
    if (dy >= low && dy <= high)
        return u < high ? 0 : above(u);
    if (u >= low && u <= high)
        return dy > high ? above(dy) : 0;
    const SInt32 gu = u > high ? above(u) : below(u);
    const SInt32 gv = dy > high ? above(dy) : below(dy);
    if (u < low && dy > high)
        return gv;
    if (dy < low && u > high)
        return gu;
    if (u > high)
        return std::max(gu, gv);
    return SInt32((SInt64(gu) * gv) / 1024);
}

void PixelChooser::RectangleLine(long line, SInt32* out) const {
    const SInt32 dy = LineDy(line);
    auto dxAt = [&](SInt32 x) { return SInt32(std::llabs(SInt64(x) * 256 - fCenterH24)); };
    switch (fCompareKind) {
    case kGreater:
        if (dy > fHalfVOuter24) {
            std::fill_n(out, fWidth, kFullyChosen);
            return;
        }
        for (SInt32 x = 0; x < fWidth; ++x) {
            const SInt32 dx = dxAt(x);
            out[x] = dx > fHalfHOuter24 ? kFullyChosen
                                        : std::max(pcmath::Greater(dy, fHalfV24, fHalfVOuter24),
                                                   pcmath::Greater(dx, fHalfH24, fHalfHOuter24));
        }
        return;
    case kLessThan:
        if (dy > fHalfV24) {
            std::fill_n(out, fWidth, 0);
            return;
        }
        for (SInt32 x = 0; x < fWidth; ++x) {
            const SInt32 dx = dxAt(x);
            out[x] = dx > fHalfH24 ? 0
                                   : std::min(pcmath::LessThan(dy, fHalfV24, fHalfVInner24),
                                              pcmath::LessThan(dx, fHalfH24, fHalfHInner24));
        }
        return;
    case kInRange:
        if (dy > fHigh24) {
            std::fill_n(out, fWidth, 0);
            return;
        }
        for (SInt32 x = 0; x < fWidth; ++x) {
            const SInt32 u = fStretchesHorizontal ? Stretch(dxAt(x)) : dxAt(x);
            out[x] = ScaleInsideRect(u, dy);
        }
        return;
    default:
        if (dy > fHighOuter24) {
            std::fill_n(out, fWidth, kFullyChosen);
            return;
        }
        for (SInt32 x = 0; x < fWidth; ++x) {
            const SInt32 u = fStretchesHorizontal ? Stretch(dxAt(x)) : dxAt(x);
            out[x] = ScaleOutsideRect(u, dy);
        }
        return;
    }
}

void PixelChooser::EdgeLine(long line, SInt32* out) const {
    const SInt64 nearest = std::min<SInt64>(line, fHeight - line);
    const SInt32 dv = SInt32(float(nearest * (fFieldRendering ? 512 : 256)) / fPixelAspect);
    for (SInt32 x = 0; x < fWidth; ++x) {
        const SInt32 dh = std::min(x, fWidth - x) * 256;
        out[x] = TestPlace(dh < dv ? dh : dv);
    }
}

void PixelChooser::GradientLine(long line, SInt32* out) const {
    const float v = (float(line) + 0.5f) * (fFieldRendering ? 2.0f : 1.0f);
    for (SInt32 x = 0; x < fWidth; ++x) {
        Vector2 p;
        p.y = v;
        p.x = fPixelCenters[size_t(x)];
        const SInt32 t = RampLinePosition(*fRampLine, p);
        out[x] = fInvert ? kFullyChosen - t : t;
    }
}

void PixelChooser::LineDistanceLine(long line, SInt32* out) const {
    const float v = (float(line) + 0.5f) * (fFieldRendering ? 2.0f : 1.0f);
    for (SInt32 x = 0; x < fWidth; ++x) {
        Vector2 p;
        p.y = v;
        p.x = fPixelCenters[size_t(x)];
        out[x] = TestPlace(SInt32(RampLineDistance(*fRampLine, p) * 256));
    }
}

void PixelChooser::SplineLine(long line, SInt32* out) {
#if ZKT_CHOOSER_HAS_SPLINE
    if (!fSpline)
        return;
    std::vector<long> values(size_t(fWidth) + 1);
    fSpline->RenderLine(fFieldRendering ? line * 2 : line, fWidth, values.data(), fParms);
    for (SInt32 x = 0; x < fWidth; ++x)
        out[x] = SInt32(values[size_t(x)]);
#else
    (void)line;
    (void)out;
#endif
}

// Single-value tests.

void PixelChooser::ScaleGreaterFixed24(SInt32* out, SInt32 v) const {
    *out = pcmath::Greater(v, fHigh24, fHighOuter24);
}
void PixelChooser::ScaleLessthanFixed24(SInt32* out, SInt32 v) const {
    *out = pcmath::LessThan(v, fHigh24, fHighInner24);
}
void PixelChooser::ScaleGreaterFixed24H(SInt32* out, SInt32 v) const {
    *out = pcmath::Greater(v, fHalfH24, fHalfHOuter24);
}
void PixelChooser::ScaleGreaterFixed24V(SInt32* out, SInt32 v) const {
    *out = pcmath::Greater(v, fHalfV24, fHalfVOuter24);
}
void PixelChooser::ScaleLessthanFixed24H(SInt32* out, SInt32 v) const {
    *out = pcmath::LessThan(v, fHalfH24, fHalfHInner24);
}
void PixelChooser::ScaleLessthanFixed24V(SInt32* out, SInt32 v) const {
    *out = pcmath::LessThan(v, fHalfV24, fHalfVInner24);
}

SInt32 PixelChooser::ScaleinRangeFixed24(SInt32 v) const {
    return pcmath::InRange(v, PlaceThresholds());
}
SInt32 PixelChooser::ScaleoutofRangeFixed24(SInt32 v) const {
    return pcmath::OutOfRange(v, PlaceThresholds());
}

void PixelChooser::ScaleGreaterPixToNormalize(SInt32* out, SInt32 channel) const {
    *out = pcmath::Test(kGreater, ChannelToScale(channel), ColourThresholds());
}
void PixelChooser::ScaleLessThanPixToNormalize(SInt32* out, SInt32 channel) const {
    *out = pcmath::Test(kLessThan, ChannelToScale(channel), ColourThresholds());
}
void PixelChooser::ScaleInRangePixToNormalize(SInt32* out, SInt32 channel) const {
    *out = pcmath::Test(kInRange, ChannelToScale(channel), ColourThresholds());
}
void PixelChooser::ScaleOutOfRangePixToNormalize(SInt32* out, SInt32 channel) const {
    *out = pcmath::Test(kOutOfRange, ChannelToScale(channel), ColourThresholds());
}

void PixelChooser::ScaleGreater(SInt32* out, SInt32 v) const {
    *out = pcmath::Test(kGreater, v, ColourThresholds());
}
void PixelChooser::ScaleLessthan(SInt32* out, SInt32 v) const {
    *out = pcmath::Test(kLessThan, v, ColourThresholds());
}
void PixelChooser::ScaleinRange(SInt32* out, SInt32 v) const {
    *out = pcmath::Test(kInRange, v, ColourThresholds());
}
void PixelChooser::ScaleoutofRange(SInt32* out, SInt32 v) const {
    *out = pcmath::Test(kOutOfRange, v, ColourThresholds());
}

void PixelChooser::ScaleGreater(SInt32* out, float v) const {
    *out = pcmath::TestF(kGreater, v, PlaceThresholds());
}
void PixelChooser::ScaleLessthan(SInt32* out, float v) const {
    *out = pcmath::TestF(kLessThan, v, PlaceThresholds());
}
void PixelChooser::ScaleinRange(SInt32* out, float v) const {
    *out = pcmath::TestF(kInRange, v, PlaceThresholds());
}
void PixelChooser::ScaleoutofRange(SInt32* out, float v) const {
    *out = pcmath::TestF(kOutOfRange, v, PlaceThresholds());
}

void PixelChooser::ScaleinRangeHueAngle(SInt32* out, SInt32 degrees) const {
    const SInt32 a = IntoCircle(degrees - fLowI);
    const SInt32 w = fWidthI, c = fCenterOffsetI, i = fHighInnerOffsetI, s = fSoftI;
    if (a > w)
        *out = 0;
    else if (a < s || a > i)
        *out = a < c ? pcmath::Ramp(a, s) : pcmath::Ramp(w - a, w - i);
    else
        *out = kFullyChosen;
}

void PixelChooser::ScaleoutofRangeHueAngle(SInt32* out, SInt32 degrees) const {
    const SInt32 a = IntoCircle(degrees - fLowI);
    const SInt32 w = fWidthI, s = fSoftI;
    if (a <= w)
        *out = 0;
    else if (a < w + s || a > 360 - s)
        *out = a < ((w + 360) >> 1) ? pcmath::Ramp(a - w, s) : pcmath::Ramp(360 - a, s);
    else
        *out = kFullyChosen;
}

void PixelChooser::TestinRangeAngle(unsigned char* out, SInt32 degrees) const {
    *out = IntoCircle(degrees - fLowI) <= fWidthI ? 1 : 0;
}

void PixelChooser::TestoutofRangeAngle(unsigned char* out, SInt32 degrees) const {
    *out = IntoCircle(degrees - fLowI) > fWidthI ? 1 : 0;
}

ZKT_END_NAMESPACE
