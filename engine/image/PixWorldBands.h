// Whole-image fills and centred copies with their rows in bands on a host's
// workers: the same bytes as PixWorld's own Fill and CopyCentered, which
// they fall back to where the host has no queue.
#pragma once

#include "ZktConfig.h"
#include "foundation/PixTypes.h"

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;

// world.Fill(colour).
void FillInBands(Host* host, const PixWorld& world, EnginePixel colour);
// Every row's pixels set to zero bytes, as a freshly made image holds them;
// unlike a fill it leaves the image's options alone.
void ClearInBands(Host* host, const PixWorld& world);
// dst.CopyCentered(src).
void CopyCenteredInBands(Host* host, const PixWorld& dst, const PixWorld& src);

ZKT_END_NAMESPACE
