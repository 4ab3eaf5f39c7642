/*
 * Builds the jitter controls' names in a caller's buffer and turns a shape popup's choice into
 * settings. StartJitterName overwrites the buffer and has to run first, because the appending
 * steps find their place by the terminator. The other builders go through JitterNameWith or
 * JitterSlotName, which turn zero-based indices into the numbers shown.
 */
#include "JitterNames.h"

#include <cstring>

ZKT_BEGIN_NAMESPACE

namespace {

// Appends text as far as the buffer holds it, always terminated.
void Append(char* name, const char* text) {
    const size_t used = std::strlen(name);
    if (used + 1 >= size_t(kJitterNameSize))
        return;
    // strncat writes its terminator beyond the limit it is given, hence the 1 taken off: 60
    // characters in use leave room for 3 more and the terminator.
    std::strncat(name, text, size_t(kJitterNameSize) - 1 - used);
}

void JitterNameWith(long jitter, const char* suffix, char* name) {
    StartJitterName(name);
    AppendJitterDigit(jitter + 1, name);
    Append(name, suffix);
}

// Jitter 1 with " Amount " and slot 0 gives "Jitter 2 Amount 1".
void JitterSlotName(long jitter, const char* suffix, long slot, char* name) {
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
    if (choice >= 1 && choice <= 4)
        settings->noiseKind = UInt8(choice - 1);
    // Choice 6 is the separator and is treated as the constant. Later separators also use up a
    // number, so Sine, choice 7, is waveform 0 and Spline Up Down, choice 24, is 17.
    if (choice == 5 || choice == 6)
        settings->waveform = '.';
    else if (choice >= 7)
        settings->waveform = UInt8(choice - 7);
}

void StartJitterName(char* name) {
    std::strcpy(name, "Jitter ");
}

// One character is all it writes, so only 0 to 9 come out as a digit.
void AppendJitterDigit(long digit, char* name) {
    const char text[2] = {char('0' + digit), 0};
    Append(name, text);
}

void BuildJitterMasterName(long jitter, char* name) {
    JitterNameWith(jitter, " Master", name);
}

void BuildJitterTimingName(long jitter, char* name, const JitterSettings* settings) {
    const char* suffix = " Frequency";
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

// DecodeJitterShape works by position in this list, separators included, so an entry added or
// moved changes what the choices after it mean.
const char* const kJitterShapeMenu =
    "Off|Noise Jumps|Random Walk|Smooth Noise|Smooth Walk|Constant|(-|Sine|Triangle|Spectrum "
    "1|Spectrum 2|Spectrum 3|Spectrum 4|Spectrum 5|Spectrum 6|Spectrum 7|Spectrum 8|Spectrum "
    "9|Spectrum 10|Spectrum 11|Spectrum 12|Spectrum 13|Spectrum 14|(-|Spline Up Down|Spline Up "
    "Hold Down|Spline Fast Up|Spline Fast Up Hold|Spline Slow Up|Spline Slow Up Hold|Spline Ramp "
    "Up|Spline Ramp Down|Spline Fast|Spline Zap|(-|Up Down|Up Hold Down|Fast Up|Fast Up Hold|Slow "
    "Up|Slow Up Hold|Ramp Up|Ramp Down|Fast|Zap|Pulse";
// The three render views follow the three draft views in the same order.
const char* const kJitterCurveViewMenu =
    "Off|Curves: Draft Only|Curves Over Layer: Draft Only|Curves Over Comp: Draft Only|Curves: "
    "Render|Curves Over Layer: Render|Curves Over Comp: Render";
const char* const kJitterTimeViewMenu = "Full Effect|16 Seconds|8 Seconds|4 Seconds|2 Seconds";

ZKT_END_NAMESPACE
