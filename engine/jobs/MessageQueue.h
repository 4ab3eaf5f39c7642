// A blocking message stack between the job queue's caller and its workers.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <condition_variable>
#include <mutex>

ZKT_BEGIN_NAMESPACE

class Job;

// Messages are taken newest first. Get blocks until one is there; any
// number of threads may post and take.
class MessageQueue {
public:
    MessageQueue() = default;
    ~MessageQueue(); // frees the messages nobody took
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // 0, or -108 when the message cannot be allocated.
    SInt32 Post(SInt32 code, Job* job);
    // Takes the newest message; either out pointer may be null. Answers 0.
    SInt32 Get(SInt32* code, Job** job);
    // Takes the newest message without waiting, only when it carries code.
    bool TryTake(SInt32 code, Job** job);

private:
    struct Message {
        SInt32 code;
        Job* job;
        Message* next;
    };

    std::mutex fListLock;
    std::condition_variable fWaiting;
    Message* fHead = nullptr;
};

ZKT_END_NAMESPACE
