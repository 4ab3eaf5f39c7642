/*
 * Checks the port layer's alerts, its last-error value and its message boxes. Alerts are observed
 * either on stderr, where the default sink writes, or through an AlertCapture, which takes them
 * over for as long as it lives. Message boxes take their answers from a queue of scripted replies,
 * so that queue is cleared around each case.
 */
#include "zktport/Alerts.h"
#include "zktport/LastError.h"
#include "zktport/Replies.h"
#include "zktport/Windows.h"

#include "../support/AlertCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

TEST(Alerts, DefaultSinkWritesToStderr) {
    testing::internal::CaptureStderr();
    zkt_alert("Caption", "Some text", kZktAlertIconStop);
    // Null caption and text count as empty, which leaves just the separator, ": ", on the line.
    zkt_alert(nullptr, nullptr, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("Caption: Some text\n: \n", err);
}

TEST(Alerts, CaptureSinkSeesCaptionTextAndFlagsThenRestores) {
    {
        // The inner scope ends the capture, so the alert after it must reach stderr again.
        AlertCapture capture;
        zkt_alert("A", "first", kZktAlertBeep | kZktAlertIconStop);
        zkt_alert("B", nullptr, kZktAlertIconInformation);
        ASSERT_EQ(2u, capture.alerts().size());
        EXPECT_EQ("A", capture.alerts()[0].caption);
        EXPECT_EQ("first", capture.alerts()[0].text);
        EXPECT_EQ(unsigned(kZktAlertBeep | kZktAlertIconStop), capture.alerts()[0].flags);
        EXPECT_EQ("", capture.alerts()[1].text);
    }
    testing::internal::CaptureStderr();
    zkt_alert("back", "to stderr", 0);
    EXPECT_EQ("back: to stderr\n", testing::internal::GetCapturedStderr());
}

TEST(LastError, IsKeptPerThread) {
    SetLastError(87);
    // Starts at 1 so that the 0 expected below can only come from the new thread's own fresh
    // value.
    uint32_t other = 1;
    std::thread t([&] {
        other = GetLastError();
        SetLastError(5);
    });
    t.join();
    EXPECT_EQ(0u, other);
    EXPECT_EQ(87u, GetLastError());
    // Leaves this thread's value at 0 for the tests that follow.
    SetLastError(0);
}

TEST(LastError, SystemTexts) {
    char buf[128];
    zkt_format_system_message(5, buf, sizeof buf);
    EXPECT_STREQ("Access is denied.", buf);
    size_t n = zkt_format_system_message(123456, buf, sizeof buf);
    EXPECT_STREQ("Unknown error 123456.", buf);
    EXPECT_EQ(std::strlen(buf), n);
    // A short buffer is cut but terminated; the answer is the full length.
    char small[6];
    // Six bytes hold "Acces" and the terminator, yet the answer is 17, the length of the whole
    // text.
    EXPECT_EQ(std::strlen("Access is denied."), zkt_format_system_message(5, small, sizeof small));
    EXPECT_STREQ("Acces", small);
}

TEST(MessageBoxes, ShowTheirIconAndAnswerFromTheScript) {
    // The first case shows a reply the box has no button for: IDNO to an OK box still answers
    // IDOK.
    struct Case {
        UINT type;
        int reply; // 0: none queued
        int answer;
        uint32_t flags;
    } cases[] = {
        {MB_OK | MB_ICONHAND, IDNO, IDOK, kZktAlertIconStop},
        {MB_YESNO | MB_ICONEXCLAMATION, IDYES, IDYES, kZktAlertIconWarning},
        {MB_YESNO | MB_ICONEXCLAMATION, IDNO, IDNO, kZktAlertIconWarning},
        // A Yes/No box cannot be cancelled: no answer, or one it lacks, is No.
        {MB_YESNO | MB_SYSTEMMODAL, 0, IDNO, 0},
        {MB_YESNO, IDCANCEL, IDNO, 0},
        {MB_OKCANCEL | MB_ICONASTERISK, 0, IDCANCEL, kZktAlertIconInformation},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL, IDCANCEL, kZktAlertIconQuestion},
    };
    for (const Case& c : cases) {
        // Drops any reply the previous case left unused, which would otherwise answer this one.
        zkt_ClearReplies(nullptr);
        if (c.reply)
            zkt_PushReply(ZKT_REPLY_MESSAGE_BOX, c.reply, nullptr);
        AlertCapture capture;
        EXPECT_EQ(c.answer, MessageBoxA(GetForegroundWindow(), "text", "VornakFX Warning", c.type))
            << c.type;
        // Stops the test here if the count is wrong, since the lines below index the first alert.
        ASSERT_EQ(1u, capture.alerts().size());
        EXPECT_EQ("VornakFX Warning", capture.alerts()[0].caption);
        EXPECT_EQ("text", capture.alerts()[0].text);
        EXPECT_EQ(c.flags, capture.alerts()[0].flags) << c.type;
    }
    zkt_ClearReplies(nullptr);
}

} // namespace
