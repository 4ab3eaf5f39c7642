#include "BlurAlpha.h"

#include "ChannelProcessMap.h"
#include "PixWorld.h"
#include "jobs/Host.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

// ceil(v) as a margin: never negative, never beyond what a rectangle holds.
SInt16 Margin(long double v) {
    const long double m = std::ceil(v);
    if (!(m > 0.0L))
        return 0;
    return m >= INT16_MAX ? SInt16(INT16_MAX) : SInt16(m);
}

} // namespace

void BlurAlpha(const PixWorld& world, SInt32 radius, SInt32 vRadius, unsigned char fields,
               bool expand, Host* host) {
    const SInt32 v = fields != 0 ? vRadius / 2 : vRadius;
    {
        // The blur needs about an image's worth of memory.
        PixWorld probe(world.Box());
        if (!probe)
            return;
    }
    ShortRect inset(0, 0, 0, 0);
    if (expand) {
        const float aspect = host != nullptr ? host->GetPixelAspect() : 1.0f;
        const SInt16 mx = Margin((long double)radius * 1.54f / ((long double)aspect * 256.0f));
        const SInt16 my = Margin((long double)v * 1.54f / 256.0f);
        inset = ShortRect(my, mx, my, mx);
    }
    ChannelProcessMap map(world.Height() + inset.top + inset.bottom,
                          world.Width() + inset.left + inset.right, fields != 0, true);
    // The map's rows are filled and read back in bands on host's queue.
    map.SetContext(host);
    map.MakeChannelMap(world, kMapChannelAlpha, inset);
    map.BlurMap(float(radius / 256.0), host, false, ChannelProcessMap::kMapFull);
    map.SetAlphaWithInset(world, inset);
}

ZKT_END_NAMESPACE
