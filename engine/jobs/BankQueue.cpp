#include "BankQueue.h"

#include "platform/SystemErrorBox.h"
#include "zktport/LastError.h"
#include "zktport/Processors.h"

#include <algorithm>
#include <new>
#include <system_error>

ZKT_BEGIN_NAMESPACE

namespace {

constexpr SInt32 kMaxWorkers = 4;

// Written by the submitting thread only; atomic so that jobs may read it.
std::atomic<bool> gRunningMPTasks{false};

SInt16 WorkerMain(BankQueue* queue) {
    if (queue == nullptr)
        return paramErr;
    return queue->Process();
}

} // namespace

SInt32 CountProcessors() {
    return zkt_count_processors();
}

WorkerThread::~WorkerThread() {
    if (fThread.joinable())
        fThread.join();
}

SInt16 WorkerThread::Start(BankQueue* queue) {
    try {
        fThread = std::thread(WorkerMain, queue);
    } catch (const std::system_error&) {
        PostAPIErrorMessage(ERROR_NOT_ENOUGH_MEMORY, "MultiProcessor", 233);
        return memFullErr;
    }
    return noErr;
}

BankQueue::BankQueue() {
    SInt32 count = std::min(CountProcessors(), kMaxWorkers);
    fWorkers.reset(new (std::nothrow) WorkerThread[count]);
    if (!fWorkers)
        return;
    // Only workers that really run are counted: the destructor waits for
    // one answer from each.
    for (SInt32 i = 0; i < count; ++i) {
        if (fWorkers[i].Start(this) == noErr)
            ++fWorkerCount;
    }
}

BankQueue::~BankQueue() {
    // Every worker is told at once and they end together: one worker's wake
    // up does not wait for the one before it to have ended.
    SInt32 told = 0;
    for (SInt32 i = 0; i < fWorkerCount; ++i)
        if (fJobQueue.Post(kBankQuit, nullptr) == noErr)
            ++told;
    for (SInt32 i = 0; i < told; ++i)
        fDoneQueue.Get(nullptr, nullptr);
    fWorkers.reset();
}

SInt16 BankQueue::SubmitJob(Job* job) {
    if (job == nullptr)
        return paramErr;
    gRunningMPTasks = true;
    if (fJobQueue.Post(kBankRunJob, job) != noErr)
        return memFullErr;
    ++fUnfinished;
    return noErr;
}

SInt16 BankQueue::WaitForAllJobsDone(SInt32 count) {
    gRunningMPTasks = true;
    // Waiting for a job that was never submitted would block for ever.
    count = std::min(count, fUnfinished);
    SInt16 status = noErr;
    for (SInt32 i = 0; i < count; ++i)
        status = WaitForJobDone();
    gRunningMPTasks = false;
    return status;
}

bool BankQueue::RunWaitingJob() {
    Job* job = nullptr;
    if (!fJobQueue.TryTake(kBankRunJob, &job))
        return false;
    RunJob(job);
    SignalJobDone();
    return true;
}

SInt16 BankQueue::WaitForJobDone() {
    SInt16 status = static_cast<SInt16>(fDoneQueue.Get(nullptr, nullptr));
    if (status == noErr && fUnfinished > 0)
        --fUnfinished;
    return status;
}

SInt16 BankQueue::SignalJobDone() {
    return static_cast<SInt16>(fDoneQueue.Post(kBankJobDone, nullptr));
}

SInt16 BankQueue::GetNextJob(SInt32* code, Job** job) {
    return static_cast<SInt16>(fJobQueue.Get(code, job));
}

SInt16 BankQueue::Process() {
    bool quit = false;
    while (!quit) {
        SInt32 code = 0;
        Job* job = nullptr;
        if (GetNextJob(&code, &job) != noErr)
            continue;
        if (code == kBankRunJob)
            RunJob(job);
        else if (code == kBankQuit)
            quit = true;
        SignalJobDone();
    }
    return noErr;
}

void BankQueue::RunJob(Job* job) {
    // A throwing job must not end its worker, or the caller's wait would
    // never be answered.
    try {
        if (job != nullptr)
            job->Process();
    } catch (int error) {
        fJobError = error;
    } catch (long error) {
        fJobError = static_cast<SInt32>(error);
    } catch (...) {
        fJobError = 1;
    }
}

bool BankQueue::IsMP() {
    return CountProcessors() > 1;
}

bool BankQueue::IsRunningMPTasks() {
    return gRunningMPTasks;
}

ZKT_END_NAMESPACE
