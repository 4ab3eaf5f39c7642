// What the light-zoom and light-ray effects do alike before their
// renderers: the working source, the layer laid into a grown output frame.
#pragma once

#include "image/PixWorld.h"
#include "shell/FilterShell.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

namespace lightraywork {

// The source copied into an image of the destination's bounds at the
// host's output origin, or null when the bounds agree and the source serves
// itself. An image that cannot be had throws the memory error (-108 when
// the memory manager names none).
std::unique_ptr<PixWorld> GrownSource(FilterShell& shell, const PixWorld& source,
                                      const PixWorld& destination);

} // namespace lightraywork

ZKT_END_NAMESPACE
