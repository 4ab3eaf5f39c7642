// A plug-in built like a deliverable on the effect shell, for end-to-end
// tests. It declares a few parameters of every common kind and, when the
// environment asks for it, fails in the ways the frame must survive:
//   ZKT_SHELL_PROBE_FAULT=null          InstantiateFilter gives null
//   ZKT_SHELL_PROBE_FAULT=throw-long    the effect throws the long -36
//   ZKT_SHELL_PROBE_FAULT=throw-status  it sets status 1234, then throws
//   ZKT_SHELL_PROBE_FAULT=throw-other   it throws something else
//   ZKT_SHELL_PROBE_ABOUT=long          its about text is 255 characters
#include "PluginEntry.h"
#include "foundation/LException.h"
#include "shell/FilterShell.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

ZKT_BEGIN_NAMESPACE

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

PF_Fixed Fixed(double v) {
    return static_cast<PF_Fixed>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
}

class ShellProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Shell Probe"; }
    SInt16 GetNumberOfParams() const override { return 7; }
    SInt32 About(char* text) const override {
        if (Setting("ZKT_SHELL_PROBE_ABOUT") == "long")
            std::string(255, 'x').copy(text, 255);
        else
            std::strcpy(text, "ZKT Shell Probe, a test of the effect shell.");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return PF_OutFlag_WIDE_TIME_INPUT; }
    void InitParamObjects() override {}

    void Execute() override {
        const std::string fault = Setting("ZKT_SHELL_PROBE_FAULT");
        if (fault == "throw-long")
            throw -36L;
        if (fault == "throw-status") {
            SetErrorStatus(1234);
            throw LException(ZKT_FOURCC('a', 's', 'r', 't'));
        }
        if (fault == "throw-other")
            throw std::runtime_error("probe");
        if (GetCommand() == PF_Cmd_PARAMS_SETUP) {
            GetOutData()->num_params = DeclareParams();
            return;
        }
        FilterShell::Execute();
    }

private:
    // The controls are not part of the shell yet: the probe declares its
    // parameters to the host itself.
    SInt32 DeclareParams() {
        SInt32 count = 1;
        auto add = [&](PF_ParamDef& def, const char* name, SInt32 type) {
            std::strncpy(def.name, name, sizeof def.name - 1);
            def.param_type = type;
            def.uu.id = count;
            if (GetInData()->inter.add_param(GetInData()->effect_ref, -1, &def) == 0)
                ++count;
        };
        PF_ParamDef amount = {};
        amount.u.fd.valid_min = Fixed(0);
        amount.u.fd.valid_max = Fixed(200);
        amount.u.fd.slider_min = Fixed(0);
        amount.u.fd.slider_max = Fixed(100);
        amount.u.fd.value = amount.u.fd.dephault = Fixed(50);
        amount.u.fd.precision = 1;
        add(amount, "Amount", PF_Param_FIX_SLIDER);

        PF_ParamDef invert = {};
        invert.u.bd.nameptr = "Invert";
        add(invert, "Invert", PF_Param_CHECKBOX);

        PF_ParamDef mode = {};
        mode.u.pd.num_choices = 3;
        mode.u.pd.value = mode.u.pd.dephault = 2;
        mode.u.pd.namesptr = "Add|Screen|Multiply";
        add(mode, "Mode", PF_Param_POPUP);

        PF_ParamDef tint = {};
        tint.u.cd.value = tint.u.cd.dephault = PF_Pixel{255, 255, 128, 0};
        add(tint, "Tint", PF_Param_COLOR);

        PF_ParamDef angle = {};
        angle.u.ad.value = angle.u.ad.dephault = Fixed(45);
        add(angle, "Angle", PF_Param_ANGLE);

        PF_ParamDef centre = {};
        centre.u.td.x_dephault = centre.u.td.y_dephault = Fixed(50);
        add(centre, "Center", PF_Param_POINT);
        return count;
    }
};

} // namespace

const SInt32 gPluginFilterID = 9001;

FilterShell* InstantiateFilter() {
    if (Setting("ZKT_SHELL_PROBE_FAULT") == "null")
        return nullptr;
    return new (std::nothrow) ShellProbeFilter;
}

ZKT_END_NAMESPACE
