// Per-pixel colour changes without tables: HSL shifts hue, saturation and
// lightness; Invert inverts chosen channels, the luma of a YIQ conversion
// or one HSL component. The pixel chooser only decides whether they run.
//
// Lightness and hue-to-channel values are on the build's channel scale
// (0..255, or 0..0x8000 in the 16-bit build, whose ratios are long double).
#pragma once

#include "render/chooser/PcParms.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

enum InvertChannelChoice : SInt32 {
    eInvertRGB = 0,
    eInvertRGBA = 1,
    eInvertAlpha = 2,
    eInvertRed = 3,
    eInvertGreen = 4,
    eInvertBlue = 5,
    eInvertRedGreen = 6,
    eInvertRedBlue = 7,
    eInvertGreenBlue = 8,
    eInvertLuma = 9,
    eInvertHue = 10,
    eInvertSaturation = 11,
    eInvertLightness = 12
};

// The line worker of Invert; choices above 12 write nothing.
class Inverter {
public:
    Inverter(SInt32 width, InvertChannelChoice choice) : fWidth(width), fChoice(choice) {}
    virtual ~Inverter() = default;
    void Line(const EnginePixel* src, EnginePixel* dst) const;

private:
    SInt32 fWidth;
    InvertChannelChoice fChoice;
};

// hue in degrees added to every hue; saturation and lightness in percent.
void HSL(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask, PcParms parms,
         float mix, float hue, float saturation, float lightness, unsigned char fieldRendering);
void Invert(Host* host, const PixWorld& src, const PixWorld& dst, const PixWorld& mask,
            PcParms parms, float mix, InvertChannelChoice choice, unsigned char fieldRendering);

// One channel of an HSL colour back from its hue (degrees) and the two
// bounds m1, m2; the result is truncated and kept within the channel.
EngineChannel HueToRGBChannel(float m1, float m2, float hue);

ZKT_END_NAMESPACE
