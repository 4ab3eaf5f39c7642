/*
 * Fills the shared sine, arc tangent and arc cosine tables under a once flag, so concurrent first
 * callers wait for completion.
 */
#include "LightingTables.h"

#include "foundation/LookupTables.h"
#include "foundation/WaveTable.h"

#include <mutex>

ZKT_BEGIN_NAMESPACE

void InitLightingTables() {
    static std::once_flag once;
    std::call_once(once, [] {
        MakeWavetable(gSineWaveTable, kSineWave, false);
        gFix24ArcTanDegrees.Initialize();
        gFixedArcTanDegrees.Initialize();
        gArcCos.Initialize();
    });
}

ZKT_END_NAMESPACE
