// Seeded per-pixel noise: RGB (free or locked channels), alpha and ink,
// under up to two pixel choosers. Each row of the reference frame has its
// own seeds, drawn once, and a smaller image samples the reference rows, so
// a downsampled render shows the same pattern.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "image/PixelApplyMode.h"
#include "zktport/MacTypes.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

class PixWorld;
class PixelChooser;

// Which way alpha noise moves alpha; other values write no rows.
enum NoiseMode : UInt8 { kNoiseLowerAlpha = 0, kNoiseRaiseAlpha = 1, kNoiseAlphaBothWays = 2 };

// What the choosers drive: 0 probability and amount, 1 amount, 2
// probability, 3 and above neither.
enum NoisePixelChooserOption : UInt8 {
    kNoiseChooserBoth = 0,
    kNoiseChooserAmount = 1,
    kNoiseChooserDensity = 2,
    kNoiseChooserNeither = 3
};

class Noise {};

class PixelNoise : public Noise {
public:
    enum { kMaxChoosers = 2 };

    // RGB noise; amounts in 8-bit units.
    PixelNoise(const PixWorld& source, const PixWorld& destination, float density, float red,
               float green, float blue, bool lockChannels, bool clamp, UInt32 seed,
               long referenceHeight, long referenceWidth, PixelChooser** choosers, long count,
               NoisePixelChooserOption option, float variation, UInt32 variationSeed);
    // Alpha noise.
    PixelNoise(const PixWorld& source, const PixWorld& destination, float density,
               float alphaAmount, float alphaOffset, NoiseMode mode, UInt32 seed,
               long referenceHeight, long referenceWidth, PixelChooser** choosers, long count,
               NoisePixelChooserOption option, float variation, UInt32 variationSeed);
    // Ink noise; opacities in 1/256 steps.
    PixelNoise(const PixWorld& source, const PixWorld& destination, float density, Pix32 inkColour,
               bool useInkLayer, const PixWorld& inkLayer, unsigned long inkMinOpacity,
               unsigned long inkMaxOpacity, PixelApplyMode applyMode, UInt32 seed,
               long referenceHeight, long referenceWidth, PixelChooser** choosers, long count,
               NoisePixelChooserOption option, float variation, UInt32 variationSeed);
    virtual ~PixelNoise();
    // The seed tables have one owner.
    PixelNoise(const PixelNoise&) = delete;
    PixelNoise& operator=(const PixelNoise&) = delete;

    void RenderRGB();
    void RenderAlpha();
    void RenderInk();

    bool IsValid() const { return fValid; }
    SInt32 LineCount() const { return fLineCount; }
    float RowScale() const { return fRowScale; }
    float Stretch() const { return fStretch; }

    // Width values of a row's sequences (drawn at the reference positions).
    void LineRandomSequence(long* out, UInt32 seed, UInt32 variationSeed);
    void LineSignedRandomSequence(long* out, UInt32 seed, UInt32 variationSeed);
    void LineFlagRandomSequence(bool* out, UInt32 seed, UInt32 variationSeed, long* scratch);
    // The choosers' maps at image row `row` weigh the draws.
    void LineFlagRandomSequence(bool* out, UInt32 seed, long row, UInt32 variationSeed,
                                long* scratch);
    // Unsigned draws to ink opacities.
    void LineOpacity(long* values);

protected:
    // The sequences alone, for a map of the given sizes over `world`; the
    // tables flag, value, flag2 and value2 are drawn from seed1 and seed2.
    PixelNoise(const PixWorld& world, SInt32 width, SInt32 height, SInt32 referenceWidth,
               SInt32 referenceHeight, UInt32 seed1, UInt32 seed2, SInt32 variation, float density);

    // Row h's seeds.
    UInt32 FlagSeed(SInt32 h) const { return fFlagSeeds[size_t(h)]; }
    UInt32 Flag2Seed(SInt32 h) const { return fFlag2Seeds[size_t(h)]; }
    UInt32 ValueSeed(SInt32 h) const { return fRedSeeds[size_t(h)]; }
    UInt32 Value2Seed(SInt32 h) const { return fRed2Seeds[size_t(h)]; }
    const PixWorld& Source() const { return fSource; }
    SInt32 Threshold() const { return fThreshold; }
    SInt32 Variation() const { return fVariation; }
    void SetVariation(SInt32 v) { fVariation = v; }
    // Plain draws without variation (flags against the threshold).
    void PlainSequence(long* out, UInt32 seed);
    void PlainFlags(bool* out, UInt32 seed);
    // The draws above with the caller's scratch row (width values) in place
    // of the shared one, so that several threads can draw rows at once.
    void PlainFlags(bool* out, UInt32 seed, long* scratch);
    void LineRandomSequence(long* out, UInt32 seed, UInt32 variationSeed, long* scratch);
    void LineSignedRandomSequence(long* out, UInt32 seed, UInt32 variationSeed, long* scratch);
    // The flags of LineFlagRandomSequence, drawn through values.
    void LineFlagRandomSequence(bool* out, UInt32 seed, UInt32 variationSeed, long* values,
                                long* scratch);

    void CleanUp();

private:
    enum Tables { kFlag, kRed, kGreen, kBlue, kOpacity };
    void SetSizes(SInt32 width, SInt32 height, long referenceWidth, long referenceHeight);
    void SetChoosers(PixelChooser** choosers, long count, NoisePixelChooserOption option);
    // Tables `which` of both sets drawn interleaved from the two seeds.
    void DrawSeeds(const int* which, int count, UInt32 seed1, UInt32 seed2);
    void Walk(long* out, UInt32 seed);
    void Vary(long* out, UInt32 variationSeed, long low, long high, long* scratch);
    // Copies the source when nothing would change; true then.
    bool NothingToDo(bool amountsZero);
    void ScaleByChoosers(long* values, SInt32 row);
    SInt32 SeedRow(SInt32 j) const;

    std::vector<UInt32>& Table(int which, bool second);

    const PixWorld& fSource;
    const PixWorld& fDestination;
    PixelChooser* fChoosers[kMaxChoosers] = {nullptr, nullptr};
    SInt32 fChooserCount = 0;
    SInt32 fActiveChoosers = 0;
    SInt32 fLastActiveChooser = -1;
    float fDensity = 0;
    UInt32 fSeed = 0;
    SInt32 fRedAmount = 0, fGreenAmount = 0, fBlueAmount = 0;
    SInt32 fAlphaAmount = 0, fAlphaOffset = 0;
    SInt32 fInkMinOpacity = 0, fInkMaxOpacity = 0, fInkOpacitySpan = 0;
    PixelApplyMode fApplyMode = ePixelApplyNormal;
    Pix32 fInkColour{255, 0, 0, 0};
    NoisePixelChooserOption fChooserOption = kNoiseChooserBoth;
    bool fLockChannels = false;
    bool fClamp = false;
    SInt32 fReferenceWidth = 0, fReferenceHeight = 0;
    SInt32 fLineCount = 0;
    SInt32 fWidth = 0, fHeight = 0;
    float fRowScale = 1;
    float fStretch = 1;
    std::vector<UInt32> fFlagSeeds, fRedSeeds, fGreenSeeds, fBlueSeeds, fOpacitySeeds;
    std::vector<UInt32> fFlag2Seeds, fRed2Seeds, fGreen2Seeds, fBlue2Seeds, fOpacity2Seeds;
    bool fValid = false;
    SInt32 fThreshold = 0;
    NoiseMode fNoiseMode = kNoiseLowerAlpha;
    bool fChooserDrivesDensity = false;
    bool fChooserScalesAmount = false;
    const PixWorld* fInkLayer = nullptr;
    bool fUseInkLayer = false;
    SInt32 fVariation = 0;
    std::vector<long> fScratch;
};

ZKT_END_NAMESPACE
