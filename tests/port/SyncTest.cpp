/*
 * Checks the Win32 mutex, event, semaphore and thread calls by their wait results and error codes.
 * Mutex ownership belongs to a thread, so the mutex tests use short-lived second threads to see
 * what a non-owner sees. Most waits have a timeout of zero and merely poll, so a wrong state shows
 * up as a failed expectation instead of a hang. GetLastError is read directly after the call that
 * failed, before another call can replace the code.
 */
#include "zktport/LastError.h"
#include "zktport/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The join comes before the return, so the plain local can be written by the other thread and read
// here without a lock. If the wait takes a mutex, that thread ends while owning it.
DWORD WaitFromAnotherThread(HANDLE h, DWORD ms) {
    DWORD result = 0;
    std::thread([&] { result = WaitForSingleObject(h, ms); }).join();
    return result;
}

TEST(Sync, MutexesAreRecursiveAndOwned) {
    HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(m, 0));
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(m, INFINITE)); // again: recursive
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitFromAnotherThread(m, 0));
    bool released = true;
    std::thread([&] { released = ReleaseMutex(m); }).join();
    EXPECT_FALSE(released); // only the owner releases
    // Two successful waits need two releases: after this one the mutex is still held, after the
    // second it is free, and a third fails because the caller no longer owns it.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitFromAnotherThread(m, 0)); // still held once
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(uint32_t(ERROR_NOT_OWNER), GetLastError());
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitFromAnotherThread(m, 0));
    EXPECT_TRUE(CloseHandle(m));
}

TEST(Sync, AMutexLeftByAnEndingThreadIsAbandoned) {
    HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
    // The join makes sure the owner has ended before the next wait looks at the mutex.
    std::thread([&] { WaitForSingleObject(m, INFINITE); }).join();
    // An abandoned result still hands over ownership, so it must be paired with a release. It is
    // reported once: the next wait gives the ordinary result.
    EXPECT_EQ(DWORD(WAIT_ABANDONED), WaitForSingleObject(m, 0));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(m, 0));
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);

    // TRUE makes the creating thread the owner from the start, with no wait needed.
    HANDLE owned = CreateMutexA(nullptr, TRUE, nullptr);
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitFromAnotherThread(owned, 0));
    EXPECT_TRUE(ReleaseMutex(owned));
    CloseHandle(owned);
}

TEST(Sync, ManualEventsStaySignalledAutoEventsReleaseOneWaiter) {
    // The second argument chooses manual reset, the third the initial state; both events start
    // unsignalled.
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE single = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(manual, 0));
    EXPECT_TRUE(SetEvent(manual));
    EXPECT_TRUE(SetEvent(single));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(manual, 0));
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(single, 0));
    // The successful wait just before used up the signal of the auto-reset event.
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(single, 0));
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(manual, 5));

    // A blocked waiter wakes when another thread sets the event.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        SetEvent(single);
    });
    // The delay in the setter makes it likely that this wait is already blocked. The test passes
    // in either order, since the event stays signalled until a wait takes it.
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(single, INFINITE));
    setter.join();
    CloseHandle(manual);
    CloseHandle(single);
}

TEST(Sync, SemaphoresCountUpToTheirMaximum) {
    // The count starts at 1 with a maximum of 2, so one wait succeeds and the next times out.
    HANDLE s = CreateSemaphoreA(nullptr, 1, 2, nullptr);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(s, 0));
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), WaitForSingleObject(s, 0));
    LONG previous = -1;
    // From 0 the release of 2 just reaches the maximum, and the previous count of 0 is reported.
    // One more would make 3 and is refused.
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(0, previous);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    EXPECT_EQ(uint32_t(ERROR_TOO_MANY_POSTS), GetLastError());
    CloseHandle(s);
    // An initial count of 3 above the maximum of 2 creates nothing.
    EXPECT_EQ(nullptr, CreateSemaphoreA(nullptr, 3, 2, nullptr));
}

TEST(Sync, BadHandlesAndNamedObjectsFail) {
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(e));
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(e, 0));
    EXPECT_EQ(uint32_t(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_FALSE(SetEvent(e));
    HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
    EXPECT_FALSE(SetEvent(m)); // a mutex is no event
    EXPECT_FALSE(ReleaseSemaphore(m, 1, nullptr));
    CloseHandle(m);
    EXPECT_EQ(nullptr, CreateEventA(nullptr, TRUE, FALSE, "named"));
    EXPECT_EQ(uint32_t(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(Sync, ClosingAHandleLeavesItsWaitersWaitingOnTheObject) {
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> result{12345};
    std::atomic<bool> started{false};
    std::thread waiter([&] {
        started = true;
        result = WaitForSingleObject(e, 500);
    });
    // A slow thread start (sanitizer builds, a loaded machine) must not let
    // the close come before the wait.
    while (!started)
        std::this_thread::yield();
    // The flag is set before the wait is entered, so seeing it is not enough. The pause gives the
    // waiter time to get there and stays well below its timeout of 500 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(CloseHandle(e));
    waiter.join();
    // The event is never set, so a timeout shows that the close neither woke the waiter nor made
    // its wait fail.
    EXPECT_EQ(DWORD(WAIT_TIMEOUT), result.load());
}

// Filled in by the new thread and read by its creator only after the wait on the thread's handle,
// which is why it needs no lock.
struct ThreadProbe {
    DWORD seenId = 0;
    int value = 0;
};

DWORD RecordThread(void* p) {
    auto* probe = static_cast<ThreadProbe*>(p);
    probe->seenId = GetCurrentThreadId();
    probe->value = 42;
    return 0;
}

TEST(Threads, WaitingOnAThreadJoinsIt) {
    ThreadProbe probe;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RecordThread, &probe, 0, &id);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(thread, INFINITE));
    EXPECT_EQ(42, probe.value);
    EXPECT_EQ(id, probe.seenId);
    EXPECT_NE(0u, id);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
    // An ended thread stays signalled.
    EXPECT_EQ(DWORD(WAIT_OBJECT_0), WaitForSingleObject(thread, 0));
    EXPECT_TRUE(CloseHandle(thread));

    EXPECT_EQ(nullptr, CreateThread(nullptr, 0, RecordThread, &probe, 4 /* suspended */, nullptr));
    EXPECT_EQ(uint32_t(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(nullptr, CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr));
}

} // namespace
