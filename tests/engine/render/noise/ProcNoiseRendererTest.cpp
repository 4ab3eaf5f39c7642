/*
 * Checks the octave noise renderer against a model that sums Noise3 directly, and against its own
 * output under other conditions. A test builds a settings block, hands it to a renderer with or
 * without a host, and renders into a float map, an integer process map or a line buffer. Float
 * results lie in 0..1 and process map results in 0..1024, and the inverting modes differ between
 * the two. The host supplies the field flags, the pixel aspect, the abort answers and the queue
 * for parallel bands. Step, start and normaliser are read after a render, and the processor count
 * is set before the host is built.
 */
#include "render/noise/ProcNoiseRenderer.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/Float32Map.h"
#include "render/noise/GradientNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace zkt;

namespace {

// The depth and both offsets are non-zero and differ from each other, so a dropped, swapped or
// wrongly signed term changes the samples.
ProcNoiseDataBlock Block(UInt32 octaves, UInt8 mode) {
    ProcNoiseDataBlock b;
    b.octaves = octaves;
    b.mode = mode;
    b.depth = 0.37f;
    b.horizontalOffset = 1.5f;
    b.verticalOffset = -0.25f;
    return b;
}

// The octave sum: frequencies 1, 2, 4 ..., amplitudes 1, 1/2, 1/4 ...;
// smooth noise maps to (N + 1) / 2 and is normalised by
// 1 / (1 + 1/2 + 1/4 + 1/6 + ...); the other modes sum |N| up to 1.
double Sample(const ProcNoiseDataBlock& b, float x, float y) {
    // The denominator is not the sum of the amplitudes: after 1, octave k adds 1 / (2k). Four
    // octaves give 1 + 1/2 + 1/4 + 1/6 = 1.917, where the amplitudes add up to 1.875. Starting at
    // 1 also makes zero octaves return 0 instead of dividing by zero.
    double f = 1, a = 1, sum = 0, denominator = 1;
    for (UInt32 k = 0; k < b.octaves; ++k) {
        // The coordinates are multiplied in float although the sum is in double, to keep the
        // sample positions close to those of the renderer. The vertical offset is subtracted while
        // the horizontal one is added, and the depth grows with the frequency as well.
        const double n = Noise3(float(f) * (x + b.horizontalOffset),
                                float(f) * (y - b.verticalOffset), float(f) * b.depth);
        sum += b.mode == 0 ? a * (n + 1) / 2 : a * std::fabs(n);
        if (k > 0)
            denominator += 1.0 / (2 * k);
        f *= 2;
        a /= 2;
    }
    // Modes 2 and 3 come back uninverted; the caller applies 1 - v, because whether mode 3 inverts
    // depends on the kind of map.
    return b.mode == 0 ? sum / denominator : std::min(sum, 1.0);
}

// Joins the rows through their line starts and takes Width() values from each, so nothing is
// assumed about how rows are spaced in memory.
std::vector<float> Values(const Float32Map& m) {
    std::vector<float> v;
    for (SInt32 r = 0; r < m.Height(); ++r)
        v.insert(v.end(), m.MapLineStart(r), m.MapLineStart(r) + m.Width());
    return v;
}

std::vector<SInt32> Values(const ChannelProcessMap& m) {
    std::vector<SInt32> v;
    for (SInt32 r = 0; r < m.Height(); ++r)
        v.insert(v.end(), m.MapLineStart(r), m.MapLineStart(r) + m.Width());
    return v;
}

} // namespace

TEST(ProcNoiseRenderer, TheDefaultGridSpansTenUnitsAcrossCentredOnZero) {
    TestHost host;
    ProcNoiseDataBlock block;
    ProcNoiseRenderer renderer(&host, nullptr, block);
    // Rows come first: 2000 high and 1000 wide. Ten units over 1000 columns make a step of 0.01,
    // and square pixels give the rows the same step, hence 20 units down.
    Float32Map map(2000, 1000, 0, 0, false, false);
    renderer.RenderToFloatMap(&map);
    EXPECT_FLOAT_EQ(10.0f, renderer.GetXExtent());
    EXPECT_FLOAT_EQ(0.01f, renderer.GetXStep());
    EXPECT_FLOAT_EQ(0.01f, renderer.GetYStep());
    EXPECT_FLOAT_EQ(-10.0f, renderer.GetYStart()); // 20 units down the height
    // Row r, column c samples (-5 + c x step, -10 + r x step).
    for (auto rc : {std::pair<int, int>{0, 0}, {1999, 999}, {1000, 500}, {37, 411}}) {
        // Adds the step once per column instead of multiplying, so that x gathers the float
        // rounding of a running sum. Over hundreds of columns the two ways drift apart, which
        // matters at a tolerance of 1e-6.
        float x = -5.0f;
        for (int c = 0; c < rc.second; ++c)
            x += 0.01f;
        const float y = float(rc.first) * 0.01f - 10.0f;
        EXPECT_NEAR((Noise3(x, y, 0) + 1) / 2, map.MapValue(rc.first, rc.second), 1e-6);
    }
}

TEST(ProcNoiseRenderer, ModesAndOctavesInBothMaps) {
    TestHost host;
    const SInt32 rows = 9, cols = 23;
    const struct {
        UInt32 octaves;
        UInt8 mode;
    } cases[] = {{1, 0}, {3, 0}, {4, 0}, {1, 1}, {3, 1}, {2, 2}, {1, 2}, {3, 3}, {1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.octaves << " octaves, mode " << int(c.mode));
        const ProcNoiseDataBlock block = Block(c.octaves, c.mode);
        ProcNoiseRenderer renderer(&host, nullptr, block);
        Float32Map fmap(rows, cols, 0, 0, false, false);
        ChannelProcessMap pmap(rows, cols, false, true);
        renderer.RenderToFloatMap(&fmap);
        renderer.RenderToProcessMap(&pmap);
        const float step = 10.0f / cols;
        // Equals the column step, 10 / 23, for square pixels. Half of rows x yStep is taken off
        // below to centre the rows on zero.
        const float yStep = 1000.0f / (cols * 100.0f);
        for (SInt32 r = 0; r < rows; ++r) {
            float x = -5.0f;
            for (SInt32 col = 0; col < cols; ++col, x += step) {
                const double v = Sample(block, x, float(r) * yStep - rows * yStep / 2);
                // Mode 2 is inverted in both maps, mode 3 only in the process map.
                const double inFloat = c.mode == 2 ? 1 - v : v;
                const double inProcess = c.mode >= 2 ? 1 - v : v;
                ASSERT_NEAR(inFloat, fmap.MapValue(r, col), 2e-6);
                ASSERT_LE(fmap.MapValue(r, col), 1.0f);
                // trunc(v x 65536 + 0.5) >> 6 of the map's own float.
                const float f = c.mode == 3 ? 1.0f - fmap.MapValue(r, col) : fmap.MapValue(r, col);
                // Float 1.0 gives 65536 >> 6 = 1024 and 0.5 gives 512. Using the rendered float
                // instead of the model makes an exact comparison possible.
                ASSERT_EQ(SInt32(std::floor(f * 65536.0 + 0.5)) >> 6, pmap.MapValue(r, col));
                // The shift drops up to one unit, so the model may lie almost a whole step higher;
                // the extra 0.01 covers float error.
                ASSERT_NEAR(inProcess * 1024, pmap.MapValue(r, col), 1.01);
            }
        }
    }
}

// An empty sum is 0 in each mode, so only the inversion shows: mode 2 turns it into 1 in both
// maps, mode 3 into 1024 in the process map alone.
TEST(ProcNoiseRenderer, NoOctavesRenderZeroOrOne) {
    TestHost host;
    const struct {
        UInt8 mode;
        float inFloat;
        SInt32 inProcess;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 1024}, {3, 0, 1024}};
    for (const auto& c : cases) {
        ProcNoiseRenderer renderer(&host, nullptr, Block(0, c.mode));
        Float32Map fmap(5, 7, 0, 0, false, false);
        ChannelProcessMap pmap(5, 7, false, true);
        renderer.RenderToFloatMap(&fmap);
        renderer.RenderToProcessMap(&pmap);
        for (float v : Values(fmap))
            EXPECT_EQ(c.inFloat, v) << int(c.mode);
        for (SInt32 v : Values(pmap))
            EXPECT_EQ(c.inProcess, v) << int(c.mode);
    }
}

TEST(ProcNoiseRenderer, TheNormaliserOfTheSmoothMode) {
    // Expected values are 1 / (1 + 1/2 + 1/4 + 1/6 + 1/8 ...), cut off at the octave count. Zero
    // and one octave both leave 1.
    const struct {
        UInt32 octaves;
        double normaliser;
    } cases[] = {{0, 1},
                 {1, 1},
                 {2, 1 / 1.5},
                 {3, 1 / 1.75},
                 {4, 1 / (1.75 + 1 / 6.0)},
                 {5, 1 / (1.75 + 1 / 6.0 + 1 / 8.0)}};
    for (const auto& c : cases) {
        ProcNoiseRenderer renderer(nullptr, nullptr, Block(c.octaves, 0));
        float line[8];
        // Rendered only so that the normaliser is worked out for this block; the line's contents
        // are not looked at.
        renderer.RenderNormalizedLine(line, 8, false);
        EXPECT_NEAR(c.normaliser, renderer.GetNormaliser(), 1e-7) << c.octaves;
    }
}

TEST(ProcNoiseRenderer, NormalisedLines) {
    {
        // Equal values stay as computed.
        ProcNoiseRenderer renderer(nullptr, nullptr, Block(0, 2));
        // Without octaves mode 2 yields 1 everywhere, so maximum minus minimum is 0 and stretching
        // would divide by zero. The values stay at 1 even though the signed range is requested.
        // The -3 filled in beforehand would reveal samples that were not written.
        std::vector<float> line(50, -3.0f);
        renderer.RenderNormalizedLine(line.data(), 50, true);
        for (float v : line)
            EXPECT_EQ(1.0f, v);
    }
    for (bool signedRange : {false, true})
        for (UInt8 mode : {0, 1, 2}) {
            ProcNoiseDataBlock block = Block(3, mode);
            ProcNoiseRenderer renderer(nullptr, nullptr, block);
            std::vector<float> line(300);
            renderer.RenderNormalizedLine(line.data(), 300, signedRange);
            const auto mm = std::minmax_element(line.begin(), line.end());
            // The stretch must hit both ends of the range exactly, not just come close.
            EXPECT_EQ(signedRange ? -1.0f : 0.0f, *mm.first);
            EXPECT_EQ(1.0f, *mm.second);
            // The raw line: x from -5 by 10 / 300, y = -(1000 / (300 x 100)) / 2.
            std::vector<double> raw;
            float x = -5.0f;
            for (int i = 0; i < 300; ++i, x += 10.0f / 300) {
                // A line is sampled like a map of one row: with a step of 10 / 300 the row is
                // centred by starting half a step above zero, at y = -0.0167.
                const double v = Sample(block, x, -(1000.0f / (300 * 100.0f)) / 2);
                raw.push_back(mode == 2 ? 1 - v : v);
            }
            const auto rr = std::minmax_element(raw.begin(), raw.end());
            for (int i : {0, 77, 299}) {
                double n = (raw[i] - *rr.first) / (*rr.second - *rr.first);
                // Maps the raw minimum to 0 and the maximum to 1, or to -1 and 1 when signed.
                // Dividing by a range below 1 enlarges float errors, hence a wider tolerance than
                // for the maps.
                EXPECT_NEAR(signedRange ? 2 * n - 1 : n, line[i], 2e-5);
            }
        }
}

TEST(ProcNoiseRenderer, MirroredLinesAreSymmetric) {
    ProcNoiseRenderer renderer(nullptr, nullptr, Block(2, 1));
    std::vector<float> line(2880, -1.0f), half(1440);
    renderer.RenderNormalizedMirroredLine(line.data(), 2880);
    // The first half of a mirrored line must equal a plain normalised line of half the length, bit
    // for bit; the second half is the same values in reverse.
    renderer.RenderNormalizedLine(half.data(), 1440, false);
    for (int j = 0; j < 1440; ++j) {
        ASSERT_EQ(line[j], line[2879 - j]);
        ASSERT_EQ(half[j], line[j]);
    }
    // The middle of an odd line takes its neighbour's value.
    std::vector<float> odd(7, -1.0f);
    // Seven samples have a half of three: indices 0..2 are copied to 6..4, and index 3 is left
    // over and takes the value of index 2.
    renderer.RenderNormalizedMirroredLine(odd.data(), 7);
    EXPECT_EQ(odd[2], odd[3]);
    EXPECT_EQ(odd[2], odd[4]);
    EXPECT_EQ(odd[0], odd[6]);
    float one = -1.0f;
    // A single sample has an empty half and no neighbour to copy, so the result is defined as 0.
    // The -1 beforehand shows that it is written.
    renderer.RenderNormalizedMirroredLine(&one, 1);
    EXPECT_EQ(0.0f, one);
}

TEST(ProcNoiseRenderer, FieldsAndPixelAspect) {
    Float32Map map(10, 100, 0, 0, false, false);
    TestHost frame;
    ProcNoiseRenderer f0(&frame, nullptr, ProcNoiseDataBlock());
    f0.RenderToFloatMap(&map);
    const float frameStep = f0.GetYStep();
    EXPECT_FLOAT_EQ(0.1f, frameStep);

    TestHost field1, field2;
    field1.fFieldRendering = field2.fFieldRendering = true;
    field2.fField2 = true;
    ProcNoiseRenderer r1(&field1, nullptr, ProcNoiseDataBlock());
    ProcNoiseRenderer r2(&field2, nullptr, ProcNoiseDataBlock());
    r1.RenderToFloatMap(&map);
    // A field holds every second frame row, so its rows lie two frame steps apart, and its 10 rows
    // stand for 20 frame rows: 20 x 0.1 / 2 = 1 above zero.
    EXPECT_FLOAT_EQ(2 * frameStep, r1.GetYStep());
    EXPECT_FLOAT_EQ(-1.0f, r1.GetYStart()); // 20 frame rows of 0.1
    r2.RenderToFloatMap(&map);
    // The second field begins one frame row lower, which is half a field step: -1.0 + 0.1 = -0.9.
    EXPECT_FLOAT_EQ(r1.GetYStart() + r1.GetYStep() / 2, r2.GetYStart());

    TestHost wide;
    wide.fAspectY = 960.0f; // pixel aspect 2
    ProcNoiseRenderer rw(&wide, nullptr, ProcNoiseDataBlock());
    rw.RenderToFloatMap(&map);
    // Pixel aspect 2 halves the horizontal step to 0.05 and leaves the rows alone, so 100 columns
    // cover 5 units instead of 10. The start stays at -5, and the last column lies at -5 + 99 x
    // 0.05 = -0.05.
    EXPECT_FLOAT_EQ(f0.GetXStep() / 2, rw.GetXStep());
    // The row still starts at -5 and ends near 0.
    EXPECT_NEAR((Noise3(-5.0f, -0.5f, 0) + 1) / 2, map.MapValue(0, 0), 1e-6);
    EXPECT_NEAR((Noise3(-5.0f + 99 * 0.05f, -0.5f, 0) + 1) / 2, map.MapValue(0, 99), 1e-5);
}

TEST(ProcNoiseRenderer, AnAbortStopsAtTheNextThirtySecondRow) {
    // One processor keeps the render on a single thread, so rows are finished in order and the
    // stopping point is predictable.
    ScopedProcessorCount one(1);
    TestHost host;
    // The first question, at row 0, is answered with go on and the second, at row 32, with stop.
    // Two calls in total show that nothing is asked after the stop, although row 64 would
    // otherwise be due.
    host.fProgressAnswers = {false, true};
    ProcNoiseRenderer renderer(&host, nullptr, Block(2, 0));
    ChannelProcessMap map(70, 11, false, true);
    // -7 lies outside the 0..1024 a render can write, so it marks rows that were not reached.
    for (SInt32 r = 0; r < 70; ++r)
        std::fill(map.MapLineStart(r), map.MapLineStart(r) + 11, -7);
    renderer.RenderToProcessMap(&map);
    EXPECT_EQ(2u, host.fProgressCalls.size());
    // Rows 0..31 must have been overwritten and rows 32..69 must still hold the marker.
    for (SInt32 r = 0; r < 70; ++r)
        EXPECT_EQ(r >= 32, map.MapValue(r, 5) == -7) << r;
}

TEST(ProcNoiseRenderer, WithoutAHostMapsRenderOnThisThread) {
    ProcNoiseRenderer alone(nullptr, nullptr, Block(3, 1));
    TestHost host;
    ProcNoiseRenderer hosted(&host, nullptr, Block(3, 1));
    Float32Map a(13, 17, 0, 0, false, false), b(13, 17, 0, 0, false, false);
    alone.RenderToFloatMap(&a);
    hosted.RenderToFloatMap(&b);
    // Exact equality: having a host must not alter the values, only how the work is run.
    EXPECT_EQ(Values(b), Values(a));
    // Empty and missing maps are left alone.
    Float32Map empty(0, 0, 0, 0, false, false);
    alone.RenderToFloatMap(&empty);
    alone.RenderToFloatMap(nullptr);
    alone.RenderToProcessMap(nullptr);
}

TEST(ProcNoiseRenderer, BandsOnTheQueueEqualASerialRun) {
    // 203 rows divide evenly by neither 4 nor 64, so equal bands cannot cover the map and leftover
    // rows have to be handled too.
    const SInt32 rows = 203, cols = 131;
    for (UInt8 mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(int(mode));
        std::vector<float> serialF;
        std::vector<SInt32> serialP;
        {
            // Must come before the host, which has no bank queue when there is one processor. The
            // inner braces end its scope, so that the counts below start from the restored value.
            ScopedProcessorCount one(1);
            TestHost host;
            EXPECT_EQ(nullptr, host.GetBankQueue());
            ProcNoiseRenderer renderer(&host, nullptr, Block(3, mode));
            Float32Map f(rows, cols, 0, 0, false, false);
            ChannelProcessMap p(rows, cols, false, true);
            renderer.RenderToFloatMap(&f);
            renderer.RenderToProcessMap(&p);
            serialF = Values(f);
            serialP = Values(p);
        }
        for (int cpus : {4, 64}) {
            ScopedProcessorCount several(cpus);
            TestHost host;
            EXPECT_NE(nullptr, host.GetBankQueue());
            ProcNoiseRenderer renderer(&host, nullptr, Block(3, mode));
            Float32Map f(rows, cols, 0, 0, false, false);
            ChannelProcessMap p(rows, cols, false, true);
            renderer.RenderToFloatMap(&f);
            renderer.RenderToProcessMap(&p);
            const std::vector<float> bandedF = Values(f);
            // Compares bytes rather than values, so even a last-bit difference at a band edge
            // fails. The 4 is the size of a float.
            EXPECT_EQ(0, std::memcmp(serialF.data(), bandedF.data(), serialF.size() * 4)) << cpus;
            EXPECT_EQ(serialP, Values(p)) << cpus;
            // Banded renders do not ask the host for progress, unlike the serial one in the abort
            // test.
            EXPECT_TRUE(host.fProgressCalls.empty());
        }
    }
}
