// A plug-in built like a deliverable that paints the timeline as its
// renderers see it: red the host's total in frames, green its time (0 to 1)
// times 200, blue the clip's length in frames from the input record.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

UInt8 Byte(double v) {
    return UInt8(std::clamp(std::lround(v), 0L, 255L));
}

class TimeProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Time Probe"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Time Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override { SetControl(0, new AEInputLayerControl); }
    SInt32 Render(PixWorld&, PixWorld& destination) override {
        // Renderers reach the host through Host, not through the adapter.
        const Host& host = *GetHost();
        const EnginePixel p(Pix32(255, Byte(host.GetTotal()), Byte(host.GetTime() * 200.0),
                                  Byte(double(GetTotalTime() / GetTimeStep()))));
        for (SInt32 y = 0; y < destination.Height(); ++y)
            for (SInt32 x = 0; x < destination.Width(); ++x)
                destination.LineStart(y)[x] = p;
        return 0;
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) TimeProbeFilter;
}

const SInt32 gPluginFilterID = 9908;

ZKT_END_NAMESPACE
