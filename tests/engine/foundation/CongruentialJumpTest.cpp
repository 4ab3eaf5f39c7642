#include "foundation/CongruentialJump.h"

#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace zkt;

namespace {

uint32_t Walk(uint32_t state, uint64_t count, CongruentialStep step) {
    for (uint64_t i = 0; i < count; ++i)
        state = state * step.multiplier + step.increment;
    return state;
}

TEST(CongruentialJump, LandsWhereTheWalkDoes) {
    // The runtime's constants and another full-period pair; counts around
    // the powers of two where the squaring changes shape.
    const CongruentialStep steps[] = {kCRandStep, {69069u, 1u}};
    const uint32_t seeds[] = {0u, 1u, 12345u, 0xFFFFFFFFu};
    const uint64_t counts[] = {0, 1, 2, 3, 7, 8, 9, 255, 256, 1000, 1920 * 1080 + 17};
    for (const CongruentialStep& step : steps)
        for (uint32_t seed : seeds)
            for (uint64_t count : counts)
                EXPECT_EQ(Walk(seed, count, step), JumpAhead(seed, count, step))
                    << "seed " << seed << ", " << count << " steps";
}

TEST(CongruentialJump, FullPeriodComesBack) {
    // The runtime's generator has period 2^32: any state returns after it,
    // and not after half of it.
    for (uint32_t seed : {0u, 7u, 0x80000000u}) {
        EXPECT_EQ(seed, JumpAhead(seed, uint64_t(1) << 32));
        EXPECT_NE(seed, JumpAhead(seed, uint64_t(1) << 31));
    }
}

TEST(CongruentialJump, StreamDrawsTheRuntimeValues) {
    // From seed 1 the runtime's rand gives 16838, 5758, 10113, 17515.
    CRandStream fromOne(1);
    fromOne.Skip(2);
    EXPECT_EQ(10113, fromOne.Next());
    EXPECT_EQ(17515, fromOne.Next());

    // A stream skipped to any place draws what the thread's generator draws
    // there.
    zkt_srand(4242u);
    for (int i = 0; i < 5000; ++i)
        zkt_rand();
    CRandStream skipped(4242u);
    skipped.Skip(5000);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(zkt_rand(), skipped.Next()) << "draw " << 5000 + i;
}

} // namespace
