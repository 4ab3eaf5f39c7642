// The frame and field arithmetic of the Deinterlace render: which source
// frames and which of their fields feed the two fields of an output frame.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace DeinterlaceNS {

enum : SInt32 {
    kViewMotionMask = 0,
    kOnlyDeinterlace = 1,
    kSimulatePulldown = 2,
    kReversePulldown = 3,
};

// One pair per cadence row: the value for output field 0, then field 1.
constexpr SInt32 gPulldownFrameOffsets[5][2] = {{0, 0}, {0, 0}, {-1, 0}, {-1, 0}, {-1, -1}};
constexpr SInt32 gPulldownFieldPicks[5][2] = {{0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 1}};
constexpr SInt32 gReverseFieldPicks[4][2] = {{0, 0}, {0, 0}, {1, 1}, {1, 1}};

struct FieldTiming {
    bool fields = false;   // the host renders fields
    SInt32 frame = 0;      // f, the output frame
    SInt32 parity = 0;     // q, the field of the frame rendered
    SInt32 inputOrder = 0; // 1: lower field first
    SInt32 outputOrder = 0;
};

// time and step in host units (a step of 0 counts as 1); field the host's
// field value (0 whole frames, 1 upper, 2 lower).
inline FieldTiming TimingFor(SInt32 time, SInt32 step, SInt32 field, bool inputLower,
                             bool outputLower, SInt32 operation) {
    FieldTiming t;
    t.fields = field != 0;
    // In 64 bits, cut to the range: the earliest time over a step of -1.
    const SInt32 n =
        SInt32(std::clamp<int64_t>(int64_t(time) / (step == 0 ? 1 : step), INT32_MIN, INT32_MAX));
    t.frame = t.fields ? n / 2 : n;
    t.parity = n & 1;
    t.inputOrder = inputLower ? 1 : 0;
    if (t.fields)
        t.inputOrder = ((n % 2 == 0) == (field == 2)) ? 1 : 0;
    t.outputOrder = operation == kSimulatePulldown ? (outputLower ? 1 : 0) : t.inputOrder;
    return t;
}

struct Cadence {
    SInt32 offset[2] = {0, 0}; // o0, o1
    SInt32 pick[2] = {0, 0};   // c0, c1
    SInt32 shift = 0;          // h
    SInt32 Frames() const { return offset[0] != offset[1] ? 2 : 1; }
    // The source frame of output field i, never before frame 0 (nor past
    // the last frame a host time holds).
    SInt32 SourceFrame(SInt32 frame, int i) const {
        return SInt32(std::clamp<int64_t>(int64_t(frame) + shift + offset[i], 0, INT32_MAX));
    }
};

inline SInt32 Modulo(int64_t a, SInt32 m) {
    const SInt32 r = SInt32(a % m);
    return r < 0 ? r + m : r;
}

inline Cadence CadenceFor(SInt32 operation, SInt32 frame, SInt32 pulldown) {
    Cadence c;
    if (operation == kSimulatePulldown) {
        const SInt32 phase = pulldown < 0 || pulldown > 4 ? 0 : pulldown;
        const SInt32 k = Modulo(int64_t(frame) + phase, 5);
        for (int i = 0; i < 2; ++i) {
            c.offset[i] = gPulldownFrameOffsets[k][i];
            c.pick[i] = gPulldownFieldPicks[k][i];
        }
        c.shift = -gPulldownFrameOffsets[phase][0];
    } else if (operation == kReversePulldown) {
        const SInt32 k = Modulo(frame, 4);
        for (int i = 0; i < 2; ++i)
            c.pick[i] = gReverseFieldPicks[k][i];
    }
    return c;
}

// Field i's rows keep the picked source field unchanged when it lies on
// the rows field i is written to.
inline bool CopiesField(const Cadence& c, int i, SInt32 inputOrder, SInt32 outputOrder) {
    return (c.pick[i] == i) == (inputOrder == outputOrder);
}

} // namespace DeinterlaceNS

ZKT_END_NAMESPACE
