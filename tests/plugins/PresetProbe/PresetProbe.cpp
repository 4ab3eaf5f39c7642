// A plug-in built like a deliverable whose control 1 is the effect's preset
// header row, for the preset round trip through the effect window.
#include "PluginEntry.h"
#include "controls/AEPresetHeaderControl.h"
#include "controls/AEStandardControls.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <new>

// Declares six controls and leaves rendering to FilterShell, since Render is not overridden. The
// controls after the header cover a slider, a popup, a checkbox and a colour.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt16 kBannerPicture = 5000;

class PresetProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Preset Probe"; }
    // Counts slots 0 to 5 of InitParamObjects, the input layer included; adding a control means
    // raising it.
    SInt16 GetNumberOfParams() const override { return 6; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Preset Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(
            1, new AEPresetHeaderControl(1, "ZKT Preset Probe", kBannerPicture, 0, kPixSepNormal));
        SetControl(2, new AECustomFixSliderControl(2, "Amount", -10.0f, 10.0f, -10.0f, 10.0f, 1.5f,
                                                   2, nullptr, nullptr, 0, false));
        // The 3 after the item text is the number of items in it, so the two change together.
        SetControl(3, new AEPopupControl(3, "Mode", "One|Two|Three", 3, 1, 0x11, false));
        SetControl(4, new AECheckboxControl(4, "Invert", "On", 0, 0x12, 0, 0));
        // Three different channel values, so swapped channels would show.
        SetControl(5, new AECustomColorControl(5, "Tint", 10, 20, 30));
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) PresetProbeFilter;
}

const SInt32 gPluginFilterID = 9902;

ZKT_END_NAMESPACE
