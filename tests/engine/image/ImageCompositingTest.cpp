/*
 * Checks compositing from single pixels up to whole images, against numbers worked out by hand or
 * by the scalar formulas. The pixel functions come first, then the alpha tables and the choice of
 * a case from opacity, opaque flag and mask; the image tests rely on all of these. The last two
 * tests send long rows through the row code and compare each pixel with the scalar result, so a
 * change to the rounding of one has to be made in the other too. Full scale is 255 with a shift of
 * 8, or 0x8000 with a shift of 15.
 */
#include "PixelGrids.h"
#include "image/ImageCompositing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;
using namespace pixtest;

namespace {

// The destination is composited in place, so expected is what dst holds afterwards. Coverage is
// wider than a channel because values above full scale are among the inputs.
struct CoverageCase {
    const char* name;
    Argb dst, src;
    UInt32 coverage;
    Argb expected;
};

TEST(CompositePixelWithOpacity, Rules) {
#if ZKT_IS_16BIT
    // In the translucent case the source weighs 0x4000 and the destination k = 0x2000, out of A =
    // 0x6000. Red is 0x8000 * 4 / 6 = 21845 and green 0x8000 * 2 / 6 = 10922, both truncated.
    const CoverageCase cases[] = {
        {"no coverage", {5, 6, 7, 8}, {0x8000, 1, 1, 1}, 0, {5, 6, 7, 8}},
        {"full replaces", {5, 6, 7, 8}, {9, 1, 2, 3}, 0x9000, {9, 1, 2, 3}},
        {"transparent destination", {0, 6, 7, 8}, {9, 1, 2, 3}, 0x1234, {0x1234, 1, 2, 3}},
        {"opaque destination",
         {0x8000, 0x4000, 0x4000, 0},
         {0, 0x8000, 0, 0},
         0x4000,
         {0x8000, 0x6000, 0x2000, 0}},
        // k = 0x2000, A = 0x6000; channels divided exactly.
        {"translucent destination",
         {0x4000, 0, 0x8000, 0x8000},
         {0, 0x8000, 0, 0x8000},
         0x4000,
         {0x6000, 21845, 10922, 0x8000}},
    };
#else
    // Blue of the translucent case is (200 * 60 + 10 * 100) / 160 = 81.25, which gives 81.
    const CoverageCase cases[] = {
        {"no coverage", {5, 6, 7, 8}, {255, 1, 1, 1}, 0, {5, 6, 7, 8}},
        {"255 and above replace", {5, 6, 7, 8}, {9, 1, 2, 3}, 300, {9, 1, 2, 3}},
        {"transparent destination", {0, 6, 7, 8}, {9, 1, 2, 3}, 100, {100, 1, 2, 3}},
        // 100 + (155 * 100 >> 8) = 160; 100 + (-100 * 100 >> 8) = 60.
        {"opaque destination", {255, 100, 100, 100}, {0, 255, 0, 100}, 100, {255, 160, 60, 100}},
        // k = 155 * 100 >> 8 = 60, A = 160; the rounding term keeps 255 at 255
        // (the plain reciprocal would give 254), 0 and 0 stay 0.
        {"translucent destination", {100, 255, 0, 200}, {0, 255, 0, 10}, 100, {160, 255, 0, 81}},
    };
#endif
    for (const CoverageCase& c : cases) {
        EnginePixel d = Pixel(c.dst);
        const EnginePixel s = Pixel(c.src);
        // The coverage is the whole weight: in the opaque cases the source alpha is 0 and its
        // colours are still blended in. The source alpha reaches the result only when the pixel is
        // replaced whole.
        CompositePixelWithOpacity(&d, &s, c.coverage);
        EXPECT_EQ(c.expected, Channels(d)) << c.name;
    }
}

TEST(CompositePixelInFront, RulesAndAliasing) {
    const int shift = channelmath::kShift;
    EnginePixelBase bg = Pixel({kFull, 100, 100, 100});
    const EnginePixelBase fg = Pixel({kFull / 2, kFull, 0, 100});
    EnginePixelBase out;
    CompositePixelInFront(&bg, &fg, &out);
    const int a = kFull / 2;
    // At 8 bits a is 127: red is 100 + (155 * 127 >> 8) = 176, and green is 100 + (-12700 >> 8) =
    // 100 - 50 = 50, since the shift rounds negative products down.
    EXPECT_EQ((Argb{kFull, 100 + (((kFull - 100) * a) >> shift), 100 + ((-100 * a) >> shift), 100}),
              Channels(out));
    // The result may be the background itself.
    CompositePixelInFront(&bg, &fg, &bg);
    // This fails if a background channel or the alpha is read after the result has been written
    // over it.
    EXPECT_EQ(Channels(out), Channels(bg));

    const EnginePixelBase clear = Pixel({0, 1, 2, 3});
    // A clear foreground leaves the background as it was, and a clear background gives the
    // foreground with its own alpha, not an opaque pixel.
    CompositePixelInFront(&bg, &clear, &out);
    EXPECT_EQ(Channels(bg), Channels(out));
    CompositePixelInFront(&clear, &fg, &out);
    EXPECT_EQ(Channels(fg), Channels(out));
#if !ZKT_IS_16BIT
    // No rounding term: 255 over 255 at alpha 100 on 100 lands on 254.
    const EnginePixelBase b2 = Pixel({100, 255, 0, 0}), f2 = Pixel({100, 255, 0, 0});
    // CompositePixelWithOpacity keeps 255 for the same red values and alphas, so the two functions
    // can't stand in for each other without changing pixels.
    CompositePixelInFront(&b2, &f2, &out);
    EXPECT_EQ((Argb{160, 254, 0, 0}), Channels(out));
#endif
}

TEST(AlphaLookupTable, RoundsHalfAwayAndMakesFullFull) {
    AlphaLookupTable half;
    half.Initialize(128.0f);
    // Had this call taken effect, half.Lookup(100) would be 100 instead of 50.
    half.Initialize(256.0f); // the first scale stays
    AlphaLookupTable full;
    full.Initialize(256.0f);
#if ZKT_IS_16BIT
    // 1 * 128 / 256 is 0.5, rounded up to 1.
    EXPECT_EQ(1, half.Lookup(1));
    EXPECT_EQ(0x4000, half.Lookup(0x8000));
    EXPECT_EQ(0x8000, full.Lookup(0x8000));
    EXPECT_EQ(12345, full.Lookup(12345));
#else
    EXPECT_EQ(1, half.Lookup(1));     // 0.5
    EXPECT_EQ(128, half.Lookup(255)); // 127.5
    EXPECT_EQ(50, half.Lookup(100));
    EXPECT_EQ(127, full.Lookup(127));
    EXPECT_EQ(129, full.Lookup(128));
    // Full alpha has to reach 256 for a later multiply and shift by 8 to lose nothing: (255 * 256)
    // >> 8 is 255, while (255 * 255) >> 8 would be 254.
    EXPECT_EQ(256, full.Lookup(255));
    EXPECT_EQ(256, full.Lookup(0x1FF)); // low eight bits
#endif
}

TEST(ChooseCompositeCase, Table) {
    PixWorld mask(1, 1);
    struct Case {
        SInt32 opacity;
        bool opaque, withMask;
        int expected;
    };
    // Opacity 0 gives case 0 whatever the rest. Opaque sources take 1 and 2 at 256 or more and 3
    // and 4 below it, the mask having the even number. By alpha the order turns round: 5 and 7
    // have the mask, 6 and 8 do not. An opacity of -1 lands with the full ones, in case 6.
    const Case cases[] = {
        {0, true, false, 0},   {0, false, true, 0},    {256, true, false, 1}, {300, true, true, 2},
        {255, true, false, 3}, {1, true, true, 4},     {256, false, true, 5}, {-1, false, false, 6},
        {255, false, true, 7}, {128, false, false, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected,
                  ChooseCompositeCase(c.withMask ? &mask : nullptr, c.opacity, c.opaque))
            << c.opacity << " " << c.opaque << " " << c.withMask;
}

TEST(CompositeOffsetPixMaps, OpacityCases) {
    const int shift = channelmath::kShift;
    PixWorld src(1, 1), dst(1, 1), mask(1, 1);
    // Both pixels are set afresh on each run, so the checks don't depend on each other. The mask
    // is not: it keeps what was last put into it.
    auto run = [&](Argb s, Argb d, const PixWorld* m, float opacity, bool opaque) {
        Put(src, 0, 0, Pixel(s));
        Put(dst, 0, 0, Pixel(d));
        CompositeOffsetPixMaps(src, dst, m, src.Box(), dst.Box(), opacity, opaque);
        return At(dst, 0, 0);
    };
    const Argb grey = {kFull, 100, 100, 100};
    // An opacity of 0.5 truncates to 0, so even an opaque source pixel leaves the destination
    // alone.
    EXPECT_EQ(grey, run({kFull, 0, 0, 0}, grey, nullptr, 0.5f, false));
#if ZKT_IS_16BIT
    // 255.9 truncates to 255, carried to 255 << 7 = 32640: a near-full blend.
    EXPECT_EQ((Argb{kFull, 100 + ((-100 * 32640) >> 15), 100 + ((-100 * 32640) >> 15), 100}),
              run({7, 0, 0, 100}, grey, nullptr, 255.9f, true));
#else
    // 255.9 is partial, but coverage 255 replaces the pixel whole.
    EXPECT_EQ((Argb{7, 0, 0, 100}), run({7, 0, 0, 100}, grey, nullptr, 255.9f, true));
#endif
    EXPECT_EQ((Argb{kFull, 0, 0, 0}), run({kFull, 0, 0, 0}, grey, nullptr, 300.0f, false));
    // Case 5: mask times the 256-table of the source alpha.
    Put(mask, 0, 0, Pixel({kFull, 0, 0, 0}));
    // Mask and source alpha are both full, so the coverage is full as well and the pixel is
    // replaced.
    EXPECT_EQ((Argb{kFull, 9, 9, 9}), run({kFull, 9, 9, 9}, grey, &mask, 256.0f, false));
    const int half = channelmath::kHalf; // (255 * 129) >> 8 = 128
    // Over a clear destination the result's alpha is the coverage itself, which lets the product
    // of mask and alpha be read off directly.
    EXPECT_EQ((Argb{half, 9, 9, 9}), run({half, 9, 9, 9}, {0, 0, 0, 0}, &mask, 256.0f, false));
    // Case 8: the opacity table of the source alpha.
    EXPECT_EQ((Argb{(kFull * 128 + (1 << 7)) >> 8, 9, 9, 9}),
              run({kFull, 9, 9, 9}, {0, 0, 0, 0}, nullptr, 128.0f, false));
    // Case 2: the mask alpha alone, the source alpha ignored.
    Put(mask, 0, 0, Pixel({kFull / 2, 0, 0, 0}));
    // At either depth this comes to 100 - 50 = 50, though the source alpha is 0.
    EXPECT_EQ((Argb{kFull, 100 + ((-100 * (kFull / 2)) >> shift),
                    100 + ((-100 * (kFull / 2)) >> shift), 100 + ((-100 * (kFull / 2)) >> shift)}),
              run({0, 0, 0, 0}, grey, &mask, 256.0f, true));
}

// Pixel (y, x) holds (full, y, x, 7).
void Number(const PixWorld& w) {
    // Row and column go in as raw channel values, so a composited pixel tells which source pixel
    // it came from. The 7 and the full alpha set even pixel (0, 0) apart from an untouched one.
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            Put(w, y, x, EnginePixel(Channel(kFull), Channel(y), Channel(x), 7));
}

TEST(CompositeOffsetPixMaps, Regions) {
    PixWorld src(3, 3);
    Number(src);
    {
        // Negative corner: the source starts one row and column in.
        PixWorld dst(3, 3);
        // ShortRect takes top, left, bottom, right, and the bottom and right edges are left out.
        // Destination (0, 0) lies one row and column inside the rectangle and so gets source (1,
        // 1); row and column 2 are outside it.
        CompositeOffsetPixMaps(src, dst, nullptr, src.Box(), ShortRect(-1, -1, 2, 2), 256.0f,
                               false);
        EXPECT_EQ((Argb{kFull, 1, 1, 7}), At(dst, 0, 0));
        EXPECT_EQ((Argb{kFull, 2, 2, 7}), At(dst, 1, 1));
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 2, 2));
    }
    {
        // Past the destination's edge it is cut.
        PixWorld dst(3, 3);
        // The rectangle is also larger than the source. It does not stretch it: source (0, 0)
        // lands on its corner at row 2, column 1.
        CompositeOffsetPixMaps(src, dst, nullptr, src.Box(), ShortRect(2, 1, 9, 9), 256.0f, true);
        EXPECT_EQ((Argb{kFull, 0, 0, 7}), At(dst, 2, 1));
        EXPECT_EQ((Argb{kFull, 0, 1, 7}), At(dst, 2, 2));
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 1, 1));
    }
    {
        // A source rectangle away from the corner stays inside the source.
        PixWorld dst(3, 3);
        // Of the 3 by 3 pixels asked for, source (2, 2) is the one that exists, so one destination
        // pixel is written.
        CompositeOffsetPixMaps(src, dst, nullptr, ShortRect(2, 2, 5, 5), dst.Box(), 256.0f, false);
        EXPECT_EQ((Argb{kFull, 2, 2, 7}), At(dst, 0, 0));
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 0, 1));
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 1, 0));
    }
    {
        // Outside a smaller mask nothing is covered.
        PixWorld dst(3, 3), mask(2, 1);
        FillWorld(mask, Pixel({kFull, 0, 0, 0}));
        // The mask is two wide and one high, so it covers (0, 1) but not (1, 0).
        CompositeOffsetPixMaps(src, dst, &mask, src.Box(), dst.Box(), 256.0f, false);
        EXPECT_EQ((Argb{kFull, 0, 1, 7}), At(dst, 0, 1));
        EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 1, 0));
    }
}

TEST(CompositePixMaps, CopyForOpaqueFullAndNothingForNone) {
    PixWorld src(2, 2), dst(2, 2);
    FillWorld(src, Pixel({3, 4, 5, 6}));
    // The opacity truncates to 0 here as well, and that wins over the opaque flag.
    CompositePixMaps(src, dst, nullptr, 0.9f, true);
    EXPECT_EQ((Argb{0, 0, 0, 0}), At(dst, 1, 1));
    // The source's alpha of 3 arrives unchanged: the opaque case copies the pixel and does not set
    // its alpha to full.
    CompositePixMaps(src, dst, nullptr, 256.0f, true);
    EXPECT_EQ((Argb{3, 4, 5, 6}), At(dst, 1, 1));
}

} // namespace

namespace {

// Whole rows of every source alpha over opaque destinations, with one
// translucent destination pixel among them: d + ((s - d) * a >> shift),
// the source itself at full alpha.
TEST(CompositePixMaps, RowsOverOpaqueDestinations) {
    const int shift = channelmath::kShift;
    // Wide enough for the alpha to reach full scale at both depths, at x = 255 or at x = 256 (256
    // * 128 = 0x8000), and not a multiple of four, so the row ends in a partial group.
    const SInt32 width = 259;
    PixWorld src(width, 1), dst(width, 1);
    auto alphaAt = [](SInt32 x) {
        return ZKT_IS_16BIT ? std::min<int>(kFull, x * 128) : std::min<int>(255, x);
    };
    for (SInt32 x = 0; x < width; ++x) {
        // Green at full scale over 3 and blue 0 over a third give large differences of both signs.
        Put(src, 0, x, Pixel({alphaAt(x), (x * 7) % (kFull + 1), kFull, 0}));
        Put(dst, 0, x, Pixel({kFull, kFull - x % 200, 3, kFull / 3}));
    }
    // One clear pixel inside an otherwise opaque run: it must take the source with its own alpha
    // while its neighbours are still blended as opaque.
    Put(dst, 0, 9, Pixel({0, 1, 2, 3}));
    CompositePixMaps(src, dst, nullptr, 256.0f, false);
    for (SInt32 x = 0; x < width; ++x) {
        const int a = alphaAt(x);
        if (x == 9) {
            EXPECT_EQ((Argb{a, (x * 7) % (kFull + 1), kFull, 0}), At(dst, 0, x));
            continue;
        }
        // Full alpha needs its own branch, since the 8-bit formula falls short: 3 + ((252 * 255)
        // >> 8) is 254, not 255.
        auto over = [&](int s, int d) { return a == kFull ? s : d + (((s - d) * a) >> shift); };
        const Argb expected = {kFull, over((x * 7) % (kFull + 1), kFull - x % 200), over(kFull, 3),
                               over(0, kFull / 3)};
        ASSERT_EQ(expected, At(dst, 0, x)) << x;
    }
}

} // namespace

namespace {

// Rows that take every road of the row over: destinations opaque in runs
// of four (half a wide group) or all but a few, translucent and clear,
// clear and opaque sources, no coverage in runs, and at 16 bits channels
// and coverages past full scale. Each pixel equals the scalar over, by the
// source's alpha and by a given coverage.
TEST(CompositePixMaps, MixedRowsEqualTheScalarOver) {
    // 203 leaves three pixels over after groups of four or eight, and 48 rows give twelve of each
    // of the four kinds below.
    const SInt32 width = 203, height = 48;
    UInt32 state = 7;
    auto next = [&] {
        // The fixed seed makes each run the same. The low eight bits are dropped because in a
        // generator of this kind they repeat after short periods.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const UInt32 top = ZKT_IS_16BIT ? 0xFFFF : kFull;
    // Zero and full scale each come up about once in eight draws, since those are the values that
    // take the special branches.
    auto level = [&] {
        switch (next() % 8) {
        case 0:
            return UInt32(0);
        case 1:
            return UInt32(kFull);
        case 2:
            // Past full scale the values run from 0x8001 to 0xFFFF. At 8 bits top - kFull is 0,
            // but the test before it is false there, so that remainder is never taken.
            return ZKT_IS_16BIT && next() % 4 == 0 ? kFull + 1 + next() % (top - kFull) : 1u;
        default:
            return next() % (kFull + 1);
        }
    };
    PixWorld src(width, height), dst(width, height), covered(width, height);
    std::vector<EnginePixel> bySource, byCoverage;
    std::vector<UInt32> coverage(size_t(width) * height);
    for (SInt32 y = 0; y < height; ++y) {
        for (SInt32 x = 0; x < width; ++x) {
            EnginePixel d = Pixel({int(level()), int(level()), int(level()), int(level())});
            EnginePixel s = Pixel({int(level()), int(level()), int(level()), int(level())});
            // Rows with y % 4 == 0 stay wholly random.
            switch (y % 4) {
            case 1:
                // Columns 0 to 3, 8 to 11 and so on are made opaque, so a group of eight is half
                // opaque and half mixed.
                if (x / 4 % 2 == 0)
                    d.alpha = EngineChannel(kFull);
                break;
            case 2:
                // Columns 6, 19, 32 and so on keep their random alpha, breaking up long opaque
                // runs.
                if (x % 13 != 6)
                    d.alpha = EngineChannel(kFull);
                break;
            case 3:
                if (x / 8 % 3 == 1)
                    s.alpha = 0;
                break;
            }
            UInt32& c = coverage[size_t(y) * width + x];
            // The same columns that have clear sources, 8 to 15, 32 to 39 and so on, get no
            // coverage, so both ways of compositing meet runs with nothing to do.
            c = y % 4 == 3 && x / 8 % 3 == 1 ? 0 : level();
            Put(src, y, x, s);
            Put(dst, y, x, d);
            Put(covered, y, x, d);
            EnginePixel e = d;
            // The expected pixels are worked out on local copies before either image is
            // composited, because compositing overwrites its destination.
            CompositePixelWithOpacity(&e, &s, s.alpha);
            bySource.push_back(e);
            e = d;
            CompositePixelWithOpacity(&e, &s, c);
            byCoverage.push_back(e);
        }
    }
    // With full opacity, no mask and no opaque flag, the coverage is the source's own alpha, which
    // is what bySource was computed with.
    CompositePixMaps(src, dst, nullptr, 256.0f, false);
    // Here the coverage comes from the array and the source alpha does not weigh in; each row
    // starts at y * width in it.
    for (SInt32 y = 0; y < height; ++y)
        CompositeRowWithCoverage(covered.PixelPtr(y, 0), src.PixelPtr(y, 0), width,
                                 &coverage[size_t(y) * width]);
    for (SInt32 y = 0; y < height; ++y) {
        for (SInt32 x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            ASSERT_EQ(Channels(bySource[i]), At(dst, y, x)) << "by source, " << x << ", " << y;
            ASSERT_EQ(Channels(byCoverage[i]), At(covered, y, x))
                << "by coverage, " << x << ", " << y;
        }
    }
}

} // namespace
