// The effect inserts of the time effects: a simple image operation run on a
// trail copy (or the source) before it is placed, over a range of trails.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"
#include "zktport/MacTypes.h"

#include <functional>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

// The insert operations by their code (the effect popup's choice - 1).
enum TrailInsertEffect : UInt8 {
    kInsertBrightness = 0,
    kInsertContrast = 1,
    kInsertHue = 2,
    kInsertSaturation = 3,
    kInsertBlackWhite = 4,
    kInsertBlackColor = 5,
    kInsertColorWhite = 6,
    kInsertColorize = 7,
    kInsertInvert = 8,
    kInsertBlur = 9,
    kInsertChoke = 10,
    kInsertRadialWipe = 11,
    kInsertKeyOutDark = 12,
    kInsertKeyOutLight = 13,
    kInsertKeyOutColor = 14,
    kInsertKeyInColor = 15,
    kInsertOff = 255
};

enum TrailInsertStatus : UInt8 {
    kInsertStatusOff = 0,
    kInsertStatusSingle = 1,
    kInsertStatusRecursive = 2
};

// The trail index of the End popup's "Never".
constexpr SInt32 kInsertNeverEnds = 999999;

struct TrailInsert {
    UInt8 effect = kInsertOff;
    UInt8 status = kInsertStatusOff;
    float amount = 0;
    float parameter = 0;
    EnginePixel color;
    // -1 is the source, 0 the first trail.
    SInt32 firstTrail = 0;
    SInt32 lastTrail = kInsertNeverEnds;
    bool includesSource = false;
    SInt32 blurQuality = 5;

    // One recursion step: an invert toggles on and off, any other effect
    // adds the settings' amount again.
    void Accumulate(const TrailInsert& settings);
};

// percent x 2.555 in double precision, truncated toward zero.
long PercentTo255(float percent);

// Renders insert from source into destination (the same bounds). The flag
// makes the blur weigh alpha at the higher convolution quality.
void ApplyTrailInsert(Host* host, const PixWorld& source, const PixWorld& destination,
                      const TrailInsert& insert, bool highAlphaQuality);

// The three inserts of trail copyIndex (0 is the first trail) from the
// settings' three: off outside their range, and a recursive one
// accumulated once for every trail past its range start.
void PrepareCopyInserts(TrailInsert* copyInserts, const TrailInsert* settingsInserts,
                        long copyIndex);

// How many of the three inserts run on the source.
long CountSourceInserts(const TrailInsert* inserts);

// Runs the source's active inserts, in slot order, from source to
// destination through temporaries of the source's bounds; refresh, when
// given, re-reads an insert's animated values (its slot) before it runs.
// Nothing is rendered when no insert is active. A temporary that cannot be
// had throws the memory error.
void ApplySourceInsertChain(Host* host, const PixWorld& source, const PixWorld& destination,
                            TrailInsert* inserts, bool highAlphaQuality,
                            const std::function<void(long, TrailInsert&)>& refresh);

ZKT_END_NAMESPACE
