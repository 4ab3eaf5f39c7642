// The names the jitter controls show while their jitter is on: "Jitter ",
// the jitter's number (jitter 0 shows 1), then what the control does. Each
// builder writes a terminated name into a buffer of kJitterNameSize bytes;
// the longest name has 22 characters, well inside a host parameter name.
#pragma once

#include "JitterSettings.h"

ZKT_BEGIN_NAMESPACE

constexpr int kJitterNameSize = 64;

void StartJitterName(char* name);
// Appends the one character '0' + digit.
void AppendJitterDigit(long digit, char* name);
void BuildJitterMasterName(long jitter, char* name);
// " Separation" or " Smoothness" for noise by its kind, " Frequency" for a
// waveform; nothing after the number for a noise kind it does not know.
void BuildJitterTimingName(long jitter, char* name, const JitterSettings* settings);
void BuildJitterOffsetName(long jitter, char* name);
void BuildJitterRandomSeedName(long jitter, char* name);
void BuildJitterDestinationName(long jitter, long slot, char* name);
void BuildJitterAmountName(long jitter, long slot, char* name);
void MakeJitterStartName(long jitter, char* name);
void MakeJitterEndName(long jitter, char* name);
void MakeJitterModeName(long jitter, char* name);

// The menus the jitter effects' popups share: the shapes, the curve views
// and the curve view's time spans.
extern const char* const kJitterShapeMenu;
extern const char* const kJitterCurveViewMenu;
extern const char* const kJitterTimeViewMenu;

ZKT_END_NAMESPACE
