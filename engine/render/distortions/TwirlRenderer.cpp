/*
 * Builds, for each destination pixel, the source position that a twirl about a centre brings
 * there, then hands that map to the distortion process. The constructor turns the parameters into
 * pixel lengths and fills tables of offsets and squared distances per row and column. Building the
 * map adds a row and a column square, asks the profile for the twist at that distance, and turns
 * the pixel's polar position back by it. The tables are only read while the map is built, which
 * lets its rows be filled in bands.
 */
#include "TwirlRenderer.h"

#include "DistortionPins.h"
#include "FixedPolar.h"
#include "foundation/FixedSqrt.h"
#include "foundation/FloatToInt.h"
#include "foundation/PositiveModulo.h"
#include "foundation/WaveTable.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "jobs/BandedRows.h"
#include "jobs/Host.h"
#include "jobs/StretchScales.h"
#include "render/resampling/DistortionProcess.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

enum : uint32_t {
    kPinMode = 0x801,
    kEdgePinWidth = 0x127,
    kCentreX = 0x64000C,
    kCentreY = 0x64000D,
    kStyle = 0x64000E,
    kRadius = 0x64000F,
    kInsideFalloff = 0x640010,
    kAngle = 0x640011,
    kInset = 0x640012,
    kAspect = 0x640013,
    kOutsideSoften = 0x640014,
    kAlphaOnly = 0x640015,
};

// v^2 with the sign of v.
float SignedSquare(float v) {
    // Keeping the sign keeps the order: a start of -30 becomes -900, which lies below every
    // squared distance, where a plain square of 900 would cut off the middle.
    return v * std::fabs(v);
}

// A profile row whose span is 0 (an inset of 100 %, no falloff, no soft
// edge) twists nothing rather than giving a NaN.
float Over(float numerator, float denominator) {
    return denominator == 0.0f ? 0.0f : numerator / denominator;
}

// Widened before the multiplication, since 50000 squared already exceeds a signed 32-bit integer.
int64_t Square64(SInt32 v) {
    return int64_t(v) * int64_t(v);
}

} // namespace

// Needs the style and the five inputs in place, and has to run again when one of them changes,
// because the angle methods read the derived fields.
void TwirlProfile::Initialize() {
    const float R = radius, A = angle, I = inset, F = insideFalloff, S = outsideSoften;
    insetSquare = I * I;
    // A negative inset gives 0 here, so the Wide and Narrow styles then use their outer branch at
    // every distance.
    positiveInsetSquare = I > 0.0f ? I * I : 0.0f;
    outerRadius = R + S;
    softenStart = R - S;
    softenStartSquare = SignedSquare(R - S);
    outerSquare = (R + S) * (R + S);
    radiusSquare = R * R;
    angle24 = TruncToSInt32(A * 256.0f);
    insetSpan = R - I;
    areaSpan = R * R - I * I;
    softenWidth = 2.0f * S;
    softenWidthSquare = softenWidth * softenWidth;
    softenWidthCube = softenWidthSquare * softenWidth;
    falloffStart = I - F;
    falloffStartSquare = SignedSquare(I - F);
    // With I = 50 and F = 20 the falloff starts at 30, and the span is 2500 - 900 = 1600. With I =
    // 20 and F = 50 it starts at -30, and the span is 400 + 900 = 1300.
    innerAreaSpan = I * I - falloffStartSquare;
    middle = (R + I) / 2.0f;
    outerHalfSpan = R - middle;
    doubleAngle = 2.0f * A;
    // Comes last because AngleAtRadius reads the spans and limits set above.
    edgeAngle = AngleAtRadius(R - S);
}

// Evaluates the chosen style without softening; Initialize uses it for the angle at which the soft
// edge takes over. With R = 100, I = 0 and A = 90, radius 80 gives 18 degrees in Linear, 32.4 in
// Wide, 3.6 in Narrow and 36 in TwoWay.
float TwirlProfile::AngleAtRadius(float r) const {
    const float s = r * r;
    // Both limits are exclusive, and the negated test also sends a NaN to 0.
    if (!(falloffStartSquare < s && s < outerSquare))
        return 0.0f;
    const float q = std::sqrt(s);
    const float A = angle;
    switch (style) {
    case kTwirlWide:
        if (s >= positiveInsetSquare)
            return Over(A * (radiusSquare - s), areaSpan);
        return Over(A * (s - falloffStartSquare), innerAreaSpan);
    case kTwirlNarrow:
        if (s >= positiveInsetSquare)
            return Over(A * ((radius - q) * (radius - q)), areaSpan);
        return Over(A * ((q - falloffStart) * (q - falloffStart)), innerAreaSpan);
    case kTwirlTwoWay:
        // Going inwards, TwoWay climbs from 0 at R to A at the middle, falls through 0 to -A at
        // the inset, and returns to 0 where the inside falloff starts.
        if (q >= middle)
            return Over(A * (radius - q), outerHalfSpan);
        if (q >= inset)
            return A - Over(doubleAngle * (middle - q), outerHalfSpan);
        return Over(A * (inset - q), insideFalloff) - A;
    default:
        if (q >= inset)
            return Over(A * (radius - q), insetSpan);
        return Over(A * (q - falloffStart), insideFalloff);
    }
}

// Follows the same styles as AngleAtRadius up to R - S, then the soft edge. It takes the squared
// distance so that pixels outside the twirl are turned away before the square root.
float TwirlProfile::TwistAngle(float s) const {
    if (!(falloffStartSquare < s && s < outerSquare))
        return 0.0f;
    const float q = std::sqrt(s);
    const float A = angle;
    // A cubic fade from edgeAngle at R - S to 0 at R + S, so it meets the profile without a step.
    // With R = 100, S = 10, I = 0 and A = 90 in Linear, the edge angle is 9 and radius 100 gets 9
    // * (10 / 20)^3 = 1.125.
    const auto soften = [&] {
        const float c = outerRadius - q;
        return Over(edgeAngle * (c * c * c), softenWidthCube);
    };
    switch (style) {
    case kTwirlWide:
        if (positiveInsetSquare <= s && s < softenStartSquare)
            return Over(A * (radiusSquare - s), areaSpan);
        if (s < positiveInsetSquare)
            return Over(A * (s - falloffStartSquare), innerAreaSpan);
        return soften();
    case kTwirlNarrow:
        if (positiveInsetSquare <= s && s < softenStartSquare)
            return Over(A * ((radius - q) * (radius - q)), areaSpan);
        if (s < positiveInsetSquare)
            return Over(A * ((q - falloffStart) * (q - falloffStart)), innerAreaSpan);
        return soften();
    case kTwirlTwoWay:
        // TwoWay tests the soft edge first, while the other styles test the inside falloff before
        // it; the order matters where the soft edge reaches in past the inset.
        if (q > softenStart)
            return soften();
        if (q >= middle)
            return Over(A * (radius - q), outerHalfSpan);
        if (q >= inset)
            return A - Over(doubleAngle * (middle - q), outerHalfSpan);
        return Over(A * (inset - q), insideFalloff) - A;
    default:
        if (inset <= q && q <= softenStart)
            return Over(A * (radius - q), insetSpan);
        if (q < inset)
            return Over(A * (q - falloffStart), insideFalloff);
        return soften();
    }
}

TwirlRenderer::TwirlRenderer(Host* host, BaseKeyFrame* keyFrame, const PixWorld& source,
                             const PixWorld& destination, PixelChooser** choosers, long count)
    : BaseRenderer(host, *keyFrame), fDestination(&destination), fSource(&source),
      fChooserCount(SInt32(std::clamp(count, 0L, 2L))) {
    fWidth = destination.Width();
    fHeight = destination.Height();
    FillDistortionTables();

    // The radius is a percentage of the width, corrected by the pixel aspect, while the centre
    // below is a plain fraction. At width 720 and aspect 1, a radius of 50 gives 360 pixels and a
    // centre of 0.5 gives column 360.
    const float scale = float(double(fWidth) / 100.0 * double(host->GetPixelAspect()));
    fCentreX = float(fWidth) * GetParam(kCentreX);
    fCentreY = float(fHeight) * GetParam(kCentreY);
    TwirlProfile& p = fProfile;
    p.radius = scale * GetParam(kRadius);
    p.inset = p.radius * GetParam(kInset) * 0.01f;
    // The softening is a share of the ring between inset and radius, a negative inset counting as
    // 0. With radius 360, inset 180 and 20 percent it is 36, so the edge fades from 324 to 396.
    p.outsideSoften = (p.radius - std::max(p.inset, 0.0f)) * GetParam(kOutsideSoften) * 0.01f;
    p.insideFalloff = p.radius * GetParam(kInsideFalloff) * 0.01f;
    p.angle = GetParam(kAngle);
    p.style = UInt8(GetOption(kStyle) & 0xFF);
    p.Initialize();

    fAspect = GetParam(kAspect);
    fQuality = host->GetQuality() == 2 ? kFilterQualityNone : kFilterQualityNearest;
    fPinMode = PinMode(GetOption(kPinMode));
    fEdgePinWidth = GetParam(kEdgePinWidth) / 100.0f;
    fFieldRendering = host->GetFieldRendering();

    // One entry more than there are pixels each way, because the map runs from 0 to the width and
    // height inclusive.
    const size_t columns = size_t(std::max(fWidth, 0)) + 1, rows = size_t(std::max(fHeight, 0)) + 1;
    fColumnSquares.assign(columns, 0.0f);
    fColumnOffsets.assign(columns, 0);
    fRowSquares.assign(rows, 0.0f);
    fRowOffsets.assign(rows, 0);
    fDistortionMap =
        std::make_unique<FixedDistortionMap>(fFieldRendering, SInt32(columns), SInt32(rows), false,
                                             false, kFilterQualityNone, false, true);

    fCentreX24 = TruncToSInt32(fCentreX * 256.0f);
    fCentreY24 = TruncToSInt32(fCentreY * 256.0f);
    // With field rendering a row counts as two vertically: the centre and row offsets double and
    // the row squares take a factor of 4. These three have to change together, or the twist and
    // the position would disagree.
    if (fFieldRendering)
        fCentreY24 = SInt32(UInt32(fCentreY24) * 2u);

    // Has to come before the tables, which divide by the stretch. The twist then works on a circle
    // and PolarToCart multiplies the stretch back in: at stretch 2, a column 40 pixels from the
    // centre is stored as 20.
    ConvertStretch(fAspect, fStretchX, fStretchY, host);
    fStretchedX = fStretchX != 1.0f;
    fStretchedY = fStretchY != 1.0f;
    fStretchX24 = TruncToSInt32(fStretchX * 256.0f);
    fStretchY24 = TruncToSInt32(fStretchY * 256.0f);

    for (size_t x = 0; x < columns; ++x) {
        const float d = float(x) - fCentreX;
        fColumnOffsets[x] = TruncToSInt32(d / fStretchX * 256.0f);
        fColumnSquares[x] = d * d / (fStretchX * fStretchX);
    }
    for (size_t y = 0; y < rows; ++y) {
        const float d = float(y) - fCentreY;
        fRowOffsets[y] = TruncToSInt32(d / fStretchY * 256.0f);
        fRowSquares[y] = d * d / (fStretchY * fStretchY);
        if (fFieldRendering) {
            fRowOffsets[y] = SInt32(UInt32(fRowOffsets[y]) * 2u);
            fRowSquares[y] *= 4.0f;
        }
    }
    for (SInt32 i = 0; i < fChooserCount; ++i)
        fChoosers[i] = choosers ? choosers[i] : nullptr;
}

TwirlRenderer::~TwirlRenderer() {
    CleanUp();
}

void TwirlRenderer::CleanUp() {
    fPinMap.reset();
    fColumnSquares.clear();
    fColumnOffsets.clear();
    fRowSquares.clear();
    fRowOffsets.clear();
    fDistortionMap.reset();
}

void TwirlRenderer::MakeDistortionBounds() {
    fTop = 0;
    fBottom = UInt32(std::max(fHeight, 0));
    fLeft = 0;
    fRight = std::max(fWidth, 0);
    for (SInt32 y = 0; y <= fHeight; ++y) {
        if (fTop <= UInt32(y) && UInt32(y) <= fBottom)
            fDistortionMap->SetLineBounds(y, fLeft, fRight);
        else
            fDistortionMap->SetLineUnused(y);
    }
}

// Works backwards from the destination: each pixel's offset from the centre becomes a radius and
// an angle, the twist is taken off the angle, and the result is stored as the source position.
bool TwirlRenderer::MakeDistortionMap() {
    MakeDistortionBounds();
    Host* host = GetHost();
    // Each row of the map is its own: in bands on the host's queue (an abort
    // is heard before them and after), else from the top here with a poll
    // every 64 rows.
    auto row = [&](UInt32 y) {
        const float rowSquare = fRowSquares[y];
        const SInt32 rowOffset = fRowOffsets[y];
        // The squared distance in 24.8 exceeds 32 bits beyond 4096 pixels.
        const int64_t g = std::max<int64_t>(TruncToSInt64(rowSquare * 256.0f), 0);
        Fixed24Point* out = fDistortionMap->MapPoint(long(y), long(fLeft));
        for (SInt32 x = fLeft; x <= fRight; ++x, ++out) {
            const float angle = fProfile.TwistAngle(rowSquare + fColumnSquares[size_t(x)]);
            const SInt32 columnOffset = fColumnOffsets[size_t(x)];
            // The shift by 4 makes the squared offset carry 8 fraction bits like g: 10 pixels are
            // 2560, shifted 160, squared 25600, which is 100 * 256.
            const int64_t r = FixedSqrt64(uint64_t(g) + uint64_t(Square64(columnOffset >> 4)));
            Fixed24PPoint polar;
            polar.radius = SInt32(std::min<int64_t>(r, INT32_MAX));
            // Subtracted because the map says where to read: a pixel at 30 degrees with a twist of
            // 10 reads the source at 20. The unsigned arithmetic wraps where a signed difference
            // could overflow.
            polar.angle = SInt32(UInt32(Fix24ArcTan2Degrees(rowOffset, columnOffset)) -
                                 UInt32(TruncToSInt32(angle * 256.0f)));
            PolarToCart(polar, out);
        }
    };
    const SInt32 rows = SInt32(fBottom - fTop + 1);
    if (host->GetBankQueue() != nullptr && host->ProgressReport(0, 0))
        return false;
    // When this answers false, the loop below fills the rows one after another instead.
    if (QueuedBands(host, rows, [&](SInt32 first, SInt32 last) {
            for (SInt32 i = first; i <= last; ++i)
                row(fTop + UInt32(i));
        }))
        return true;
    for (UInt32 y = fTop; y <= fBottom; ++y) {
        if (y % 64 == 0 && host->ProgressReport(0, 0))
            return false;
        row(y);
    }
    return true;
}

void TwirlRenderer::PolarToCart(const Fixed24PPoint& polar, Fixed24Point* out) const {
    const SInt32 r = polar.radius;
    // Brings the angle into one turn, so -30 degrees is looked up as 330; the cosine is the sine a
    // quarter turn on.
    const SInt32 t = PositiveModulo(polar.angle, kFix24Degrees360);
    const SInt32 cosine = Fix24WaveLookup(t + kFix24Degrees90, &gSineWaveTable);
    const SInt32 sine = Fix24WaveLookup(t, &gSineWaveTable);
    SInt32 dx, dy;
    // Below 512 pixels the product fits 32 bits once the radius gives up two bits, and the shift
    // by 14 makes up the rest of 16. A radius of 10 pixels at a cosine of 0.5 gives 640 * 32768 >>
    // 14 = 1280, or 5 pixels. Larger radii go through float.
    if (UInt32(r) < 0x20000) {
        dx = ((r >> 2) * cosine) >> 14;
        dy = ((r >> 2) * sine) >> 14;
    } else {
        const float k = float(r) / 65536.0f;
        dx = TruncToSInt32(float(cosine) * k);
        dy = TruncToSInt32(float(sine) * k);
    }
    if (fStretchedX)
        dx = SInt32((int64_t(dx) * fStretchX24) >> 8);
    if (fStretchedY)
        dy = SInt32((int64_t(dy) * fStretchY24) >> 8);
    out->v = SInt32(UInt32(dy) + UInt32(fCentreY24));
    out->h = SInt32(UInt32(dx) + UInt32(fCentreX24));
}

void TwirlRenderer::Render() {
    Host* host = GetHost();
    // Without an angle or a radius the source is copied as it is, before the pins, choosers and
    // the alpha-only option are looked at.
    if (fProfile.angle == 0.0f || fProfile.radius == 0.0f) {
        fSource->CopyTo(*fDestination, nullptr);
        return;
    }
    // The last exit before the destination is written, so an abort while the map was built leaves
    // it untouched.
    if (!MakeDistortionMap() || host->ProgressReport(0, 0))
        return;
    FilterUtil sampler(*fSource, fHeight, fWidth, host->GetFieldRendering(), fQuality);
    const bool resample = host->GetQuality() == 2;
    DistortionPins pins;
    pins.count = 2;
    pins.ReadPins(&GetKeyFrame(), *fDestination);
    if (pins.HasActivePin()) {
        // Built only for an active pin, with the same extra row and column as the distortion map;
        // otherwise the process gets a null pointer.
        fPinMap =
            std::make_unique<ProcessMap>(fHeight + 1, fWidth + 1, false, false, kProcessMapChannel);
        pins.AddFalloffsToMap(fPinMap.get());
    }
    const bool alphaOnly = GetOption(kAlphaOnly) != 0;
    DistortionProcess process(host, *fDestination, *fSource, fDistortionMap.get(), &sampler,
                              resample, fPinMode, fChoosers, fChooserCount, fEdgePinWidth,
                              fPinMap.get(), alphaOnly);
    process.Process();
}

ZKT_END_NAMESPACE
