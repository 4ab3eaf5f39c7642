/*
 * Checks how destination pixels are mapped back to source positions when a cropped picture is
 * drawn into a four-cornered shape. Constructing the mapper classifies the shape and builds tables
 * for the columns and lines; SetLine then selects a destination line, and the line positions and
 * spans read afterwards belong to that line. Integer positions count 256 to a source pixel, with
 * float tables beside them. The three flags at the end of the constructor select best quality,
 * keep sample boxes inside the crop and switch shifting off.
 */
#include "render/layers3d/RectangleMapper.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

// Corners of a rectangle, (top, left), (top, right), (bottom, right),
// (bottom, left); Vector2 takes x first.
struct Corners {
    Vector2 p[4];
    // Edges are not sorted, so a bottom above the top describes a flipped picture; the shift test
    // relies on this.
    Corners(float top, float left, float bottom, float right)
        : p{Vector2(left, top), Vector2(right, top), Vector2(right, bottom),
            Vector2(left, bottom)} {}
};

// The limit is on the box area: 120 pixels are 120 * 65536 = 7864320 in units of 1/256 squared. A
// 16 x 16 box is 4096 each way and shrinks to 2804, the whole part of the square root of that
// limit. In the third case the height falls to 255, is raised to 256, and the width is cut to
// 30720 to make up for it.
TEST(RectangleMapper, LargeBoxesAreLimitedTo120SourcePixels) {
    struct Case {
        float cropRight, cropBottom; // the destination is 10 x 10
        SInt32 width, height;
    } cases[] = {
        {160, 160, 2804, 2804},          // 4096 x 4096
        {1200, 10, 30720, 256},          // exactly the limit
        {1200.0390625f, 10, 30720, 256}, // 30721 wide: 255 high raised to 256
        {20, 5, 512, 256},               // the height never drops below a pixel
    };
    const Corners c(0, 0, 10, 10);
    for (const Case& k : cases) {
        RectangleMapper m(c.p, 0, 0, k.cropRight, k.cropBottom, 10, 10, true, false, false);
        SInt32 w = 0, h = 0, area = 0;
        m.GetDimensions(w, h, area);
        EXPECT_EQ(k.width, w) << k.cropRight;
        EXPECT_EQ(k.height, h) << k.cropRight;
        // The area is that of the limited box, not of the size first asked for.
        EXPECT_EQ(w * h, area);
    }
}

TEST(RectangleMapper, LinesAreSampledAtPixelCornersOnlyWithBestQuality) {
    const Corners c(0, 0, 10, 10);
    RectangleMapper best(c.p, 0, 0, 20, 20, 10, 10, true, false, false);
    RectangleMapper plain(c.p, 0, 0, 20, 20, 10, 10, false, false, false);
    best.SetLine(3);
    plain.SetLine(3);
    EXPECT_FLOAT_EQ(6.0f, best.LineRowFloat());
    EXPECT_EQ(6 * 256, best.LineRow());
    EXPECT_FLOAT_EQ(7.0f, plain.LineRowFloat());
    EXPECT_EQ(7 * 256, plain.LineRow());
    EXPECT_EQ(2 * 256 * 4, best.ColumnOffsets()[4]);        // column 4 at 8.0
    EXPECT_EQ(2 * 256 * 4 + 256, plain.ColumnOffsets()[4]); // and at 9.0
    // The float tables hold the same positions; the pixel-centre tables
    // sample at + 0.5 whatever the quality.
    for (const RectangleMapper* m : {&best, &plain}) {
        const float at = m == &best ? 0.0f : 0.5f;
        EXPECT_FLOAT_EQ((4 + at) * 2, m->ColumnOffsetsFloat()[4]);
        // The rectangle is upright, so moving along a line leaves the source row alone, and moving
        // down leaves the source column alone.
        EXPECT_FLOAT_EQ(0.0f, m->RowOffsetsFloat()[4]);
        EXPECT_FLOAT_EQ((3 + at) * 2, m->LineRowsFloat()[3]);
        EXPECT_FLOAT_EQ(0.0f, m->LineColumnsFloat()[3]);
        EXPECT_EQ(9 * 256, m->CentreColumnOffsets()[4]);
        EXPECT_EQ(0, m->CentreRowOffsets()[4]);
        EXPECT_EQ(7 * 256, m->CentreLineRows()[3]);
        EXPECT_EQ(0, m->CentreLineColumns()[3]);
    }
}

TEST(RectangleMapper, DegenerateRectanglesWidenToOnePixel) {
    // Left and right are both 5, which would divide by zero. Widened to one pixel, the shape maps
    // all 8 source columns onto destination column 5, a span of 5 to 6 with the end excluded.
    const Corners c(0, 5, 10, 5); // no width
    RectangleMapper m(c.p, 0, 0, 8, 10, 10, 10, true, false, false);
    EXPECT_EQ(0, m.GetQuadClass());
    EXPECT_FLOAT_EQ(8.0f, m.GetColumnColumnStep()); // H2 = H0 + 1
    m.SetLine(4);
    EXPECT_EQ(5, m.SpanStart());
    EXPECT_EQ(6, m.SpanEnd());
}

TEST(RectangleMapper, SpansFollowTheRectangle) {
    const Corners c(2.5f, 1.25f, 6, 7.5f);
    RectangleMapper m(c.p, 0, 0, 40, 40, 10, 10, true, false, false);
    struct Case {
        SInt32 line, spanStart, spanEnd, innerStart, innerEnd;
    } cases[] = {
        {1, 10, 0, 10, 0}, {2, 1, 8, 10, 0}, {3, 1, 8, 2, 7}, {5, 1, 8, 2, 7}, {6, 10, 0, 10, 0},
    };
    for (const Case& k : cases) {
        m.SetLine(k.line);
        EXPECT_EQ(k.spanStart, m.SpanStart()) << k.line;
        EXPECT_EQ(k.spanEnd, m.SpanEnd()) << k.line;
        EXPECT_EQ(k.innerStart, m.InnerStart()) << k.line;
        EXPECT_EQ(k.innerEnd, m.InnerEnd()) << k.line;
    }
}

TEST(RectangleMapper, RotatedLinesOutsideHaveEmptySpans) {
    // A square turned by 45 degrees about (10, 10).
    const Vector2 diamond[4] = {Vector2(10, 5), Vector2(15, 10), Vector2(10, 15), Vector2(5, 10)};
    RectangleMapper m(diamond, 0, 0, 16, 16, 30, 30, true, false, false);
    EXPECT_EQ(2, m.GetQuadClass());
    m.SetLine(20);
    EXPECT_EQ(30, m.SpanStart());
    EXPECT_EQ(0, m.SpanEnd());
    EXPECT_EQ(30, m.InnerStart());
    EXPECT_EQ(0, m.InnerEnd());
    m.SetLine(9);
    EXPECT_LT(m.SpanStart(), m.SpanEnd());
}

TEST(RectangleMapper, QuarterTurnedRectanglesStepRowsAlongColumns) {
    // The source's first edge runs down the destination: corners (v, h)
    // (0, 0), (10, 0), (10, 5), (0, 5); 20 x 40 source.
    const Vector2 turned[4] = {Vector2(0, 0), Vector2(0, 10), Vector2(5, 10), Vector2(5, 0)};
    RectangleMapper m(turned, 0, 0, 20, 40, 10, 10, true, false, false);
    ASSERT_EQ(1, m.GetQuadClass());
    EXPECT_FLOAT_EQ(0.0f, m.GetLineRowStep());
    EXPECT_FLOAT_EQ(2.0f, m.GetLineColumnStep());   // source width / (V2 - V0)
    EXPECT_FLOAT_EQ(8.0f, m.GetColumnRowStep());    // source height / (H2 - H0)
    EXPECT_FLOAT_EQ(24.0f, m.RowOffsetsFloat()[3]); // best: 3 x 8
    EXPECT_EQ(24 * 256, m.RowOffsets()[3]);
    // Going across the destination moves down the source, so the column offsets stay 0 and the row
    // offsets carry the step.
    EXPECT_EQ(0, m.ColumnOffsets()[3]);
    EXPECT_EQ(28 * 256, m.CentreRowOffsets()[3]); // (3 + 0.5) x 8
    m.SetLine(4);
    EXPECT_EQ(8 * 256, m.LineColumn());
    EXPECT_EQ(0, m.LineRow());
    EXPECT_EQ(0, m.SpanStart());
    EXPECT_EQ(5, m.SpanEnd());
}

// Four corners that form no rectangle fall into class 3, which gets empty spans on every line
// tried, so a caller that loops over them draws nothing.
TEST(RectangleMapper, GeneralQuadrilateralsTouchNothing) {
    const Vector2 kite[4] = {Vector2(1, 1), Vector2(9, 2), Vector2(6, 9), Vector2(2, 5)};
    RectangleMapper m(kite, 0, 0, 10, 10, 10, 10, true, false, false);
    ASSERT_EQ(3, m.GetQuadClass());
    for (SInt32 line : {0, 3, 9}) {
        m.SetLine(line);
        EXPECT_GE(m.SpanStart(), m.SpanEnd()) << line;
        EXPECT_GE(m.InnerStart(), m.InnerEnd()) << line;
    }
}

// At equal size the mapping is a plain move, and the kind tells which direction has a fraction: 1
// none, 2 rows, 3 columns, 4 both. A row offset of 10.004 is near enough to a whole one to count
// as kind 1.
TEST(RectangleMapper, UnscaledRectanglesGetAShift) {
    struct Case {
        float top, left;
        SInt32 kind;
    } cases[] = {{10, 3, 1}, {10.5f, 3, 2}, {10, 3.25f, 3}, {10.5f, 3.25f, 4}, {10.004f, 3, 1}};
    for (const Case& k : cases) {
        const Corners c(k.top, k.left, k.top + 10, k.left + 10);
        RectangleMapper m(c.p, 0, 0, 10, 10, 40, 40, true, false, false);
        EXPECT_EQ(k.kind, m.GetShiftKind()) << k.top << ", " << k.left;
        if (k.kind == 2) {
            // Offsets lead from destination to source, so they are negative and rounded down:
            // -10.5 becomes row -11 with a remainder of one half, which is the weight 128.
            EXPECT_EQ(-11, m.GetFractionalRowOffset());
            EXPECT_EQ(128, m.GetRowWeight()); // trunc(-0.5 * 100 * 2.565) + 256
            EXPECT_EQ(-3, m.GetWholeColumnOffset());
        }
        if (k.kind == 4) {
            // Column weight trunc(-0.75 * 256.5) + 256 = 64.
            EXPECT_EQ(64, m.GetColumnWeight());
            const SInt32* w = m.GetBilinearWeights();
            // This is (128 * 64) >> 8 = 32. The four weights must add up to 256, or an even colour
            // would change in brightness.
            EXPECT_EQ(128 * 64 >> 8, w[0]);
            EXPECT_EQ(256, w[0] + w[1] + w[2] + w[3]);
        }
    }
    // Scaled, flipped or with shifting off: no shift.
    const Corners c(10, 3, 20, 13);
    EXPECT_EQ(0, RectangleMapper(c.p, 0, 0, 20, 10, 40, 40, true, false, false).GetShiftKind());
    // Same size and place as a shiftable rectangle; just the last flag holds the shift back.
    EXPECT_EQ(0, RectangleMapper(c.p, 0, 0, 10, 10, 40, 40, true, false, true).GetShiftKind());
    const Corners flipped(20, 3, 10, 13);
    EXPECT_EQ(0,
              RectangleMapper(flipped.p, 0, 0, 10, 10, 40, 40, true, false, false).GetShiftKind());
}

// A box that would run past the crop is moved back, not cut. Row 2 plus 4 rows would end at 6, so
// the box starts at 0 and ends at 4 * 256 = 1024. Column 1 starts at 3 instead of 4.5 and ends at
// 6 * 256 = 1536, while column 0 reaches from 1.5 to 4.5 and stays put.
TEST(RectangleMapper, BoxClampingKeepsBoxesInsideTheCrop) {
    // 6 x 4 source onto 2 x 1: boxes of 3 x 4 pixels.
    const Corners c(0, 0, 1, 2);
    RectangleMapper m(c.p, 0, 0, 6, 4, 1, 2, false, true, false);
    m.SetLine(0);
    EXPECT_EQ(0, m.LineRow()); // 2.0 clamped to 4 - 4 rows
    EXPECT_EQ(1024, m.LineRowBoxEnd());
    EXPECT_EQ(384, m.ColumnOffsets()[0]); // 0.5 x 3
    EXPECT_EQ(768, m.ColumnOffsets()[1]); // 1.5 x 3 = 4.5, clamped to 6 - 3
    EXPECT_EQ(1536, m.ColumnBoxEnds()[1]);
}

} // namespace
