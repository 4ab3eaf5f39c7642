/*
 * Checks the float map itself: its size and validity, lookups at whole and fractional positions,
 * extraction of channels from images, conversion back to images and fixed-point maps, statistics,
 * copying and the raw dump. Many tests fill a map with 10 r + c, a plane that linear interpolation
 * reproduces, so the expected value can be read off the position. The lookups differ in what they
 * answer outside the map, and the tests hold each to its own rule. Expectations that depend on the
 * channel depth are chosen by ZKT_IS_16BIT.
 */
#include "image/Float32Map.h"

#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

// The using-declarations make ClearOutsideBox callable from a test and bring in the base
// constructors, with no behaviour added.
class OpenMap : public Float32Map {
public:
    using Float32Map::ClearOutsideBox;
    using Float32Map::Float32Map;
};

// Element (r, c) = 10 r + c.
void Number(Float32Map& m) {
    // On maps wider than ten columns the values repeat, (0, 10) and (1, 0) both being 10, so a
    // match proves the position only up to such pairs.
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            m.SetMapValue(r, c, float(10 * r + c));
}

std::vector<float> Row(const Float32Map& m, SInt32 r) {
    return std::vector<float>(m[r], m[r] + m.Width());
}

// x is the column and y the row, in units of 1/65536. The product is rounded and not cut off, so a
// decimal fraction lands on the nearest unit.
FixedPoint At16(double x, double y) {
    FixedPoint p;
    p.x = SInt32(std::lround(x * 65536.0));
    p.y = SInt32(std::lround(y * 65536.0));
    return p;
}

// Takes raw units of 1/256, row first: 384 is row 1.5 and 640 is column 2.5.
Fixed24Point At24(SInt32 v, SInt32 h) {
    Fixed24Point p;
    p.v = v;
    p.h = h;
    return p;
}

} // namespace

TEST(Float32Map, SizesPadAndValidity) {
    // The pad is added once to each dimension, not once per side: 10 + 4 rows and 20 + 4 columns.
    // All the lookups and Box() then cover the padded size.
    Float32Map m(10, 20, 4, 0, false, true);
    EXPECT_TRUE(m.IsValid());
    EXPECT_TRUE(m.Valid());
    EXPECT_EQ(14, m.Height());
    EXPECT_EQ(24, m.Width());
    EXPECT_EQ(4, m.Pad());
    EXPECT_EQ(ShortRect(0, 0, 14, 24), m.Box());
    for (SInt32 r = 0; r < 14; ++r)
        EXPECT_EQ(std::vector<float>(24, 0.0f), Row(m, r));
    // SetPad stores the number as given, even a negative one.
    m.SetPad(-2);
    EXPECT_EQ(-2, m.Pad());

    PixWorld w(20, 10);
    // A map made from an image keeps the image's size and just records the pad, unlike the
    // constructor above, which grows by it.
    Float32Map fromImage(w, kFloat32MapRed, 4);
    EXPECT_EQ(10, fromImage.Height());
    EXPECT_EQ(20, fromImage.Width());
    EXPECT_EQ(4, fromImage.Pad());

    Float32Map withHost(nullptr, 2, 3, 1, 1, false, false);
    EXPECT_EQ(3, withHost.Height());
    EXPECT_EQ(1u, withHost.Shift());

    // Sizes that cannot be had leave an invalid, empty map, and nothing raised.
    for (auto size : {std::pair<SInt32, SInt32>{-3, 5}, {1 << 20, 1 << 20}}) {
        // The second size asks for 2^40 floats, or 4 TiB. Construction does not throw, so a caller
        // has to ask IsValid() before using the rows, because m[r] is null. Set does nothing on
        // such a map and Mean answers NaN.
        Float32Map bad(size.first, size.second, 0, 0, false, false);
        EXPECT_FALSE(bad.IsValid());
        EXPECT_FALSE(bad.Valid());
        EXPECT_EQ(nullptr, bad[0]);
        bad.Set(1.0f);
        EXPECT_TRUE(std::isnan(bad.Mean()));
    }
    m.CleanUp();
    EXPECT_FALSE(m.Valid());
    EXPECT_EQ(nullptr, m[0]);
}

TEST(Float32Map, FloatLookupsInterpolateInsideAndAnswerZeroOutside) {
    Float32Map m(14, 24, 0, 0, false, false);
    Number(m);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float row, col, expected;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},        {0.001f, 0.004f, 0.0f}, // both fractions below 0.005
        {0.5f, 0.0f, 5.0f},                                // the mean of (0, 0) and (1, 0)
        {2.25f, 3.5f, 26.0f},      {-0.1f, 3.0f, 0.0f},
        {14 - 0.003f, 0.0f, 0.0f}, {13.0f, 23.0f, 153.0f}, // the last element
        {13.5f, 2.0f, 132.0f}, // the last row stands in for the next one
        {nan, 1.0f, 0.0f},
    };
    // Between elements the result is the plane's own value: (2.25, 3.5) gives 22.5 + 3.5 = 26. Row
    // 13.5 still reads the last row, while 13.997 already answers 0 as a position outside does. A
    // NaN coordinate also answers 0.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, m.MapValue(c.row, c.col)) << c.row << "," << c.col;
    EXPECT_FLOAT_EQ(13.0f, m.MapValue(Vector2(3.0f, 1.0f))); // x 3, y 1

    // 16.16: a row fraction of 64 (at most 128) takes the element alone.
    EXPECT_EQ(12 * 65536, m.MapValueFixed(At16(2.5, 1.0 + 64.0 / 65536.0)));
    // Both halves count here: 15 + 2.5 = 17.5. In the lookup before it the small row fraction made
    // the column's half drop out as well, giving 12 and not 12.5.
    EXPECT_EQ(SInt32(17.5 * 65536), m.MapValueFixed(At16(2.5, 1.5)));
    // Taps stay inside the map.
    EXPECT_EQ(153 * 65536, m.MapValueFixed(At16(23.5, 13.5)));
}

TEST(Float32Map, FixedLookupsClampToTheEdgeAndFollowTheShift) {
    Float32Map m(14, 24, 0, 0, false, false);
    Number(m);
    EXPECT_FLOAT_EQ(0.0f, m.MapValue(At24(-300, -300)));
    // Row 14 plus almost two more is held at row 13, which gives 130. A float lookup would answer
    // 0 this far out.
    EXPECT_FLOAT_EQ(130.0f, m.MapValue(At24(256 * 14 + 500, 0)));
    EXPECT_FLOAT_EQ(15.0f + 2.5f, m.MapValue(At24(384, 640))); // (1.5, 2.5)
    EXPECT_FLOAT_EQ(m.MapValue(5, 7), m.DownsampledMapValue(5, 7));

    // With a shift of 1 the position is given in full-size units and halved: (10, 6) reads element
    // (5, 3), and (11, 6) lies midway between 53 and 63.
    Float32Map half(8, 8, 0, 1, false, false);
    Number(half);
    EXPECT_FLOAT_EQ(53.0f, half.DownsampledMapValue(10, 6));
    EXPECT_FLOAT_EQ(58.0f, half.DownsampledMapValue(11, 6)); // between (5, 3) and (6, 3)
    EXPECT_FLOAT_EQ(53.5f, half.DownsampledMapValue(10, 7));
}

TEST(Float32Map, BicubicReproducesCubicsAndStaysAwayFromTheEdges) {
    Float32Map m(10, 12, 0, 0, false, false);
    // A cubic along the columns, a quadratic down the rows.
    auto f = [](double r, double c) { return c * c * c - 2 * c * c + 3 + 0.5 * r * r; };
    for (SInt32 r = 0; r < 10; ++r)
        for (SInt32 c = 0; c < 12; ++c)
            m.SetMapValue(r, c, float(f(r, c)));
    // At a whole position the element comes back unchanged, so this comparison can be exact.
    EXPECT_EQ(m.MapValue(4, 5), m.MapValueBicubic(4.0f, 5.0f));
    // Four points fix a cubic, so the interpolation has to return the function itself. At (4.5,
    // 5.25) that is 102.703, and the tolerance covers float rounding.
    EXPECT_NEAR(f(4.5, 5.25), m.MapValueBicubic(4.5f, 5.25f), 1e-3);
    EXPECT_NEAR(f(6.75, 2.5), m.MapValueBicubic(6.75f, 2.5f), 1e-3);
    // Each of these is refused with 0, just as a real value of 0 would read. Row 8 would need row
    // 10, beyond the map. Row 1.5 is refused too, although rows 0 to 3 exist.
    for (auto p : {std::pair<float, float>{1.5f, 5.0f}, {4.0f, 1.9f}, {8.0f, 5.0f}, {4.0f, 10.0f}})
        EXPECT_EQ(0.0f, m.MapValueBicubic(p.first, p.second)) << p.first << "," << p.second;
    EXPECT_NE(0.0f, m.MapValueBicubic(7.0f, 9.0f)); // rows 6..9, columns 8..11
}

TEST(Float32Map, ChannelsOfAnImage) {
#if ZKT_IS_16BIT
    const int half = 0x4000, red = 25600, green = 12800, blue = 6400;
    const float luma = float((77 * red + 150 * green + 29 * blue) >> 8);
    const float premultipliedRed = 12800.0f;
#else
    const int half = 128, red = 200, green = 100, blue = 50;
    // The weights 77, 150 and 29 add up to 256, so the shift by 8 brings white back to full scale.
    // Here the sum is 31850, and 31850 >> 8 = 124.
    const float luma = 124.0f; // (15400 + 15000 + 1450) >> 8
    const float premultipliedRed = 100.0f;
#endif
    PixWorld w(3, 2);
    Put(w, 1, 0, Pixel({half, red, green, blue}));
    Put(w, 1, 1, Pixel({0, red, green, blue}));
    Put(w, 1, 2, Pixel({kFull, red, green, blue}));
    const struct {
        Float32MapChannel channel;
        float halfAlpha, noAlpha, fullAlpha;
    } cases[] = {
        {kFloat32MapRed, float(red), float(red), float(red)},
        {kFloat32MapBlue, float(blue), float(blue), float(blue)},
        {kFloat32MapAlpha, float(half), 0.0f, float(kFull)},
        {kFloat32MapLuma, luma, luma, luma},
        {kFloat32MapNothing, 0.0f, 0.0f, 0.0f},
        {kFloat32MapRedTimesAlpha, premultipliedRed, 0.0f, float(red)},
        {kFloat32MapLumaTimesAlpha, float((half * int(luma)) >> channelmath::kShift), 0.0f, luma},
    };
    // Plain channels ignore alpha, so a transparent pixel still reports its red. For the products,
    // full alpha must give the channel itself: 255 x 200 >> 8 would be 199 in 8 bits, where 200 is
    // expected.
    for (const auto& c : cases) {
        Float32Map m(w, c.channel, 0);
        EXPECT_EQ((std::vector<float>{c.halfAlpha, c.noAlpha, c.fullAlpha}), Row(m, 1))
            << int(c.channel);
        EXPECT_EQ(std::vector<float>(3, 0.0f), Row(m, 0)) << int(c.channel);
    }
}

TEST(Float32Map, ExtractedLumaAndSaturation) {
    const int f = kFull;
    const struct {
        Argb pixel;
        float saturation;
    } cases[] = {
        {{f, f, 0, 0}, 1024.0f},                        // pure red
        {{f, f / 2, f / 2, f / 2}, 0.0f},               // grey
        {{f, f, f / 2 + 1, f / 2 + 1}, 1024.0f},        // light: 127 / (510 - 383)
        {{f, 2 * f / 5, f / 5, f / 5}, 1024.0f / 3.0f}, // dark: 50 / 150
    };
    PixWorld w(4, 1);
    for (int i = 0; i < 4; ++i)
        Put(w, 0, i, Pixel(cases[i].pixel));
    Float32Map m(1, 4, 0, 0, false, false);
    m.ExtractSaturation(w);
    // The tolerance absorbs the integer division of the full scale. In 16 bits the dark pixel has
    // channels 13107 and 6553, so 6554 / 19660 gives 341.37 against the exact 341.33.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(cases[i].saturation, m.MapValue(0, i), 0.1) << i;

    // The luma of white is the channel's full scale, times two in 16 bits.
    FillWorld(w, Pixel({f, f, f, f}));
    m.ExtractLuma(w);
    EXPECT_EQ(ZKT_IS_16BIT ? 65536.0f : 255.0f, m.MapValue(0, 3));
    Put(w, 0, 1, Pixel({f, 1, 2, 3}));
    m.ExtractGreen(w);
    EXPECT_EQ(2.0f, m.MapValue(0, 1));
    // A smaller image fills what it covers.
    Float32Map wide(2, 6, 0, 0, false, false);
    wide.Set(-1.0f);
    wide.ExtractRed(w);
    // The order shows which elements were touched: four from the image's width, then two that keep
    // -1. The second row lies below the image and keeps all of its values.
    EXPECT_EQ((std::vector<float>{float(f), 1, float(f), float(f), -1, -1}), Row(wide, 0));
    EXPECT_EQ(std::vector<float>(6, -1.0f), Row(wide, 1));
}

TEST(Float32Map, ConversionsToImagesAndProcessMaps) {
    Float32Map m(1, 4, 0, 0, false, false);
    const float values[] = {0.999f, 1.5f, -0.2f, 0.5f};
    for (int i = 0; i < 4; ++i)
        m.SetMapValue(0, i, values[i]);
    PixWorld w(5, 2);
    FillWorld(w, Pixel({1, 2, 3, 4}));
    // Values are taken as 0 to 1, held to that range and scaled to the full channel. All three
    // colours get the same value and alpha becomes full. Pixels the map does not reach keep what
    // they had.
    m.TranslateTo(w);
    const int g0 = int(0.999 * kFull); // truncated: 254 or 32735
    EXPECT_EQ((Argb{kFull, g0, g0, g0}), At(w, 0, 0));
    EXPECT_EQ((Argb{kFull, kFull, kFull, kFull}), At(w, 0, 1));
    EXPECT_EQ((Argb{kFull, 0, 0, 0}), At(w, 0, 2));
    EXPECT_EQ((Argb{1, 2, 3, 4}), At(w, 0, 4)); // beyond the map
    EXPECT_EQ((Argb{1, 2, 3, 4}), At(w, 1, 0));

    // A downsampled map covers an image twice its size, interpolated.
    Float32Map half(2, 2, 0, 1, false, false);
    half.SetMapValue(1, 0, 1.0f);
    PixWorld big(4, 4);
    half.TranslateTo(big);
    EXPECT_EQ(0, At(big, 0, 0)[1]);
    // Image row 1 is map row 0.5, halfway between 0 and 1, and gives 127 in 8 bits. Image row 3 is
    // map row 1.5, where the last row stands in for the next one and gives the full 1.
    EXPECT_EQ(int(0.5 * kFull), At(big, 1, 0)[1]);
    EXPECT_EQ(kFull, At(big, 3, 0)[1]);

    // Raw levels wrap in the channel.
    Float32Map raw(1, 3, 0, 0, false, false);
    raw.SetMapValue(0, 0, 300.0f);
    raw.SetMapValue(0, 1, 70000.0f);
    raw.SetMapValue(0, 2, -1.0f);
    PixWorld grey(3, 1);
    // This conversion neither scales nor clamps, in contrast to TranslateTo: 300 becomes 300 - 256
    // = 44 in 8 bits. A different colour is read from each pixel, so all three channels are
    // covered.
    raw.ConvertToPixMap(grey);
#if ZKT_IS_16BIT
    EXPECT_EQ((std::vector<int>{300, 70000 - 65536, 0xFFFF}),
              (std::vector<int>{At(grey, 0, 0)[1], At(grey, 0, 1)[2], At(grey, 0, 2)[3]}));
#else
    EXPECT_EQ((std::vector<int>{44, 70000 % 256, 255}),
              (std::vector<int>{At(grey, 0, 0)[1], At(grey, 0, 1)[2], At(grey, 0, 2)[3]}));
#endif
    EXPECT_EQ(kFull, At(grey, 0, 2)[0]);

    Float32Map fixed(1, 4, 0, 0, false, false);
    const float in[] = {1.0f, -1.2f, 0.25f, 1e10f};
    for (int i = 0; i < 4; ++i)
        fixed.SetMapValue(0, i, in[i]);
    ProcessMap pm(2, 3, kProcessMapFixed);
    pm.Set(7);
    fixed.ConvertToProcessMap(pm);
    EXPECT_EQ(65536, pm.MapValue(0, 0));
    EXPECT_EQ(-78642, pm.MapValue(0, 1)); // trunc(-78643.2 + 0.5) toward zero
    EXPECT_EQ(16384, pm.MapValue(0, 2));
    EXPECT_EQ(7, pm.MapValue(1, 0)); // beyond this map
    // The first target had three columns and never received the large value in column 3, so
    // saturation is checked in a map four columns wide.
    fixed.SetMapValue(0, 2, 1e10f);
    ProcessMap wide(1, 4, kProcessMapFixed);
    fixed.ConvertToProcessMap(wide);
    EXPECT_EQ(INT32_MAX, wide.MapValue(0, 3)); // out of range saturates
}

// Each value becomes trunc(v * 65536 + 0.5), taken exactly and kept within
// 32 bits, NaN giving 0: at the rounding and saturation edges too.
TEST(Float32Map, FixedConversionAtItsEdges) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float step = 1.0f / 65536.0f;
    const float values[] = {
        nan,          -inf,
        inf,          1e-45f,
        -1e-45f, // NaN, the infinities, the denormals
        -0.5f * step, std::nextafter(-0.5f * step, -1.0f),
        -1.5f * step, 0.5f * step,
        32767.99998f, 32768.0f,
        -32768.0f,    std::nextafter(-32768.0f, 0.0f),
        1.0e30f,
    };
    const SInt32 n = SInt32(std::size(values));
    Float32Map m(1, n, 0, 0, false, false);
    for (SInt32 i = 0; i < n; ++i)
        m.SetMapValue(0, i, values[i]);
    ProcessMap pm(1, n, kProcessMapFixed);
    m.ConvertToProcessMap(pm);
    for (SInt32 i = 0; i < n; ++i) {
        // The exact sum needs more digits than a float has: near 32768 the scaled value is about
        // 2^31, and adding 0.5 in float would be lost.
        const long double exact = (long double)values[i] * 65536.0L + 0.5L;
        // NaN has to be sorted out first, because it fails both range comparisons and would reach
        // the cast, which is undefined for it. The value -32768 is not clamped: -2147483648 + 0.5
        // cuts to -2147483647.
        const int32_t want = !(exact == exact)         ? 0
                             : exact >= 2147483647.0L  ? INT32_MAX
                             : exact <= -2147483648.0L ? INT32_MIN
                                                       : int32_t(exact);
        EXPECT_EQ(want, pm.MapValue(0, i)) << i;
    }
}

TEST(Float32Map, StatisticsOverTheMapAndARectangle) {
    Float32Map m(2, 3, 0, 0, false, false);
    const float v[2][3] = {{1, 2, 3}, {4, 5, 9}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            m.SetMapValue(r, c, v[r][c]);
    EXPECT_FLOAT_EQ(4.0f, m.Mean());
    // Squares of the differences from 4: 9 4 1 0 1 25.
    EXPECT_FLOAT_EQ(float(std::sqrt(40.0 / 6.0)), m.StdDev());
    float lo = 0, hi = 0;
    // MinMax replaces what the caller passes in. Had it merged with the starting 0, the minimum
    // would have stayed 0 and not become 1.
    m.MinMax(lo, hi);
    EXPECT_EQ(1.0f, lo);
    EXPECT_EQ(9.0f, hi);
    ShortRect r(0, 1, 2, 3);
    // Rectangles are top, left, bottom, right, with the last two exclusive: columns 1 and 2 of
    // both rows give (2 + 3 + 5 + 9) / 4 = 4.75.
    EXPECT_FLOAT_EQ(4.75f, m.Mean(r));
    ShortRect beyond(1, 2, 9, 9); // clipped to the element (1, 2)
    EXPECT_FLOAT_EQ(9.0f, m.Mean(beyond));
    ShortRect none(1, 1, 1, 3);
    EXPECT_TRUE(std::isnan(m.Mean(none)));
}

TEST(Float32Map, FillingClearingAndCopying) {
    OpenMap m(4, 5, 0, 0, false, false);
    m.Set(2.0f);
    m.ClearLine(1);
    // Clears from column 3 onwards. The 99 lies far beyond the row and is cut to its width.
    m.ClearLine(2, 3, 99);
    EXPECT_EQ(std::vector<float>(5, 0.0f), Row(m, 1));
    EXPECT_EQ((std::vector<float>{2, 2, 2, 0, 0}), Row(m, 2));
    m.Set(0.0f);
    EXPECT_EQ(std::vector<float>(5, 0.0f), Row(m, 3));

    // A 2 x 2 box at column 1, row 2 (horizontal first).
    m.Set(1.0f);
    LongPoint at;
    at.h = 1;
    at.v = 2;
    m.ClearOutsideBox(ShortRect(0, 0, 2, 2), at);
    EXPECT_EQ(std::vector<float>(5, 0.0f), Row(m, 1));
    EXPECT_EQ((std::vector<float>{0, 1, 1, 0, 0}), Row(m, 2));
    EXPECT_EQ((std::vector<float>{0, 1, 1, 0, 0}), Row(m, 3));

    Float32Map src(3, 4, 0, 0, false, false);
    Number(src);
    Float32Map dst(4, 5, 0, 0, false, false);
    dst.Set(-1.0f);
    src.CopyTo(dst);
    EXPECT_EQ((std::vector<float>{20, 21, 22, 23, -1}), Row(dst, 2));
    EXPECT_EQ(std::vector<float>(5, -1.0f), Row(dst, 3));

    // A section of src, and one of the map itself (shared memory).
    Float32Map section(2, 2, 0, 0, false, false);
    // The rectangle gives the top left corner alone. Its bottom and right are 0 here and play no
    // part, the extent coming from the receiving map.
    section.ExtractSection(&src, ShortRect(1, 2, 0, 0));
    EXPECT_EQ((std::vector<float>{12, 13}), Row(section, 0));
    EXPECT_EQ((std::vector<float>{22, 23}), Row(section, 1));
    Float32Map self(3, 4, 0, 0, false, false);
    Number(self);
    // Source and target overlap, so row 1 must supply row 0 before it is overwritten by row 2.
    // Column 3 has no source to its right and keeps its old value, as 3 and 13 show.
    self.ExtractSection(&self, ShortRect(1, 1, 0, 0));
    EXPECT_EQ((std::vector<float>{11, 12, 13, 3}), Row(self, 0));
    EXPECT_EQ((std::vector<float>{21, 22, 23, 13}), Row(self, 1));
    // Columns beyond src are left alone.
    section.Set(-1.0f);
    section.ExtractSection(&src, ShortRect(0, 3, 0, 0));
    EXPECT_EQ((std::vector<float>{3, -1}), Row(section, 0));
}

// A new map of a host with workers is all zeros even where its block is a
// freed map's, kept dirty for reuse.
TEST(Float32Map, HostMapsAreZeroOverAReusedBlock) {
    ScopedProcessorCount pin(4);
    TestHost host;
    PixWorld destination(8, 8);
    host.SetDestination(destination);
    ASSERT_NE(nullptr, host.GetBankQueue());
    // Over a megabyte of values.
    for (int round = 0; round < 2; ++round) {
        Float32Map m(&host, 600, 700, 0, 0, false, false);
        ASSERT_TRUE(m.IsValid());
        ASSERT_EQ(600, m.Height());
        for (SInt32 r = 0; r < m.Height(); ++r)
            for (SInt32 c = 0; c < m.Width(); ++c)
                ASSERT_EQ(0.0f, m.MapValue(r, c)) << "round " << round << " at " << r << "," << c;
        // Leaves the block full of sevens when the map is destroyed at the end of the round. If
        // the next round gets the same block, any part not cleared shows up as 7.
        m.Set(7.0f);
    }
}

TEST(Float32Map, RawDumpIsLittleEndianFloatsAndRoundTrips) {
    Float32Map m(1, 2, 1, 0, false, false); // 2 x 3 with the pad
    m.SetMapValue(0, 0, 1.0f);
    m.SetMapValue(1, 2, -2.5f);
    HandleStruct* h = nullptr;
    {
        // h starts as null and is set through the stream, so the stream's scope ends before h is
        // measured.
        StreamOutHandle<BigEndian> out(h, 4);
        m.WriteMapData(&out);
        EXPECT_EQ(0, out.GetError());
    }
    ASSERT_EQ(24, GetHandleStructSize(h));
    const std::vector<uint8_t> bytes(h->data, h->data + 24);
    // 1.0 is 0x3F800000 and -2.5 is 0xC0200000, stored low byte first although the stream is
    // declared BigEndian. Element (1, 2) starts at byte (1 x 3 + 2) x 4 = 20, with no gap between
    // the rows.
    const std::vector<uint8_t> expected = {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0,    0,
                                           0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0x20, 0xC0};
    EXPECT_EQ(expected, bytes);

    Float32Map back(1, 2, 1, 0, false, false);
    StreamInPointer<BigEndian> in(h->data, 24);
    back.ReadMapData(&in);
    EXPECT_EQ(0, in.GetError());
    for (SInt32 r = 0; r < 2; ++r)
        EXPECT_EQ(Row(m, r), Row(back, r));

    Float32Map other(1, 2, 1, 0, false, false);
    other.Set(9.0f);
    StreamInPointer<BigEndian> shortIn(h->data, 23);
    // One byte is missing at the very end, yet the first row is not filled from the data that is
    // there: it keeps its nines, and the stream reports the end of file.
    other.ReadMapData(&shortIn);
    EXPECT_EQ(eofErr, shortIn.GetError());
    EXPECT_EQ(std::vector<float>(3, 9.0f), Row(other, 0));
    // Disposed of last, because both input streams were given its data pointer.
    DisposeHandleStruct(h);
}
