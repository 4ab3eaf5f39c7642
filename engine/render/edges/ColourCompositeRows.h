// The rows of ProcessMapCompositor::CompositeColor: a colour whose opacity
// is the map through a gamma table, and a source laid over that colour. The
// scalar rows are the rule; ColourCompositeRowsAvx2.h does the same eight
// pixels at a time.
#pragma once

#include "ZktConfig.h"
#include "foundation/ChannelMath.h"
#include "foundation/OverReciprocals.h"
#include "foundation/PixTypes.h"
#include "image/ChannelProcessMap.h"

#include <algorithm>
#include <cstdint>

ZKT_BEGIN_NAMESPACE

namespace colourcomposite {

constexpr SInt32 kMapFull = ChannelProcessMap::kMapFull;

// Map values outside 0..1024 read the nearest end of the gamma table.
inline SInt32 GammaIndex(SInt32 v) {
    return v < 0 ? 0 : v > kMapFull ? kMapFull : v;
}

#if !ZKT_IS_16BIT
using channelmath::kReciprocals;
#endif

struct Settings {
    const SInt32* gamma;   // kMapFull + 1 entries
    int64_t colourOpacity; // on the 256 scale
    int64_t sourceOpacity; // on the 256 scale
    EnginePixel tint;
};

inline EnginePixel WithAlpha(EnginePixel p, SInt32 alpha) {
    p.alpha = EngineChannel(alpha);
    return p;
}

inline EnginePixel Coloured(const Settings& k, SInt32 m) {
    return WithAlpha(k.tint, SInt32((k.colourOpacity * k.gamma[GammaIndex(m)]) >> 8));
}

// The colour alone, where no source pixel lies.
inline void ColourRow(const Settings& k, const SInt32* m, EnginePixel* out, SInt32 n) {
    for (SInt32 x = 0; x < n; ++x)
        out[x] = Coloured(k, m[x]);
}

// The source pixel p over the colour at map value m.
inline EnginePixel SourceOver(const Settings& k, const EnginePixel& p, SInt32 m) {
    using channelmath::kFull;
    using channelmath::kShift;
    const int64_t c = k.sourceOpacity;
    const int64_t u = c == 256 ? int64_t(p.alpha) : (c * p.alpha) >> 8;
    if (u == kFull)
        return p;
    if (m == 0)
        return WithAlpha(p, SInt32(std::min<int64_t>(u, kFull)));
    const int64_t v = (k.colourOpacity * k.gamma[GammaIndex(m)]) >> 8;
    const EnginePixel& tint = k.tint;
    if (u == 0)
        return WithAlpha(tint, SInt32(v));
    EnginePixel r;
    if (v == kFull) {
        auto over = [&](SInt32 sc, SInt32 cc) {
            return EngineChannel(cc + (((int64_t(sc) - cc) * u) >> kShift));
        };
        r.red = over(p.red, tint.red);
        r.green = over(p.green, tint.green);
        r.blue = over(p.blue, tint.blue);
        r.alpha = EngineChannel(kFull);
        return r;
    }
    const int64_t B = ((kFull - u) * v) >> kShift;
    const int64_t total = u + B;
#if ZKT_IS_16BIT
    auto mix = [&](SInt32 sc, SInt32 cc) { return EngineChannel((u * sc + B * cc) / total); };
#else
    // Opacities past full can take the total out of the table.
    const int64_t R = total > 0 && total < 256 ? kReciprocals[total] : 65536 / total;
    auto mix = [&](SInt32 sc, SInt32 cc) { return EngineChannel(((u * sc + B * cc) * R) >> 16); };
#endif
    r.red = mix(p.red, tint.red);
    r.green = mix(p.green, tint.green);
    r.blue = mix(p.blue, tint.blue);
    r.alpha = EngineChannel(total);
    return r;
}

// The source row s over the colour, map values m.
inline void SourceRow(const Settings& k, const EnginePixel* s, const SInt32* m, EnginePixel* out,
                      SInt32 n) {
    for (SInt32 x = 0; x < n; ++x)
        out[x] = SourceOver(k, s[x], m[x]);
}

// Whether the vector rows take these settings: opacities up to full and a
// gamma table inside the channel range keep every total within full scale.
inline bool VectorRowsFit(const Settings& k) {
    if (k.colourOpacity < 0 || k.colourOpacity > 256 || k.sourceOpacity < 0 ||
        k.sourceOpacity > 256)
        return false;
    for (SInt32 i = 0; i <= kMapFull; ++i)
        if (k.gamma[i] < 0 || k.gamma[i] > channelmath::kFull)
            return false;
    return true;
}

} // namespace colourcomposite

ZKT_END_NAMESPACE
