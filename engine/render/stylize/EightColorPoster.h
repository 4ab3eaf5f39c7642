// The artist's poster: each pixel is sorted by three thresholds into one of
// the eight corners of the colour cube and takes that corner's colour, its
// transparency or the background; soft thresholds blend neighbouring
// corners trilinearly. Optional blurs before and after, and pixel choosers.
//
// Thresholds, soften widths, mix levels and the soft tables stay on the
// 8-bit scale in both builds. In the 16-bit build a channel is above its
// threshold when its 8-bit value is, and the soft tables are read at the
// channel's 8-bit value, so one set of settings gives one picture within
// the depth conversion.
#pragma once

#include "image/PixWorld.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class PixelChooser;

enum EightColorPosterMode : UInt8 {
    ePosterColor = 0,
    ePosterTransparent = 1,
    ePosterBackground = 2
};

struct EightColorPosterDataBlock {
    UInt8 reserved[8] = {}; // not read
    Pix32 colors[8];
    long mixLevels[8] = {}; // 0..256 of the source
    UInt8 modes[8] = {};
    long redThreshold = 127, greenThreshold = 127, blueThreshold = 127;
    long pixelChooserMix = 0;
    float preBlur = 0, postBlur = 0, alphaBlur = 0;
    long soften = 0;
    bool hardTransparency = false;
};

class EightColorPoster : public HostDependent {
public:
    static constexpr long kMaxPixelChoosers = 2;

    EightColorPoster(Host* host, const PixWorld& source, const PixWorld& destination,
                     const PixWorld& background, const EightColorPosterDataBlock& settings,
                     PixelChooser** choosers, long count);
    ~EightColorPoster() override = default;
    EightColorPoster(const EightColorPoster&) = delete;
    EightColorPoster& operator=(const EightColorPoster&) = delete;

    void Render();

    // Weight of the upper side of a threshold for an 8-bit channel value.
    long ComputeMixLookup(long v, long lower, long upper) const;
    // The eight unshifted trilinear weights of fractions 0..256.
    static void GetMixValues(unsigned long* weights, long r, long g, long b);

    const long* SoftenTable(int channel) const { return fSoftTables[channel]; }
    long LowerSoftLimit(int channel) const { return fLower[channel]; }
    long UpperSoftLimit(int channel) const { return fUpper[channel]; }
    long GetChooserCount() const { return fChooserCount; }

private:
    void MakePoster(const PixWorld& input, const PixWorld& background);
    void ComputePosterIndex(const EnginePixel* pixel, long& corner) const;
    void MixEightColors(EnginePixel* result, long r, long g, long b) const;
    void MixEightColorsAndMixLevels(EnginePixel* result, unsigned long& weight, long r, long g,
                                    long b) const;
    void MixEightColorsGeneral(EnginePixel* result, unsigned long& weight, long r, long g, long b,
                               const EnginePixel* background, const EnginePixel* source) const;
    void MixEightColorsHardTransparency(EnginePixel* result, unsigned long& weight, long r, long g,
                                        long b, const EnginePixel* background,
                                        const EnginePixel* source) const;
    // A pixel on a corner, by the corner's mode; answers its poster weight.
    unsigned long CornerByMode(EnginePixel* result, long corner, const EnginePixel* background,
                               const EnginePixel* source) const;
    // The corner colours mixed by weights; over the given total.
    EnginePixel MixedColor(const unsigned long* w, unsigned long total) const;

    const PixWorld* fSource;
    const PixWorld* fDestination;
    const PixWorld* fBackground;
    SInt32 fHeight, fWidth;
    EnginePixel fColors[8];
    long fPosterWeights[8];
    UInt8 fModes[8];
    bool fAnyMixLevel = false;
    bool fAllModesColor = true;
    bool fAnyBackground = false;
    long fThresholds[3];
    // The thresholds on the build's channel scale.
    long fChannelThresholds[3];
    long fPixelChooserMix;
    PixelChooser* fChoosers[kMaxPixelChoosers] = {};
    long fChooserCount = 0;
    float fPreBlur, fPostBlur;
    long fSoften, fSoftSpan;
    long fLower[3] = {}, fUpper[3] = {};
    long fSoftTables[3][256] = {};
    float fAlphaBlur;
    bool fHardTransparency;
};

ZKT_END_NAMESPACE
