// The time curve: its window of frames, columns and rows, the border, grid
// and marker, and the plotted samples with their connectors.
#include "time/common/TimeCurve.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Draws curves into small images and checks the pixels and the frame-to-column mapping. Setup
// fixes the window of frames, the scale and the colour; the plot, grid, border and marker calls
// then draw into the world it was given. Consecutive plots depend on each other, because a joined
// curve links a sample to the previous one. Expected positions are worked out from the image size,
// with 3 columns and 6 rows less than the image for the plot, and expected colours from a separate
// copy of the blend.
ZKT_BEGIN_NAMESPACE

namespace {

const EnginePixel kBlack(Pix32(0, 0, 0, 0));
const EnginePixel kCurve(Pix32(255, 0, 0));

bool Equal(EnginePixel a, EnginePixel b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The curve's Screen blend of colour k into channel p.
long ScreenChannel(long p, long k) {
#if ZKT_IS_16BIT
    // Full channel value is 0x8000 here, so a shift by 15 divides by it exactly. The product is at
    // most 2^30 and fits a 32-bit long.
    return 0x8000 - (((0x8000 - p) * (0x8000 - k)) >> 15);
#else
    // Multiplying by 32897 and shifting right by 23 is integer division by 255 for products up to
    // 255 x 255. The largest intermediate, 65025 x 32897, still fits a signed 32-bit long.
    return 255 - (((255 - p) * ((255 - k) * 32897)) >> 23);
#endif
}

struct Image {
    PixWorld world;
    Image(SInt32 w, SInt32 h) : world(w, h) { world.Fill(kBlack); }
    // Takes the row first, then the column, whereas the constructor takes width before height.
    EnginePixel At(long y, long x) const { return *world.PixelPtr(SInt32(y), SInt32(x)); }
    // The fill has alpha 0 and the comparison includes alpha, so even a black pixel counts as lit
    // once something opaque is drawn there.
    bool Lit(long y, long x) const { return !Equal(At(y, x), kBlack); }
    long LitCount() const {
        long n = 0;
        for (long y = 0; y < world.Height(); ++y)
            for (long x = 0; x < world.Width(); ++x)
                n += Lit(y, x);
        return n;
    }
};

TEST(TimeCurve, FullEffectColumnsAndSampleSize) {
    Image image(403, 40);
    TimeCurve curve;
    // 403 columns less 3 leave 400 for 100 frames, so each frame is 4 columns wide and frame 0
    // starts at column 1.
    curve.Setup(kCurveFullEffect, 0, &image.world, kCurve, 100, 30, 0, true, false, 2.0f, 0);
    for (long i = 0; i <= 100; ++i)
        ASSERT_EQ(curve.FrameToColumn(i), 4 * i + 1) << i;
    // Frames past the end stay on the last column, 401, while frames before the window give -1.
    EXPECT_EQ(curve.FrameToColumn(150), 401);
    EXPECT_EQ(curve.FrameToColumn(-1), -1);
    EXPECT_EQ(curve.GetFirstFrame(), 0);
    EXPECT_EQ(curve.GetLastFrame(), 101);
    // One sample: two rows, four columns; value 0 sits at bottom - trunc(
    // plot height / 2 + 2) with plot height 34.
    curve.PlotValue(10, 0.0f);
    const long row = 39 - 19;
    EXPECT_EQ(image.LitCount(), 8);
    for (long x = 41; x < 45; ++x) {
        EXPECT_TRUE(image.Lit(row, x));
        EXPECT_TRUE(image.Lit(row + 1, x));
        EXPECT_EQ(image.At(row, x).red, ScreenChannel(0, kCurve.red));
        EXPECT_EQ(image.At(row, x).alpha, kEngineChannelMax);
    }
    // Frames outside the effect draw nothing.
    curve.PlotValue(100, 0.0f);
    curve.PlotValue(-3, 0.0f);
    EXPECT_EQ(image.LitCount(), 8);
}

TEST(TimeCurve, TimedWindowsFollowTheScroll) {
    Image image(100, 30);
    TimeCurve curve;
    curve.Setup(kCurve2Seconds, 0, &image.world, kCurve, 1000, 30, 0, true, false, 2.0f, 0);
    EXPECT_EQ(curve.GetFirstFrame(), 0);
    // Two seconds at 30 fps are 60 frames, plus one; the end returned is one past the last visible
    // frame.
    EXPECT_EQ(curve.GetLastFrame(), 61);
    EXPECT_FLOAT_EQ(curve.GetVisibleFrames(), 61);
    TimeCurve scrolled;
    scrolled.Setup(kCurve2Seconds, 0, &image.world, kCurve, 1000, 30, 0, true, false, 2.0f, 5);
    // The scroll counts in seconds: 5 x 30 = 150, and 150 + 61 = 211.
    EXPECT_EQ(scrolled.GetFirstFrame(), 150);
    EXPECT_EQ(scrolled.GetLastFrame(), 211);
    EXPECT_EQ(scrolled.FrameToColumn(150), 1);
    EXPECT_EQ(scrolled.FrameToColumn(149), -1);
    // A negative scroll moves the window to 0 and keeps its end beyond.
    TimeCurve early;
    early.Setup(kCurve2Seconds, 0, &image.world, kCurve, 1000, 30, 0, true, false, 2.0f, -1);
    EXPECT_EQ(early.GetFirstFrame(), 0);
    EXPECT_EQ(early.GetLastFrame(), 61);
}

// 30 fps on a 100-pixel view of 16 seconds: seconds are 6 columns apart, so
// the lines mark every second second (12 apart).
TEST(TimeCurve, TimeGridThinsToEightPixels) {
    Image image(100, 30);
    TimeCurve curve;
    curve.Setup(kCurve16Seconds, 0, &image.world, kCurve, 1000, 30, 0, true, false, 2.0f, 0);
    const EnginePixel odd(Pix32(150, 150, 150)), even(Pix32(225, 225, 225));
    curve.DrawGrid(odd, even, odd, even);
    // Repeats the mapping for this view: 100 - 3 = 97 columns shared by 16 x 30 + 1 = 481 frames,
    // starting at column 1 and cut to whole pixels.
    auto column = [](long f) { return long(f * 97 / 481.0f + 1.0); };
    EXPECT_EQ(column(31) - column(1), 6);
    for (long f = 60; f < 480; f += 60) {
        // A line sits midway between the columns of its frame and the next. For f = 60 both are
        // 13. The colours alternate by line, starting with the odd one; the lines run from row 4
        // to row 25 and leave four rows free at either end.
        const long x = (column(f + 1) + column(f)) / 2;
        EXPECT_TRUE(Equal(image.At(4, x), (f / 60) % 2 ? odd : even)) << f;
        EXPECT_TRUE(Equal(image.At(25, x), (f / 60) % 2 ? odd : even)) << f;
        EXPECT_FALSE(image.Lit(3, x));
        EXPECT_FALSE(image.Lit(26, x));
    }
    const long x30 = (column(31) + column(30)) / 2;
    // The one-second mark would fall only 6 columns from the start, under the limit of 8, so it is
    // skipped.
    EXPECT_FALSE(image.Lit(10, x30));
}

TEST(TimeCurve, ConnectorsJoinConsecutiveSamples) {
    Image image(403, 40);
    TimeCurve curve;
    curve.Setup(kCurveFullEffect, 0, &image.world, kCurve, 100, 30, 0, true, false, 2.0f, 0);
    curve.PlotValue(5, -1.0f);
    EXPECT_EQ(image.LitCount(), 8); // the first sample draws no connector
    curve.PlotValue(6, 1.0f);
    // -1: bottom - trunc(-17 + 17 + 2) = 37; 1: bottom - trunc(17 + 17 + 2) = 3.
    const long x = curve.FrameToColumn(6);
    // The connector stands in the new sample's first column and reaches down to row 38, the lower
    // of the two rows of the previous sample.
    for (long y = 3; y <= 38; ++y)
        EXPECT_TRUE(image.Lit(y, x)) << y;
    EXPECT_FALSE(image.Lit(2, x));
    // The sample is 4 columns wide but its connector only one, so the next column stays dark
    // between the samples.
    EXPECT_FALSE(image.Lit(20, x + 1));
    // Without joining no connector is drawn.
    Image other(403, 40);
    TimeCurve loose;
    loose.Setup(kCurveFullEffect, 0, &other.world, kCurve, 100, 30, 0, false, false, 2.0f, 0);
    loose.PlotValue(5, -1.0f);
    loose.PlotValue(6, 1.0f);
    // Two samples of 4 columns by 2 rows, with nothing between them.
    EXPECT_EQ(other.LitCount(), 16);
}

TEST(TimeCurve, RowsBeyondTheImageAreClamped) {
    Image image(403, 40);
    TimeCurve curve;
    curve.Setup(kCurveFullEffect, 0, &image.world, kCurve, 100, 30, 0, false, false, 2.0f, 0);
    // The row would lie below the image, so it is held at 39. The sample's second row cannot go to
    // 40 and is drawn above instead, which keeps the sample 8 pixels in size.
    curve.PlotValue(1, -50.0f);
    EXPECT_TRUE(image.Lit(39, 5));
    EXPECT_TRUE(image.Lit(38, 5)); // the row above, at the bottom
    curve.PlotValue(2, 50.0f);
    EXPECT_TRUE(image.Lit(0, 9));
    EXPECT_TRUE(image.Lit(1, 9));
    EXPECT_EQ(image.LitCount(), 16);
}

TEST(TimeCurve, TimePlotsKeepValuesInTheVerticalRange) {
    Image image(100, 60);
    TimeCurve curve;
    // 2 seconds up at 10 fps: values 0 .. 20, 21 frames over the height.
    curve.Setup(kCurveFullEffect, kCurve2Seconds, &image.world, kCurve, 40, 10, 0, true, true, 0.0f,
                0);
    EXPECT_TRUE(curve.ValueIsTime());
    // The plot is 60 - 6 = 54 rows high. Value 0 sits at row 56, and 21, one past the largest
    // value, at 56 - 54 = 2.
    EXPECT_EQ(curve.ValueToRow(0), 56);
    EXPECT_EQ(curve.ValueToRow(21), 2);
    curve.Plot(3, 0);
    const long x = curve.FrameToColumn(3);
    EXPECT_TRUE(image.Lit(56, x));
    EXPECT_TRUE(image.Lit(57, x));
    Image high(100, 60), nan(100, 60);
    TimeCurve a, b;
    a.Setup(kCurveFullEffect, kCurve2Seconds, &high.world, kCurve, 40, 10, 0, true, true, 0, 0);
    b.Setup(kCurveFullEffect, kCurve2Seconds, &nan.world, kCurve, 40, 10, 0, true, true, 0, 0);
    a.PlotValue(3, 500.0f, kCurve, true);
    // A NaN cannot be ordered against the limits, so it needs its own check: it must land on the
    // same row as a value that is too large, inside the image.
    b.PlotValue(3, std::numeric_limits<float>::quiet_NaN(), kCurve, true);
    // The first curve can supply the row and column for the other two images because size and
    // set-up are the same.
    const long top = curve.ValueToRow(20);
    EXPECT_TRUE(high.Lit(top, x));
    EXPECT_TRUE(nan.Lit(top, x));
    EXPECT_EQ(high.LitCount(), nan.LitCount());
}

TEST(TimeCurve, ScreenBlendsOverTheImage) {
    Image image(403, 40);
    const EnginePixel grey(Pix32(100, 90, 80, 70));
    image.world.Fill(grey);
    const EnginePixel colour(Pix32(40, 200, 100, 255));
    TimeCurve curve;
    curve.Setup(kCurveFullEffect, 0, &image.world, colour, 100, 30, 0, true, false, 2.0f, 0);
    // PlotSample takes a row directly, not a value; frame 0 begins at column 1, where the pixel is
    // read.
    curve.PlotSample(0, 10, colour, true);
    const EnginePixel p = image.At(10, 1);
    EXPECT_EQ(p.red, ScreenChannel(grey.red, colour.red));
    EXPECT_EQ(p.green, ScreenChannel(grey.green, colour.green));
    EXPECT_EQ(p.blue, ScreenChannel(grey.blue, colour.blue));
    // The blend applies to the colour channels only; alpha is set to full although the image held
    // 100.
    EXPECT_EQ(p.alpha, kEngineChannelMax);
}

TEST(TimeCurve, BorderAndMarker) {
    Image image(50, 20);
    TimeCurve curve;
    curve.Setup(kCurve2Seconds, 0, &image.world, kCurve, 1000, 10, 0, true, false, 2.0f, 3);
    curve.DrawBorder();
    EXPECT_TRUE(Equal(image.At(0, 25), TimeCurve::BorderColor()));
    EXPECT_TRUE(Equal(image.At(10, 3), TimeCurve::BorderColor()));
    EXPECT_TRUE(Equal(image.At(16, 46), TimeCurve::BorderColor()));
    EXPECT_FALSE(image.Lit(10, 4));
    curve.DrawFrameMarker(10); // before the window (30 .. 51)
    curve.DrawFrameMarker(60);
    // The border is 4 pixels wide, which leaves 42 x 12 dark pixels inside. An unchanged count
    // shows that neither marker outside the window was drawn.
    EXPECT_EQ(image.LitCount(), 50 * 20 - 42 * 12);
    curve.DrawFrameMarker(40);
    const long x = curve.FrameToColumn(40);
    EXPECT_TRUE(Equal(image.At(10, x), TimeCurve::MarkerColor()));
    // The marker is two columns wide.
    EXPECT_TRUE(Equal(image.At(10, x + 1), TimeCurve::MarkerColor()));
}

// Views a few pixels wide, or an effect of no frames, draw their border and
// nothing else, and the grid's search for a spacing ends.
TEST(TimeCurve, NarrowViewsDrawTheirBorderOnly) {
    const EnginePixel grid(Pix32(150, 150, 150));
    for (SInt32 width = 1; width <= 12; ++width)
        for (UInt8 view : {kCurveFullEffect, kCurve16Seconds, kCurve2Seconds}) {
            Image image(width, 20), border(width, 20);
            TimeCurve curve, frame;
            curve.Setup(view, 0, &image.world, kCurve, 300, 30, 0, true, true, 0, 0);
            curve.DrawBorder();
            curve.DrawGrid(grid, grid, grid, grid);
            frame.Setup(view, 0, &border.world, kCurve, 300, 30, 0, true, true, 0, 0);
            frame.DrawBorder();
            // Below 11 columns the grid must add nothing to the border. Widths 11 and 12 are run
            // only to show that the calls return.
            if (width < 11) {
                for (long y = 0; y < 20; ++y)
                    for (long x = 0; x < width; ++x)
                        ASSERT_TRUE(Equal(image.At(y, x), border.At(y, x))) << width;
            }
        }
    Image image(40, 30);
    TimeCurve empty;
    empty.Setup(kCurveFullEffect, 0, &image.world, kCurve, 0, 30, 0, true, true, 0, 0);
    // An effect of no frames still counts as one visible frame, so the column scale has no zero to
    // divide by.
    EXPECT_FLOAT_EQ(empty.GetVisibleFrames(), 1);
    empty.DrawGrid(grid, grid, grid, grid);
    empty.Plot(0, 0);
    EXPECT_EQ(image.LitCount(), 0);
    // A second set-up replaces the first.
    empty.Setup(kCurveFullEffect, 0, &image.world, kCurve, 36, 30, 0, true, false, 2.0f, 0);
    // The new scale is 37 columns for 36 frames, so frame 36 maps to 37 + 1 = 38.
    EXPECT_EQ(empty.FrameToColumn(36), 38);
}

TEST(TimeCurve, CurveModeFromChoiceAndQuality) {
    struct Case {
        long choice;
        RenderQuality quality;
        bool draws;
        int mode;
    };
    // Choices 1 to 3 draw at quality 1 but not at 2, with mode choice - 1. Choices 4 to 6 give
    // modes 0 to 2 again, and 4 and 6 draw at quality 2.
    const Case cases[] = {{0, 1, false, 0}, {1, 1, true, 0}, {3, 1, true, 2}, {1, 2, false, 0},
                          {3, 2, false, 0}, {4, 2, true, 0}, {5, 1, true, 1}, {6, 2, true, 2}};
    for (const Case& c : cases) {
        // Starts at a value no case expects, because the mode must be written as 0 even when
        // nothing is to be drawn.
        UInt8 mode = 9;
        EXPECT_EQ(GetCurveMode(c.choice, c.quality, &mode), c.draws) << c.choice;
        EXPECT_EQ(mode, c.mode) << c.choice;
        mode = 9;
        EXPECT_EQ(GetCurveViewMode(c.choice, c.quality, &mode), c.draws);
    }
}

TEST(TimeCurve, FramesPerSecondWithoutADuration) {
    // With a duration the rate is frames over seconds, 120 / 4 = 30. Without one it is the
    // quotient of the last two arguments, 2500 / 100 = 25. A quotient below 1 or a zero divisor
    // gives 1, so the rate is not zero in these cases.
    EXPECT_EQ(30, TimeCurveFramesPerSecond(120, 4.0f, 3000, 100));
    EXPECT_EQ(30, TimeCurveFramesPerSecond(0, 0.0f, 3000, 100));
    EXPECT_EQ(25, TimeCurveFramesPerSecond(0, 0.0f, 2500, 100));
    EXPECT_EQ(1, TimeCurveFramesPerSecond(0, 0.0f, 10, 100));
    EXPECT_EQ(1, TimeCurveFramesPerSecond(0, 0.0f, 3000, 0));
}

} // namespace

ZKT_END_NAMESPACE
