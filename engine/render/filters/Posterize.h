// Posterization: each colour channel through a table of a few output
// levels, bent toward dark or light, shuffled among themselves by a seeded
// generator and with soft steps, between an optional blur of the source and
// one of the result; the choosers then mix the source back in.
//
// The tables follow the build's scale: 256 entries indexed by the value in
// the 8-bit build, 4097 indexed by value >> 3 on 0..32768 in the 16-bit one.
#pragma once

#include "PixelFilter.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class PixelChooser;
class PixWorld;

// Per channel, in the order red, green, blue.
struct PosterizeParms {
    SInt32 seed = 0;
    SInt32 levels[3] = {4, 4, 4}; // 2..50; 50 leaves the channel
    float bias[3] = {0, 0, 0};    // -100..100; positive bends toward dark
    SInt32 scramble[3] = {0, 0, 0};
    float mix = 0;                // 0..256 of the source, by the first chooser
    float preBlur = 0;            // at the render's resolution
    float postBlur = 0;           // likewise
    SInt32 soften[3] = {0, 0, 0}; // 0..100
    bool lockLevels = false;      // green and blue take the red count
    SInt32 maximumScramble = 1;   // largest index distance of a swap
};

class Posterize : public HostDependent, public PixelFilter {
public:
    // choosers: count entries, the first non-null; the tables are built here.
    Posterize(Host* host, const PixWorld& src, const PixWorld& dst, const PosterizeParms& parms,
              PixelChooser** choosers, long count);
    ~Posterize() override;

    // Pre blur, the tables, post blur, the choosers' mix; the result is in
    // the destination. A pre-blur world that cannot be had posts the
    // memory alert and leaves the destination.
    void DoPosterize();

    // The scramble's draws: rand() * n / 32768, 0..n-1.
    static SInt32 RandomBelow(SInt32 n);

private:
    void MakeLevelTables();
    void MakeChannelTable(TableEntry* table, SInt32 levels, SInt32 scrambles, int channel);
    void LookupImage(const PixWorld& from);

    const PixWorld& fSrc;
    const PixWorld& fDst;
    PosterizeParms fParms;
    PixelChooser* fChoosers[2] = {nullptr, nullptr};
    long fChooserCount = 0;
};

ZKT_END_NAMESPACE
