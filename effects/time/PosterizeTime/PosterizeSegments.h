// The time arithmetic of the posterize time: the walk along the segments of
// the animated separation up to the current frame, the held and the other
// frame of the segment reached, and the time mix around a change of frame.
#pragma once

#include "ZktConfig.h"
#include "foundation/FloatToInt.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

ZKT_BEGIN_NAMESPACE

namespace PosterizeTimeFilterNS {

enum : UInt8 { kMixOriginal = 0, kMixDissolve = 1, kMixTransparency = 2, kMixOff = 3 };

// The boundary after time: the separation (at least 0.1, also for a value
// that is not a number) in the layer's frames. A ratio that is not
// positive would never move on, so it counts as 1.
inline float NextSegmentTime(float time, float separation, float ratio) {
    if (!(ratio > 0.0f))
        ratio = 1.0f;
    const float step = separation >= 0.1f ? separation : 0.1f;
    return time + step * ratio;
}

struct Segment {
    float previous = 0.0f;
    float next = 0.0f;
};

// From 0 up to the first boundary not before now; next(time) gives the
// boundary after time. A step too small to move the position any more ends
// the walk at the boundary it reached.
template <class Next> Segment WalkSegments(long now, Next next) {
    Segment s;
    if (now <= 0)
        return s;
    do {
        s.previous = s.next;
        const float after = next(s.next);
        if (!(after > s.next)) {
            s.previous = s.next;
            break;
        }
        s.next = after;
    } while (s.next < float(now));
    return s;
}

struct HeldFrames {
    long held = 0;
    long other = 0;
};

// The nearer boundary is held, the earlier one on a tie.
inline HeldFrames HeldAt(Segment s, long now) {
    const float n = float(now);
    const bool later = n - s.previous > s.next - n;
    HeldFrames h;
    h.held = RoundFloatToLong(later ? s.next : s.previous);
    h.other = RoundFloatToLong(later ? s.previous : s.next);
    return h;
}

struct TimeMix {
    float mix = 0.0f;     // with the source, percent
    float alpha = 100.0f; // percent
    float factor = 0.0f;  // toward the other frame or the source, 0 to 1
};

// Outside the hold zone around the held frame (width percent of the
// segment, half each side) the frame mixes away by the falloff.
inline TimeMix TimeMixAt(UInt8 mode, float width, float falloff, float mixWithOriginal,
                         HeldFrames frames, long now) {
    TimeMix m;
    m.mix = mixWithOriginal;
    const float w = mode == kMixOff ? 0.0f : width / 200.0f;
    const float span = float(std::labs(frames.held - frames.other));
    const float dist = float(std::labs(frames.held - now));
    const float hold = span * w;
    if (!(hold < dist))
        return m;
    if (mode == kMixDissolve) {
        const float q = (dist - hold) / ((1.0f - w) * span - hold);
        m.factor = std::isnan(q) ? 1.0f : std::clamp(q, 0.0f, 1.0f);
    } else if (falloff == 0.0f) {
        m.factor = 1.0f;
    } else {
        const float q = (dist - hold) * 100.0f / (falloff * span);
        m.factor = std::isnan(q) ? 1.0f : std::min(1.0f, q);
    }
    if (mode == kMixOriginal)
        m.mix = m.mix + m.factor * (100.0f - m.mix);
    else
        m.alpha = (1.0f - m.factor) * 100.0f;
    return m;
}

} // namespace PosterizeTimeFilterNS

ZKT_END_NAMESPACE
