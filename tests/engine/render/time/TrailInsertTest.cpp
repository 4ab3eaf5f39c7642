// The effect inserts of the time effects: what each renders, how a trail's
// inserts follow their range and recursion, and the source's chain.
#include "render/time/TrailInsert.h"

#include "TestHost.h"
#include "image/PixMapMix.h"
#include "image/PixWorld.h"
#include "render/chooser/KeyFunctions.h"
#include "render/chooser/PixelChooser.h"
#include "render/compositing/AlphaProcess.h"
#include "render/filters/BlurSomePixels.h"
#include "render/filters/HSLFilters.h"
#include "render/filters/PixelFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

ZKT_BEGIN_NAMESPACE

namespace {

// Signed 64-bit like the distribution in FillRandom, so complements and differences of channels
// can be formed without wrapping below zero.
constexpr int64_t kFull = kEngineChannelMax;

// The fixed seed gives the same picture on each run. Columns 0, 3, 6 and so on are fully opaque
// while the others get a random alpha, so a filter meets both kinds of pixel. Colour is drawn
// independently of alpha and may exceed it.
void FillRandom(const PixWorld& image, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int64_t> value(0, kFull);
    for (SInt32 y = 0; y < image.Height(); ++y)
        for (SInt32 x = 0; x < image.Width(); ++x) {
            EnginePixel* p = image.PixelPtr(y, x);
            p->alpha = EngineChannel(x % 3 == 0 ? kFull : value(rng));
            p->red = EngineChannel(value(rng));
            p->green = EngineChannel(value(rng));
            p->blue = EngineChannel(value(rng));
        }
}

// Compares exactly, with no tolerance. The loop bounds come from the first image, so the second
// must be at least as large.
bool Same(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        for (SInt32 x = 0; x < a.Width(); ++x) {
            const EnginePixel p = *a.PixelPtr(y, x), q = *b.PixelPtr(y, x);
            if (p.alpha != q.alpha || p.red != q.red || p.green != q.green || p.blue != q.blue)
                return false;
        }
    return true;
}

// Fills only the fields that a single insert needs. firstTrail, lastTrail and includesSource keep
// the defaults of TrailInsert, so tests about ranges or the source chain set them afterwards. The
// colour is fixed, and the Colorize case repeats it by hand.
TrailInsert Insert(UInt8 effect, float amount, float parameter = 0) {
    TrailInsert insert;
    insert.effect = effect;
    insert.status = kInsertStatusSingle;
    insert.amount = amount;
    insert.parameter = parameter;
    insert.color = EnginePixel(Pix32(200, 60, 20));
    return insert;
}

// Holds one input and two outputs of equal size: out takes the insert's result, expected takes the
// same picture built directly from the engine calls. Only source is filled here, so a test has to
// write both outputs before comparing them.
struct Frames {
    TestHost host;
    PixWorld source, out, expected;
    Frames(SInt32 w = 16, SInt32 h = 9) : source(w, h), out(w, h), expected(w, h) {
        FillRandom(source, 7);
    }
    // Does not clear out first, so a test that calls it twice compares the second result only if
    // that insert writes the whole frame.
    void Run(const TrailInsert& insert, bool high = false) {
        ApplyTrailInsert(&host, source, out, insert, high);
    }
};

// The result is not clamped: 200 gives 511 and -10 gives -25, so whoever needs 0 to 255 has to
// clamp. Rounding down would turn -10 into -26. Note that 511 is not twice 255, so results cannot
// be scaled up after the conversion.
TEST(TrailInsert, PercentTo255TruncatesTowardZero) {
    EXPECT_EQ(PercentTo255(100), 255);
    EXPECT_EQ(PercentTo255(200), 511);
    EXPECT_EQ(PercentTo255(-10), -25);
    EXPECT_EQ(PercentTo255(0.3f), 0);
}

TEST(TrailInsert, InvertIsTheChannelComplementWithAlphaKept) {
    Frames f;
    // Amount 77 and parameter -5 have no place in the complement checked below, so Invert has to
    // ignore both sliders.
    f.Run(Insert(kInsertInvert, 77, -5));
    for (SInt32 y = 0; y < f.source.Height(); ++y)
        for (SInt32 x = 0; x < f.source.Width(); ++x) {
            const EnginePixel s = *f.source.PixelPtr(y, x), d = *f.out.PixelPtr(y, x);
            ASSERT_EQ(d.alpha, s.alpha);
            ASSERT_EQ(int64_t(d.red), kFull - s.red);
            ASSERT_EQ(int64_t(d.blue), kFull - s.blue);
        }
}

// Each colour insert is the engine filter with its sliders mapped (and
// clamped) as the inserts pass them.
TEST(TrailInsert, ColourInsertsPassTheirSlidersToTheFilters) {
    using Direct = std::function<void(Host*, const PixWorld&, const PixWorld&)>;
    // Pairs an insert with the direct filter call that has to give the same pixels.
    struct Case {
        TrailInsert insert;
        Direct direct;
    };
    const PcParms pc;
    // The lambdas capture pc by reference, so it has to stay alive as long as this array.
    const Case cases[] = {
        {Insert(kInsertBrightness, 250, -300),
         [&](Host* h, const PixWorld& s, const PixWorld& d) {
             // Amount 250 arrives as 100 and parameter -300 as -100: both sliders are clamped to
             // the range -100 to 100.
             BrightnessContrast(h, s, d, s, pc, 0, 100, -100, eOutputRGB, 0);
         }},
        {Insert(kInsertContrast, 40, 20),
         [&](Host* h, const PixWorld& s, const PixWorld& d) {
             // The two sliders swap places against the Brightness insert: here the parameter, 20,
             // goes first and the amount, 40, second.
             BrightnessContrast(h, s, d, s, pc, 0, 20, 40, eOutputRGB, 0);
         }},
        {Insert(kInsertHue, 250, 130),
         [&](Host* h, const PixWorld& s, const PixWorld& d) {
             // The amount is the hue and passes through as 250, while the parameter, 130, is
             // clamped to 100.
             HSL(h, s, d, s, pc, 0, 250, 100, 0, 0);
         }},
        {Insert(kInsertSaturation, -150, 400),
         [&](Host* h, const PixWorld& s, const PixWorld& d) {
             // Again the roles swap: the parameter is now the hue and stays 400, and the amount
             // -150 is clamped to -100.
             HSL(h, s, d, s, pc, 0, 400, -100, 0, 0);
         }},
        {Insert(kInsertColorize, 100),
         [&](Host* h, const PixWorld& s, const PixWorld& d) {
             // The same colour that Insert stores, passed for both tint colours, where Black and
             // White passes two different ones.
             const EnginePixel k(Pix32(200, 60, 20));
             Tint(h, s, d, s, pc, 0, k, k, 1.0f, eLoopBackAndForth, eInputLuma, eOutputRGB, 0);
         }},
    };
    for (const Case& c : cases) {
        Frames f;
        f.Run(c.insert);
        c.direct(&f.host, f.source, f.expected);
        EXPECT_TRUE(Same(f.out, f.expected)) << "effect " << int(c.insert.effect);
    }
    // The hue is not clamped: 250 degrees is not 100.
    Frames f;
    f.Run(Insert(kInsertHue, 250));
    HSL(&f.host, f.source, f.expected, f.source, pc, 0, 100, 0, 0, 0);
    EXPECT_FALSE(Same(f.out, f.expected));
}

TEST(TrailInsert, BlackAndWhiteMixesBackByAmount) {
    Frames f;
    PixWorld tint(f.source.Width(), f.source.Height());
    Tint(&f.host, f.source, tint, f.source, PcParms(), 0, EnginePixel::Black, EnginePixel::White,
         1.0f, eLoopBackAndForth, eInputLuma, eOutputRGB, 0);
    f.Run(Insert(kInsertBlackWhite, 0));
    EXPECT_TRUE(Same(f.out, f.source));
    // 180 has to give the same picture as 100, so the mix stops at the full tint instead of
    // overshooting it.
    for (float amount : {100.0f, 180.0f}) {
        f.Run(Insert(kInsertBlackWhite, amount));
        EXPECT_TRUE(Same(f.out, tint)) << amount;
    }
    // Half and half at 50 (t = 128).
    f.Run(Insert(kInsertBlackWhite, 50));
    for (SInt32 y = 0; y < f.source.Height(); ++y)
        for (SInt32 x = 0; x < f.source.Width(); ++x) {
            const EnginePixel s = *f.source.PixelPtr(y, x), t = *tint.PixelPtr(y, x),
                              d = *f.out.PixelPtr(y, x);
            // Twice the result is compared with the sum of source and tint, which avoids halving
            // an odd sum. A difference of 2 here means that the channel may be one step away from
            // the true mean.
            ASSERT_LE(std::abs(2 * int64_t(d.red) - s.red - t.red), 2) << x << "," << y;
            ASSERT_LE(std::abs(2 * int64_t(d.green) - s.green - t.green), 2);
        }
}

// 640 pixels at Amount 10: a radius of 6.4 pixels, 2048 in 24.8; 720
// pixels give 2303 (the radius is a float before the scaling).
TEST(TrailInsert, BlurRadiusFromAmountAndAspectFromParameter) {
    struct Case {
        SInt32 width;
        float amount, parameter;
        long h, v;
    };
    // Parameter 50 halves the horizontal radius from 2048 to 1024 and leaves the vertical one;
    // -100 takes the vertical one to 0 instead. A negative amount gives no blur in either
    // direction. The vertical radius follows the width too: it is 2048 although the frame has only
    // 3 rows.
    const Case cases[] = {
        {640, 10, 0, 2048, 2048}, {640, 10, 50, 1024, 2048}, {640, 10, -100, 2048, 0},
        {720, 10, 0, 2303, 2303}, {640, -10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Frames f(c.width, 3);
        f.Run(Insert(kInsertBlur, c.amount, c.parameter));
        BlurSomePixels(&f.host, f.source, f.expected, f.source, c.h, c.v, PcParms(), 0, 0,
                       eBlurAllChannels, eAlphaWeighted, false, false);
        EXPECT_TRUE(Same(f.out, f.expected)) << c.width << " " << c.parameter;
    }
    // 2303 is not 2304 in what it draws; the flag picks the opaque alpha.
    Frames f(720, 3);
    f.Run(Insert(kInsertBlur, 10));
    BlurSomePixels(&f.host, f.source, f.expected, f.source, 2304, 2304, PcParms(), 0, 0,
                   eBlurAllChannels, eAlphaWeighted, false, false);
    EXPECT_FALSE(Same(f.out, f.expected));
    f.Run(Insert(kInsertBlur, 10), true);
    BlurSomePixels(&f.host, f.source, f.expected, f.source, 2303, 2303, PcParms(), 0, 0,
                   eBlurAllChannels, eAlphaOpaque, false, false);
    EXPECT_TRUE(Same(f.out, f.expected));
}

TEST(TrailInsert, ChokeKeepsTheColourAndChokesTheAlpha) {
    Frames f;
    f.Run(Insert(kInsertChoke, 12));
    // The copy comes before the choke so that any channel SimpleChoke leaves alone holds the
    // source's value and not the initial content of expected. Amount 12 corresponds to a choke of
    // 3.0, a quarter of it.
    f.source.CopyTo(f.expected, nullptr);
    SimpleChoke(&f.host, f.source, f.expected, 3.0f, ePyramid);
    EXPECT_TRUE(Same(f.out, f.expected));
}

TEST(TrailInsert, KeyLevelsFromAmount) {
    struct Case {
        UInt8 effect;
        float amount;
        // Dark follows PercentTo255 clamped to 0 to 255: 40 gives 102, and -10 gives -25 and so 0.
        // Light counts down from 255: 20 gives 51, so the level is 204.
        float level;
        LumaKeyType type;
    };
    // Light at 100 keys from level 0; Dark at 200 is 511 clamped to 255.
    const Case cases[] = {
        {kInsertKeyOutLight, 100, 0, eKeyOutBrighter},
        {kInsertKeyOutLight, 20, 204, eKeyOutBrighter},
        {kInsertKeyOutDark, 200, 255, eKeyOutDarker},
        {kInsertKeyOutDark, -10, 0, eKeyOutDarker},
        {kInsertKeyOutDark, 40, 102, eKeyOutDarker},
    };
    for (const Case& c : cases) {
        Frames f;
        f.Run(Insert(c.effect, c.amount, 15));
        // The parameter, 15, is passed on unchanged, and the rectangle 0, 0, 16, 9 is the whole
        // default frame.
        LinearLuma(&f.host, f.source, f.expected, c.level, 0, 15, c.type, eInputLuma, 0, 0, 16, 9,
                   kInsideRectangle, true);
        EXPECT_TRUE(Same(f.out, f.expected)) << int(c.effect) << " " << c.amount;
    }
}

TEST(TrailInsert, KeyInColorInvertsTheKeyAndKeepsTheSourceAlpha) {
    Frames f;
    const TrailInsert insert = Insert(kInsertKeyInColor, 30, 10);
    f.Run(insert);
    // 76 is amount 30 after PercentTo255, cut down from a little over 76; the 10 is the parameter.
    LinearColorKey(&f.host, f.source, f.expected, 76, 0, 0, 0, 10, insert.color, 0, 0, 16, 9,
                   kInsideRectangle, true, eOutputCompositeInvAlpha, eMatchHSL);
    // This has to happen before the source alpha is multiplied in. The other way round the
    // source's alpha would be inverted along with the key's, and transparent source pixels would
    // come out opaque.
    f.expected.InvertAlpha();
    MultiplyAlpha(f.source, f.expected, nullptr);
    EXPECT_TRUE(Same(f.out, f.expected));
    // The key-out insert uses the same level and colour but asks for the plain composite, so it
    // needs neither of the two alpha steps above.
    Frames g;
    g.Run(Insert(kInsertKeyOutColor, 30, 10));
    LinearColorKey(&g.host, g.source, g.expected, 76, 0, 0, 0, 10, insert.color, 0, 0, 16, 9,
                   kInsideRectangle, true, eOutputComposite, eMatchHSL);
    EXPECT_TRUE(Same(g.out, g.expected));
}

// Amount 100 closes the wipe (upper limit 0); 0 opens it to the half
// diagonal; a negative amount reaches further.
TEST(TrailInsert, RadialWipeRadiusFromAmount) {
    // Half the sides of the default 16 by 9 frame, giving about 9.18. The limit is this times (1 -
    // amount / 100), not below 0: -50 gives 1.5 times, about 13.77, and 150 would give a negative
    // limit, so it ends at 0.
    const double halfDiagonal = std::sqrt(8.0 * 8.0 + 4.5 * 4.5);
    struct Case {
        float amount, high;
    };
    for (const Case c : {Case{100, 0}, Case{0, float(halfDiagonal)},
                         Case{-50, float(1.5 * halfDiagonal)}, Case{150, 0}}) {
        Frames f;
        f.Run(Insert(kInsertRadialWipe, c.amount, 2));
        PcParms parms;
        parms.mode = PcParms::kOval;
        parms.center.y = 4.5f;
        parms.center.x = 8.0f;
        // Far below any distance from the centre, so the lower limit cuts nothing and only high
        // shapes the wipe.
        parms.low = -999999.0f;
        parms.high = c.high;
        parms.softness = 2;
        PixelChooser chooser(0, parms, f.source, &f.host, 100.0f, nullptr);
        PixelChooser* list[1] = {&chooser};
        MakeAlphaFromPixelChoosers(list, 1, f.source, f.expected, kAlphaApplyMultiply, 100.0f);
        EXPECT_TRUE(Same(f.out, f.expected)) << c.amount;
    }
}

TEST(TrailInsert, OffRendersNothing) {
    Frames f;
    // Both frames start red, so a copy of the source or a cleared frame would show up as a
    // difference. The unassigned effect number 16 has to leave the output alone just as kInsertOff
    // does.
    f.out.Fill(EnginePixel::Red);
    f.expected.Fill(EnginePixel::Red);
    f.Run(Insert(kInsertOff, 50));
    f.Run(Insert(16, 50));
    EXPECT_TRUE(Same(f.out, f.expected));
}

TEST(TrailInsert, RecursiveInsertsGrowOverTheTrails) {
    TrailInsert settings[3];
    settings[0] = Insert(kInsertBrightness, 10);
    settings[0].status = kInsertStatusRecursive;
    settings[0].firstTrail = 0;
    settings[1] = Insert(kInsertInvert, 0);
    // Inverting twice restores the picture, so a recursive Invert has no amount to grow. The copy
    // is switched off whenever n + 1 is even.
    settings[1].status = kInsertStatusRecursive;
    settings[1].firstTrail = 0;
    settings[2] = Insert(kInsertBrightness, 10);
    for (long n = 0; n < 6; ++n) {
        TrailInsert copy[3];
        PrepareCopyInserts(copy, settings, n);
        // The copy index counts from 0, so the first trail already gets one full amount: n = 0
        // gives 10 and n = 5 gives 60. The single insert in slot 2 stays at 10 throughout.
        EXPECT_FLOAT_EQ(copy[0].amount, 10.0f * float(n + 1)) << n;
        // Trails 1, 3, 5 (indices 0, 2, 4) are inverted.
        EXPECT_EQ(copy[1].status != kInsertStatusOff, n % 2 == 0) << n;
        EXPECT_FLOAT_EQ(copy[2].amount, 10.0f) << n;
        EXPECT_EQ(copy[2].status, kInsertStatusSingle);
    }
}

TEST(TrailInsert, RangeSwitchesCopiesOnAndOff) {
    TrailInsert settings[3];
    settings[0] = Insert(kInsertBrightness, 10);
    // Both ends of the range are zero-based and inclusive, so 1 to 3 covers three trails, as
    // firstOn spells out.
    settings[0].firstTrail = 1; // "Trail 2"
    settings[0].lastTrail = 3;  // "Trail 4"
    settings[1] = Insert(kInsertBrightness, 10);
    settings[1].firstTrail = 2;
    settings[1].lastTrail = kInsertNeverEnds;
    settings[1].status = kInsertStatusRecursive;
    const bool firstOn[] = {false, true, true, true, false};
    for (long n = 0; n < 5; ++n) {
        TrailInsert copy[3];
        PrepareCopyInserts(copy, settings, n);
        EXPECT_EQ(copy[0].status != kInsertStatusOff, firstOn[n]) << n;
        EXPECT_EQ(copy[1].status != kInsertStatusOff, n >= 2) << n;
    }
    TrailInsert copy[3];
    PrepareCopyInserts(copy, settings, 500);
    EXPECT_EQ(copy[1].status, kInsertStatusRecursive);
    // Recursion counts from the insert's own first trail, not from trail 0: 500 - 2 + 1 = 499
    // steps of 10. The amount is not clamped at this stage; the inserts clamp it when they render.
    EXPECT_FLOAT_EQ(copy[1].amount, 4990.0f);
}

TEST(TrailInsert, SourceChainRunsActiveInsertsInSlotOrder) {
    Frames f;
    TrailInsert inserts[3];
    inserts[0] = Insert(kInsertInvert, 0);
    inserts[0].includesSource = true;
    inserts[1] = Insert(kInsertBrightness, 30);
    inserts[1].includesSource = false; // a trail-only insert is skipped
    inserts[2] = Insert(kInsertContrast, 10);
    inserts[2].includesSource = true;
    EXPECT_EQ(CountSourceInserts(inserts), 2);
    std::vector<long> refreshed;
    // The callback runs for the slots that take part, in slot order, and before the slot is
    // rendered: the 40 set here for slot 2 has to show in the picture in place of 10.
    ApplySourceInsertChain(&f.host, f.source, f.out, inserts, false,
                           [&](long slot, TrailInsert& insert) {
                               refreshed.push_back(slot);
                               if (slot == 2)
                                   insert.amount = 40;
                           });
    EXPECT_EQ(refreshed, (std::vector<long>{0, 2}));
    // The chain is rebuilt by hand in two steps, with the inverted picture as the input of the
    // contrast step. Contrast before Invert would be a different order of operations from the
    // slots.
    PixWorld between(16, 9);
    ApplyTrailInsert(&f.host, f.source, between, Insert(kInsertInvert, 0), false);
    ApplyTrailInsert(&f.host, between, f.expected, Insert(kInsertContrast, 40), false);
    EXPECT_TRUE(Same(f.out, f.expected));

    // One active insert, in the last slot, renders the source straight.
    inserts[0].status = kInsertStatusOff;
    PixWorld alone(16, 9);
    // A null callback is allowed and means no refresh. The expected picture is made from
    // inserts[2] itself, so the comparison holds for whatever amount the earlier chain left there.
    ApplySourceInsertChain(&f.host, f.source, alone, inserts, false, nullptr);
    ApplyTrailInsert(&f.host, f.source, f.expected, inserts[2], false);
    EXPECT_TRUE(Same(alone, f.expected));
}

} // namespace

ZKT_END_NAMESPACE
