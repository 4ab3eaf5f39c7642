// Waitable objects in the manner of the Win32 synchronisation calls:
// mutexes (recursive, owned by the thread that acquired them; a mutex whose
// owner thread ends while holding it is abandoned, and the next wait on it
// acquires it and answers WAIT_ABANDONED), events (manual- or auto-reset)
// and semaphores. Only unnamed objects exist: a name, or security
// attributes, answer null with ERROR_INVALID_PARAMETER.
#pragma once

#include "zktport/WinTypes.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define INFINITE 0xFFFFFFFFu

enum { WAIT_OBJECT_0 = 0, WAIT_ABANDONED = 0x80, WAIT_TIMEOUT = 258 };
#define WAIT_FAILED 0xFFFFFFFFu

HANDLE CreateMutexA(void* security, BOOL initialOwner, const char* name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

HANDLE CreateSemaphoreA(void* security, LONG initialCount, LONG maximumCount, const char* name);
// FALSE with ERROR_TOO_MANY_POSTS when the count would pass the maximum.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount);

// Threads. The handle is signalled once the thread has ended (its
// thread-local objects gone), so WaitForSingleObject joins it. Only flags 0
// and a null security are taken (ERROR_INVALID_PARAMETER otherwise); the
// stack size is the system's. id, when given, receives the thread's
// identifier.
typedef DWORD (*LPTHREAD_START_ROUTINE)(void* parameter);
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD flags, DWORD* id);
// Nonzero, and never the same for two threads of the process.
DWORD GetCurrentThreadId(void);

// Waits at most milliseconds (INFINITE: without limit; 0: a poll).
// WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is no object.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

// Waiters already waiting on the object keep it alive until they return.
// File handles (Files.h) are closed here too.
BOOL CloseHandle(HANDLE object);

#ifdef __cplusplus
}
#endif
