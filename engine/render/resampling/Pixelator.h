// Turns an image into coarse blocks: the source is area-averaged down to a
// small block map (at most 300 blocks across or down), whose blocks can be
// scattered, and the map is drawn back at the destination's size with every
// map pixel a flat block.
#pragma once

#include "foundation/Geometry2D.h"
#include "image/PixWorld.h"
#include "jobs/HostDependent.h"

ZKT_BEGIN_NAMESPACE

class Pixelator : public HostDependent {
public:
    // Amount 0 keeps the full resolution in that direction, 1 gives one
    // block; between, 300^(1 - amount) blocks.
    Pixelator(Host* host, const PixWorld& source, double horizontalAmount, double verticalAmount);
    // Copies share the block map's pixels.
    Pixelator(const Pixelator&) = default;
    Pixelator& operator=(const Pixelator&) = default;
    ~Pixelator() override = default;

    // Scatters the blocks of a region (in source pixels); sorted shuffles the
    // whole map. An amount of 0 or NaN changes nothing.
    bool Shift(ShortRect region, bool sorted, double amount, SInt32 seed);
    // False when there is nothing to draw or memory runs out.
    bool DrawPixelated(const PixWorld& destination) const;
    PixWorld* GetPixMap() { return &fBlockMap; }

    double HorizontalScale() const { return fHorizontalScale; }
    double VerticalScale() const { return fVerticalScale; }

private:
    void MakeBlockMap(const PixWorld& source, double horizontalAmount, double verticalAmount,
                      SInt32 rows, SInt32 columns);
    bool ReduceRows(SInt32 rows);
    bool ReduceColumns(SInt32 columns);

    double fHorizontalScale = 1;
    double fVerticalScale = 1;
    PixWorld fBlockMap;
    bool fDrawable = true; // false once a reduction found no memory
};

ZKT_END_NAMESPACE
