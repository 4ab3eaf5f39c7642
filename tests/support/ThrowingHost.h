// A test host whose progress report throws from the first job that asks
// while jobs run, to show that an exception in a band reaches the caller.
#pragma once

#include "TestHost.h"
#include "foundation/LException.h"
#include "jobs/BankQueue.h"

class ThrowingHost : public TestHost {
public:
    bool ProgressReport(SInt32 done, SInt32 total) override {
        if (zkt::BankQueue::IsRunningMPTasks())
            throw zkt::LException(-1);
        return TestHost::ProgressReport(done, total);
    }
};
