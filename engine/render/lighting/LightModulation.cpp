/*
 * Helpers for light renderers: one writes a noise map to the destination, the other fills an
 * angular variance block from the keyframe.
 */
#include "LightModulation.h"

#include "LightMapParameters.h"

#include "foundation/FloatToInt.h"
#include "render/BaseRenderer.h"
#include "render/noise/NoiseProcessMap.h"

#include <cmath>

ZKT_BEGIN_NAMESPACE

void ShowNoiseMap(NoiseProcessMap& noise, bool signedNoise, float strength,
                  const PixWorld& destination) {
    if (signedNoise) {
        ShortRect all(0, 0, SInt16(noise.Height()), SInt16(noise.Width()));
        noise.Add(0x800, 0, 0x10000, all);
    }
    // The sign of the strength is dropped: -0.5 and 0.5 both scale by 8.
    noise.TranslateTo(destination, TruncToSInt32(std::fabs(strength) * 16.0f), true);
}

void ReadVarianceSettings(const BaseRenderer& keys, AngularVarianceDataBlock& block) {
    using namespace lightmaps;
    // Detail and amount are percentages, so 50 becomes 0.5; seed, phase and rotation pass
    // unscaled.
    block.frequency = keys.GetParam(kVarianceDetail) / 100.0f;
    block.amplitude = keys.GetParam(kVarianceAmount) / 100.0f;
    block.seed = keys.GetParam(kVarianceSeed);
    block.phase = keys.GetParam(kVariancePhase);
    block.startStep = RoundHalfAwayToSInt32(keys.GetParam(kVarianceInteger));
    block.rotation = keys.GetParam(kVarianceStartAngle);
}

ZKT_END_NAMESPACE
