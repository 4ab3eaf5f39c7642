// A pixel chooser limits where an effect applies: per pixel a blend value
// from 0 (the source stays) to 1024 (the effect's output stays).
//
// Only the choose-all switch (mode 0) is built so far. A chooser of any
// other mode is not valid (callers write nothing through it) and its map
// reads as fully chosen, so that nothing that reads it goes astray.
#pragma once

#include "PcParms.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class AESplineRenderer;
class ChannelProcessMap;
class Host;
class PixWorld;

class PixelChooser {
public:
    static constexpr long kFullyChosen = 1024;

    PixelChooser(unsigned char fieldRendering, PcParms parms, const PixWorld& source, Host* host,
                 float amountPercent, AESplineRenderer* spline);
    virtual ~PixelChooser();
    PixelChooser(const PixelChooser&) = delete;
    PixelChooser& operator=(const PixelChooser&) = delete;

    bool IsValid() const { return fValid; }
    bool GetChooseAll() const { return fChooseAll; }
    bool GetChooseNone() const { return fChooseNone; }
    bool GetChoosebyLoc() const { return fChooseByLoc; }
    bool GetChoosebyColor() const { return fChooseByColor; }
    unsigned char GetFieldRendering() const { return fFieldRendering; }
    const PcParms& GetParms() const { return fParms; }

    // Builds the chooser's own map; modes without a map build nothing.
    void MakePixelChooserMap(bool extend, ChannelProcessMap* map);
    // Row `row` of the map (width values 0..1024); null outside the image.
    long* GetMapLine(long row);
    // One flag per pixel of `line` (a row of the width): set where the
    // pixel's blend is not 0, so that flagged pixels take the effect.
    void MakeLineFlags(const EnginePixel* line);
    // One byte per pixel of the width.
    unsigned char* GetLineFlags() { return fLineFlags.data(); }

    // The width of the chooser's lines (the source's width).
    SInt32 GetWidth() const { return fWidth; }
    // dst moves toward src where the pixel is not chosen, alpha included;
    // both lines hold GetWidth() pixels.
    void MixLine(const EnginePixel* src, EnginePixel* dst, long row);
    // dst mixed with src through the selection by mix (0..256) of the source.
    void MixPixMaps(const PixWorld& source, const PixWorld& destination, float mix);
    // Scales a map (0..1024) by the selection.
    void ScaleProcessMap(bool, ChannelProcessMap* map);

private:
    unsigned char fFieldRendering;
    PcParms fParms;
    const PixWorld* fSource;
    Host* fHost;
    float fAmountPercent;
    AESplineRenderer* fSpline;
    SInt32 fWidth;
    SInt32 fHeight;
    bool fValid = false;
    bool fChooseAll = false;
    bool fChooseNone = false;
    bool fChooseByLoc = false;
    bool fChooseByColor = false;
    std::vector<unsigned char> fLineFlags;
    // The map row of every line while the selection is uniform.
    std::vector<long> fUniformLine;
};

ZKT_END_NAMESPACE
