/*
 * Builds the control set shared by the spot lights and turns its values into the blocks their
 * renderers take. BuildSpotControls lays the controls out by fixed index, and the Read functions
 * later fetch values by those same indices, so the two must stay in step. For a pool light, two
 * corner points become an ellipse, the ellipse and a height are solved into a light position,
 * target and cone, and AimAsSolved copies these into the spot block that SpotBlock started.
 */
#include "SpotEffectFrame.h"

#include "controls/AEPresetHeaderControl.h"
#include "foundation/LookupTables.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// The numbers 14 and 26 are left out, so a position is not its ID throughout: index 13 holds 13,
// index 14 holds 15 and index 25 holds 27.
const SInt32 kSpotHostIDs[kSpotControlCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22,
                                                23, 24, 25, 27, 28, 29, 30, 31, 32, 33, 34};

namespace {

constexpr const char* kBlurQualities = "Gaussian Low|Gaussian Medium|Gaussian High|Gaussian "
                                       "Higher|Gaussian Highest|Pyramid|Pyramid Smoother";

} // namespace

void BuildSlider(FilterShell& shell, SInt32 index, const char* name, const SpotSlider& s,
                 UInt16 precision) {
    // A host that limits values to the slider's range gets the separate fcp range, since values
    // beyond the ordinary slider could not be reached there. The valid range stays the same.
    const bool fcp = ValuesLimitedToSliderRange();
    shell.SetControl(index, new AECustomFixSliderControl(index, name, s.validMin, s.validMax,
                                                         fcp ? s.fcpSliderMin : s.sliderMin,
                                                         fcp ? s.fcpSliderMax : s.sliderMax, s.def,
                                                         precision, nullptr, nullptr, 0, false));
}

namespace {

// A slider whose range no host changes.
SpotSlider Fixed(float validMin, float validMax, float sliderMin, float sliderMax, float def) {
    // The slider's ends are repeated as the fcp ends, so both kinds of host get the same slider.
    return SpotSlider{validMin, validMax, sliderMin, sliderMax, def, sliderMin, sliderMax};
}

void Slider(FilterShell& shell, SInt32 index, const char* name, const SpotSlider& s,
            UInt16 precision = 1) {
    BuildSlider(shell, index, name, s, precision);
}

} // namespace

void BuildSpotControls(FilterShell& shell, const SpotControlSet& set) {
    ResetControlDefaults();
    shell.SetControl(0, new AEInputLayerControl);
    shell.SetControl(1, new AEPresetHeaderControl(1, *set.name, set.banner, 0, 0));
    AEControl::CollapseControls(true);
    for (SInt32 i = 0; i < 3; ++i) {
        // Each point takes a pair of IDs. At most one point gets the 0x100 flag, and none does
        // when flaggedPoint matches no index of the three.
        const SInt32 index = kSpotFirstPoint + i;
        shell.SetControl(index, new AEPointControl(index, 1, set.pointLabels[i], set.pointIDs[i][0],
                                                   set.pointIDs[i][1], 1, nullptr, nullptr,
                                                   index == set.flaggedPoint ? 0x100 : 0));
    }
    Slider(shell, kSpotElevation, "Light Elevation", set.elevation);
    Slider(shell, kSpotSpread, set.spreadLabel, set.spread);
    Slider(shell, kSpotIntensity, "Intensity", set.intensity);
    shell.SetControl(kSpotLightColor,
                     new AEColorControl(kSpotLightColor, 1, "Light Color", set.colourID));
    Slider(shell, kSpotAmbient, "Ambient Light", Fixed(0, 100, 0, 100, 60));
    Slider(shell, kSpotAmbientFollow, "Ambient Follow", Fixed(0, 100, 0, 100, 0));
    Slider(shell, kSpotCenterFalloff, "Center Falloff", Fixed(-100, 100, -100, 100, 0));
    Slider(shell, kSpotEdgeFalloff, "Edge Falloff", set.edgeFalloff);
    // Groups are marked by position: controls 13 to 23 form this one and 24 to 32 the next. A
    // control moved across a start or end changes its group.
    shell.SetControl(13, new AEGroupStartControl(13, "Edges"));
    shell.SetControl(kSpotEdgesFrom, new AEPopupControl(kSpotEdgesFrom, 1, "Edges From",
                                                        "Alpha|Luma|Red|Green|Blue", 5, 1, -1));
    // Values up to 500 are valid while the slider stops at 200, so the fcp range is opened to 500
    // instead of using Fixed.
    Slider(shell, kSpotEdgeIntensity, "Edge Intensity", SpotSlider{0, 500, 0, 200, 0, 0, 500});
    Slider(shell, kSpotEdgeThreshold, "Edge Threshold", Fixed(0, 100, 0, 100, 0));
    Slider(shell, kSpotEdgePreBlur, "Edge Pre Blur", Fixed(0, 200, 0, 20, 0));
    Slider(shell, kSpotEdgePostBlur, "Edge Post Blur", Fixed(0, 200, 0, 40, 1.5f));
    shell.SetControl(
        kSpotPostBlurQuality,
        new AEPopupControl(kSpotPostBlurQuality, 1, "Post Blur Quality", kBlurQualities, 7, 6, -1));
    shell.SetControl(
        kSpotViewEdgesOnly,
        new AECheckboxControl(kSpotViewEdgesOnly, 0, "View Edges Only", "View Edges Only", 0, -1));
    shell.SetControl(kSpotEdgeColor,
                     new AEColorControl(kSpotEdgeColor, 1, "Edge Color", set.colourID));
    shell.SetControl(kSpotEdgeColorMode,
                     new AEPopupControl(kSpotEdgeColorMode, 1, "Edge Color Mode",
                                        "Ignore|Mix|Prefer", 3, 1, -1));
    shell.SetControl(23, new AEGroupEndControl(23));
    shell.SetControl(24, new AEGroupStartControl(24, "Common"));
    shell.SetControl(kSpotApplyMode, new AEPopupControl(kSpotApplyMode, 1, "Apply Mode",
                                                        kLightApplyModeMenu, 23, 13, -1));
    Slider(shell, kSpotApplyMix, "Apply Mix", Fixed(0, 100, 0, 100, 100), set.mixPrecision);
    shell.SetControl(kSpotShadowTransparent,
                     new AECheckboxControl(kSpotShadowTransparent, 0, "Shadow Transparent",
                                           "Transparent", 0, -1));
    shell.SetControl(kSpotGelLayer, new AELayerControl(kSpotGelLayer, "Gel-Matte Layer", 0, false));
    shell.SetControl(kSpotGelMode,
                     new AEPopupControl(kSpotGelMode, 1, "Gel-Matte",
                                        "None|Gel|Matte|Luma Gel|Luma Matte", 5, 1, -1));
    shell.SetControl(kSpotBestGel,
                     new AECheckboxControl(kSpotBestGel, 0, "Best Quality Gel", "Best", 1, -1));
    shell.SetControl(kSpotLightApplyLayer,
                     new AELayerControl(kSpotLightApplyLayer, "Light Apply Layer", 0, false));
    shell.SetControl(32, new AEGroupEndControl(32));
}

Vector2 PointFractions(FilterShell& shell, SInt32 index) {
    // The cast gives null for a missing control or one that is not a point, and the caller then
    // gets a default Vector2 instead of an error.
    const auto* point = dynamic_cast<const AEPointControl*>(shell.GetControl(index));
    return point ? Vector2(point->GetFloatX(), point->GetFloatY()) : Vector2();
}

FilterQuality GelQuality(FilterShell& shell, SInt32 bestIndex) {
    // The best-gel checkbox counts only at quality 2, where it picks 0 when ticked and 1 when not.
    // Any other quality gives 2 without reading it.
    if (shell.GetQuality() != 2)
        return FilterQuality(2);
    return FilterQuality(BooleanValue(shell, bestIndex) ? 0 : 1);
}

// The sizes are narrowed to SInt16, so a height or width above 32767 would not survive.
LightLayer::LightLayer(FilterShell& shell, SInt32 index, SInt32 height, SInt32 width)
    : fLayer(std::make_unique<ShellLayer>(&shell, index, SInt16(height), SInt16(width))) {}

const PixWorld* LightLayer::Image() const {
    // Null covers both a LightLayer made without a layer and one whose layer was not checked out.
    // The pointer belongs to fLayer and must not outlive it.
    return fLayer && fLayer->IsCheckedOut() ? &fLayer->GetPixWorldParam() : nullptr;
}

PixWorld* LightLayer::ApplyImage() {
    return fLayer && fLayer->IsCheckedOut() ? &fLayer->GetPixWorld() : nullptr;
}

LightLayer GelMatteLayer(FilterShell& shell, SInt32 index, SInt32 gelMode, const PixWorld& src) {
    // Mattes are requested at the source's size, gels with a size of 0 by 0. Other modes make no
    // layer, so Image() then answers null.
    switch (gelMode) {
    case kLightGelMatte:
    case kLightGelLumaMatte:
        return LightLayer(shell, index, src.Height(), src.Width());
    case kLightGelGel:
    case kLightGelLumaGel:
        return LightLayer(shell, index, 0, 0);
    default:
        return LightLayer();
    }
}

PoolCorners ReadPoolCorners(FilterShell& shell, const PixWorld& src, SInt32 nearIndex,
                            SInt32 farIndex, SInt32 displaceIndex) {
    const float w = float(src.Width()), h = float(src.Height());
    const Vector2 nearF = PointFractions(shell, nearIndex);
    const Vector2 farF = PointFractions(shell, farIndex);
    const Vector2 displaceF = PointFractions(shell, displaceIndex);
    // The displace point moves both corners alike, and its middle position (0.5, 0.5) moves
    // nothing. On a width of 1000, a displace x of 0.6 gives dh = 100, and a near x of 0.25 lands
    // at 350.
    const float dv = float(displaceF.y * h - h / 2.0);
    const float dh = float(displaceF.x * w - w / 2.0);
    PoolCorners c;
    c.near = Vector2(nearF.x * w + dh, nearF.y * h + dv);
    c.far = Vector2(farF.x * w + dh, farF.y * h + dv);
    // Corners that nearly share a row or column are parted by 0.001 on that axis. The near corner
    // moves to just past the far one, whichever side it was on.
    if (std::fabs(c.near.y - c.far.y) < 0.001)
        c.near.y = float(c.far.y + 0.001);
    if (std::fabs(c.near.x - c.far.x) < 0.001)
        c.near.x = float(c.far.x + 0.001);
    return c;
}

float PoolSqueeze(float squeezePercent) {
    // Percentages from 0 to 100 become 0.0999 to 0.999. The ellipse thus never collapses to a
    // line, and its width stays below its length.
    return float((squeezePercent / 100.0 * 0.9 + 0.1) * 0.999);
}

float PoolLightHeight(float squeeze, float elevation, float ratio) {
    // The height grows with the square of the squeezed elevation, from a floor of 25 times ratio.
    // Squeeze 1, elevation 100 and ratio 1 give e = 100 and a height of 1000; elevation 50 gives
    // 268.75.
    const float e = (squeeze * 0.95f + 0.05f) * elevation;
    return float((0.0975 * e * e + 25.0) * ratio);
}

EllipseGeometryDataBlock PoolEllipse(const PoolCorners& c, float squeeze) {
    EllipseGeometryDataBlock e;
    // The corners are the ends of the ellipse's long axis. Near (100, 100) and far (400, 500) give
    // centre row 300, centre column 250, length 500 and an angle of about 53 degrees, measured
    // from the column axis towards growing rows.
    e.centerRow = float((c.near.y + c.far.y) / 2.0);
    e.centerCol = float((c.near.x + c.far.x) / 2.0);
    const float dv = c.far.y - c.near.y, dh = c.far.x - c.near.x;
    const float sum = dv * dv + dh * dh;
    e.length = sum == 0 ? 0.0f : std::sqrt(sum);
    e.width = squeeze * e.length;
    e.angle = std::atan2(dv, dh) * k180Pi;
    return e;
}

void ReadSpotApply(FilterShell& shell, LightApplyDataBlock& apply) {
    apply.color = Colour(shell, kSpotLightColor);
    apply.ambient = FloatValue(shell, kSpotAmbient);
    apply.ambientFollow = FloatValue(shell, kSpotAmbientFollow);
    // The mix goes from percent to a scale where 100 becomes 256.
    apply.applyMix = FloatValue(shell, kSpotApplyMix) * 2.56f;
    apply.alphaOutput = BooleanValue(shell, kSpotShadowTransparent);
    // The apply mode passes through a conversion, but the gel mode is cast as it stands, so the
    // Gel-Matte popup's order must agree with LightGelMode.
    apply.applyMode = ConvertLightApplyMode(LightApplyMode(Choice(shell, kSpotApplyMode)));
    apply.gelMode = LightGelMode(Choice(shell, kSpotGelMode));
    apply.viewEdgesOnly = BooleanValue(shell, kSpotViewEdgesOnly);
}

void ReadSpotEdges(FilterShell& shell, float blurRatio, FindEdgesDataBlock& edges) {
    edges.channel = ConvolutionChannel(Choice(shell, kSpotEdgesFrom));
    edges.edgeIntensity = FloatValue(shell, kSpotEdgeIntensity);
    edges.balance = FloatValue(shell, kSpotEdgeThreshold);
    // Only the two blurs are scaled by blurRatio, as they are lengths in the image; intensity and
    // threshold are passed on unchanged.
    edges.preBlur = FloatValue(shell, kSpotEdgePreBlur) * blurRatio;
    edges.postBlur = FloatValue(shell, kSpotEdgePostBlur) * blurRatio;
    edges.edgeColor = Colour8(shell, kSpotEdgeColor);
    edges.edgeLightMode = Choice(shell, kSpotEdgeColorMode);
    edges.blurQuality = BlurQuality(Choice(shell, kSpotPostBlurQuality));
}

bool SolvePoolLight(const EllipseGeometryDataBlock& ellipse, float height,
                    SpotLightGeometryDataBlock& solved) {
    bool failed = false;
    auto geometry = std::make_unique<SpotLightGeometry>(ellipse, height);
    // The solver reports failure through its second argument. Callers should use solved only when
    // this function returns true.
    geometry->GetSpotLightGeometryDataBlock(solved, failed);
    return !failed;
}

void KeepAimOffVertical(SpotLightDataBlock& spot) {
    // A target in nearly the same column as the source is moved 0.01 to its right: source 200 and
    // target 200.004 give 200.01. When the rows are equal too, the target is left alone.
    if (std::fabs(spot.targetCol - spot.sourceCol) < 0.01 && spot.targetRow != spot.sourceRow)
        spot.targetCol = float(spot.sourceCol + 0.01);
}

SpotLightDataBlock SpotBlock(FilterShell& shell, SInt32 centerFalloff, SInt32 edgeFalloff,
                             SInt32 bestGel) {
    // Falloffs go from percent to fractions, so -50 becomes -0.5. Positions, height and cone angle
    // are not set here; the caller has to supply them, for instance through AimAsSolved.
    SpotLightDataBlock spot;
    spot.lightType = 1;
    spot.centerFalloff = FloatValue(shell, centerFalloff) / 100.0f;
    spot.edgeFalloff = FloatValue(shell, edgeFalloff) / 100.0f;
    spot.gelQuality = GelQuality(shell, bestGel);
    spot.endKnot = 1.0f;
    spot.perspectiveGel = 1;
    return spot;
}

float LightDistance(const SpotLightDataBlock& spot) {
    // The height counts as a third axis: offsets of 300 and 400 with a height of 1200 give 1300.
    const float dr = spot.targetRow - spot.sourceRow, dc = spot.targetCol - spot.sourceCol;
    return std::sqrt(dr * dr + dc * dc + spot.sourceHeight * spot.sourceHeight);
}

void AimAsSolved(SpotLightDataBlock& spot, const SpotLightGeometryDataBlock& solved) {
    spot.targetRow = solved.targetRow;
    spot.targetCol = solved.targetCol;
    spot.sourceRow = solved.sourceRow;
    spot.sourceCol = solved.sourceCol;
    spot.sourceHeight = solved.sourceHeight;
    spot.coneAngle = solved.coneAngle;
    // This comes last because it compares the source and target just copied; run earlier, its
    // nudge would be overwritten.
    KeepAimOffVertical(spot);
}

} // namespace effectframe

ZKT_END_NAMESPACE
