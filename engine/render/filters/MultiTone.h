// A ramp of up to five tones along one input channel: each tone a colour,
// the co-located pixel of one of two layers, or off; between neighbouring
// tones the output is linear. The ramp becomes a lookup table with, per
// entry, how layer pixels join in.
#pragma once

#include "ChannelMixer.h"
#include "PixelFilter.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class PixelChooser;

// The five slots, in order: black, source 1, midpoint, source 3, white.
constexpr int kToneCount = 5;

enum ToneKind : UInt8 { eToneColour = 0, eToneLayer1 = 1, eToneLayer2 = 2, eToneOff = 3 };

class MultiToneFilterRender : public PixelFilter {
public:
    // Layer images at least the destination's size.
    MultiToneFilterRender(const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                          PixelChooser& chooser, InputChannelChoice input, const PixWorld* layer1,
                          const PixWorld* layer2, const UInt8 kinds[kToneCount]);
    ~MultiToneFilterRender() override;

    // Levels on the input scale (0..32768, or 0..256 in the 8-bit build),
    // slot 0 at 0 and slot 4 at the top, never off, strictly rising.
    void MakeMultiToneLookup(const EnginePixel colours[kToneCount], const UInt8 kinds[kToneCount],
                             const float levels[kToneCount]);

    void LookupLine(const EnginePixel* src, EnginePixel* dst, long row) override;
    void LookupLine(const EnginePixel* src, EnginePixel* dst) override;

    // How entry i is formed and its weight (0..32768, or 0..256).
    enum EntryMode : UInt8 {
        eTableColour = 0,
        eLayer1 = 1,
        eLayer2 = 2,
        eLayer1PlusColour = 3,
        eLayer2PlusColour = 4,
        eLayer1OverLayer2 = 5
    };
    EntryMode Mode(int i) const { return EntryMode(fMode[i]); }
    SInt32 Weight(int i) const { return fWeight[i]; }
    bool UsesLayers() const { return fUsesLayers; }

private:
    void LookupLayerLine(const EnginePixel* src, EnginePixel* dst, long row);
    void MixTonePixel(SInt32 index, EnginePixel& dst, const EnginePixel& layer1,
                      const EnginePixel& layer2) const;
    SInt32 EntryIndex(const EnginePixel& p) const;

    const PixWorld* fLayer1;
    const PixWorld* fLayer2;
    InputChannelChoice fInputChoice;
    bool fUsesLayers = false;
    UInt8 fMode[kTableSize] = {};
    SInt32 fWeight[kTableSize] = {};
};

// The frame through the ramp, then the output choice's channels put back
// from the source. Leaves dst untouched when its chooser or filter cannot
// be set up; a layer smaller than dst is replaced by the source.
void MultiToneMix(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                  PcParms parms, const EnginePixel colours[kToneCount],
                  const UInt8 kinds[kToneCount], const float levels[kToneCount],
                  const PixWorld& layer1, const PixWorld& layer2, InputChannelChoice input,
                  OutputChannelChoice output, unsigned char fieldRendering);

ZKT_END_NAMESPACE
