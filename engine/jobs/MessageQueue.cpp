/*
 * A linked list under one mutex serves as a last-in, first-out stack: posting pushes a heap node
 * and wakes one waiting thread, and taking unlinks the head under the lock, then reads and frees
 * it outside.
 */
#include "MessageQueue.h"

#include <new>

ZKT_BEGIN_NAMESPACE

MessageQueue::~MessageQueue() {
    while (fHead != nullptr) {
        Message* next = fHead->next;
        delete fHead;
        fHead = next;
    }
}

SInt32 MessageQueue::Post(SInt32 code, Job* job) {
    {
        std::lock_guard<std::mutex> lock(fListLock);
        Message* message = new (std::nothrow) Message{code, job, fHead};
        if (message == nullptr)
            return memFullErr;
        fHead = message;
    }
    fWaiting.notify_one();
    return noErr;
}

SInt32 MessageQueue::Get(SInt32* code, Job** job) {
    std::unique_lock<std::mutex> lock(fListLock);
    fWaiting.wait(lock, [this] { return fHead != nullptr; });
    Message* message = fHead;
    fHead = message->next;
    // Once unlinked, the node belongs to this thread alone, so it can be read and freed without
    // holding up other threads.
    lock.unlock();
    if (code != nullptr)
        *code = message->code;
    if (job != nullptr)
        *job = message->job;
    delete message;
    return noErr;
}

bool MessageQueue::TryTake(SInt32 code, Job** job) {
    Message* message = nullptr;
    {
        std::lock_guard<std::mutex> lock(fListLock);
        // Looks at the head only: a message with this code further down stays put and the answer
        // is false.
        if (fHead == nullptr || fHead->code != code)
            return false;
        message = fHead;
        fHead = message->next;
    }
    if (job != nullptr)
        *job = message->job;
    delete message;
    return true;
}

ZKT_END_NAMESPACE
