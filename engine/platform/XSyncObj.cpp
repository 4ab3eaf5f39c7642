/*
 * Wraps kernel mutexes and events in objects that share one handle field and one wait routine. The
 * derived constructors create the handle, the base Wait turns the system's result into a bool or
 * an exception, and the scoped lock calls Wait and Release through the virtual pair.
 */
#include "XSyncObj.h"

#include "SystemErrorBox.h"
#include "foundation/LException.h"

#include "zktport/LastError.h"
#include "zktport/Sync.h"

ZKT_BEGIN_NAMESPACE

namespace {

[[noreturn]] void Report(UInt32 error, int line) {
    PostAPIErrorMessage(error, "XSyncObj", line);
    throw LException(static_cast<SInt32>(error));
}

} // namespace

XSyncObj::~XSyncObj() {
    if (fHandle) {
        CloseHandle(fHandle);
        fHandle = nullptr;
    }
}

bool XSyncObj::Wait(bool blocking) {
    if (!fHandle)
        return false;
    const DWORD result = WaitForSingleObject(fHandle, blocking ? INFINITE : 0);
    // An abandoned mutex, whose owner thread ended without releasing it, now belongs to this
    // waiter, so it counts as acquired and must be released.
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        return true;
    if (result == WAIT_FAILED) {
        // Read at once, before another system call can replace the error number.
        const UInt32 error = GetLastError();
        if (error != 0)
            Report(error, 69);
    }
    return false;
}

void XSyncObj::Release() {}

XSyncMutex::XSyncMutex() {
    fHandle = CreateMutexA(nullptr, FALSE, nullptr);
    if (!fHandle) {
        const UInt32 error = GetLastError();
        if (error != 0)
            Report(error, 131);
    }
}

XSyncMutex::~XSyncMutex() {
    if (fHandle) {
        CloseHandle(fHandle);
        // The base destructor runs next and closes a non-null handle, so clearing it prevents a
        // second close.
        fHandle = nullptr;
    }
}

bool XSyncMutex::Wait(bool blocking) {
    return XSyncObj::Wait(blocking);
}

void XSyncMutex::Release() {
    // Ownership is counted: a thread that waited twice must release twice before another can
    // acquire it.
    ReleaseMutex(fHandle);
}

XSyncEvent::XSyncEvent(bool autoReset) {
    // The second argument asks for manual reset, hence the inversion of autoReset.
    fHandle = CreateEventA(nullptr, autoReset ? FALSE : TRUE, FALSE, nullptr);
    if (!fHandle) {
        const UInt32 error = GetLastError();
        if (error != 0)
            Report(error, 192);
    }
}

XSyncEvent::~XSyncEvent() {
    if (fHandle) {
        CloseHandle(fHandle);
        fHandle = nullptr;
    }
}

void XSyncEvent::Set() {
    SetEvent(fHandle);
}

// A null object short-circuits to not acquired, so the destructor never dereferences it.
XSyncLock::XSyncLock(XSyncObj* object, bool blocking)
    : fObject(object), fAcquired(object && object->Wait(blocking)) {}

XSyncLock::~XSyncLock() {
    if (fAcquired)
        fObject->Release();
}

ZKT_END_NAMESPACE
