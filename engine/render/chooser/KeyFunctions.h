// The key functions of the key and matte effects: alpha from the brightness
// or a channel of each pixel (LinearLuma), from the distance to a key colour
// (LinearColorKey), from a key colour with a second colour kept
// (TwoWayKey), and from a channel of another image through levels and gamma
// (MakeAlpha). The colour channels of each written pixel are the source's.
//
// Thresholds, similarities and softnesses are given on the 0..255 scale in
// both builds. A key type, channel or match method the keys do not know
// copies the source pixels with their alpha where the key applies. Source
// and destination of different sizes are walked over their common rows and
// columns; the rest of the destination is left as it was.
#pragma once

#include "PcParms.h"
#include "render/filters/PixelFilter.h"

#include <memory>
#include <vector>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

enum LumaKeyType : SInt32 {
    eKeyOutBrighter = 0,
    eKeyOutDarker = 1,
    eKeyOutSimilar = 2,
    eKeyOutDissimilar = 3
};

enum MatchMethod : SInt32 { eMatchRGB = 0, eMatchHSL = 1, eMatchChroma = 2, eMatchHue = 3 };

// Only "Keep Color" changes what the colour key does.
enum AlphaOutputMode : SInt32 {
    eOutputComposite = 0,
    eOutputCompositeInvAlpha = 1,
    eOutputShowMatte = 2,
    eOutputShowInvertMatte = 3,
    eOutputGel = 4,
    eOutputGelInvAlpha = 5,
    eOutputKeepColor = 6,
    eOutputMaskTransparent = 7
};

// Accepted by MakeAlpha; the result does not depend on it.
enum AlphaInputMode : SInt32 { eAlphaInputDefault = 0 };

#if ZKT_IS_16BIT
constexpr SInt32 kKeyChannelTableSize = 4097;
constexpr SInt32 kKeyColorTableSize = 12292;
#else
constexpr SInt32 kKeyChannelTableSize = 256;
constexpr SInt32 kKeyColorTableSize = 768;
#endif

// The factor from the callers' 0..255 scale to the tables' index scale.
extern const float keyScale;

// The luma and channel key: a table from channel value (>> 3 in the 16-bit
// build) to transparency factor, full scale = untouched.
class KeyFromChannel {
public:
    KeyFromChannel(float threshold, float similarity, float softness, LumaKeyType type,
                   InputChannelChoice channel);
    virtual ~KeyFromChannel();

    // Copies [s, s + (end - d)) to d with the keyed alpha; advances both.
    void Line(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) const;
    const std::vector<SInt32>& Table() const { return fTable; }
    // False for a key type or channel outside 0..3.
    bool Known() const { return fKnown; }

private:
    std::vector<SInt32> fTable;
    InputChannelChoice fChannel;
    bool fKnown;
};

// The colour key: a table from colour distance to transparency factor.
class KeyFromRGB {
public:
    KeyFromRGB(float similarity, float redWeight, float greenWeight, float blueWeight,
               float softness, EnginePixel keyColor, unsigned char useWeights,
               const PixWorld& source, const PixWorld& destination, unsigned char invert,
               MatchMethod method);
    virtual ~KeyFromRGB();

    void Line(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) const;
    // The table index of a pixel.
    SInt32 Distance(const EnginePixel& p) const;
    const std::vector<SInt32>& Table() const { return fTable; }
    const EnginePixel& KeyColor() const { return fKeyColor; }
    bool Known() const { return fMatchMethod >= eMatchRGB && fMatchMethod <= eMatchHue; }

private:
    std::vector<SInt32> fTable;
    SInt32 fRedWeight;
    SInt32 fGreenWeight;
    SInt32 fBlueWeight;
    EnginePixel fKeyColor;
    unsigned char fUseWeights;
    unsigned char fInvert;
    MatchMethod fMatchMethod;
    // -1 weighted, the match method, or -2 for a method the key does not know.
    int Kind() const;
    template <int kKind> SInt32 DistanceOf(const EnginePixel& p) const;
    template <int kKind>
    void KeyLine(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) const;

    float fKeyHue = 0;
    float fKeySaturation = 0;
    float fKeyLightness = 0;
};

// The two-colour key: the key colour's table, and the keep colour whose
// neighbours are pushed away from the key colour.
struct KeyPair {
    std::unique_ptr<KeyFromRGB> key;
    std::unique_ptr<KeyFromRGB> keep;
    SInt32 keepThreshold = 0;

    void Line(const EnginePixel*& s, EnginePixel*& d, EnginePixel* end) const;
};

// Hue (degrees, -60..300), saturation (0..1) and lightness (channel scale)
// of a pixel's colour.
struct KeyHSL {
    float hue, saturation, lightness;
};
KeyHSL KeyColorToHSL(const EnginePixel& p);
// 0..180 degrees.
float KeyHueDistance(float h1, float h2);

// The region is in source pixels; clearOutside makes the pixels the key
// does not reach transparent (otherwise they keep their alpha).
void LinearLuma(Host* host, const PixWorld& source, const PixWorld& destination, float threshold,
                float similarity, float softness, LumaKeyType type, InputChannelChoice channel,
                float left, float top, float right, float bottom, RegionOfInterest region,
                bool clearOutside);
void LinearColorKey(Host* host, const PixWorld& source, const PixWorld& destination,
                    float similarity, float redWeight, float greenWeight, float blueWeight,
                    float softness, EnginePixel keyColor, float left, float top, float right,
                    float bottom, RegionOfInterest region, bool clearOutside,
                    AlphaOutputMode output, MatchMethod method);
void TwoWayKey(Host* host, const PixWorld& source, const PixWorld& destination, float similarity,
               float keepSimilarity, float softness, EnginePixel keyColor, EnginePixel keepColor,
               float left, float top, float right, float bottom, RegionOfInterest region,
               bool clearOutside);
// Destination alpha = levels(channel of alphaSource); colours from source.
// Unlike the keys' thresholds, the five levels are in channel units.
// Pixels past alphaSource read as transparent black.
void MakeAlpha(Host* host, const PixWorld& source, const PixWorld& alphaSource, AlphaInputMode mode,
               const PixWorld& destination, const PixWorld& chooserSource, PcParms parms, float mix,
               float inBlack, float inWhite, float gamma, float outBlack, float outWhite,
               ChannelFrom channel, unsigned char fieldRendering);

// The per-line filter of MakeAlpha.
class MakeAlphaFilterRender : public PixelFilter {
public:
    MakeAlphaFilterRender(const PixWorld& source, const PixWorld& destination,
                          const PixWorld& chooserSource, float mix, PixelChooser& chooser,
                          const PixWorld& alphaSource);
    ~MakeAlphaFilterRender() override;
    void SetMixer(ChannelMixer* mixer, ChannelFrom channel) {
        fMixer = mixer;
        fChannel = channel;
    }
    void MakeAlphaLine(const EnginePixel* src, EnginePixel* dst, long row) override;

private:
    const PixWorld* fAlphaSource;
    ChannelMixer* fMixer = nullptr;
    ChannelFrom fChannel = eFromAlpha;
    std::vector<EngineChannel> fChannelLine;
    std::vector<EnginePixel> fPadded;
};

ZKT_END_NAMESPACE
