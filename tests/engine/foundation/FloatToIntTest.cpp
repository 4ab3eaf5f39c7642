#include "foundation/FloatToInt.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

TEST(PercentToFixed256, TruncatesPercentTimesTwoPointFiveSixFive) {
    const struct {
        float percent;
        SInt32 weight;
    } cases[] = {
        {0.0f, 0},     {100.0f, 256},   {50.0f, 128},   {-100.0f, -256}, {-50.0f, -128},
        {1.0f, 2},     {99.8f, 255},    {99.81f, 256},  {200.0f, 513},   {0.38f, 0},
        {0.39f, 1},    {-0.39f, -1},    {150.0f, 384},  {12.5f, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.weight, PercentToFixed256(c.percent)) << c.percent;
}

} // namespace
