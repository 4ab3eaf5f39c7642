// A plug-in built like a deliverable that grows its frame: FRAME_SETUP asks
// for an output wider and higher than the input, with the input's origin
// inside it, and the render draws the input there on a clear output.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "shell/FilterShell.h"

#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt16 kGrowH = 4;
constexpr SInt16 kGrowV = 3;

class FrameProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Frame Probe"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Frame Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override { SetControl(0, new AEInputLayerControl); }
    bool HasFrameSetup() override { return true; }
    SInt32 FrameSetup(FrameSetupData& data) override {
        data.width += 2 * kGrowH;
        data.height += 2 * kGrowV;
        data.originH = kGrowH;
        data.originV = kGrowV;
        return 0;
    }
    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        const LongPoint origin = ExtentOriginOffset();
        for (SInt32 row = 0; row < source.Height(); ++row) {
            const SInt32 y = row + origin.v;
            if (y < 0 || y >= destination.Height())
                continue;
            for (SInt32 column = 0; column < source.Width(); ++column) {
                const SInt32 x = column + origin.h;
                if (x >= 0 && x < destination.Width())
                    destination.LineStart(y)[x] = source.LineStart(row)[column];
            }
        }
        return 0;
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) FrameProbeFilter;
}

const SInt32 gPluginFilterID = 9904;

ZKT_END_NAMESPACE
