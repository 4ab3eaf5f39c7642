/*
 * Works out, one line at a time, how much light and which gel colour each pixel inside a straight
 * band receives. The constructor settles the band's geometry and then builds from it the lit span
 * of each line, the per-column 24.8 distances and the falloff tables, so the geometry has to be
 * final first. MakeLightValues and MakeGelLine combine a line's term with a column's entry into a
 * distance from the centre line and turn that into a level or a gel row.
 */
#include "SweepLight.h"

#include "foundation/CatmullRomSpline.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "render/chooser/PixelChooser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kFull1616 = 0x10000;
constexpr SInt32 kFalloffLast = 1024;
constexpr float kHorizontalSin = 0.0001f;
constexpr double kNoFadeDistance = 100.0;
// Times 256 this is 2^31, the first 24.8 value an SInt32 cannot hold.
constexpr double kMaxFade = 8388608.0; // 2^23 px
#if ZKT_IS_16BIT
constexpr UInt32 kIntensityScale = 128;
#else
constexpr UInt32 kIntensityScale = 1;
#endif

// Rounds down where plain division rounds toward zero: -1 gives -1 and -257 gives -2. The negation
// is done in 64 bits because the lowest SInt32 has no positive counterpart.
SInt32 FloorDiv256(SInt32 v) {
    return v >= 0 ? v / 256 : -((-(int64_t(v)) + 255) / 256);
}

UInt32 ClampLevel(int64_t v) {
    return UInt32(std::clamp<int64_t>(v, 0, INT64_C(0xFFFFFFFF)));
}

} // namespace

LightGelMode ConvertSweepLightGelMode(int choice) {
    if (choice <= 0)
        return kLightGelNone;
    if (choice <= 2)
        return LightGelMode(choice);
    return kLightGelLumaMatte;
}

SweepLight::SweepLight(Host* host, const PixWorld& src, const PixWorld& dst, bool fieldRendering,
                       LightSweepDataBlock sweep, LightApplyDataBlock apply, const PixWorld& gel,
                       FilterQuality gelQuality, PixelChooser** choosers, long chooserCount,
                       PixWorld* lightApplyLayer)
    : SpotLight(host, src, dst, apply, gelQuality, gel, lightApplyLayer, &sweep.edges) {
    fCenterRow = fieldRendering ? 2 * sweep.centerRow : sweep.centerRow;
    fCenterCol = sweep.centerCol;
    fDirectionDegrees = sweep.direction;
    fDirection = sweep.direction * kPi180;
    fHalfWidth = sweep.halfWidth;
    fCenterFraction = sweep.centerFraction;
    fShape = sweep.shape;
    // A null array leaves the count at 0, and the copy below then does nothing.
    if (choosers != nullptr)
        fChooserCount = std::clamp<long>(chooserCount, 0, kMaxChoosers);
    std::copy(choosers, choosers + fChooserCount, fChoosers);

    if (fGelColored)
        SetIndependentEdgeLight(false);
    if (GetIndependentEdgeLight())
        fUseGeneralPath = true;

    fSin = std::sin(fDirection);
    fCos = std::cos(fDirection);
    // A half-width of 10 with fraction 0.9 gives a core of 9, cut to 8. Below a half-width of 2
    // the core is 0 and the zone is the whole half-width.
    fCore = fHalfWidth * fCenterFraction;
    // The falloff zone is kept at least 2 px wide.
    if (fHalfWidth - fCore < 2.0f)
        fCore = std::max(fHalfWidth - 2.0f, 0.0f);
    fCore248 = TruncToSInt32(double(fCore) * 256);
    fHalfWidth248 = TruncToSInt32(double(fHalfWidth) * 256);
    fZone = fHalfWidth - fCore;
    // Taken from the two truncated values, not from fZone, so that a pixel right at the core's
    // edge divides out to exactly one.
    fZone248 = fHalfWidth248 - fCore248;

    Host* h = GetHost();
    // The shift has to come before the spans and tables below, which all measure from this centre.
    if (h != nullptr && h->GetQuality() != 2) {
        fCenterRow -= 0.5f;
        fCenterCol -= 0.5f;
    }

    if (double(sweep.falloffDistance) < kNoFadeDistance) {
        const double s = sweep.falloffDistance;
        // The fade length grows with the frame width: distance 10 gives 1 + 110 = 111 px on a 640
        // px frame and 221 px on 1280.
        const double b = 1 + (double(std::max<SInt32>(dst.Width(), 0)) / 640) * (s + s * s);
        if (b < kMaxFade) {
            // A fade shorter than 1/256 px is taken as 1/256 px: the fade
            // table divides by its length.
            fFadeRadius = std::max<SInt32>(TruncToSInt32(b * 256), 1);
            fHasFade = true;
            const double rows = double(lineCount) * rowStep;
            // The distance behind the centre is linear in row and column, so its largest value
            // lies at a corner of the frame. A negative k means no pixel is behind the centre.
            // Otherwise the table needs entries only up to the shorter of the fade and k: b = 111
            // and k = 40.5 give a count of 42.
            double k = -HUGE_VAL;
            for (double y : {0.0, rows})
                for (double x : {0.0, double(fWidth)}) {
                    const int64_t w =
                        -int64_t(TruncToSInt32(double(float(y) - fCenterRow) * fSin * 256)) -
                        TruncToSInt32(double(float(x) - fCenterCol) * fCos * 256);
                    k = std::max(k, w / 256.0);
                }
            if (k < 0)
                fHasFade = false;
            else
                fFadeCount = long(2.0 + std::min(std::trunc(b), std::trunc(k)));
        }
    }
    fEdgeLightOn = GetEdgeIntensity() > 0;

    ComputeLineSpans();

    const size_t width = size_t(std::max<SInt32>(fWidth, 0));
    fColumnSin.reset(new SInt32[width]);
    fColumnCos.reset(new SInt32[width]);
    for (size_t x = 0; x < width; ++x) {
        const double d = double(float(x) - fCenterCol);
        fColumnSin[x] = TruncToSInt32(d * fSin * 256);
        fColumnCos[x] = TruncToSInt32(d * fCos * 256);
    }
    // Gel px per band px, so that the band's edge meets the gel's edge: half-height 50 over
    // half-width 100 gives 32768.
    fGelScale =
        fHalfWidth > 0 ? TruncToSInt32(double(fGelHalfHeight) / fHalfWidth * 65536 + 0.5) : 0;
    fFalloffLookup.reset(new Fixed24LookupTable);
    fFalloffLookup->lastIndex = kFalloffLast;
    fFalloffLookup->entryCount = kFalloffEntries;
    fFalloffLookup->indexOffset = 0;
    fFalloffLookup->values = fFalloffTable;
    if (fHasFade) {
        fFadeTable.reset(new SInt32[size_t(fFadeCount) + 2]());
        fFadeLookup.reset(new Fixed24LookupTable);
        fFadeLookup->lastIndex = SInt32(fFadeCount);
        fFadeLookup->entryCount = SInt32(fFadeCount + 2);
        fFadeLookup->ownsValues = true;
        fFadeLookup->indexOffset = 0;
        fFadeLookup->values = fFadeTable.get();
    }
    ComputeFalloffTables();
}

SweepLight::~SweepLight() {
    CleanUp();
}

void SweepLight::CleanUp() {
    fColumnSin.reset();
    fColumnCos.reset();
    fFalloffLookup.reset();
    fFadeLookup.reset();
    fFadeTable.reset();
    SpotLight::CleanUp();
}

// The centre line crosses a row where dy * cos equals dx * sin, and the band reaches half-width /
// |sin| to either side. With sin 0.5, half-width 9 and a crossing at column 100 the span is 80 to
// 120, right end exclusive; MakeLightValues zeroes the extra px of margin.
void SweepLight::ComputeLineSpans() {
    const SInt32 width = std::max<SInt32>(fWidth, 0);
    const float reach = fHalfWidth + 1;
    const float absSin = std::fabs(fSin);
    for (SInt32 line = 0; line <= lineCount; ++line) {
        const size_t r = size_t(line);
        lineLit[r] = false;
        lineLeft[r] = -1;
        lineRight[r] = -1;
        // No half-width (or none that is a number): nothing is lit.
        if (!(fHalfWidth > 0))
            continue;
        const float dy = float(line * rowStep) - fCenterRow;
        // A row of a nearly level band is lit whole or not at all, which avoids dividing by a tiny
        // sine. Over 5000 px the centre line strays at most half a px, less than the margin in
        // reach.
        if (absSin <= kHorizontalSin) {
            if (std::fabs(dy) <= reach) {
                lineLit[r] = true;
                lineLeft[r] = 0;
                lineRight[r] = width;
            }
            continue;
        }
        const double xc = double(dy) * fCos / fSin + fCenterCol;
        const SInt32 left = TruncToSInt32(std::max(xc - reach / absSin, 0.0));
        const SInt32 right = TruncToSInt32(std::min(xc + reach / absSin, double(width)));
        if (left < width && right >= 0) {
            lineLit[r] = true;
            lineLeft[r] = left;
            lineRight[r] = right;
        }
    }
}

SInt32 SweepLight::SplineFalloff(float f) const {
    const double s = std::clamp(double(CatmullRomSpline(f, 11, fFalloffKnots)), 0.0, 1.0);
    return TruncToSInt32(s * 65536 + 0.5);
}

// Shape 0 is the pure spline and 0.125 is half spline, half straight ramp. At 0.25 the power
// starts at 1, again the ramp, so the branches meet without a jump. Shape 0.5 gives p = 3, which
// turns fraction 0.5 into 8192; shape 1 gives p = 13.
SInt32 SweepLight::LightSweepFalloff(float f) const {
    const double w = fShape;
    if (w < 0.25) {
        const double s = std::clamp(double(CatmullRomSpline(f, 11, fFalloffKnots)), 0.0, 1.0);
        const double blend = w / 0.25;
        return TruncToSInt32((s * 65536 + 0.5) * (1 - blend) + (65536.0 * f + 0.5) * blend);
    }
    const double d = w - 0.25;
    const double p = 12 * d * d / 0.75 + 3 * d / 0.75 + 1;
    return TruncToSInt32(std::pow(double(f), p) * 65536 + 0.5);
}

void SweepLight::ComputeFalloffTables() {
    for (SInt32 i = 0; i <= kFalloffLast; ++i)
        fFalloffTable[i] = LightSweepFalloff(float(i) / kFalloffLast);
    // The last value is repeated, so a lookup that also reads the following entry stays inside the
    // array.
    fFalloffTable[kFalloffLast + 1] = fFalloffTable[kFalloffLast];
    if (!fHasFade || !fFadeTable)
        return;
    // Entry i stands for i px behind the centre: with a radius of 1024, which is 4 px, entry 1 is
    // the curve at 0.75 and entry 4 is 0.
    for (long i = 0; i <= fFadeCount; ++i) {
        const double o = (double(fFadeRadius) - 256.0 * double(i)) / fFadeRadius;
        SInt32 v = kFull1616;
        if (o <= 0)
            v = 0;
        else if (o < 1)
            v = LightSweepFalloff(float(o));
        fFadeTable[size_t(i)] = v;
    }
    fFadeTable[size_t(fFadeCount) + 1] = fFadeTable[size_t(fFadeCount)];
}

UInt32 SweepLight::ScaleLevel(UInt32 level, SInt32 factor) {
    // A negative factor counts as 0. In the 16-bit build a factor of one clears the two lowest
    // bits: 1003 becomes 250 * 8192 >> 11 = 1000.
    const UInt64 f = UInt64(std::max<SInt32>(factor, 0));
#if ZKT_IS_16BIT
    // In 64 bits: very bright lights would wrap in 32.
    return UInt32((((UInt64(level) >> 2) * (f >> 3)) >> 11) & 0xFFFFFFFFu);
#else
    return UInt32(std::min<UInt64>((UInt64(level) * f) >> 16, 0xFFFFFFFFu));
#endif
}

SInt32 SweepLight::LineAcross(SInt32 line) const {
    return TruncToSInt32(double(float(line * rowStep) - fCenterRow) * fCos * 256);
}

SInt32 SweepLight::LineAlong(SInt32 line) const {
    return TruncToSInt32(double(float(line * rowStep) - fCenterRow) * fSin * 256);
}

EnginePixel SweepLight::GelSample(Fixed24Point p) const {
    if (fGelQuality == kFilterQualityNearest) {
        // A point at -0.5 px floors to -1 and is transparent, instead of repeating the first row
        // or column.
        const SInt32 r = FloorDiv256(p.v), c = FloorDiv256(p.h);
        if (fGelWorld == nullptr || r < 0 || r >= fGelHeight || c < 0 || c >= fGelWidth)
            return EnginePixel::Transparent;
        return fGelWorld->Line(r)[c];
    }
    EnginePixel out = EnginePixel::Black;
    if (fGelFilter)
        fGelFilter->LinearInterp(p, &out);
    return out;
}

SInt32 SweepLight::GelLuma(Fixed24Point p) const {
    return PixelLuma(GelSample(p));
}

void SweepLight::ApplyChoosers(UInt32* values, SInt32 line) {
    for (long i = 0; i < fChooserCount; ++i) {
        PixelChooser* chooser = fChoosers[i];
        if (chooser == nullptr)
            continue;
        // A chooser wider than the frame scales a copy of the line.
        if (chooser->GetWidth() <= fWidth) {
            chooser->ScaleArrayFromMap(values, line);
            continue;
        }
        std::vector<UInt32> wide(size_t(chooser->GetWidth()), 0);
        std::copy(values, values + fWidth, wide.begin());
        chooser->ScaleArrayFromMap(wide.data(), line);
        std::copy(wide.begin(), wide.begin() + fWidth, values);
    }
}

// Each pixel starts at full intensity and is scaled down by the fade, the falloff across the band,
// the luma gel and last the choosers. The loop writes only inside the lit span, and an unlit line
// returns with both arrays untouched.
void SweepLight::MakeLightValues(SInt32 line, UInt32* levels, UInt32* edgeLevels) {
    if (levels == nullptr || line < 0 || line > lineCount || !lineLit[size_t(line)] || !fColumnSin)
        return;
    const SInt32 left = std::clamp<SInt32>(lineLeft[size_t(line)], 0, fWidth);
    const SInt32 right = std::clamp<SInt32>(lineRight[size_t(line)], 0, fWidth);
    const int64_t across = LineAcross(line);
    const int64_t along = LineAlong(line);
    const bool lumaGel = fGelMode == kLightGelLumaGel;
    for (SInt32 x = left; x < right; ++x) {
        int64_t m = int64_t(fLightIntensity) * kIntensityScale;
        int64_t e = 0;
        if (fEdgeLightOn) {
            const int64_t edge = int64_t(EdgeStrength(line, x) >> 6) * kIntensityScale;
            if (edgeLevels == nullptr)
                m = std::max<int64_t>(m + edge, 0);
            else
                e = std::max<int64_t>(edge, 0);
        }
        UInt32 level = ClampLevel(m), edgeLevel = ClampLevel(e);
        auto scale = [&](SInt32 factor) {
            level = ScaleLevel(level, factor);
            edgeLevel = ScaleLevel(edgeLevel, factor);
        };
        if (fHasFade) {
            const int64_t w = -along - fColumnCos[size_t(x)];
            if (w > fFadeRadius) {
                level = edgeLevel = 0;
            } else if (w > 0) {
                scale(lumaGel ? LightSweepFalloff(float(double(fFadeRadius - w) / fFadeRadius))
                              : fFadeLookup->Lookup(SInt32(w)));
            }
        }
        const int64_t t = std::llabs(across - fColumnSin[size_t(x)]);
        if (t >= fHalfWidth248) {
            level = edgeLevel = 0;
        } else if (t > fCore248) {
            // With a core of 8 px and a half-width of 10, t = 9 px gives 256 / 512, or 32768 in
            // 16.16; times 4 that is table position 512 in 24.8. t lies strictly between the two
            // bounds, so the divisor is not 0.
            const SInt32 fraction = FixedDivide(SInt32(fHalfWidth248 - t), fZone248);
            scale(fFalloffLookup->Lookup(
                SInt32(std::min<int64_t>(int64_t(fraction) * 4, INT32_MAX))));
        }
        if (lumaGel && (level != 0 || edgeLevel != 0)) {
            Fixed24Point p;
            // t has no sign, so both sides of the band read the gel from its middle row onward.
            // The shifts by 4 and 12 together remove the 16.16 scale.
            p.v = SInt32(std::clamp<int64_t>(
                fGelHalfHeight248 + ((int64_t(fGelScale >> 4) * t) >> 12), INT32_MIN, INT32_MAX));
            p.h = fGelHalfWidth248;
            scale(GelLuma(p));
        }
        levels[x] = level;
        if (edgeLevels != nullptr)
            edgeLevels[x] = edgeLevel;
    }
    ApplyChoosers(levels, line);
    if (edgeLevels != nullptr)
        ApplyChoosers(edgeLevels, line);
}

// The signed distance spreads the gel's height over the band while the gel column stays at its
// middle, so the colour changes across the band but not along it.
void SweepLight::MakeGelLine(EnginePixel* gelLine, SInt32 line) {
    if (gelLine == nullptr || line < 0 || line > lineCount || !lineLit[size_t(line)] || !fColumnSin)
        return;
    const SInt32 left = std::clamp<SInt32>(lineLeft[size_t(line)], 0, fWidth);
    const SInt32 right = std::clamp<SInt32>(lineRight[size_t(line)], 0, fWidth);
    const int64_t v = LineAcross(line);
    for (SInt32 x = left; x < right; ++x) {
        Fixed24Point p;
        const int64_t row =
            ((int64_t(fGelScale >> 4) * (v - fColumnSin[size_t(x)])) >> 12) + fGelHalfHeight248;
        p.v = SInt32(std::clamp<int64_t>(row, INT32_MIN, INT32_MAX));
        p.h = fGelHalfWidth248;
        gelLine[x] = GelSample(p);
    }
}

ZKT_END_NAMESPACE
