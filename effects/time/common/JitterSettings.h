// One jitter's settings as the time effects read them from their controls.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

// The fade of a jitter over its range of trails.
enum JitterFadeMode : UInt8 {
    kJitterFadeOff = 0,
    kJitterFadeConstant = 1,
    kJitterFadeUp = 2,
    kJitterFadeDown = 3,
    kJitterFadeUpDown = 4
};

struct JitterSettings {
    // What the shape popup chose: an oscillator waveform, or seeded noise of
    // one kind. A waveform of '.' draws a constant.
    UInt8 waveform = 0;
    UInt8 noiseKind = 0;
    bool useNoise = false;
    // Master / 100.
    float master = 0;
    // Oscillator: cycles per second; noise: separation or smoothness.
    float timing = 0;
    SInt16 seed = 0;
    bool enabled = false;
    float cycleWidth = 0.5f;
    // The frame offset in frames, and the same in seconds.
    SInt32 frameOffset = 0;
    float timeOffset = 0;
    // The range of trails the jitter reaches: -1 is the source, 0 the first
    // trail. Only the trail effects read them.
    SInt32 firstTrail = 0;
    SInt32 lastTrail = 999999;
    bool includesSource = false;
    UInt8 fadeMode = kJitterFadeOff;
};

// The shape fields from a 0-based choice of a shape popup ("Off", four noise
// shapes, "Constant", a separator, then the periodic shapes). "Off" only
// clears enabled; every other field a choice does not concern is kept.
void DecodeJitterShape(long choice, JitterSettings* settings);

ZKT_END_NAMESPACE
