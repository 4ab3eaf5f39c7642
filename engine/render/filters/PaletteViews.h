// The palette tool's views drawn as an image: a picker plane for one hue,
// a 6 x 4 grid of swatches (plain, tweaked, or as ramps of variations) and
// the lighter and darker variations of one colour. 8-bit pixels only.
#pragma once

#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

#if !ZKT_IS_16BIT

// Hue in degrees, saturation 0..1, lightness 0..255 (half of max + min).
class HSLColor {
public:
    explicit HSLColor(const Pix32& pixel);
    HSLColor(float hue, float saturation, float lightness)
        : fHue(hue), fSaturation(saturation), fLightness(lightness) {}

    float Hue() const { return fHue; }
    float Saturation() const { return fSaturation; }
    float Lightness() const { return fLightness; }
    void AddHue(float degrees) { fHue += degrees; }
    // A grey stays grey.
    void AddSaturation(float amount);
    void AddLightness(float amount);
    void ToPix32(Pix32& pixel) const;

private:
    float fHue = 0;
    float fSaturation = 0;
    float fLightness = 0;
    SInt32 fAlpha = 255;
};

// centre spread over position 0..1: from max(centre - spread, low) through
// centre (held over the dead zone about 0.5) to min(centre + spread, high).
float RampAroundValue(float centre, float lowLimit, float highLimit, float spread, float deadZone,
                      float position);

enum PaletteView : SInt32 {
    ePaletteColorPicker = 0,
    ePaletteSource = 1,
    ePaletteSwatches = 2,
    ePaletteTweakSwatches = 3,
    ePaletteVaryHueSat = 4,
    ePaletteVaryHueLightness = 5,
    ePaletteVarySatLightness = 6,
    ePaletteVaryRedGreen = 7,
    ePaletteVaryRedBlue = 8,
    ePaletteVaryGreenBlue = 9,
    ePaletteSeparator = 10,
    ePaletteVaryColor1 = 11 // to 34, Vary Color 24
};

constexpr int kPaletteColours = 24;

struct PaletteSettings {
    SInt32 view = ePaletteColorPicker;
    float hue = 0;        // the picker's, degrees
    SInt32 tweak = 0;     // 0 HSL, 1 RGB
    float tweaks[3] = {}; // red/hue, green/saturation, blue/lightness
    Pix32 colours[kPaletteColours];
};

class Host;

// The view (not Source) for a source of width x height, drawn into dst and
// clipped to it, the rows in bands on host's queue when it has one. The
// separator and Source draw nothing.
void DrawPaletteView(const PaletteSettings& settings, SInt32 width, SInt32 height,
                     const PixWorld& dst, Host* host = nullptr);

#endif

ZKT_END_NAMESPACE
