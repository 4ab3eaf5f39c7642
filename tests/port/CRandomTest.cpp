#include "zktport/CRandom.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(CRandom, SequenceFromSeedOneAndPerThreadState) {
    // The first values of the runtime's sequence from state 1.
    zkt_srand(1);
    EXPECT_EQ(16838, zkt_rand());
    EXPECT_EQ(5758, zkt_rand());
    EXPECT_EQ(10113, zkt_rand());
    int other = -1;
    std::thread t([&other] { other = zkt_rand(); });
    t.join();
    EXPECT_EQ(16838, other);
    EXPECT_EQ(17515, zkt_rand());
}

} // namespace
