/*
 * Checks the state a Host keeps: time and total, aspect and field modes, the destination
 * rectangle, the memory alert status and the worker queue. TestHost supplies the answers of a
 * concrete host through public fields and starts with a total of 30. The queue is made on request
 * when the processor count and the host permit it, can be hidden and shown again, and ends with
 * the host. Tests of the queue therefore pin the processor count before they first ask for it.
 */
#include "jobs/Host.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "WorkerProbe.h"
#include "jobs/BankQueue.h"
#include "jobs/LensFlareTestParms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zkt;

namespace {

TEST(Host, TotalChangesOnlyWhereTheHostAllowsIt) {
    TestHost fixed;
    // A refused change returns false and leaves the total alone, whether the value asked for is 0
    // or a real length.
    EXPECT_FALSE(fixed.SetTotal(0));
    EXPECT_FALSE(fixed.SetTotal(60));
    EXPECT_EQ(30, fixed.GetTotal());

    TestHost changeable;
    changeable.fCanChangeDuration = true;
    EXPECT_TRUE(changeable.SetTotal(60));
    EXPECT_EQ(60, changeable.GetTotal());
    // Zero does not mean an empty length: it brings back the 30 the host started with.
    EXPECT_TRUE(changeable.SetTotal(0));
    EXPECT_EQ(30, changeable.GetTotal());

    // InitTotal does not ask for permission: this host refused SetTotal yet takes the 12. Zero
    // again gives 30.
    fixed.InitTotal(0);
    EXPECT_EQ(30, fixed.GetTotal());
    fixed.InitTotal(12);
    EXPECT_EQ(12, fixed.GetTotal());
}

TEST(Host, PartsAndFractions) {
    TestHost host;
    // InitPart holds the part within 0 and the total, so -5 becomes 0 and 40 becomes 30, which is
    // time 1.
    host.InitPart(-5);
    EXPECT_EQ(0.0f, host.GetTime());
    host.InitPart(40);
    EXPECT_EQ(1.0f, host.GetTime());
    host.InitPart(12);
    EXPECT_EQ(12.0f / 30.0f, host.GetTime());
    host.SetPart(45, false); // not clamped
    EXPECT_EQ(1.5f, host.GetTime());

    // total x time in single precision, rounded half away from zero.
    const struct {
        float time;
        SInt32 part;
    } cases[] = {{0.5f, 15}, {0.51f, 15},   {0.52f, 16},   {0.0f, 0},
                 {1.0f, 30}, {-0.51f, -15}, {-0.52f, -16}, {2.0f, 60}};
    // For a total of 30, 0.51 gives 15.3 and part 15, while 0.52 gives 15.6 and part 16. Negative
    // times mirror this, and 2.0 gives 60, since times are not held to the total either.
    for (const auto& c : cases) {
        host.SetTime(c.time);
        EXPECT_EQ(c.part, host.GetPart()) << c.time;
        EXPECT_EQ(c.part, host.ConvertToCount(c.time)) << c.time;
    }
    EXPECT_EQ(7.0f / 30.0f, host.ConvertToFraction(7));
}

TEST(Host, PixelAspectIsSquareForFourByThreeExtents) {
    // The aspect is height over width, divided by 3/4: 480 / 640 is 0.75 and gives 1, 576 / 720 is
    // 0.8 and gives about 1.067.
    const struct {
        float x, y, expected;
    } cases[] = {
        {640.0f, 480.0f, 1.0f},
        {720.0f, 480.0f, (480.0f / 720.0f) / 0.75f}, // about 0.8889
        {720.0f, 576.0f, (576.0f / 720.0f) / 0.75f},
    };
    for (const auto& c : cases) {
        TestHost host;
        host.fAspectX = c.x;
        host.fAspectY = c.y;
        // Rounding may differ in the last bits with the order of the divisions, hence the tolerant
        // comparison here.
        EXPECT_FLOAT_EQ(c.expected, host.GetPixelAspect()) << c.x << " x " << c.y;
        EXPECT_FLOAT_EQ(c.y / c.x, host.GetAspectRatio());
    }
    TestHost square;
    EXPECT_EQ(1.0f, square.GetPixelAspect()); // exactly
}

TEST(Host, FieldModesAndFieldsAsFrames) {
    // The second flag matters only together with the first: field 2 without field rendering still
    // gives whole frames.
    const struct {
        bool fields, field2;
        FieldRenderMode mode;
    } cases[] = {{false, false, kFieldRenderFrames},
                 {false, true, kFieldRenderFrames},
                 {true, false, kFieldRenderField1},
                 {true, true, kFieldRenderField2}};
    for (const auto& c : cases) {
        TestHost host;
        host.fFieldRendering = c.fields;
        host.fField2 = c.field2;
        EXPECT_EQ(c.mode, host.GetFieldRenderMode());

        // Fields become frames only while fields are rendered.
        host.SetRenderFieldsAsFrames(true);
        EXPECT_EQ(c.fields, host.GetRenderFieldsAsFrames());
        host.SetRenderFieldsAsFrames(false);
        EXPECT_FALSE(host.GetRenderFieldsAsFrames());
    }
}

TEST(Host, DestinationRectDoublesWhileFieldsAreFrames) {
    // Rectangles are listed as top, left, bottom, right. Doubling 243 rows gives a bottom of 486;
    // doubling 20000 gives 40000, which in 16 bits is 40000 - 65536 = -25536.
    const struct {
        SInt32 width, height;
        bool fieldsAsFrames;
        ShortRect rect;
    } cases[] = {
        {720, 243, true, {0, 0, 486, 720}},
        {720, 243, false, {0, 0, 243, 720}},
        {1, 20000, true, {0, 0, -25536, 1}}, // doubled as a 16-bit value
        {0, 0, true, {0, 0, 0, 0}},          // no image shown
    };
    for (const auto& c : cases) {
        TestHost host;
        PixWorld world(c.width, c.height);
        // A width of 0 means that no destination is set; the host must then answer with an empty
        // rectangle and a frame of width 0.
        if (c.width > 0)
            host.SetDestination(world);
        host.fFieldRendering = true;
        host.SetRenderFieldsAsFrames(c.fieldsAsFrames);
        EXPECT_EQ(c.rect, host.GetDestRect()) << c.width << " x " << c.height;
        EXPECT_EQ(c.width, host.GetDestFrame().Width());
    }
}

TEST(Host, FieldRenderingInTimeAsksAllThreeQueries) {
    // The round for -1 leaves all three flags off; the others raise exactly one.
    for (int which = -1; which < 3; ++which) {
        TestHost host;
        host.fReservedFieldQuery = which == 0;
        host.fFieldDoubled = which == 1;
        host.fFieldRendering = which == 2;
        EXPECT_EQ(which >= 0, host.IsFieldRenderingInTime()) << which;
        // Three queries are expected even when the first already says yes, so the answers must not
        // be combined with a short-circuiting operator.
        EXPECT_EQ(3, host.fFieldQueries);
    }
}

TEST(Host, MemoryAlertIsRecordedWhateverIsAllowed) {
    TestHost host;
    EXPECT_FALSE(host.GetMemoryAlertStatus());
    host.SetAllowMemoryAlert(false);
    host.PostMemoryAlert();
    // The status has to rise although alerts are not allowed, and it stays up until it is cleared.
    EXPECT_TRUE(host.GetMemoryAlertStatus());
    host.ClearMemoryAlertStatus();
    EXPECT_FALSE(host.GetMemoryAlertStatus());
}

TEST(Host, NoQueueOnOneProcessor) {
    ScopedProcessorCount pin(1);
    TestHost host;
    EXPECT_EQ(nullptr, host.GetBankQueue());
    // Neither a repeated request nor the explicit InitializeMP below may make a queue here.
    EXPECT_EQ(nullptr, host.GetBankQueue());
    host.InitializeMP();
    EXPECT_EQ(nullptr, host.GetBankQueue());
}

TEST(Host, QueueIsMadeOnceAndLivesWithTheHost) {
    ScopedProcessorCount pin(8);
    TestHost host;
    BankQueue* queue = host.GetBankQueue();
    ASSERT_NE(nullptr, queue);
    EXPECT_EQ(4, queue->GetWorkerCount());
    EXPECT_EQ(queue, host.GetBankQueue());
}

TEST(Host, NoQueueWhenTheEffectMayNotMultiprocess) {
    ScopedProcessorCount pin(4);
    TestHost host;
    host.fCanMP = false;
    EXPECT_EQ(nullptr, host.GetBankQueue());
}

TEST(Host, FirstLightRayTestSwitchKeepsWorkSerial) {
    ScopedProcessorCount pin(4);
    TestHost host;
    // The switch is global, so it is raised only around the one call and the answer is checked
    // afterwards; left at 1 it would deny later tests their queue.
    gLensFlareTestParms[0] = 1;
    BankQueue* whileSet = host.GetBankQueue();
    gLensFlareTestParms[0] = 0;
    EXPECT_EQ(nullptr, whileSet);
    // The refusal is not remembered: the same host gets its queue as soon as the switch is down.
    EXPECT_NE(nullptr, host.GetBankQueue());

    // Only the first switch counts.
    TestHost other;
    gLensFlareTestParms[1] = 1;
    BankQueue* withSecond = other.GetBankQueue();
    gLensFlareTestParms[1] = 0;
    EXPECT_NE(nullptr, withSecond);
}

TEST(Host, HiddenQueueComesBackUnchanged) {
    ScopedProcessorCount pin(4);
    TestHost host;
    BankQueue* queue = host.GetBankQueue();
    ASSERT_NE(nullptr, queue);
    host.HideBankQueue();
    EXPECT_EQ(nullptr, host.GetBankQueue()); // and makes no second one
    host.InitializeMP();
    EXPECT_EQ(nullptr, host.GetBankQueue());
    host.ShowBankQueue();
    // The pointer must be the same one, so callers that kept it across the hiding still hold the
    // host's queue.
    EXPECT_EQ(queue, host.GetBankQueue());

    // Hiding before any queue exists hides nothing.
    TestHost fresh;
    fresh.HideBankQueue();
    EXPECT_NE(nullptr, fresh.GetBankQueue());
}

TEST(Host, WorkerThreadsEndWithTheHost) {
    ScopedProcessorCount pin(8);
    const int before = gProbedThreadsEnded;
    // One round leaves the queue in view and one hides it; with four workers each, 8 threads have
    // ended after both.
    for (bool hidden : {false, true}) {
        auto host = std::make_unique<TestHost>();
        BankQueue* queue = host->GetBankQueue();
        ASSERT_NE(nullptr, queue);
        Rendezvous meeting(4);
        std::vector<MeetingJob> jobs(4, MeetingJob(&meeting));
        for (MeetingJob& job : jobs)
            queue->SubmitJob(&job);
        queue->WaitForAllJobsDone(4);
        // If the jobs had not met, fewer than four workers might have run, and the count at the
        // end would prove nothing.
        for (const MeetingJob& job : jobs)
            ASSERT_TRUE(job.fMet);
        if (hidden)
            host->HideBankQueue(); // a parked queue ends with the host as well
        // Destroying the host has to end its threads before it returns, since the counter is read
        // right after the loop.
        host.reset();
    }
    EXPECT_EQ(before + 8, gProbedThreadsEnded.load());
}

TEST(Host, BaseHostReportsNoProgressAndNoSetUp) {
    // The base answers, seen through a host that keeps them.
    class PlainHost : public TestHost {
    public:
        bool ProgressReport(SInt32 done, SInt32 total) override {
            return Host::ProgressReport(done, total);
        }
        bool IsSetUp() override { return Host::IsSetUp(); }
    } host;
    EXPECT_FALSE(host.ProgressReport(1, 2));
    EXPECT_FALSE(host.IsSetUp());
    SInt32 a = 5, b = 6;
    float c = 7.0f;
    // On false the three outputs must stay untouched, so that values preset by the caller survive.
    EXPECT_FALSE(host.GetVideoSpecs(&a, &b, &c));
    EXPECT_EQ(5, a);
    EXPECT_EQ(6, b);
    EXPECT_EQ(7.0f, c);
}

} // namespace
