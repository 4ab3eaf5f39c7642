/*
 * Computes how strongly a cone-shaped light falls on each pixel of a row, optionally dimmed by a
 * gel or matte and joined by edge light. The constructors copy the settings, pull very distant
 * lights closer and tabulate what depends on the row, the column or the angle to the axis alone.
 * MakeLightValues then combines those tables for the lit span of one row: incidence times
 * intensity times falloff, with the gel's luma as a further factor. Row limits decide which pixels
 * are visited, so they must be in place before levels are requested.
 */
#include "SpotLight.h"

#include "LightingTables.h"

#include "foundation/CatmullRomSpline.h"
#include "foundation/ChannelMath.h"
#include "foundation/FixedMath.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"
#include "image/PixWorld.h"
#include "image/ProcessMap.h"
#include "render/resampling/DistortionMap.h"
#include "render/resampling/DistortionProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr double kPi = 3.14159265358979323846;
// 1.0 in 16.16, the scale shared by falloff, incidence and gel luma.
constexpr SInt32 kFalloffFull = 0x10000;
constexpr SInt32 kIntensityMax = 65535;
// Far lights are drawn toward the origin until their farthest corner is
// this close (squared), so that the squared distances in 1/16 px stay small.
constexpr float kFarLightLimit = 134217728.0f;   // 2^27
constexpr float kFarLightTarget = 131533373.44f; // 0.98 * 2^27
constexpr int kFarLightRounds = 10;
constexpr SInt32 kGelClamp = 8388608; // gel rows or columns
// These fill knots 0 to 9 of the falloff curve. Knot 10 is set by each constructor, either from
// the caller's end knot or to 1.
constexpr float kStandardKnots[10] = {0,
                                      0,
                                      16 / 255.0f,
                                      50 / 255.0f,
                                      93 / 255.0f,
                                      140 / 255.0f,
                                      185 / 255.0f,
                                      222 / 255.0f,
                                      246 / 255.0f,
                                      1.0f};

#if ZKT_IS_16BIT
// The ordinary levels of the 16-bit build end with a shift 7 bits smaller.
constexpr int kLevelShiftLess = 7;
#else
// The shift is made smaller by this amount, so in the 16-bit build ordinary levels come out 128
// times larger than in the 8-bit one.
constexpr int kLevelShiftLess = 0;
#endif

// In these two modes gels count by their luma only, and the record-based constructors leave the
// area outside the cone without ambient.
bool IsLightOnlyAlphaMode(PixelApplyMode mode) {
    return mode == ePixelApplyTransparency || mode == ePixelApplyOpacity;
}

// Negative values become 0 and values too large for 32 bits stick at the maximum instead of
// wrapping.
UInt32 Saturate32(int64_t v) {
    return UInt32(std::clamp<int64_t>(v, 0, INT64_C(0xFFFFFFFF)));
}

} // namespace

// The weights add up to 256, so the result is a factor near the 16.16 scale that can multiply a
// falloff directly. Opaque white in the 8-bit build gives 255 * 256 = 65280.
SInt32 SpotLight::PixelLuma(const EnginePixel& p) {
    const UInt32 y = 77u * p.red + 150u * p.green + 29u * p.blue;
#if ZKT_IS_16BIT
    UInt32 luma = y >> 7;
    // Transparency weakens the pixel, so a fully transparent gel pixel passes no light.
    if (p.alpha < kEngineChannelMax)
        luma = UInt32((UInt64(luma) * p.alpha) >> 15);
    return SInt32(luma);
#else
    // Multiplying by 32897 and shifting by 15 turns the division by 256 into one by 255 without a
    // divide. White at alpha 128 gives 65280 * 128 >> 8 = 32640, and then 32768.
    if (p.alpha < 255)
        return SInt32((UInt64((y * p.alpha) >> 8) * 32897) >> 15);
    return SInt32(y);
#endif
}

// ---------------------------------------------------------------------------
// Construction

SpotLight::SpotLight(Host* host, const PixWorld& source, const PixWorld& dest, const PixWorld& gel,
                     const PixWorld* lightApplyLayer, SpotLightDataBlock& block,
                     LightApplyDataBlock& apply, const FindEdgesDataBlock* edges)
    : HostDependent(host),
      SpotLightConic(std::max<SInt32>(dest.Height(), 0), std::max<SInt32>(dest.Width(), 0),
                     host != nullptr && host->GetFieldRendering(), block.sourceRow, block.sourceCol,
                     block.targetRow, block.targetCol, block.sourceHeight, block.coneAngle, false,
                     0, block.perspectiveGel != 0, block.deferredSetup != 0),
      EdgeLight(host, source, dest, edges) {
    // This constructor takes its settings from the light records and is the one that honours
    // deferred setup. The apply fields are copied first because CommonInits limits the intensity
    // they bring.
    fFieldRendering = SpotLightConic::fieldRendering;
    fConeAngleDegrees = block.coneAngle;
    SetApplyFields(apply, !IsLightOnlyAlphaMode(apply.applyMode));
    fHasCenterFalloff = block.centerFalloff != 0;
    fEdgeFalloff = block.edgeFalloff;
    fGelWorld = &gel;
    fConeHalfAngle = float(double(block.coneAngle) * kPi / 180 / 2);
    fConeHalfAngleDegrees = block.coneAngle / 2;
    fGelQuality = block.gelQuality;
    fPerspectiveGel = block.perspectiveGel != 0;
    fDeferredSetup = block.deferredSetup != 0;
    fConeAngle1616 = RoundHalfUpToSInt32(double(block.coneAngle) * 65536);
    fLightApplyLayer = lightApplyLayer;
    fSource = &source;
    fDest = &dest;
    fSpecularIntensity = TruncToSInt32(apply.specularIntensity);
    CommonInits();
    fFalloffKnots[10] = block.endKnot;

    SetSizes(dest, gel, fFieldRendering);
    SetConeTerms();
    fViewEdgesOnly = apply.viewEdgesOnly != 0;
    fEdgeLightOn = GetEdgeIntensity() > 0;

    // Only this constructor allocates the arrays for the region without falloff; in lights built
    // otherwise SetNoFalloffLimit does nothing. They are zero-filled, so no row has such a region
    // until one is set.
    const size_t rows = size_t(fHeight);
    fHasNoFalloffRegion.reset(new bool[rows]());
    fNoFalloffStart.reset(new SInt32[rows]());
    fNoFalloffEnd.reset(new SInt32[rows]());
    AllocateFalloffTable();

    fTanHalfCone = float(std::tan(double(coneAngle) / 2));
    // The gel mode has to be remapped before FinishApplyFields derives the gel flags from it, and
    // the light has to be scaled before its height terms are taken. ScaleFarLight writes the new
    // height back into the caller's block.
    RemapGelForAlphaModes();
    ScaleFarLight(block.sourceHeight);
    SetHeightTerms(block.sourceHeight);
    FinishApplyFields(apply, true);
    SetFalloffShape(block.centerFalloff, block.edgeFalloff);
    // Other light types keep the zero-filled table made by AllocateFalloffTable.
    if (block.lightType == 1)
        ComputeFalloffTable();

    // With deferred setup the gel's pixel map, filter and distortion map are only allocated, not
    // filled. The distance tables stay null, which makes MakeLightValues return without writing.
    if (fDeferredSetup) {
        if (fGelProjected) {
            fGelPixMap.reset(new PixWorld(dest.Box()));
            fGelFilter.reset(new FilterUtil(*fGelWorld, fFieldRendering, fGelQuality, false));
            fGelDistortionMap.reset(new FixedDistortionMap(false, fWidth + 1, fHeight + 1, false,
                                                           false, kFilterQualityNone, false, true));
        }
        return;
    }
    TabulateColumnsAndRows();
    // The direction and half sizes set here are read by SetUpGelProjection, so this call comes
    // first.
    SetGelTerms(SpotLightConic::rowStep);
    if (fGelProjected)
        SetUpGelProjection();
}

SpotLight::SpotLight(Host* host, const PixWorld& source, const PixWorld& dest, bool fieldRender,
                     Vector2 lightPoint, Vector2 target, float height, float coneAngleDegrees,
                     float lightIntensity, float ambient, EnginePixel color, float centerFalloff,
                     float edgeFalloff, PixelApplyMode applyMode, float applyMix, bool alphaOutput,
                     LightGelMode gelMode, const PixWorld& gel, FilterQuality gelQuality,
                     float endKnot, float ambientFollow, const PixWorld* lightApplyLayer,
                     const LightApplyDataBlock* apply, const FindEdgesDataBlock* edges)
    : HostDependent(host),
      SpotLightConic(std::max<SInt32>(dest.Height(), 0), std::max<SInt32>(dest.Width(), 0),
                     fieldRender, lightPoint.y, lightPoint.x, target.y, target.x, height,
                     coneAngleDegrees, false, 0, true, false),
      EdgeLight(host, source, dest, edges) {
    // This constructor takes loose arguments and gathers them in an apply record so that the
    // shared helpers can be used. It always builds the falloff table and the distance tables, and
    // it lets ambient act outside the cone in every apply mode.
    fFieldRendering = fieldRender;
    LightApplyDataBlock block;
    block.color = color;
    block.ambient = ambient;
    block.lightIntensity = lightIntensity;
    block.applyMode = applyMode;
    block.applyMix = applyMix;
    block.alphaOutput = alphaOutput ? 1 : 0;
    block.gelMode = gelMode;
    block.ambientFollow = ambientFollow;
    SetApplyFields(block, true);
    fHasCenterFalloff = centerFalloff != 0;
    fEdgeFalloff = edgeFalloff;
    fGelWorld = &gel;
    fConeHalfAngle = float(double(coneAngleDegrees) * kPi / 180 / 2);
    fConeHalfAngleDegrees = coneAngleDegrees / 2;
    fGelQuality = gelQuality;
    fConeAngle1616 = RoundHalfUpToSInt32(double(coneAngleDegrees) * 65536);
    fLightApplyLayer = lightApplyLayer;
    fSource = &source;
    fDest = &dest;
    CommonInits();
    fFalloffKnots[10] = endKnot;

    SetSizes(dest, gel, false);
    SetConeTerms();
    fViewEdgesOnly = apply != nullptr && apply->viewEdgesOnly != 0;
    fEdgeLightOn = GetEdgeIntensity() > 0;
    AllocateFalloffTable();

    fTanHalfCone = float(std::tan(double(coneAngle) / 2));
    RemapGelForAlphaModes();
    // A copy, so that scaling a far light changes neither the argument nor a caller's record.
    float ownHeight = height;
    ScaleFarLight(ownHeight);
    SetHeightTerms(ownHeight);
    FinishApplyFields(block, true);
    SetFalloffShape(centerFalloff, edgeFalloff);
    ComputeFalloffTable();

    TabulateColumnsAndRows();
    SetGelTerms(1);
    if (fGelProjected)
        SetUpGelProjection();
}

SpotLight::SpotLight(Host* host, const PixWorld& source, const PixWorld& dest,
                     LightApplyDataBlock& apply, ProcessMap* lightMap)
    : HostDependent(host), SpotLightConic(host != nullptr && host->GetFieldRendering(),
                                          std::max<SInt32>(dest.Height(), 0)),
      EdgeLight(source, dest) {
    // This constructor serves a finished light map. It sets up no cone, gel projection or distance
    // tables; the map's line ranges become the row limits.
    fWidth = std::max<SInt32>(source.Width(), 0);
    fHeight = std::max<SInt32>(source.Height(), 0);
    fColumnCount = std::max<SInt32>(dest.Width(), 0) + 1;
    fRowCount = std::max<SInt32>(dest.Height(), 0) + 1;
    fGelWorld = &source;
    fLightMap = lightMap;
    fSource = &source;
    fDest = &dest;
    fFalloffKnots[10] = 1.0f;
    SetApplyFields(apply, !IsLightOnlyAlphaMode(apply.applyMode));
    fAlphaOutput = false;
    CommonInits();
    FinishApplyFields(apply, false);

    // Rows the map does not describe stay unlit.
    std::fill(lineLit.get(), lineLit.get() + lineCount + 1, false);
    // A left limit at the full width marks the row as empty for code that looks only at the limits
    // and not at lineLit.
    std::fill(lineLeft.get(), lineLeft.get() + lineCount + 1, std::max<SInt32>(dest.Width(), 0));
    if (lightMap != nullptr && lightMap->Height() > 0) {
        const size_t n = size_t(lightMap->Height());
        std::unique_ptr<bool[]> used(new bool[n]);
        std::vector<SInt32> starts(n), ends(n);
        lightMap->CopyLineRanges(used.get(), starts.data(), ends.data());
        // The map may have more or fewer rows than the light; only the rows both have are copied.
        const size_t m = std::min(n, size_t(lineCount));
        std::copy(used.get(), used.get() + m, lineLit.get());
        std::copy(starts.begin(), starts.begin() + ptrdiff_t(m), lineLeft.get());
        std::copy(ends.begin(), ends.begin() + ptrdiff_t(m), lineRight.get());
    }
}

SpotLight::SpotLight(Host* host, const PixWorld& source, const PixWorld& dest,
                     LightApplyDataBlock& apply, FilterQuality gelQuality, const PixWorld& gel,
                     const PixWorld* lightApplyLayer, const FindEdgesDataBlock* edges)
    : HostDependent(host), SpotLightConic(host != nullptr && host->GetFieldRendering(),
                                          std::max<SInt32>(dest.Height(), 0)),
      EdgeLight(host, source, dest, edges) {
    // This constructor applies a gel without computing a cone. The level buffer is allocated, but
    // there are no distance tables, so the levels must be supplied from elsewhere.
    fWidth = std::max<SInt32>(source.Width(), 0);
    fHeight = std::max<SInt32>(source.Height(), 0);
    fColumnCount = std::max<SInt32>(dest.Width(), 0) + 1;
    fRowCount = std::max<SInt32>(dest.Height(), 0) + 1;
    fGelWorld = &gel;
    fGelWidth = std::max<SInt32>(gel.Width(), 0);
    fGelHeight = std::max<SInt32>(gel.Height(), 0);
    fGelRows = fGelHeight;
    fGelQuality = gelQuality;
    fLightApplyLayer = lightApplyLayer;
    fSource = &source;
    fDest = &dest;
    fFalloffKnots[10] = 1.0f;
    SetApplyFields(apply, !IsLightOnlyAlphaMode(apply.applyMode));
    CommonInits();
    RemapGelForAlphaModes();
    // The gel flags are set by hand and FinishApplyFields is told not to derive them, which leaves
    // the independent edge light setting untouched for colored gels.
    fGelColored = fGelMode == kLightGelGel || fGelMode == kLightGelMatte;
    fGelProjected = fGelMode == kLightGelGel || fGelMode == kLightGelLumaGel;
    fEdgeLightOn = false;
    if (fGelProjected)
        fGelFilter.reset(new FilterUtil(gel, fFieldRendering, fGelQuality, false));
    FinishApplyFields(apply, false);
    fLevelBuffer.reset(new UInt32[size_t(fWidth)]());
    if (fGelMode == kLightGelGel && fGelQuality != kFilterQualityNone)
        fGelLineBuffer.reset(new EnginePixel[size_t(fWidth)]);
    SetGelTerms(1);
}

SpotLight::~SpotLight() {
    CleanUp();
}

// Copies the record and brings ambient from percent to a scale where 256 is neutral: 50 becomes
// 128. Pixels outside the cone need work unless ambient is exactly 100 and does not follow the
// light, or the caller rules it out.
void SpotLight::SetApplyFields(const LightApplyDataBlock& apply, bool ambientMayChangeOutside) {
    fAmbientLevel = TruncToSInt32(double(apply.ambient) * 2.56);
    fAmbientOutsideCone =
        !(apply.ambient == 100 && apply.ambientFollow == 0) && ambientMayChangeOutside;
    fLightColor = apply.color;
    fApplyMode = apply.applyMode;
    fApplyMix = apply.applyMix;
    fAlphaOutput = apply.alphaOutput != 0;
    fGelMode = apply.gelMode;
    fViewEdgesOnly = apply.viewEdgesOnly != 0;
    // A negative intensity is no light rather than the brightest.
    fLightIntensity = UInt32(std::max<SInt32>(TruncToSInt32(apply.lightIntensity), 0));
}

// Derives the flags that depend on several settings at once, so it runs after the modes are final.
// A mix of 0 shows nothing of the apply mode and falls back to normal.
void SpotLight::FinishApplyFields(const LightApplyDataBlock& apply, bool gelFromMode) {
    if (fApplyMix == 0)
        fApplyMode = ePixelApplyNormal;
    if (gelFromMode) {
        fGelColored = fGelMode == kLightGelGel || fGelMode == kLightGelMatte;
        if (fGelColored)
            SetIndependentEdgeLight(false);
        fGelProjected = fGelMode == kLightGelGel || fGelMode == kLightGelLumaGel;
    }
    // The general path is needed as soon as one of these holds. A special apply mode at the full
    // mix of 256 does not ask for it by itself. The independent edge light is read here, after a
    // colored gel may have switched it off above.
    fUseGeneralPath = fAmbientOutsideCone ||
                      (fApplyMode != ePixelApplyNormal && fApplyMix != 256) || fGelColored ||
                      fLightApplyLayer != nullptr || GetIndependentEdgeLight();
    ComputeAmbientLightArray(apply.ambient, apply.ambientFollow);
    fLightColor.alpha = EngineChannel(kEngineChannelMax);
}

// Must follow SetApplyFields, which sets the intensity limited here. Only ten knots are copied, so
// knot 10 may be set before or after this call.
void SpotLight::CommonInits() {
    std::copy(kStandardKnots, kStandardKnots + 10, fFalloffKnots);
    InitLightingTables();
    fLightIntensity = std::min<UInt32>(fLightIntensity, kIntensityMax);
}

// Columns and rows are counted one higher than the frame because the gel map needs the corners of
// pixels, including the far border. With doubled gel rows, a gel of 240 rows counts as 480 frame
// rows.
void SpotLight::SetSizes(const PixWorld& dest, const PixWorld& gel, bool doubleGelRows) {
    fWidth = std::max<SInt32>(dest.Width(), 0);
    fHeight = std::max<SInt32>(dest.Height(), 0);
    fColumnCount = fWidth + 1;
    fRowCount = fHeight + 1;
    fGelWidth = std::max<SInt32>(gel.Width(), 0);
    fGelHeight = std::max<SInt32>(gel.Height(), 0);
    fGelRows = doubleGelRows ? fGelHeight * 2 : fGelHeight;
}

// Works on the cone and gel width as they stand, so SetSizes has to come first. The half width is
// 24.8: a gel 101 px wide gives 50.5 * 256 = 12928.
void SpotLight::SetConeTerms() {
    fTwoSinHalfCone = float(2 * std::sin(double(coneAngle) / 2));
    fGelWidthFloat = float(fGelWidth);
    fGelHalfWidthFixed = TruncToSInt32(double(fGelWidth) / 2 * 256);
    fAxisHeightTerm = sourceHeight * axisZ;
}

// The last entry is a spare behind lastIndex. ComputeFalloffTable fills it with a copy of its
// neighbour, so that a cosine rounded just past 1 still reads a valid value.
void SpotLight::AllocateFalloffTable() {
    fCosFalloffTable.reset(new SInt32[kFalloffTableEntries]());
    fCosFalloffLookupTable.reset(new Fixed24LookupTable);
    fCosFalloffLookupTable->lastIndex = kFalloffTableEntries - 2;
    fCosFalloffLookupTable->entryCount = kFalloffTableEntries;
    fCosFalloffLookupTable->ownsValues = true;
    fCosFalloffLookupTable->indexOffset = 0;
    fCosFalloffLookupTable->values = fCosFalloffTable.get();
}

// Transparency and opacity have no use for the gel's colour, so colored gels turn into their luma
// counterparts.
void SpotLight::RemapGelForAlphaModes() {
    if (!IsLightOnlyAlphaMode(fApplyMode))
        return;
    if (fGelMode == kLightGelGel)
        fGelMode = kLightGelLumaGel;
    else if (fGelMode == kLightGelMatte)
        fGelMode = kLightGelLumaMatte;
}

// Shrinks the light's position and height by one common factor, which keeps its direction from the
// origin. At height 20000 over a small frame, v is about 4.0e8 and the factor about 0.33; the
// height becomes about 6577 and v about 4.3e7, which ends the loop. The round limit stops it for
// frames so large that their own corners stay beyond the limit.
void SpotLight::ScaleFarLight(float& height) {
    const SInt32 rows = fHeight * SpotLightConic::rowStep;
    float v = MaxCornerDistanceSquared(rows, fWidth, sourceRow, sourceCol, height);
    for (int round = 0; v > kFarLightLimit && round < kFarLightRounds; ++round) {
        const float s = kFarLightTarget / v;
        height *= s;
        sourceRow *= s;
        sourceCol *= s;
        v = MaxCornerDistanceSquared(rows, fWidth, sourceRow, sourceCol, height);
    }
    // The margin of 2 px covers truncation. This distance later sets the reach of the gel lookup
    // tables.
    fMaxDistance = TruncToSInt32(std::sqrt(double(v)) + 2);
}

// Squares the height in quarter pixels, which gives units of 1/16 square px: 100 px is 25600 in
// 24.8, 400 quarters and 160000 squared. The height is then lowered to what the root gives back,
// so 100.1 px also becomes 25600 and a pixel right below the light gets an incidence of exactly 1.
// A negative height reads as a huge unsigned number here and takes the positive root as well.
void SpotLight::SetHeightTerms(float height) {
    SInt32 h248 = TruncToSInt32(double(height) * 256);
    const SInt64 quarter = h248 >> 6;
    fSourceHeightSquared16 = quarter * quarter;
    const UInt64 floored = UInt64(SquareRoot64(fSourceHeightSquared16)) * 64;
    if (UInt64(UInt32(h248)) > floored)
        h248 = SInt32(std::min<UInt64>(floored, UInt64(INT32_MAX)));
    fSourceHeight248 = h248;
}

// Everything that depends on the column or the row alone is computed once here, so a pixel's
// squared distance becomes a sum of two table entries. Columns and rows run up to and including
// the width and height.
void SpotLight::TabulateColumnsAndRows() {
    const size_t columns = size_t(fColumnCount), rows = size_t(fRowCount);
    fLevelBuffer.reset(new UInt32[size_t(fWidth)]());
    fColDistanceSquared16.reset(new SInt64[columns]);
    for (SInt32 x = 0; x <= fWidth; ++x) {
        const double dx = double(x) - sourceCol;
        // Kept in 1/16 square px to match fSourceHeightSquared16, to which Incidence adds it.
        fColDistanceSquared16[size_t(x)] = TruncToSInt64(dx * dx * 16);
    }
    if (fGelMode == kLightGelGel && fGelQuality != kFilterQualityNone)
        fGelLineBuffer.reset(new EnginePixel[size_t(fWidth)]);

    fColOffset.reset(new float[columns]);
    fColOffsetSquared.reset(new float[columns]);
    for (SInt32 x = 0; x <= fWidth; ++x) {
        const float off = float(double(sourceCol) - x);
        fColOffset[size_t(x)] = off;
        fColOffsetSquared[size_t(x)] = off * off;
    }
    fSourceHeightSquared = sourceHeight * sourceHeight;
    fRowOffset.reset(new float[rows]);
    fRowDistanceSquared.reset(new float[rows]);
    for (SInt32 y = 0; y <= fHeight; ++y) {
        // Frame rows are rowStep apart, so row y of the output lies at y * rowStep in the light's
        // coordinates.
        const float off = float(double(sourceRow) - double(y) * SpotLightConic::rowStep);
        fRowOffset[size_t(y)] = off;
        // The squared height is already included, so LightFalloff adds only the column's square.
        fRowDistanceSquared[size_t(y)] = off * off + fSourceHeightSquared;
    }
}

// Takes the gel's middle in 24.8. rowFactor stretches the rows to the same unit as the doubled gel
// rows; ComputeGelMapLookupTables divides by the row step again.
void SpotLight::SetGelTerms(SInt32 rowFactor) {
    fGelHalfHeight = float(fGelHeight) / 2;
    fGelHalfWidth = float(fGelWidth) / 2;
    fGelHalfHeight248 = TruncToSInt32(double(fGelHalfHeight) * 256) * rowFactor;
    fGelHalfWidth248 = TruncToSInt32(double(fGelHalfWidth) * 256);
    fSinDirection = SpotLightConic::sinDirection;
    fCosDirection = SpotLightConic::cosDirection;
}

// After this the light yields no values: MakeLightValues returns at the missing distance table,
// and GelPixel answers transparent without the row lookup.
void SpotLight::CleanUp() {
    fLevelBuffer.reset();
    fGelLineBuffer.reset();
    fColDistanceSquared16.reset();
    fColAlong248.reset();
    fColAcross248.reset();
    fRowAcross248.reset();
    fRowAlong248.reset();
    fColAlong.reset();
    fColAcross.reset();
    fRowAcross.reset();
    fRowAlong.reset();
    fGelFilter.reset();
    fGelPixMap.reset();
    fColOffset.reset();
    fColOffsetSquared.reset();
    fRowOffset.reset();
    fRowDistanceSquared.reset();
    fGelDistortionMap.reset();
    fCosFalloffLookupTable.reset();
    fGelColumnValues.reset();
    fGelRowValues.reset();
    fGelRowLookup.reset();
    fGelColumnLookup.reset();
    fCosFalloffTable.reset();
    fHasNoFalloffRegion.reset();
    fNoFalloffStart.reset();
    fNoFalloffEnd.reset();
}

void SpotLight::SetHost(Host* host) {
    HostDependent::SetHost(host);
}

// Turns the general path on even when the layer is null, and nothing here turns it off again.
void SpotLight::SetLightApplyLayer(const PixWorld* layer) {
    fLightApplyLayer = layer;
    fUseGeneralPath = true;
}

Vector2 SpotLight::GetLightPoint() const {
    Vector2 p;
    p.y = sourceRow;
    p.x = sourceCol;
    return p;
}

// ---------------------------------------------------------------------------
// Light limits and the ambient array

void SpotLight::SetLightLimit(SInt32 row, SInt32 left, SInt32 right) {
    // The limit arrays have lineCount + 1 entries, so row lineCount is still valid.
    if (row < 0 || row > lineCount)
        return;
    const size_t i = size_t(row);
    if (left < right) {
        lineLit[i] = true;
        lineLeft[i] = left;
        lineRight[i] = right;
    } else {
        // An empty range also moves the left limit to the full width. The right limit may stay
        // stale, since left is then no longer below it after clamping.
        lineLit[i] = false;
        lineLeft[i] = fWidth;
    }
}

// Narrows a row and never lights one: limits of 10 to 100 clipped by 40 to 200 become 40 to 100.
// If nothing is left, the row goes dark.
void SpotLight::ClipLightLimit(SInt32 row, SInt32 left, SInt32 right) {
    if (row < 0 || row > lineCount)
        return;
    const size_t i = size_t(row);
    if (left < right) {
        lineLeft[i] = std::max(lineLeft[i], left);
        lineRight[i] = std::min(lineRight[i], right);
        if (lineLeft[i] >= lineRight[i])
            lineLit[i] = false;
    } else {
        lineLit[i] = false;
        lineLeft[i] = fWidth;
    }
}

// Cuts the region to the row's light limits as they are now, so the light limits have to be set
// first.
void SpotLight::SetNoFalloffLimit(SInt32 row, SInt32 left, SInt32 right) {
    if (!fHasNoFalloffRegion || row < 0 || row >= fHeight || row > lineCount)
        return;
    const size_t i = size_t(row);
    if (left < right && left < fWidth && right > 0) {
        fHasNoFalloffRegion[i] = true;
        fNoFalloffStart[i] = std::max(left, lineLeft[i]);
        fNoFalloffEnd[i] = std::min(right, lineRight[i]);
    } else {
        fHasNoFalloffRegion[i] = false;
        fNoFalloffStart[i] = fWidth;
    }
}

// Each array passed in must hold at least as many entries as the smaller of the height and
// lineCount + 1.
void SpotLight::CopyLightLimits(const bool* lit, const SInt32* left, const SInt32* right) {
    const SInt32 n = std::min(fHeight, lineCount + 1);
    std::copy(lit, lit + n, lineLit.get());
    std::copy(left, left + n, lineLeft.get());
    std::copy(right, right + n, lineRight.get());
}

// Tabulates ambient that weakens as the index grows. With ambient 50 and follow 100, entry 0 is
// 128 and entry 128 is 64; with follow 0 the whole table is flat.
void SpotLight::ComputeAmbientLightArray(float ambient, float follow) {
    const float a = float(double(ambient) * 2.56);
    const float e = float(double(follow) / 100);
    for (SInt32 i = 0; i < kAmbientEntries; ++i) {
        const float t = float(double(i) * e / 256);
        fAmbientArray[i] = TruncToSInt32(double(a) * (1 - double(t)));
    }
}

// ---------------------------------------------------------------------------
// Falloff

void SpotLight::SetFalloffShape(float centerFalloff, float edgeFalloff) {
    // Distances here are fractions of the half angle, 0 on the axis and 1 at the rim. For S = 0.5
    // and F = 0.2 the soft edge is 0.6 wide, so light is full up to 0.4. From there one curve with
    // weight 1/3 falls off, and beyond 0.8 a second with weight 2/3 joins it.
    const double S = centerFalloff, F = edgeFalloff;
    fSoftEdge = float(S < 0 ? S : F + S * (1 - F));
    fCenterWeight = float(1 - (double(fSoftEdge) - F) * 0.5 / fSoftEdge);
    fCenterWeight1616 = RoundHalfUpToSInt32(double(fCenterWeight) * 65536);
    const double M = std::max(std::fabs(double(fSoftEdge)), std::fabs(F));
    fEdgeWeight = 1 - fCenterWeight;
    fFullLightFraction = float(1 - std::min(M, 0.999));
    fEdgeStart = float(1 - F);
    SetConeHalfAngleDerivedValues();
    // A negative centre falloff makes a ring. For S = -0.5 and F = 0.2 the centre is dark up to
    // 0.2, rises until 0.4, is full until 0.8 and fades out at 1.
    if (S < 0) {
        fRingFalloff = true;
        const double inner = -S - (1 - S) * F;
        // Limited to half the space between the dark centre and the rim, so that the rise and the
        // fade cannot overlap.
        fEdgeFalloff = float(std::min(F, (1 - inner) / 2));
        const double outer = inner + fEdgeFalloff;
        fRingInner = float(std::max(0.0, inner));
        fRingInnerPlusOne = fRingInner + 1;
        fRingOuter = float(std::max(0.0, outer));
        fRingFullEnd = 1 - fEdgeFalloff;
        fRingWidth = fRingOuter - fRingInner;
        fRingEdge = fEdgeFalloff;
    }
}

// Takes the half angle in radians and keeps the full cone angle in step. The falloff table keeps
// its old curve until ComputeFalloffTable runs again.
void SpotLight::SetConeHalfAngle(float halfAngle) {
    fConeHalfAngle = halfAngle;
    coneAngle = 2 * halfAngle;
    SetConeHalfAngleDerivedValues();
}

void SpotLight::SetConeHalfAngleDerivedValues() {
    fCosHalfAngle = float(std::cos(double(fConeHalfAngle)));
    if (fRingFalloff) {
        fMaxHalfAngleNoFalloff = 0;
        // No cosine exceeds 1.01, so for a ring no angle counts as lying in the region without
        // falloff.
        fCosMaxHalfAngleNoFalloff = 1.01f;
    } else {
        fMaxHalfAngleNoFalloff = coneAngle * fFullLightFraction / 2;
        fCosMaxHalfAngleNoFalloff = float(std::cos(double(fMaxHalfAngleNoFalloff)));
    }
}

// Answers the falloff in 16.16 for a cosine to the axis. A larger cosine means closer to the axis,
// so the first two tests settle the core and the outside without an arc cosine. The same limits
// are tested again on the angle ratio r, where rounding may fall on the other side.
SInt32 SpotLight::FalloffCos(float c) const {
    if (c > fCosMaxHalfAngleNoFalloff)
        return kFalloffFull;
    if (c < fCosHalfAngle)
        return 0;
    const float r = float(std::acos(c)) / fConeHalfAngle;
    if (r >= 1)
        return 0;
    if (r < fFullLightFraction)
        return kFalloffFull;
    float s;
    if (!fHasCenterFalloff) {
        // Without a centre falloff one curve spans the edge: with an edge falloff of 0.5, r = 0.75
        // is looked up at 0.5.
        s = CatmullRomSpline((1 - r) / fEdgeFalloff, 11, fFalloffKnots);
    } else {
        const float s1 = CatmullRomSpline((1 - r) / fSoftEdge, 11, fFalloffKnots);
        // Up to the edge start the second curve counts as 1 and contributes its full weight;
        // beyond it both curves fall together and meet 0 at the rim.
        if (r <= fEdgeStart)
            s = s1 * fEdgeWeight + fCenterWeight;
        else
            s = s1 * fEdgeWeight +
                CatmullRomSpline((1 - r) / fEdgeFalloff, 11, fFalloffKnots) * fCenterWeight;
    }
    // The spline can overshoot its knots, so the level is held between 0 and full.
    const SInt32 level = RoundHalfUpToSInt32(double(s) * 65536);
    if (level < 1)
        return 0;
    return std::min(level, kFalloffFull);
}

SInt32 SpotLight::RingFalloffCos(float c) const {
    const float r = float(std::acos(c)) / fConeHalfAngle;
    // Written as a negated comparison so that a NaN ratio also ends in darkness.
    if (!(r < 1) || r < fRingInner)
        return 0;
    float s;
    // The ring has three parts: the same curve serves the inner rise and the outer fade, run in
    // opposite directions, with full light between them.
    if (r > fRingOuter) {
        if (r < fRingFullEnd)
            return kFalloffFull;
        s = CatmullRomSpline((1 - r) / fEdgeFalloff, 11, fFalloffKnots);
    } else {
        s = CatmullRomSpline((r - fRingInner) / (fRingOuter - fRingInner), 11, fFalloffKnots);
    }
    if (!(s > 0))
        s = 0;
    s = std::min(s, 1.0f);
    return RoundHalfUpToSInt32(double(s) * 65536);
}

// The index is the cosine itself, from 0 at 90 degrees off the axis to 1 on it, so LightFalloff
// needs no arc cosine per pixel. The shape and the half angle must be set beforehand.
void SpotLight::ComputeFalloffTable() {
    SInt32* table = fCosFalloffTable.get();
    const SInt32 last = kFalloffTableEntries - 2;
    for (SInt32 i = 0; i <= last; ++i) {
        const float c = float(double(i) / last);
        table[i] = fRingFalloff ? RingFalloffCos(c) : FalloffCos(c);
    }
    table[last + 1] = table[last];
}

// The cosine is the dot product of the axis and the line between light and pixel, divided by its
// length. It needs the offset tables from TabulateColumnsAndRows and does not check row or column.
SInt32 SpotLight::LightFalloff(SInt32 row, SInt32 col) const {
    const float dist =
        float(std::sqrt(double(fColOffsetSquared[size_t(col)]) + fRowDistanceSquared[size_t(row)]));
    const double c = (double(axisRow) * fRowOffset[size_t(row)] +
                      double(axisCol) * fColOffset[size_t(col)] + fAxisHeightTerm) /
                     dist;
    // Cosines below 0 (more than 90 degrees off the axis) read entry 0. The
    // index is trunc(v + 0.5) within the table, taken in double: v's whole
    // part and its exact remainder give it without a long double.
    const double v = c * 65536;
    SInt32 index = 0;
    if (v >= double(kFalloffTableEntries))
        index = kFalloffTableEntries - 1;
    else if (v > 0) {
        // Rounds halves up: 32767.5 reads entry 32768.
        const SInt32 whole = SInt32(v);
        index =
            std::min<SInt32>(whole + (v - double(whole) >= 0.5 ? 1 : 0), kFalloffTableEntries - 1);
    }
    return fCosFalloffTable[size_t(index)];
}

// ---------------------------------------------------------------------------
// Gel projection

void SpotLight::SetUpGelProjection() {
    // Splits a pixel's position into a part along the light's direction and one across it. Both
    // are linear in row and column, so each is the sum or difference of a column entry and a row
    // entry.
    fGelFilter.reset(new FilterUtil(*fGelWorld, fFieldRendering, fGelQuality, false));
    const size_t columns = size_t(fColumnCount), rows = size_t(fRowCount);
    fColAlong.reset(new float[columns]);
    fColAcross.reset(new float[columns]);
    fColAlong248.reset(new SInt32[columns]);
    fColAcross248.reset(new SInt32[columns]);
    for (SInt32 x = 0; x <= fWidth; ++x) {
        const double dx = double(x) - sourceCol;
        const size_t i = size_t(x);
        fColAlong[i] = float(dx * fCosDirection);
        fColAcross[i] = float(dx * fSinDirection);
        fColAlong248[i] = TruncToSInt32(double(fColAlong[i]) * 256);
        fColAcross248[i] = TruncToSInt32(double(fColAcross[i]) * 256);
    }
    fRowAcross.reset(new float[rows]);
    fRowAlong.reset(new float[rows]);
    fRowAcross248.reset(new SInt32[rows]);
    fRowAlong248.reset(new SInt32[rows]);
    for (SInt32 y = 0; y <= fHeight; ++y) {
        const double dy = double(y) * SpotLightConic::rowStep - sourceRow;
        const size_t i = size_t(y);
        fRowAcross[i] = float(dy * fCosDirection);
        fRowAlong[i] = float(dy * fSinDirection);
        fRowAcross248[i] = TruncToSInt32(double(fRowAcross[i]) * 256);
        fRowAlong248[i] = TruncToSInt32(double(fRowAlong[i]) * 256);
    }

    // The lookup tables cover every whole pixel position from -n to n. For n = 100 they have 202
    // entries: position -100 is entry 0, position 0 is entry 100, and the last entry repeats its
    // neighbour.
    const SInt32 n = std::max<SInt32>(fMaxDistance, 0);
    const size_t count = size_t(n) * 2 + 2;
    fGelRowValues.reset(new SInt32[count]);
    fGelColumnValues.reset(new SInt32[count]);
    fGelRowLookup.reset(new Fixed24LookupTable);
    fGelColumnLookup.reset(new Fixed24LookupTable);
    for (Fixed24LookupTable* t : {fGelRowLookup.get(), fGelColumnLookup.get()}) {
        t->lastIndex = 2 * n;
        t->entryCount = 2 * n + 2;
        t->ownsValues = true;
        t->indexOffset = n * 256;
    }
    fGelRowLookup->values = fGelRowValues.get();
    fGelColumnLookup->values = fGelColumnValues.get();
    ComputeGelMapLookupTables();

    // Other qualities look up the gel pixel by pixel in GelPixel. Quality none projects the whole
    // gel into fGelPixMap once, and GelLuma then reads from that.
    if (fGelQuality != kFilterQualityNone)
        return;
    fGelDistortionMap.reset(new FixedDistortionMap(false, fWidth + 1, fHeight + 1, false, false,
                                                   kFilterQualityNone, false, true));
    fGelPixMap.reset(new PixWorld(fDest->Box()));
    MakeGelDistortionMap();
    {
        DistortionProcess process(GetHost(), *fGelPixMap, *fGelWorld, fGelDistortionMap.get(),
                                  fGelFilter.get(), true, kPinNone, nullptr, 0, 0.0f, nullptr,
                                  false);
        process.Process();
    }
    // The map was needed only for the projection; the finished pixels remain in fGelPixMap.
    fGelDistortionMap.reset();
}

// Spreads the gel evenly over angles, not over distances. gamma is the angle of the axis from the
// vertical, so the axis meets the gel's middle row, and a point one half angle beyond it meets row
// 0. Across the axis, beta is the angle that half the minor axis covers at the slant distance; it
// maps to the gel's side edges.
void SpotLight::ComputeGelMapLookupTables() {
    const double z = sourceHeight, L = slantDistance, d = groundDistance;
    const SInt32 n = std::max<SInt32>(fMaxDistance, 0);
    const float beta = float(std::atan2(double(minorAxis) / 2, L));
    const float gamma = float(std::atan2(d, z));
    // A position past the clamp keeps the clamped coordinate; in 24.8 the
    // bound itself is one short of 2^31.
    auto fixed = [](double u) {
        u = std::clamp<double>(u, -kGelClamp, kGelClamp);
        return std::clamp<int64_t>(TruncToSInt32(u * 256), -INT32_MAX, INT32_MAX);
    };
    auto narrow = [](int64_t v) { return SInt32(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const SInt32 step = SpotLightConic::rowStep;
    for (SInt32 i = 0; i <= 2 * n; ++i) {
        const double t = double(i) - n;
        const double u =
            (double(float(std::atan2(t, z))) - gamma) * fGelRows / (2 * double(fConeHalfAngle));
        // Computed in 64 bits and narrowed afterwards, because the half height and a clamped
        // coordinate together can exceed 32 bits.
        fGelRowValues[size_t(i)] = narrow((int64_t(fGelHalfHeight248) - fixed(u)) / step);
        const double w = -double(float(std::atan2(t, L))) * fGelWidth / (2 * double(beta));
        fGelColumnValues[size_t(i)] = narrow(int64_t(fGelHalfWidth248) - fixed(w));
    }
    fGelRowValues[size_t(2 * n + 1)] = fGelRowValues[size_t(2 * n)];
    fGelColumnValues[size_t(2 * n + 1)] = fGelColumnValues[size_t(2 * n)];
}

// Gives the gel position of a pixel corner in 24.8. Row and column may equal the height and width
// but not exceed them. The gel row always comes from the lookup table; the column does so only
// when neither perspective nor a hyperbola requires the exact form.
void SpotLight::GelMapPoint(SInt32 row, SInt32 col, Fixed24Point* out) const {
    const size_t r = size_t(row), c = size_t(col);
    const SInt32 along248 = fColAlong248[c] + fRowAlong248[r];
    out->v = fGelRowLookup->Lookup(along248);
    // A hyperbola has no ellipse width for the column table: the column
    // then follows the true angle.
    if (!fPerspectiveGel && conicKind != kConicHyperbola) {
        const SInt32 across248 = fRowAcross248[r] - fColAcross248[c];
        out->h = fGelColumnLookup->Lookup(across248);
        return;
    }
    const float across = fRowAcross[r] - fColAcross[c];
    const float along = fColAlong[c] + fRowAlong[r];
    const float dist = std::sqrt(across * across + along * along + fSourceHeightSquared);
    // Scales the sine of the sideways angle so that the half cone reaches the gel's edge. With a
    // gel 200 px wide and a half cone of 30 degrees, a sine of 0.5 gives 100 px from the middle
    // and thus column 200.
    const int64_t h =
        int64_t(TruncToSInt32(double(across) / dist * fGelWidthFloat / fTwoSinHalfCone * 256)) +
        fGelHalfWidthFixed;
    out->h = SInt32(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
}

void SpotLight::MakeGelDistortionMapLine(SInt32 row) {
    SInt32 left, right;
    if (row < fHeight && lineLit[size_t(row)]) {
        left = lineLeft[size_t(row)];
        right = lineRight[size_t(row)];
        if (row < fHeight - 1 && lineLit[size_t(row) + 1]) {
            left = std::min(left, lineLeft[size_t(row) + 1]);
            right = std::max(right, lineRight[size_t(row) + 1]);
        }
    } else {
        // MakeGelDistortionMap calls this for a row only if that row or the one before it is lit,
        // so row - 1 exists here and is lit.
        left = lineLeft[size_t(row) - 1];
        right = lineRight[size_t(row) - 1];
    }
    left = std::clamp<SInt32>(left, 0, fWidth);
    right = std::clamp<SInt32>(right, 0, fWidth);
    fGelDistortionMap->SetLineBounds(row, left, right);
    // The right limit is included because the map holds corners, and the last pixel needs its
    // right one.
    for (SInt32 x = left; x <= right; ++x)
        GelMapPoint(row, x, fGelDistortionMap->MapPoint(long(row), long(x)));
}

void SpotLight::MakeGelDistortionMap() {
    if (!fGelDistortionMap)
        return;
    // Runs one line past the last row, whose lower corners lie on line fHeight.
    for (SInt32 row = 0; row <= fHeight; ++row) {
        if ((row < fHeight && lineLit[size_t(row)]) || (row > 0 && lineLit[size_t(row) - 1]))
            MakeGelDistortionMapLine(row);
    }
}

// ---------------------------------------------------------------------------
// Levels of a line

UInt32 SpotLight::Incidence(SInt64 rowSq, SInt64 colSq) const {
    // In 64 bits: on frames wider than about 11585 px the sum passes 31 bits.
    UInt64 sum = 0;
    // The incidence is the light's height divided by its distance from the pixel, in 16.16. At
    // height 100 px and 75 px to the side the terms are 160000 and 90000; the root of their sum is
    // 500, or 32000 in 24.8, and 25600 / 32000 gives 0.8. Negative terms count as 0, and an
    // overflowing sum sticks at the maximum.
    for (SInt64 term : {rowSq, colSq, fSourceHeightSquared16}) {
        if (__builtin_add_overflow(sum, UInt64(std::max<SInt64>(term, 0)), &sum))
            sum = UINT64_MAX;
    }
    const UInt64 d = UInt64(SquareRoot64(SInt64(std::min<UInt64>(sum, INT64_MAX)))) * 64;
    // A light below a quarter pixel over its own foot point lights the
    // pixel as if straight below.
    if (d == 0)
        return kFalloffFull;
    const SInt32 att = FixedDivide(fSourceHeight248, SInt32(std::min<UInt64>(d, INT32_MAX)));
    return UInt32(std::clamp<SInt32>(att, 0, kFalloffFull));
}

SInt32 SpotLight::EdgeStrength(SInt32 row, SInt32 col) const {
    // A pixel outside the edges map, or a light without one, has no edges, so the map may be
    // smaller than the frame.
    const ProcessMap* map = GetEdgesMap();
    if (map == nullptr || row < 0 || row >= map->Height() || col < 0 || col >= map->Width())
        return 0;
    const int64_t p = EdgeStrengthOf(map->MapLineStart(row)[col]);
    return SInt32(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
}

// At full incidence and falloff an intensity of 256 gives 512 in the 8-bit build, 65536 in the
// 16-bit one and 2048 on the scale of a process map. Ambient is added and the cap applied only for
// the process map.
UInt32 SpotLight::LightLevel(SInt64 rowSq, SInt64 colSq, SInt32 falloff) const {
    const UInt64 v = UInt64(Incidence(rowSq, colSq)) * fLightIntensity >> 15;
    const UInt64 vw = v * UInt64(std::max<SInt32>(falloff, 0));
    if (fLevelsForProcessMap)
        return UInt32(std::min<UInt64>((vw >> 14) + UInt64(std::max(fAmbientLevel, 0)),
                                       kProcessMapFullLevel));
    return Saturate32(int64_t(vw >> (16 - kLevelShiftLess)));
}

// Equals the other form with full falloff; the multiplication is left out and the shifts are
// smaller to match.
UInt32 SpotLight::LightLevel(SInt64 rowSq, SInt64 colSq) const {
    const UInt64 ai = UInt64(Incidence(rowSq, colSq)) * fLightIntensity;
    if (fLevelsForProcessMap)
        return UInt32(std::min<UInt64>((ai >> 13) + UInt64(std::max(fAmbientLevel, 0)),
                                       kProcessMapFullLevel));
    return Saturate32(int64_t(ai >> (15 - kLevelShiftLess)));
}

// The edge term joins before the falloff is applied, so edge light fades toward the rim with the
// rest. A negative term takes light away, though never below 0.
UInt32 SpotLight::TotalLightLevel(SInt64 rowSq, SInt64 colSq, SInt32 falloff, UInt32 edge) const {
    // The edge term arrives as the bits of a signed value.
    const int64_t e = int64_t(SInt32(edge));
    const int64_t v = int64_t(UInt64(Incidence(rowSq, colSq)) * fLightIntensity >> 15);
    const int64_t sum = std::max<int64_t>(v + e, 0);
    const int64_t vw = sum * std::max<SInt32>(falloff, 0);
    if (fLevelsForProcessMap)
        return UInt32(
            std::min<int64_t>((vw >> 14) + std::max(fAmbientLevel, 0), kProcessMapFullLevel));
    return Saturate32(vw >> (16 - kLevelShiftLess));
}

UInt32 SpotLight::EdgeLightLevel(UInt32 edge, SInt32 falloff) const {
    // Negative edge strengths give no edge light.
    const int64_t p = std::max<int64_t>(int64_t(SInt32(edge)), 0);
    // The strength is shifted by 6 just as in the combined level, so separate edge light has the
    // same weight as edge light added in.
    return Saturate32(((p >> 6) * std::max<SInt32>(falloff, 0)) >> (16 - kLevelShiftLess));
}

// Writes the levels for the lit span of one row and leaves the entries outside it untouched. Both
// buffers are indexed by frame column and must cover the full width. edgeLevels may be null; edge
// light is then added into levels.
void SpotLight::MakeLightValues(SInt32 row, UInt32* levels, UInt32* edgeLevels) {
    // Lights whose owner computes the levels have no distance tables.
    if (!fColDistanceSquared16 || row < 0 || row > lineCount || row >= fRowCount)
        return;
    const SInt32 left = std::clamp<SInt32>(lineLeft[size_t(row)], 0, fWidth);
    const SInt32 right = std::clamp<SInt32>(lineRight[size_t(row)], 0, fWidth);
    // Also catches dark rows, whose left limit lies at the full width.
    if (left >= right)
        return;
    const float dr = float(double(row) * SpotLightConic::rowStep - sourceRow);
    const SInt64 rowSq = TruncToSInt64(double(dr) * dr * 16);
    // Only a projected luma gel dims the levels here. The colours of a colored gel come from
    // MakeGelLine.
    if (fGelMode == kLightGelLumaGel && fGelRowLookup)
        MakeGelLightValues(levels + left, levels + right, left, rowSq, row, edgeLevels, levels);
    else
        MakeGeometricLightValues(levels + left, levels + right, left, rowSq, row, edgeLevels,
                                 levels);
}

// first and end serve only to give the length of the span; the scan indexes the whole row by
// column.
void SpotLight::MakeGeometricLightValues(UInt32* first, UInt32* end, SInt32 left, SInt64 rowSq,
                                         SInt32 row, UInt32* edgeLevels, UInt32* levels) {
    ScanLightValues(row, rowSq, left, left + SInt32(end - first), levels, edgeLevels, false);
}

void SpotLight::MakeGelLightValues(UInt32* first, UInt32* end, SInt32 left, SInt64 rowSq,
                                   SInt32 row, UInt32* edgeLevels, UInt32* levels) {
    ScanLightValues(row, rowSq, left, left + SInt32(end - first), levels, edgeLevels, true);
}

// Walks inward from both ends of the span, computing the falloff until it is full, and fills the
// core between without it. For a span of 0 to 9 with full light on 3 to 6, the first walk stops at
// 3, the second at 6, and the core pass writes 3 to 6. This relies on the full region of a row
// being one unbroken run.
void SpotLight::ScanLightValues(SInt32 row, SInt64 rowSq, SInt32 left, SInt32 right, UInt32* levels,
                                UInt32* edgeLevels, bool gel) {
    // The edge term on the scale of the ordinary levels.
#if ZKT_IS_16BIT
    const int64_t edgeScale = fLevelsForProcessMap ? 1 : 128;
#else
    const int64_t edgeScale = 1;
#endif
    const int64_t levelCap = fLevelsForProcessMap ? kProcessMapFullLevel : INT64_C(0xFFFFFFFF);

    // Computes one pixel with the falloff and answers its w.
    auto falloffPixel = [&](SInt32 col) {
        const SInt32 w = LightFalloff(row, col);
        // Both factors are 16.16, so the product needs 64 bits before it is shifted back.
        const SInt32 f = gel ? SInt32((int64_t(w) * GelLuma(row, col)) >> 16) : w;
        const SInt64 colSq = fColDistanceSquared16[size_t(col)];
        if (!fEdgeLightOn) {
            levels[col] = LightLevel(rowSq, colSq, f);
        } else {
            const SInt32 p = EdgeStrength(row, col);
            if (edgeLevels == nullptr) {
                levels[col] = TotalLightLevel(rowSq, colSq, f, UInt32(p >> 6));
            } else {
                levels[col] = LightLevel(rowSq, colSq, f);
                edgeLevels[col] = EdgeLightLevel(UInt32(p), f);
            }
        }
        // Answers the cone's falloff and not the one dimmed by the gel, so dark spots in the gel
        // do not change where the core begins.
        return w;
    };
    auto corePixel = [&](SInt32 col) {
        const SInt64 colSq = fColDistanceSquared16[size_t(col)];
        // In the core the falloff is 1, so the gel's luma takes its place as the only factor.
        UInt32 level = gel ? LightLevel(rowSq, colSq, GelLuma(row, col)) : LightLevel(rowSq, colSq);
        if (fEdgeLightOn) {
            // Without a falloff to apply, the edge strength only needs bringing to the scale of
            // the levels.
            const int64_t add = int64_t(EdgeStrength(row, col) >> 6) * edgeScale;
            if (edgeLevels == nullptr)
                level = UInt32(std::clamp<int64_t>(int64_t(level) + add, 0, levelCap));
            else
                edgeLevels[col] = UInt32(std::clamp<int64_t>(add, 0, INT64_C(0xFFFFFFFF)));
        }
        levels[col] = level;
    };

    SInt32 pos = left;
    if (!fRingFalloff) {
        while (pos < right && falloffPixel(pos) != kFalloffFull)
            ++pos;
        // The row never reaches full light, and the first walk has already written every pixel.
        if (pos == right)
            return;
        SInt32 back = right - 1;
        while (back > pos && falloffPixel(back) != kFalloffFull)
            --back;
        for (SInt32 col = back; col >= pos; --col)
            corePixel(col);
        return;
    }

    // A ring: scan from each end until the falloff drops to 0 after light.
    auto crossesIntoDark = [&](SInt32 col, UInt32& previous) {
        const SInt32 w = falloffPixel(col);
        if (w == 0 && previous != 0)
            return true;
        // With a gel a lit pixel can have a level of 0, so the falloff is remembered in place of
        // the level.
        previous = gel ? UInt32(w) : levels[col];
        return false;
    };
    UInt32 previous = 0;
    while (pos < right && !crossesIntoDark(pos, previous))
        ++pos;
    // The row misses the dark centre, so every pixel is already written.
    if (pos == right)
        return;
    // The second walk starts afresh from the right. With falloffs 0, 9, 9, 0, 0, 0, 9, 9, 0 the
    // first walk stops at column 3 and this one at column 5, leaving 3 to 5 as the dark centre.
    previous = 0;
    SInt32 back = right - 1;
    while (back > pos && !crossesIntoDark(back, previous))
        --back;
    // The dark centre: no light (the ambient level alone for a light map).
    const UInt32 dark =
        fLevelsForProcessMap ? UInt32(std::clamp<SInt32>(fAmbientLevel, 0, 1024)) : 0;
    for (SInt32 col = back; col >= pos; --col) {
        levels[col] = dark;
        if (edgeLevels != nullptr)
            edgeLevels[col] = 0;
    }
}

// Scales finished levels in place by the matte's luma, so it runs after the levels are made. The
// matte is laid on the frame pixel for pixel without projection, and pixels beyond its size lose
// all light. In the 8-bit build opaque white turns a level of 512 into 510.
void SpotLight::MatteLightValues(SInt32 row, UInt32* levels, UInt32* edgeLevels) const {
    if (row < 0 || row > lineCount)
        return;
    const SInt32 left = std::clamp<SInt32>(lineLeft[size_t(row)], 0, fWidth);
    const SInt32 right = std::clamp<SInt32>(lineRight[size_t(row)], 0, fWidth);
    const bool rowInside = fGelWorld != nullptr && row < fGelWorld->Height();
    const EnginePixel* matte = rowInside ? fGelWorld->Line(row).Start() : nullptr;
    const SInt32 matteWidth = rowInside ? fGelWorld->Width() : 0;
    for (SInt32 col = left; col < right; ++col) {
        const UInt64 m = col < matteWidth ? UInt64(PixelLuma(matte[col])) : 0;
        levels[col] = UInt32((UInt64(levels[col]) * m) >> 16);
        if (edgeLevels != nullptr)
            edgeLevels[col] = UInt32((UInt64(edgeLevels[col]) * m) >> 16);
    }
}

// Answers transparent when no projection is set up or, for the nearest quality, when the point
// lies off the gel.
EnginePixel SpotLight::GelPixel(SInt32 row, SInt32 col) const {
    EnginePixel out = EnginePixel::Transparent;
    if (!fGelRowLookup)
        return out;
    Fixed24Point p;
    GelMapPoint(row, col, &p);
    if (fGelQuality == kFilterQualityNearest) {
        // The division truncates toward zero, so a position less than one pixel before the gel
        // still reads row or column 0.
        const SInt32 r = p.v / 256, c = p.h / 256;
        if (r < 0 || r >= fGelHeight || c < 0 || c >= fGelWidth)
            return out;
        return fGelWorld->Line(r)[c];
    }
    if (fGelFilter)
        fGelFilter->LinearInterp(p, &out);
    return out;
}

// Reads the gel projected beforehand if there is one and samples it on the spot otherwise. Pixels
// beyond the projected map pass no light.
SInt32 SpotLight::GelLuma(SInt32 row, SInt32 col) const {
    if (fGelQuality == kFilterQualityNone && fGelPixMap) {
        if (row >= fGelPixMap->Height() || col >= fGelPixMap->Width())
            return 0;
        return PixelLuma(fGelPixMap->Line(row)[col]);
    }
    return PixelLuma(GelPixel(row, col));
}

// Fills only the lit span of the row; the other entries of gelLine keep what they held.
void SpotLight::MakeGelLine(EnginePixel* gelLine, SInt32 row) {
    if (row < 0 || row > lineCount)
        return;
    const SInt32 left = std::clamp<SInt32>(lineLeft[size_t(row)], 0, fWidth);
    const SInt32 right = std::clamp<SInt32>(lineRight[size_t(row)], 0, fWidth);
    for (SInt32 col = left; col < right; ++col)
        gelLine[col] = GelPixel(row, col);
}

ZKT_END_NAMESPACE
