/*
 * Drives BankQueue through submitting, waiting and reading errors: jobs are handed over by
 * pointer, a worker or the calling thread runs them, and the wait collects their completions. The
 * jobs belong to the tests, so a test has to wait for them before they go out of scope. Processor
 * counts are pinned before a queue is built, since its workers are started from that count. Small
 * job classes sleep, throw or hold their worker to make the state of the queue known, and a
 * process-wide flag tells whether jobs are under way.
 */
#include "jobs/BankQueue.h"

#include "AlertCapture.h"
#include "RefusedAllocations.h"
#include "ScopedProcessorCount.h"
#include "WorkerProbe.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

class SlowJob : public Job {
public:
    void Process() override {
        // The delay gives a wait that returns too early a good chance of finding fDone still
        // false.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        fDone = true;
    }
    bool fDone = false; // read after the wait, which orders it
};

// Throws a copy of the stored error out of Process, so that a test can choose the type that the
// worker has to catch.
template <class E> class ThrowingJob : public Job {
public:
    explicit ThrowingJob(E error) : fError(error) {}
    void Process() override { throw fError; }
    E fError;
};

TEST(BankQueue, StartsOneWorkerPerProcessorUpToFour) {
    const struct {
        int processors;
        SInt32 workers;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {8, 4}, {64, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processors);
        ScopedProcessorCount pin(c.processors);
        // A single processor still gets one worker, although IsMP says no there.
        EXPECT_EQ(c.processors > 1, BankQueue::IsMP());
        BankQueue queue;
        ASSERT_EQ(c.workers, queue.GetWorkerCount());
        EXPECT_TRUE(queue.MakeAvailable());

        // As many jobs as workers meet only when each has its own thread.
        Rendezvous meeting(c.workers);
        // All elements are copies of one job and so share the same meeting.
        std::vector<MeetingJob> jobs(c.workers, MeetingJob(&meeting));
        for (MeetingJob& job : jobs)
            ASSERT_EQ(0, queue.SubmitJob(&job));
        EXPECT_EQ(0, queue.WaitForAllJobsDone(c.workers));
        std::set<std::thread::id> threads;
        for (const MeetingJob& job : jobs) {
            EXPECT_TRUE(job.fMet);
            threads.insert(job.fThread);
        }
        EXPECT_EQ(static_cast<size_t>(c.workers), threads.size());
        // Waiting must not make the calling thread run jobs on its own account.
        EXPECT_EQ(0u, threads.count(std::this_thread::get_id()));
    }
}

TEST(BankQueue, WaitReturnsAfterEveryJobOfEachBatch) {
    ScopedProcessorCount pin(4);
    BankQueue queue;
    // One queue serves all three batches, so a completion left over from one wait would upset the
    // count of the next.
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<SlowJob> jobs(10);
        for (SlowJob& job : jobs)
            ASSERT_EQ(0, queue.SubmitJob(&job));
        EXPECT_TRUE(BankQueue::IsRunningMPTasks());
        EXPECT_EQ(0, queue.WaitForAllJobsDone(10));
        EXPECT_FALSE(BankQueue::IsRunningMPTasks());
        for (const SlowJob& job : jobs)
            EXPECT_TRUE(job.fDone);
    }
}

// Holds its worker until released, so that a test knows which jobs wait.
class HeldJob : public Job {
public:
    HeldJob(std::atomic<int>* started, std::atomic<bool>* release)
        : fStarted(started), fRelease(release) {}
    void Process() override {
        // The count goes up before the spinning starts: once it equals the number of workers, none
        // of them is free.
        ++*fStarted;
        while (!fRelease->load())
            std::this_thread::yield();
    }
    std::atomic<int>* fStarted;
    std::atomic<bool>* fRelease;
};

TEST(BankQueue, CallingThreadRunsAJobNoWorkerTookAndCompletesIt) {
    ScopedProcessorCount pin(2);
    BankQueue queue;
    ASSERT_EQ(2, queue.GetWorkerCount());
    EXPECT_FALSE(queue.RunWaitingJob()); // nothing submitted
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    std::vector<HeldJob> held(2, HeldJob(&started, &release));
    for (HeldJob& job : held)
        ASSERT_EQ(0, queue.SubmitJob(&job));
    // Without this wait a worker could still take the next job, and the calling thread would find
    // nothing to run.
    while (started.load() < 2)
        std::this_thread::yield();
    // Both workers are held: the next job waits for the calling thread.
    MeetingJob mine;
    ASSERT_EQ(0, queue.SubmitJob(&mine));
    EXPECT_TRUE(queue.RunWaitingJob());
    // RunWaitingJob returns only after the job has run, so the result can be read at once.
    EXPECT_TRUE(mine.fDone);
    EXPECT_EQ(std::this_thread::get_id(), mine.fThread);
    EXPECT_TRUE(mine.fSawRunningFlag);
    // The two held jobs have been taken already; a job that is running no longer counts as
    // waiting.
    EXPECT_FALSE(queue.RunWaitingJob());
    // This has to come before the wait, or the held jobs would spin on and the wait would not end.
    release = true;
    // Its completion counts like a worker's: the wait ends after all three.
    EXPECT_EQ(0, queue.WaitForAllJobsDone(3));
    EXPECT_FALSE(BankQueue::IsRunningMPTasks());
}

TEST(BankQueue, JobsSeeTheRunningFlag) {
    ScopedProcessorCount pin(2);
    BankQueue queue;
    MeetingJob job;
    queue.SubmitJob(&job);
    queue.WaitForAllJobsDone(1);
    EXPECT_TRUE(job.fSawRunningFlag);
}

TEST(BankQueue, ThrowingJobStillCompletesAndRecordsItsError) {
    ScopedProcessorCount pin(2);
    BankQueue queue;
    EXPECT_EQ(0, queue.GetJobError());

    ThrowingJob<int> answer(42);
    ThrowingJob<long> negative(-7L);
    ThrowingJob<std::runtime_error> other(std::runtime_error("no"));
    // Braces keep the line from being read as the declaration of a function.
    ThrowingJob<LException> engine{LException(memFullErr)};
    // A thrown int or long becomes the job error itself; other types, LException among them, are
    // recorded as 1 and lose their own code.
    const struct {
        Job* thrower;
        SInt32 error;
    } cases[] = {{&answer, 42}, {&negative, -7}, {&other, 1}, {&engine, 1}};
    for (const auto& c : cases) {
        std::vector<SlowJob> others(3);
        queue.SubmitJob(c.thrower);
        for (SlowJob& job : others)
            queue.SubmitJob(&job);
        EXPECT_EQ(0, queue.WaitForAllJobsDone(4));
        // The queue is the same for all cases, so each batch has to replace the error of the one
        // before: 42, then -7, then 1.
        EXPECT_EQ(c.error, queue.GetJobError());
        for (const SlowJob& job : others)
            EXPECT_TRUE(job.fDone);
    }
}

TEST(BankQueue, WaitForNothingReturnsAtOnce) {
    ScopedProcessorCount pin(2);
    BankQueue queue;
    EXPECT_EQ(0, queue.WaitForAllJobsDone(0));
    EXPECT_EQ(0, queue.WaitForAllJobsDone(-3));
    EXPECT_FALSE(BankQueue::IsRunningMPTasks());
}

TEST(BankQueue, WaitingForMoreJobsThanSubmittedDoesNotBlock) {
    ScopedProcessorCount pin(4);
    BankQueue queue;
    std::vector<SlowJob> jobs(3);
    for (SlowJob& job : jobs)
        queue.SubmitJob(&job);
    // Only three completions can come for the 32 asked for, so the wait must be bounded by what
    // was submitted.
    EXPECT_EQ(0, queue.WaitForAllJobsDone(32));
    for (const SlowJob& job : jobs)
        EXPECT_TRUE(job.fDone);
    EXPECT_FALSE(BankQueue::IsRunningMPTasks());
}

TEST(BankQueue, RefusedSubmissionsNeverRun) {
    ScopedProcessorCount pin(2);
    BankQueue queue;
    SlowJob job;
    EXPECT_EQ(paramErr, queue.SubmitJob(nullptr));
    {
        // With its allocation refused, the submission reports memFullErr as a result and throws
        // nothing.
        ScopedNothrowNewRefusal refuse;
        EXPECT_EQ(memFullErr, queue.SubmitJob(&job));
    }
    // A refused job is not outstanding, so waiting for one job returns with nothing to collect.
    EXPECT_EQ(0, queue.WaitForAllJobsDone(1));
    EXPECT_FALSE(job.fDone);
}

TEST(BankQueue, DestructionEndsEveryWorker) {
    ScopedProcessorCount pin(8);
    // The counter is shared by all tests of the process, so only its growth is compared.
    int before = gProbedThreadsEnded;
    {
        BankQueue queue;
        ASSERT_EQ(4, queue.GetWorkerCount());
        // Four jobs that wait for one another occupy all four workers, so each has run a job
        // before the queue goes.
        Rendezvous meeting(4);
        std::vector<MeetingJob> jobs(4, MeetingJob(&meeting));
        for (MeetingJob& job : jobs)
            queue.SubmitJob(&job);
        queue.WaitForAllJobsDone(4);
        EXPECT_EQ(before, gProbedThreadsEnded.load());
    }
    // The destructor has to wait for its threads to end: their number is read as soon as the scope
    // closes.
    EXPECT_EQ(before + 4, gProbedThreadsEnded.load());
}

// Makes every new thread fail to start: no stack that large can be mapped.
class UnstartableThreads {
public:
    UnstartableThreads() {
        // These defaults hold for every thread the process starts without attributes of its own,
        // so an object of this class should live just as long as the creation under test.
        pthread_getattr_default_np(&fSaved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        // The size is 128 TiB; setting it only records the number, and the failure comes when a
        // thread is created.
        pthread_attr_setstacksize(&huge, size_t(1) << 47);
        fActive = pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    ~UnstartableThreads() {
        pthread_setattr_default_np(&fSaved);
        pthread_attr_destroy(&fSaved);
    }
    bool Active() const { return fActive; }

private:
    pthread_attr_t fSaved;
    bool fActive = false;
};

TEST(BankQueue, QueueWithoutStartedWorkersTearsDownAndIsNotOffered) {
    ScopedProcessorCount pin(4);
    std::unique_ptr<BankQueue> queue;
    // The capture has to exist before the queue, whose constructor already raises the alerts.
    AlertCapture capture;
    {
        UnstartableThreads noThreads;
        ASSERT_TRUE(noThreads.Active());
        queue.reset(new BankQueue);
    }
    // A worker whose thread did not start is not counted, and construction itself does not throw.
    EXPECT_EQ(0, queue->GetWorkerCount());
    ASSERT_EQ(4u, capture.alerts().size()); // one box per worker
    EXPECT_EQ("VKF API Error", capture.alerts()[0].caption);
    EXPECT_EQ("Not enough memory resources are available to process this command.\n"
              "MultiProcessor\n233",
              capture.alerts()[0].text);
    EXPECT_FALSE(queue->MakeAvailable());
    queue.reset(); // used to wait for answers from workers that never ran
}

} // namespace
