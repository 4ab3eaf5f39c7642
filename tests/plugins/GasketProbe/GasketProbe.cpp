// A plug-in built like a deliverable whose frames tell which of its builds
// rendered them: every pixel is opaque with red the engine's channel depth
// (8 or 16) and green the number of frames this module has rendered since
// it was loaded, so a reload after GLOBAL_SETDOWN shows as a count from 1.
// Blue is 1 when the rendering build reaches the sequence data that the
// host-facing build made at SEQUENCE_SETUP (the twin is handed that block).
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "params/Stream.h"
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
    bool HasSequenceData() override { return true; }
    void SequenceSetup() override {
        FilterShell::SequenceSetup();
        SetSequenceData(new (std::nothrow) UInt32(kSequenceMark));
    }
    void SequenceSetdown() override {
        delete static_cast<UInt32*>(GetSequenceData());
        SetSequenceData(nullptr);
        FilterShell::SequenceSetdown();
    }
    void Write(Stream& stream) override {
        auto* mark = static_cast<UInt32*>(GetSequenceData());
        stream << (mark ? *mark : 0u);
        delete mark;
        SetSequenceData(nullptr);
    }
    void Read(Stream& stream) override {
        UInt32 mark = 0;
        stream >> mark;
        SetSequenceData(new (std::nothrow) UInt32(mark));
    }
    SInt32 Render(PixWorld&, PixWorld& destination) override {
        if (gFramesRendered < 255)
            ++gFramesRendered;
        const auto* mark = static_cast<const UInt32*>(GetSequenceData());
        const UInt8 blue = mark && *mark == kSequenceMark ? 1 : 0;
        destination.Fill(EnginePixel(Pix32(255, ZKT_BPC, gFramesRendered, blue)));
        return 0;
    }
    static constexpr UInt32 kSequenceMark = 0x5E9DA7A0;
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) GasketProbeFilter;
}

const SInt32 gPluginFilterID = 9902;

ZKT_END_NAMESPACE
