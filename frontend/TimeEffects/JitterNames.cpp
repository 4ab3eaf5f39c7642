/*
 * Turns a shape popup's choice into jitter settings and builds jitter control names in the
 * caller's buffer. Each Build or Make function starts the name afresh, then appends a 1-based
 * digit and a suffix, so earlier contents are lost. Appending cuts at kJitterNameSize, which the
 * buffer must hold.
 */
#include "JitterNames.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

// Appends text as far as the buffer holds it, always terminated.
void Append(char* name, const char* text) {
    const size_t used = std::strlen(name);
    // Leaving here when only the terminator fits keeps the unsigned subtraction below from
    // wrapping.
    if (used + 1 >= size_t(kJitterNameSize))
        return;
    std::strncat(name, text, size_t(kJitterNameSize) - 1 - used);
}

void JitterNameWith(long jitter, const char* suffix, char* name) {
    StartJitterName(name);
    AppendJitterDigit(jitter + 1, name);
    Append(name, suffix);
}

void JitterSlotName(long jitter, const char* suffix, long slot, char* name) {
    // Jitter 0 with " Amount " and slot 2 gives "Jitter 1 Amount 3".
    JitterNameWith(jitter, suffix, name);
    AppendJitterDigit(slot + 1, name);
}

} // namespace

void DecodeJitterShape(long choice, JitterSettings* settings) {
    if (choice == 0) {
        settings->enabled = false;
        return;
    }
    settings->enabled = true;
    settings->useNoise = choice <= 4;
    // Choices 1 to 4 become noise kinds 0 to 3.
    if (choice >= 1 && choice <= 4)
        settings->noiseKind = UInt8(choice - 1);
    // The separator's index, 6, is treated like "Constant"; periodic shapes count from 7, so
    // choice 9 gives waveform 2.
    if (choice == 5 || choice == 6)
        settings->waveform = '.';
    else if (choice >= 7)
        settings->waveform = UInt8(choice - 7);
}

void StartJitterName(char* name) {
    std::strcpy(name, "Jitter ");
}

void AppendJitterDigit(long digit, char* name) {
    // Holds one character, so digit must be 0 to 9; callers adding 1 need indexes up to 8.
    const char text[2] = {char('0' + digit), 0};
    Append(name, text);
}

void BuildJitterMasterName(long jitter, char* name) {
    JitterNameWith(jitter, " Master", name);
}

void BuildJitterTimingName(long jitter, char* name, const JitterSettings* settings) {
    const char* suffix = " Frequency";
    // Kinds 0 and 1 read "Separation", 2 and 3 "Smoothness"; another kind leaves just "Jitter 1"
    // for jitter 0.
    if (settings->useNoise)
        suffix = settings->noiseKind <= 1   ? " Separation"
                 : settings->noiseKind <= 3 ? " Smoothness"
                                            : "";
    JitterNameWith(jitter, suffix, name);
}

void BuildJitterOffsetName(long jitter, char* name) {
    JitterNameWith(jitter, " Offset", name);
}

void BuildJitterRandomSeedName(long jitter, char* name) {
    JitterNameWith(jitter, " Random Seed", name);
}

void BuildJitterDestinationName(long jitter, long slot, char* name) {
    JitterSlotName(jitter, " Destination ", slot, name);
}

void BuildJitterAmountName(long jitter, long slot, char* name) {
    JitterSlotName(jitter, " Amount ", slot, name);
}

void MakeJitterStartName(long jitter, char* name) {
    JitterNameWith(jitter, " Start", name);
}

void MakeJitterEndName(long jitter, char* name) {
    JitterNameWith(jitter, " End", name);
}

void MakeJitterModeName(long jitter, char* name) {
    JitterNameWith(jitter, " Mode", name);
}

ZKT_END_NAMESPACE
