// A plug-in built like a deliverable that makes its picture without the
// input layer. Its render paints opaque red where its source is fully
// transparent and blue elsewhere, and refuses a source whose size is not
// the output's.
#include "PluginEntry.h"
#include "shell/FilterShell.h"
#include "shell/ShellLayer.h"

#include <cstring>
#include <new>

ZKT_BEGIN_NAMESPACE

namespace {

class GeneratorProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Generator Probe"; }
    SInt16 GetNumberOfParams() const override { return 0; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Generator Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {}
    bool IsGeneratorType() override { return true; }

    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        if (source.Width() != destination.Width() || source.Height() != destination.Height())
            return -50;
        // The source layer of a generator is its output layer.
        if (GetSourceLayer() != GetOutputLayer())
            return -51;
        const EnginePixel red(Pix32(255, 255, 0, 0)), blue(Pix32(255, 0, 0, 255));
        for (SInt32 y = 0; y < source.Height(); ++y) {
            const EnginePixel* in = source.LineStart(y);
            EnginePixel* out = destination.LineStart(y);
            for (SInt32 x = 0; x < source.Width(); ++x) {
                const bool clear =
                    in[x].alpha == 0 && in[x].red == 0 && in[x].green == 0 && in[x].blue == 0;
                out[x] = clear ? red : blue;
            }
        }
        return 0;
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GeneratorProbeFilter;
}

const SInt32 gPluginFilterID = 9903;

ZKT_END_NAMESPACE
