// A plug-in built like a deliverable that renders in bands of lines on the
// job queue, for the effect bench: every pixel keeps its alpha and blue,
// red is inverted and green scaled by the Level slider (percent), rounded
// and clipped to full scale. The result must not depend on the bands.
#include "PluginEntry.h"
#include "controls/AEStandardControls.h"
#include "image/PixWorld.h"
#include "jobs/LineGroup.h"
#include "shell/AEHost.h"
#include "shell/FilterShell.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Render refuses images of unequal size, turns the slider's percentage into a gain and hands both
// images to a LevelBands made for that one call. LevelBands splits the destination's lines into
// sequences, gives every band the same images and gain, and has RunSequences work through them. A
// band writes only its own lines and changes nothing the others read, so the order in which bands
// run does not matter.
ZKT_BEGIN_NAMESPACE

namespace {

// White in the 16-bit engine is 32768, not 65535; the inversion and the clip both rely on it.
constexpr float kFullScale = ZKT_IS_16BIT ? 32768.0f : 255.0f;

class LevelBand : public LineSequence {
public:
    PixWorld* fSource = nullptr;
    PixWorld* fDestination = nullptr;
    float fLevel = 0.0f;

    void Process() override {
        for (SInt32 y = fFirstLine; y <= fLastLine; ++y) {
            const EnginePixel* in = fSource->LineStart(y);
            EnginePixel* out = fDestination->LineStart(y);
            for (SInt32 x = 0; x < fSource->Width(); ++x) {
                out[x] = in[x];
                out[x].red = decltype(in[x].red)(kFullScale - in[x].red);
                const float green = std::round(in[x].green * fLevel);
                // Clipped before the cast, because a gain above 1 can pass what the channel holds:
                // in 8 bits, green 200 at 150 percent gives 300 and is stored as 255.
                out[x].green = decltype(in[x].green)(green > kFullScale ? kFullScale : green);
            }
        }
    }
};

class LevelBands : public LineGroup {
public:
    explicit LevelBands(Host* host) : LineGroup(host) {}

    void Run(PixWorld& source, PixWorld& destination, float level) {
        BankQueue* queue = GetBankQueue();
        // Asks for two bands per processor, or a single one when there is no queue to share the
        // work.
        LineGroupSetup(destination.Height(), queue != nullptr ? 2 * CountProcessors() : 1, 0);
        std::vector<LevelBand> bands(static_cast<size_t>(GetNumSequences()));
        for (LevelBand& band : bands) {
            band.fSource = &source;
            band.fDestination = &destination;
            band.fLevel = level;
        }
        RunSequences(queue, bands.data());
    }
};

class BandProbeFilter : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Band Probe"; }
    SInt16 GetNumberOfParams() const override { return 2; }
    SInt32 About(char* text) const override {
        std::strcpy(text, "ZKT Band Probe");
        return 0;
    }
    UInt32 GetMyVersion() const override { return 0x00180E01; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        SetControl(1, new AECustomFixSliderControl(1, "Level", 0.0f, 400.0f, 0.0f, 200.0f, 100.0f,
                                                   1, nullptr, nullptr, 0, false));
    }
    SInt32 Render(PixWorld& source, PixWorld& destination) override {
        // Bands are cut from the destination's height but walk the source's width, so both must
        // match before a pixel is touched.
        if (source.Width() != destination.Width() || source.Height() != destination.Height())
            return -50;
        LevelBands(GetHost()).Run(source, destination, GetControl(1)->GetFloatValue() / 100.0f);
        return 0;
    }
};

} // namespace

FilterShell* InstantiateFilter() {
    return new (std::nothrow) BandProbeFilter;
}

const SInt32 gPluginFilterID = 9904;

ZKT_END_NAMESPACE
