// The job queue: a few worker threads that run jobs for one host command.
#pragma once

#include "Job.h"
#include "MessageQueue.h"
#include "zktport/MacTypes.h"

#include <atomic>
#include <memory>
#include <thread>

ZKT_BEGIN_NAMESPACE

// Codes of the queue's messages.
enum {
    kBankNoOperation = 1, // a worker only answers it
    kBankRunJob = 2,
    kBankQuit = 3,
    kBankJobDone = 4 // a worker has handled one message
};

// The number of processors to spread work over (at least 1; ZKT_CPUS pins it).
SInt32 CountProcessors();

class BankQueue;

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread(); // waits for the thread to end
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the thread on the queue's worker loop: 0, or -108 when the
    // system cannot make the thread.
    SInt16 Start(BankQueue* queue);
    bool IsRunning() const { return fThread.joinable(); }

private:
    std::thread fThread;
};

// Callers cut their work into jobs, submit them all and wait for as many
// completions as they submitted. Jobs of one batch run concurrently and must
// write disjoint data; a job that throws still completes.
class BankQueue {
public:
    BankQueue();  // starts min(CountProcessors(), 4) workers
    ~BankQueue(); // stops and joins them
    BankQueue(const BankQueue&) = delete;
    BankQueue& operator=(const BankQueue&) = delete;

    // 0; -50 for a null job; -108 when the message cannot be allocated (the
    // job then never runs and is not counted).
    SInt16 SubmitJob(Job* job);
    // Blocks until count jobs have completed, but never for more jobs than
    // were submitted and not yet waited for. 0 when count <= 0.
    SInt16 WaitForAllJobsDone(SInt32 count);
    // Runs one submitted job that no worker has taken yet on the calling
    // thread, completing it as a worker would; false when none waits.
    bool RunWaitingJob();

    // The workers' side.
    SInt16 WaitForJobDone();
    SInt16 SignalJobDone();
    SInt16 GetNextJob(SInt32* code, Job** job);
    SInt16 Process(); // the worker loop

    // False when no worker thread could be started: work must then run on
    // the caller's thread.
    bool MakeAvailable() const { return fWorkerCount > 0; }
    // The workers whose threads run.
    SInt32 GetWorkerCount() const { return fWorkerCount; }
    // The last value a job threw (1 for anything but an integer); 0 at first.
    SInt32 GetJobError() const { return fJobError.load(); }

    static bool IsMP(); // more than one processor
    // True from a batch's first submission to the end of its wait, for
    // every queue of this engine.
    static bool IsRunningMPTasks();

private:
    void RunJob(Job* job);

    SInt32 fWorkerCount = 0;
    std::unique_ptr<WorkerThread[]> fWorkers;
    MessageQueue fJobQueue;
    MessageQueue fDoneQueue;
    std::atomic<SInt32> fJobError{0};
    SInt32 fUnfinished = 0; // submitted jobs whose completion nobody took yet
};

ZKT_END_NAMESPACE
