// Small helpers of the Motion Blur render: a processed image laid into the
// output through a per-pixel weight map, blur lengths rounded to products
// of 3, 4 and 5, the pyramid depth of an image and the 24.8 weights.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class PixWorld;
class ProcessMap;

// How many factors 3, 4 and 5 a rounded length holds; the first three
// values are always 0.
struct RadixPlan {
    SInt32 unused[3] = {0, 0, 0};
    SInt32 threes = 0;
    SInt32 fours = 0;
    SInt32 fives = 0;
};

// output takes source, centred on it, through weights (of the source's
// size, 24.8: below threshold nothing, 256 and up the whole pixel, between
// a blend of red, green and blue). Pixels outside the weight map keep the
// output's.
void BlendByWeightMap(const PixWorld& source, const PixWorld& output, const ProcessMap& weights,
                      SInt32 threshold);

// Rounds length in place to 3^i x 4^j x 5^k and reports the factors; a
// length whose rounding does not fit 32 bits becomes the largest value.
void RoundToRadixSize(SInt32& length, RadixPlan& plan);

// The level count of the optical-flow pyramids of the world's size (no
// border); 1 for a world without pixels.
SInt16 PyramidLevelCountOfWorld(const PixWorld& world);

// x x 256 truncated toward zero, saturating.
SInt32 FloatToFixed24(float x);

ZKT_END_NAMESPACE
