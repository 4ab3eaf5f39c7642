// The alert boxes whose texts come from the calling plug-in's string lists
// (420: the alert texts by error number; 424 entry 1: the caption), and the
// Mac-style debug string.
#pragma once

#include "ZktConfig.h"
#include "zktport/MacTypes.h"

#include <string>

ZKT_BEGIN_NAMESPACE

// Beeps and shows text under caption with the stop icon; an empty (or
// null) text or caption is replaced by the defaults. Answers the box's
// result (1, OK).
int ShowAlertBox(const char* caption, const char* text);

// Entry errorNumber of list 420 under the caption of list 424.
int PostErrorAlert(SInt16 errorNumber);
// The same entry followed by detail (the file and the reason).
int PostDetailedErrorAlert(SInt16 errorNumber, const std::string& detail);

// PostErrorAlert's box as the effect's message to its host
// (kZktAlertHostMessage): entry errorNumber of list 420, or text where that
// entry is empty (a status such as -108 names no entry).
void PostHostMessageAlert(SInt16 errorNumber, const char* text);
// The same message when it is only a warning (the effect renders on): the
// warning icon in place of the stop icon, so that a host does not take it
// for the reason of a failure.
void PostHostWarningAlert(SInt16 errorNumber, const char* text);

// text under the caption of list 424.
void PostStringAlert(const char* text);
// The same box for a failure the operation went on without, still
// delivering its result (kZktAlertFallback).
void PostFallbackAlert(const char* text);

// The length-prefixed message to the debug trace and to the listener,
// then a break into an attached debugger (nothing without one).
void Win32DebugStr(const unsigned char* message);

// Hears every debug string, zero-terminated (developer tools and tests
// listen; nobody does at first). Null stops listening.
using DebugStringListener = void (*)(const char* text, void* context);
void SetDebugStringListener(DebugStringListener listener, void* context);
void GetDebugStringListener(DebugStringListener* listener, void** context);

ZKT_END_NAMESPACE
