/*
 * Renders a ripple in three stages. The support first samples the wave into tables by radius and
 * builds polar maps for one quadrant, or for one half when a tilted ellipse has no mirror axes
 * along rows and columns. The ripple process then unfolds these maps by symmetry into a source
 * point, and with light a shade, for the destination grid. A distortion process last resamples the
 * source through that grid. The support owns the maps and drops each polar map once its last
 * reader is done, so the stages must run in this order.
 */
#include "FixedRipple.h"

#include "FixedPolar.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupSine.h"
#include "foundation/LookupTables.h"
#include "foundation/PositiveModulo.h"
#include "image/EllipseSupport.h"
#include "image/PixWorld.h"
#include "render/resampling/DistortionProcess.h"
#include "render/resampling/LightMap.h"
#include "render/resampling/LineLighter.h"

#include <algorithm>
#include <cmath>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;
// Below this the ellipse factor grows without bound.
constexpr float kLeastAspect = 0.01f;

// Gives 270 for -90 and 10 for 370. A negative exact multiple such as -360 gives 360 rather than
// 0, so callers must accept both ends of the turn.
double Reduce360(double a) {
    return a < 0 ? 360.0 - std::fmod(-a, 360.0) : std::fmod(a, 360.0);
}

SInt32 Fix24(double v) {
    return TruncToSInt32(v * 256.0);
}

// 0 for a NaN or negative envelope.
double Envelope(double t) {
    return t >= 0 ? t : 0.0;
}

// An exponent of 0 or less leaves the factor at 1, so tangential mode 0 gets no extra fall-off.
double PowerOf(double t, SInt32 n) {
    return n > 0 ? std::pow(t, double(n)) : 1.0;
}

// Sums in 64 bits and stops at the 32-bit limits, because a huge amplitude already saturated by
// Fix24 would wrap when a centre or radius is added.
SInt32 Add24(SInt32 a, SInt32 b) {
    return SInt32(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

} // namespace

SInt32 RippleRadialTable::At(SInt32 radius24) const {
    if (values.size() < 2)
        return 0;
    // Interpolation reads entry k + 1, so k stops two short of the size. Radius 640 is 2.5 pixels
    // and gives the value halfway between entries 2 and 3; radii beyond the table land on the
    // equal guard entries and get the last value.
    const int64_t last = int64_t(values.size()) - 2;
    const int64_t k = std::clamp<int64_t>(radius24 >> 8, 0, last);
    const int64_t a = values[size_t(k)], b = values[size_t(k) + 1];
    return SInt32(a + (((b - a) * (radius24 & 0xFF)) >> 8));
}

// Gives the vertical and horizontal parts of a polar position in 24.8. Radius 2560 (10 pixels) at
// 7680 (30 degrees) has a sine near 32768 and so a vertical part near 1280, 5 pixels.
// gSineWaveTable must be filled by then; the support's constructor sees to it.
void RipplePolarToOffset(SInt32 radius, SInt32 angle, SInt32* sine, SInt32* cosine) {
    const SInt32* S = gSineWaveTable.samples;
    const auto at = [S](SInt32 a) {
        a = PositiveModulo(a, kFix24Degrees360);
        const SInt32 k = a >> 8;
        return SInt32(S[k] + (int64_t(S[k + 1] - S[k]) * (a & 0xFF)) / 256);
    };
    // The angle is reduced before the quarter turn is added, since a saturated angle plus 90
    // degrees would not fit 32 bits.
    const SInt32 s = at(angle), c = at(SInt32(int64_t(angle) % kFix24Degrees360 + kFix24Degrees90));
    // Negative radii, which arise when the displacement pulls a point past the centre, take the
    // floating-point branch: the point then lies on the opposite side.
    if (radius >= 0 && radius <= 32767) {
        *sine = SInt32((int64_t(s) * radius) >> 16);
        *cosine = SInt32((int64_t(c) * radius) >> 16);
    } else {
        *sine = TruncToSInt32(double(s) * (double(radius) / 65536.0));
        *cosine = TruncToSInt32(double(c) * (double(radius) / 65536.0));
    }
}

FixedRippleSupport::FixedRippleSupport(Host* host, FilterUtil* sampler, const float centre[2],
                                       bool bilinear, const PixWorld& source,
                                       RippleBackEndDataBlock& record, WaveTable* wave,
                                       float degreesPerPixel)
    : HostDependent(host), fSampler(sampler), fBilinear(bilinear), fSource(&source),
      fInnerRadius(record.innerRadius), fFade(record.fade),
      fRadialAmplitude(record.radialAmplitude), fTangentialAmplitude(record.tangentialAmplitude),
      fRadius(record.radius), fAspect(record.aspect), fPhase(record.phase),
      fPinMode(record.pinMode), fTangentialMode(record.tangentialMode),
      fDegreesPerPixel(degreesPerPixel), fWave(wave) {
    fHasDisplacement = record.radialAmplitude != 0.0f || record.tangentialAmplitude != 0.0f;
    // A level below 256 counts as light even at amount 0, so the light tables and maps are needed
    // then too.
    fHasLight = record.lightAmount != 0.0f || record.lightLevel < 256;
    fFieldRendering = sampler && sampler->GetFieldRendering() != 0;
    fWidth = source.Width();
    fHeight = source.Height();
    fHalfWidth = float(fWidth) / 2.0f;
    if (!(fAspect >= kLeastAspect))
        fAspect = kLeastAspect;

    // Whole degrees in 0 .. 359, which lets the tests for multiples of 90 below be exact.
    fEllipseAngle = PositiveModulo(RoundHalfAwayToSInt32(record.ellipseAngle) % 360, 360);
    // The centre is a 16-bit position: far-off centres stop at its range.
    fCx = std::clamp(RoundHalfAwayToSInt32(centre[1]), -32768, std::max(fWidth - 1, 0));
    fCy = std::clamp(RoundHalfAwayToSInt32(centre[0]), -32768, std::max(fHeight - 1, 0));
    fCentreY = float(fCy) + 0.5f;
    // Rows of a field lie two frame lines apart, so vertical distances are doubled here and
    // wherever a row number becomes a y.
    if (fFieldRendering)
        fCentreY *= 2.0f;
    // The centre sits in the middle of a pixel while the map's points sit on whole coordinates, so
    // every offset from it ends in one half.
    fCentreX = float(fCx) + 0.5f;
    fCentreV24 = Fix24(fCentreY);
    fCentreH24 = Fix24(fCentreX);

    // The ripple dies out at twice the radius without fade and at 2.9 times the radius with a fade
    // of 1.
    fOuter = fRadius * (2.0f + 0.9f * fFade);
    fElliptical = std::fabs(fAspect - 1.0f) > 0.01f;
    FillDistortionTables();
    // A circle, or an ellipse with its axes along rows and columns, repeats in all four quadrants.
    // At other angles only the half turn maps the ellipse onto itself, so half of it must be
    // computed.
    fQuadrantMode = !fElliptical || fEllipseAngle % 90 == 0;

    const double f = fFieldRendering ? 2.0 : 1.0;
    // Distance to the farther frame edge: with a width of 100 and the centre in column 30 it is 70
    // columns, exactly those from 31 to 100. A map larger than this would hold points that no
    // destination column uses.
    const double reachX = std::max(fCx, fWidth - fCx - 1) + 1.0;
    const double reachY = std::max(fCy, fHeight - fCy - 1) + 1.0;
    const double outer = std::isfinite(fOuter) ? std::max(double(fOuter), 0.0) : 0.0;
    try {
        if (fQuadrantMode) {
            double columns = std::trunc(outer), rows = columns;
            if (fElliptical && fAspect > 1.0f) {
                if (fEllipseAngle == 90 || fEllipseAngle == 270)
                    rows = std::trunc(outer * fAspect);
                else
                    columns = std::trunc(outer * fAspect);
            }
            // Each map row covers two frame lines in a field, so half as many reach the same
            // distance.
            if (fFieldRendering)
                rows = std::trunc(rows / 2);
            fRows = SInt32(std::min(rows, reachY));
            fColumns = SInt32(std::min(columns, reachX));
        } else {
            fEllipse = std::make_unique<EllipseSupport>(
                ShortPoint(SInt16(fCy), SInt16(fCx)), fFieldRendering, source, fOuter,
                fAspect > 1.0f ? fAspect : 1.0f, float(fEllipseAngle));
            fEllipse->MakeLineBounds();
            fRows = fEllipse->Valid() ? fEllipse->GetMapheight() : 0;
            // Column j stands for the offset j - 0.5 - fWidth, which makes room for a full width
            // on either side of the centre.
            fColumns = (fWidth + 1) * 2;
        }
        fRows = std::max(fRows, 0);
        fColumns = std::max(fColumns, 0);
        fDisplacementMap = std::make_unique<FixedPolarDisplacementMap>(fRows, fColumns);
        fSourceMap = std::make_unique<PolarSourceMap>(fRows, fColumns);
        if (fHasLight && fElliptical)
            fPolarLight = std::make_unique<PolarLightMap>(fRows, fColumns);
        // One more column and row than the source, for points on the pixel corners, including the
        // right and bottom edges.
        fDistortionMap =
            std::make_unique<FixedDistortionMap>(fFieldRendering, fWidth + 1, fHeight + 1, false,
                                                 false, kFilterQualityNone, false, true);
        if (!fDistortionMap->IsValid()) {
            fReady = false;
            return;
        }
        // Lines that no map row reaches keep this mark; MapRows replaces it by bounds for the
        // others.
        for (SInt32 y = 0; y <= fHeight; ++y)
            fDistortionMap->SetLineUnused(y);
        if (fHasLight)
            fWaveLight = std::make_unique<WaveLight>(
                record.lightAmount, record.phase + record.lightPhaseOffset, record.highlightWidth,
                record.fallWidth, record.riseWidth, record.lightDirection, record.directionality,
                record.edgeCurvature, record.exponentModifier, record.backBrightness, wave,
                record.phase, 1.5f);
        // Radii past the farthest pixel are never looked up, so the frame
        // bounds the tables as well as the radius.
        const double far = std::hypot(reachX + 2.0, (reachY + 2.0) * f);
        fRadialEntries = SInt32(std::min(std::trunc(outer), std::trunc(far)) + 5.0);
        for (RippleRadialTable& t : fRadial)
            t.values.assign(size_t(fRadialEntries) + 2, 0);
    } catch (const std::bad_alloc&) {
        fReady = false;
        return;
    }
    MakeRadialProfile();
    if (fReady)
        MakePolarMaps();
}

FixedRippleSupport::~FixedRippleSupport() = default;

void FixedRippleSupport::SetLightMap(std::unique_ptr<LightMap> map) {
    fLightMap = std::move(map);
}

void FixedRippleSupport::DeleteDisplacementMap() {
    fDisplacementMap.reset();
}

void FixedRippleSupport::DeleteSourceAndLightMaps() {
    fSourceMap.reset();
    fPolarLight.reset();
}

// Converts a tangential amount f at r pixels from the centre into degrees. Mode 0 takes f as an
// arc length in pixels: 10 at radius 100 turns by about 5.73 degrees, and the innermost tenth of a
// pixel gives 0 because the division would run away. Mode 1 turns equally at all radii, 9 degrees
// for 10 at a half width of 200. Modes 2 and 3 multiply that by 3r / half and by its square, so
// all three agree at a third of the half width. Other modes take f as degrees.
double FixedRippleSupport::TangentialScale(double f, double r) const {
    const double half = fHalfWidth;
    switch (fTangentialMode) {
    case 0:
        return r > 0.1 ? f * kDegreesPerRadian / r : 0.0;
    case 1:
        return f * 180.0 / half;
    case 2:
        return f * 180.0 / half * (3.0 * r / half);
    case 3: {
        const double k = 3.0 * r / half;
        return f * 180.0 / half * k * k;
    }
    default:
        return f;
    }
}

// Samples one wave profile per whole pixel of radius. A circle needs nothing more, since its
// displacement and light depend on the radius alone; At interpolates between the entries.
void FixedRippleSupport::MakeRadialProfile() {
    // The wave fades in from here to the inner radius: with an inner radius of 100 it starts at 50
    // without fade and at 5 with a fade of 1.
    const double start = (0.5 - 0.45 * fFade) * fInnerRadius;
    const double outer = fOuter, inner = fInnerRadius, radius = fRadius;
    const SInt32 n = fTangentialMode;
    for (SInt32 r = 0; r < fRadialEntries; ++r) {
        const double G = double(fDegreesPerPixel) * r;
        const double w = RippleWaveLookup(*fWave, float(G + fPhase));
        double c = 0, b = 0;
        if (fWaveLight) {
            // The phase is left out of this angle because WaveLight received it when it was built.
            const SInt32 E = TruncToSInt32(Reduce360(G) * 256.0);
            c = WaveLight::Interpolate(fWaveLight->FrontValues(), E);
            b = WaveLight::Interpolate(fWaveLight->BackValues(), E);
        }
        double d, f;
        if (r < start || start > outer) {
            d = f = c = b = 0;
        } else {
            d = fRadialAmplitude * w;
            f = -double(fTangentialAmplitude) * w;
        }
        // A negative t means full strength, between the inner radius and the radius. Elsewhere t
        // falls linearly to 0: with inner radius 100 and start 50, radius 75 gets 0.5. An inner
        // radius of 0 never enters the first branch, so its zero divisor is not used.
        double t = -1;
        if (r < inner)
            t = Envelope((r - start) / (inner - start));
        else if (r > radius)
            t = Envelope((outer - r) / (outer - radius));
        if (t >= 0) {
            d *= t;
            // The tangential part fades with t to the power n + 1: t = 0.5 in mode 2 leaves 0.125
            // of it, against 0.5 of the radial part.
            f *= t * PowerOf(t, n);
            c *= t;
            b *= t;
        }
        f = TangentialScale(f, r);
        // Table 0 holds pixels and table 1 degrees, both in 24.8; tables 2 and 3 hold the front
        // and back light as whole numbers.
        fRadial[0].values[size_t(r)] = Fix24(d);
        fRadial[1].values[size_t(r)] = Fix24(f);
        fRadial[2].values[size_t(r)] = TruncToSInt32(c);
        fRadial[3].values[size_t(r)] = TruncToSInt32(b);
    }
    for (RippleRadialTable& t : fRadial) {
        // The guard entries repeat the last, so a lookup never runs off.
        const size_t last = size_t(std::max(fRadialEntries, 1)) - 1;
        t.values[last + 1] = t.values[last];
        t.values[last + 2 < t.values.size() ? last + 2 : last + 1] = t.values[last];
        t.filled = true;
    }
}

// Computes one map point directly, since on an ellipse the wave depends on direction as well as
// radius. Points at or past the outer limit keep their position but get no displacement and no
// light.
void FixedRippleSupport::EllipticalPoint(double x, double y, Fixed24PPoint* source,
                                         Fixed24PPoint* displacement, SInt32* front, SInt32* back,
                                         bool clamp) const {
    const double r = std::sqrt(x * x + y * y);
    const double theta = double(ArcTan2(float(y), float(x))) * kDegreesPerRadian;
    source->radius = Fix24(r);
    source->angle = Fix24(theta);
    const double phi = theta - fEllipseAngle;
    const double s = LookupSine(float(phi), gSineWaveTable);
    const double c = LookupSine(float(phi + 90.0), gSineWaveTable);
    const double a = fAspect;
    // The ellipse's reach in this direction relative to its cross axis: aspect 2 gives 2 along the
    // axis at fEllipseAngle and 1 at right angles to it.
    const double X = std::sqrt(a * a / (a * a * s * s + c * c));
    *front = *back = 0;
    displacement->radius = displacement->angle = 0;
    if (r * X >= double(fOuter) * X)
        return;
    // Dividing by X stretches the wave along the long axis, so its crests form ellipses: at X = 2,
    // radius 40 has the wave angle that radius 20 has across.
    const double u = fDegreesPerPixel * r / X;
    const double w = RippleWaveLookup(*fWave, float(u + fPhase));
    double lightFront = 0, lightBack = 0;
    if (fWaveLight) {
        const SInt32 E = TruncToSInt32(Reduce360(u) * 256.0);
        lightFront = WaveLight::Interpolate(fWaveLight->FrontValues(), E);
        lightBack = WaveLight::Interpolate(fWaveLight->BackValues(), E);
    }
    double radial = fRadialAmplitude * w * X;
    double angular = double(fTangentialAmplitude) * w;
    if (r * X > double(fRadius) * X) {
        double T = (double(fOuter) * X - r * X) / (double(fOuter) * X - double(fRadius) * X);
        if (clamp || !std::isfinite(T))
            T = Envelope(T);
        radial *= T;
        angular *= T;
        lightFront = std::trunc(lightFront * T);
        lightBack = std::trunc(lightBack * T);
        angular *= PowerOf(T, fTangentialMode);
    }
    angular = TangentialScale(angular, r);
    displacement->radius = Fix24(radial);
    displacement->angle = Fix24(angular);
    *front = TruncToSInt32(lightFront);
    *back = TruncToSInt32(lightBack);
}

// Fills the polar maps row by row, with y counted away from the centre and therefore always
// positive. Every 64 rows the host may stop it; the maps are then incomplete and only Aborted may
// be acted on.
void FixedRippleSupport::MakePolarMaps() {
    Host* host = GetHost();
    SInt32* lengths = fSourceMap->LineValues();
    const double f = fFieldRendering ? 2.0 : 1.0;
    const double outer = fOuter;
    SInt32 unusedFront = 0, unusedBack = 0;
    for (SInt32 i = 0; i < fRows; ++i) {
        if (i % 64 == 0 && host && host->ProgressReport(0, 0)) {
            fAborted = true;
            return;
        }
        const double y = (i + 0.5) * f;
        Fixed24PPoint* source = fSourceMap->SourceStart(i);
        Fixed24PPoint* displacement = fDisplacementMap->DispStart(i);
        SInt32* front = fPolarLight ? fPolarLight->FacingLightStart(i) : nullptr;
        SInt32* back = fPolarLight ? fPolarLight->OppositeLightStart(i) : nullptr;
        if (fQuadrantMode && !fElliptical) {
            const double span = outer * outer - y * y;
            // Columns of this row inside the outer circle: with a limit of 100, row 60 has y =
            // 60.5 and gets 79. Rows above the circle get 0, without a root of a negative number.
            const SInt32 n =
                span > 0 ? SInt32(std::min(std::trunc(std::sqrt(span)), double(fColumns))) : 0;
            lengths[i] = n;
            for (SInt32 k = 0; k < n; ++k) {
                const double x = k + 0.5;
                const double r = std::sqrt(x * x + y * y);
                const SInt32 R = Fix24(r);
                source[k].radius = R;
                source[k].angle = Fix24(double(ArcTan2(float(y), float(x))) * kDegreesPerRadian);
                displacement[k].radius = fRadial[0].At(R);
                displacement[k].angle = fRadial[1].At(R);
            }
        } else if (fQuadrantMode) {
            lengths[i] = fColumns;
            for (SInt32 k = 0; k < fColumns; ++k)
                EllipticalPoint(k + 0.5, y, &source[k], &displacement[k],
                                front ? &front[k] : &unusedFront, back ? &back[k] : &unusedBack,
                                false);
        } else {
            // LineValues is not set for a skipped row, so readers of the half map go by LineUsed
            // and the ellipse's own bounds.
            if (!fEllipse->LineUsed(i))
                continue;
            const SInt32 first = std::max(fEllipse->LineStart(i), 0);
            const SInt32 last = std::min(fEllipse->LineEnd(i), fColumns - 1);
            lengths[i] = last - first + 1;
            for (SInt32 j = first; j <= last; ++j)
                EllipticalPoint(j - 0.5 - fWidth, y, &source[j], &displacement[j],
                                front ? &front[j] : &unusedFront, back ? &back[j] : &unusedBack,
                                true);
        }
    }
}

RippleProcess::RippleProcess(Host* host, FixedRippleSupport* support)
    : LineGroup(host), fSupport(support) {}

// Unfolds the polar maps in parallel bands. Map row i writes only destination rows cy - i and cy +
// i + 1, so no two bands touch the same line and no locking is needed.
void RippleProcess::Process() {
    FixedRippleSupport& s = *fSupport;
    const SInt32 rows = s.Rows();
    if (rows < 1)
        return;
    BankQueue* queue = GetHost() ? GetBankQueue() : nullptr;
    LineGroupSetup(rows, queue ? 16 : 1, 0);
    // Light alone also needs this pass, because it sets the line bounds even when no point moves.
    if (s.HasDisplacement() || s.HasLight())
        RunBands(queue, kNoAbortPolling,
                 [this](SInt32, SInt32 first, SInt32 last) { MapRows(first, last); });
    // Only MapRows reads the displacements, so they can go before the light map takes its memory.
    // The source and light maps must stay until LightRows is done.
    s.DeleteDisplacementMap();
    if (s.HasLight()) {
        auto light = std::make_unique<LightMap>(s.Width() + 1, s.Height() + 1);
        // FixedRipple catches this and answers memFullErr.
        if (!light->IsValid())
            throw std::bad_alloc();
        s.SetLightMap(std::move(light));
        RunBands(queue, kNoAbortPolling,
                 [this](SInt32, SInt32 first, SInt32 last) { LightRows(first, last); });
    }
    s.DeleteSourceAndLightMaps();
}

void RippleProcess::MapRows(SInt32 first, SInt32 last) const {
    const FixedRippleSupport& s = *fSupport;
    FixedDistortionMap& map = *s.DistortionMapOf();
    const SInt32 W = s.Width(), H = s.Height(), cx = s.CentreColumn(), cy = s.CentreRow();
    const SInt32 Cy = s.CentreV24(), Cx = s.CentreH24();
    const bool points = s.HasDisplacement();
    // Row H and column W count as inside, since the map has one more of each than the source.
    const auto inside = [H](SInt32 row) { return row >= 0 && row <= H; };
    const auto set = [&](SInt32 row, SInt32 column, SInt32 v, SInt32 h) {
        if (column >= 0 && column <= W)
            *map.MapPoint(long(row), long(column)) = Fixed24Point{v, h};
    };
    for (SInt32 i = first; i <= last; ++i) {
        const SInt32 up = cy - i, low = cy + i + 1;
        // A row beyond the frame on either side is left alone.
        const bool upRow = inside(up), writeLow = inside(low);
        const Fixed24PPoint* source = s.SourceMap()->SourceStart(i);
        const Fixed24PPoint* displacement = s.DisplacementMapOf()->DispStart(i);
        if (s.QuadrantMode()) {
            const SInt32 n = s.SourceMap()->LineValues()[i];
            // Inclusive bounds: centre column 30 with 10 points gives 21 .. 40. The right half
            // starts at cx + 1 and the left half at cx, so they never overlap.
            const SInt32 lo = std::max(cx + 1 - n, 0), hi = std::min(cx + n, W);
            if (upRow)
                map.SetLineBounds(up, lo, hi);
            if (writeLow)
                map.SetLineBounds(low, lo, hi);
            if (!points)
                continue;
            const SInt32 right = std::min(n, W - cx), left = std::min(n, cx + 1);
            for (SInt32 k = 0; k < std::max(right, left); ++k) {
                const SInt32 r = Add24(source[k].radius, displacement[k].radius);
                SInt32 as, ac, bs, bc;
                // The left side mirrors the source angle but keeps the sign of the displacement,
                // so all quadrants turn the same way. At 30 degrees displaced by 5, a is 35 and b
                // is 155. The lower points are the half-turn opposites, got by negation: lower
                // left from a and lower right from b.
                RipplePolarToOffset(r, Add24(source[k].angle, displacement[k].angle), &as, &ac);
                RipplePolarToOffset(
                    r, Add24(kFix24Degrees180 - source[k].angle, displacement[k].angle), &bs, &bc);
                if (k < right) {
                    // Angles count upwards while rows count down, so the sine is subtracted from
                    // the centre.
                    if (upRow)
                        set(up, cx + 1 + k, Add24(Cy, -as), Add24(Cx, ac));
                    if (writeLow)
                        set(low, cx + 1 + k, Add24(Cy, bs), Add24(Cx, -bc));
                }
                if (k < left) {
                    if (upRow)
                        set(up, cx - k, Add24(Cy, -bs), Add24(Cx, bc));
                    if (writeLow)
                        set(low, cx - k, Add24(Cy, as), Add24(Cx, -ac));
                }
            }
            continue;
        }
        const EllipseSupport& e = *s.Ellipse();
        if (!e.LineUsed(i))
            continue;
        const SInt32 a = std::max(e.LineStart(i), 0), b = std::min(e.LineEnd(i), s.Columns() - 1);
        if (upRow)
            map.SetLineBounds(up, std::max(cx + a - W, 0), std::min(cx + b - W, W));
        if (writeLow)
            map.SetLineBounds(low, std::max(cx + W - b, 0), std::min(cx + W - a, W));
        if (!points)
            continue;
        for (SInt32 j = a; j <= b; ++j) {
            SInt32 as, ac;
            RipplePolarToOffset(Add24(source[j].radius, displacement[j].radius),
                                Add24(source[j].angle, displacement[j].angle), &as, &ac);
            if (upRow)
                set(up, cx + j - W, Add24(Cy, -as), Add24(Cx, ac));
            if (writeLow)
                set(low, cx + W - j, Add24(Cy, as), Add24(Cx, -ac));
        }
    }
}

// Shades the destination from the undisplaced polar positions, with the same split into rows as
// MapRows and hence the same freedom from locking.
void RippleProcess::LightRows(SInt32 first, SInt32 last) const {
    const FixedRippleSupport& s = *fSupport;
    LightMap& light = *s.LightMapOf();
    const WaveLight& wave = *s.Light();
    const SInt32 W = s.Width(), H = s.Height(), cx = s.CentreColumn(), cy = s.CentreRow();
    const auto inside = [H](SInt32 row) { return row >= 0 && row <= H; };
    const auto put = [&](SInt32 row, SInt32 column, SInt32 front, SInt32 back, SInt32 angle) {
        if (column >= 0 && column <= W)
            light.LineStart(row)[column] = wave.Shade(front, back, angle);
    };
    for (SInt32 i = first; i <= last; ++i) {
        const SInt32 up = cy - i, low = cy + i + 1;
        const bool upRow = inside(up), lowRow = inside(low);
        const Fixed24PPoint* source = s.SourceMap()->SourceStart(i);
        const SInt32* front = s.PolarLight() ? s.PolarLight()->FacingLightStart(i) : nullptr;
        const SInt32* back = s.PolarLight() ? s.PolarLight()->OppositeLightStart(i) : nullptr;
        if (s.QuadrantMode()) {
            const SInt32 n = s.SourceMap()->LineValues()[i];
            const SInt32 right = std::min(n, W - cx), left = std::min(n, cx + 1);
            for (SInt32 k = 0; k < std::max(right, left); ++k) {
                SInt32 f, b;
                // A circle has no light map of its own; its light comes from the radial tables by
                // distance.
                if (front) {
                    f = front[k];
                    b = back[k];
                } else {
                    f = s.RadialTable(2).At(source[k].radius);
                    b = s.RadialTable(3).At(source[k].radius);
                }
                // Unlike the displacement, the light needs the true direction of each point: an
                // angle of 30 degrees becomes 330 lower right, 150 upper left and 210 lower left.
                const SInt32 t = source[k].angle;
                if (k < right) {
                    if (upRow)
                        put(up, cx + 1 + k, f, b, t);
                    if (lowRow)
                        put(low, cx + 1 + k, f, b, kFix24Degrees360 - t);
                }
                if (k < left) {
                    if (upRow)
                        put(up, cx - k, f, b, kFix24Degrees180 - t);
                    if (lowRow)
                        put(low, cx - k, f, b, kFix24Degrees180 + t);
                }
            }
            continue;
        }
        const EllipseSupport& e = *s.Ellipse();
        if (!e.LineUsed(i) || !front)
            continue;
        // Only the ellipse's span is written below, so the whole line is first set to 0 for the
        // columns beside it.
        if (upRow)
            std::fill_n(light.LineStart(up), W + 1, 0);
        if (lowRow)
            std::fill_n(light.LineStart(low), W + 1, 0);
        const SInt32 a = std::max(e.LineStart(i), 0), b = std::min(e.LineEnd(i), s.Columns() - 1);
        for (SInt32 j = a; j <= b; ++j) {
            const SInt32 t = source[j].angle;
            if (upRow)
                put(up, cx + j - W, front[j], back[j], t);
            if (lowRow)
                put(low, cx + W - j, front[j], back[j],
                    t >= kFix24Degrees180 ? t - kFix24Degrees180 : t + kFix24Degrees180);
        }
        if (upRow)
            light.CorrectTLBRSymmetry(up, cy);
        if (lowRow)
            light.CorrectTLBRSymmetry(low, cy);
    }
}

// Scales the settings, builds the wave, then runs the stages. Answers paramErr for invalid or
// unequal images, userCanceledErr after an abort and memFullErr when memory runs out. With radius
// 0, or with no amplitude and neutral light, the source is copied unchanged.
OSErr FixedRipple(Host* host, const PixWorld& source, const PixWorld& destination,
                  const RippleBackEndDataBlock& settings, RenderQuality quality,
                  bool fieldRendering, PixelChooser** choosers, long chooserCount,
                  ProcessMap* pinMap) {
    if (!source.Valid() || !destination.Valid() || source.Width() != destination.Width() ||
        source.Height() != destination.Height())
        return paramErr;
    // A copy: a second call with the same record renders the same ripple.
    RippleBackEndDataBlock record = settings;
    if (record.radius == 0.0f ||
        (record.radialAmplitude == 0.0f && record.tangentialAmplitude == 0.0f &&
         record.lightAmount == 0.0f && record.lightLevel == 256)) {
        source.CopyTo(destination, nullptr);
        return noErr;
    }
    // The maps measure angles counterclockwise on screen; the negated sign makes a positive
    // setting tilt the long axis clockwise. 30 becomes 330 in the support.
    record.ellipseAngle = -record.ellipseAngle;
    // An amplitude of 25 becomes 2.5 in mode 0, 250 in mode 2 and 2500 in mode 3, and stays 25 in
    // others. Modes 2 and 3 also lengthen the wave.
    switch (record.unitsMode) {
    case 0:
        record.radialAmplitude /= 10.0f;
        record.tangentialAmplitude /= 10.0f;
        break;
    case 2:
        record.radialAmplitude *= 10.0f;
        record.tangentialAmplitude *= 10.0f;
        record.wavelength *= 5.0f;
        break;
    case 3:
        record.radialAmplitude *= 100.0f;
        record.tangentialAmplitude *= 100.0f;
        record.wavelength *= 100.0f;
        break;
    default:
        break;
    }
    FillDistortionTables();
    const SInt32 W = source.Width(), H = source.Height();
    const bool bilinear = quality == 2;
    // Vertical first, as the support reads it; the settings give fractions of the size, so 0.5 of
    // 640 columns is 320.
    const float centre[2] = {float(H) * record.centreY, float(W) * record.centreX};
    // The negated test also catches a NaN. One pixel per half wave is the least, which keeps the
    // division below finite and the step at 180 degrees or less.
    if (!(record.wavelength >= 1.0f))
        record.wavelength = 1.0f;
    if (record.noLight) {
        record.lightAmount = 0.0f;
        record.lightLevel = 256;
    }
    // A wavelength of 20 gives 9 degrees per pixel, so a full cycle spans 40 pixels.
    const float degreesPerPixel = 180.0f / record.wavelength;
    try {
        // The support keeps pointers to the wave and the sampler, so both are declared before it
        // and outlive it.
        WaveTable wave;
        if (record.chaos <= 0.0f)
            wave.MakeWavetable(record.waveform, true);
        else
            wave.MakeChaosBlendWavetable(record.waveform, record.blend, record.chaos);
        wave.Normalize();
        wave.Distort(record.distortion);
        FilterUtil sampler(source, H, W, fieldRendering,
                           bilinear ? kFilterQualityNone : kFilterQualityNearest);
        FixedRippleSupport support(host, &sampler, centre, bilinear, source, record, &wave,
                                   degreesPerPixel);
        // Tested first, because an aborted support still counts as ready while its maps are
        // unfinished.
        if (support.Aborted())
            return userCanceledErr;
        if (!support.Ready())
            return memFullErr;
        RippleProcess(host, &support).Process();
        FixedDistortionMap* map = support.DistortionMapOf();
        // The same test as the support's fHasLight, applied to the same record, so the lit process
        // is chosen exactly when light was set up.
        if (record.lightAmount != 0.0f || record.lightLevel < 256) {
            DistortionProcess process(host, destination, source, map, &sampler, bilinear,
                                      record.pinMode, EnginePixel(record.colour),
                                      support.LightMapOf(), record.applyMode, record.lightLevel,
                                      support.HasDisplacement(), choosers, chooserCount,
                                      record.opacity, pinMap, false);
            process.Process();
        } else {
            DistortionProcess process(host, destination, source, map, &sampler, bilinear,
                                      record.pinMode, choosers, chooserCount, record.opacity,
                                      pinMap, record.noLight != 0);
            process.Process();
        }
        return map->IsCanceled() ? userCanceledErr : noErr;
    } catch (const std::bad_alloc&) {
        if (host)
            host->PostMemoryAlert();
        return memFullErr;
    }
}

ZKT_END_NAMESPACE
