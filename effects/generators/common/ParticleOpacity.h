// The particle effects' opacity pass over their drawn output.
#pragma once

#include "ZktConfig.h"
#include "foundation/ChannelMath.h"
#include "foundation/PixTypes.h"
#include "image/PixWorld.h"
#include "jobs/BandedRows.h"

#include <algorithm>
#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace effectframe {

// Alpha x factor, formed exactly in double, truncated and held to full
// scale, over rows 0 to height - 1 and columns 0 to width - 1; the colour
// stays. A factor that is no number clears the alpha. The rows go in bands
// on the host's queue where it has one.
inline void ScaleAlpha(const PixWorld& world, SInt32 width, SInt32 height, float factor,
                       Host* host = nullptr) {
    const double f = factor;
    BandedRows(host, height, 0, [&](SInt32 y) {
        const PixLine line = world.Line(y);
        for (SInt32 x = 0; x < width; ++x) {
            EngineChannel& alpha = line[x].alpha;
            const double v = double(alpha) * f;
            alpha = v > 0 ? EngineChannel(std::min<double>(kEngineChannelMax, std::trunc(v))) : 0;
        }
    });
}

} // namespace effectframe

ZKT_END_NAMESPACE
