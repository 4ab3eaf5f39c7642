// The engine's exception: a four-character code ('nilP', 'asrt') or a
// numeric error (-108, -36, 517, a Win32 error number).
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <exception>

ZKT_BEGIN_NAMESPACE

class LException : public std::exception {
public:
    explicit LException(SInt32 code) noexcept : fErrorCode(code) {}
    SInt32 GetErrorCode() const noexcept { return fErrorCode; }
    const char* what() const noexcept override { return "LException"; }

private:
    SInt32 fErrorCode;
};

[[noreturn]] inline void ThrowOSErr(SInt32 err) {
    throw LException(err);
}

inline void ThrowIfOSErr(SInt32 err) {
    if (err != 0)
        throw LException(err);
}

template <class T> inline T* ThrowIfNil(T* p, SInt32 code = ZKT_FOURCC('n', 'i', 'l', 'P')) {
    if (!p)
        throw LException(code);
    return p;
}

ZKT_END_NAMESPACE
