// The blends of one line: the soft-range tests, the colour kernel and the
// place kernels (the clock wipe has its own file).
#include "PixelChooser.h"
#include "foundation/FloatToInt.h"

#include "AESplineRenderer.h"
#include "PixelChooserHue.h"
#include "PixelChooserMath.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Turns one line of an image into blend values, where 0 leaves a pixel out and 1024 chooses it
// fully, with ramps at soft edges. Colour modes reduce a pixel to one number and place modes use
// its distance or position; most of these numbers then go through pcmath's range tests with the
// colour or the place thresholds, while gradient and spline lines are used without one.
// ComputeLineBlends is the central path: it takes the line from a finished map if there is one,
// and otherwise from the place or colour kernels. Its result lands in the shared buffer
// fLineBlends, which the scaling methods read, so a line must be computed before ScaleArray is
// used. The kernels that take an out pointer and are const leave that buffer alone unless it is
// passed to them.
ZKT_BEGIN_NAMESPACE

namespace {

using pcmath::Range;

// A channel on the colour scale, 16 to an 8-bit level; the 16-bit build
// shifts right by 3. Full (0x8000) would come to 4096, past 8-bit white's
// 4080, so the scale stops there.
inline SInt32 ChannelToScale(SInt32 v) {
#if ZKT_IS_16BIT
    return std::min<SInt32>(v >> 3, 4080);
#else
    return v * 16;
#endif
}

// An RGB difference on the same scale.
inline SInt32 DifferenceToScale(SInt32 v) {
#if ZKT_IS_16BIT
    // There is no stop at 4080 here, because a summed difference may pass white: in 8 bits, black
    // against white gives 255 + 255 + 85 = 595, or 9520 on this scale.
    return v >> 3;
#else
    return v * 16;
#endif
}

// a brought into 0..359.
inline SInt32 IntoCircle(SInt32 a) {
    // The remainder keeps the sign of a, so -30 stays -30 and needs the added 360 to become 330.
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// Takes the shorter way round the circle, so the result is 0..180: hues 350 and 10 differ by 340,
// which becomes 20.
double HueDistance(float hue, float refHue) {
    double dh = std::fmod(std::fabs(double(hue) - double(refHue)), 360.0);
    if (dh >= 180)
        dh = 360 - dh;
    return dh;
}

// Only the blue difference is divided by 3.
inline SInt32 RgbDistance(const EnginePixel& p, const EnginePixel& ref) {
    return std::abs(SInt32(p.red) - SInt32(ref.red)) +
           std::abs(SInt32(p.green) - SInt32(ref.green)) +
           std::abs(SInt32(p.blue) - SInt32(ref.blue)) / 3;
}

// The reference colour in the units HueSatLight returns, so that it can be subtracted from a
// pixel's values directly: hue in degrees, light on the channel's own scale.
struct Reference {
    float hue, sat, light;
};

// The hue (17), chroma (16) or HSL (15) distance, 0..1024.
inline SInt32 HslDistance(long mode, const EnginePixel& p, const Reference& ref) {
    float hue, sat, light;
    pcmath::HueSatLight(p, hue, sat, light);
    const double dh = HueDistance(hue, ref.hue);
    const double ds = std::fabs(double(sat) - double(ref.sat));
    // A hue distance of 180 degrees is the largest possible and maps to 1024; 90 degrees gives
    // 512.
    if (mode == PcParms::kHueDiff)
        return SInt32(dh * 1024 / 180);
    // Hue and saturation supply up to 512 each: opposite hues with a saturation difference of 1
    // give 512 + 512 = 1024.
    if (mode == PcParms::kChromaDiff)
        return SInt32(dh * 1024 / 360 + ds * 1024 / 2);
#if ZKT_IS_16BIT
    // Light runs to full channel value, not to 1, so its weight depends on the build; it brings a
    // full difference to 1024 like the other two terms.
    constexpr double kLightWeight = 1024.0 / 32768.0;
#else
    constexpr double kLightWeight = 1024.0 / 255.0;
#endif
    // Three terms of up to 1024 each are averaged, which keeps the sum within 1024.
    return SInt32((1024 * ds + (1024.0 / 180.0) * dh +
                   kLightWeight * std::fabs(double(light) - double(ref.light))) /
                  3);
}

// The hue test on whole degrees 0..359: a range from low over width degrees,
// its centre and inner edge as offsets from low.
inline SInt32 HueAngleTest(const PixelChooser::HueRange& h, bool outside, SInt32 degrees) {
    // Measuring from low removes the wrap at 360: with low 350 and width 20, hue 5 becomes offset
    // 15 and is inside.
    const SInt32 a = IntoCircle(degrees - h.low);
    const SInt32 w = h.width, s = h.soft;
    if (outside) {
        if (a <= w)
            return 0;
        // The soft edges lie outside the range here, one after its end and one before its start.
        // With width 60 and soft 10, offsets 65 and 355 both give Ramp(5, 10); the middle of the
        // gap, 210, decides which edge applies. With soft 0 neither condition holds, so Ramp never
        // gets a zero width.
        if (a < w + s || a > 360 - s)
            return a < ((w + 360) >> 1) ? pcmath::Ramp(a - w, s) : pcmath::Ramp(360 - a, s);
        return 1024;
    }
    if (a > w)
        return 0;
    // The soft edges lie inside the range here. The centre picks the edge, and the falling ramp
    // uses w - inner as its width instead of s, so the inner edge must agree with the range.
    if (a < s || a > h.inner)
        return a < h.center ? pcmath::Ramp(a, s) : pcmath::Ramp(w - a, w - h.inner);
    return 1024;
}

} // namespace

// The soft-range tests.

pcmath::Range PixelChooser::ColourThresholds() const {
    // Thresholds on the colour scale; the values fill Range by position, so their order must match
    // its members.
    return Range{fLowI, fHighI, fCenterI, fLowInnerI, fHighInnerI, fLowOuterI, fHighOuterI};
}

// The same set for distances, in pixels times 256.
pcmath::Range PixelChooser::PlaceThresholds() const {
    return Range{fLow24, fHigh24, fCenter24, fLowInner24, fHighInner24, fLowOuter24, fHighOuter24};
}

// Expects v on the scale of the current mode, already converted; raw channel values must go
// through ChannelToScale first.
SInt32 PixelChooser::TestColour(SInt32 v) const {
    return pcmath::Test(fCompareKind, v, ColourThresholds());
}

// The centre and inner edge are passed as offsets from low, since HueAngleTest compares them with
// offsets, not with hues.
PixelChooser::HueRange PixelChooser::Hues() const {
    return HueRange{fLowI, fWidthI, fCenterOffsetI, fHighInnerOffsetI, fSoftI};
}

// Fills the table that the kHue line reads, one blend per whole degree. It must run again after a
// change to the hue range, softness or compare kind, because the line loop looks at none of them.
// A table without entries stays empty. Kinds other than kOutOfRange are treated as in range.
void PixelChooser::MakeHueBlends() {
    const HueRange h = Hues();
    for (SInt32 d = 0; d < SInt32(fHueBlends.size()); ++d)
        fHueBlends[size_t(d)] = HueAngleTest(h, fCompareKind == kOutOfRange, d);
}

// Colour distances.

SInt32 PixelChooser::RGBdiff(const EnginePixel* p) const {
    // Returns raw channel units, while the kRGBDiff line puts the same distance through
    // DifferenceToScale before testing it; a caller must do likewise to compare with the colour
    // thresholds.
    return RgbDistance(*p, fColor);
}

// Shares HslDistance with the line kernel, so a single pixel and a whole line agree; the result is
// a distance and has not been tested against the thresholds.
SInt32 PixelChooser::HueDiff(const EnginePixel* p) const {
    return HslDistance(PcParms::kHueDiff, *p, Reference{fRefHue, fRefSat, fRefLight});
}

SInt32 PixelChooser::ChromaDiff(const EnginePixel* p) const {
    return HslDistance(PcParms::kChromaDiff, *p, Reference{fRefHue, fRefSat, fRefLight});
}

SInt32 PixelChooser::HSLdiff(const EnginePixel* p) const {
    return HslDistance(PcParms::kHSLDiff, *p, Reference{fRefHue, fRefSat, fRefLight});
}

// The colour kernel: one value per pixel, then the kind's test. The loops
// are written out per mode and kind so that nothing is called per pixel.

namespace {

// The weights add up to 256, so the shift by 8 keeps white at full value: in 8 bits, 255 * 256 >>
// 8 is 255, then 4080 on the scale.
inline SInt32 Luma(const EnginePixel& p) {
    return ChannelToScale((77 * SInt32(p.red) + 150 * SInt32(p.green) + 29 * SInt32(p.blue)) >> 8);
}

// The sum of the largest and smallest channel is twice the lightness. This scale ends at 1020, not
// at the 4080 of the channels: 8-bit white gives 510 * 2.
inline SInt32 Lightness(const EnginePixel& p) {
    const SInt32 sum = std::max({SInt32(p.red), SInt32(p.green), SInt32(p.blue)}) +
                       std::min({SInt32(p.red), SInt32(p.green), SInt32(p.blue)});
#if ZKT_IS_16BIT
    // Stops at 1020, where two 8-bit 255s land.
    return std::min<SInt32>(sum >> 6, 1020);
#else
    return sum * 2;
#endif
}

// The kind is chosen once, outside the loops. The two one-sided kinds both hinge on high: kGreater
// softens from high out to highOuter, kLessThan between highInner and high. A kind not named here
// is tested as out of range.
template <class Value>
void TestLine(unsigned char kind, const Range& r, const EnginePixel* row, SInt32* out, SInt32 width,
              Value value) {
    switch (kind) {
    case PixelChooser::kGreater:
        for (SInt32 x = 0; x < width; ++x)
            out[x] = pcmath::Greater(value(row[x]), r.high, r.highOuter);
        break;
    case PixelChooser::kLessThan:
        for (SInt32 x = 0; x < width; ++x)
            out[x] = pcmath::LessThan(value(row[x]), r.high, r.highInner);
        break;
    case PixelChooser::kInRange:
        for (SInt32 x = 0; x < width; ++x)
            out[x] = pcmath::InRange(value(row[x]), r);
        break;
    default:
        for (SInt32 x = 0; x < width; ++x)
            out[x] = pcmath::OutOfRange(value(row[x]), r);
        break;
    }
}

} // namespace

// Writes into the shared buffer; MakeColourLineBlends itself can write to a caller's buffer
// without changing the chooser.
void PixelChooser::MakeLineBlends(const EnginePixel* row) {
    MakeColourLineBlends(row, fLineBlends.data());
}

// Tells whether MakeColourLineBlends computes a real line for the mode. Hue counts only once its
// table has full size, the same condition under which the hue case writes anything.
bool PixelChooser::HasColourKernel() const {
    switch (fMode) {
    case PcParms::kLuma:
    case PcParms::kRed:
    case PcParms::kGreen:
    case PcParms::kBlue:
    case PcParms::kAlpha:
    case PcParms::kSaturation:
    case PcParms::kLightness:
    case PcParms::kRGBDiff:
    case PcParms::kHSLDiff:
    case PcParms::kChromaDiff:
    case PcParms::kHueDiff:
        return true;
    case PcParms::kHue:
        return fHueBlends.size() == size_t(pchue::kDegrees);
    default:
        return false;
    }
}

// Needs fWidth readable pixels and room for fWidth blends. kChooseNone writes zeros although
// HasColourKernel says false for it; other modes without a kernel leave out as it was.
void PixelChooser::MakeColourLineBlends(const EnginePixel* row, SInt32* out) const {
    if (fMode == PcParms::kChooseNone) {
        std::fill_n(out, fWidth, 0);
        return;
    }
    const Range r = ColourThresholds();
    const unsigned char k = fCompareKind;
    const SInt32 w = fWidth;
    const EnginePixel ref = fColor;
    switch (fMode) {
    case PcParms::kLuma:
        TestLine(k, r, row, out, w, Luma);
        break;
    case PcParms::kRed:
        TestLine(k, r, row, out, w, [](const EnginePixel& p) { return ChannelToScale(p.red); });
        break;
    case PcParms::kGreen:
        TestLine(k, r, row, out, w, [](const EnginePixel& p) { return ChannelToScale(p.green); });
        break;
    case PcParms::kBlue:
        TestLine(k, r, row, out, w, [](const EnginePixel& p) { return ChannelToScale(p.blue); });
        break;
    case PcParms::kAlpha:
        TestLine(k, r, row, out, w, [](const EnginePixel& p) { return ChannelToScale(p.alpha); });
        break;
    case PcParms::kSaturation:
        TestLine(k, r, row, out, w, [](const EnginePixel& p) {
            float hue, sat, light;
            pcmath::HueSatLight(p, hue, sat, light);
            // Saturation is scaled by 1024, not 4080, so its thresholds must be on that scale too:
            // 0.5 becomes 512.
            return SInt32(sat * 1024);
        });
        break;
    case PcParms::kLightness:
        TestLine(k, r, row, out, w, Lightness);
        break;
    case PcParms::kRGBDiff:
        TestLine(k, r, row, out, w,
                 [&ref](const EnginePixel& p) { return DifferenceToScale(RgbDistance(p, ref)); });
        break;
    case PcParms::kHue:
        // The test depends on the whole degrees alone: one table a chooser.
        if (fHueBlends.size() == size_t(pchue::kDegrees))
            pchue::PickedHueBlends()(row, w, fHueBlends.data(), out);
        break;
    case PcParms::kHSLDiff:
    case PcParms::kChromaDiff:
    case PcParms::kHueDiff: {
        const Reference refHsl{fRefHue, fRefSat, fRefLight};
        const long mode = fMode;
        TestLine(k, r, row, out, w,
                 [&refHsl, mode](const EnginePixel& p) { return HslDistance(mode, p, refHsl); });
        break;
    }
    default:
        break; // no colour test: the line is left
    }
}

// Line computation.

void PixelChooser::ComputeLineBlends(long line) {
    // The map has to exist before the line can be copied from it. The fMapBuilding check keeps a
    // call made during the build from starting another one.
    if (fNeedsProcessMap && !fMapMade && !fMapBuilding)
        MakePixelChooserMap(false, nullptr);
    // A line outside the image leaves fLineBlends with its earlier contents, so a caller must not
    // take them for this line.
    if (line < 0 || line >= fHeight)
        return;
    // A finished map takes precedence over the mode, even over kChooseNone.
    if (fMapMade && fMap) {
        std::copy_n(fMap->MapLineStart(SInt32(line)), fWidth, fLineBlends.data());
        return;
    }
    if (fMode == PcParms::kChooseNone) {
        std::fill_n(fLineBlends.data(), fWidth, 0);
        return;
    }
    // Place modes need no source pixels; the colour path below reads fSource and so needs it set.
    if (fChooseByLoc) {
        MakeLineBlends(line);
        return;
    }
    MakeLineBlends(fSource->LineStart(SInt32(line)));
}

// Copies the line to the caller's buffer. With extend, out must hold fWidth + 1 values, and the
// last blend is repeated in the extra place.
void PixelChooser::MakeLineBlends(long line, SInt32* out, bool extend) {
    // Without this return, extend would read out[-1] for an empty line.
    if (fWidth == 0)
        return;
    // The shortcut neither builds a map nor touches fLineBlends, but it must give way to a
    // finished map, which may hold other values.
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

// Uses whatever blends the last computation left. The product is taken in 64 bits to avoid
// overflow, and the shift by 10 divides by 1024: 300 at blend 512 becomes 150, and at 1024 it is
// unchanged.
void PixelChooser::ScaleArray(SInt32* values) const {
    for (SInt32 x = 0; x < fWidth; ++x)
        values[x] = SInt32((SInt64(values[x]) * fLineBlends[size_t(x)]) >> 10);
}

void PixelChooser::ScaleArrayByLineBlends(long line, SInt32* values, bool) {
    ComputeLineBlends(line);
    ScaleArray(values);
}

// The blends copied out are the very ones applied to values, as ScaleArray does not change the
// buffer.
void PixelChooser::MakeAndScaleArrayByLineBlends(long line, SInt32* blendsOut, SInt32* values,
                                                 bool) {
    ComputeLineBlends(line);
    ScaleArray(values);
    std::copy_n(fLineBlends.data(), fWidth, blendsOut);
}

// Tests values the caller has prepared, which must already be on the colour thresholds' scale;
// neither the source nor fLineBlends is used.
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

namespace {

// A distance times a 16.16 stretch, as the squares of the ovals need it.
inline SInt32 Stretch(SInt32 fixed, SInt32 v) {
    // The shifts by 4 and 12 together remove the 16 fraction bits: a factor of 1.5 is 0x18000, and
    // 1000 becomes 6144 * 1000 >> 12 = 1500. Distances of 2048 pixels or more go through double.
    if (v > -(1 << 19) && v < (1 << 19))
        return SInt32((SInt64(fixed >> 4) * v) >> 12);
    return SInt32(double(fixed) * (double(v) / 65536.0));
}

} // namespace

// The place counterpart of the colour row. It asks for the map even when fNeedsProcessMap is not
// consulted; while a map is being built, the line comes straight from the kernels.
void PixelChooser::MakeLineBlends(long line) {
    if (!fMapMade && !fMapBuilding)
        MakePixelChooserMap(false, nullptr);
    SInt32* out = fLineBlends.data();
    if (fMapMade && fMap) {
        if (line >= 0 && line < fHeight)
            std::copy_n(fMap->MapLineStart(SInt32(line)), fWidth, out);
        return;
    }
    if (HasPlaceKernel())
        MakePlaceLine(line, out);
    else if (fMode == PcParms::kClockWipe)
        ClockWipeLine(line, out);
    else if (fMode == PcParms::kSpline)
        SplineLine(line, out);
}

// Clock wipe and spline are absent because MakeLineBlends dispatches them itself; a new place
// kernel must be added both here and in MakePlaceLine.
bool PixelChooser::HasPlaceKernel() const {
    switch (fMode) {
    case PcParms::kOval:
    case PcParms::kRectangle:
    case PcParms::kEdgeDistance:
    case PcParms::kLinearGradient:
    case PcParms::kLineDistance:
        return true;
    default:
        return false;
    }
}

void PixelChooser::MakePlaceLine(long line, SInt32* out) const {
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
    case PcParms::kLinearGradient:
        GradientLine(line, out);
        break;
    case PcParms::kLineDistance:
        LineDistanceLine(line, out);
        break;
    default:
        break;
    }
}

// Finds the horizontal span in which the blend can vary, then takes a square root per pixel inside
// that span alone. Beyond it the blend is constant: full for the outward kinds, 0 for the inward
// ones.
void PixelChooser::OvalLine(long line, SInt32* out) const {
    SInt32 dy = LineDy(line);
    if (fStretchesVertical)
        dy = Stretch(fStretchFixed, dy);
    // Dropping 4 bits puts the squares in sixteenths of a pixel, the units fHighSquared and
    // fOuterSquared must share; the roots are multiplied by 16 to return to pixels times 256.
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
        // Half the chord of the oval at this height. With a radius of 1600 sixteenths and dy of
        // 960, the root is 1280, times 16 is 20480, or 80 pixels. The max keeps a negative
        // difference from becoming a huge unsigned number.
        xr = SInt64(pcmath::ISqrt(UInt64(std::max<SInt64>(fHighSquared - dy2, 0)))) * 16;
    }
    SInt64 lo = -xr, hi = xr;
    // The radius is in stretched units while x24 is not, so the span is divided by the factor;
    // pixels inside it are stretched one by one below.
    if (fStretchesHorizontal) {
        lo = SInt64(double(-xr) / fStretchFactor);
        hi = SInt64(double(xr) / fStretchFactor);
    }
    const Range rg = PlaceThresholds();
    const unsigned char kind = fCompareKind;
    for (SInt32 x = 0; x < fWidth; ++x) {
        const SInt64 x24 = SInt64(x) * 256 - fCenterH24;
        if (x24 < lo || x24 > hi) {
            out[x] = beyond;
            continue;
        }
        SInt32 xs = SInt32(x24);
        if (fStretchesHorizontal)
            xs = Stretch(fStretchFixed, xs);
        const SInt64 xq = xs >> 4;
        const SInt64 r = SInt64(pcmath::ISqrt(UInt64(xq * xq + dy2))) * 16;
        out[x] = pcmath::Test(kind, r, rg);
    }
}

// u and dy are distances from the centre, and the range is a frame between two rectangles. The
// larger distance decides: with low at 10 pixels, u of 5 and dy of 20 are tested by dy alone, and
// two distances below low lie in the hole and give 0.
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

// The reverse of the frame: full beyond highOuter and in the hole up to lowOuter, 0 on the frame
// itself, ramps between. The thresholds must rise from lowOuter through low and high to highOuter.
// The early returns catch the cases without a soft width, so Ramp is not given a zero width.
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
    // Both distances are now in a soft band, each either below low or above high, so this is a
    // corner.
    const SInt32 gu = u > high ? above(u) : below(u);
    const SInt32 gv = dy > high ? above(dy) : below(dy);
    if (u < low && dy > high)
        return gv;
    if (dy < low && u > high)
        return gu;
    if (u > high)
        return std::max(gu, gv);
    // Both distances are below low, in a corner of the hole. The product makes the blend fade
    // towards either side: two halves give 512 * 512 / 1024 = 256.
    return SInt32((SInt64(gu) * gv) / 1024);
}

void PixelChooser::RectangleLine(long line, SInt32* out) const {
    const SInt32 dy = LineDy(line);
    // Taken in 64 bits before the absolute value, so the subtraction cannot overflow 32 bits.
    auto dxAt = [&](SInt32 x) { return SInt32(std::llabs(SInt64(x) * 256 - fCenterH24)); };
    switch (fCompareKind) {
    // The one-sided kinds have separate half widths and half heights. Being outside on one axis is
    // enough here, hence the max; kLessThan needs both axes inside, hence the min.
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
            // One set of thresholds serves both axes in the frame kinds, so the horizontal
            // distance is stretched to the vertical scale first.
            const SInt32 u = fStretchesHorizontal ? Stretch(fStretchFixed, dxAt(x)) : dxAt(x);
            out[x] = ScaleInsideRect(u, dy);
        }
        return;
    default:
        if (dy > fHighOuter24) {
            std::fill_n(out, fWidth, kFullyChosen);
            return;
        }
        for (SInt32 x = 0; x < fWidth; ++x) {
            const SInt32 u = fStretchesHorizontal ? Stretch(fStretchFixed, dxAt(x)) : dxAt(x);
            out[x] = ScaleOutsideRect(u, dy);
        }
        return;
    }
}

void PixelChooser::EdgeLine(long line, SInt32* out) const {
    const SInt64 nearest = std::min<SInt64>(line, fHeight - line);
    const SInt32 dv = SInt32(float(nearest * (fFieldRendering ? 512 : 256)) / fPixelAspect);
    const Range r = PlaceThresholds();
    for (SInt32 x = 0; x < fWidth; ++x) {
        const SInt32 dh = std::min(x, fWidth - x) * 256;
        out[x] = pcmath::Test(fCompareKind, dh < dv ? dh : dv, r);
    }
}

// The position along the ramp line is itself the blend, so neither the thresholds nor the compare
// kind plays a part; fInvert swaps the ends. fRampLine must be set.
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
    const Range r = PlaceThresholds();
    const float v = (float(line) + 0.5f) * (fFieldRendering ? 2.0f : 1.0f);
    for (SInt32 x = 0; x < fWidth; ++x) {
        Vector2 p;
        p.y = v;
        p.x = fPixelCenters[size_t(x)];
        // The distance comes in pixels and is multiplied by 256 to match the place thresholds.
        out[x] =
            pcmath::Test(fCompareKind, TruncToSInt32(RampLineDistance(*fRampLine, p) * 256), r);
    }
}

// Without a spline the line is left as it was. The renderer fills longs, so a temporary buffer is
// needed before the values are narrowed, and it receives frame line numbers, twice the field line.
void PixelChooser::SplineLine(long line, SInt32* out) {
    if (!fSpline)
        return;
    std::vector<long> values(size_t(fWidth) + 1);
    fSpline->RenderLine(fFieldRendering ? line * 2 : line, fWidth, values.data(), fParms);
    for (SInt32 x = 0; x < fWidth; ++x)
        out[x] = SInt32(values[size_t(x)]);
}

// Single-value tests.

void PixelChooser::ScaleGreaterFixed24(SInt32* out, SInt32 v) const {
    *out = pcmath::Greater(v, fHigh24, fHighOuter24);
}
// These single tests use a fixed kind and ignore fCompareKind; v is a distance in pixels times
// 256.
void PixelChooser::ScaleLessthanFixed24(SInt32* out, SInt32 v) const {
    *out = pcmath::LessThan(v, fHigh24, fHighInner24);
}
// The H and V forms test against the half width and half height, as the one-sided kinds of
// RectangleLine do for each axis.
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
// The PixToNormalize forms take a raw channel value and convert it themselves; passing one already
// on the colour scale would scale it twice.
void PixelChooser::ScaleLessThanPixToNormalize(SInt32* out, SInt32 channel) const {
    *out = pcmath::Test(kLessThan, ChannelToScale(channel), ColourThresholds());
}
void PixelChooser::ScaleInRangePixToNormalize(SInt32* out, SInt32 channel) const {
    *out = pcmath::Test(kInRange, ChannelToScale(channel), ColourThresholds());
}
void PixelChooser::ScaleOutOfRangePixToNormalize(SInt32* out, SInt32 channel) const {
    *out = pcmath::Test(kOutOfRange, ChannelToScale(channel), ColourThresholds());
}

// The integer overloads expect v on the colour scale and use the colour thresholds.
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

// The float overloads use the place thresholds, so the argument's type selects the set: an integer
// distance passed without a cast would be tested as a colour.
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

// Computes the blend directly, so it works without the hue table and accepts degrees outside
// 0..359.
void PixelChooser::ScaleinRangeHueAngle(SInt32* out, SInt32 degrees) const {
    *out = HueAngleTest(Hues(), false, degrees);
}

void PixelChooser::ScaleoutofRangeHueAngle(SInt32* out, SInt32 degrees) const {
    *out = HueAngleTest(Hues(), true, degrees);
}

// A hard test giving 0 or 1, with both ends included and no soft edge. With low 350 and width 20,
// hue 5 is at offset 15 and passes.
void PixelChooser::TestinRangeAngle(unsigned char* out, SInt32 degrees) const {
    *out = IntoCircle(degrees - fLowI) <= fWidthI ? 1 : 0;
}

// The exact complement of TestinRangeAngle: for the same hue one of them gives 1 and the other 0.
void PixelChooser::TestoutofRangeAngle(unsigned char* out, SInt32 degrees) const {
    *out = IntoCircle(degrees - fLowI) > fWidthI ? 1 : 0;
}

ZKT_END_NAMESPACE
