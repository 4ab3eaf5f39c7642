// A plug-in built like a deliverable, for end-to-end renders: its controls
// are the standard ones with values of their own, and it renders with the
// shell's base render (a copy of the input).
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

class RenderProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Render Probe"; }
    SInt16 GetNumberOfParams() const override { return 6; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Render Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AECustomFixSliderControl(1, "Amount", -10.0f, 10.0f, -1.5f, 5.0f, 1.5f, 2,
                                                   nullptr, nullptr, 0, false));
        SetControl(2, new AEPopupControl(2, "Mode", "One|Two|Three", 3, 3, 0x11, false));
        SetControl(3, new AECheckboxControl(3, "Invert", "On", 1, 0x12, 1, 0));
        SetControl(4, new AECustomAngleControl(4, "Angle", 45.0f, nullptr));
        SetControl(5, new AECustomColorControl(5, "Tint", 10, 20, 30));
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) RenderProbeFilter;
}

const SInt32 gPluginFilterID = 9901;

ZKT_END_NAMESPACE
