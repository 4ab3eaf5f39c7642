// Numbers that the user's settings give: the whole numbers of the
// environment (ZKT_CPUS, ZKT_PARTICLE_BYTES) read one way, and a value not
// used as it stands told once a process, whichever module reads it.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    kZktCountUnset,   // unset or empty
    kZktCountGiven,   // a whole number of 1 to the most
    kZktCountNoCount, // not a whole number of at least 1
    kZktCountPastMost // a whole number past the most, past 64 bits too
} ZktCountReading;

// Reads the variable name as a decimal whole number (after blanks and a
// sign, as strtoll reads, and nothing after it). *count becomes the number
// when it is given, the most when it is past it, else 0.
ZktCountReading zkt_read_count_setting(const char* name, int64_t most, int64_t* count);

// Tells once a process for each variable, as the effect's warning to its
// host, why its value is not used as it stands: `NAME is "VALUE", not a
// whole number of at least 1; INSTEAD` or `NAME is "VALUE", PAST; INSTEAD`.
// Nothing for a value that is given or unset.
void zkt_warn_count_setting(const char* name, ZktCountReading reading, const char* past,
                            const char* instead);

// 1 the first time the process asks with these words, 0 after.
int zkt_first_telling(const char* words);

#ifdef __cplusplus
}
#endif
