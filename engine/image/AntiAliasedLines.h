// Anti-aliased straight lines by Wu's walk in fixed point: one pixel along
// the major axis per step, the minor coordinate's fraction in an error
// accumulator, the pixels either side of the line weighted by it.
#pragma once

#include "PixWorld.h"

ZKT_BEGIN_NAMESPACE

class RGBMix;

// 16.16 fixed point, the row first.
struct LPoint {
    SInt32 v;
    SInt32 h;
};

enum XiaolinAlphaMode : SInt32 {
    eXiaolinInvert = 0,   // each pixel mixed toward its inverse by the coverage
    eXiaolinPlain = 1,    // the colour by the coverage
    eXiaolinFadeBoth = 2, // also faded toward both ends, full at the middle
    eXiaolinFadeEnd = 3   // also faded toward the end point, full at the start
};

class XiaolinLine {
public:
    // The mixer (optional) is borrowed and must outlive the line.
    XiaolinLine(const PixWorld& image, EnginePixel colour, XiaolinAlphaMode alphaMode, RGBMix* mix);
    ~XiaolinLine();

    void DoLine(LPoint from, LPoint to);
    // The walk from one point to the other, without clipping; false when
    // the line is longer than twice the image and nothing is to be drawn.
    bool InitLine(LPoint from, LPoint to);
    bool LineDone() const;
    void UpdateParameters();
    // complement runs 0..255 (0..0x8000 in the 16-bit build): 0 is full.
    void AntiAliasPixel(SInt32 major, SInt32 minor, SInt32 complement) const;
    // The invert write: weight 0..255 (0..0x8000) toward the inverse.
    void MixPixelWithColor(EnginePixel* pixel, SInt32 weight, const EnginePixel& colour) const;

private:
    const PixWorld* image;
    SInt16 width;
    SInt16 height;
    EnginePixel colour;
    XiaolinAlphaMode alphaMode;
    RGBMix* mix;
    SInt32 majorPos = 0;
    SInt32 minorPos = 0;
    SInt32 majorEnd = 0;
    SInt32 minorEnd = 0;
    SInt32 error = 0;
    SInt32 errorStep = 0;
    SInt32 majorStep = 0;
    SInt32 errorModulus = 65280;
    SInt32 startV4 = 0;
    SInt32 startH4 = 0;
    SInt32 endV4 = 0;
    SInt32 endH4 = 0;
    SInt32 spanH4 = 0;
    SInt32 spanV4 = 0;
    SInt32 halfSpanH4 = 0;
    SInt32 halfSpanV4 = 0;
    UInt8 horizontalMajor = 0;
    UInt8 majorDecreasing = 0;
    // The walk left the 32-bit range; nothing of it lies in any image.
    bool walkedOff = false;
};

// The colour write of the plain and faded lines: the colour at weight
// 0..255 (0..0x8000) of its alpha over the pixel, or through the mixer.
void MixLinePixel(EnginePixel* pixel, const EnginePixel& colour, SInt32 weight,
                  const RGBMix* mixer);
// The mixer's single-pixel form: src applied onto the pixel in its mode (or
// its two modes mixed), laid in front by src's alpha, then its mix back.
void MixPixelThroughMixer(EnginePixel& pixel, const EnginePixel& src, const RGBMix& mixer);

ZKT_END_NAMESPACE
