/*
 * Checks that ZKT_CPUS pins the processor count and that the machine's own count is answered
 * without a usable pin, the fixture undoing each test's changes to the variable.
 */
#include "zktport/Processors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// Restores ZKT_CPUS as the test found it.
class ProcessorCount : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("ZKT_CPUS");
        fHadValue = old != nullptr;
        // Copied, because a later setenv may invalidate the pointer getenv gave.
        if (fHadValue)
            fOld = old;
    }
    void TearDown() override {
        if (fHadValue)
            setenv("ZKT_CPUS", fOld.c_str(), 1);
        else
            unsetenv("ZKT_CPUS");
    }

    static int32_t Machine() {
        unsigned n = std::thread::hardware_concurrency();
        // hardware_concurrency may answer 0 for unknown, which counts as one processor here.
        return n == 0 ? 1 : static_cast<int32_t>(n);
    }

private:
    // Tells an unset variable from an empty one, which fOld alone cannot.
    bool fHadValue = false;
    std::string fOld;
};

TEST_F(ProcessorCount, WithoutPinTheMachineAnswers) {
    unsetenv("ZKT_CPUS");
    EXPECT_EQ(Machine(), zkt_count_processors());
}

TEST_F(ProcessorCount, PinnedValuesAndRejectedOnes) {
    struct Case {
        const char* value;
        int32_t expected; // 0: the machine's count
    };
    // Pins above 1024 are cut to it, even one too large for 64 bits; text that is not wholly a
    // positive integer is ignored.
    const Case cases[] = {
        {"1", 1},
        {"2", 2},
        {"8", 8},
        {"64", 64},
        {"1024", 1024},
        {"1025", 1024},
        {"99999999999999999999", 1024},
        {"0", 0},
        {"-3", 0},
        {"", 0},
        {"four", 0},
        {"4x", 0},
        {"2.5", 0},
    };
    for (const Case& c : cases) {
        setenv("ZKT_CPUS", c.value, 1);
        int32_t expected = c.expected == 0 ? Machine() : c.expected;
        EXPECT_EQ(expected, zkt_count_processors()) << "ZKT_CPUS=\"" << c.value << "\"";
    }
}

} // namespace
