/*
 * Checks the limit on particle memory: where the byte budget comes from, whether count times size
 * fits in it, and how an account adds up charges against it. The tests change the budget through
 * an environment variable that ScopedEnvironment holds for one scope.
 */
#include "render/particles/ParticleMemoryBudget.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

TEST(ParticleMemoryBudget, MachineBudgetIsAtLeastOneGiB) {
    ScopedEnvironment unset("ZKT_PARTICLE_BYTES", nullptr);
    EXPECT_GE(ParticleByteBudget(), SInt64(1) << 30);
    // 1 MiB times 1024 is exactly 1 GiB, the least budget a machine may give.
    EXPECT_TRUE(ParticleBytesFit(1 << 20, 1024));
    EXPECT_FALSE(ParticleBytesFit(SInt64(1) << 62, 1 << 20)) << "beyond 64 bits";
}

TEST(ParticleMemoryBudget, TheEnvironmentSetsIt) {
    ScopedEnvironment set("ZKT_PARTICLE_BYTES", "1000");
    EXPECT_EQ(1000, ParticleByteBudget());
    // A product equal to the budget fits. Negative factors and products beyond 64 bits are
    // refused.
    const struct {
        SInt64 count, size;
        bool fits;
    } cases[] = {{10, 100, true}, {11, 100, false}, {0, 100, true},       {1000, 1, true},
                 {-1, 4, false},  {4, -1, false},   {INT64_MAX, 2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.fits, ParticleBytesFit(c.count, c.size)) << c.count << " x " << c.size;
}

TEST(ParticleMemoryBudget, UnusableSettingsFallBackToTheMachine) {
    for (const char* text : {"", "0", "-5", "12abc", "lots"}) {
        ScopedEnvironment set("ZKT_PARTICLE_BYTES", text);
        EXPECT_GE(ParticleByteBudget(), SInt64(1) << 30) << text;
    }
}

// The account keeps a running total: a charge that would pass the budget
// leaves the total as it was, and later smaller charges still fit.
TEST(ParticleMemoryBudget, AccountChargesARunningTotal) {
    ScopedEnvironment set("ZKT_PARTICLE_BYTES", "1000");
    ParticleByteAccount account;
    EXPECT_TRUE(account.Charge(60, 10));
    EXPECT_FALSE(account.Charge(41, 10));
    EXPECT_EQ(600, account.Total());
    EXPECT_TRUE(account.Charge(40, 10));
    EXPECT_FALSE(account.Charge(1, 1));
    // Refused although the product is 0: a negative count is invalid in itself.
    EXPECT_FALSE(account.Charge(-1, 0));
    EXPECT_FALSE(account.Charge(INT64_MAX, 2));
    EXPECT_EQ(1000, account.Total());
}

} // namespace
