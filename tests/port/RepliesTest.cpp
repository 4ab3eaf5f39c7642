/*
 * Checks queues of replies that are kept per channel name: a push appends a value with a text, and
 * a pop takes the oldest into a ZktReply. The queues belong to no object and outlive a test, so
 * the fixture empties every channel before and after each one.
 */
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Replies : public ::testing::Test {
protected:
    void SetUp() override { zkt_ClearReplies(nullptr); }
    void TearDown() override { zkt_ClearReplies(nullptr); }
};

TEST_F(Replies, ChannelsAreSeparateFirstInFirstOutQueues) {
    ASSERT_EQ(1, zkt_PushReply("a", 1, "first"));
    ASSERT_EQ(1, zkt_PushReply("b", 9, nullptr));
    ASSERT_EQ(1, zkt_PushReply("a", 2, nullptr));
    EXPECT_EQ(2u, zkt_PendingReplies("a"));

    ZktReply reply;
    ASSERT_EQ(1, zkt_PopReply("a", &reply));
    EXPECT_EQ(1, reply.value);
    EXPECT_STREQ("first", reply.text);
    ASSERT_EQ(1, zkt_PopReply("a", &reply));
    EXPECT_EQ(2, reply.value);
    // A reply pushed with a null text comes back with an empty one.
    EXPECT_STREQ("", reply.text);
    EXPECT_EQ(1u, zkt_PendingReplies("b"));
}

TEST_F(Replies, EmptyChannelAnswersCancel) {
    ZktReply reply;
    // The junk shows that a failed pop still overwrites both fields, so a caller that ignores the
    // 0 reads value 0 and no text.
    reply.value = 5;
    reply.text[0] = 'x';
    EXPECT_EQ(0, zkt_PopReply(ZKT_REPLY_POPUP_MENU, &reply));
    EXPECT_EQ(0, reply.value);
    EXPECT_STREQ("", reply.text);
}

TEST_F(Replies, RefusesWhatCannotBeDelivered) {
    // The limit counts the terminating zero, and a longer text is refused whole, not cut.
    const std::string fits(ZKT_REPLY_TEXT_MAX - 1, 'p');
    const std::string tooLong(ZKT_REPLY_TEXT_MAX, 'p');
    EXPECT_EQ(0, zkt_PushReply(nullptr, 1, nullptr));
    EXPECT_EQ(0, zkt_PushReply("a", 1, tooLong.c_str()));
    EXPECT_EQ(0u, zkt_PendingReplies("a"));
    ASSERT_EQ(1, zkt_PushReply("a", 1, fits.c_str()));
    ZktReply reply;
    ASSERT_EQ(1, zkt_PopReply("a", &reply));
    EXPECT_EQ(fits, reply.text);
}

TEST_F(Replies, ClearDropsOneChannelOrAll) {
    zkt_PushReply("a", 1, nullptr);
    zkt_PushReply("b", 1, nullptr);
    zkt_ClearReplies("a");
    EXPECT_EQ(0u, zkt_PendingReplies("a"));
    EXPECT_EQ(1u, zkt_PendingReplies("b"));
    zkt_ClearReplies(nullptr);
    EXPECT_EQ(0u, zkt_PendingReplies("b"));
}

} // namespace
