// One jitter generator of the time effects: a value per frame from seeded
// temporal noise or a periodic oscillator, scaled by the jitter's master,
// modulated by the other jitters and routed to its destinations.
#pragma once

#include "JitterSettings.h"
#include "render/time/TemporalNoise.h"
#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "render/noise/Variance.h"

ZKT_BEGIN_NAMESPACE

struct TrailGeometry;
struct TrailInsert;

// The trail effects' destination codes (7, 8 and 12 are not theirs).
enum JitterDestinationCode : UInt8 {
    kJitterToNothing = 0,
    kJitterToScale = 1,
    kJitterToScaleX = 2,
    kJitterToScaleY = 3,
    kJitterToPositionX = 4,
    kJitterToPositionY = 5,
    kJitterToPositionZ = 6,
    kJitterToTumble = 9,
    kJitterToSpin = 10,
    kJitterToRotation = 11,
    kJitterToPivotX = 13,
    kJitterToPivotY = 14,
    kJitterToPivotZ = 15,
    kJitterToOpacity = 16,
    kJitterToInsert1Slider1 = 17, // then slider 2, red, green, blue; 5 codes an insert
    kJitterToJitter1Scale = 32,
    kJitterToJitter1Add = 33,
    kJitterToJitter2Scale = 34,
    kJitterToJitter2Add = 35
};

struct JitterDestination {
    UInt8 code = kJitterToNothing;
    // The amount control's value x the destination's scale.
    float amount = 0;
};

// The trail effects' scale of a destination's amount; 1 for a code it does
// not know.
float JitterDestinationScale(unsigned char code);

// What owns the jitters: it answers the time ratio and re-reads a jitter's
// animated settings and destination amounts at a frame.
class JitterOwner {
public:
    virtual ~JitterOwner() = default;
    virtual float GetTimeRatio() = 0;
    virtual void GetJitterAtFrame(long jitterIndex, long frame, JitterSettings& settings,
                                  JitterDestination* destinations, long count) = 0;
};

// Adds offsets on the 0..255 scale to a colour's red, green and blue,
// truncated and kept within the channel; alpha is left alone.
void AddColorOffset(EnginePixel& color, float red, float green, float blue);

class JitterMaker {
public:
    static constexpr long kMaxDestinations = 3;

    JitterMaker() = default;
    virtual ~JitterMaker() = default;

    // Once per render. The noise and the oscillator keep this set-up; later
    // re-reads change only the settings.
    void Setup(const JitterSettings& settings, const JitterDestination* destinations, long count,
               JitterOwner* owner, long jitterIndex, bool followPosition);
    bool IsEnabled() const { return fSettings.enabled; }
    void ResetModulation() {
        fScale = 1.0f;
        fOffset = 0.0f;
    }
    // Re-reads the animated values at the frame, then computes, keeps and
    // returns the value.
    float Evaluate(long frame, float seconds);
    // This jitter's value x amount on the scale or offset of the jitters it
    // modulates (makers[0] and makers[1]).
    void ModulateJitters(JitterMaker* makers) const;
    // The value x the summed amounts of the destinations with the code.
    float GetDestinationValue(unsigned char code) const;

    // Fade weights over the range of trails: -1 is the source.
    bool AffectsSource() const { return fSettings.includesSource && fSettings.enabled; }
    float GetSourceWeight() const { return fSettings.includesSource ? GetTrailWeight(-1) : 0.0f; }
    float GetTrailWeight(long trail) const;

    void ApplyToGeometry(TrailGeometry& geometry, float weight) const;
    // Kept within 0..255 in both depths.
    void ApplyToOpacity(float& opacity, float weight) const;
    // Always three inserts.
    void ApplyToInserts(TrailInsert* inserts, float weight) const;
    void AddToColor(EnginePixel& color, float red, float green, float blue) const {
        AddColorOffset(color, red, green, blue);
    }

    float GetValue() const { return fValue; }
    float GetModulationScale() const { return fScale; }
    float GetModulationOffset() const { return fOffset; }
    const JitterSettings& GetSettings() const { return fSettings; }
    const JitterDestination* GetDestinations() const { return fDestinations; }
    long GetDestinationCount() const { return fDestinationCount; }
    bool FollowsPosition() const { return fFollowPosition; }

protected:
    JitterOwner* fOwner = nullptr;
    JitterSettings fSettings;
    JitterDestination fDestinations[kMaxDestinations];
    long fDestinationCount = 0;
    long fIndex = 0;
    bool fFollowPosition = false;
    Oscillator fOscillator;
    TemporalNoise fNoise;
    float fScale = 1.0f;
    float fOffset = 0.0f;
    // No value yet.
    float fValue = 1e20f;
};

ZKT_END_NAMESPACE
