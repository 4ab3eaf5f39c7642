// The ray-light family's supervisor: after a change it greys the controls
// the current choices make meaningless, restores the others and relabels
// the few whose meaning follows the mode.
#include "BaseLightRaysFilter.h"

#include "SupervisionScope.h"

ZKT_BEGIN_NAMESPACE

namespace {

// The family's saved parameter state, kept between calls.
PF_State gLightRaysState = {};

struct Named {
    UInt32 id;
    const char* label;
};

} // namespace

SInt32 BaseLightRaysFilter::HandleUserChangedSupervisorParameter() {
    AEPixelChooserFilter::HandleUserChangedSupervisorParameter();
    SupervisionScope scope(*this, gLightRaysState, kSupervisedDefinitions);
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
    if (ParameterHasAControl(kLightFromID)) {
        const SInt32 from = GetParameterPopup(SInt32(kLightFromID));
        if (from == 3 || from == 4) {
            enableAll({{kSmoothDetailsID, "Smooth Details"},
                       {kEdgeBloomID, "Bloom"},
                       {kCartoonThresholdID, "Cartoon Threshold"},
                       {kThicknessID, "Cartoon Thickness"}});
        } else if (from == 5 || from == 6) {
            enableAll({{kSmoothDetailsID, "Smooth Details"}, {kEdgeBloomID, "Bloom"}});
            disable(kCartoonThresholdID);
            enable({kThicknessID, "Edge Intensity"});
        } else {
            disableAll({kThicknessID, kCartoonThresholdID, kSmoothDetailsID, kEdgeBloomID});
        }
    }

    const SInt32 color = GetParameterPopup(SInt32(kColorID));
    if (color == 0 || color == 1)
        enableAll({{kApplyModeID, "Apply Mode"},
                   {kOpaqueLightID, "Opaque Light"},
                   {kLightOpacityID, "Light Opacity"}});
    else
        disableAll({kApplyModeID, kOpaqueLightID, kLightOpacityID, kApplyMixID});
    if (color == 0)
        EnabledUsedGradientControls(suite, copies, kGradientColors);
    else
        DisableAllGradientControls(suite, copies, kGradientColors);

    const SInt32 look = GetParameterPopup(SInt32(kLookID));
    if (look == 1 || look == 2)
        enableAll({{kExtendRaysID, "Extend Rays"},
                   {kContractRaysID, "Contract Rays"},
                   {kHoldoutRadiusID, "Holdout Radius"}});
    else
        disableAll({kExtendRaysID, kContractRaysID, kHoldoutRadiusID});

    const SInt32 texture = GetParameterPopup(SInt32(kTextureID));
    if (texture != 0)
        enable({kTextureIntensityID, "Texture Intensity"});
    else
        disable(kTextureIntensityID);
    if (texture == 1 || texture == 2 || texture == 4 || texture == 5)
        enableAll({{kStringinessID, "Stringiness"},
                   {kStringSoftnessID, "String Softness"},
                   {kStringSeedID, "String Seed"},
                   {kStringMorphID, "String Morph Rate"}});
    else
        disableAll({kStringinessID, kStringSoftnessID, kStringSeedID, kStringMorphID});
    if (texture == 3 || texture == 4 || texture == 5)
        enableAll({{kShimmerIntensityID, "Shimmer Amount"},
                   {kShimmerDetailID, "Shimmer Detail"},
                   {kShimmerRotateID, "Shimmer Rotate"},
                   {kShimmerSeedID, "Shimmer Seed"},
                   {kShimmerMorphID, "Shimmer Morph Rate"}});
    else
        disableAll({kShimmerIntensityID, kShimmerDetailID, kShimmerRotateID, kShimmerSeedID,
                    kShimmerMorphID});

    if (GetParameterPopup(SInt32(kApplyModeID)) == 1)
        disable(kSourceOpacityID);
    else
        enable({kSourceOpacityID, "Source Opacity"});
    return scope.Result();
}

ZKT_END_NAMESPACE
