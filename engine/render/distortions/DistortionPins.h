// Two pins that hold chosen points of the image in place while a
// distortion moves the rest: their parameters, read per frame, become a
// falloff map (4096 holds a pixel, 2048 halves its displacement) that the
// distortion process applies to the source positions.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class BaseKeyFrame;
class ParamDescription;
class PixWorld;
class ProcessMap;

// Declares the pin controls and the edge pin mode and width, leaving every
// ID the effect has declared itself as it is.
void InitPinParameters(ParamDescription& description);

struct PinEntry {
    Vector2 position;   // destination pixels
    float strength = 0; // parameter x 16: 1.0 becomes 4096 in the map
    float range = 0;    // falloff radius in destination pixels
    float centre = 0;   // fraction of the range at full strength
};

struct DistortionPins {
    enum { kCapacity = 5 };

    SInt32 count = 0;
    PinEntry pins[kCapacity];

    // Pins 1 and 2 at the image's size.
    void ReadPins(BaseKeyFrame* keyFrame, const PixWorld& image);
    // Some pin among the first count has a strength and a range (a value
    // that is not a number counts as one).
    bool HasActivePin() const;
    void AddFalloffsToMap(ProcessMap* map) const;
};

ZKT_END_NAMESPACE
