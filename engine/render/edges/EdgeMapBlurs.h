// The blurs around an edge search, shared by the edge renderers and the
// edge light: the image softened before it, the edge map after it.
#pragma once

#include "ZktConfig.h"
#include "foundation/Geometry2D.h"
#include "render/filters/Convolution.h"
#include "zktport/MacTypes.h"

#include <memory>

ZKT_BEGIN_NAMESPACE

class Host;
class PixWorld;
class ProcessMap;

// A work image of image's bounds holding image blurred by radius pixels in
// both directions (all channels, mask as the blur's mask).
std::unique_ptr<PixWorld> PreBlurForEdges(Host* host, const PixWorld& image, const PixWorld& mask,
                                          float radius, bool fieldRendering);

// The map blurred in place by the quality: 5 and 6 as map blurs up to
// maximum, polling the host after each; the others as a spread blur over
// rect. True when the user aborted or a pass could not be made.
bool PostBlurEdgeMap(Host* host, ProcessMap* map, float radius, BlurQuality quality,
                     const PixWorld& source, const PixWorld& destination, const ShortRect& rect,
                     SInt32 maximum);

// PostBlurEdgeMap on each of count maps by its own radius (none for 0):
// the spread blurs' row passes of every map go in one set of bands and
// their column passes in another, where each blur is a plain one over
// whole lines; otherwise map by map.
bool PostBlurEdgeMaps(Host* host, ProcessMap* const* maps, const float* radii, int count,
                      BlurQuality quality, const PixWorld& source, const PixWorld& destination,
                      const ShortRect& rect, SInt32 maximum);

ZKT_END_NAMESPACE
