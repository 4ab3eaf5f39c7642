// A plug-in built like a deliverable whose controls come from a parameter
// table: the shell picks each row's control by the row's dictionary type.
// It renders with the shell's base render (a copy of the input).
#include "PluginEntry.h"
#include "controls/AEParamInfo.h"
#include "controls/AEStandardControls.h"
#include "params/ParamDescriptionOwner.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <new>

// Provides a filter whose controls are described twice: by a row in gRows and by a dictionary
// entry under the same ID. InitParamObjects fills the dictionary, sets the input layer as control
// 0 and then lets the shell walk the rows from control 1. HandleAECustomInit supplies a control
// itself when the shell asks for one.
ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 G(SInt32 index) {
    return 0x7E0000 + index;
}

// There is no row for G(4): Centre takes one row but two dictionary entries, G(3) and G(4).
// Direction and Tint carry values of their own, 30 and (255, 10, 20, 30), which differ from the
// dictionary's 45 and (255, 1, 2, 3).
AEParamInfo gRows[] = {
    AEParamInfo(G(1), "Strength", 2, "", 0x20),
    AEParamInfo(G(2), "Direction", 0, 0, true, ParameterValue(30.0f)),
    AEParamInfo(G(3), "Centre", 0, "", 0),
    AEParamInfo(G(5), "Tint", 0, 0, true, ParameterValue(Pix32(255, 10, 20, 30))),
    AEParamInfo(G(6), "Shape", NumMenuItems("Round|Square|Star"), "Round|Square|Star", 0x40),
    AEParamInfo(G(7), "Reverse", 0, "Flip it", 0x02),
    AEParamInfo(G(8), "Fine", 0, "", 0),
    AEParamInfo(G(9), "Extras", 0, "", 0),
    AEParamInfo(G(10), "", 0, "", 0),
    AEParamInfo(G(11), "Custom", 0, "", 0),
    AEParamInfo(G(12), "Presets", 0, "", 0x1234),
    AEParamInfo(G(13), "Last", 0, "", 0),
};
constexpr SInt32 kRowCount = sizeof gRows / sizeof gRows[0];

void Describe() {
    // The reference is used after the temporary owner is gone, so the dictionary has to outlive
    // that object.
    ParamDescription& d = ParamDescriptionOwner().GetParamInfo();
    d[G(1)] = ParamDescriptor(0.0f, 200.0f, 0.0f, 100.0f, 50.0f, 0, 0);
    d[G(2)] = ParamDescriptor(-360.0f, 360.0f, 45.0f, 1, 0);
    d[G(3)] = ParamDescriptor(0.0f, 1.0f, 0.25f, 2, 0);
    d[G(4)] = ParamDescriptor(0.0f, 1.0f, 0.75f, 2, 0);
    d[G(5)] = ParamDescriptor(Pix32(255, 1, 2, 3), 12, 0);
    d[G(6)] = ParamDescriptor(1u, 18, true);
    d[G(7)] = ParamDescriptor(1u, 17, true);
    d[G(8)] = ParamDescriptor(-1.5f, 1.5f, -0.75f, 0, 0);
    d[G(9)] = ParamDescriptor(0u, 23, false);
    d[G(10)] = ParamDescriptor(0u, 24, false);
    d[G(11)] = ParamDescriptor(0u, 28, false);
    d[G(12)] = ParamDescriptor(0u, 25, false);
    d[G(13)] = ParamDescriptor(0.0f, 10.0f, 1.0f, 0, 0);
}

class TableProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Table Probe"; }
    SInt16 GetNumberOfParams() const override { return 1 + kRowCount; }
    SInt32 About(char* text) const override {
        // The caller's buffer must hold at least 16 bytes, 15 characters and the terminator.
        std::strcpy(text, "ZKT Table Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        // Must come before the rows are walked, since the shell chooses each control by the type
        // found in the dictionary.
        Describe();
        SetControl(0, new AEInputLayerControl);
        InitParamObjectArray(gRows, 1, kRowCount);
    }
    SInt32 HandleAECustomInit(SInt32 index, AEParamInfo& row) override {
        return SetControl(index,
                          new AECheckboxControl(index, row.fName, "", 0, row.GetParamID(), 0, 0));
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) TableProbeFilter;
}

const SInt32 gPluginFilterID = 9902;

ZKT_END_NAMESPACE
