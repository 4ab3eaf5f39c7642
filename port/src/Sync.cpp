/*
 * Implements Windows mutexes, events, semaphores and threads on the C++ standard library. Each
 * object is a Waitable kept in one handle table; a call looks its handle up under the table's
 * lock, then works on the object under the object's own lock. The shared_ptr from the lookup keeps
 * the object alive during the call, even if another thread closes the handle meanwhile. A thread's
 * handle is an event that is set as the thread ends, and a thread that ends while owning mutexes
 * abandons them.
 */
#include "zktport/Sync.h"

#include "FileHandles.h"

#include "zktport/LastError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class Waitable {
public:
    virtual ~Waitable() = default;
    // Answers WAIT_OBJECT_0, WAIT_ABANDONED or WAIT_TIMEOUT.
    DWORD Wait(DWORD milliseconds) {
        // Ready and Take run under one hold of fLock, so two waiters cannot both take the same
        // signal.
        std::unique_lock<std::mutex> hold(fLock);
        auto ready = [this] { return Ready(); };
        // INFINITE needs its own branch: as a number of milliseconds it would time out after about
        // 49.7 days.
        if (milliseconds == INFINITE) {
            fChanged.wait(hold, ready);
        } else if (!fChanged.wait_for(hold, std::chrono::milliseconds(milliseconds), ready)) {
            return WAIT_TIMEOUT;
        }
        return Take();
    }

protected:
    // Called with fLock held, possibly many times in one wait, so it must change nothing. Take
    // runs once, after Ready has answered true, and uses up the signal.
    virtual bool Ready() = 0;
    virtual DWORD Take() = 0;

    std::mutex fLock;
    std::condition_variable fChanged;
};

// A mutex its owner may take again, each Take needing its own Release. It must already be held by
// a shared_ptr when first taken, because Take calls shared_from_this.
class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
public:
    BOOL Release();
    void Abandon(std::thread::id thread);
    void Acquire(); // for an initial owner

protected:
    bool Ready() override { return fCount == 0 || fOwner == std::this_thread::get_id(); }
    DWORD Take() override;

private:
    // Means something only while fCount is above zero.
    std::thread::id fOwner;
    unsigned fCount = 0;
    // Set by Abandon and cleared by the next Take, so just one waiter is told WAIT_ABANDONED.
    bool fAbandoned = false;
};

// The mutexes a thread owns; when the thread ends they are abandoned.
struct OwnedMutexes {
    // Weak, so that this list does not keep a mutex alive once its handle is closed.
    std::vector<std::weak_ptr<Mutex>> mutexes;
    ~OwnedMutexes() {
        const std::thread::id self = std::this_thread::get_id();
        for (auto& weak : mutexes)
            if (auto m = weak.lock())
                m->Abandon(self);
    }
};

thread_local OwnedMutexes tOwned;

void NoteOwned(const std::shared_ptr<Mutex>& m) {
    tOwned.mutexes.push_back(m);
}

// Must run on the thread that owned the mutex, as tOwned is per thread. Entries whose mutex is
// already gone are dropped along the way.
void NoteReleased(const Mutex* m) {
    auto& list = tOwned.mutexes;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [m](const std::weak_ptr<Mutex>& w) {
                                  auto p = w.lock();
                                  return !p || p.get() == m;
                              }),
               list.end());
}

// The caller holds fLock. Only the step from 0 to 1 records the owner: a thread that waits twice
// has a count of 2 but one entry in tOwned, and its second Release removes that entry.
DWORD Mutex::Take() {
    if (fCount++ == 0) {
        fOwner = std::this_thread::get_id();
        NoteOwned(shared_from_this());
    }
    const bool abandoned = fAbandoned;
    fAbandoned = false;
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

void Mutex::Acquire() {
    std::lock_guard<std::mutex> hold(fLock);
    Take();
}

BOOL Mutex::Release() {
    {
        std::lock_guard<std::mutex> hold(fLock);
        if (fCount == 0 || fOwner != std::this_thread::get_id()) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        if (--fCount > 0)
            return TRUE;
        fOwner = std::thread::id();
    }
    // Reached only when the count falls to 0. fLock is already let go, so a woken waiter can take
    // it at once.
    NoteReleased(this);
    fChanged.notify_all();
    return TRUE;
}

void Mutex::Abandon(std::thread::id thread) {
    {
        std::lock_guard<std::mutex> hold(fLock);
        // Acts only if the ending thread still owns the mutex; all its nested holds are then
        // dropped together.
        if (fCount == 0 || fOwner != thread)
            return;
        fCount = 0;
        fOwner = std::thread::id();
        fAbandoned = true;
    }
    fChanged.notify_all();
}

class Event : public Waitable {
public:
    Event(bool manual, bool signalled) : fManual(manual), fSignalled(signalled) {}
    // Setting wakes every waiter. A manual event lets them all through while it stays set;
    // otherwise the first one's Take clears the signal and the rest go back to waiting.
    void Set(bool signalled) {
        {
            std::lock_guard<std::mutex> hold(fLock);
            fSignalled = signalled;
        }
        if (signalled)
            fChanged.notify_all();
    }

protected:
    bool Ready() override { return fSignalled; }
    DWORD Take() override {
        if (!fManual)
            fSignalled = false;
        return WAIT_OBJECT_0;
    }

private:
    bool fManual;
    bool fSignalled;
};

class Semaphore : public Waitable {
public:
    Semaphore(LONG count, LONG maximum) : fCount(count), fMaximum(maximum) {}
    BOOL Release(LONG n, LONG* previous) {
        {
            std::lock_guard<std::mutex> hold(fLock);
            // Compared by subtraction because fCount + n could overflow. With a maximum of 5 and a
            // count of 3, releasing 2 succeeds and releasing 3 fails with the count unchanged.
            if (n < 1 || n > fMaximum - fCount) {
                SetLastError(n < 1 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
                return FALSE;
            }
            if (previous)
                *previous = fCount;
            fCount += n;
        }
        fChanged.notify_all();
        return TRUE;
    }

protected:
    bool Ready() override { return fCount > 0; }
    DWORD Take() override {
        --fCount;
        return WAIT_OBJECT_0;
    }

private:
    LONG fCount;
    LONG fMaximum;
};

struct HandleTable {
    std::mutex lock;
    std::map<HANDLE, std::shared_ptr<Waitable>> objects;
    // Starts above zero, so no handle equals the null that reports failure; the first ones are
    // 0x10 and 0x14.
    uintptr_t next = 0x10;
};

HandleTable& Table() {
    static auto* table = new HandleTable;
    return *table;
}

HANDLE Insert(std::shared_ptr<Waitable> object) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // Handle values are never reused, so a stale handle cannot reach a new object.
    HANDLE h = reinterpret_cast<HANDLE>(t.next);
    t.next += 4;
    t.objects[h] = std::move(object);
    return h;
}

// The object must also be of kind T: an event's handle given to ReleaseMutex fails as invalid,
// while Lookup<Waitable> accepts every kind in the table.
template <class T> std::shared_ptr<T> Lookup(HANDLE h) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.objects.find(h);
    std::shared_ptr<T> object =
        it == t.objects.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Named objects and security attributes are refused, not ignored.
bool Unnamed(void* security, const char* name) {
    if (security || name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

} // namespace

extern "C" HANDLE CreateMutexA(void* security, BOOL initialOwner, const char* name) {
    if (!Unnamed(security, name))
        return nullptr;
    auto m = std::make_shared<Mutex>();
    // Taken before Insert, so no other thread can reach the mutex first.
    if (initialOwner)
        m->Acquire();
    return Insert(m);
}

extern "C" BOOL ReleaseMutex(HANDLE mutex) {
    auto m = Lookup<Mutex>(mutex);
    return m ? m->Release() : FALSE;
}

extern "C" HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState,
                               const char* name) {
    if (!Unnamed(security, name))
        return nullptr;
    return Insert(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
}

extern "C" BOOL SetEvent(HANDLE event) {
    auto e = Lookup<Event>(event);
    if (e)
        e->Set(true);
    return e ? TRUE : FALSE;
}

extern "C" BOOL ResetEvent(HANDLE event) {
    auto e = Lookup<Event>(event);
    if (e)
        e->Set(false);
    return e ? TRUE : FALSE;
}

extern "C" HANDLE CreateSemaphoreA(void* security, LONG initialCount, LONG maximumCount,
                                   const char* name) {
    if (!Unnamed(security, name))
        return nullptr;
    if (maximumCount < 1 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Insert(std::make_shared<Semaphore>(initialCount, maximumCount));
}

extern "C" BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) {
    auto s = Lookup<Semaphore>(semaphore);
    return s ? s->Release(releaseCount, previousCount) : FALSE;
}

namespace {

// Starts at 1 because 0 in tThreadId marks a thread that has no id yet.
std::atomic<DWORD> gNextThreadId{1};
thread_local DWORD tThreadId = 0;

// Made first on a thread that CreateThread started, so it is destroyed
// last: the handle is signalled after every other thread-local object of
// the thread (a current OpenGL context, owned mutexes) has been let go.
struct ThreadEnd {
    std::shared_ptr<Event> ended;
    ~ThreadEnd() {
        if (ended)
            ended->Set(true);
    }
};
thread_local ThreadEnd tThreadEnd;

} // namespace

// The stack size is ignored, and so is the value start returns.
extern "C" HANDLE CreateThread(void* security, size_t, LPTHREAD_START_ROUTINE start,
                               void* parameter, DWORD flags, DWORD* id) {
    if (security || flags != 0 || !start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Manual-reset, so every wait after the thread's end succeeds. The new thread holds its own
    // reference, and closing the handle early does not disturb it.
    auto ended = std::make_shared<Event>(true, false);
    const DWORD threadId = gNextThreadId.fetch_add(1);
    try {
        std::thread([ended, threadId, start, parameter] {
            tThreadEnd.ended = ended;
            tThreadId = threadId;
            start(parameter);
        }).detach();
    } catch (const std::exception&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (id)
        *id = threadId;
    return Insert(ended);
}

extern "C" DWORD GetCurrentThreadId(void) {
    if (tThreadId == 0)
        tThreadId = gNextThreadId.fetch_add(1);
    return tThreadId;
}

extern "C" DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    auto w = Lookup<Waitable>(object);
    return w ? w->Wait(milliseconds) : WAIT_FAILED;
}

extern "C" BOOL CloseHandle(HANDLE object) {
    // Declared outside the locked block so that the object, if this was its last reference, is
    // destroyed after the table's lock is released.
    std::shared_ptr<Waitable> doomed;
    {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        auto it = t.objects.find(object);
        if (it == t.objects.end()) {
            // A handle not in this table may belong to a file, so the file layer is tried before
            // the call fails.
            if (zktport::CloseFileHandle(object))
                return TRUE;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;
}
