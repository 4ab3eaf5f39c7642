/*
 * Checks that EngineChannelDepth reports the ZKT_BPC of this build.
 */
#include "foundation/EngineInfo.h"

#include <gtest/gtest.h>

TEST(EngineInfo, DepthMatchesTheBuild) {
    EXPECT_EQ(ZKT_BPC, zkt::EngineChannelDepth());
}
