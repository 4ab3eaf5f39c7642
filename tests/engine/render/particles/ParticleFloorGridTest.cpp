/*
 * Draws a small square floor grid into a cleared image and looks for ink, meaning non-zero alpha,
 * in short runs of pixels. Each test builds its own Grid, may alter the corners, calls Draw once
 * and only then probes. The probes span several pixels, so a line may land a pixel off without
 * failing a test.
 */
#include "render/particles/ParticleFloorGrid.h"

#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/particles/ParticleCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zkt;

namespace {

constexpr SInt32 kFull = ZKT_IS_16BIT ? 0x8000 : 255;

// The camera is built with the address of the host, so the host has to stay declared before it.
struct Grid {
    TestHost host;
    ParticleCamera camera{&host};
    PixWorld image{32, 32};
    // A square floor from (4, 4) to (28, 28) seen straight on.
    Vector3 corners[4] = {Vector3(4, 4, 0), Vector3(28, 4, 0), Vector3(4, 28, 0),
                          Vector3(28, 28, 0)};
    Vector3 reference{16, 2, 0};
    EnginePixel colour{EngineChannel(kFull), EngineChannel(kFull), 0, 0};

    Grid() {
        // With these settings a point at depth 0 lands on the pixel of its own x and y, so the
        // probes can use corner coordinates directly.
        camera.Init(0, 0, 0, 1, 1000, 1000, ShortRect(), 1000, 1000, Vector3(), false, false, 0, 0);
        image.Fill(EnginePixel(0, 0, 0, 0));
    }
    void Draw(SInt32 resolution, bool referenceLine) {
        DrawParticleFloorGrid(image, corners, &camera, &reference, resolution, &colour, false,
                              referenceLine, true);
    }
    // Whether any pixel of columns x0..x1 in the row has ink.
    bool InkInRow(SInt32 row, SInt32 x0, SInt32 x1) const {
        // Both ends count, and Pixel takes the row first, then the column.
        for (SInt32 x = x0; x <= x1; ++x)
            if (image.Pixel(row, x).alpha != 0)
                return true;
        return false;
    }
    bool InkInColumn(SInt32 column, SInt32 y0, SInt32 y1) const {
        for (SInt32 y = y0; y <= y1; ++y)
            if (image.Pixel(y, column).alpha != 0)
                return true;
        return false;
    }
};

TEST(FloorGrid, Resolutions) {
    for (SInt32 resolution : {-2, 0, 1, 4}) {
        Grid g;
        g.Draw(resolution, false);
        // The outline, whatever the resolution.
        EXPECT_TRUE(g.InkInRow(13, 3, 5)) << resolution;
        EXPECT_TRUE(g.InkInRow(13, 27, 29)) << resolution;
        EXPECT_TRUE(g.InkInColumn(13, 3, 5)) << resolution;
        EXPECT_TRUE(g.InkInColumn(13, 27, 29)) << resolution;
        // Four cells a side: lines at 10, 16 and 22 each way.
        const bool cells = resolution == 4;
        // The floor is 24 wide, so four cells are 6 apart: 4 + 6 = 10, then 16 and 22. Row 13 and
        // column 19 run midway between two such lines, so they meet only the lines that cross
        // them.
        for (SInt32 at : {10, 16, 22}) {
            EXPECT_EQ(cells, g.InkInRow(13, at - 1, at + 1)) << resolution << " column " << at;
            EXPECT_EQ(cells, g.InkInColumn(19, at - 1, at + 1)) << resolution << " row " << at;
        }
        // Between the lines nothing.
        EXPECT_FALSE(g.InkInRow(13, 12, 14)) << resolution;
        EXPECT_FALSE(g.InkInRow(19, 6, 8)) << resolution;
    }
}

TEST(FloorGrid, ReferenceLineFromTheMiddle) {
    for (bool referenceLine : {false, true}) {
        Grid g;
        // Resolution 1 leaves out the inner line at column 16, which would otherwise put ink in
        // both probes.
        g.Draw(1, referenceLine);
        EXPECT_EQ(referenceLine, g.InkInRow(10, 15, 17));
        EXPECT_FALSE(g.InkInRow(20, 15, 17)) << "it ends in the middle";
    }
}

TEST(FloorGrid, CornersWithoutANumberDrawNothingOfTheirs) {
    Grid g;
    // Corner 3 is (28, 28), the shared end of the right and bottom edges.
    g.corners[3].x = std::numeric_limits<float>::quiet_NaN();
    g.Draw(4, false);
    EXPECT_TRUE(g.InkInRow(4, 12, 14)) << "the edge of two good corners";
    for (SInt32 x = 26; x <= 29; ++x)
        EXPECT_FALSE(g.InkInColumn(x, 10, 20)) << "an edge to the bad corner, column " << x;
    for (SInt32 y = 26; y <= 29; ++y)
        EXPECT_FALSE(g.InkInRow(y, 10, 20)) << "the other, row " << y;
}

} // namespace
