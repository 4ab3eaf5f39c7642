// Whole-image fills and centred copies with their rows in bands on a host's
// workers: the same bytes as PixWorld's own Fill and CopyCentered, which
// they fall back to where the host has no queue.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "foundation/PixTypes.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

// world.Fill(colour).
void FillInBands(Host* host, const PixWorld& world, EnginePixel colour);
// Every byte of the image's rows set to zero, as a newly made image holds
// them; unlike a fill it leaves the image's alpha-use mark alone.
void ZeroInBands(Host* host, const PixWorld& world);
// dst.CopyCentered(src).
void CopyCenteredInBands(Host* host, const PixWorld& dst, const PixWorld& src);
// PixWorld(bounds): the same zero-filled image, its zeros (and the first
// touch of its pages) written in bands rather than on the calling thread.
// Not Valid without memory.
std::unique_ptr<PixWorld> MakeClearedInBands(Host* host, const ShortRect& bounds);

ZKT_END_NAMESPACE
