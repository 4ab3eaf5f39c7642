// Stretch amounts to axis scales, through the host's pixel aspect.
#include "jobs/StretchScales.h"

#include "TestHost.h"

#include <gtest/gtest.h>

using namespace zkt;

TEST(StretchScales, StretchWidensOrHeightensAndAspectNarrows) {
    // Each 10 of stretch adds 1 to a scale, x for positive amounts and y for negative ones, and
    // aspect 2 halves x. So 10 at 960 gives x = 2 / 2 = 1, and -5 gives y = 1 + 5 / 10 = 1.5.
    struct Case {
        float stretch, aspectY; // 480 of 640: square pixels; 960: aspect 2
        float x, y;
    } cases[] = {
        {0, 480, 1, 1},    {10, 480, 2, 1}, {-10, 480, 1, 2},
        {0, 960, 0.5f, 1}, {10, 960, 1, 1}, {-5, 960, 0.5f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stretch << " " << c.aspectY);
        TestHost host;
        host.fAspectY = c.aspectY;
        float x = 0, y = 0;
        ConvertStretch(c.stretch, x, y, &host);
        EXPECT_FLOAT_EQ(c.x, x);
        EXPECT_FLOAT_EQ(c.y, y);
    }
}

TEST(StretchScales, NoHostMeansSquarePixels) {
    float x = 0, y = 0;
    // With no aspect to divide by, x stays 1 + 5 / 10 = 1.5.
    ConvertStretch(5, x, y, nullptr);
    EXPECT_FLOAT_EQ(1.5f, x);
    EXPECT_FLOAT_EQ(1.0f, y);
}
