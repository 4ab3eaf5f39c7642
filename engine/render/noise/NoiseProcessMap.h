// A process map of per-pixel noise values, one row and one column larger
// than the image it is made for, and the settings that fill it.
#pragma once

#include "PixelNoise.h"
#include "ZktConfig.h"
#include "image/ProcessMap.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

// Eight 32-bit words, copied whole.
struct NoiseProcessMapDataBlock {
    float blurAmount = 0; // blur radius after filling; 0 = none
    UInt8 blurType = 0;   // 5 and 6 the map blurs, others the spread blur's kind
    bool signedValues = false;
    UInt32 seed = 0;
    UInt32 variationSeed = 0;
    float variation = 0;
    float density = 0; // 0..1
    float timeSeed = 0;
    bool interpolateSeeds = false;
    bool invert = false;
};

// Unsigned values lie in 0..4095 (4096 full), signed ones in -2048..2048.
// The rows are drawn with the pixel-noise sequences, sized by the host's
// full-resolution frame; with interpolateSeeds the map moves from the noise
// of floor(timeSeed) to that of the next seed.
class NoiseProcessMap : public ProcessMap, public PixelNoise {
public:
    // Sized from the image; the values stay 0 until the map is filled.
    NoiseProcessMap(Host* host, const NoiseProcessMapDataBlock& block, const PixWorld& image);
    ~NoiseProcessMap() override;
    // A member-wise copy would give two maps one block to free.
    NoiseProcessMap(const NoiseProcessMap&) = delete;
    NoiseProcessMap& operator=(const NoiseProcessMap&) = delete;

    using ProcessMap::Height;
    using ProcessMap::IsValid;
    using ProcessMap::Width;

    // Fills (and blurs) the map; filling again replays the same noise.
    void MakeNoiseMap();

    // The two seeds drawn from and the variation (or blend) weight.
    UInt32 Seed1() const { return fSeed1; }
    UInt32 Seed2() const { return fSeed2; }
    SInt32 Weight() const { return Variation(); }

    const NoiseProcessMapDataBlock& Settings() const { return fBlock; }
    Host* GetHost() const { return fHost; }

private:
    // Row `row` drawn through the caller's rows a, b and scratch (width
    // values) and flags (width + 1).
    void FillRow(SInt32 row, long* a, long* b, bool* flagsA, bool* flagsB, long* scratch);
    void Blur();

    NoiseProcessMapDataBlock fBlock;
    Host* fHost;
    UInt32 fSeed1 = 0;
    UInt32 fSeed2 = 0;
};

ZKT_END_NAMESPACE
