/*
 * Exercises a queue of messages, each a code with a job pointer, that hands out the newest first.
 * Get waits until a message is there, while TryTake answers at once and takes only a newest
 * message whose code matches. The jobs serve only as addresses to compare.
 */
#include "jobs/MessageQueue.h"

#include "jobs/Job.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zkt;

namespace {

class NoJob : public Job {
public:
    void Process() override {}
};

TEST(MessageQueue, NewestMessageIsTakenFirst) {
    NoJob a, b;
    MessageQueue queue;
    ASSERT_EQ(0, queue.Post(1, &a));
    ASSERT_EQ(0, queue.Post(2, &b));
    ASSERT_EQ(0, queue.Post(3, nullptr));

    const struct {
        SInt32 code;
        Job* job;
    } expected[] = {{3, nullptr}, {2, &b}, {1, &a}};
    for (const auto& e : expected) {
        SInt32 code = 0;
        // Starting at &a shows that Get overwrites the old pointer even when the message's job is
        // null.
        Job* job = &a;
        EXPECT_EQ(0, queue.Get(&code, &job));
        EXPECT_EQ(e.code, code);
        EXPECT_EQ(e.job, job);
    }
    // Untaken messages are freed with the queue (the leak checker sees it).
    queue.Post(4, nullptr);
    queue.Post(5, nullptr);
    // Both outputs may be null.
    EXPECT_EQ(0, queue.Get(nullptr, nullptr));
}

TEST(MessageQueue, TakeBlocksUntilAMessageIsPosted) {
    MessageQueue queue;
    SInt32 code = 0;
    // Whether Get or Post comes first, the reader ends up with 7, so no sleep is needed.
    std::thread reader([&] { queue.Get(&code, nullptr); });
    queue.Post(7, nullptr);
    reader.join();
    EXPECT_EQ(7, code);
}

TEST(MessageQueue, TryTakeTakesOnlyANewestMessageOfItsCode) {
    NoJob a, b;
    MessageQueue queue;
    Job* job = nullptr;
    EXPECT_FALSE(queue.TryTake(2, &job)); // empty: no wait
    queue.Post(2, &a);
    queue.Post(3, &b);
    // The newest has another code: nothing is taken, not even the older 2.
    EXPECT_FALSE(queue.TryTake(2, &job));
    EXPECT_EQ(nullptr, job);
    SInt32 code = 0;
    queue.Get(&code, &job);
    EXPECT_EQ(3, code);
    EXPECT_TRUE(queue.TryTake(2, &job));
    EXPECT_EQ(&a, job);
    EXPECT_FALSE(queue.TryTake(2, &job));
}

} // namespace
