// The ray-light family's supervisor: after a change it greys the controls
// the current choices make meaningless, restores the others and relabels
// the few whose meaning follows the mode.
#include "BaseLightRaysFilter.h"

#include "SupervisionScope.h"

ZKT_BEGIN_NAMESPACE

namespace {

// The family's saved parameter state, kept between calls.
PF_State gLightRaysState = {};

// Pairs a control with the text it shows when enabled. The label travels with each enable call
// because one id can carry different names in different modes, as kThicknessIntensity does.
struct Named {
    UInt32 id;
    const char* label;
};

} // namespace

// Recomputes the state of the family's controls from the current popup values on each call, not
// from what changed, so the result does not depend on the order of the user's edits. The base
// class runs first for its own controls. Disabling needs only an id, while enabling also restores
// the label.
SInt32 BaseLightRaysFilter::HandleUserChangedSupervisorParameter() {
    AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
    SupervisionScope scope(*this, gLightRaysState, kSupervisedDefinitions);
    // Without a ready scope there are no parameter copies to edit, so the call ends with 0 and
    // leaves the controls as they are.
    if (!scope.Ready())
        return 0;
    const PF_ParamUtilsSuite1* suite = scope.Suite();
    PF_ParamDef* copies = scope.Copies();
    auto enable = [&](const Named& n) { EnableParameter(SInt32(n.id), copies, suite, n.label); };
    auto disable = [&](UInt32 id) { DisableParameter(SInt32(id), copies, suite, true); };
    auto enableAll = [&](std::initializer_list<Named> list) {
        for (const Named& n : list)
            enable(n);
    };
    auto disableAll = [&](std::initializer_list<UInt32> list) {
        for (UInt32 id : list)
            disable(id);
    };

    // The edges' controls; effects without "Light From" keep theirs.
    if (ParameterHasAControl(lightmaps::kLightFrom)) {
        // Choices 3 and 4 use all four edge controls. Choices 5 and 6 have no cartoon threshold
        // and reuse the thickness control as "Edge Intensity". Going from 5 back to 3 restores the
        // name "Cartoon Thickness", because the first branch passes its label again.
        const SInt32 from = GetParameterPopup(SInt32(lightmaps::kLightFrom));
        if (from == 3 || from == 4) {
            enableAll({{lightmaps::kSmoothDetails, "Smooth Details"},
                       {lightmaps::kEdgeBloom, "Bloom"},
                       {lightmaps::kCartoonThreshold, "Cartoon Threshold"},
                       {lightmaps::kThicknessIntensity, "Cartoon Thickness"}});
        } else if (from == 5 || from == 6) {
            enableAll(
                {{lightmaps::kSmoothDetails, "Smooth Details"}, {lightmaps::kEdgeBloom, "Bloom"}});
            disable(lightmaps::kCartoonThreshold);
            enable({lightmaps::kThicknessIntensity, "Edge Intensity"});
        } else {
            disableAll({lightmaps::kThicknessIntensity, lightmaps::kCartoonThreshold,
                        lightmaps::kSmoothDetails, lightmaps::kEdgeBloom});
        }
    }

    // The gradient controls matter only for choice 0. Choice 1 keeps the apply mode and opacity
    // controls but greys the gradient, and higher choices grey both sets.
    const SInt32 color = GetParameterPopup(SInt32(lightmaps::kColor));
    if (color == 0 || color == 1)
        enableAll({{lightmaps::kApplyMode, "Apply Mode"},
                   {lightmaps::kOpaqueLight, "Opaque Light"},
                   {lightmaps::kLightOpacity, "Light Opacity"}});
    else
        disableAll({lightmaps::kApplyMode, lightmaps::kOpaqueLight, lightmaps::kLightOpacity,
                    lightmaps::kApplyMix});
    if (color == 0)
        EnabledUsedGradientControls(suite, copies, kGradientColors);
    else
        DisableAllGradientControls(suite, copies, kGradientColors);

    // The three ray shape controls are open to the user only for looks 1 and 2; for other looks
    // they are greyed.
    const SInt32 look = GetParameterPopup(SInt32(lightmaps::kLook));
    if (look == 1 || look == 2)
        enableAll({{lightmaps::kExtendRays, "Extend Rays"},
                   {lightmaps::kContractRays, "Contract Rays"},
                   {lightmaps::kHoldoutRadius, "Holdout Radius"}});
    else
        disableAll({lightmaps::kExtendRays, lightmaps::kContractRays, lightmaps::kHoldoutRadius});

    // The two tests below overlap on purpose of the modes: texture 1 or 2 enables only the string
    // controls, 3 only the shimmer controls, and 4 or 5 both sets. Texture 0 fails both tests and
    // loses the intensity as well. A new texture choice has to be added to each test it belongs
    // to.
    const SInt32 texture = GetParameterPopup(SInt32(lightmaps::kTexture));
    if (texture != 0)
        enable({lightmaps::kTextureIntensity, "Texture Intensity"});
    else
        disable(lightmaps::kTextureIntensity);
    if (texture == 1 || texture == 2 || texture == 4 || texture == 5)
        enableAll({{lightmaps::kStringiness, "Stringiness"},
                   {lightmaps::kStringSoftness, "String Softness"},
                   {lightmaps::kStringSeed, "String Seed"},
                   {lightmaps::kStringMorphRate, "String Morph Rate"}});
    else
        disableAll({lightmaps::kStringiness, lightmaps::kStringSoftness, lightmaps::kStringSeed,
                    lightmaps::kStringMorphRate});
    if (texture == 3 || texture == 4 || texture == 5)
        enableAll({{lightmaps::kShimmerIntensity, "Shimmer Amount"},
                   {lightmaps::kShimmerDetail, "Shimmer Detail"},
                   {lightmaps::kShimmerRotate, "Shimmer Rotate"},
                   {lightmaps::kShimmerSeed, "Shimmer Seed"},
                   {lightmaps::kShimmerMorphRate, "Shimmer Morph Rate"}});
    else
        disableAll({lightmaps::kShimmerIntensity, lightmaps::kShimmerDetail,
                    lightmaps::kShimmerRotate, lightmaps::kShimmerSeed,
                    lightmaps::kShimmerMorphRate});

    // Apply mode is read on its own here, whatever the colour choice did to that control above.
    // Only mode 1 greys the source opacity.
    if (GetParameterPopup(SInt32(lightmaps::kApplyMode)) == 1)
        disable(lightmaps::kSourceOpacity);
    else
        enable({lightmaps::kSourceOpacity, "Source Opacity"});
    return scope.Result();
}

ZKT_END_NAMESPACE
