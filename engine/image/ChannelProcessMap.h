// A process map of weights on the scale 0..1024 (1024 = everything), with
// the tables that turn channel values into weights and back.
#pragma once

#include "ProcessMap.h"
#include "ProcessMapTypes.h"
#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

class ChannelProcessMap : public ProcessMap {
public:
    enum { kMapFull = 1024, kChannelEntries = 256, kMapEntries = kMapFull + 1 };

    // With useWholeImage every row counts as used over its full width.
    ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering, bool useWholeImage);
    // The same with the values zero-filled in bands on the host's workers.
    ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering, bool useWholeImage,
                      Host* host);
    // The same with the values left for the caller to write, every one.
    ChannelProcessMap(SInt32 rows, SInt32 columns, bool fieldRendering, bool useWholeImage,
                      ToOverwrite);
    ChannelProcessMap(const ChannelProcessMap&) = default;
    // Deep, like the base: the copy owns its own blocks and tables.
    ChannelProcessMap& operator=(const ChannelProcessMap&) = default;
    ~ChannelProcessMap() override;

    // Conversions clamp their argument to the tables, so no value reads
    // outside them.
#if ZKT_IS_16BIT
    // A 16-bit channel 0..0x8000 becomes 0..1024 by a shift.
    SInt32 ChannelToMap(UInt32 channel) const {
        return SInt32(Clamped(channel, 0x8000) >> 5);
    }
    SInt32 ChannelX256ToMap(UInt32 channel) const {
        return SInt32(Clamped(channel, 0x8000u << 8) >> 13);
    }
#else
    SInt32 ChannelToMap(UInt32 channel) const {
        return fChannelToMap[Clamped(channel, 255)];
    }
    SInt32 ChannelX256ToMap(UInt32 channel) const {
        return fChannelToMap[Clamped(channel >> 8, 255)];
    }
#endif
    SInt32 MapToChannel(int value) const {
        return fMapToChannel[value < 0 ? 0 : value > kMapFull ? kMapFull : value];
    }

    // Fills the used parts of the used rows from the image (rows from the
    // top). With a non-empty inset the map is larger than the image by the
    // inset: the image lands at (inset.top, inset.left) and the border is
    // set to 0. Channels above 11 write nothing.
    void MakeChannelMap(const PixWorld& image, ProcessMapChannel channel);
    void MakeChannelMap(const PixWorld& image, ProcessMapChannel channel, const ShortRect& inset);
    // The plain form, its rows in bands on the host's queue where it has one.
    void MakeChannelMap(const PixWorld& image, ProcessMapChannel channel, Host* host);

    // Each value times the mask's value at the same place >> 10 (unsigned),
    // in the used parts of the used rows; channels 0..9 only. Without a
    // mask, the plain form.
    void MakeChannelMap(const PixWorld& image, ProcessMapChannel channel, const ProcessMap* mask);
    // Two images compared by luminance times alpha (channel 9 only; any
    // other channel leaves the map): 512 where equal, above where the first
    // is brighter.
    void MakeChannelDifferenceMap(const PixWorld& first, const PixWorld& second,
                                  ProcessMapChannel channel);
    void MakeChannelDarkerMap(const PixWorld& first, const PixWorld& second,
                              ProcessMapChannel channel);
    void MakeChannelLighterMap(const PixWorld& first, const PixWorld& second,
                               ProcessMapChannel channel);

    // Writing into images. Every map value that indexes the map-to-channel
    // table is held to 0..1024 first. Rectangles are clipped to the map, the
    // image and the second map; colour channels are never touched by the
    // alpha operations.

    // The image's alpha in rect (clipped to the image) from the map read at
    // the inset's offset, held to 0..1024 and converted; colour untouched.
    void SetAlpha(const PixWorld& image) const;
    void SetAlpha(const PixWorld& image, const ShortRect& rect, const ShortRect* inset) const;
    // The image receives the part of the map MakeChannelMap filled from it.
    void SetAlphaWithInset(const PixWorld& image, const ShortRect& inset) const;
    void SetAlphaPreclipped(const PixWorld& image, const ShortRect& rect) const;
    // |alpha - t|, t this map's channel value.
    void SubtractFromAlpha(const PixWorld& image, const ShortRect& rect) const;
    // With d = t - u (u the other map's channel value), where d >= 0:
    // |alpha - d|, or alpha + d held to full scale.
    void SubtractAndSubtractFromAlpha(const ChannelProcessMap* other, const PixWorld& image,
                                      const ShortRect& rect) const;
    void SubtractAndAddToAlpha(const ChannelProcessMap* other, const PixWorld& image,
                               const ShortRect& rect) const;
    // (t + u) >> 1, and max(t - u, 0).
    void MixAndSetAlpha(const ChannelProcessMap* other, const PixWorld& image,
                        const ShortRect& rect) const;
    void SubtractAndSetAlpha(const ChannelProcessMap* other, const PixWorld& image,
                             const ShortRect& rect) const;
    // Modes 6 multiply, 7 screen, 8 difference, 15 and 17 multiply by the
    // inverse; the others change nothing.
    void ApplyToAlpha(const PixWorld& image, AlphaApplyMode mode, const ShortRect& rect) const;
    // The map as an opaque grey image.
    void TranslateTo(const PixWorld& image) const;
    // destination = source with its alpha scaled by the map.
    void MaskPixMap(const PixWorld& source, const PixWorld& destination) const;

    // destination = source + (destination - source) * weight / 1024, the
    // weight being the map value pulled toward 0 by the amount: amount 0
    // keeps the map's mix, 256 (1024 for the Normalize forms) copies the
    // source. Amounts outside that range extrapolate and clamp each channel.
    void MixPixMaps(const PixWorld& source, const PixWorld& destination, SInt32 amount) const;
    void MixPixMapsNormalize(const PixWorld& source, const PixWorld& destination,
                             SInt32 amount) const;
    // The same, the rows in bands on host's queue where it has one.
    void MixPixMaps(const PixWorld& source, const PixWorld& destination, SInt32 amount,
                    Host* host) const;
    void MixPixMapsNormalize(const PixWorld& source, const PixWorld& destination, SInt32 amount,
                             Host* host) const;
    // One map row; both lines hold at least the map's width of pixels.
    void MixLineNormalize(const EnginePixel* source, EnginePixel* destination, SInt32 row,
                          SInt32 amount) const;
    void MixLine(const EnginePixel* source, EnginePixel* destination, SInt32 row) const;

    // Reshaping in place. Rectangles are clipped to the maps.

    // Levels and gamma on the 1025 map levels; black and white on 0..255.
    void LevelsGamma(float black, float white, float gamma, const ShortRect& rect);
    // The same, its rows in bands on the host's queue where it has one.
    void LevelsGamma(float black, float white, float gamma, const ShortRect& rect, Host* host);
    // A positive factor scales the distance from 1024, a negative one
    // inverts first; 0 makes every value 1024. Nothing unless apply.
    void Scale(float factor, bool apply);
    // Every value times the factor (32-bit, wrapping).
    void Multiply(SInt32 factor);
    void Multiply(SInt32 factor, ProcessMap* destination) const;
    // other = (other * this) >> 10; this map is not changed.
    void ScaleProcessMap(ProcessMap* other) const;
    // Combines the other map into this one under the mode (modes 5..14;
    // 1..4 and 15 on take the larger), mixed by amount on 0..256.
    void ApplyChannelToProcessMap(const ChannelProcessMap* other, AlphaApplyMode mode,
                                  SInt32 amount, const ShortRect& rect);

private:
    // The channel-to-map tables of this build.
    void MakeTables();
    static UInt32 Clamped(UInt32 v, UInt32 top) {
        return v > top ? top : v;
    }

#if !ZKT_IS_16BIT
    SInt32 fChannelToMap[kChannelEntries];
#endif
    SInt32 fMapToChannel[kMapEntries];
};

// count entries of the levels-and-gamma curve: 0 up to the black point, the
// top value from the white point on, the gamma curve between. black and
// white are fractions of the input range; the top value is maximum, or
// count - 1 when maximum is negative.
void MakeLevelsGammaLookup(float gamma, float black, float white, SInt32* table, int count,
                           int maximum);

ZKT_END_NAMESPACE
