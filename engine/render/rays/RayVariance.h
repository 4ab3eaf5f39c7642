// One variance generator of a ray burst with its amount, its destination
// and its per-burst enable flags.
#pragma once

#include "ZktConfig.h"
#include "render/noise/Variance.h"

ZKT_BEGIN_NAMESPACE

class RayVariance : public Variance {
public:
    enum { kBurstCount = 3 };

    // A NaN amount counts as on.
    bool IsOn() const { return !(fAmount == 0.0f); }
    // The next signed value times the amount when this generator is on,
    // feeds selector and is enabled for the burst; else 0 and no draw.
    float NextValue(UInt8 selector, unsigned long burstIndex) {
        if (!IsOn() || fDestination != selector || burstIndex >= kBurstCount ||
            !fEnabled[burstIndex])
            return 0.0f;
        return NormalizedSignedNext(false) * fAmount;
    }

    float fAmount = 0.0f;
    UInt8 fDestination = 0;
    UInt8 fEnabled[kBurstCount] = {};
};

ZKT_END_NAMESPACE
