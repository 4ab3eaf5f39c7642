// Alerts from the test program's own string lists 420 and 424.
#include "platform/AlertBox.h"

#include "platform/ResourceImp.h"

#include "AlertCapture.h"

#include "zktport/Modules.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

const uint32_t kStopBox = kZktAlertBeep | kZktAlertIconStop;

TEST(AlertBox, EmptyTextsGetTheDefaults) {
    AlertCapture capture;
    EXPECT_EQ(IDOK, ShowAlertBox("", ""));
    EXPECT_EQ(IDOK, ShowAlertBox(nullptr, nullptr));
    EXPECT_EQ(IDOK, ShowAlertBox("Caption", "Text"));
    ASSERT_EQ(3u, capture.alerts().size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("Vornak Strata Ravarara Error", capture.alerts()[i].caption);
        EXPECT_EQ("No resource string for this error", capture.alerts()[i].text);
        EXPECT_EQ(kStopBox, capture.alerts()[i].flags);
    }
    EXPECT_EQ("Caption", capture.alerts()[2].caption);
    EXPECT_EQ("Text", capture.alerts()[2].text);
}

TEST(AlertBox, TextsComeFromTheResourceInstance) {
    SetResourceInstance(nullptr);
    AlertCapture capture;
    PostErrorAlert(1);
    PostErrorAlert(2); // an empty entry
    PostErrorAlert(9); // beyond the list
    PostStringAlert("Plain text");
    // The same box for a failure the operation went on without.
    PostFallbackAlert("Went on");
    ASSERT_EQ(5u, capture.alerts().size());
    const char* texts[] = {"Out of memory.", "No resource string for this error",
                           "No resource string for this error", "Plain text", "Went on"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i], capture.alerts()[i].text);
        EXPECT_EQ("Vornak Strata Ravarara", capture.alerts()[i].caption);
        EXPECT_EQ(i < 4 ? kStopBox : kStopBox | kZktAlertFallback, capture.alerts()[i].flags);
    }

    // A plug-in without the lists gets both defaults.
    SetResourceInstance(zkt_module_from_address(reinterpret_cast<void*>(&PostErrorAlert)));
    PostErrorAlert(1);
    ASSERT_EQ(6u, capture.alerts().size());
    EXPECT_EQ("Vornak Strata Ravarara Error", capture.alerts()[5].caption);
    EXPECT_EQ("No resource string for this error", capture.alerts()[5].text);
    SetResourceInstance(nullptr);
}

// An effect's message to its host as a box: the entry of the number, or the
// words given where the number names none (a status such as -108).
TEST(AlertBox, AHostMessageKeepsItsWordsWhereTheNumberNamesNoEntry) {
    SetResourceInstance(nullptr);
    AlertCapture capture;
    PostHostMessageAlert(1, "not shown");
    PostHostMessageAlert(2, "an empty entry");
    PostHostMessageAlert(-108, "a status");
    PostHostMessageAlert(9, nullptr);
    const char* texts[] = {"Out of memory.", "an empty entry", "a status",
                           "No resource string for this error"};
    ASSERT_EQ(4u, capture.alerts().size());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i], capture.alerts()[i].text);
        EXPECT_EQ(kStopBox | kZktAlertHostMessage, capture.alerts()[i].flags);
    }
}

// A message that is only a warning shows the warning icon in place of the
// stop icon, with the same words, so that a host does not take it for a
// failure's reason.
TEST(AlertBox, AHostWarningHasTheWarningIcon) {
    SetResourceInstance(nullptr);
    AlertCapture capture;
    PostHostWarningAlert(32, "a warning");
    PostHostWarningAlert(0, "a status of 0");
    PostHostWarningAlert(1, "not shown");
    const char* texts[] = {"a warning", "a status of 0", "Out of memory."};
    ASSERT_EQ(3u, capture.alerts().size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(texts[i], capture.alerts()[i].text);
        EXPECT_EQ("Vornak Strata Ravarara", capture.alerts()[i].caption);
        EXPECT_EQ(kZktAlertBeep | kZktAlertIconWarning | kZktAlertHostMessage,
                  capture.alerts()[i].flags);
    }
}

TEST(AlertBox, DebugStringsDoNotStopTheProcess) {
    AlertCapture capture;
    const unsigned char message[] = "\x05hello";
    Win32DebugStr(message); // no debugger attached: nothing happens
    EXPECT_TRUE(capture.alerts().empty());
}

} // namespace
