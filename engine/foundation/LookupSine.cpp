/*
 * Wraps an angle in degrees to one turn in 16.16, then blends two neighbouring table entries
 * linearly.
 */
#include "LookupSine.h"

#include "FloatToInt.h"

#include <cmath>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

float LookupSine(float angle, const WaveTable& table) {
    // Large angles are reduced first so that the 16.16 position fits.
    if (std::fabs(angle) > 32000) {
        if (angle < 0)
            angle = static_cast<float>(360 - std::fmod(-static_cast<long double>(angle), 360.0L) -
                                       0.01L);
        else
            angle = static_cast<float>(std::fmod(static_cast<long double>(angle), 360.0L));
    }
    constexpr SInt32 kTurn = 360 * 65536;
    SInt32 k = RoundHalfUpToSInt32(static_cast<long double>(angle) * 65536) % kTurn;
    // The remainder keeps the sign of k, so -90 degrees becomes 270 here.
    if (k < 0)
        k += kTurn;
    const SInt32 index = k >> 16;
    const SInt32 f = (k & 0xFFFF) >> 8;
    const SInt32* s = table.samples;
    // The weights sum to 256, hence the shift by 8; index 359 reads entry 360.
    const int64_t sum = int64_t(256 - f) * s[index] + int64_t(f) * s[index + 1];
    return static_cast<float>(sum >> 8) / 65536.0f;
}

ZKT_END_NAMESPACE
