/*
 * Checks how a channel map with values 0..1024 sets, offsets and scales the alpha of an image, and
 * how it is written out as grey. The first two tests share one table: a fixture lays its cases out
 * as image columns, an operation runs over a rectangle smaller than the image, and the result is
 * compared with a lambda that works out the expected alpha from the same case. The later tests
 * build their own small images and maps for chained calls, clamping and unequal sizes.
 */
#include "ChannelMapReference.h"
#include "PixelGrids.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace zkt;
using cmapref::C;
using pixtest::Argb;
using pixtest::At;
using pixtest::kFull;
using pixtest::Pixel;
using pixtest::Put;

namespace {

// One row of cases: the image's alpha, this map's value and the other
// map's value; values outside 0..1024 must be held to the tables.
struct AlphaCase {
    int alpha8, v, u;
};
// Cases 0 and 1 swap a full and an empty map, so the difference of the two maps takes both signs.
// Case 2 gives channel values 128 and 64 with 8-bit channels, and 200 + 64 has to be cut to 255.
const AlphaCase kCases[] = {{40, 1024, 0},  {40, 0, 1024},   {200, 512, 256}, {255, 700, 700},
                            {0, 300, 100},  {128, -5, 2000}, {17, 2000, -5},  {255, 1024, 1},
                            {90, 100, 800}, {250, 1023, 0}};
constexpr int kCount = int(sizeof(kCases) / sizeof(kCases[0]));

struct Fixture {
    PixWorld image{kCount + 1, 2};
    // The maps take rows before columns, the reverse of the image, so all three cover 2 rows of
    // kCount + 1 columns.
    ChannelProcessMap map{2, kCount + 1, false, true};
    ChannelProcessMap other{2, kCount + 1, false, true};

    Fixture() {
        for (SInt32 y = 0; y < 2; ++y)
            for (int x = 0; x <= kCount; ++x) {
                // The remainder gives the extra column case 0 again, alpha 40 under a full map, so
                // setting alpha past the rectangle would show as 40 turning into 255.
                const AlphaCase& c = kCases[x % kCount];
                Put(image, y, x, Pixel({C(c.alpha8), 11, 22, 33}));
                map.SetMapValue(y, x, c.v);
                other.SetMapValue(y, x, c.u);
            }
    }
    // Row 0 over the first kCount columns: the last column and row 1 stay.
    static ShortRect Rect() { return ShortRect(0, 0, 1, SInt16(kCount)); }

    // Needs a fixture on which a single operation has run. The function f gets alpha in the
    // build's scale, both maps as channel values, and v as stored, which may lie outside 0..1024.
    // The colours must come through unchanged.
    void Expect(const std::function<int(int alpha, int t, int u, int v)>& f, const char* what) {
        for (int x = 0; x <= kCount; ++x) {
            const AlphaCase& c = kCases[x % kCount];
            const int a = C(c.alpha8);
            const int inside =
                x < kCount ? f(a, cmapref::MapToChannel(c.v), cmapref::MapToChannel(c.u), c.v) : a;
            EXPECT_EQ((Argb{inside, 11, 22, 33}), At(image, 0, x)) << what << " case " << x;
            EXPECT_EQ((Argb{a, 11, 22, 33}), At(image, 1, x)) << what << " case " << x;
        }
    }
};

TEST(ChannelProcessMapAlpha, OperationsWithTheTableValues) {
    struct Op {
        const char* name;
        std::function<void(Fixture&)> run;
        std::function<int(int, int, int, int)> expected;
    };
    // Traced for case 2 with 8-bit channels (alpha 200, t 128, u 64), the results in order are
    // 128, 72, 136, 255 after the cut, 96 and 64. Where t is below u, the two operations that
    // combine the difference with alpha leave it alone, while SubtractAndSetAlpha writes 0.
    const Op ops[] = {
        {"SetAlphaPreclipped", [](Fixture& f) { f.map.SetAlphaPreclipped(f.image, f.Rect()); },
         [](int, int t, int, int) { return t; }},
        {"SubtractFromAlpha", [](Fixture& f) { f.map.SubtractFromAlpha(f.image, f.Rect()); },
         [](int a, int t, int, int) { return std::abs(a - t); }},
        {"SubtractAndSubtractFromAlpha",
         [](Fixture& f) { f.map.SubtractAndSubtractFromAlpha(&f.other, f.image, f.Rect()); },
         [](int a, int t, int u, int) { return t - u >= 0 ? std::abs(a - (t - u)) : a; }},
        {"SubtractAndAddToAlpha",
         [](Fixture& f) { f.map.SubtractAndAddToAlpha(&f.other, f.image, f.Rect()); },
         [](int a, int t, int u, int) { return t - u >= 0 ? std::min(a + t - u, kFull) : a; }},
        {"MixAndSetAlpha", [](Fixture& f) { f.map.MixAndSetAlpha(&f.other, f.image, f.Rect()); },
         [](int, int t, int u, int) { return (t + u) / 2; }},
        {"SubtractAndSetAlpha",
         [](Fixture& f) { f.map.SubtractAndSetAlpha(&f.other, f.image, f.Rect()); },
         [](int, int t, int u, int) { return std::max(t - u, 0); }},
    };
    for (const Op& op : ops) {
        // Expect starts from the alphas in the table, and an operation overwrites them, so each
        // one needs a new fixture.
        Fixture f;
        op.run(f);
        f.Expect(op.expected, op.name);
    }
}

TEST(ChannelProcessMapAlpha, ApplyToAlphaModes) {
    // Expect hands over v as stored, so -5 and 2000 have to be held to the scale here before they
    // multiply alpha.
    const auto level = [](int v) { return std::clamp(v, 0, 1024); };
    const std::function<int(int, int, int, int)> unchanged = [](int a, int, int, int) { return a; };
    struct Mode {
        int mode;
        std::function<int(int, int, int, int)> expected;
    };
    // Modes 6, 7, 15 and 17 scale by the map value itself and drop the fraction; mode 8 goes
    // through the channel value t. For alpha 200 and map 512 with 8-bit channels, mode 6 gives
    // 100, mode 7 gives 255 - 27 = 228, mode 8 gives 72, and modes 15 and 17 give 100.
    const Mode modes[] = {
        {6, [&](int a, int, int, int v) { return a * level(v) / 1024; }},
        {7, [&](int a, int, int, int v) { return kFull - (kFull - a) * (1024 - level(v)) / 1024; }},
        {8, [](int a, int t, int, int) { return std::abs(a - t); }},
        {15, [&](int a, int, int, int v) { return a * (1024 - level(v)) / 1024; }},
        {17, [&](int a, int, int, int v) { return a * (1024 - level(v)) / 1024; }},
        {0, unchanged},
        {5, unchanged},
        {16, unchanged},
    };
    for (const Mode& m : modes) {
        Fixture f;
        f.map.ApplyToAlpha(f.image, AlphaApplyMode(m.mode), f.Rect());
        f.Expect(m.expected, std::to_string(m.mode).c_str());
    }
}

// The steps build on each other's alpha: with 8-bit channels 40 and 201 become 215 and 201, then
// 107 and 100, and the last two calls must leave the 100 as it is.
TEST(ChannelProcessMapAlpha, PartsEdgeCases) {
    // Alpha 40 less a full map is the distance 215, not 0.
    PixWorld w(2, 1);
    Put(w, 0, 0, Pixel({C(40), 0, 0, 0}));
    Put(w, 0, 1, Pixel({C(201), 0, 0, 0}));
    ChannelProcessMap m(1, 2, false, true);
    m.Set(1024);
    // The rectangle covers the first pixel only, so the second still holds 201 when the halving
    // comes.
    m.SubtractFromAlpha(w, ShortRect(0, 0, 1, 1));
    EXPECT_EQ(kFull - C(40), At(w, 0, 0)[0]);
    // A half map halves alpha (floor); screening with 0 keeps it.
    m.Set(512);
    m.ApplyToAlpha(w, AlphaApplyMode(6), m.Box());
    EXPECT_EQ((kFull - C(40)) / 2, At(w, 0, 0)[0]);
    EXPECT_EQ(C(201) / 2, At(w, 0, 1)[0]);
#if !ZKT_IS_16BIT
    EXPECT_EQ(107, At(w, 0, 0)[0]);
    EXPECT_EQ(100, At(w, 0, 1)[0]);
#endif
    m.Set(0);
    m.ApplyToAlpha(w, AlphaApplyMode(7), m.Box());
    EXPECT_EQ(C(201) / 2, At(w, 0, 1)[0]);
    // Without the other map nothing is written.
    m.MixAndSetAlpha(nullptr, w, m.Box());
    // The map is all 0 by now, so treating the absent map as zeros would have written 0 here.
    EXPECT_EQ(C(201) / 2, At(w, 0, 1)[0]);
}

TEST(ChannelProcessMapAlpha, TranslateToWritesClampedOpaqueGrey) {
    const int values[] = {0, 512, 1024, -5, 2000, 77};
    ChannelProcessMap m(2, 6, false, true);
    for (int x = 0; x < 6; ++x) {
        m.SetMapValue(0, x, values[x]);
        // Row 1 mirrors row 0 about 512, so the values outside the scale change ends: -5 becomes
        // 1029, held to 1024, and 2000 becomes -976, held to 0.
        m.SetMapValue(1, x, 1024 - values[x]);
    }
    PixWorld w(7, 3);
    pixtest::FillWorld(w, Pixel({1, 2, 3, 4}));
    m.TranslateTo(w);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) {
            // With 8-bit channels 77 gives floor(19.17 + 0.5) = 19, and its mirror 947 gives 236.
            const int g = cmapref::MapToChannel(y == 0 ? values[x] : 1024 - values[x]);
            EXPECT_EQ((Argb{kFull, g, g, g}), At(w, y, x)) << y << " " << x;
        }
    // The image is one column and one row larger than the map, and pixels beyond the map keep
    // their fill.
    EXPECT_EQ((Argb{1, 2, 3, 4}), At(w, 0, 6));
    EXPECT_EQ((Argb{1, 2, 3, 4}), At(w, 2, 0));
}

TEST(ChannelProcessMapAlpha, MaskPixMapScalesTheSourceAlpha) {
    const int values[] = {0, 512, 1024, 300, -5, 2000};
    ChannelProcessMap m(1, 6, false, true);
    // The destination is one column narrower than the source and the map, so the sixth column has
    // nowhere to go.
    PixWorld src(6, 1), dst(5, 1);
    for (int x = 0; x < 6; ++x) {
        m.SetMapValue(0, x, values[x]);
        Put(src, 0, x, Pixel({C(200 + x), C(10 * x), C(20), C(255 - x)}));
    }
    // The fill must leave no trace: colours are copied from the source, and alpha is scaled and
    // floored, as in column 3 with 8-bit channels, where 203 * 300 / 1024 gives 59.
    pixtest::FillWorld(dst, Pixel({9, 9, 9, 9}));
    m.MaskPixMap(src, dst);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ((Argb{C(200 + x) * std::clamp(values[x], 0, 1024) / 1024, C(10 * x), C(20),
                        C(255 - x)}),
                  At(dst, 0, x))
            << x;
}

} // namespace
