// Lookup-table colour filters: a colour correction turned into up to three
// tables (one per colour channel, or one for all) and run over an image
// line by line under a pixel chooser; and the five free functions that
// build them for the colour effects (colour correction, levels and gamma,
// brightness and contrast, tint, tritone).
//
// The 8-bit build's tables hold 256 entries indexed by the channel value;
// the 16-bit build's hold 4097, entry i standing for the value 8 i and
// indexed by value >> 3, with entries on 0..0x8000. Amounts, levels and
// colour offsets are given on the 0..255 scale in both builds.
#pragma once

#include "ChannelMixer.h"
#include "render/chooser/PcParms.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class PixelChooser;

// Which value of a pixel indexes the three tables; the gradient colouring
// also takes the pixel chooser's map.
enum InputChannelChoice : SInt32 {
    eInputLuma = 0,
    eInputRed = 1,
    eInputGreen = 2,
    eInputBlue = 3,
    eInputInvertedLuma = 4,
    eInputInvertedRed = 5,
    eInputInvertedGreen = 6,
    eInputInvertedBlue = 7,
    eInputPixelChooser = 8
};

// 0 gain, 1 inverse gain, 2 offset.
enum ColorCorrectionMode : SInt32 { eCorrectGain = 0, eCorrectInverseGain = 1, eCorrectOffset = 2 };

// How a scaled index that leaves the table comes back: 0 back and forth,
// 1 forward loop, anything else not at all.
enum ColorLoopMode : SInt32 { eLoopBackAndForth = 0, eLoopForward = 1, eLoopOff = 2 };

class PixelFilter {
public:
#if ZKT_IS_16BIT
    static constexpr int kTableSize = 4097;
    using TableEntry = UInt16;
#else
    static constexpr int kTableSize = 256;
    using TableEntry = UInt8;
#endif

    PixelFilter(const PixWorld& src, const PixWorld& dst, const PixWorld& mask, float mix,
                short kind, PixelChooser& chooser, unsigned char alphaOnly);
    PixelFilter(const PixWorld& src, const PixWorld& dst, const PixWorld& mask, float mix,
                short kind, PixelChooser& chooser, unsigned char alphaOnly,
                InputChannelChoice input);
    // Valid only with a layer.
    PixelFilter(const PixWorld& src, const PixWorld& dst, const PixWorld& mask, float mix,
                short kind, PixelChooser& chooser, unsigned char alphaOnly, PixWorld* layer,
                long layerX, long layerY);
    virtual ~PixelFilter();
    // The line buffer serves one filter only.
    PixelFilter(const PixelFilter&) = delete;
    PixelFilter& operator=(const PixelFilter&) = delete;

    // Hooks of derived filters; the base does nothing.
    virtual void LookupLine(const EnginePixel* src, EnginePixel* dst, long row);
    // One line through the three tables, indexed by the input choice.
    virtual void LookupLine(const EnginePixel* src, EnginePixel* dst);
    virtual void MakeAlphaLine(const EnginePixel* src, EnginePixel* dst, long row);

    bool IsValid() const {
        return fValid;
    }
    bool operator!() const {
        return !fValid;
    }

    void SetMixWithLayerMode(unsigned char on) {
        fMixWithLayer = on;
    }
    void SetChannelShifter(ChannelMixer* shifter) {
        fShifter = shifter;
    }
    // Rows of a filter whose lines read only its tables (not its line
    // buffer, a chooser's flags or a derived filter's hooks) may run in
    // bands on the host's queue; the chooser's passes stay on this thread.
    void SetBandedRows() {
        fBandedRows = true;
    }
    void SetCorrmode(ColorCorrectionMode mode) {
        fCorrectionMode = mode;
    }
    // Offsets in alpha, red, green, blue order, on the build's channel scale.
    void SetCC(const Pix128& offsets) {
        fOffsets = offsets;
    }

    void MakeLGLookup(float inBlack, float inWhite, float gamma, float outBlack, float outWhite);
    void MakeBCLookup(float brightness, float contrast);
    // Brightness and contrast about mid scale, then the output levels black
    // and white, all on the build's channel scale; one table for R, G and B.
    // Paired halves measure the upper half from 16383 in the 16-bit build
    // (16384 and up lose one unit); in 8 bits both forms are one table.
    void MakeBCLevelsLookup(float brightness, float contrast, float black, float white,
                            bool pairedHalves = false);
    void MakeCCLookup(float red, float green, float blue, ColorCorrectionMode mode);
    void MakeTintLookup(const EnginePixel& dark, const EnginePixel& light, float amount,
                        ColorLoopMode loop);
    void MakeTritoneLookup(const EnginePixel& dark, const EnginePixel& mid,
                           const EnginePixel& light, float midpoint, float amount,
                           ColorLoopMode loop);

    // The image passes: rows from the top, the host polled every 64 rows.
    // Each returns true when the user aborted (the rows left stay as they
    // were).
    bool DoitBlend(Host* host);
    bool DoitnoBlend(Host*) {
        return false;
    }
    bool DoLookup3(Host* host);
    bool DoRGBLookup(Host* host);
    bool DoAlphaLookup(Host* host);
    bool DoLG(Host* host);
    bool DoRGBLookup3(Host* host);

    const TableEntry* RedTable() const {
        return fRed;
    }
    const TableEntry* GreenTable() const {
        return fGreen;
    }
    const TableEntry* BlueTable() const {
        return fBlue;
    }

protected:
    static SInt32 Index(SInt32 v) {
#if ZKT_IS_16BIT
        // Values above full scale take the last entry.
        return (v > kEngineChannelMax ? kEngineChannelMax : v) >> 3;
#else
        return v;
#endif
    }
    void LookupAlpha(const EnginePixel& s, EnginePixel& d) const {
        d.alpha = EngineChannel(fRed[Index(s.alpha)]);
    }
    void LookupRGB(const EnginePixel& s, EnginePixel& d) const {
        d = EnginePixel(s.alpha, EngineChannel(fRed[Index(s.red)]),
                        EngineChannel(fRed[Index(s.green)]), EngineChannel(fRed[Index(s.blue)]));
    }
    void LookupRGB3(const EnginePixel& s, EnginePixel& d) const {
        d = EnginePixel(s.alpha, EngineChannel(fRed[Index(s.red)]),
                        EngineChannel(fGreen[Index(s.green)]), EngineChannel(fBlue[Index(s.blue)]));
    }
    void LookupPixel3(const EnginePixel& s, SInt32 index, EnginePixel& d) const {
        d = EnginePixel(s.alpha, EngineChannel(fRed[index]), EngineChannel(fGreen[index]),
                        EngineChannel(fBlue[index]));
    }
    void LookupLuma3(const EnginePixel& s, EnginePixel& d) const {
        LookupPixel3(s, Index(LumaOf(s)), d);
    }
    void LookupLuma3Inv(const EnginePixel& s, EnginePixel& d) const {
        LookupPixel3(s, Index(kEngineChannelMax - LumaOf(s)), d);
    }

    SInt32 fWidth;
    SInt32 fHeight;
    TableEntry fRed[kTableSize];
    TableEntry fGreen[kTableSize];
    TableEntry fBlue[kTableSize];

private:
    void MakeFilteredLine(const EnginePixel* src, long row, EnginePixel* dst);
    // Runs `line` (src row, dst row, row) over every row with the polls,
    // in bands where the filter allows them and mayBand.
    template <class Line> bool EachRow(Host* host, Line line, bool mayBand = true);
    // The passes that consult the chooser: `map` maps one pixel; flags
    // come from the source row or the mask row.
    template <class Map> bool ChosenRows(Host* host, bool flagsFromMask, Map map);

    ChannelMixer* fShifter = nullptr;
    InputChannelChoice fInput = eInputLuma;
    const PixWorld* fSource;
    const PixWorld* fDestination;
    std::unique_ptr<EnginePixel[]> fLineBuffer;
    PixelChooser* fChooser;
    unsigned char fAlphaOnly;
    bool fValid = false;
    const PixWorld* fMask;
    const PixWorld* fLayer = nullptr;
    long fLayerX = 0;
    long fLayerY = 0;
    float fMix;
    short fKind;
    ColorCorrectionMode fCorrectionMode = eCorrectGain;
    unsigned char fMixWithLayer = 0;
    bool fBandedRows = false;
    unsigned char fFieldRendering;
    Pix128 fOffsets{0, 0, 0, 0};
};

void ColorCorrect(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                  PcParms parms, float mix, float red, float green, float blue,
                  ColorCorrectionMode mode, unsigned char fieldRendering);
void LevelsGamma(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                 PcParms parms, float mix, float inBlack, float inWhite, float gamma,
                 float outBlack, float outWhite, OutputChannelChoice output,
                 unsigned char fieldRendering);
void BrightnessContrast(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
                        PcParms parms, float mix, float brightness, float contrast,
                        OutputChannelChoice output, unsigned char fieldRendering);
// dst from src through the brightness, contrast and output-levels table,
// every pixel, alpha copied. The levels are on the build's channel scale
// (0..255, or 0..0x8000). Writes nothing when the chooser or the filter
// cannot be set up.
void BrightnessContrastOutput(Host* host, const PixWorld& src, const PixWorld& dst,
                              const PixWorld& mask, PcParms parms, float mix, float brightness,
                              float contrast, float black, float white,
                              unsigned char fieldRendering, bool pairedHalves = false);
// True when the brightness, contrast and output-levels table leaves every
// value (brightness and contrast 0, black 0, white the channel's full scale).
bool BrightnessContrastOutputIsNeutral(float brightness, float contrast, float black, float white);
void Tint(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask, PcParms parms,
          float mix, EnginePixel dark, EnginePixel light, float amount, ColorLoopMode loop,
          InputChannelChoice input, OutputChannelChoice output, unsigned char fieldRendering);
void Tritone(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
             PcParms parms, float mix, EnginePixel dark, EnginePixel mid, EnginePixel light,
             float midpoint, float amount, ColorLoopMode loop, InputChannelChoice input,
             OutputChannelChoice output, unsigned char fieldRendering);

ZKT_END_NAMESPACE
