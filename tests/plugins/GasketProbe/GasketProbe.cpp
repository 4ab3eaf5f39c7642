// A plug-in built like a deliverable whose frames tell which of its builds
// rendered them: every pixel is opaque with red the engine's channel depth
// (8 or 16) and green the number of frames this module has rendered since
// it was loaded, so a reload after GLOBAL_SETDOWN shows as a count from 1.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

UInt8 gFramesRendered = 0;

class GasketProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Gasket Probe"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Gasket Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override { SetControl(0, new AEInputLayerControl); }
    SInt32 Render(PixWorld&, PixWorld& destination) override {
        if (gFramesRendered < 255)
            ++gFramesRendered;
        destination.Fill(EnginePixel(Pix32(255, ZKT_BPC, gFramesRendered, 0)));
        return 0;
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GasketProbeFilter;
}

const SInt32 gPluginFilterID = 9902;

ZKT_END_NAMESPACE
