#include "image/ChannelTriangleBlur.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "foundation/LException.h"
#include "jobs/ProgressReporter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace zkt;

namespace {

using Buffer = ChannelBuffer<SInt32>;
using Grid = std::vector<std::vector<SInt32>>;
using Blur = ChannelTriangleBlur<SInt32>;

Buffer Make(const Grid& g) {
    Buffer b(SInt32(g[0].size()), SInt32(g.size()));
    for (SInt32 y = 0; y < b.Height(); ++y)
        for (SInt32 x = 0; x < b.Width(); ++x)
            b.Value(x, y) = g[y][x];
    return b;
}

Grid Read(const Buffer& b) {
    Grid g(b.Height(), std::vector<SInt32>(b.Width()));
    for (SInt32 y = 0; y < b.Height(); ++y)
        for (SInt32 x = 0; x < b.Width(); ++x)
            g[y][x] = b.Value(x, y);
    return g;
}

Buffer Filled(SInt32 width, SInt32 height, SInt32 v) {
    return Make(Grid(height, std::vector<SInt32>(width, v)));
}

Grid RandomGrid(SInt32 width, SInt32 height, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<SInt32> value(0, 0xFFFF);
    Grid g(height, std::vector<SInt32>(width));
    for (auto& row : g)
        for (auto& v : row)
            v = value(gen);
    return g;
}

enum Form { kInt, kFloat };

// The fixed-point form rounds the 2.30 product of every value in the window
// by up to half a unit, besides the rounding of the result.
constexpr double kRounding = 1.5;

// One pass of one form over a single row; the result is the column.
std::vector<SInt32> PassRow(Form form, const std::vector<SInt32>& row, float radius) {
    Buffer src = Make(Grid{row});
    Buffer dst(1, SInt32(row.size()));
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    Buffer unused(1, 1);
    Blur blur(progress, unused, unused, nullptr);
    if (form == kInt)
        blur.BlurPassInt(&dst, &src, radius, 0, 1);
    else
        blur.BlurPassFloat(&dst, &src, radius, 0, 1);
    std::vector<SInt32> out;
    for (SInt32 x = 0; x < dst.Height(); ++x)
        out.push_back(dst.Value(0, x));
    return out;
}

Grid BlurWith(Host* host, const Grid& g, float h, float v, SInt32 maxValue = 0xFFFF) {
    Buffer src = Make(g);
    Buffer dst(src.Width(), src.Height());
    dst.SetMaxValue(maxValue);
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    Blur blur(progress, dst, src, host);
    blur.Blur(h, v);
    return Read(dst);
}

} // namespace

TEST(ChannelTriangleBlur, OnePassFiltersARowIntoAColumnInBothForms) {
    const struct {
        float radius;
        std::vector<SInt32> row, column;
    } cases[] = {
        // Weights 1, 2, 1 over 4.
        {1.0f, {0, 0, 4, 0, 0}, {0, 1, 2, 1, 0}},
        // Weights 0.5, 1.5, 0.5 over 2.5.
        {0.5f, {0, 0, 1000, 0, 0}, {0, 200, 600, 200, 0}},
        // The edge value repeats beyond the row: (8 + 16 + 0) / 4.
        {1.0f, {8, 0, 0, 0}, {6, 2, 0, 0}},
        // Weights 1, 2, 3, 2, 1 over 9.
        {2.0f, {0, 0, 0, 0, 900, 0, 0, 0}, {0, 0, 100, 200, 300, 200, 100, 0}},
    };
    for (Form form : {kInt, kFloat})
        for (const auto& c : cases)
            EXPECT_EQ(c.column, PassRow(form, c.row, c.radius))
                << (form == kInt ? "int" : "float") << " r " << c.radius;
}

TEST(ChannelTriangleBlur, ConstantRowsAndTheRoundingOfEachForm) {
    const struct {
        Form form;
        SInt32 value;
        float radius;
        SInt32 expected;
    } cases[] = {
        {kInt, 255, 1.0f, 255},   {kFloat, 255, 1.0f, 255},  {kFloat, 255, 0.5f, 255},
        {kInt, 255, 0.5f, 254}, // 2.30 rounding of f x 255 and of 1/D
        {kInt, 1000, 0.5f, 1000}, {kInt, 1000, 1.0f, 1000},  {kInt, 1000, 1.3f, 1000},
        {kInt, 1000, 2.7f, 1000}, {kInt, 1000, 10.2f, 1000},
    };
    for (const auto& c : cases) {
        const std::vector<SInt32> column =
            PassRow(c.form, std::vector<SInt32>(9, c.value), c.radius);
        for (SInt32 v : column)
            ASSERT_EQ(c.expected, v) << c.value << " r " << c.radius;
    }
}

TEST(ChannelTriangleBlur, PassesMatchADirectTriangleConvolution) {
    const Grid g = RandomGrid(23, 3, 7);
    for (float r : {0.3f, 1.0f, 2.7f, 8.0f, 32.5f, 200.0f})
        for (Form form : {kInt, kFloat})
            for (const auto& row : g) {
                if (form == kInt && r >= 180.0f)
                    continue; // the float form's range

                const std::vector<SInt32> out = PassRow(form, row, r);
                const int n = int(std::ceil(r));
                const int width = int(row.size());
                for (int x = 0; x < width; ++x) {
                    long double sum = 0, total = 0;
                    for (int k = -n; k <= n; ++k) {
                        const long double w = (long double)r + 1 - std::abs(k);
                        sum += w * row[std::min(std::max(x + k, 0), width - 1)];
                        total += w;
                    }
                    ASSERT_NEAR(double(sum / total), out[x], kRounding)
                        << (form == kInt ? "int" : "float") << " r " << r << " x " << x;
                }
            }
}

// Groups of eight rows may take a vector path: every row of a tall pass
// equals the same row passed alone, at odd widths, across the group edge
// and with the destination's clamp.
TEST(ChannelTriangleBlur, TallIntegerPassesEqualRowByRowPasses) {
    for (SInt32 width : {1, 7, 9, 23, 41})
        for (SInt32 height : {8, 11, 17})
            for (float r : {0.5f, 1.0f, 2.7f, 13.0f}) {
                Grid g = RandomGrid(width, height, unsigned(width * 31 + height));
                g[0][0] = 0x7FFF0000; // above the clamp limit
                Buffer src = Make(g);
                Buffer dst(height, width);
                ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
                Buffer unused(1, 1);
                Blur blur(progress, unused, unused, nullptr);
                blur.BlurPassInt(&dst, &src, r, 0, height);
                for (SInt32 y = 0; y < height; ++y) {
                    const std::vector<SInt32> column = PassRow(kInt, g[size_t(y)], r);
                    for (SInt32 x = 0; x < width; ++x)
                        ASSERT_EQ(column[size_t(x)], dst.Value(y, x))
                            << "w " << width << " h " << height << " r " << r << " y " << y;
                }
            }
}

// Groups of eight whose sums just fit 32 bits, and just do not, of both
// signs and with no upper limit, equal the rows passed alone.
TEST(ChannelTriangleBlur, TallIntegerPassesEqualRowByRowPassesAtTheLaneBound) {
    for (float r : {2.7f, 13.0f, 40.25f})
        for (const double over : {0.99, 1.01}) {
            const SInt32 n = SInt32(std::ceil(r));
            const SInt32 top = SInt32(over * 2147483648.0 / double((n + 2) * (n + 2)));
            const SInt32 width = 37, height = 16;
            std::mt19937 gen(static_cast<unsigned>(n) + 1u);
            std::uniform_int_distribution<SInt32> value(-top, top);
            Grid g(height, std::vector<SInt32>(width));
            for (auto& row : g)
                for (SInt32& v : row)
                    v = value(gen);
            g[3][5] = top;
            g[12][30] = -top;
            Buffer src = Make(g);
            Buffer dst(height, width);
            dst.SetMaxValue(INT32_MAX);
            ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
            Buffer unused(1, 1);
            Blur blur(progress, unused, unused, nullptr);
            blur.BlurPassInt(&dst, &src, r, 0, height);
            for (SInt32 y = 0; y < height; ++y) {
                Buffer one = Make(Grid{g[size_t(y)]});
                Buffer column(1, width);
                column.SetMaxValue(INT32_MAX);
                blur.BlurPassInt(&column, &one, r, 0, 1);
                for (SInt32 x = 0; x < width; ++x)
                    ASSERT_EQ(column.Value(0, x), dst.Value(y, x))
                        << "r " << r << " over " << over << " y " << y << " x " << x;
            }
        }
}

// Many groups of eight gather in blocks before they reach the destination
// columns: ranges of rows that start and end off the block edges fill their
// columns as rows passed alone do, and leave every other column as it was.
TEST(ChannelTriangleBlur, PartialRangesOfTallPassesFillOnlyTheirColumns) {
    const struct {
        SInt32 height, first, end;
    } ranges[] = {{150, 0, 150}, {150, 16, 139}, {150, 72, 88}, {137, 8, 137}};
    for (const auto& range : ranges)
        for (SInt32 width : {5, 33}) {
            const Grid g = RandomGrid(width, range.height, unsigned(range.height + width));
            const Buffer src = Make(g);
            Buffer dst = Filled(range.height, width, -7);
            ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
            Buffer unused(1, 1);
            Blur blur(progress, unused, unused, nullptr);
            blur.BlurPassInt(&dst, const_cast<Buffer*>(&src), 3.6f, range.first, range.end);
            for (SInt32 y = 0; y < range.height; ++y) {
                const bool inside = y >= range.first && y < range.end;
                const std::vector<SInt32> column =
                    inside ? PassRow(kInt, g[size_t(y)], 3.6f) : std::vector<SInt32>(width, -7);
                for (SInt32 x = 0; x < width; ++x)
                    ASSERT_EQ(column[size_t(x)], dst.Value(y, x))
                        << "rows " << range.first << ".." << range.end << " w " << width << " y "
                        << y;
            }
        }
}

// The gathered blocks go into destination rows of any start within a cache
// line and any row length, a frame's worth of bytes so that whole lines are
// streamed and the ends stored: every column equals its row passed alone
// and nothing around the rows changes.
TEST(ChannelTriangleBlur, TallPassesIntoRowsOfAnyAlignmentFillOnlyTheirRows) {
    const SInt32 width = 512, height = 1100, guard = 64;
    const Grid g = RandomGrid(width, height, 23);
    const Buffer src = Make(g);
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    Buffer unused(1, 1);
    Blur blur(progress, unused, unused, nullptr);
    for (SInt32 pad : {0, 3, 16})
        for (SInt32 offset : {0, 1, 5, 8, 15}) {
            const SInt32 stride = height + pad;
            std::vector<SInt32> store(size_t(stride) * width + 2 * guard, -3);
            SInt32* base = store.data() + guard + offset;
            Buffer dst(height, width, reinterpret_cast<char*>(base),
                       stride * SInt32(sizeof(SInt32)));
            dst.SetMaxValue(0xFFFF);
            blur.BlurPassInt(&dst, const_cast<Buffer*>(&src), 2.0f, 0, height);
            for (SInt32 y = 0; y < height; ++y) {
                const std::vector<SInt32> column = PassRow(kInt, g[size_t(y)], 2.0f);
                for (SInt32 x = 0; x < width; ++x)
                    ASSERT_EQ(column[size_t(x)], dst.Value(y, x))
                        << "pad " << pad << " offset " << offset << " y " << y << " x " << x;
            }
            for (size_t k = 0; k < store.size(); ++k) {
                const std::ptrdiff_t at = store.data() + k - base;
                const bool inRow =
                    at >= 0 && at < std::ptrdiff_t(stride) * width && at % stride < height;
                if (!inRow) {
                    ASSERT_EQ(-3, store[k])
                        << "pad " << pad << " offset " << offset << " at " << at;
                }
            }
        }
}

// The float form written straight from its running sums, one row at a
// time, everything in extended precision; truncation toward zero through
// std::trunc, kept within 32 bits.
std::vector<SInt32> FloatReferenceRow(const std::vector<SInt32>& row, float radius) {
    const int w = int(row.size());
    const int n = int(std::ceil(double(radius)));
    const long double f = (long double)n - (long double)radius;
    const long double d = (long double)(n + 1) * (n + 1) - (long double)(2 * n + 1) * f;
    const long double inv = (long double)float(1.0 / double(d));
    auto s = [&](int i) { return (long double)row[size_t(std::min(std::max(i, 0), w - 1))]; };
    long double R = (n + 1) * s(0), L = n * s(0), T = d * s(0);
    std::vector<SInt32> out(row.size());
    for (int x = -n; x < w; ++x) {
        const long double a = s(x + n);
        R += a;
        T -= f * a;
        const long double b = s(x - 1);
        R -= b;
        L += b;
        T += R - L;
        const long double c = s(x - n - 1);
        L -= c;
        T += f * c;
        if (x < 0)
            continue;
        const long double v = std::trunc(T * inv + 0.5L);
        out[size_t(x)] = v >= 2147483647.0L    ? INT32_MAX
                         : v <= -2147483648.0L ? INT32_MIN
                                               : SInt32(v);
    }
    return out;
}

TEST(ChannelTriangleBlur, FloatPassMatchesItsSumsBitForBit) {
    // Heights around the rows filtered together; widths below and above
    // the window; values of both signs, up to the 32-bit limits.
    const struct {
        SInt32 width, height;
        float radius;
        SInt32 lo, hi;
    } cases[] = {
        {1, 5, 180.0f, 0, 0xFFFF},    {2, 4, 180.4f, -0x8000, 0x8000},
        {13, 7, 199.99f, 0, 255},     {37, 9, 250.0f, INT32_MIN, INT32_MAX},
        {37, 3, 0.3f, -1000, 1000},   {201, 6, 187.5f, -(1 << 24), 1 << 24},
        {400, 11, 180.0f, 0, 0x8000},
    };
    for (const auto& c : cases) {
        std::mt19937 gen(unsigned(c.width * 31 + c.height));
        std::uniform_int_distribution<SInt32> value(c.lo, c.hi);
        Grid g(size_t(c.height), std::vector<SInt32>(size_t(c.width)));
        for (auto& row : g)
            for (auto& v : row)
                v = value(gen);
        g[0].assign(size_t(c.width), c.hi); // a constant row
        const Buffer src = Make(g);
        ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
        Buffer unused(1, 1);
        Blur blur(progress, unused, unused, nullptr);
        // Whole passes and a part of the rows, as one band has them.
        for (SInt32 first : {0, 1}) {
            const SInt32 end = first == 0 ? c.height : c.height - 1;
            Buffer dst = Filled(c.height, c.width, 7);
            Buffer in = src;
            blur.BlurPassFloat(&dst, &in, c.radius, first, end);
            for (SInt32 y = 0; y < c.height; ++y) {
                const std::vector<SInt32> expected = y >= first && y < end
                                                         ? FloatReferenceRow(g[size_t(y)], c.radius)
                                                         : std::vector<SInt32>(size_t(c.width), 7);
                for (SInt32 x = 0; x < c.width; ++x)
                    ASSERT_EQ(expected[size_t(x)], dst.Value(y, x))
                        << c.width << "x" << c.height << " r " << c.radius << " first " << first
                        << " y " << y << " x " << x;
            }
        }
    }
}

TEST(ChannelTriangleBlur, BlurOfEachDirectionMatchesADirectConvolution) {
    // Sizes that leave partial tiles and blocks in both passes.
    const Grid g = RandomGrid(37, 45, 11);
    const int rows = int(g.size()), columns = int(g[0].size());
    for (float r : {0.3f, 2.7f, 8.0f, 32.5f, 200.0f})
        for (bool horizontal : {true, false}) {
            const Grid out =
                horizontal ? BlurWith(nullptr, g, r, 0.0f) : BlurWith(nullptr, g, 0.0f, r);
            const int n = int(std::ceil(r));
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x) {
                    long double sum = 0, total = 0;
                    for (int k = -n; k <= n; ++k) {
                        const long double w = (long double)r + 1 - std::abs(k);
                        const int yy = horizontal ? y : std::min(std::max(y + k, 0), rows - 1);
                        const int xx = horizontal ? std::min(std::max(x + k, 0), columns - 1) : x;
                        sum += w * g[yy][xx];
                        total += w;
                    }
                    ASSERT_NEAR(double(sum / total), out[y][x], kRounding)
                        << "r " << r << (horizontal ? " across" : " down") << " at " << y << ","
                        << x;
                }
        }
}

TEST(ChannelTriangleBlur, SmallRadiiCopyTheirDirection) {
    const Grid g = {{5, -3, 70000}, {0, 12, 7}, {1, 2, 3}, {-9, 8, 100}};
    EXPECT_EQ(g, BlurWith(nullptr, g, 0.0f, 0.0f)); // two transposed copies, no clamping
    EXPECT_EQ(g, BlurWith(nullptr, g, 0.04f, 0.049f));

    // r = 0.05: weights 0.05, 1.05, 0.05 over 1.15.
    const Grid impulse = {{0, 0, 1000, 0, 0}};
    EXPECT_EQ((Grid{{0, 43, 913, 43, 0}}), BlurWith(nullptr, impulse, 0.05f, 0.0f));
    EXPECT_EQ(impulse, BlurWith(nullptr, impulse, 0.04f, 0.0f));

    // The second radius blurs the columns.
    const Grid column = {{0, 0, 0}, {0, 0, 0}, {0, 4, 0}, {0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ((Grid{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 0}}),
              BlurWith(nullptr, column, 0.0f, 1.0f));
    EXPECT_EQ((Grid{{0, 0, 0}, {0, 0, 0}, {1, 2, 1}, {0, 0, 0}, {0, 0, 0}}),
              BlurWith(nullptr, column, 1.0f, 0.0f));
}

TEST(ChannelTriangleBlur, TheFloatFormTakesLargeRadiiAndLargeValues) {
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    Buffer b(1, 1);
    Blur blur(progress, b, b, nullptr);
    const struct {
        float radius;
        SInt32 maxValue;
        bool expected;
    } cases[] = {
        {179.9f, 0xFFFF, false},
        {181.0f, 0xFFFF, true},
        {180.0f, 1, true},
        {11.3f, 1 << 24, false}, // 127.69 x 2^24 < 2^31
        {11.4f, 1 << 24, true},  // 129.96 x 2^24 > 2^31
        {std::numeric_limits<float>::quiet_NaN(), 0xFFFF, false},
    };
    for (const auto& c : cases) {
        b.SetMaxValue(c.maxValue);
        EXPECT_EQ(c.expected, blur.NeedsFloatPass(&b, c.radius)) << c.radius;
    }
}

TEST(ChannelTriangleBlur, OnlyTheIntegerFormClampsToTheDestinationLimits) {
    EXPECT_EQ(std::vector<SInt32>(3, 0xFFFF), PassRow(kInt, {100000, 100000, 100000}, 1.0f));
    EXPECT_EQ(std::vector<SInt32>(3, 100000), PassRow(kFloat, {100000, 100000, 100000}, 1.0f));
    EXPECT_EQ(std::vector<SInt32>(3, 0), PassRow(kInt, {-500, -500, -500}, 1.0f));
    // Adding 0.5 before truncating toward zero: -499.5 becomes -499.
    EXPECT_EQ(std::vector<SInt32>(3, -499), PassRow(kFloat, {-500, -500, -500}, 1.0f));

    // The work buffer takes the destination's limits, so a destination
    // with a larger full scale keeps larger values through both passes.
    const Grid big(4, std::vector<SInt32>(5, 100000));
    EXPECT_EQ(big, BlurWith(nullptr, big, 1.0f, 1.0f, 1 << 20));
    EXPECT_EQ(Grid(4, std::vector<SInt32>(5, 0xFFFF)), BlurWith(nullptr, big, 1.0f, 1.0f));
}

TEST(ChannelTriangleBlur, BadSizesAndRadiiFailBeforeWriting) {
    ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        SInt32 srcWidth;
        float h, v;
    } cases[] = {{4, 1.0f, 1.0f}, {3, nan, 1.0f}, {3, 1.0f, 40000.0f}, {3, 0.0f, nan}};
    for (const auto& c : cases) {
        Buffer src = Filled(c.srcWidth, 2, 5);
        Buffer dst = Filled(3, 2, -1);
        Blur blur(progress, dst, src, nullptr);
        try {
            blur.Blur(c.h, c.v);
            ADD_FAILURE() << "no error for " << c.srcWidth << " " << c.h << " " << c.v;
        } catch (const LException& e) {
            EXPECT_EQ(paramErr, e.GetErrorCode());
        }
        EXPECT_EQ(Grid(2, std::vector<SInt32>(3, -1)), Read(dst));
    }
    Buffer src = Filled(3, 2, 5);
    Buffer dst(2, 3);
    Blur blur(progress, dst, src, nullptr);
    EXPECT_THROW(blur.BlurPass(&dst, &src, -1.0f), LException);
    Buffer narrow(2, 2); // a pass needs src's width in dst's rows
    EXPECT_THROW(blur.BlurPass(&narrow, &src, 1.0f), LException);
}

// Bands hold whole blocks of 16 rows, at least four blocks each: maps of
// several such bands, with short last blocks.
TEST(ChannelTriangleBlur, BandsOnTheQueueEqualASerialRun) {
    const Grid g = RandomGrid(141, 150, 3);
    const struct {
        float h, v;
    } radii[] = {{2.7f, 8.0f}, {200.0f, 0.5f}, {0.0f, 33.0f}, {128.0f, 1.0f}};
    for (const auto& r : radii) {
        Grid serial, banded;
        {
            ScopedProcessorCount one(1);
            TestHost host;
            ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
            Buffer src(1, 1);
            Blur probe(progress, src, src, &host);
            EXPECT_FALSE(probe.UsesQueue());
            serial = BlurWith(&host, g, r.h, r.v);
        }
        for (int cpus : {3, 8}) {
            ScopedProcessorCount several(cpus);
            TestHost host;
            ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
            Buffer src(1, 1);
            Blur probe(progress, src, src, &host);
            EXPECT_TRUE(probe.UsesQueue());
            banded = BlurWith(&host, g, r.h, r.v);
            EXPECT_EQ(serial, banded) << r.h << " " << r.v << " on " << cpus;
        }
    }
}

namespace {

// Blurs g by (rx, ry) on a queue of cpus into destinations starting offset
// values past a guard, for each offset: each equals the serial blur and
// nothing outside the destination is written.
void ExpectOffsetDestinationsEqualSerial(const Grid& g, float rx, float ry, int cpus,
                                         std::initializer_list<SInt32> offsets) {
    const SInt32 height = SInt32(g.size()), width = SInt32(g[0].size());
    const Grid serial = BlurWith(nullptr, g, rx, ry);
    ScopedProcessorCount several(cpus);
    TestHost host;
    const SInt32 guard = 64;
    for (SInt32 offset : offsets) {
        std::vector<SInt32> store(size_t(width) * height + 2 * guard, -3);
        Buffer dst(width, height, reinterpret_cast<char*>(store.data() + guard + offset),
                   width * SInt32(sizeof(SInt32)));
        dst.SetMaxValue(0xFFFF);
        Buffer src = Make(g);
        ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
        Blur blur(progress, dst, src, &host);
        ASSERT_TRUE(blur.UsesQueue());
        blur.Blur(rx, ry);
        EXPECT_EQ(serial, Read(dst)) << "offset " << offset;
        const size_t after = size_t(guard + offset) + size_t(width) * height;
        for (size_t i = 0; i < store.size(); ++i) {
            if (i < size_t(guard + offset) || i >= after) {
                ASSERT_EQ(-3, store[i]) << "offset " << offset << " at " << i;
            }
        }
    }
}

} // namespace

// Destination rows whose starts share one place in a cache line get bands
// shifted onto line edges: whatever that place, the bands still cover every
// row once and write nothing outside the destination.
TEST(ChannelTriangleBlur, BandsShiftedOntoCacheLinesEqualASerialRun) {
    // Rows of 640 bytes, whole lines.
    ExpectOffsetDestinationsEqualSerial(RandomGrid(160, 150, 11), 5.5f, 2.0f, 8,
                                        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
}

// The float form's band jobs take runs of blocks in turn: with the blocks
// shifted onto line edges the runs still cover every row once.
TEST(ChannelTriangleBlur, FloatFormRunsOfShiftedBlocksEqualASerialRun) {
    ExpectOffsetDestinationsEqualSerial(RandomGrid(160, 150, 17), 200.0f, 190.0f, 4, {0, 5, 15});
}

namespace {

// Fails the band of one pass that holds a chosen source row.
class FailingBlur : public Blur {
public:
    using Blur::Blur;
    void BlurPassLines(Buffer* dst, Buffer* src, float radius, SInt32 first, SInt32 end) override {
        if (first <= fBadRow && fBadRow < end)
            throw LException(-108);
        Blur::BlurPassLines(dst, src, radius, first, end);
    }
    SInt32 fBadRow = -1;
};

TEST(ChannelTriangleBlur, ABandsErrorReachesTheCallerSerialAndBanded) {
    const Grid g = RandomGrid(23, 90, 5);
    Grid expected;
    {
        Buffer src = Make(g), dst(90, 23);
        ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
        Blur(progress, dst, src, nullptr).BlurPass(&dst, &src, 3.0f);
        expected = Read(dst);
    }
    for (int cpus : {1, 4}) {
        SCOPED_TRACE(testing::Message() << cpus << " processors");
        ScopedProcessorCount pin(cpus);
        TestHost host;
        Buffer src = Make(g), dst = Filled(90, 23, -1);
        ProgressReporter progress(nullptr, 0.0f, 0.0f, 10);
        FailingBlur blur(progress, dst, src, &host);
        blur.fBadRow = 50;
        try {
            blur.BlurPass(&dst, &src, 3.0f);
            ADD_FAILURE() << "no error";
        } catch (const LException& e) {
            EXPECT_EQ(-108, e.GetErrorCode());
        }
        // Source row y fills column y: the bands that did not fail are
        // whole, the failed one untouched.
        const Grid out = Read(dst);
        SInt32 written = 0;
        for (SInt32 y = 0; y < 90; ++y) {
            const bool done = out[0][y] != -1;
            written += done;
            for (SInt32 x = 0; x < 23; ++x)
                EXPECT_EQ(done ? expected[x][y] : -1, out[x][y]) << x << " " << y;
        }
        // Serially the pass is one call; banded, in blocks of 16 rows and
        // at least four blocks a band, row 50 lies in 0 .. 63 of the bands
        // 0 .. 63 and 64 .. 89.
        EXPECT_EQ(cpus == 1 ? 0 : 90 - 64, written);
        EXPECT_EQ(-1, out[0][50]);
    }
}

} // namespace
