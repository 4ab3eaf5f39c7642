// One channel of an image as a height per pixel: the channel value, maybe
// inverted or centred on mid grey, weighted by the pixel's alpha and scaled
// so that the full channel range spans the map's amount. The 16-bit build
// brings its values back to the 8-bit range before scaling, so heights come
// out the same in both builds.
#pragma once

#include "PixWorld.h"

ZKT_BEGIN_NAMESPACE

class Host;

enum HeightMapChannel : UInt8 {
    eHeightFromLuma = 0,
    eHeightFromAlpha = 1,
    eHeightFromRed = 2,
    eHeightFromBlue = 3,
    eHeightFromGreen = 4
};

enum HeightMapReference : UInt8 {
    eHeightBlackIsZero = 0,
    eHeightWhiteIsZero = 1,
    eHeightGrayIsZero = 2
};

struct HeightMapDataBlock {
    UInt8 fChannel = eHeightFromLuma;
    UInt8 fReference = eHeightBlackIsZero;
    UInt8 fUnused[2] = {};
    // The height the full channel range reaches; negative points down.
    float fAmount = 0;
};

class HeightMap {
public:
    HeightMap(const HeightMapDataBlock& settings, const PixWorld& image);

    void SetMaxDisplacements();
    float GetMaxPostiveDisplacement() const { return fMaxPositive; }
    // A magnitude.
    float GetMaxNegativeDisplacement() const { return fMaxNegative; }

    // heights holds width x height floats, row after row from the top; the
    // rows run in bands on host's queue when it has one.
    void MakeHeights(float* heights, Host* host = nullptr) const;
    void AddHeights(float* heights, Host* host = nullptr) const;

    // The value after channel, reference and alpha weighting, unscaled.
    float MapChannel(const EnginePixel& pixel) const;

private:
    SInt32 Value(const EnginePixel& pixel) const;
    template <bool kAdd> void Heights(float* heights, Host* host) const;

    float fMaxPositive = 0;
    float fMaxNegative = 0;
    const PixWorld* fImage;
    HeightMapDataBlock fSettings;
    float fScale;
};

ZKT_END_NAMESPACE
