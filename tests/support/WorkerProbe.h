// Jobs that show which threads ran them and when those threads ended.
#pragma once

#include "Rendezvous.h"
#include "jobs/BankQueue.h"

#include <atomic>
#include <thread>

// Counts the threads that ended after a probe ran on them.
inline std::atomic<int> gProbedThreadsEnded{0};

struct ThreadEndProbe {
    ~ThreadEndProbe() { ++gProbedThreadsEnded; }
};
inline thread_local ThreadEndProbe tThreadEndProbe;

// Meets the other jobs of its batch (so each needs a thread of its own) and
// records its thread. Its fields are read after the wait, which orders them.
class MeetingJob : public zkt::Job {
public:
    explicit MeetingJob(Rendezvous* meeting = nullptr) : fMeeting(meeting) {}
    void Process() override {
        (void)&tThreadEndProbe;
        fThread = std::this_thread::get_id();
        fMet = fMeeting == nullptr || fMeeting->Arrive();
        fSawRunningFlag = zkt::BankQueue::IsRunningMPTasks();
        fDone = true;
    }

    Rendezvous* fMeeting;
    std::thread::id fThread;
    bool fMet = false;
    bool fSawRunningFlag = false;
    bool fDone = false;
};
