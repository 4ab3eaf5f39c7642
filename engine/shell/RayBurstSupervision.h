// The supervision rules the two ray-burst effects share: a variance type
// names its two values, a variance destination shows its amount and skip,
// and the uniform angular focus hides the focus falloffs.
#pragma once

#include "shell/FilterShell.h"

ZKT_BEGIN_NAMESPACE

namespace raysupervision {

class Panel {
public:
    Panel(FilterShell& shell, PF_ParamDef* copies, const PF_ParamUtilsSuite1* suite)
        : fShell(shell), fCopies(copies), fSuite(suite) {}

    void On(SInt32 id, const char* label) { fShell.EnableParameter(id, fCopies, fSuite, label); }
    void Off(SInt32 id) { fShell.DisableParameter(id, fCopies, fSuite, true); }

    // Noise: "Seed"; Fractal: "Multiplier" and "Start"; Constant: "Amount";
    // the periodic types: "Frequency" and "Phase".
    void VarianceValues(SInt32 typeID, SInt32 firstID, SInt32 secondID) {
        const SInt32 type = fShell.GetParameterPopup(typeID);
        static const char* const kFirst[] = {"Seed", "Multiplier", "Amount"};
        On(firstID, type >= 3 ? "Frequency" : kFirst[type < 0 ? 0 : type]);
        if (type == 1)
            On(secondID, "Start");
        else if (type >= 3)
            On(secondID, "Phase");
        else
            Off(secondID);
    }

    // Both variance groups: their values, then each destination slot's
    // amount and skip, shown unless the slot is "Off".
    void VarianceGroups() {
        for (SInt32 g = 0; g < 2; ++g) {
            const SInt32 o = g * 0x1000;
            VarianceValues(0x5D0026 + o, 0x5D0020 + o, 0x5D0021 + o);
            for (SInt32 d = 0; d < 3; ++d) {
                const SInt32 s = (3 * g + d) * 0x1000;
                if (fShell.GetParameterPopup(0x5D0022 + s) != 0) {
                    On(0x5D0024 + s, "Amount");
                    On(0x5D0025 + s, "Skip");
                } else {
                    Off(0x5D0024 + s);
                    Off(0x5D0025 + s);
                }
            }
        }
    }

    // "Uniform Angular Focus" hides the three falloffs of the focus.
    void FocusFalloffs() {
        if (fShell.IsParameterChecked(0x5D0059)) {
            Off(0x5D0046);
            Off(0x5D0047);
            Off(0x5D0048);
        } else {
            On(0x5D0046, "Focus Inside Falloff");
            On(0x5D0047, "Focus Radius");
            On(0x5D0048, "Focus Outside Falloff");
        }
    }

private:
    FilterShell& fShell;
    PF_ParamDef* fCopies;
    const PF_ParamUtilsSuite1* fSuite;
};

} // namespace raysupervision

ZKT_END_NAMESPACE
