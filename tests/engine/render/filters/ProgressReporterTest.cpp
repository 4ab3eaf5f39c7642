/*
 * Checks that a reporter built on a null pointer takes a hundred steps, new limits and a zero
 * total without throwing.
 */
#include "ProgressReporter.h"

#include <gtest/gtest.h>

using namespace zkt;

TEST(ProgressReporter, WithoutAShellNeverReportsNorThrows) {
    ProgressReporter reporter(nullptr, 0.0f, 0.0f, 10);
    for (int i = 0; i < 100; ++i)
        EXPECT_NO_THROW(reporter.progress(i, 100, 0.0f, 1.0f));
    reporter.setLimits(0.5f, 1.0f);
    EXPECT_NO_THROW(reporter.progress(0, 0, 0.0f, 1.0f));
}
