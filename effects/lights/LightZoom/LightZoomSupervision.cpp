// Light Zoom's panel: the controls the current popups and checkboxes use are
// shown, under the names their mode gives them; the others are greyed out.
#include "LightZoom.h"

#include "render/edges/ProcessMapCompositor.h"
#include "render/lighting/LightMapParameters.h"
#include "shell/SupervisionScope.h"

#include <initializer_list>

// Brings the effect's panel into line with its current settings after a change. One pass reads
// each deciding popup or checkbox, then enables the controls that depend on it or greys them out.
// The groups are handled one after another: edges, attenuation bias, noise, radial matte, light
// colour and gradient. Both outcomes are spelled out for each group, so the result follows from
// the present settings and not from what the panel showed before.
ZKT_BEGIN_NAMESPACE

namespace LightZoomFilterNS {

namespace {

using namespace lightmaps;

// The effect's saved parameter state, kept between calls.
PF_State gLightZoomState = {};

// Pairs a control with the label it gets when enabled, since one control can carry different names
// in different modes.
struct Named {
    UInt32 id;
    const char* label;
};

} // namespace

SInt32 LightZoomFilter::HandleUserChangedSupervisorParameter() {
    // The base's own supervision runs first and runs even when the scope below is not ready; the
    // effect's choices then come on top of it.
    AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
    // The saved state is one object for the whole file, so all instances of the effect share it.
    SupervisionScope scope(*this, gLightZoomState);
    if (!scope.Ready())
        return 0;
    const PF_ParamUtilsSuite1* suite = scope.Suite();
    PF_ParamDef* copies = scope.Copies();
    // Enabling also sets the label, so a control that comes back from another mode never keeps
    // that mode's name.
    auto enableAll = [&](std::initializer_list<Named> list) {
        for (const Named& n : list)
            EnableParameter(SInt32(n.id), copies, suite, n.label);
    };
    auto disableAll = [&](std::initializer_list<UInt32> list) {
        for (UInt32 id : list)
            DisableParameter(SInt32(id), copies, suite, true);
    };

    const SInt32 from = GetParameterPopup(SInt32(kLightFrom));
    // Items 3 to 6 use the two edge blurs. Within them kThicknessIntensity does double duty: item
    // 4 shows it as "Cartoon Thickness" beside the threshold, while item 5 shows it as "Edge
    // Intensity" with the threshold greyed. For any other item all four controls are off.
    if (from >= 3 && from <= 6) {
        enableAll({{kSmoothDetails, "Edge Pre Blur"}, {kEdgeBloom, "Edge Post Blur"}});
        if (from <= 4) {
            enableAll({{kCartoonThreshold, "Cartoon Threshold"},
                       {kThicknessIntensity, "Cartoon Thickness"}});
        } else {
            disableAll({kCartoonThreshold});
            enableAll({{kThicknessIntensity, "Edge Intensity"}});
        }
    } else {
        disableAll({kThicknessIntensity, kCartoonThreshold, kSmoothDetails, kEdgeBloom});
    }

    if (GetParameterPopup(SInt32(kAttenuationBias)) == 0)
        disableAll({kExtendRays});
    else
        enableAll({{kExtendRays, "Bias Amount"}});

    if (GetParameterPopup(SInt32(kNoiseTarget)) == 0)
        disableAll({kNoiseContraction, kNoiseStrength, kNoiseSize, kNoiseKind, kSignedNoise,
                    kNoisePhase, kHiddenSwitch, kNoiseVariation, kNoiseVariationSeed});
    else
        enableAll({{kNoiseContraction, "Noise Density"},
                   {kNoiseStrength, "Noise Intensity"},
                   {kNoiseSize, "Noise Blur"},
                   {kNoiseKind, "Noise Blur Quality"},
                   {kSignedNoise, "Bidirectional Noise"},
                   {kNoisePhase, "Seed"},
                   {kHiddenSwitch, "Auto Animate"},
                   {kNoiseVariation, "Perturbation"},
                   {kNoiseVariationSeed, "Perturbation Seed"}});

    if (IsParameterChecked(SInt32(kRadialMatteOn)))
        enableAll({{kInsideRadius, "Inside Radius"},
                   {kInsideBlend, "Inside Blend"},
                   {kOutsideRadius, "Outside Radius"},
                   {kOutsideBlend, "Outside Blend"}});
    else
        disableAll({kInsideRadius, kInsideBlend, kOutsideRadius, kOutsideBlend});

    const SInt32 color = GetParameterPopup(SInt32(lightmaps::kColor));
    // Items 0 and 1 keep the light's blending controls. Apply Mix needs more: the chosen mode must
    // composite as kLightCompositeApplyMode and its blend must differ from mode 0.
    if (color == 0 || color == 1) {
        enableAll({{kApplyMode, "Apply Mode"},
                   {kOpaqueLight, "Opaque Light"},
                   {kLightOpacity, "Light Opacity"}});
        PixelApplyMode blend = PixelApplyMode(0);
        LightCompositeMode composite = kLightCompositeNone;
        ProcessMapCompositor::SetLightCompositeMode(GetParameterPopup(SInt32(kApplyMode)), blend,
                                                    composite);
        if (composite == kLightCompositeApplyMode && blend != PixelApplyMode(0))
            enableAll({{kApplyMix, "Apply Mix"}});
        else
            disableAll({kApplyMix});
    } else {
        disableAll({kApplyMode, kOpaqueLight, kLightOpacity, kApplyMix});
    }

    // Only item 0 uses the gradient. Item 1 therefore leaves Apply Mode live with the gradient
    // greyed, and item 2 greys both groups.
    if (color == 0)
        EnabledUsedGradientControls(suite, copies, 6);
    else
        DisableAllGradientControls(suite, copies, 6);
    return scope.Result();
}

} // namespace LightZoomFilterNS

ZKT_END_NAMESPACE
