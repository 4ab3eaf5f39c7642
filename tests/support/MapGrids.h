// Process maps as grids of values for tests.
#pragma once

#include "image/ProcessMap.h"

#include <vector>

namespace maptest {

using MapGrid = std::vector<std::vector<SInt32>>;

// Every row used over its full width.
inline void Load(zkt::ProcessMap& m, const MapGrid& g) {
    for (SInt32 r = 0; r < m.Height() && r < SInt32(g.size()); ++r)
        for (SInt32 c = 0; c < m.Width() && c < SInt32(g[r].size()); ++c)
            m.SetMapValue(r, c, g[r][c]);
}

inline zkt::ProcessMap MapOf(const MapGrid& g) {
    zkt::ProcessMap m(SInt32(g.size()), g.empty() ? 0 : SInt32(g[0].size()),
                      zkt::kProcessMapLevels);
    Load(m, g);
    return m;
}

inline MapGrid Values(const zkt::ProcessMap& m) {
    MapGrid g(m.Height(), std::vector<SInt32>(m.Width()));
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            g[r][c] = m.MapValue(r, c);
    return g;
}

} // namespace maptest
