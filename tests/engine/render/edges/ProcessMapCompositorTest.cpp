/*
 * Checks the map compositor against results worked out inside the tests, either as literal numbers
 * or by small reference functions that repeat the arithmetic in plain form. A map is filled first,
 * through Loaded or SetMapValue, then an operation runs and its pixels or cells are read back. Map
 * values count 1024 as full. Pixel results are compared on the 8-bit scale by ExpectPixel8, with a
 * tolerance for the 16-bit build, while blur and mix results are whole numbers in the map itself
 * and must match exactly.
 */
#include "render/edges/ProcessMapCompositor.h"

#include "MapGrids.h"
#include "PixelGrids.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "render/edges/EdgeLight.h"
#include "render/noise/NoiseProcessMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

using namespace zkt;
using maptest::MapGrid;
using maptest::Values;
using pixtest::Argb;
using pixtest::At;
using pixtest::kFull;

namespace {

// Results are written on the 8-bit scale; the 16-bit build reads its
// pixels back on that scale and may differ by the depth conversion.
#if ZKT_IS_16BIT
constexpr double kDepthSteps = 1.5;
#else
constexpr double kDepthSteps = 0;
#endif

EnginePixel P8(int a, int r, int g, int b) {
    return EnginePixel(Pix32(UInt8(a), UInt8(r), UInt8(g), UInt8(b)));
}

double Eight(int channel) {
    return channel * 255.0 / kFull;
}

void ExpectPixel8(const Argb& want8, const Argb& got, double steps, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(want8[i], Eight(got[i]), steps) << what << " channel " << i;
}

// Nearest, halves away from zero.
int Nearest(double v) {
    // The cast cuts toward zero, so the half takes the sign of v: 127.5 gives 128 and -2.5 gives
    // -3.
    return int(v >= 0 ? v + 0.5 : v - 0.5);
}

// The gamma curve on the 8-bit scale.
int Gamma8(int v, double gamma) {
    // Values outside 0..1024 are held first. 512 at gamma 1 gives 127.5, so 128, and 256 at gamma
    // 2 gives 128 as well.
    return Nearest(255.0 * std::pow(std::clamp(v, 0, 1024) / 1024.0, 1.0 / gamma));
}

// A compositor holding the grid.
struct Loaded : ProcessMapCompositor {
    // The width is read from the first row, so the grid needs at least one row.
    explicit Loaded(const MapGrid& g)
        : ProcessMapCompositor(SInt32(g.size()), SInt32(g[0].size()), false) {
        maptest::Load(*this, g);
    }
};

} // namespace

TEST(ProcessMapCompositor, CopiesAreRefused) {
    static_assert(!std::is_copy_constructible_v<ProcessMapCompositor>);
    static_assert(!std::is_copy_assignable_v<ProcessMapCompositor>);
    static_assert(!std::is_copy_constructible_v<EdgeLight>);
    static_assert(!std::is_copy_assignable_v<EdgeLight>);
    static_assert(!std::is_copy_constructible_v<NoiseProcessMap>);
    static_assert(!std::is_copy_assignable_v<NoiseProcessMap>);
    ProcessMapCompositor m(3, 5, false);
    // The table does not exist until an operation needs it; the next test gets one from FillColor.
    EXPECT_EQ(nullptr, m.GammaTable());
    for (SInt32 r = 0; r < 3; ++r)
        EXPECT_TRUE(m.IsLineUsed(r));
}

TEST(ProcessMapCompositor, TheGammaTableRunsFromZeroToFullScale) {
    ProcessMapCompositor m(1, 1, false);
    PixWorld image(1, 1);
    LongPoint at;
    for (float gamma : {1.0f, 2.2f, 0.45f}) {
        // The fill is done for the table it leaves behind. One compositor serves all three gammas,
        // so a table kept from the previous gamma would fail the checks between the two ends.
        m.FillColor(image, Pix32::Black, 256, at, gamma, nullptr, 0);
        const SInt32* G = m.GammaTable();
        ASSERT_NE(nullptr, G);
        EXPECT_EQ(0, G[0]);
        EXPECT_EQ(kFull, G[1024]);
        for (int v : {1, 100, 300, 700, 1000}) {
            const double want = kFull * std::pow(v / 1024.0, 1.0 / gamma);
            // The 0.5 allows for rounding to a whole level, and the rest, 0.001 of an 8-bit step,
            // for float error near a half.
            EXPECT_NEAR(want, G[v], 0.5 + 1e-3 * kFull / 255) << gamma << " " << v;
        }
    }
}

TEST(ProcessMapCompositor, FillColorPaintsTheMapAsCoverage) {
    struct Case {
        UInt32 opacity;
        SInt32 value;
        float gamma;
        int alpha8;
    };
    // The table value is multiplied by the opacity and shifted right by 8, so 256 is neutral. 300
    // is held to 256; otherwise 512 would give (300 * 128) >> 8 = 150. In the last case 700 reads
    // as 215 at gamma 2.2, and (200 * 215) >> 8 = 167.
    const Case cases[] = {
        {256, 1024, 1.0f, 255},
        {255, 1024, 1.0f, 254}, // (255 * 255) >> 8
        {300, 512, 1.0f, 128},
        {128, 512, 1.0f, 64},
        {256, 0, 1.0f, 0},
        {256, 2000, 1.0f, 255}, // held to the table's end
        {256, -50, 1.0f, 0},
        {256, 256, 2.0f, 128}, // 255 * 0.5 = 127.5
        {200, 700, 2.2f, (200 * Gamma8(700, 2.2)) >> 8},
    };
    const Pix32 colour(255, 10, 20, 30);
    for (const Case& k : cases) {
        ProcessMapCompositor m(1, 1, false);
        m.SetMapValue(0, 0, k.value);
        PixWorld image(1, 1);
        LongPoint at;
        m.FillColor(image, colour, k.opacity, at, k.gamma, nullptr, 0);
        // Coverage goes into alpha only: the colour channels are expected as given, not multiplied
        // by it.
        ExpectPixel8({k.alpha8, 10, 20, 30}, At(image, 0, 0), kDepthSteps, "fill");
    }
}

TEST(ProcessMapCompositor, FillColorPlacesTheMapAtTheOffset) {
    Loaded m({{1024, 512}, {256, 1024}});
    // PixWorld takes the width first, while the map counts rows first. With h = 2 and v = 1 the
    // map's cell (0, 0) lands in row 1, column 2.
    PixWorld image(5, 4);
    const Pix32 colour(255, 200, 100, 50);
    LongPoint at;
    at.h = 2;
    at.v = 1;
    m.FillColor(image, colour, 256, at, 1.0f, nullptr, 0);
    const int want[4][5] = {
        {0, 0, 0, 0, 0}, {0, 0, 255, 128, 0}, {0, 0, 64, 255, 0}, {0, 0, 0, 0, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            // Uncovered pixels keep the colour with alpha 0.
            ExpectPixel8({want[y][x], 200, 100, 50}, At(image, y, x), kDepthSteps, "placed");
}

TEST(ProcessMapCompositor, FillColorMovesCoverageByTheNoise) {
    TestHost host;
    PixWorld image(3, 1);
    NoiseProcessMapDataBlock block;
    NoiseProcessMap noise(&host, block, image);
    // The noise map takes its size from the image, with one row and one column more than its 1 x 3
    // pixels.
    ASSERT_EQ(2, noise.Height());
    ASSERT_EQ(4, noise.Width());
    EXPECT_EQ(kProcessMapFixed, noise.GetDataType());
    noise.SetMapValue(0, 0, 4000);
    noise.SetMapValue(0, 1, 4000);
    noise.SetMapValue(0, 2, 4095);
    Loaded m({{512, 0, 512}});
    const Pix32 colour(255, 10, 20, 30);
    LongPoint at;

    // No amount: as without noise.
    m.FillColor(image, colour, 256, at, 1.0f, &noise, 0.0f);
    // At amount 0 a map value of 0 keeps the colour under alpha 0; the amounts further down clear
    // the colour too.
    ExpectPixel8({128, 10, 20, 30}, At(image, 0, 0), kDepthSteps, "amount 0");
    ExpectPixel8({0, 10, 20, 30}, At(image, 0, 1), kDepthSteps, "amount 0");

    struct Case {
        float amount;
        int first8, third8;
    };
    // g + ((g * k * n) >> 24) with g = 128, held to 0..255; amounts past
    // 4095 are held there.
    auto moved = [](int64_t g, int64_t k, int64_t n) {
        // The shift floors negative products: 128 * -2000 * 4000 / 2^24 is -61.04, so -62, and
        // coverage drops from 128 to 66.
        return int(std::clamp<int64_t>(g + ((g * k * n) >> 24), 0, 255));
    };
    // The amount is cut toward zero, so -2000.7 acts as -2000. The limits are not symmetric: large
    // positive amounts stop at 4095, large negative ones at -4096.
    const Case cases[] = {
        {-2000.7f, moved(128, -2000, 4000), moved(128, -2000, 4095)},
        {1000.0f, moved(128, 1000, 4000), moved(128, 1000, 4095)},
        {1.0e6f, moved(128, 4095, 4000), moved(128, 4095, 4095)},
        {-1.0e6f, moved(128, -4096, 4000), moved(128, -4096, 4095)},
    };
    for (const Case& k : cases) {
        m.FillColor(image, colour, 256, at, 1.0f, &noise, k.amount);
        ExpectPixel8({k.first8, 10, 20, 30}, At(image, 0, 0), kDepthSteps + 1, "noise");
        // A map value of 0 gives transparent black.
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(image, 0, 1));
        ExpectPixel8({k.third8, 10, 20, 30}, At(image, 0, 2), kDepthSteps + 1, "noise");
    }
}

TEST(ProcessMapCompositor, CompositeColorLaysTheSourceOverTheColour) {
    struct Case {
        const char* what;
        Argb source8;
        UInt32 sourceOpacity, colourOpacity;
        SInt32 value;
        Argb want8;
    };
    const Argb c = {255, 40, 80, 120};
    // v = 128; u = 128: B = (127 * 128) >> 8 = 63, R = 65536 / 191 = 343;
    // u = (128 * 255) >> 8 = 127: B = 64, the same R.
    auto over = [](int s, int col) { return ((128 * s + 63 * col) * 343) >> 16; };
    auto over127 = [](int s, int col) { return ((127 * s + 64 * col) * 343) >> 16; };
    // Both partial: alpha is 128 + 63 = 191 and red is ((128 * 200 + 63 * 40) * 343) >> 16 = 147.
    // Scaled source: the shares are 127 and 64, and red is 146. Opaque colour: the source is mixed
    // in by its alpha of 100, and green floors to 80 - 32 = 48. Map 0: only the source's alpha is
    // scaled, (200 * 128) >> 8 = 100.
    const Case cases[] = {
        {"opaque source", {255, 1, 2, 3}, 256, 256, 512, {255, 1, 2, 3}},
        {"transparent source", {0, 1, 2, 3}, 256, 256, 1024, c},
        {"map 0", {200, 1, 2, 3}, 128, 256, 0, {100, 1, 2, 3}},
        {"map 0, full opacity", {200, 1, 2, 3}, 256, 256, 0, {200, 1, 2, 3}},
        {"opaque colour",
         {100, 200, 0, 255},
         256,
         256,
         1024,
         {255, 40 + ((160 * 100) >> 8), 80 + ((-80 * 100) >> 8), 120 + ((135 * 100) >> 8)}},
        {"both partial",
         {128, 200, 0, 255},
         256,
         256,
         512,
         {191, over(200, 40), over(0, 80), over(255, 120)}},
        {"scaled source",
         {255, 200, 0, 255},
         128,
         256,
         512,
         {191, over127(200, 40), over127(0, 80), over127(255, 120)}},
    };
    for (const Case& k : cases) {
        ProcessMapCompositor m(1, 1, false);
        m.SetMapValue(0, 0, k.value);
        PixWorld source(1, 1), destination(1, 1);
        pixtest::Put(source, 0, 0, P8(k.source8[0], k.source8[1], k.source8[2], k.source8[3]));
        LongPoint at;
        // The colour's opacity is passed before the source's, the reverse of their order in Case.
        m.CompositeColor(source, destination, ePixelApplyNormal, 0, Pix32(255, 40, 80, 120),
                         k.colourOpacity, k.sourceOpacity, at, 1.0f);
        // 8-bit results are whole numbers, so the extra 0.5 still rejects a difference of 1 there.
        ExpectPixel8(k.want8, At(destination, 0, 0), kDepthSteps + 0.5, k.what);
    }
}

TEST(ProcessMapCompositor, CompositeColorColoursWhereTheSourceIsNot) {
    Loaded m({{1024, 1024, 512}, {512, 1024, 1024}, {1024, 1024, 1024}});
    PixWorld source(1, 1), destination(3, 3);
    pixtest::Put(source, 0, 0, P8(255, 9, 9, 9));
    LongPoint at;
    at.h = 1;
    at.v = 1;
    // The offset places the source, not the map: map cells line up with destination pixels, and
    // the single source pixel lands at (1, 1).
    m.CompositeColor(source, destination, ePixelApplyNormal, 0, Pix32(255, 40, 80, 120), 128, 256,
                     at, 1.0f);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (y == 1 && x == 1) {
                ExpectPixel8({255, 9, 9, 9}, At(destination, y, x), kDepthSteps, "source");
                continue;
            }
            // Outside the source the colour stands alone at its opacity of 128: a map value of
            // 1024 gives (128 * 255) >> 8 = 127 and 512 gives 64.
            const int alpha = (128 * (m.MapValue(y, x) == 1024 ? 255 : 128)) >> 8;
            ExpectPixel8({alpha, 40, 80, 120}, At(destination, y, x), kDepthSteps, "colour");
        }
}

namespace {

// The blur as a direct sum: n taps of 32 about the centre, fr at distance
// n, nothing beyond the line, then the divide by the blur's reciprocal.
std::vector<SInt32> ReferenceLine(const std::vector<SInt32>& x, SInt32 n, SInt32 f) {
    const SInt32 L = SInt32(x.size());
    n = std::max<SInt32>(n, 1);
    // A line of 2n values or fewer cuts n so that 2n + 1 taps fit, but not below 1: seven values
    // and n = 4 give 3. The fraction is not changed by the cut.
    if (L <= 2 * n)
        n = std::max<SInt32>((L - 1) / 2, 1);
    const int64_t fr = f >> 3;
    // The total weight is 2n - 1 whole taps of 32 plus two end taps of fr, which is 0..31 for f in
    // 0..255. With n = 1 and f = 0 it is 32, a single tap, so the line comes back unchanged.
    const int64_t D = (2 * n - 1) * 32 + 2 * fr;
    // q is the reciprocal of D in 21 bits and e makes up for the lost remainder. For D = 96, q is
    // 21845 and e is 32 * 1024, so a sum of 1024 * 32 gives (32768 * 21845 + 32768) >> 21 = 341.
    const int64_t q = (int64_t(1) << 21) / D, e = ((int64_t(1) << 21) % D) * 1024;
    // Values past the ends count as 0 while D stays the same, which is what makes the result fade
    // toward the borders.
    auto at = [&](SInt32 i) { return i < 0 || i >= L ? 0 : x[i]; };
    std::vector<SInt32> out(L);
    for (SInt32 i = 0; i < L; ++i) {
        int64_t s = fr * (at(i - n) + at(i + n));
        for (SInt32 j = i - n + 1; j <= i + n - 1; ++j)
            s += 32 * int64_t(at(j));
        // Quotients floor, like the shift.
        const int64_t floored = s / D - (s % D != 0 && s < 0 ? 1 : 0);
        // With a remainder of 2048 or more, e reaches 2^21 and would add a whole unit, so the
        // plain quotient is used. D = 2112 is such a case: 2^21 = 992 * 2112 + 2048.
        out[i] = SInt32(e < (int64_t(1) << 21) ? (s * q + e) >> 21 : floored);
    }
    return out;
}

MapGrid ReferenceBlur(MapGrid g, SInt32 h, SInt32 v) {
    // g is a copy, so the caller's grid stays as it was. The columns work on the floored results
    // of the rows, so swapping the passes could change values. An amount of 700 splits into n = 3
    // and f = 188.
    for (auto& row : g)
        row = ReferenceLine(row, (h >> 8) + 1, h & 255);
    for (size_t c = 0; c < g[0].size(); ++c) {
        std::vector<SInt32> column;
        for (auto& row : g)
            column.push_back(row[c]);
        column = ReferenceLine(column, (v >> 8) + 1, v & 255);
        for (size_t r = 0; r < g.size(); ++r)
            g[r][c] = column[r];
    }
    return g;
}

MapGrid Pattern(int rows, int columns, SInt32 low = 0, SInt32 high = 1024) {
    MapGrid g(rows, std::vector<SInt32>(columns));
    uint32_t s = 12345;
    for (auto& row : g)
        for (auto& v : row) {
            // The start value is fixed, so equal arguments give equal grids. With the defaults the
            // remainder by 1025 covers 0..1024, both ends included.
            s = s * 1103515245u + 12345u;
            v = low + SInt32((s >> 16) % UInt32(high - low + 1));
        }
    return g;
}

} // namespace

TEST(ProcessMapCompositor, UnclippedBlurOfALoneValue) {
    MapGrid g(9, std::vector<SInt32>(9, 0));
    g[4][4] = 1024;
    Loaded m(g);
    m.UnclippedBlur(nullptr, 0, 0);
    EXPECT_EQ(g, Values(m));
    // 256 means n = 2 without a fraction, so three equal taps. The nine cells of 113 add to 1017;
    // the missing 7 is lost to flooring, not at the borders.
    m.UnclippedBlur(nullptr, 256, 256);
    // 1024 * 32 / 96 = 341, then 341 * 32 / 96 = 113.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(std::abs(r - 4) <= 1 && std::abs(c - 4) <= 1 ? 113 : 0, m.MapValue(r, c))
                << r << " " << c;
}

TEST(ProcessMapCompositor, UnclippedBlurFadesAtTheBorders) {
    struct Case {
        int rows, columns;
        SInt32 h, v;
        SInt32 low, high;
    };
    // 2560 across five columns asks for n = 11 and is cut to 2. In the 3 x 40 map the vertical n =
    // 2 is cut to 1, while 4000 gives n = 16, which fits 40 columns. A lone value at 700 has fr =
    // 23 and a divisor of 78, so it shrinks to 32/78.
    const Case cases[] = {
        {17, 23, 300, 700, 0, 1024},
        {8, 31, 0, 1023, 0, 1024},
        {12, 5, 2560, 100, 0, 1024}, // radii past the map
        {1, 1, 700, 700, 0, 1024},
        {2, 2, 0, 0, 0, 1024},
        {3, 40, 4000, 256, 0, 1024},
        // 33 taps and fraction 16: a divisor (2112) whose reciprocal is not
        // used.
        {90, 80, 32 * 256 + 128, 32 * 256 + 128, 0, 1024},
        // Values outside the map's range, and large ones.
        {30, 26, 700, 1300, -3000, 5000},
        {70, 75, 32 * 256 + 128, 300, -100, 2000000},
    };
    for (const Case& k : cases) {
        const MapGrid g = Pattern(k.rows, k.columns, k.low, k.high);
        Loaded m(g);
        m.UnclippedBlur(nullptr, k.h, k.v);
        EXPECT_EQ(ReferenceBlur(g, k.h, k.v), Values(m))
            << k.rows << "x" << k.columns << " " << k.h << " " << k.v << " " << k.high;
    }
    // Field rendering halves the vertical radius.
    TestHost fields;
    fields.fFieldRendering = true;
    const MapGrid g = Pattern(20, 20);
    Loaded m(g);
    // Only the vertical amount is halved, and the halving floors: 1023 becomes 511, that is n = 2
    // with f = 255.
    m.UnclippedBlur(&fields, 512, 1023);
    EXPECT_EQ(ReferenceBlur(g, 512, 511), Values(m));
}

TEST(ProcessMapCompositor, ColumnPassesMatchTheWholeVerticalPass) {
    for (SInt32 high : {1024, 300000}) {
        const MapGrid g = Pattern(19, 7, -high / 1024, high);
        Loaded source(g);
        ProcessMapCompositor whole(19, 7, false), columns(19, 7, false);
        whole.VerticalConvolutionUnclipped(nullptr, &source, 4, 200);
        // Each call must fill its own column without disturbing those already done.
        for (UInt32 c = 0; c < 7; ++c)
            columns.ColumnConvolutionUnclipped(&source, 4, 200, c);
        EXPECT_EQ(Values(whole), Values(columns)) << high;
        ProcessMap rows(19, 7, kProcessMapFixed);
        source.HorizontalConvolutionUnclipped(nullptr, &rows, 3, 17);
        for (int r = 0; r < 19; ++r)
            EXPECT_EQ(ReferenceLine(g[r], 3, 17), Values(rows)[r]) << high;
        // Any number of taps is cut to the line: seven columns keep three.
        ProcessMap cut(19, 7, kProcessMapFixed);
        // ReferenceLine cannot serve for this count, since its 2 * n would overflow. The run above
        // with n = 3 can: seven values are more than 2 * 3, so it was not cut.
        source.HorizontalConvolutionUnclipped(nullptr, &cut, INT32_MAX, 17);
        EXPECT_EQ(Values(rows), Values(cut)) << high;
    }
}

namespace {

// The overdrive steps for one value pair.
SInt32 Overdrive(SInt32 v, SInt32 o, float A, SInt32 S, SInt32 K, int mode, float E) {
    // E bends the gain: at 0 the step is i * A / 256, at 1 it is A / 256 for each distance. pow(0,
    // 0) is 1, so without the d == 0 branch below, equal maps would be moved when E is 1.
    auto s = [&](int i) { return std::pow(float(i), 1.0f - E) * A / 256.0f; };
    auto T = [&](int d) {
        d = std::clamp(d, -1024, 1024);
        // K is added only when the other map is higher; the downward step has none.
        if (d > 0)
            return int(float(K) + s(d));
        if (d == 0)
            return 0;
        return int(-s(-d));
    };
    // v moves toward o by S, or becomes o when it is no further away: S = 50 takes 100 against 120
    // to 120, but S = 1024 takes 3000 against 20 only to 1976. A negative S pushes apart, so -20
    // turns 500 against 400 into 520.
    v = v > o + S ? v - S : v < o - S ? v + S : o;
    switch (mode) {
    case 1:
        v = std::max(v, o);
        break;
    case 2:
        v = std::min(v, o);
        break;
    case 3:
        v = std::abs(v - o);
        break;
    case 4:
        v = 2 * std::abs(v - o);
        break;
    case 5:
        v = 4 * std::abs(v - o);
        break;
    default:
        break;
    }
    // With A = 512, S = 30, K = 10, mode 0 and E = 0.5, 500 against 400 first becomes 470. The
    // distance of -70 gives sqrt(70) * 2 = 16.7, cut to 16, so the result is 454.
    return std::clamp(v + T(o - v), 0, 1024);
}

} // namespace

TEST(ProcessMapCompositor, MixOverdriveClipFollowsTheOtherMap) {
    const MapGrid mine = {{0, 100, 500, 1024, 700, 3000}, {-40, 1024, 0, 250, 600, 10}};
    const MapGrid other = {{1024, 120, 400, 0, 700, 20}, {10, 0, 1024, 260, 100, 1500}};
    struct Case {
        float A;
        SInt32 S, K;
        int mode;
        SInt32 L;
        float E;
    };
    const Case cases[] = {
        {0, 1024, 0, 0, 1024, 0}, // copies the other map (held to 0..1024)
        {0, 50, 0, 0, 1024, 0},
        {0, 0, 0, 1, 512, 0},
        {0, 0, 0, 2, 1024, 0},
        {0, 0, 0, 3, 1024, 0},
        {0, 0, 0, 4, 1024, 0},
        {0, 0, 0, 5, 1024, 0},
        {512, 30, 10, 0, 1024, 0.5f},
        {300, 0, -5, 5, 1024, 0.25f},
        {-200, 100, 7, 4, 1024, 1.0f},
        {0, -20, 0, 0, 1024, 0},
        {90, -300, 3, 3, 1024, 0.5f},
        // The full curve adds nothing where the maps agree, whatever the gain.
        {-5000, 0, 0, 0, 1024, 1.0f},
    };
    for (const Case& k : cases) {
        Loaded m(mine);
        const Loaded o(other);
        // L is not part of the expected value, so the case with 512 has to follow the same formula
        // as the others.
        m.MixOverdriveClip(&o, k.A, k.S, k.K, ProcessMapOverDriveApplyMode(k.mode), k.L, k.E);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(Overdrive(mine[r][c], other[r][c], k.A, k.S, k.K, k.mode, k.E),
                          m.MapValue(r, c))
                    << k.mode << " " << k.A << " " << k.S << " at " << r << "," << c;
    }
    // Nothing at all for the neutral settings, not even the clamp.
    Loaded m(mine);
    const Loaded o(other);
    m.MixOverdriveClip(&o, 0, 0, 0, kOverDriveNone, 1024, 0);
    EXPECT_EQ(mine, Values(m));
}

TEST(ProcessMapCompositor, TranslateToWritesGrey) {
    struct Case {
        SInt32 value, gain, offset;
        bool invert;
        int grey;
    };
    // The offset counts in grey levels, after the conversion: 512 gives 128, then 138. The top is
    // held before the offset, so 1200 with -10 gives 245. The low end is not: -400 is about -100,
    // and adding 30 leaves it below 0.
    const Case cases[] = {
        {1024, 1024, 0, false, 255}, {512, 1024, 0, false, 128},  {0, 1024, 0, true, 255},
        {2000, 1024, 0, false, 255}, {512, 1024, 10, false, 138}, {1200, 1024, -10, false, 245},
        {100, 1024, -200, false, 0}, {512, 2048, 0, true, 0},     {-400, 1024, 30, false, 0},
    };
    for (const Case& k : cases) {
        ProcessMapCompositor m(1, 1, false);
        m.SetMapValue(0, 0, k.value);
        PixWorld image(1, 1);
        m.TranslateTo(image, k.gain, k.offset, 0, k.invert);
        ExpectPixel8({255, k.grey, k.grey, k.grey}, At(image, 0, 0), kDepthSteps, "grey");
    }
}

TEST(ProcessMapCompositor, TranslateToAlphaUnderEachWipeMode) {
    const int sa = 100;
    const Argb s = {sa, 200, 60, 30};
    struct Case {
        int mode;
        SInt32 value, gain, offset;
        Argb want8;
    };
    // a = 128 (map 512 at gamma 1).
    const int a = 128;
    // w is 64, a quarter of the way. Red goes from 200 to 200 + ((55 * 64) >> 8) = 213, and blue
    // from 30 to 30 + (-1920 >> 8) = 22.
    auto toward = [](int c, int r, int w) { return c + (((r - c) * w) >> 8); };
    const int w = (256 - a) >> 1;
    // Here the offset is on the map's scale, so 300 + 212 reads as 512, and 2000 is held to 1024
    // before the -10. In mode 1, multiplying by 32897 and shifting by 23 divides by 255: 127 * 155
    // gives 77, so alpha is 178. Mode 2 multiplies the alphas to 50, but a full map keeps 100,
    // where (255 * 100) >> 8 would be 99.
    const Case cases[] = {
        {0, 512, 1024, 0, {a, 200, 60, 30}},
        {0, 256, 2048, 0, {a, 200, 60, 30}}, // gain 2: 256 reads as 512
        {0, 300, 1024, 212, {a, 200, 60, 30}},
        {0, 2000, 1024, -10, {Gamma8(1014, 1), 200, 60, 30}},
        {1, 512, 1024, 0, {255 - int(((255 - a) * (255 - sa) * 32897LL) >> 23), 200, 60, 30}},
        {2, 512, 1024, 0, {(a * sa) >> 8, 200, 60, 30}},
        {2, 1024, 1024, 0, {sa, 200, 60, 30}},
        {3, 512, 1024, 0, {a - sa, 200, 60, 30}},
        {4, 512, 1024, 0, {255, a, a, a}},
        {5, 512, 1024, 0, {255, 255 - a, 255 - a, 255 - a}},
        {6, 512, 1024, 0, s},
        {7, 512, 1024, 0, {255, toward(200, 255, w), toward(60, 0, w), toward(30, 0, w)}},
    };
    for (const Case& k : cases) {
        ProcessMapCompositor m(1, 1, false);
        m.SetMapValue(0, 0, k.value);
        PixWorld source(1, 1), destination(1, 1);
        pixtest::Put(source, 0, 0, P8(s[0], s[1], s[2], s[3]));
        m.TranslateToAlpha(source, destination, k.gain, k.offset, 1.0f, WipeApplyMode(k.mode));
        ExpectPixel8(k.want8, At(destination, 0, 0), kDepthSteps + 0.5, "wipe");
        // Leaving out the last argument must mean mode 0. Both images come from the same build, so
        // no tolerance is needed.
        if (k.mode == 0) {
            PixWorld plain(1, 1);
            m.TranslateToAlpha(source, plain, k.gain, k.offset, 1.0f);
            EXPECT_EQ(At(destination, 0, 0), At(plain, 0, 0));
        }
    }
}

TEST(ProcessMapCompositor, RubyMaskTintsWhereTheMapIsLow) {
    const Argb s = {100, 200, 60, 30};
    auto half = [](int c, int r) { return c + (((r - c) * 128) >> 8); };
    auto quarter = [](int c, int r) { return c + (((r - c) * 64) >> 8); };
    // Alpha is tinted along with the colours: at map 0 it goes from 100 to 177. The offset is on
    // the 0..256 scale, so 256 brings the weight to 0; on the map's scale it would count as only
    // 64 and leave a tint.
    const struct {
        SInt32 value, offset;
        Argb want8;
    } cases[] = {
        {1024, 0, s},
        {0, 0, {half(100, 255), half(200, 255), half(60, 0), half(30, 0)}},
        {0, 256, s},
        // Weight (256 - 128) >> 1; the shifts floor.
        {512, 0, {quarter(100, 255), quarter(200, 255), quarter(60, 0), quarter(30, 0)}},
    };
    for (const auto& k : cases) {
        ProcessMapCompositor m(1, 1, false);
        m.SetMapValue(0, 0, k.value);
        PixWorld source(1, 1), destination(1, 1);
        pixtest::Put(source, 0, 0, P8(s[0], s[1], s[2], s[3]));
        m.MakeRubyMask(source, destination, 1024, k.offset);
        ExpectPixel8(k.want8, At(destination, 0, 0), kDepthSteps + 0.5, "ruby");
    }
}

TEST(ProcessMapCompositor, MenuChoicesBecomeModes) {
    struct Case {
        int choice;
        bool multiShadow;
        int composite, mode;
    };
    // 99 marks "unchanged": both outputs start at 7 and 99 (composite 1).
    const Case cases[] = {
        {0, false, 0, 99}, {1, false, 1, 99},  {2, false, 1, 99},  {-4, false, 1, 99},
        {3, false, 2, 0},  {23, false, 2, 20}, {24, false, 2, 29}, {30, false, 2, 35},
        {0, true, 0, 99},  {1, true, 7, 99},   {-3, true, 7, 99},  {2, true, 2, 0},
        {22, true, 2, 20}, {23, true, 2, 13},  {30, true, 2, 20},
    };
    // Only composite 2 comes with a new apply mode. In these cases the light menu gives choice - 3
    // up to 23 and choice + 5 from 24 on; the shadow menu gives choice - 2 up to 22, then choice -
    // 10. The negative choices act like 1.
    for (const Case& k : cases) {
        PixelApplyMode mode = PixelApplyMode(99);
        LightCompositeMode composite = LightCompositeMode(7);
        if (k.multiShadow)
            ProcessMapCompositor::SetMultiShadowCompositeMode(k.choice, mode, composite);
        else
            ProcessMapCompositor::SetLightCompositeMode(k.choice, mode, composite);
        EXPECT_EQ(k.composite, int(composite)) << k.choice << " " << k.multiShadow;
        EXPECT_EQ(k.mode, int(mode)) << k.choice << " " << k.multiShadow;
    }
    const LightMixDataBlock mix;
    EXPECT_EQ(kLightCompositeApplyMode, mix.compositeMode);
    EXPECT_FALSE(mix.flag);
    EXPECT_EQ(ePixelApplyNormal, mix.applyMode);
    for (float level : mix.levels)
        EXPECT_EQ(100.0f, level);
}

TEST(ProcessMapCompositor, PlainChannelMapsAtTheOffset) {
    // Two pixels: (alpha, r, g, b) on the 8-bit scale.
    const Argb p0 = {255, 200, 100, 50}, p1 = {128, 10, 250, 90};
    // The weights add to 256, so white keeps 255. p0 gives 31850 >> 8 = 124 and p1 gives 40880 >>
    // 8 = 159.
    auto L = [](const Argb& p) { return (77 * p[1] + 150 * p[2] + 29 * p[3]) >> 8; };
    // Alpha 255 counts as exactly one; the shift alone would turn 496 into 494.
    auto timesAlpha = [](int v, int a) { return a == 255 ? v : a == 0 ? 0 : (v * a) >> 8; };
    struct Case {
        UInt8 channel;
        int first, second;   // the map values, 0..1020
        int first8, second8; // the 8-bit map's (-1: not written)
    };
    // The scaling by four comes before alpha: p1 on channel 0 gives (636 * 128) >> 8 = 318, while
    // the 8-bit map gets (159 * 128) >> 8 = 79, which times four is only 316.
    const Case cases[] = {
        {0, 4 * L(p0), timesAlpha(4 * L(p1), 128), L(p0), timesAlpha(L(p1), 128)},
        {1, 4 * L(p0), 4 * L(p1), L(p0), L(p1)},
        {2, 1020, 512, 255, 128},
        {7, 800, 40, 200, 10},
        {8, 400, 1000, 100, 250},
        {9, 200, 360, 50, 90},
        {10, 4 * (255 - L(p0)), timesAlpha(4 * (255 - L(p1)), 128), -1, -1},
        {11, -1, -1, -1, -1},
    };
    PixWorld source(2, 1);
    pixtest::Put(source, 0, 0, P8(p0[0], p0[1], p0[2], p0[3]));
    pixtest::Put(source, 0, 1, P8(p1[0], p1[1], p1[2], p1[3]));
    const double tolerance = ZKT_IS_16BIT ? 4 : 0;
    for (const Case& k : cases) {
        for (bool eight : {false, true}) {
            ProcessMapCompositor m(3, 4, false);
            // -7 is not a possible result, so it tells a cell left alone from one cleared to 0.
            // Channel 10 leaves the two source cells alone in the 8-bit map, channel 11 in both
            // maps.
            m.Set(-7);
            ChannelMapDataBlock settings;
            settings.channel = k.channel;
            LongPoint at;
            at.h = 1;
            at.v = 2;
            if (eight)
                m.Make8BitChannelMap(nullptr, source, settings, &at);
            else
                m.MakeChannelMap(nullptr, source, settings, &at);
            const int a = eight ? k.first8 : k.first, b = eight ? k.second8 : k.second;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) {
                    const SInt32 got = m.MapValue(r, c);
                    if (r == 2 && c == 1 && a >= 0)
                        EXPECT_NEAR(a, got, eight ? tolerance / 4 : tolerance)
                            << int(k.channel) << " " << eight;
                    else if (r == 2 && c == 2 && b >= 0)
                        EXPECT_NEAR(b, got, eight ? tolerance / 4 : tolerance)
                            << int(k.channel) << " " << eight;
                    else if (r == 2 && (c == 1 || c == 2))
                        EXPECT_EQ(-7, got) << "unwritten " << int(k.channel);
                    else
                        // The source is smaller than the map: the rest is cleared.
                        EXPECT_EQ(0, got) << int(k.channel) << " at " << r << "," << c;
                }
        }
    }
}
