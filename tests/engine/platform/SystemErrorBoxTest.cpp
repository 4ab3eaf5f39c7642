/*
 * Checks the alert that reports a system error code: the system's message, the file name and the
 * line number, each on its own line. AlertCapture collects the alerts so that their text can be
 * compared. Code 0 means no error and posts nothing.
 */
#include "platform/SystemErrorBox.h"

#include "AlertCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace zkt;

namespace {

TEST(SystemErrorBox, NothingForCodeZero) {
    AlertCapture capture;
    PostAPIErrorMessage(0, "XSyncObj", 69);
    EXPECT_TRUE(capture.alerts().empty());
}

TEST(SystemErrorBox, MessageFileAndLineOnThreeLines) {
    AlertCapture capture;
    PostAPIErrorMessage(5, "XSyncObj", 69);
    ASSERT_EQ(1u, capture.alerts().size());
    EXPECT_EQ("VKF API Error", capture.alerts()[0].caption);
    EXPECT_EQ("Access is denied.\nXSyncObj\n69", capture.alerts()[0].text);
    EXPECT_EQ(unsigned(kZktAlertIconInformation), capture.alerts()[0].flags);
}

TEST(SystemErrorBox, LongNamesAndLinesAreNotCut) {
    AlertCapture capture;
    std::string file(300, 'f');
    // A 300-character name and the smallest int, the longest line number, rule out a fixed-size
    // text buffer.
    PostAPIErrorMessage(8, file.c_str(), -2147483647 - 1);
    ASSERT_EQ(1u, capture.alerts().size());
    EXPECT_EQ("Not enough memory resources are available to process this command.\n" + file +
                  "\n-2147483648",
              capture.alerts()[0].text);
}

TEST(SystemErrorBox, DebuggerWithoutDebuggerReturns) {
    // There is no result to compare; the test passes if both calls return.
    Debugger();
    TRACE("HandleStruct (%d) allocation failure (%d)\n", 1, -108);
    SUCCEED();
}

} // namespace
