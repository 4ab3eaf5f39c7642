// A channel map used as a coverage mask: built from an image (a channel,
// binary edges with a stroke, or edge lighting), softened (unclipped box
// blurs, an overdrive mix toward another map), then painted with: a colour
// through a gamma curve with optional noise, a source laid over that colour,
// grey, alpha under a wipe mode, or a red preview.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"
#include "image/ChannelProcessMap.h"
#include "image/PixelApplyMode.h"
#include "zktport/MacTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;
class NoiseProcessMap;
class PixWorld;

// The settings of MakeChannelMap.
struct ChannelMapDataBlock {
    UInt8 channel = 0;
    float strokeWidth = 0; // pixels
    float edgeSize = 0;
    float blur = 0;        // radius for the finished map; 0 = none
    float strokeLevel = 0; // 100 = full
    float threshold = 0;   // on the 8-bit scale
};

// How MixOverdriveClip combines the two maps after the step.
enum ProcessMapOverDriveApplyMode : SInt32 {
    kOverDriveNone = 0,
    kOverDriveMax = 1,
    kOverDriveMin = 2,
    kOverDriveDifference = 3,
    kOverDriveDifference2 = 4,
    kOverDriveDifference4 = 5
};

// How TranslateToAlpha lays the map into the destination.
enum WipeApplyMode : SInt32 {
    kWipeReplaceAlpha = 0,
    kWipeScreenAlpha = 1,
    kWipeMultiplyAlpha = 2,
    kWipeDifferenceAlpha = 3,
    kWipeShowMap = 4,
    kWipeShowInvertedMap = 5,
    kWipeSource = 6,
    kWipeRubyMask = 7
};

// One source pixel laid out under the wipe mode, a the map level on the
// build's channel scale.
EnginePixel WipePixel(EnginePixel source, int64_t a, WipeApplyMode mode);

enum LightCompositeMode : UInt8 {
    kLightCompositeNone = 0,
    kLightCompositeFixed = 1,    // laid on the way its user always does
    kLightCompositeApplyMode = 2 // laid on through the accompanying apply mode
};

// The light-mix settings of the light-ray and light-zoom renderers.
struct LightMixDataBlock {
    LightMixDataBlock();
    LightCompositeMode compositeMode;
    bool flag;
    PixelApplyMode applyMode;
    float levels[3];
    // The light zoom's noise: 0 off, 1 source light, 2 attenuation, 3
    // light, 4 view the noise; intensity 1 = 100 %.
    UInt8 noiseMode;
    float noiseIntensity;
    bool bidirectionalNoise;
};

class ProcessMapCompositor : public ChannelProcessMap {
public:
    enum { kOverDriveRange = 1024 };

    // Every row marked used; no gamma table.
    ProcessMapCompositor(SInt32 rows, SInt32 columns, bool fieldRendering);
    // With the values zero-filled in bands on the host's workers.
    ProcessMapCompositor(SInt32 rows, SInt32 columns, bool fieldRendering, Host* host);
    // With the values left for the caller to write, every one.
    ProcessMapCompositor(SInt32 rows, SInt32 columns, bool fieldRendering, ToOverwrite);
    ~ProcessMapCompositor() override;
    // The gamma table is owned once.
    ProcessMapCompositor(const ProcessMapCompositor&) = delete;
    ProcessMapCompositor& operator=(const ProcessMapCompositor&) = delete;

    using ChannelProcessMap::MakeChannelMap;
    using ChannelProcessMap::TranslateTo;

    // Painting. Map values index the gamma table held to 0..1024; rows and
    // columns that would fall outside the map or the images are left out.

    // Every destination pixel: the colour with alpha opacity * gamma(map),
    // the map placed at the offset; noise, when given with an amount, moves
    // the coverage by the noise value at the destination pixel.
    void FillColor(const PixWorld& destination, Pix32 colour, UInt32 opacity, LongPoint& offset,
                   float gamma, const NoiseProcessMap* noise, float noiseAmount);
    // FillColor's rows: row(y) writes row y of the destination alone, for a
    // pass that reads the row as soon as it is filled. The compositor, the
    // destination and the noise map must outlive it.
    std::function<void(SInt32)> FillColorRows(const PixWorld& destination, Pix32 colour,
                                              UInt32 opacity, LongPoint offset, float gamma,
                                              const NoiseProcessMap* noise, float noiseAmount);
    // The source, placed at the offset, laid over the coloured map into the
    // destination. mode and the float after it are not used. With a host,
    // rows go in bands on its queue.
    void CompositeColor(const PixWorld& source, const PixWorld& destination, PixelApplyMode mode,
                        float unused, Pix32 colour, UInt32 colourOpacity, UInt32 sourceOpacity,
                        LongPoint& offset, float gamma, Host* host = nullptr);

    // Box blurs in place that fade toward the borders; radii in 24.8 pixels.
    void UnclippedBlur(Host* host, SInt32 horizontal, SInt32 vertical);
    // The rows of this map into destination (this map's size).
    void HorizontalConvolutionUnclipped(Host* host, ProcessMap* destination, SInt32 taps,
                                        SInt32 fraction) const;
    // The columns of map (this map's size) into this map.
    void VerticalConvolutionUnclipped(Host* host, const ProcessMap* map, SInt32 taps,
                                      SInt32 fraction);
    void ColumnConvolutionUnclipped(const ProcessMap* map, SInt32 taps, SInt32 fraction,
                                    UInt32 column);

    // Fills the map from the source placed at the offset (null: (0, 0)):
    // 0..1023 for the edge channels, 0..1020 for the plain ones. An abort
    // during the edge work leaves the map as it stands.
    void MakeChannelMap(Host* host, const PixWorld& source, ChannelMapDataBlock& settings,
                        LongPoint* offset);
    // Whether MakeChannelMap of the settings from the source at no offset
    // writes every value of a map of rows x columns: a plain channel over a
    // source of the map's size does.
    static bool ChannelMapWritesEveryValue(SInt32 rows, SInt32 columns, const PixWorld& source,
                                           const ChannelMapDataBlock& settings);
    // The same on the scale 0..255.
    void Make8BitChannelMap(Host* host, const PixWorld& source, ChannelMapDataBlock& settings,
                            LongPoint* offset);

    // Moves this map toward other by at most step, combines them under the
    // mode and adds the overdrive curve of their difference; 0..1024.
    void MixOverdriveClip(const ProcessMapCompositor* other, float overdrive, SInt32 step,
                          SInt32 bias, ProcessMapOverDriveApplyMode mode, SInt32 level,
                          float curve);

    // Gain 1024 and offset 0 change nothing.
    void TranslateTo(const PixWorld& image, SInt32 gain, SInt32 offset, float unused,
                     bool invert) const;
    void TranslateToAlpha(const PixWorld& source, const PixWorld& destination, SInt32 gain,
                          SInt32 offset, float gamma);
    void TranslateToAlpha(const PixWorld& source, const PixWorld& destination, SInt32 gain,
                          SInt32 offset, float gamma, WipeApplyMode mode);
    void MakeRubyMask(const PixWorld& source, const PixWorld& destination, SInt32 gain,
                      SInt32 offset) const;

    // A menu choice as an apply mode and a light composite mode.
    static void SetLightCompositeMode(int choice, PixelApplyMode& mode,
                                      LightCompositeMode& composite);
    static void SetMultiShadowCompositeMode(int choice, PixelApplyMode& mode,
                                            LightCompositeMode& composite);

    // The gamma table of the last painting call (null before one).
    const SInt32* GammaTable() const { return fGammaTable.get(); }

private:
    // 1025 entries: map level to channel level on this build's scale.
    void MakeLevelsGammaLookupArray(float gamma, float black, float white);
    void MakeChannelMapOnScale(Host* host, const PixWorld& source,
                               const ChannelMapDataBlock& settings, const LongPoint* offset,
                               bool eightBit);
    // Rows in bands on host's queue when it has one.
    void MakePlainChannelMap(Host* host, const PixWorld& source, UInt8 channel,
                             const LongPoint& offset, bool eightBit);
    bool MakeEdgeChannelMap(Host* host, const PixWorld& source, const ChannelMapDataBlock& settings,
                            const LongPoint& offset, SInt32 maximum, bool eightBit);
    // Rows in bands on host's queue when it has one.
    void CopyAndClip(const ProcessMap& map, SInt32 maximum, const LongPoint& offset, SInt32 shift,
                     Host* host = nullptr);

    std::unique_ptr<SInt32[]> fGammaTable;
};

ZKT_END_NAMESPACE
