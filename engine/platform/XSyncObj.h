// The engine's blocking primitives: waitable objects behind one virtual
// wait/release pair, and a scoped lock. System failures are shown with the
// system error box and thrown as the system error number.
#pragma once

#include "ZktConfig.h"
#include "zktport/WinTypes.h"

ZKT_BEGIN_NAMESPACE

class XSyncObj {
public:
    XSyncObj() = default;
    virtual ~XSyncObj();
    XSyncObj(const XSyncObj&) = delete;
    XSyncObj& operator=(const XSyncObj&) = delete;

    // Blocking waits without limit; otherwise polls. True for a signalled
    // or abandoned object; false for a time-out, a failure without a system
    // error, or no handle.
    virtual bool Wait(bool blocking);
    // Nothing: a waiter does not release an event.
    virtual void Release();

protected:
    HANDLE fHandle = nullptr;
};

// A recursive mutex that no thread owns at creation; released only by the
// thread that acquired it.
class XSyncMutex : public XSyncObj {
public:
    XSyncMutex();
    ~XSyncMutex() override;
    bool Wait(bool blocking) override;
    void Release() override;
};

// Not signalled at creation; manual-reset (it stays signalled once set)
// unless autoReset, when the wait it releases resets it.
class XSyncEvent : public XSyncObj {
public:
    explicit XSyncEvent(bool autoReset);
    ~XSyncEvent() override;
    void Set();
};

// Holds an object for the length of a scope: acquired (at most once) on
// construction, released on destruction when it was acquired.
class XSyncLock {
public:
    XSyncLock(XSyncObj* object, bool blocking);
    ~XSyncLock();
    XSyncLock(const XSyncLock&) = delete;
    XSyncLock& operator=(const XSyncLock&) = delete;

    bool IsAcquired() const { return fAcquired; }

private:
    XSyncObj* fObject;
    bool fAcquired;
};

ZKT_END_NAMESPACE
