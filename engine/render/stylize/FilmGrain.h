// Film grain laid over an 8-bit frame in place: per colour channel a map of
// seeded noise, smoothed to a grain size that follows the frame width, added
// to that channel or, monochromatic, to red, green and blue alike. The seeds
// follow the frame index, so a frame always gets the same grain.
#pragma once

#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "render/BaseRenderer.h"

ZKT_BEGIN_NAMESPACE

class ProcessMap;

// The grain settings, read only when the renderer has no keyframe.
class FilmGrainDataBlock {
public:
    FilmGrainDataBlock() = default;
    virtual ~FilmGrainDataBlock() = default;

    float amount[3] = {0, 0, 0};
    float grainSize[3] = {0, 0, 0};
    float seedOffset = 0;
    bool spareFlag = false; // kept with the settings, read by nothing
    bool monochromatic = false;
    long blurMode = 1;
};

// The smoothing modes; 5 and 6 are the map blurs, 0..4 the spread blur.
enum : long { kFilmGrainMapBlur = 5, kFilmGrainPyramid = 6 };

class FilmGrain : public BaseRenderer {
public:
    static constexpr uint32_t kAmountID = 0x510001;    // + channel
    static constexpr uint32_t kGrainSizeID = 0x510004; // + channel
    static constexpr uint32_t kSeedOffsetID = 0x510007;
    static constexpr uint32_t kMonochromaticID = 0x510804;
    static constexpr uint32_t kBlurModeID = 0x510805;

    // keyFrame null reads settings; frameIndex -1 stands for the host's part.
    FilmGrain(Host* host, KeyFrame* keyFrame, long frameIndex, const PixWorld* source,
              PixWorld* destination);
    ~FilmGrain() override = default;

    FilmGrainDataBlock& Settings() { return fSettings; }
    float GetAmount(short channel) const;
    float GetGrainSize(short channel) const;
    // Only a map that cannot be had leaves as an exception; whatever a pass
    // throws ends the passes and keeps the grain of those done.
    void Render();

    // The smoothing radius of a grain size at a source width.
    static float GrainRadius(float grainSize, long sourceWidth);
    // The seed of channel k's noise.
    static UInt32 ChannelSeed(int channel, long frameIndex, float seedOffset);
    // The noise value of one draw at amount (> 0).
    static SInt32 NoiseValue(int draw, float amount);

private:
    float SeedOffset() const;
    bool Monochromatic() const;
    long BlurMode() const;
    // Smooths noise into grain; false when grain was not written.
    bool Smooth(ProcessMap& noise, ProcessMap& grain, float radius, bool fields);
    void Apply(const ProcessMap& grain, int channel, bool monochromatic) const;

    const PixWorld* fSource;
    PixWorld* fDestination;
    KeyFrame* fKeyFrame;
    FilmGrainDataBlock fSettings;
    long fFrameIndex;
};

ZKT_END_NAMESPACE
