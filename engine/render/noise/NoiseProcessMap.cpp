#include "NoiseProcessMap.h"

#include "image/PixWorld.h"

ZKT_BEGIN_NAMESPACE

NoiseProcessMap::NoiseProcessMap(Host* host, const NoiseProcessMapDataBlock& block,
                                 const PixWorld& image)
    : ProcessMap(image.Height() + 1, image.Width() + 1, kProcessMapFixed), fBlock(block),
      fHost(host) {
    Set(0);
}

NoiseProcessMap::~NoiseProcessMap() = default;

ZKT_END_NAMESPACE
