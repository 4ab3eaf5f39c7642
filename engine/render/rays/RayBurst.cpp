/*
 * Turns one burst's parameters into drawn rays, an optional glow and an optional angular focus
 * matte. The constructor converts the parameters to fields; Render then prepares the focus maps,
 * draws the glow into its own image, lays out the rays and composes the result. Each ray passes
 * from LayOutRays through AddRayWithSplits to AddSingleRay, which feeds the focus maps and, where
 * an outline is wanted, the path builder. The maps, the split sequence and fFirstRayAdded carry
 * state from ray to ray, and fFirstRayAdded is not cleared, so an object serves one Render.
 */
#include "RayBurst.h"

#include "RayBurstRenderer.h"
#include "RayHelpers.h"
#include "RaysParams.h"
#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LException.h"
#include "foundation/MinMax.h"
#include "image/PixWorld.h"
#include "jobs/Host.h"
#include "jobs/LensFlareTestParms.h"
#include "platform/Handles.h"
#include "render/lightrays/RayCompositing.h"
#include "render/paths/CFixedPathBuilder.h"
#include "render/paths/CPathGroup.h"
#include "render/paths/LPath.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

ZKT_BEGIN_NAMESPACE

using namespace rays;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Type 1 has no name and is tested as a literal: it is the pen gradient without the hollow flag.
// Values outside 1..4 take the split radial gradient.
enum : UInt8 { kGradientRadial = 0, kGradientHollowContour = 2, kGradientCenter = 3 };
enum : UInt8 { kGradientHollowCenter = 4 };
enum : UInt8 { kNarrowHigh = 0, kNarrowLow = 1 };

// A value held to 0..max; NaN gives 0.
float ClampCount(float v, float max) {
    return v >= 0 ? (v <= max ? v : max) : 0.0f;
}

[[noreturn]] void ThrowMemory() {
    // MemError can report no error, so -108 stands in to keep the thrown code from being 0.
    const SInt32 code = MemError();
    throw LException(code != 0 ? code : -108);
}

void AddCircle(CFixedPathBuilder& builder, const FixedPoint& centre, Fixed radius) {
    // The arc starts at angle 0, so the pen must first be at the circle's rightmost point. The sum
    // is made unsigned because signed overflow would be undefined.
    builder.MoveTo(SInt32(UInt32(radius) + UInt32(centre.x)), centre.y, false);
    builder.ArcTo(0, kFixed2Pi, radius, centre, false);
}

} // namespace

// The order of the reads matters: length comes before thickness, the shape before the fill test,
// the ray focus before the glow focus, and the matte switch before the matte-only flag, as each
// later value uses the earlier one.
RayBurst::RayBurst(Host* host, BaseKeyFrame& keyFrame, long burstIndex, float destWidth,
                   float lengthUnit, RayBurstRenderer* owner)
    : BaseRenderer(host, keyFrame), fOwner(owner),
      fTransferMode(ConvertTBlitransferMode(eLensBlitScreen)), fBurstIndex(burstIndex) {
    if (gLensFlareTestParms[0].load(std::memory_order_relaxed) != 0)
        fSplitGradient = eSplitLoopBackAndForth;

    // The count is a whole number, and 0 is allowed: LayOutRays then runs no iteration, so the
    // step it gets by dividing by the count is not used.
    fCount = float(RoundHalfAwayToSInt32(ClampCount(Param(kCountID), kMaxRayCount)));
    fLength = Param(kLengthID) * lengthUnit;
    fThickness = Param(kThicknessID) / 100.0f;
    switch (gLensFlareTestParms[1].load(std::memory_order_relaxed)) {
    case 0:
        // Thickness falls as length grows. At width 1000 and length 109.9 the factor is 1000 *
        // 0.11 / 110 = 1, and about twice that length halves it. The added 0.1 keeps the divisor
        // above zero at length 0.
        fThickness = fThickness * destWidth * 0.11f / (fLength + 0.1f);
        break;
    case 1:
        // The tuning value plus 0.01 takes the place of the fixed 0.11; other test settings leave
        // the thickness unscaled.
        fThickness = fThickness *
                     (gLensFlareTuningParms[1].load(std::memory_order_relaxed) + 0.01f) *
                     destWidth / (fLength + 0.1f);
        break;
    default:
        break;
    }

    fRotation = float(double(Param(kRotationID)) * kPi / 180.0);
    fIntensity = Param(kIntensityID);
    fInsideColor = GetParamColor(kInsideColorID + UInt32(burstIndex) * kSubIndexStep);
    fOutsideColor = GetParamColor(kOutsideColorID + UInt32(burstIndex) * kSubIndexStep);
    fShaper.SetDestWidth(UInt16(TruncToSInt32(destWidth)));
    fSplits = Param(kSplitsID);
    fSplitWidth = Param(kSplitWidthID) / 100.0f;
    fSplitSoftness = Param(kSplitSoftnessID) / 100.0f;
    fAngularSplits = ClampCount(Param(kAngularSplitsID), kMaxAngularSplits);
    fAngularSplitWidth = Param(kAngularSplitWidthID) / 100.0f;
    fSplitFadeTime = Param(kSplitFadeTimeID) / 100.0f;
    fCenterWidth = Param(kCenterWidthID) / 100.0f;

    fGradientType = UInt8(Option(kGradientTypeID));
    fCenterOverlap = Param(kCenterOverlapID) / 100.0f;
    fGlowRadius = Param(kGlowRadiusID) / 100.0f;
    // Stored inverted: a falloff of 30 becomes 0.7.
    fGlowFalloff = 1.0f - Param(kGlowFalloffID) / 100.0f;
    fScaleThicknessToCount = Option(kScaleThicknessToCountID) != 0;
    fSinglePath = Option(kOutlineMethodID) != 0;
    fAspect = Param(kAspectID);
    fShaper.SetShapeType(RayShapeType(Option(kShapeID)));
    // Fill shapes add no ray outlines, since AddSingleRay returns before the shaper. Render draws
    // one circle instead, which needs the single-path branch.
    if (fShaper.IsFill())
        fSinglePath = true;
    fPinchRadius = Param(kPinchRadiusID) / 100.0f;
    fBunching = Param(kBunchingID) / 100.0f;
    fRayFocus = Param(kRayFocusID) / 100.0f;
    fAngularWidth = float(double(Param(kAngularWidthID)) * kPi / 180.0);
    fCenterOffsetX = Param(kCenterOffsetXID) / 100.0f;
    fCenterOffsetY = Param(kCenterOffsetYID) / 100.0f;
    fGlowIntensity = Param(kGlowIntensityID);
    fGlowFocus = Option(kUseRayFocusForGlowID) != 0 ? fRayFocus : Param(kGlowFocusID) / 100.0f;
    fUniformAngularFocus = Option(kUniformAngularFocusID) != 0;
    fFocusRadius = Param(kFocusRadiusID) * lengthUnit;
    // With radius 50, inside falloff 10 and outside falloff 20, the three radii are 40, 50 and 70
    // length units.
    fFocusInnerRadius = fFocusRadius - Param(kFocusInsideFalloffID) * lengthUnit;
    fFocusOuterRadius = fFocusRadius + Param(kFocusOutsideFalloffID) * lengthUnit;

    // The one parameter every burst reads at its own ID.
    if (GetOption(kUseRayColorsForGlowID) != 0) {
        fGlowInsideColor = fInsideColor;
        fGlowOutsideColor = fOutsideColor;
    } else {
        fGlowInsideColor = GetParamColor(kGlowInsideColorID + UInt32(burstIndex) * kSubIndexStep);
        fGlowOutsideColor = GetParamColor(kGlowOutsideColorID + UInt32(burstIndex) * kSubIndexStep);
    }

    fOutsideFade = Param(kOutsideFadeID) / 100.0f;
    // A setting of 100 gives 1.02, so the gradient reaches slightly past the end of the ray.
    fGradientRadiusScale = Param(kGradientRadiusScaleID) * 1.02f / 100.0f;
    fContourSoftness = Param(kContourSoftnessID) * lengthUnit / 100.0f;
    fScaleToRayLength = Option(kScaleToRayLengthID) != 0;
    fAngularSplitsOn = Option(kAngularSplitsOnID) != 0;
    fFocusMatteOn = Option(kFocusMatteOnID) != 0;
    fGlowOn = Option(kGlowOnID) != 0;
    fRaySplitsOn = Option(kRaySplitsOnID) != 0;
    // Matte-only has no effect unless the focus matte itself is on.
    fRenderMatteOnly = Option(kRenderMatteOnlyID) != 0 && fFocusMatteOn;

    fSplitGradient = SplitGradientType(Option(kSplitGradientID));
    // Zero splits still gives MakeGradient a count of 1, because it passes fSplits + 1.
    if (!fRaySplitsOn) {
        fSplits = 0;
        fSplitGradient = eSplitLoop;
    }

    fTransferMode = ConvertTBlitransferMode(LensBlitApplyMode(Option(kRayOnRayModeID)));
    fSplitNarrowsRays = UInt8(Option(kSplitNarrowsRaysID));
    fSplitVariance.Initialize(VarianceType(Option(kSplitVarianceTypeID)),
                              Param(kSplitVarianceSeedID), Param(kSplitVarianceStartID), 0);

    // Clearing the flag here spares Render the glow image when the glow would add nothing, or when
    // the matte alone is wanted.
    if (fGlowIntensity == 0 || fGlowRadius == 0 || fRenderMatteOnly)
        fGlowOn = false;
}

float RayBurst::Param(UInt32 id) const {
    // Each burst has its own copy of a parameter: burst 0 reads the id itself, burst 2 reads id +
    // 2 * kSubIndexStep.
    return GetParam(id + UInt32(fBurstIndex) * kSubIndexStep);
}

UInt32 RayBurst::Option(UInt32 id) const {
    return GetOption(id + UInt32(fBurstIndex) * kSubIndexStep);
}

float RayBurst::S(UInt8 selector) {
    // S is an offset around 0 and F a factor around 1, so without an owner these defaults leave
    // the values they are applied to unvaried.
    return fOwner ? fOwner->SumVariances(selector, (unsigned long)fBurstIndex) : 0.0f;
}

float RayBurst::F(UInt8 selector) {
    return fOwner ? fOwner->SumVariancesFromOne(selector, (unsigned long)fBurstIndex) : 1.0f;
}

TFixedTexture* RayBurst::MakeGradient(const FixedPoint& centre, Fixed radius,
                                      const EnginePixel& inside, const EnginePixel& outside,
                                      float centerWidth, const SingleRay* ray) const {
    // A ray, when given, supplies its own colours and centre width to the pen and centre
    // gradients. The radial case takes them from the arguments, so callers must pass matching
    // values there too. The null ray is the single-path case.
    switch (fGradientType) {
    case 1:
    case kGradientHollowContour:
        return ray ? CreatePenGradient(*ray, fGradientType == kGradientHollowContour, fOutsideFade)
                   : CreatePenGradient(inside, outside, centerWidth,
                                       fGradientType == kGradientHollowContour, fOutsideFade);
    case kGradientCenter:
    case kGradientHollowCenter:
        return ray ? CreateCenterGradient(&centre, *ray, fGradientType == kGradientHollowCenter,
                                          fOutsideFade)
                   : CreateCenterGradient(&centre, inside, outside, centerWidth,
                                          fGradientType == kGradientHollowCenter, fOutsideFade);
    default:
        return CreateSplitRadialGradient(&centre, radius, inside, outside, centerWidth, fSplits + 1,
                                         fSplitWidth, 1 - fSplitSoftness, fSplitGradient, 1.0f,
                                         fOutsideFade);
    }
}

bool RayBurst::Render(const PixWorld& destination, float gamma, long bias) {
    Host* host = GetHost();
    // Both maps must be set up before the rays are laid out, because AddSingleRay adds a bump to
    // them for every ray or split.
    fRayFocusMap.Setup(0.0f, host, fFocusInnerRadius, fFocusRadius, fFocusOuterRadius,
                       fUniformAngularFocus);
    fGlowFocusMap.Setup(0.0f, host, fFocusInnerRadius, fFocusRadius, fFocusOuterRadius,
                        fUniformAngularFocus);

    BlitDevice device;
    destination.GetBlitDevice(&device);
    PixWorld glowWorld;
    CFixedPathBuilder builder;
    CPathGroup group;

    const FixedPoint centre =
        fOwner ? fOwner->OffsetPoint(fCenterOffsetX, fCenterOffsetY, 0.0f) : FixedPoint{0, 0};
    const bool normalize = fOwner && fOwner->GetNormalizeColors();
    // Copies are scaled, not the fields: LayOutRays starts from the unscaled colours and
    // AddSingleRay applies fIntensity itself, so scaling the fields would count the intensity
    // twice.
    EnginePixel inside = fInsideColor, outside = fOutsideColor;
    ScaleColor(inside, fIntensity, normalize);
    ScaleColor(outside, fIntensity, normalize);

    // The glow gets an image of its own so that its focus map can scale it apart from the rays. It
    // must start transparent, as it is screened over the destination at the end.
    if (fGlowOn) {
        if (!glowWorld.Size(destination.Box()))
            ThrowMemory();
        glowWorld.Fill(EnginePixel::Transparent);
        DrawGlowDisc(glowWorld, centre);
    }

    if (fSinglePath)
        BuildSinglePathRays(builder, group, centre);
    else
        BuildRays(builder, group, centre);

    float sx = 1.0f, sy = 1.0f;
    if (fOwner)
        fOwner->ConvertStretch(fAspect, sx, sy);
    // Runs after all bumps are in, since the table is built from them. Centre and stretch must be
    // set before the world is scaled, so that the matte lines up with the stretched rays.
    auto applyMap = [&](AngularScaleMap& map, const PixWorld& world) {
        map.BuildFixedTable();
        map.SetCenter(centre);
        map.SetStretch(sx, sy);
        map.ScaleWorld(world, gamma, bias);
    };

    if (fRenderMatteOnly) {
        // Scaling plain white by the ray map leaves the matte itself as the picture.
        destination.Fill(EnginePixel::White);
        applyMap(fRayFocusMap, destination);
    } else {
        // In this mode the builder holds all the outlines, or the one circle of a fill shape, and
        // they share a single texture. Otherwise the group already has one path per ray and
        // nothing is left to add.
        if (fShaper.IsFill() || fSinglePath) {
            const Fixed r = FloatToFixed(fLength * fGradientRadiusScale);
            if (fShaper.IsFill())
                AddCircle(builder, centre, r);
            std::unique_ptr<LPath> path(builder.GetLPath());
            path->SetTransferMode(fTransferMode);
            TFixedTexture* texture =
                MakeGradient(centre, r, inside, outside, fCenterWidth, nullptr);
            TRACEGradient(texture, false);
            path->SetTexture(texture);
            if (fGradientType == 1 || fGradientType == kGradientHollowContour)
                path->SetPen(FloatToFixed(fContourSoftness));
            if (fOwner)
                fOwner->ApplyStretchedPixelAspectMatrix(path.get(), &centre, fAspect);
            // Until this release the unique_ptr frees the path if a step throws; afterwards the
            // group holds it.
            group.AddPath(path.release(), 0);
        }
        group.Draw(device, kRenderAllLines);
        // The matte is applied before the glow is composed. In the other order the ray map would
        // also scale the glow, on top of the glow's own map.
        if (fFocusMatteOn) {
            applyMap(fRayFocusMap, destination);
            if (fGlowOn)
                applyMap(fGlowFocusMap, glowWorld);
        }
        if (fGlowOn)
            Composite(glowWorld, destination, destination, ePixelApplyScreen);
    }
    // Without a host nobody can ask to stop, so the result is false.
    return host ? host->ProgressReport(0, 0) : false;
}

// Fills a circle of the burst's length with the glow gradient. It uses its own builder, so the ray
// builder stays empty for the rays, and the same stretch as the rays, so both keep one shape.
void RayBurst::DrawGlowDisc(const PixWorld& glowWorld, const FixedPoint& centre) {
    const bool normalize = fOwner && fOwner->GetNormalizeColors();
    EnginePixel inside = fGlowInsideColor, outside = fGlowOutsideColor;
    ScaleColor(inside, fGlowIntensity, normalize);
    ScaleColor(outside, fGlowIntensity, normalize);
    const Fixed radius = FloatToFixed(fLength);
    TFixedTexture* texture = CreateSuperimposed2ColorGradient(&centre, radius, inside, outside,
                                                              fGlowRadius, fGlowFalloff);
    CFixedPathBuilder builder;
    AddCircle(builder, centre, radius);
    std::unique_ptr<LPath> path(builder.GetLPath());
    path->SetTransferMode(fTransferMode);
    path->SetTexture(texture);
    TRACEGradient(texture, false);
    if (fOwner)
        fOwner->ApplyStretchedPixelAspectMatrix(path.get(), &centre, fAspect);
    BlitDevice device;
    glowWorld.GetBlitDevice(&device);
    path->Draw(device, kRenderAllLines);
}

void RayBurst::BuildRays(CFixedPathBuilder& builder, CPathGroup& group, const FixedPoint& centre) {
    // Separate paths have separate textures, so each ray needs its own colours, gradient radius
    // and centre width.
    LayOutRays(builder, group, centre, true);
}

void RayBurst::BuildSinglePathRays(CFixedPathBuilder& builder, CPathGroup& group,
                                   const FixedPoint& centre) {
    // All rays share one texture here, so the colour fields stay unset; AddSingleRay returns
    // before it would read them.
    LayOutRays(builder, group, centre, false);
}

void RayBurst::LayOutRays(CFixedPathBuilder& builder, CPathGroup& group, const FixedPoint& centre,
                          bool colours) {
    const float n = fCount, w = fAngularWidth, step = w / n;
    // Thickness is a share of the angle between neighbouring rays, or of a fixed 0.5 when it
    // should not depend on the count.
    const float baseThickness = fThickness * (fScaleThicknessToCount ? step : 0.5f);
    const HSVColor insideHSV(fInsideColor), outsideHSV(fOutsideColor);
    SingleRay ray;
    ray.origin = centre;
    ray.intensity = 1.0f;
    for (long i = 0; float(i) < n; ++i) {
        // Rays sit in the middle of equal steps around 0. Four rays over 360 degrees fall at -135,
        // -45, 45 and 135.
        const float a = (float(i) + 0.5f) * step - w / 2;
        // Full bunching replaces a by a * |a| / w: in a 360 degree fan, 135 becomes about 50.6 and
        // 45 about 5.6, so rays crowd towards the middle. The middle ray of an odd count has a = 0
        // and would otherwise divide zero by zero.
        const float bunched =
            a != 0 ? (1 - fBunching) * a + fBunching * a * a * a / (Abs(a) * w) : 0.0f;
        ray.length = fLength + S(kVaryLength) * fLength;
        ray.angle = fRotation + bunched + 0.5f * S(kVaryAngle);
        ray.thickness = baseThickness + S(kVaryThickness) * baseThickness;
        if (colours) {
            // Locals fix the order in which the owner is asked, which C++ leaves open for operands
            // of one expression. The HLS selector is asked separately for hue, saturation and
            // intensity.
            const float hls = S(kVaryColorsHLS);
            const float hue = 50.0f * (S(kVaryHues) + hls);
            const float insideExtra = 50.0f * S(kVaryInsideHue);
            const float outsideExtra = 50.0f * S(kVaryOutsideHue);
            const float hlsSaturation = F(kVaryColorsHLS);
            const float saturation = hlsSaturation * F(kVarySaturation);
            const float hlsIntensity = F(kVaryColorsHLS);
            const float f = hlsIntensity * F(kVaryIntensity);
            ray.insideIntensity = F(kVaryInsideIntensity) + f;
            ray.outsideIntensity = F(kVaryOutsideIntensity) + f;
            const float g = S(kVaryGradientCenter);

            HSVColor in = insideHSV;
            in.RotateHue(hue + insideExtra, saturation);
            in.ToPix32(ray.insideColor);
            HSVColor out = outsideHSV;
            out.RotateHue(hue + outsideExtra, saturation);
            out.ToPix32(ray.outsideColor);

            ray.gradientRadius = (fScaleToRayLength ? ray.length : fLength) * fGradientRadiusScale;
            ray.centerWidth = Min(1.0f, Max(0.0f, fCenterWidth + g));
        }
        // Ray i's splits read the split sequence from position 50 i.
        fSplitVariance.Reset();
        fSplitVariance.Skip(SInt32(50 * i));
        AddRayWithSplits(builder, group, ray);
    }
}

void RayBurst::AddRayWithSplits(CFixedPathBuilder& builder, CPathGroup& group,
                                const SingleRay& ray) {
    const float a = fAngularSplits;
    if (a == 0 || !fAngularSplitsOn) {
        AddSingleRay(builder, group, ray);
        return;
    }
    // A fractional setting adds a split that is still fading in: 2.5 gives ceil(3.5) = 4, with
    // indices 0 to 3.
    const int n = CeilToInt(a + 1);
    std::vector<SingleRay> splits;
    try {
        splits.assign(size_t(n), ray);
    } catch (const std::bad_alloc&) {
        throw LException(-108);
    }
    for (int k = 0; k < n; ++k) {
        splits[size_t(k)].splitIndex = k;
        ApplySplitVariance(k, splits[size_t(k)]);
    }
    // Normalizing needs every split's intensity, so all are varied first and added only in a
    // second pass. Narrowing then uses the normalized values.
    NormalizeRayIntensities(splits.data(), n);
    for (SingleRay& split : splits) {
        // At intensity 0.25 the high setting leaves a quarter of the thickness and the low setting
        // half; other values leave it unchanged.
        if (fSplitNarrowsRays == kNarrowHigh)
            split.thickness *= split.intensity;
        else if (fSplitNarrowsRays == kNarrowLow)
            split.thickness *= std::sqrt(split.intensity);
        AddSingleRay(builder, group, split);
    }
}

void RayBurst::ApplySplitVariance(long splitIndex, SingleRay& split) {
    const float a = fAngularSplits;
    // Each call takes four values and uses the second and third. The unused draws keep the stride
    // at four, so dropping one would shift the values of all later splits of the ray.
    fSplitVariance.Next(false);
    const float r1 = fSplitVariance.Next(false);
    const float r2 = fSplitVariance.Next(false);
    fSplitVariance.Next(false);
    float rayMaximum = 0, angleOffset = 0, factor;
    if (splitIndex == 0) {
        factor = RayIntensityWave(a);
    } else {
        const float k = float(splitIndex);
        // Split k starts to appear when the setting a passes k - 1 and peaks at rayMaximum. With k
        // = 1, r1 = 0 and fade time 0.2 the peak is at 2.
        rayMaximum = (k - 1) + 10 * (r1 + fSplitFadeTime);
        angleOffset = 5 * r2 * fAngularSplitWidth;
        // Before its peak a split ramps up linearly: with k = 1 and the peak at 2, a = 1 gives 1 /
        // 2. After the peak the wave takes over. The divisor is positive here, because the
        // caller's split count keeps k - 1 below a, and this branch needs rayMaximum to be at
        // least a.
        factor =
            rayMaximum < a ? RayIntensityWave(a - rayMaximum) : (a + 1 - k) / (rayMaximum + 1 - k);
        split.angle += angleOffset;
    }
    split.intensity *= factor;
    RayTrace("iRay = %3d, rayMaximum =  %6.3f, intensityFactor = %6.3f  angleOffset = %6.3f\n",
             int(splitIndex), double(rayMaximum), double(factor),
             double(angleOffset) * 180.0 / kPi);
}

// Adds the ray to the focus maps first and only then decides on an outline, so fill shapes and
// matte-only renders still get their matte. The ray is taken by value because its colours are
// scaled in place further down.
void RayBurst::AddSingleRay(CFixedPathBuilder& builder, CPathGroup& group, SingleRay ray) {
    const float amount = F(kVaryFocusIntensity) * ray.intensity;
    const float angle = S(kVaryFocusAngle) + ray.angle;
    const float raySoftness = 0.05f * S(kVaryFocus) + fRayFocus;
    const float width = S(kVaryFocusWidth) / fCount + ray.thickness;
    const float glowSoftness = 0.05f * S(kVaryFocus) + fGlowFocus;
    fRayFocusMap.AddBump(amount, angle, raySoftness, width);
    if (fRenderMatteOnly)
        return;
    fGlowFocusMap.AddBump(amount, angle, glowSoftness, width);
    // This shape extends to both sides of the centre, so the maps need a second bump half a turn
    // away.
    if (fShaper.GetRayShapeType() == eRayBidirectionalTaper) {
        const float opposite = float(double(angle) + kPi);
        fRayFocusMap.AddBump(amount, opposite, raySoftness, width);
        fGlowFocusMap.AddBump(amount, opposite, glowSoftness, width);
    }
    const bool fill = fShaper.IsFill();
    // A ray with no length, thickness or intensity gets no outline, and fFirstRayAdded stays as it
    // was, so the flag marks the first ray that really reached the builder.
    if (!(ray.length > 0 && ray.thickness > 0 && fIntensity > 0 && !fill && ray.intensity > 0))
        return;
    fShaper.AddRay(builder, ray.origin, ray.angle, ray.thickness, ray.length, fPinchRadius,
                   fCenterOverlap, fSinglePath && fFirstRayAdded);
    fFirstRayAdded = true;
    // The outline stays in the builder for Render to collect once all the rays are in.
    if (fSinglePath)
        return;
    std::unique_ptr<LPath> path(builder.GetLPath());
    path->SetTransferMode(fTransferMode);
    const bool normalize = fOwner && fOwner->GetNormalizeColors();
    // Three factors multiply: the burst's intensity, the split's share after normalizing, and the
    // ray's varied inside or outside intensity.
    ScaleColor(ray.insideColor, fIntensity * ray.intensity * ray.insideIntensity, normalize);
    ScaleColor(ray.outsideColor, fIntensity * ray.intensity * ray.outsideIntensity, normalize);
    TFixedTexture* texture = MakeGradient(ray.origin, FloatToFixed(ray.gradientRadius),
                                          ray.insideColor, ray.outsideColor, ray.centerWidth, &ray);
    path->SetTexture(texture);
    if (fGradientType == 1 || fGradientType == kGradientHollowContour)
        path->SetPen(FloatToFixed(fContourSoftness));
    if (fOwner)
        fOwner->ApplyStretchedPixelAspectMatrix(path.get(), &ray.origin, fAspect);
    group.AddPath(path.release(), 0);
    // Empties the builder so that the next ray's path does not contain this outline again.
    builder.Reset();
}

ZKT_END_NAMESPACE
