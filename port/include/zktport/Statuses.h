// The status codes that pass between the engine, the plug-ins and the host:
// the Mac OS ones, and the host interface's effect errors from 512 on.
// Plain C, for every layer and the host.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    noErr = 0,
    notOpenErr = -23, // no file is open
    ioErr = -36,      // also a stream or preset in a format not understood
    eofErr = -39,     // also a file position that did not move
    fnfErr = -43,     // no such file, or one that cannot be changed
    paramErr = -50,
    memFullErr = -108,
    userCanceledErr = -128
};

enum {
    kEffectErrNone = 0,
    // A parameter without a host index or out of order, no layer.
    kEffectErrStructDamaged = 512,
    // A parameter index beyond the parameters, a control without one.
    kEffectErrInvalidIndex = 513,
    // No callback where one is needed: no control list, a throwing entry.
    kEffectErrInvalidCallback = 515,
    // A null record or no pixels.
    kEffectErrBadCallbackParam = 516,
    // The user aborted.
    kEffectErrInterruptCancel = 517
};

#ifdef __cplusplus
}
#endif
