// Fill sources: colour ramps, the point mapper, the supersampler, and the
// linear, radial, angular and bitmap sources.
#include "render/paths/FillSources.h"

#include "PathTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using namespace zkt;

namespace {

// Checks the packed colours that ramps, samplers and sources return against values worked out by
// hand. Most tests walk a table of cases: they set up a texture record with its stops behind it,
// build the source from the record and a path matrix, and ask for one point. The ramp tests matter
// to the rest, because the gradient cases are chosen by ramp position: with kThreeStops, 0.25 is
// half red and 0.75 is half-way from red to white. Points and lengths are 16.16, ramp positions
// have 30 fraction bits, and angles are 16.16 radians.
constexpr int kBits = kPackedChannelBits;
constexpr TPackedColor kMax = kPackedChannelMax;

// Alpha takes the lowest channel, then red, green and blue upwards, so with 8-bit channels
// Color(1, 2, 3, 255) is 0x030201FF. Nothing is masked: an argument above the channel's range
// would spill into its neighbour. The parameters are already TPackedColor, so the shifts are done
// at that type's width.
TPackedColor Color(TPackedColor r, TPackedColor g, TPackedColor b, TPackedColor a) {
    return a | (r << kBits) | (g << 2 * kBits) | (b << 3 * kBits);
}
// The mask drops green and blue, which sit above red. The result is signed so that it compares
// directly with the SInt32 limits in the tests.
SInt32 Red(TPackedColor c) {
    return SInt32((c >> kBits) & kPackedChannelMask);
}

const TPackedColor kBlack = Color(0, 0, 0, kMax);
const TPackedColor kWhite = Color(kMax, kMax, kMax, kMax);
const TPackedColor kRed = Color(kMax, 0, 0, kMax);

// Points are row vectors: x' = m00 x + m10 y + tx, with the translation in the third row. The
// third column holds 30-bit fractions and gives w; 0, 0, kFract1 keeps w at 1, and the perspective
// tests overwrite entries of it.
MatrixRecord Matrix(Fixed m00, Fixed m01, Fixed m10, Fixed m11, Fixed tx = 0, Fixed ty = 0) {
    return {{{m00, m01, 0}, {m10, m11, 0}, {tx, ty, kFract1}}};
}
const MatrixRecord kIdentity = Matrix(0x10000, 0, 0, 0x10000);

// Black at 0, red at 0.5, white at 1.0, each middle half-way.
const TGradientStop kThreeStops[3] = {
    {0, 0x10000000, kBlack}, {0x20000000, 0x30000000, kRed}, {kFract1, kFract1, kWhite}};

// A texture record of the given type followed by stops.
template <typename Record> struct WithStops {
    // The sources are handed only this record and read the stops from the memory behind it, so
    // nothing may be declared between the two members.
    Record record{};
    TGradientStop stops[3];
    explicit WithStops(const TGradientStop* from = kThreeStops, SInt32 count = 3) {
        record.stopCount = count;
        // There is room for three stops, so count must not exceed 3. With fewer, the remaining
        // entries stay unset and stopCount keeps them from being used.
        std::memcpy(stops, from, sizeof(TGradientStop) * count);
    }
};
// Padding between the two members would make a source read its first stop from the wrong bytes, so
// the build stops instead.
static_assert(offsetof(WithStops<TLinearGradient>, stops) == sizeof(TLinearGradient),
              "stops follow the count");

// Segment 0 is everything up to and including the first stop, segment k runs from stop k - 1 up to
// but not including stop k, and the stop count stands for the last stop and beyond. An interior
// stop therefore belongs to the segment it opens: 0x1FFFFFFF is in 1, 0x20000000 in 2.
TEST(CGradientRamp, Segments) {
    CGradientRamp ramp(3, kThreeStops);
    struct Case {
        Fract p;
        SInt32 segment;
    } cases[] = {{-5, 0},         {0, 0},          {1, 1},       {0x1FFFFFFF, 1},
                 {0x20000000, 2}, {0x3FFFFFFF, 2}, {kFract1, 3}, {0x7FFFFFFF, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(c.segment, ramp.FindStopSegment(c.p)) << c.p;
    // With one stop there are no segments, and a position past that stop (0x30000000 against
    // 0x20000000) still gives 0 rather than the stop count.
    CGradientRamp single(1, kThreeStops + 1);
    EXPECT_EQ(0, single.FindStopSegment(0x30000000));
}

TEST(CGradientRamp, Colors) {
    CGradientRamp ramp(3, kThreeStops);
    // Half of kMax, truncated: 127 of 255, 0x4000 of 0x8000.
    const TPackedColor half = kMax / 2;
    // A quarter into the first segment is half-way to its middle: f = 0.25.
    const TPackedColor quarter = (kMax * 0x4000) >> 16;
    // Each segment is blended in two halves around its own middle, where the mix is one half.
    // 0x08000000 is half-way from the stop at 0 to the middle at 0x10000000, so f = 0.25 = 0x4000
    // and red is 255 * 0x4000 >> 16 = 63 with 8-bit channels.
    struct Case {
        const char* what;
        Fract p;
        TPackedColor expected;
    } cases[] = {
        {"before the first stop", -0x1000, kBlack},
        {"first stop", 0, kBlack},
        {"middle of the first segment", 0x10000000, Color(half, 0, 0, kMax)},
        {"half-way to the middle", 0x08000000, Color(quarter, 0, 0, kMax)},
        {"on the interior stop", 0x20000000, kRed},
        {"middle of the second segment", 0x30000000, Color(kMax, half, half, kMax)},
        {"last stop", kFract1, kWhite},
        {"past the last stop", 0x7FFFFFFF, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ramp.ColorAtPosition(c.p)) << c.what;

    CGradientRamp single(1, kThreeStops + 1);
    for (Fract p : {-1, 0, 0x12345678, kFract1})
        EXPECT_EQ(kRed, single.ColorAtPosition(p));
    // No stops gives 0, which is transparent as well as black, and the null stop pointer must not
    // be read.
    CGradientRamp none(0, nullptr);
    EXPECT_EQ(0u, none.ColorAtPosition(0x1000));
}

TEST(CGradientRamp, TwoStopsGoThroughTheTable) {
    const TGradientStop stops[2] = {{0, 0x20000000, kBlack}, {kFract1, kFract1, kWhite}};
    CGradientRamp ramp(2, stops);
    // Entry 128 is the colour at 128 * 0x404040: f = (257 >> 1) + 0x8000.
    const TPackedColor mid = (kMax * 32896) >> 16;
    // The table has 256 entries, so the index is the position shifted down by 22 bits. 0x003FFFFF
    // still falls in entry 0, 0x20000000 in entry 128 and 0x3FFFFFFF in entry 255. 1.0 gives 256,
    // which wraps to entry 0 and so to black, where the three-stop ramp stays on its last colour.
    struct Case {
        Fract p;
        TPackedColor expected;
    } cases[] = {{0, kBlack},
                 {0x003FFFFF, kBlack},
                 {0x20000000, Color(mid, mid, mid, kMax)},
                 {0x3FFFFFFF, kWhite},
                 {kFract1, kBlack}}; // the index keeps 8 bits
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ramp.ColorAtPosition(c.p)) << c.p;
}

TEST(CPointMapper, StepsAndJumpsAgree) {
    const MatrixRecord scale = Matrix(0x20000, 0, 0, 0x30000, 0x50000, -0x10000);
    // A new mapper already holds the image of (0, 0), which is the translation (5, -1), before Map
    // is called.
    CPointMapper mapper(scale);
    EXPECT_EQ(0x50000, mapper.X());
    EXPECT_EQ(-0x10000, mapper.Y());
    // The rows run in order on one mapper, because each starts from the point the last one left
    // behind; reordering them would turn steps into jumps. The results must follow the matrix
    // either way: x' = 2x + 5 and y' = 3y - 1, so (2, 5) gives (9, 14) and (-3, 0.5) gives (-1,
    // 0.5).
    struct Case {
        Fixed x, y, ex, ey;
    } cases[] = {
        {0x10000, 0, 0x70000, -0x10000},      // one pixel right
        {0x20000, 0, 0x90000, -0x10000},      // and another
        {0x20000, 0x10000, 0x90000, 0x20000}, // one pixel down
        {0x20000, 0x50000, 0x90000, 0xE0000}, // a jump
        {-0x30000, 0x8000, -0x10000, 0x8000}, // negative, half a pixel
        {-0x20000, 0x8000, 0x10000, 0x8000},  // a step from there
    };
    for (const Case& c : cases) {
        mapper.Map(c.x, c.y);
        EXPECT_EQ(c.ex, mapper.X()) << c.x << "," << c.y;
        EXPECT_EQ(c.ey, mapper.Y()) << c.x << "," << c.y;
    }
}

TEST(CPointMapper, Perspective) {
    // w = x + 1.
    MatrixRecord m = kIdentity;
    m.matrix[0][2] = kFract1;
    CPointMapper mapper(m);
    // The last row is one pixel right of the row before, where adding a fixed amount to the
    // divided point would go wrong. At (3, 2) w is 4, giving 0.75 and 0.5; at (4, 2) w is 5,
    // giving 0.8 and 0.4, rounded to the nearest 1/65536: 0xCCCD and 0x6666.
    struct Case {
        Fixed x, y, ex, ey;
    } cases[] = {{0x10000, 0, 0x8000, 0},
                 {0x30000, 0x20000, 0xC000, 0x8000},
                 {0x40000, 0x20000, 0xCCCD, 0x6666}};
    for (const Case& c : cases) {
        mapper.Map(c.x, c.y);
        EXPECT_EQ(c.ex, mapper.X());
        EXPECT_EQ(c.ey, mapper.Y());
    }
}

// Samples a function of the point, counting the samples.
class TestSampler : public CSuperSampler {
public:
    // A plain function pointer, so a lambda passed here cannot capture; anything it needs has to
    // be static or constant.
    TPackedColor (*fn)(Fixed, Fixed);
    int samples = 0;
    // The depth limit is a field of the base class, so it is set in the body, once the base has
    // been constructed.
    TestSampler(TPackedColor (*f)(Fixed, Fixed), SInt32 depth) : fn(f) { fMaxDepth = depth; }
    TPackedColor PointSample(Fixed x, Fixed y) override {
        ++samples;
        return fn(x, y);
    }
};

TEST(CSuperSampler, Averages) {
    // White left of x = 0.5, black right of it; alpha everywhere full.
    auto edge = [](Fixed x, Fixed) { return x < 0x8000 ? kWhite : kBlack; };
    // Depth 0 blends the three corners of each triangle: (w + b + 2b) / 4
    // and (w + b + 2w) / 4, then their mean.
    TestSampler flat(edge, 0);
    // With 8-bit channels the triangles give 63 and 191, and their mean is (63 + 191 + 1) >> 1 =
    // 127. Alpha is kMax at all corners and has to come through the averaging unchanged.
    const TPackedColor flatGrey = ((kMax >> 2) + ((3 * kMax) >> 2) + 1) >> 1;
    EXPECT_EQ(Color(flatGrey, flatGrey, flatGrey, kMax), flat.Sample(0, 0));
    // Depth 1 also samples the centre (black): triangles (w/4 + 0) / 2 and
    // (w/2 + w/4) / 2 with rounded means.
    TestSampler deep(edge, 1);
    const TPackedColor q = kMax >> 2, h = (2 * kMax) >> 2;
    // With 8-bit channels q is 63 and h is 127. The triangles come to (63 + 1) >> 1 = 32 and (127
    // + 63 + 1) >> 1 = 95, and the pixel to (32 + 95 + 1) >> 1 = 64. It is darker than at depth 0
    // because x = 0.5 counts as black.
    const TPackedColor grey = (((q + 1) >> 1) + ((h + q + 1) >> 1) + 1) >> 1;
    EXPECT_EQ(Color(grey, grey, grey, kMax), deep.Sample(0, 0));
    EXPECT_EQ(6, deep.samples); // the corners and each triangle's centre
}

TEST(CSuperSampler, UniformPixelsAndTheCornerCache) {
    auto uniform = [](Fixed, Fixed) { return kRed; };
    // Depth 4 allows subdivision, but four equal corners end it at once, so the count shows corner
    // samples alone. The sampler keeps the corners of its last pixel between calls, which makes
    // the order of the Sample calls part of the test: 4 for the first pixel, 2 more for its
    // right-hand neighbour, then 4 after the change of line.
    TestSampler s(uniform, 4);
    EXPECT_EQ(kRed, s.Sample(0x30000, 0x20000));
    EXPECT_EQ(4, s.samples);
    EXPECT_EQ(kRed, s.Sample(0x40000, 0x20000)); // reuses the right-hand corners
    EXPECT_EQ(6, s.samples);
    EXPECT_EQ(kRed, s.Sample(0x40000, 0x30000)); // another line
    EXPECT_EQ(10, s.samples);
}

TEST(CSuperSampler, Tolerance) {
    // Neighbouring corners that differ by less than the depth-0 tolerance
    // give the right-angle corner's colour without further samples.
#if ZKT_IS_16BIT
    const TPackedColor a = 12800, b = 13000; // under 256 apart
#else
    const TPackedColor a = 100, b = 101;
#endif
    // Static because the lambda below must not capture if it is to become the sampler's function
    // pointer.
    static TPackedColor left, right;
    left = Color(a, a, a, kMax);
    right = Color(b, b, b, kMax);
    TestSampler s([](Fixed x, Fixed) { return x < 0x8000 ? left : right; }, 4);
    // One triangle has its right angle on the left side and gives a, the other on the right and
    // gives b, so the pixel is their rounded mean: (100 + 101 + 1) >> 1 = 101.
    const TPackedColor m = (a + b + 1) >> 1;
    EXPECT_EQ(Color(m, m, m, kMax), s.Sample(0, 0));
    EXPECT_EQ(4, s.samples);
}

TEST(CLinearGradientSource, ProjectionOntoTheDirection) {
    MatrixRecord perspective = kIdentity;
    perspective.matrix[1][2] = 10737418; // 0.01: w = 1 on the line y = 0
    // The device point goes back through the path and texture matrices, then its distance along
    // the angle from originX is divided by the length of 10 and clamped to the ramp. For the
    // scaled and moved path, x = 114 gives (114 - 100) / 2 = 7, less the origin 2 is 5, half the
    // length and so red. 102944 is a quarter turn, which points along positive y.
    struct Case {
        const char* what;
        Fixed originX, angle;
        MatrixRecord texture, path;
        Fixed x, y;
        TPackedColor expected;
    } cases[] = {
        {"at the origin", 0, 0, kIdentity, kIdentity, 0, 0, kBlack},
        {"before the origin", 0, 0, kIdentity, kIdentity, -0x30000, 0x70000, kBlack},
        {"half the length", 0, 0, kIdentity, kIdentity, 0x50000, 0x70000, kRed},
        {"at the length", 0, 0, kIdentity, kIdentity, 0xA0000, 0, kWhite},
        {"beyond", 0, 0, kIdentity, kIdentity, 0x100000, 0, kWhite},
        {"quarter: middle of the first segment", 0, 0, kIdentity, kIdentity, 0x28000, 0,
         Color(kMax / 2, 0, 0, kMax)},
        {"downwards", 0, 102944, kIdentity, kIdentity, 0, 0x50000, kRed},
        {"origin moved", 0x20000, 0, kIdentity, kIdentity, 0x70000, 0, kRed},
        {"path scaled and moved", 0x20000, 0, kIdentity, Matrix(0x20000, 0, 0, 0x20000, 0x640000),
         0x720000, 0, kRed},
        {"texture scaled", 0, 0, Matrix(0x20000, 0, 0, 0x10000), kIdentity, 0xA0000, 0, kRed},
        {"perspective", 0, 0, kIdentity, perspective, 0x50000, 0, kRed},
    };
    for (const Case& c : cases) {
        WithStops<TLinearGradient> g;
        g.record.originX = c.originX;
        g.record.length = 0xA0000;
        g.record.angle = c.angle;
        g.record.matrix = c.texture;
        CLinearGradientSource source(g.record, c.path);
        EXPECT_EQ(c.expected, source.ColorAt(c.x, c.y)) << c.what;
    }
}

TEST(CRadialGradientSource, DistanceFromTheCentre) {
    // Centre and radius are in path units, here (10, 10) and 10. (13, 14) is 3 and 4 away, so its
    // distance is 5 and its position 0.5. With the path doubled, (30, 20) goes back to (15, 10),
    // again 5 from the centre. Distances past the radius stay on the last colour.
    struct Case {
        const char* what;
        MatrixRecord path;
        Fixed x, y;
        TPackedColor expected;
    } cases[] = {
        {"centre", kIdentity, 0xA0000, 0xA0000, kBlack},
        {"half the radius", kIdentity, 0xF0000, 0xA0000, kRed},
        {"3-4-5", kIdentity, 0xD0000, 0xE0000, kRed},
        {"at the radius", kIdentity, 0x140000, 0xA0000, kWhite},
        {"beyond", kIdentity, 0, 0, kWhite},
        {"path scaled", Matrix(0x20000, 0, 0, 0x20000), 0x1E0000, 0x140000, kRed},
    };
    for (const Case& c : cases) {
        WithStops<TRadialGradient> g;
        g.record.centerX = g.record.centerY = 0xA0000;
        g.record.radius = 0xA0000;
        g.record.matrix = kIdentity;
        CRadialGradientSource source(g.record, c.path);
        EXPECT_EQ(c.expected, source.ColorAt(c.x, c.y)) << c.what;
    }
}

TEST(CConicalGradientSource, AngleAroundTheCentre) {
    const TPackedColor quarterRed = (kMax * 0x4000) >> 16;
    // The position is the share of a full turn from the start angle, going from positive x towards
    // positive y. (10, 10) is an eighth, 0.125, which is half-way to the first segment's middle
    // and so a quarter red. Starting a quarter turn later moves half a turn back to 0.25. The
    // centre has no angle and takes the first colour.
    struct Case {
        const char* what;
        Fixed start, x, y;
        TPackedColor expected;
    } cases[] = {
        {"centre", 0, 0, 0, kBlack},
        {"an eighth of a turn", 0, 0xA0000, 0xA0000, Color(quarterRed, 0, 0, kMax)},
        {"a quarter", 0, 0, 0xA0000, Color(kMax / 2, 0, 0, kMax)},
        {"half a turn", 0, -0xA0000, 0, kRed},
        {"start a quarter on", 102944, -0xA0000, 0, Color(kMax / 2, 0, 0, kMax)},
    };
    for (const Case& c : cases) {
        WithStops<TConicalGradient> g;
        g.record.startAngle = c.start;
        CConicalGradientSource source(g.record, kIdentity);
        EXPECT_EQ(c.expected, source.ColorAt(c.x, c.y)) << c.what;
    }
}

TEST(CConicalGradientSource, SupersampledAtTheSeam) {
    // Black to white around the turn: just above the seam is nearly white,
    // just below nearly black; a pixel across it mixes the two.
    const TGradientStop stops[2] = {{0, 0x20000000, kBlack}, {kFract1, kFract1, kWhite}};
    WithStops<TConicalGradient> g(stops, 2);
    CConicalGradientSource source(g.record, kIdentity);
    // The pixel spans y from -0.5 to 0.5 at x = 100, so it straddles the line where the ramp jumps
    // from its end to its start. A single sample at its corner would be nearly white and fail the
    // upper limit; the two PointSample checks below show that the unmixed sides really are that
    // far apart.
    const SInt32 red = Red(source.ColorAt(0x640000, -0x8000));
    EXPECT_GT(red, SInt32(kMax) / 4);
    EXPECT_LT(red, SInt32(kMax) * 3 / 4);
    EXPECT_GT(Red(source.PointSample(0x640000, -0x8000)), SInt32(kMax) * 99 / 100);
    EXPECT_LT(Red(source.PointSample(0x640000, 0x8000)), SInt32(kMax) / 100 + 1);
}

// The checkerboard's pattern, by bitmap pixel.
TPackedColor Checker(SInt32 x, SInt32 y) {
    static const char* rows[4] = {"BBWW", "BBWW", "WWBB", "WWBB"};
    // The remainder keeps the sign of its left operand, so 4 is added and the remainder taken
    // again: -5 gives -1, then 3, then column 3. Without that, negative coordinates would index
    // before the table.
    return rows[((y % 4) + 4) % 4][((x % 4) + 4) % 4] == 'B' ? kBlack : kWhite;
}

TBitmapTexture BitmapRecord(SInt32 flags, const MatrixRecord& m, Fract opacity = kFract1) {
    // Zeroing the record first leaves the fields that are not passed in at 0.
    TBitmapTexture r{};
    r.flags = flags;
    r.opacity = opacity;
    r.matrix = m;
    return r;
}

TEST(CBitmapSource, DefaultCheckerboard) {
    CBitmapSource source(BitmapRecord(0, kIdentity), nullptr, kIdentity);
    EXPECT_FALSE(source.IsSuperSampled());
    // The range reaches past one 4 x 4 tile on both sides of 0, so it covers the wrap at negative
    // coordinates as well as positive ones.
    for (SInt32 y = -5; y < 9; ++y)
        for (SInt32 x = -5; x < 9; ++x)
            ASSERT_EQ(Checker(x, y), source.ColorAt(x * 0x10000, y * 0x10000)) << x << "," << y;
    // The path moves it two pixels right.
    CBitmapSource moved(BitmapRecord(0, kIdentity), nullptr,
                        Matrix(0x10000, 0, 0, 0x10000, 0x20000));
    // Device x = 2 goes back to bitmap column 0, which is black, and device x = 0 to column -2,
    // which wraps to 2 and is white.
    EXPECT_EQ(kBlack, moved.ColorAt(0x20000, 0));
    EXPECT_EQ(kWhite, moved.ColorAt(0, 0));
    // An absolute matrix ignores the path's.
    CBitmapSource absolute(BitmapRecord(kBitmapAbsoluteMatrix, kIdentity), nullptr,
                           Matrix(0x10000, 0, 0, 0x10000, 0x20000));
    EXPECT_EQ(kBlack, absolute.ColorAt(0, 0));
}

TEST(CBitmapSource, DefaultIsSafeFromTwoThreads) {
    // Each thread adds only to its own element, so the counters need no lock, and they are read
    // after both joins. The threads count mismatches instead of asserting, which leaves the
    // verdict to the main thread.
    std::vector<int> wrong(2, 0);
    auto draw = [&wrong](int t) {
        for (int i = 0; i < 50; ++i) {
            CBitmapSource source(BitmapRecord(0, kIdentity), nullptr, kIdentity);
            for (SInt32 x = 0; x < 8; ++x)
                wrong[t] += source.ColorAt(x * 0x10000, (i % 4) * 0x10000) != Checker(x, i % 4);
        }
    };
    std::thread a(draw, 0), b(draw, 1);
    a.join();
    b.join();
    EXPECT_EQ(0, wrong[0] + wrong[1]);
}

TEST(CBitmapSource, OpacityAndDegenerateMatrices) {
    CBitmapSource faded(BitmapRecord(0, kIdentity, 0x20000000), nullptr, kIdentity);
    // (alpha * 2^29 + 2^29) >> 30.
    const TPackedColor halfAlpha = (kMax + 1) >> 1;
    EXPECT_EQ(Color(0, 0, 0, halfAlpha), faded.ColorAt(0, 0));
    // Opacity scales alpha alone. The colour channels keep kMax, so the result is not
    // premultiplied.
    EXPECT_EQ(Color(kMax, kMax, kMax, halfAlpha), faded.ColorAt(0x20000, 0));

    // Each has determinant 0, the second because 1 x 2 - 1 x 2 = 0, and so cannot be inverted to
    // find a bitmap pixel. Such a source has to return 0 everywhere and must not ask for
    // supersampling.
    const MatrixRecord singular[] = {Matrix(0, 0, 0, 0), Matrix(0x10000, 0x10000, 0x20000, 0x20000),
                                     Matrix(0x10000, 0, 0, 0)};
    for (const MatrixRecord& m : singular) {
        CBitmapSource source(BitmapRecord(0, m), nullptr, kIdentity);
        EXPECT_FALSE(source.IsSuperSampled());
        EXPECT_EQ(0u, source.ColorAt(0, 0));
        EXPECT_EQ(0u, source.ColorAt(0x30000, 0x20000));
    }
    // m00 m11 + m01 m10 is 0 here, but the determinant is not: drawn.
    CBitmapSource turned(BitmapRecord(0, Matrix(0, 0x10000, -0x10000, 0)), nullptr, kIdentity);
    EXPECT_NE(0u, turned.ColorAt(0, 0));
}

TEST(CBitmapSource, SupersampledWhenMinified) {
    // The scale runs from bitmap to device pixels, so 0x8000 puts two bitmap pixels into one
    // device pixel. Only shrinking turns supersampling on, and the depth grows with it. The depth
    // is compared only for supersampled sources.
    struct Case {
        const char* what;
        SInt32 flags;
        Fixed scale;
        bool superSampled;
        SInt32 depth;
    } cases[] = {
        {"1:1", 0, 0x10000, false, 0},
        {"magnified", 0, 0x20000, false, 0},
        {"minified by 2", 0, 0x8000, true, 2},
        {"minified by 4", 0, 0x4000, true, 5},
        {"minified, never supersample", kBitmapNoSuperSample, 0x8000, false, 0},
    };
    for (const Case& c : cases) {
        CBitmapSource source(BitmapRecord(c.flags, Matrix(c.scale, 0, 0, c.scale)), nullptr,
                             kIdentity);
        EXPECT_EQ(c.superSampled, source.IsSuperSampled()) << c.what;
        if (c.superSampled) {
            EXPECT_EQ(c.depth, source.MaxDepth()) << c.what;
        }
    }
    // Minified by 2 each device pixel spans a 2 x 2 square and its corners
    // alternate: grey, not black or white.
    CBitmapSource minified(BitmapRecord(0, Matrix(0x8000, 0, 0, 0x8000)), nullptr, kIdentity);
    // The corners of device pixel (0, 0) fall on bitmap pixels (0, 0), (2, 0), (0, 2) and (2, 2):
    // black, white, white, black.
    const SInt32 red = Red(minified.ColorAt(0, 0));
    EXPECT_GT(red, 0);
    EXPECT_LT(red, SInt32(kMax));
}

TEST(CBitmapSource, OwnBitmapTiledOrNot) {
    const TPackedColor a = Color(1, 2, 3, kMax), b = Color(4, 5, 6, kMax), c = Color(7, 8, 9, kMax),
                       d = Color(10, 11, 12, kMax);
    const TPackedColor pixels[4] = {a, b, c, d};
    // The bounds are given as top, left, bottom, right, and the bottom and right edges lie
    // outside: columns 20 and 21, rows 10 and 11. Untiled points beyond them are 0. Tiled ones
    // wrap relative to the top left corner, so (19, 9) becomes (21, 11), which is d.
    CMemoryBitmap bitmap(10, 20, 12, 22, 2 * sizeof(TPackedColor), pixels);
    struct Case {
        SInt32 flags;
        SInt32 x, y;
        TPackedColor expected;
    } cases[] = {
        {0, 20, 10, a},           {0, 21, 10, b},          {0, 20, 11, c},         {0, 21, 11, d},
        {0, 22, 10, 0},           {0, 19, 10, 0},          {0, 20, 9, 0},          {0, 20, 12, 0},
        {kBitmapTile, 22, 10, a}, {kBitmapTile, 19, 9, d}, {kBitmapTile, 0, 0, a},
    };
    for (const Case& k : cases) {
        CBitmapSource source(BitmapRecord(k.flags, kIdentity), &bitmap, kIdentity);
        EXPECT_EQ(k.expected, source.ColorAt(k.x * 0x10000, k.y * 0x10000)) << k.x << "," << k.y;
    }
    // The caller owns the clone. It has to keep the bounds too: (21, 11) is the last pixel and
    // (22, 11) already lies outside.
    BaseBitmap* copy = bitmap.Clone();
    EXPECT_EQ(d, copy->PixelAt(21, 11));
    EXPECT_EQ(0u, copy->PixelAt(22, 11));
    delete copy;
}

// The square (0, 0) to (20, 20), clockwise, as a path.
struct Square {
    pathtest::StoredPath stored{{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}};
    std::unique_ptr<LPath> owner;
    Square() {
        const SInt32 bytes = 4 + 4 + 4 + 4 * 8; // counts, control bits, points
        TPathBlock* block = NewPathBlock(bytes);
        std::memcpy(block->Path(), stored.Path(), bytes);
        owner = std::make_unique<LPath>(block);
        // The LPath holds its own reference to the block, so the one NewPathBlock returned is
        // given up here and the path alone keeps the block alive.
        ReleasePathBlock(block);
    }
    const LPath& path() const { return *owner; }
};

constexpr Fixed P(double v) {
    return Fixed(v * 65536);
}
const TPackedColor kHalf = kMax / 2;
const TPackedColor kQuarter = (kMax * 0x4000) >> 16;

TEST(CPenGradientSource, DistanceOverTheWidth) {
    // ColorAt takes the pixel's corner and measures from its centre.
    struct Case {
        const char* what;
        MatrixRecord matrix;
        Fixed x, y;
        TPackedColor expected;
    } cases[] = {
        {"on the outline", kIdentity, P(-0.5), P(9.5), kBlack},
        {"half the width inside", kIdentity, P(4.5), P(9.5), kRed},
        {"half the width outside", kIdentity, P(24.5), P(9.5), kRed},
        {"at the width", kIdentity, P(9.5), P(9.5), kWhite},
        {"path scaled: path units", Matrix(0x20000, 0, 0, 0x20000), P(9.5), P(19.5), kRed},
    };
    Square square;
    for (const Case& c : cases) {
        WithStops<TPenGradient> g;
        CPenGradientSource source(g.record, c.matrix, square.path(), P(10));
        EXPECT_EQ(c.expected, source.ColorAt(c.x, c.y)) << c.what;
    }
}

TEST(COutsetGradientSource, BandAcrossTheOutline) {
    // The band runs from 5 outside the outline, at position 0, to 5 inside, at 1.0, with the
    // outline itself at 0.5. x = 2 measures from 2.5, half-way from the outline to the inner
    // limit: 0.5 + 0.25 = 0.75. Points outside the band stay on the end colours.
    struct Case {
        const char* what;
        Fixed x, y;
        TPackedColor expected;
    } cases[] = {
        {"deep inside", P(9.5), P(9.5), kWhite},
        {"on the outline", P(-0.5), P(9.5), kRed},
        {"a quarter into the band", P(2), P(9.5), Color(kMax, kHalf, kHalf, kMax)},
        {"at the outset", P(24.5), P(9.5), kBlack},
        {"beyond the outset", P(29.5), P(9.5), kBlack},
    };
    Square square;
    for (const Case& c : cases) {
        WithStops<TPenGradient> g;
        COutsetGradientSource source(g.record, kIdentity, square.path(), P(5));
        EXPECT_EQ(c.expected, source.ColorAt(c.x, c.y)) << c.what;
    }
}

TEST(CEdgeAngleSource, DirectionAgainstTheReference) {
    // The position is the angle between the reference and the direction across the nearest edge
    // into the shape, divided by half a turn. Above the square that direction is down: a quarter
    // turn from reference 0, hence 0.5, and 0 from a downward reference. A point inside near the
    // top gets the same direction, except that the stroke source reverses it there. The reference
    // may exceed a full turn.
    struct Case {
        const char* what;
        Fixed reference;
        bool stroke;
        Fixed x, y;
        TPackedColor expected;
    } cases[] = {
        {"right of the square: opposite", 0, false, P(25), P(10), kWhite},
        {"above: a quarter turn", 0, false, P(10), P(-3), kRed},
        {"above, reference down", 102944, false, P(10), P(-3), kBlack},
        {"reference past a turn", 102944 + 411776, false, P(10), P(-3), kBlack},
        {"inside near the top", 102944, false, P(10), P(2), kBlack},
        {"stroke: inside turned round", 102944, true, P(10), P(2), kWhite},
        {"stroke: outside as the edge", 102944, true, P(10), P(-3), kBlack},
    };
    Square square;
    for (const Case& c : cases) {
        WithStops<TEdgeAngleGradient> g;
        g.record.referenceAngle = c.reference;
        std::unique_ptr<CEdgeAngleSource> source(
            c.stroke ? new CStrokeAngleSource(g.record, kIdentity, square.path())
                     : new CEdgeAngleSource(g.record, kIdentity, square.path()));
        EXPECT_EQ(c.expected, source->PointSample(c.x, c.y)) << c.what;
        // The whole pixel lies on the same side: its corners agree.
        EXPECT_EQ(c.expected, source->ColorAt(c.x, c.y)) << c.what;
    }
}

TEST(CBevelSource, DirectionFadingToTheMiddle) {
    // The edge's direction sets the position only close to the outline. It slides towards 0.5 as
    // the distance grows and stays there from the width of 4 onwards, so the middle of the square
    // and points far outside are red whichever edge is nearest.
    struct Case {
        const char* what;
        Fixed x, y;
        TPackedColor expected;
    } cases[] = {
        // s = 1.0 along the reference; 1.0 + (0.5 - 1.0) x 2 / 4.
        {"inside, half the width", P(10), P(2), Color(kMax, kHalf, kHalf, kMax)},
        // 1.0 + (0.5 - 1.0) x 3 / 4 = 0.625.
        {"outside, three quarters", P(10), P(-3), Color(kMax, kQuarter, kQuarter, kMax)},
        {"beyond the width", P(10), P(10), kRed},
        {"beyond, outside", P(30), P(10), kRed},
    };
    Square square;
    for (const Case& c : cases) {
        WithStops<TBevelGradient> g;
        g.record.width = P(4);
        g.record.referenceAngle = 102944;
        CBevelSource source(g.record, kIdentity, square.path());
        EXPECT_EQ(c.expected, source.PointSample(c.x, c.y)) << c.what;
    }
}

TEST(CCenterGradientSource, FromTheCentreToTheOutline) {
    // The position is the distance to the centre divided by the sum of the distances to the centre
    // and to the outline. At (15, 10) that is 5 / (5 + 5) = 0.5, and outside at (25, 10) it is 15
    // / (15 + 5) = 0.75, so the colour turns back beyond the outline. Unlike the pen source, this
    // one measures from the point passed in.
    struct Case {
        const char* what;
        MatrixRecord matrix;
        Fixed x, y;
        TPackedColor expected;
    } cases[] = {
        {"centre", kIdentity, P(10), P(10), kBlack},
        {"half-way", kIdentity, P(15), P(10), kRed},
        {"on the outline", kIdentity, P(20), P(10), kWhite},
        {"outside: 15 of 20", kIdentity, P(25), P(10), Color(kMax, kHalf, kHalf, kMax)},
        {"path scaled", Matrix(0x20000, 0, 0, 0x20000), P(30), P(20), kRed},
    };
    Square square;
    for (const Case& c : cases) {
        WithStops<TCenterGradient> g;
        g.record.centerX = g.record.centerY = P(10);
        CCenterGradientSource source(g.record, c.matrix, square.path());
        EXPECT_EQ(c.expected, source.ColorAt(c.x, c.y)) << c.what;
    }
}

} // namespace
