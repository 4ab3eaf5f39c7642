// Linear congruential streams (state = state * multiplier + increment, mod
// 2^32) jumped ahead: k steps make one affine map of the same form, found by
// squaring in O(log k). A band of a stream drawn pixel by pixel in order can
// so start at its own place and draw the very values the walk from the seed
// draws there.
#pragma once

#include "ZktConfig.h"

#include <cstdint>

ZKT_BEGIN_NAMESPACE

struct CongruentialStep {
    uint32_t multiplier;
    uint32_t increment;
};

// The C runtime's rand, whose result is bits 16..30 of the new state.
constexpr CongruentialStep kCRandStep = {1103515245u, 12345u};

// first, then second.
constexpr CongruentialStep Then(CongruentialStep first, CongruentialStep second) {
    return {second.multiplier * first.multiplier,
            second.multiplier * first.increment + second.increment};
}

// The map of count steps (count 0: the identity).
constexpr CongruentialStep Steps(CongruentialStep step, uint64_t count) {
    CongruentialStep total = {1u, 0u};
    for (; count != 0; count >>= 1) {
        if (count & 1u)
            total = Then(total, step);
        step = Then(step, step);
    }
    return total;
}

// The state count steps after state.
constexpr uint32_t JumpAhead(uint32_t state, uint64_t count, CongruentialStep step = kCRandStep) {
    const CongruentialStep map = Steps(step, count);
    return state * map.multiplier + map.increment;
}

// The C runtime's rand on a state of the caller's own: the same values as
// zkt_rand from the same state, without the thread's generator.
class CRandStream {
public:
    explicit CRandStream(uint32_t state) : fState(state) {}
    // 0 .. 32767.
    int Next() {
        fState = fState * kCRandStep.multiplier + kCRandStep.increment;
        return int((fState >> 16) & 0x7FFF);
    }
    void Skip(uint64_t count) { fState = JumpAhead(fState, count); }
    uint32_t State() const { return fState; }

private:
    uint32_t fState;
};

ZKT_END_NAMESPACE
