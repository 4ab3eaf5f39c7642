/*
 * Computes one jitter's value for a frame and spreads it over a trail's geometry, opacity, inserts
 * and colours. Setup comes first. Then, per frame, ResetModulation has to clear the scale and
 * offset before other jitters' ModulateJitters calls build them up, and Evaluate folds them into
 * the kept value. So a jitter is evaluated before it modulates, and modulated before its own
 * Evaluate. The ApplyTo methods read the kept value through GetDestinationValue.
 */
#include "JitterMaker.h"

#include "TrailGeometry.h"
#include "render/time/TrailInsert.h"
#include "foundation/FloatToInt.h"
#include "foundation/LookupTables.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

typedef long double Wide;

void AddChannel(decltype(EnginePixel::red)& channel, float delta) {
    // The offset is on the 0..255 scale: scaled to the channel's.
#if ZKT_IS_16BIT
    const float perLevel = float(32768.0 / 255.0);
    const SInt32 top = 32768;
#else
    const float perLevel = 1.0f;
    const SInt32 top = 255;
#endif
    // At 8 bits, a channel of 100 with an offset of 2.7 becomes 102. The clamp runs before the
    // narrowing cast, which would otherwise wrap.
    const float x = float(UInt16(channel)) + perLevel * delta;
    channel = decltype(EnginePixel::red)(std::min(std::max(TruncToSInt32(x), SInt32(0)), top));
}

// target += v x w, summed wide and kept as float.
void Add(float& target, float v, float w) {
    target = float(Wide(target) + Wide(v) * w);
}

void Scale(float& target, float v, float w) {
    // A relative change: v 0.5 at weight 0.5 multiplies the target by 1.25, and a zero value or
    // weight leaves it as it was.
    target = float(Wide(target) * (Wide(v) * w + 1));
}

} // namespace

float JitterDestinationScale(unsigned char code) {
    switch (code) {
    case kJitterToScale:
    case kJitterToScaleX:
    case kJitterToScaleY:
    case kJitterToPositionX:
    case kJitterToPositionY:
    case kJitterToPivotX:
    case kJitterToPivotY:
    case kJitterToPivotZ:
    case kJitterToJitter1Scale:
    case kJitterToJitter1Add:
        return 0.01f;
    case kJitterToPositionZ:
        return 0.02f;
    case kJitterToTumble:
    case kJitterToSpin:
    case kJitterToRotation:
        return 3.6f;
    default:
        break;
    }
    // Each insert has five codes, two sliders and then its colour. Code 20 gives 3 % 5 = 3, a
    // colour channel, so an amount of 100 becomes 255.
    if (code >= kJitterToInsert1Slider1 && code < kJitterToJitter1Scale)
        return (code - kJitterToInsert1Slider1) % 5 < 2 ? 2.56f : 2.55f;
    return 1.0f;
}

void AddColorOffset(EnginePixel& color, float red, float green, float blue) {
    AddChannel(color.red, red);
    AddChannel(color.green, green);
    AddChannel(color.blue, blue);
}

void JitterMaker::Setup(const JitterSettings& settings, const JitterDestination* destinations,
                        long count, JitterOwner* owner, long jitterIndex, bool followPosition) {
    fSettings = settings;
    fDestinationCount = std::min(std::max(count, 0L), kMaxDestinations);
    for (long k = 0; k < fDestinationCount; ++k)
        fDestinations[k] = destinations[k];
    fOwner = owner;
    fIndex = jitterIndex;
    fFollowPosition = followPosition;
    if (settings.useNoise)
        fNoise.Setup(settings.seed, char(settings.noiseKind), settings.timing,
                     owner ? owner->GetTimeRatio() : 1.0f);
    fOscillator.InitializeSimple(settings.timing * kTwoPi, 0.0f, settings.waveform,
                                 settings.cycleWidth);
}

float JitterMaker::Evaluate(long frame, float seconds) {
    if (fSettings.enabled && fOwner)
        fOwner->GetJitterAtFrame(fIndex, frame, fSettings, fDestinations, fDestinationCount);
    const float raw = fSettings.useNoise ? fNoise.Value(frame - fSettings.frameOffset)
                                         : fOscillator.Value(seconds - fSettings.timeOffset);
    // Scale goes before offset: raw 0.5, master 2, scale 0.5 and offset 0.1 give 0.5 x 2 x 0.5 +
    // 0.1 = 0.6.
    float value = raw * fSettings.master;
    value = value * fScale;
    value = value + fOffset;
    fValue = value;
    return value;
}

// Effects accumulate: scale destinations multiply and add destinations sum. A value of 0 on a
// scale destination silences the target's own signal but leaves its offset.
void JitterMaker::ModulateJitters(JitterMaker* makers) const {
    for (long k = 0; k < fDestinationCount; ++k) {
        const float x = fValue * fDestinations[k].amount;
        switch (fDestinations[k].code) {
        case kJitterToJitter1Scale:
            makers[0].fScale *= x;
            break;
        case kJitterToJitter1Add:
            makers[0].fOffset += x;
            break;
        case kJitterToJitter2Scale:
            makers[1].fScale *= x;
            break;
        case kJitterToJitter2Add:
            makers[1].fOffset += x;
            break;
        default:
            break;
        }
    }
}

float JitterMaker::GetDestinationValue(unsigned char code) const {
    if (!fSettings.enabled || fValue == 0)
        return 0;
    float amount = 0;
    for (long k = 0; k < fDestinationCount; ++k)
        if (fDestinations[k].code == code)
            amount += fDestinations[k].amount;
    return fValue * amount;
}

// The range test also ensures first <= last, so count is at least 1 and the divisions are defined.
// For trails 0 to 3, fading up gives 0.25, 0.5, 0.75 and 1, and fading down the reverse.
float JitterMaker::GetTrailWeight(long n) const {
    const JitterSettings& s = fSettings;
    if (!s.enabled || n < s.firstTrail || n > s.lastTrail)
        return 0;
    const float first = float(s.firstTrail), last = float(s.lastTrail);
    const float count = last + 1 - first;
    switch (s.fadeMode) {
    case kJitterFadeConstant:
        return 1.0f;
    case kJitterFadeUp:
        return (float(n) + 1 - first) / count;
    case kJitterFadeDown:
        return (last + 1 - float(n)) / count;
    case kJitterFadeUpDown:
        // Trails 0 to 3 weigh 0.5, 0.83, 0.83 and 0.5. One or two trails have no middle to peak
        // at, so they get full weight.
        if (count > 2)
            return 1 - std::fabs((first + last) / 2 - float(n)) / (count / 2 + 1);
        return 1.0f;
    default:
        return 0;
    }
}

void JitterMaker::ApplyToGeometry(TrailGeometry& g, float w) const {
    auto v = [this](unsigned char code) { return GetDestinationValue(code); };
    Add(g.position.x, v(kJitterToPositionX), w);
    Add(g.position.y, v(kJitterToPositionY), w);
    Add(g.positionZ, v(kJitterToPositionZ), w);
    Add(g.pivot.x, v(kJitterToPivotX), w);
    Add(g.pivot.y, v(kJitterToPivotY), w);
    Add(g.pivotZ, v(kJitterToPivotZ), w);
    // The common and per-axis factors multiply: 0.1 on both and 0.2 on x, at weight 1, scale x by
    // 1.1 x 1.2 = 1.32.
    Scale(g.scaleX, v(kJitterToScale), w);
    Scale(g.scaleY, v(kJitterToScale), w);
    Scale(g.scaleX, v(kJitterToScaleX), w);
    Scale(g.scaleY, v(kJitterToScaleY), w);
    Add(g.rotation, v(kJitterToRotation), w);
    Add(g.tumble, v(kJitterToTumble), w);
    Add(g.spin, v(kJitterToSpin), w);
}

void JitterMaker::ApplyToOpacity(float& opacity, float w) const {
    Add(opacity, GetDestinationValue(kJitterToOpacity), w);
    opacity = std::max(0.0f, std::min(255.0f, opacity));
}

void JitterMaker::ApplyToInserts(TrailInsert* inserts, float w) const {
    for (int k = 0; k < 3; ++k) {
        // The bases are 17, 22 and 27, so the last insert ends at 31, just below the codes that
        // modulate jitters.
        const unsigned char b = UInt8(kJitterToInsert1Slider1 + 5 * k);
        TrailInsert& insert = inserts[k];
        Add(insert.amount, GetDestinationValue(b), w);
        Add(insert.parameter, GetDestinationValue(UInt8(b + 1)), w);
        AddToColor(insert.color, float(Wide(GetDestinationValue(UInt8(b + 2))) * w),
                   float(Wide(GetDestinationValue(UInt8(b + 3))) * w),
                   float(Wide(GetDestinationValue(UInt8(b + 4))) * w));
    }
}

ZKT_END_NAMESPACE
