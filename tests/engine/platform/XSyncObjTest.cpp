/*
 * Checks mutexes, events and the scoped lock on top of them. Wait(true) blocks and Wait(false)
 * polls; XSyncLock waits when built and releases when destroyed, but only if it acquired. Helper
 * threads do the competing waits, because a mutex lets its owning thread in again.
 */
#include "platform/XSyncObj.h"

#include "AlertCapture.h"
#include "foundation/LException.h"

#include "zktport/LastError.h"
#include "zktport/Sync.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zkt;

namespace {

// Polls from a second thread and hands back what it got, so a mutex is left free. The join comes
// before the return, so the captured locals are still there and the result is complete.
bool WaitElsewhere(XSyncObj& object) {
    bool got = true;
    std::thread([&] {
        got = object.Wait(false);
        if (got)
            object.Release();
    }).join();
    return got;
}

class NoHandle : public XSyncObj {};

// An event whose system handle is closed behind its back.
class ClosedEvent : public XSyncEvent {
public:
    // The base class still holds the closed handle value, so the next wait reaches the system and
    // fails there.
    ClosedEvent() : XSyncEvent(false) { CloseHandle(fHandle); }
};

TEST(XSyncObj, APolledMutexHeldElsewhereAnswersFalseAndIsNotReleased) {
    XSyncMutex mutex;
    XSyncLock held(&mutex, true);
    ASSERT_TRUE(held.IsAcquired());
    bool released = false;
    std::thread([&] {
        XSyncLock polled(&mutex, false);
        released = !polled.IsAcquired();
    }).join(); // its destructor released nothing
    EXPECT_TRUE(released);
    EXPECT_TRUE(mutex.Wait(false)); // the owner may take it again
    mutex.Release();
}

TEST(XSyncObj, ABlockingLockHoldsForItsScope) {
    XSyncMutex mutex;
    {
        XSyncLock lock(&mutex, true);
        EXPECT_TRUE(lock.IsAcquired());
        EXPECT_FALSE(WaitElsewhere(mutex));
    }
    EXPECT_TRUE(WaitElsewhere(mutex));
}

TEST(XSyncObj, EventsManualAndAuto) {
    AlertCapture capture;
    XSyncEvent manual(false);
    XSyncEvent single(true);
    EXPECT_FALSE(manual.Wait(false)); // never set: false, without a message
    EXPECT_TRUE(capture.alerts().empty());
    manual.Set();
    single.Set();
    EXPECT_TRUE(manual.Wait(false));
    EXPECT_TRUE(manual.Wait(true));
    EXPECT_TRUE(WaitElsewhere(manual));
    EXPECT_TRUE(single.Wait(true));
    // The successful wait before this one reset the event, so a second poll finds it unset. The
    // manual event above stays set for every waiter.
    EXPECT_FALSE(single.Wait(false));
    single.Release(); // a waiter does not release an event
    EXPECT_FALSE(single.Wait(false));
}

TEST(XSyncObj, NoHandleWaitsFalse) {
    NoHandle none;
    // Without a handle even a blocking wait has to return at once, or this test would hang.
    EXPECT_FALSE(none.Wait(true));
    XSyncLock lock(&none, true);
    EXPECT_FALSE(lock.IsAcquired());
    XSyncLock nothing(nullptr, true);
    EXPECT_FALSE(nothing.IsAcquired());
}

TEST(XSyncObj, AFailedWaitIsShownAndThrown) {
    AlertCapture capture;
    ClosedEvent event;
    try {
        event.Wait(false);
        FAIL() << "no exception";
    } catch (const LException& e) {
        // The exception carries the system's own error code, and the box is shown before it is
        // thrown.
        EXPECT_EQ(SInt32(ERROR_INVALID_HANDLE), e.GetErrorCode());
    }
    ASSERT_EQ(1u, capture.alerts().size());
    EXPECT_EQ("VKF API Error", capture.alerts()[0].caption);
    EXPECT_EQ("The handle is invalid.\nXSyncObj\n69", capture.alerts()[0].text);
}

} // namespace
