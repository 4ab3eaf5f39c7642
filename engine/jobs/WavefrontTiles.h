// Regions of a grid in which every point takes the point before it in its
// row, the one before it in its column and the one between (light carried
// outward from a centre, a quadrant a region). A region is cut into tiles;
// a tile needs the tile before it in its rows and the one above it, so the
// tiles of one anti-diagonal of every region run together on the queue,
// one diagonal after another.
#pragma once

#include "LineGroup.h"

#include <vector>

ZKT_BEGIN_NAMESPACE

// A region's points by index, in the order they are computed: rows
// 0 .. rows - 1, columns 0 .. columns - 1.
struct WavefrontRegion {
    long rows = 0, columns = 0;
};

// Rows i0 .. i1 and columns j0 .. j1 (by index, both included) of a region.
struct WavefrontTile {
    SInt32 region = 0;
    long i0 = 0, i1 = -1, j0 = 0, j1 = -1;
};

class WavefrontTiles {
public:
    // A region's rows go in blocks of this many, its columns in at most
    // kMaxStrips strips of at least kMinStripColumns.
    static constexpr long kTileRows = 32;
    static constexpr long kMaxStrips = 8;
    static constexpr long kMinStripColumns = 64;
    static constexpr SInt32 kMaxRegions = 8;

    // The regions are copied; those past kMaxRegions are left out.
    WavefrontTiles(const WavefrontRegion* regions, SInt32 count);

    long Diagonals() const { return fDiagonals; }
    // The tiles of diagonal d of every region, region by region.
    void TilesOf(long d, std::vector<WavefrontTile>& tiles) const;

    // tile(t) for every tile, a diagonal at a time in bands on the queue,
    // the calling thread taking tiles too; without a queue the tiles run
    // here in the same order. stopped() is asked here before each diagonal,
    // true ending the run. What a tile throws reaches the caller once its
    // diagonal has ended.
    template <class Stopped, class Tile>
    void Run(Host* host, BankQueue* queue, Stopped&& stopped, Tile&& tile) const {
        std::vector<WavefrontTile> tiles;
        tiles.reserve(size_t(fCount * kMaxStrips));
        for (long d = 0; d < fDiagonals && !stopped(); ++d) {
            TilesOf(d, tiles);
            if (tiles.empty())
                continue;
            DiagonalBands(host, SInt32(tiles.size())).Run(queue, [&](SInt32 band) {
                tile(tiles[size_t(band)]);
            });
        }
    }

    // Four quadrants around a centre, quadrant q's size spanOf(q).rows by
    // spanOf(q).columns, by Run.
    template <class SpanOf, class Stopped, class Tile>
    static void RunQuadrants(Host* host, BankQueue* queue, SpanOf&& spanOf, Stopped&& stopped,
                             Tile&& tile) {
        WavefrontRegion regions[4];
        for (UInt8 quadrant = 0; quadrant < 4; ++quadrant) {
            const auto span = spanOf(quadrant);
            regions[quadrant] = {long(span.rows), long(span.columns)};
        }
        WavefrontTiles(regions, 4).Run(host, queue, stopped, tile);
    }

private:
    // The tiles of one diagonal, one band each.
    class DiagonalBands : public LineGroup {
    public:
        DiagonalBands(Host* host, SInt32 tiles) : LineGroup(host) {
            LineGroupSetup(tiles * kMinSequenceLines, tiles, 0);
            SetCallerRunsBands(true);
        }
        template <class Band> void Run(BankQueue* queue, Band&& band) const {
            RunBands(queue, kNoAbortPolling, [&](SInt32 b, SInt32, SInt32) { band(b); });
        }
    };
    struct Grid {
        long rowBlocks = 0, strips = 0, stripColumns = 1, rows = 0, columns = 0;
    };

    Grid fGrids[kMaxRegions];
    SInt32 fCount = 0;
    long fDiagonals = 0;
};

ZKT_END_NAMESPACE
