// One unit of work for the job queue.
#pragma once

#include "ZktConfig.h"

ZKT_BEGIN_NAMESPACE

// The caller owns a job and keeps it alive until the queue reports it done;
// the queue only holds its address.
class Job {
public:
    virtual ~Job() = default;
    virtual void Process() = 0;
};

ZKT_END_NAMESPACE
