// How the standalone light effects lay their light image over the source:
// the in-front mixer set-up they share and the compositing popup of Glow
// and Caustics ("Under", "Over", "None", then the apply modes).
#pragma once

#include "image/PixWorld.h"
#include "image/PixelApplyMode.h"

ZKT_BEGIN_NAMESPACE

class Host;

// The apply mode of source onto light, composited in front into light,
// weighted by light's alpha. The mode goes to the mixer as given. Both take
// their rows in bands on host's queue where it has one.
void ApplyInFront(const PixWorld& source, const PixWorld& light, PixelApplyMode mode,
                  Host* host = nullptr);

// The light image in destination combined with the source by the popup's
// zero-based item: 0 the source over the light, 1 the light over the
// source, 2 the light alone, 3 on the apply mode item - 3.
void CompositeLight(const PixWorld& source, const PixWorld& destination, SInt32 item,
                    Host* host = nullptr);

ZKT_END_NAMESPACE
