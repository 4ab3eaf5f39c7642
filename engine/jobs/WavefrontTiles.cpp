/*
 * Cuts each region into row blocks and column strips once, at construction, and then lists the
 * tiles of a requested diagonal from those stored grids. Empty regions keep zero strips and so
 * yield no tiles.
 */
#include "WavefrontTiles.h"

#include <algorithm>

ZKT_BEGIN_NAMESPACE

WavefrontTiles::WavefrontTiles(const WavefrontRegion* regions, SInt32 count)
    : fCount(std::clamp<SInt32>(count, 0, kMaxRegions)) {
    for (SInt32 r = 0; r < fCount; ++r) {
        Grid& g = fGrids[r];
        g.rows = std::max(regions[r].rows, 0L);
        g.columns = std::max(regions[r].columns, 0L);
        if (g.rows == 0 || g.columns == 0)
            continue;
        g.rowBlocks = (g.rows + kTileRows - 1) / kTileRows;
        g.strips = std::clamp(g.columns / kMinStripColumns, 1L, kMaxStrips);
        g.stripColumns = (g.columns + g.strips - 1) / g.strips;
        g.strips = (g.columns + g.stripColumns - 1) / g.stripColumns;
        // 100 rows by 200 columns make 4 blocks and 3 strips of 67, 67 and 66 columns, hence 6
        // diagonals; the longest region sets the count.
        fDiagonals = std::max(fDiagonals, g.rowBlocks + g.strips - 1);
    }
}

void WavefrontTiles::TilesOf(long d, std::vector<WavefrontTile>& tiles) const {
    tiles.clear();
    for (SInt32 r = 0; r < fCount; ++r) {
        const Grid& g = fGrids[r];
        for (long strip = 0; strip < g.strips; ++strip) {
            // Block and strip add up to d, so the tiles before and above lie on diagonal d - 1.
            const long block = d - strip;
            if (block < 0 || block >= g.rowBlocks)
                continue;
            tiles.push_back({r, block * kTileRows, std::min((block + 1) * kTileRows, g.rows) - 1,
                             strip * g.stripColumns,
                             std::min((strip + 1) * g.stripColumns, g.columns) - 1});
        }
    }
}

ZKT_END_NAMESPACE
