// The row loop of the resamplers that run one job per destination row.
#pragma once

#include "jobs/BankQueue.h"
#include "jobs/Host.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

// Rows 0 .. count - 1, each as one job on the queue when there is one (and
// a job for it), else on this thread. Only this loop asks the host about a
// user abort, before every 64th row, so jobs on worker threads never do.
// A row whose job cannot be queued runs here. Waits for every queued job;
// false when the host asked to stop.
template <class RowJob, class Fill, class Direct>
bool RunRowJobs(Host* host, BankQueue* queue, std::vector<RowJob>& jobs, SInt32 count, Fill&& fill,
                Direct&& direct) {
    SInt32 submitted = 0;
    bool stopped = false;
    for (SInt32 i = 0; i < count; ++i) {
        if (i % 64 == 0 && host != nullptr && host->ProgressReport(0, 0)) {
            stopped = true;
            break;
        }
        if (queue != nullptr && size_t(i) < jobs.size()) {
            fill(jobs[size_t(i)], i);
            if (queue->SubmitJob(&jobs[size_t(i)]) == 0) {
                ++submitted;
                continue;
            }
        }
        direct(i);
    }
    if (queue != nullptr)
        queue->WaitForAllJobsDone(submitted);
    return !stopped;
}

ZKT_END_NAMESPACE
