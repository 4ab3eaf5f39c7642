// What the spot-light effects share: the 33-control list of the two
// spotlights, their numbering of host parameters, the layers a light reads,
// and the steps that turn two dragged corners into a solved spot light.
#pragma once

#include "EffectFrame.h"
#include "render/edges/LightDataBlocks.h"
#include "render/filters/FindEdgesDataBlock.h"
#include "render/lighting/SpotLightConic.h"
#include "shell/ShellLayer.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// The spotlights' control indices.
enum SpotControl : SInt32 {
    kSpotFirstPoint = 2,
    kSpotSecondPoint = 3,
    kSpotDisplace = 4,
    kSpotElevation = 5,
    kSpotSpread = 6, // cone width or squeeze
    kSpotIntensity = 7,
    kSpotLightColor = 8,
    kSpotAmbient = 9,
    kSpotAmbientFollow = 10,
    kSpotCenterFalloff = 11,
    kSpotEdgeFalloff = 12,
    kSpotEdgesFrom = 14,
    kSpotEdgeIntensity = 15,
    kSpotEdgeThreshold = 16,
    kSpotEdgePreBlur = 17,
    kSpotEdgePostBlur = 18,
    kSpotPostBlurQuality = 19,
    kSpotViewEdgesOnly = 20,
    kSpotEdgeColor = 21,
    kSpotEdgeColorMode = 22,
    kSpotApplyMode = 25,
    kSpotApplyMix = 26,
    kSpotShadowTransparent = 27,
    kSpotGelLayer = 28,
    kSpotGelMode = 29,
    kSpotBestGel = 30,
    kSpotLightApplyLayer = 31,
    kSpotControlCount = 33
};

// Host parameter IDs of the 33 controls: 14 and 26 belong to none.
extern const SInt32 kSpotHostIDs[kSpotControlCount];

// A slider of the list; the fcp range applies under Final Cut Pro.
struct SpotSlider {
    float validMin, validMax, sliderMin, sliderMax, def;
    float fcpSliderMin, fcpSliderMax;
};

// An AECustomFixSliderControl at index, with the host's slider range.
void BuildSlider(FilterShell& shell, SInt32 index, const char* name, const SpotSlider& slider,
                 UInt16 precision = 1);

// What tells one spotlight's list from the other's.
struct SpotControlSet {
    const char* const* name; // set when the engine names its effects
    SInt16 banner;
    const char* pointLabels[3];
    SInt32 pointIDs[3][2];
    SInt32 flaggedPoint; // the point that carries the host flag 0x100
    const char* spreadLabel;
    SpotSlider elevation, spread, intensity, edgeFalloff;
    UInt16 mixPrecision;
    SInt32 colourID; // both colours'
};

// Builds the 33 controls, indices 0 to 32.
void BuildSpotControls(FilterShell& shell, const SpotControlSet& set);

// A point control's value as fractions of the layer; (0, 0) when missing.
Vector2 PointFractions(FilterShell& shell, SInt32 index); // (row, column)

// The gel sampling quality: 0 or 1 by "Best Quality Gel" at high quality,
// 2 at low quality.
FilterQuality GelQuality(FilterShell& shell, SInt32 bestIndex);

// The light-apply block from controls 8 to 29, all but the intensity.
void ReadSpotApply(FilterShell& shell, LightApplyDataBlock& apply);
// The find-edges block from controls 14 to 22, all but the light's
// direction and elevation; blurRatio turns full-resolution pixels into
// current ones.
void ReadSpotEdges(FilterShell& shell, float blurRatio, FindEdgesDataBlock& edges);

// A layer checked out for a light: fitted to height x width, or at its own
// size when both are 0. Image() is null unless it is checked out.
class LightLayer {
public:
    LightLayer() = default;
    LightLayer(FilterShell& shell, SInt32 index, SInt32 height, SInt32 width);
    const PixWorld* Image() const;
    PixWorld* ApplyImage();

private:
    std::unique_ptr<ShellLayer> fLayer;
};

// Gel-matte modes 2 and 4 fit the layer to the frame; 1 and 3 take it at
// its own size; 0 asks for none.
LightLayer GelMatteLayer(FilterShell& shell, SInt32 index, SInt32 gelMode, const PixWorld& src);

// The two corners of an elliptical pool of light, (row, column) in source
// pixels, moved by the displacement point and kept apart in both
// coordinates.
struct PoolCorners {
    Vector2 near, far;
};
PoolCorners ReadPoolCorners(FilterShell& shell, const PixWorld& src, SInt32 nearIndex,
                            SInt32 farIndex, SInt32 displaceIndex);
// The pool's width over its length, 0.0999 to 0.999.
float PoolSqueeze(float squeezePercent);
// The light's height for that squeeze and an elevation of 0 to 100, in
// pixels at the current resolution (ratio: current over full width).
float PoolLightHeight(float squeeze, float elevation, float ratio);
EllipseGeometryDataBlock PoolEllipse(const PoolCorners& corners, float squeeze);
// The light whose cone lights the ellipse; false when the solver found no
// bracket, and the answer is then not to be lit with.
bool SolvePoolLight(const EllipseGeometryDataBlock& ellipse, float height,
                    SpotLightGeometryDataBlock& solved);

// A light aimed straight along a column is moved 0.01 px off it.
void KeepAimOffVertical(SpotLightDataBlock& spot);

// A spot light's block with its falloffs (percent controls), the gel's
// sampling quality and the constants every spot effect gives its light:
// a spot light, a falloff curve ending at 1, the cone held to no horizon.
SpotLightDataBlock SpotBlock(FilterShell& shell, SInt32 centerFalloff, SInt32 edgeFalloff,
                             SInt32 bestGel);
// The distance from the light to its target, in 3D.
float LightDistance(const SpotLightDataBlock& spot);
// The solved light's points, height and cone, aimed off the vertical.
void AimAsSolved(SpotLightDataBlock& spot, const SpotLightGeometryDataBlock& solved);

} // namespace effectframe

ZKT_END_NAMESPACE
