// Z Space III's light panel: the controls the light's type and source use
// are shown under the names that fit them; the others are greyed out as
// unused. No value changes.
#include "ZSpaceFilter3.h"

#include "shell/SupervisionScope.h"

ZKT_BEGIN_NAMESPACE

namespace ZSpaceFilter3NS {

namespace {

// The host's parameter state as the last supervision of any instance saw it.
PF_State gZSpace3ParamState = {};

// One control of a rule: its name when used, null when greyed out.
struct Shown {
    SInt32 control;
    const char* name;
};

constexpr Shown kByLightType[3][6] = {{{kCtlIntensity, "Diffuse Light"},
                                       {kCtlSpecularIntensity, "Specular Light"},
                                       {kCtlFalloff, "Specular Falloff"},
                                       {kCtlTargetXY, nullptr},
                                       {kCtlConeWidth, nullptr},
                                       {kCtlSweepAngle, nullptr}},
                                      {{kCtlIntensity, "Intensity"},
                                       {kCtlSpecularIntensity, nullptr},
                                       {kCtlFalloff, "Falloff"},
                                       {kCtlTargetXY, "Target"},
                                       {kCtlConeWidth, "Cone Width"},
                                       {kCtlSweepAngle, nullptr}},
                                      {{kCtlIntensity, "Intensity"},
                                       {kCtlSpecularIntensity, nullptr},
                                       {kCtlFalloff, "Falloff"},
                                       {kCtlTargetXY, "Target"},
                                       {kCtlConeWidth, "Sweep Width"},
                                       {kCtlSweepAngle, "Sweep Angle"}}};

constexpr Shown kBySource[2][4] = {{{kCtlSourceXY, "Light Source XY"},
                                    {kCtlLightDistance, "Light Distance Z"},
                                    {kCtlLightElevation, nullptr},
                                    {kCtlLightDirection, nullptr}},
                                   {{kCtlSourceXY, nullptr},
                                    {kCtlLightDistance, "Light Distance"},
                                    {kCtlLightElevation, "Light Elevation"},
                                    {kCtlLightDirection, "Light Direction"}}};

} // namespace

SInt32 ZSpaceFilter3::HandleUserChangedSupervisorParameter() {
    SupervisionScope scope(*this, gZSpace3ParamState, kControlCount, false, false);
    const PF_ParamUtilsSuite1* suite = scope.Suite();
    if (!scope.Ready() || !suite)
        return 0;
    PF_ParamDef* copies = scope.Copies();
    auto apply = [&](const Shown* rule, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (rule[i].name)
                EnableControl(rule[i].control, copies, suite, rule[i].name);
            else
                DisableControl(rule[i].control, copies, suite, true);
        }
    };
    // A choice beyond a table leaves its controls as they are.
    const SInt32 type = GetPopupSelection(kCtlLightType);
    if (type >= 0 && type < 3)
        apply(kByLightType[type], 6);
    const SInt32 source = GetPopupSelection(kCtlLightSource);
    if (source >= 0 && source < 2)
        apply(kBySource[source], 4);
    return scope.Result();
}

} // namespace ZSpaceFilter3NS

ZKT_END_NAMESPACE
