// One jitter's settings as the time effects read them from their controls.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

struct JitterSettings {
    // What the shape popup chose: an oscillator waveform, or seeded noise of
    // one kind. A waveform of '.' draws a constant.
    UInt8 waveform = 0;
    UInt8 noiseKind = 0;
    bool useNoise = false;
    bool enabled = false;
};

// The shape fields from a 0-based choice of a shape popup ("Off", four noise
// shapes, "Constant", a separator, then the periodic shapes). "Off" only
// clears enabled; every other field a choice does not concern is kept.
void DecodeJitterShape(long choice, JitterSettings* settings);

ZKT_END_NAMESPACE
