// The DeNoise pixel arithmetic: each output pixel the mean of those samples
// among the 3 x 3 pixels around it in up to three frames whose premultiplied
// colour lies within the tolerance of the centre's, mixed back toward the
// centre. Integer-only, the same steps at both depths.
#pragma once

#include "ZktConfig.h"
#include "image/PixWorld.h"
#include "zktport/MacTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class ProgressReporter;

namespace DeNoiseNS {

// The tolerance in channel units for "Value Range" as a fraction (0..1).
UInt32 ToleranceFor(float valueRange);
// "Mix with Original" as a fraction, in 16.16.
SInt32 MixFixedFor(float mix);

// Writes rows 0..height-1, columns 0..width-1 of dst; the centre pixels are
// current's. frames holds the previous, current and next frame in that
// order; a null entry takes no part in the neighbour scan. Every image
// holds at least width x height pixels. Rows go in bands to the host's
// queue where it has one; otherwise progress, when given, hears once per row.
void FilterFrames(const PixWorld* const frames[3], PixWorld& dst, SInt32 width, SInt32 height,
                  UInt32 tolerance, SInt32 mixFixed, ProgressReporter* progress,
                  Host* host = nullptr);

} // namespace DeNoiseNS

ZKT_END_NAMESPACE
