// The chooser's map and the whole-image operations on it, with a luma
// chooser whose blends are worked out here from its thresholds.
#include "PixelGrids.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zkt;
using pixtest::Argb;
using pixtest::At;
using pixtest::FillWorld;
using pixtest::kFull;
using pixtest::Pixel;
using pixtest::Put;

namespace {

// An 8-bit channel value in this build's depth.
int Depth(int v) {
#if ZKT_IS_16BIT
    // The top level needs its own case: 255 * 257 >> 1 is 32767, one short of the full channel
    // 0x8000. Other levels take the formula, so 110 becomes 14135.
    return v == 255 ? 0x8000 : (v * 257) >> 1;
#else
    return v;
#endif
}

// The luma chooser's value of a grey pixel: the luma (the grey itself) on
// the colour scale of 16 to an 8-bit level: times 16 in 8 bits, shifted
// right by 3 in 16 (stopping at 4080).
int LumaValue(int grey8) {
#if ZKT_IS_16BIT
    // Grey 110 gives 14135 >> 3 = 1766 here against 1760 in 8 bits, so ramp blends differ slightly
    // between the builds. Full white would reach 4096 without the stop at 4080, which is 255 * 16.
    return std::min(Depth(grey8) >> 3, 4080);
#else
    return grey8 * 16;
#endif
}

// Inside 100..200 with softness 20: low 1600, lowInner 1920, centre 2400,
// highInner 2880, high 3200 on the colour scale.
int InsideRange(int v) {
    // The limits are 100 and 200 times 16, and the inner ones lie the softness, 20 * 16 = 320,
    // inside them.
    const int low = 1600, lowInner = 1920, center = 2400, highInner = 2880, high = 3200;
    if (v > high || v < low)
        return 0;
    // Each ramp runs from 0 at the outer limit to 1024 at the inner one. Grey 110 in 8 bits is
    // 1760, so (1760 - 1600) * 1024 / 320 = 512. The limits themselves pass the range check but
    // still come out as 0.
    if (v < lowInner || v > highInner)
        return v < center ? (v - low) * 1024 / (lowInner - low)
                          : (high - v) * 1024 / (high - highInner);
    return 1024;
}

// The limits are 8-bit levels in both builds. InsideRange holds the same three numbers times 16,
// so a change here must be repeated there.
PcParms LumaParms() {
    PcParms p;
    p.mode = 1;
    p.low = 100.0f;
    p.high = 200.0f;
    p.softness = 20.0f;
    p.stretchIsAmount = true;
    p.blurQuality = 5;
    return p;
}

// For the choosers that need no luma limits. The tests use mode 0 as choose all, 99 as choose none
// and 11 as the oval; low, high and softness keep the defaults of PcParms.
PcParms ModeParms(long mode) {
    PcParms p;
    p.mode = mode;
    p.stretchIsAmount = true;
    p.blurQuality = 5;
    return p;
}

constexpr SInt32 kW = 8, kH = 3;
// Greys of each row: fully chosen, on the lower ramp (110 is half way),
// below, above, on the upper ramp, on both edges.
const int kGreys[kH][kW] = {{150, 110, 95, 250, 190, 105, 205, 0},
                            {100, 120, 140, 160, 180, 200, 220, 255},
                            {110, 110, 150, 150, 95, 95, 190, 190}};

// Red, green and blue are equal, so the luma is the grey itself and LumaValue can work from kGreys
// alone.
void FillGreys(const PixWorld& w) {
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            const int g = Depth(kGreys[y][x]);
            Put(w, y, x, Pixel({kFull, g, g, g}));
        }
}

// The expected weight at full amount, from 0 (not chosen) to 1024 (fully chosen). In 8 bits row 0
// gives 1024, 512, 0, 0, 512, 256, 0, 0. There is no clamping: callers that look past the last row
// or column must limit y and x first.
int Blend(SInt32 y, SInt32 x) {
    return InsideRange(LumaValue(kGreys[y][x]));
}

// The chooser's weakening of a map value by an amount in percent.
int Weakened(int m, float amountPercent) {
    if (amountPercent == 100.0f)
        return m;
    if (amountPercent == 0.0f)
        return 1024;
    // The percentage is cut to a whole number of 256ths, then brought to the 1024 scale. At 50 % v
    // is 512, so a map value of 0 rises to 512 and one of 512 to 768: a smaller amount pulls
    // weights up toward 1024. The two early returns agree with what this formula gives.
    const int v = int(amountPercent / 100.0f * 256.0f) * 4;
    return 1024 - ((v * (1024 - m)) >> 10);
}

// Weight 0 gives s and weight 1024 gives e.
int MixChannel(int s, int e, int w) {
    // An arithmetic shift rounds toward minus infinity.
    const long long p = (long long)(e - s) * w;
    // Integer division truncates toward zero, so a negative product is rounded away from zero by
    // hand. With s = 3, e = 0 and w = 512, p is -1536 and the step is -2, giving 1; plain division
    // would give 2.
    return s + int(p >= 0 ? p / 1024 : -((-p + 1023) / 1024));
}

// Alpha is element 0 and is mixed like the colours.
Argb MixArgb(const Argb& s, const Argb& e, int w) {
    return {MixChannel(s[0], e[0], w), MixChannel(s[1], e[1], w), MixChannel(s[2], e[2], w),
            MixChannel(s[3], e[3], w)};
}

// The effect is one flat colour whose alpha differs from the opaque source. Its 250 and 10 lie on
// either side of the chosen greys, so the mixes meet both positive and negative differences.
struct Frames {
    PixWorld source{kW, kH};
    PixWorld effect{kW, kH};
    Frames() {
        FillGreys(source);
        FillWorld(effect, Pixel({Depth(40), Depth(250), Depth(10), Depth(128)}));
    }
};

TEST(PixelChooserMap, HoldsTheLineBlendsWeakenedByTheAmount) {
    PixWorld source(kW, kH);
    FillGreys(source);
    for (float amount : {100.0f, 50.0f, 25.0f, 0.0f}) {
        SCOPED_TRACE(amount);
        PixelChooser chooser(0, LumaParms(), source, nullptr, amount, nullptr);
        ASSERT_TRUE(chooser.IsValid());
        chooser.MakePixelChooserMap(false, nullptr);
        // This holds even at amount 0, where each expected map value is 1024.
        EXPECT_FALSE(chooser.GetChooseAll());
        for (SInt32 y = 0; y < kH; ++y) {
            const SInt32* row = chooser.GetMapLine(y);
            ASSERT_NE(nullptr, row);
            for (SInt32 x = 0; x < kW; ++x)
                EXPECT_EQ(Weakened(Blend(y, x), amount), row[x]) << y << "," << x;
        }
        // A map that is not extended ends at row kH - 1, so asking for the next line gives null.
        EXPECT_EQ(nullptr, chooser.GetMapLine(kH));
    }
}

TEST(PixelChooserMap, ExtendedMapRepeatsTheLastColumnAndRow) {
    PixWorld source(kW, kH);
    FillGreys(source);
    PixelChooser chooser(0, LumaParms(), source, nullptr, 100.0f, nullptr);
    chooser.MakePixelChooserMap(true, nullptr);
    for (SInt32 y = 0; y <= kH; ++y) {
        // The extended map has kH + 1 rows and kW + 1 columns. Its far corner (3, 8) must equal
        // the blend at (2, 7).
        const SInt32 ry = std::min(y, kH - 1);
        for (SInt32 x = 0; x <= kW; ++x)
            EXPECT_EQ(Blend(ry, std::min(x, kW - 1)), chooser.GetMapValue(y, x)) << y << "," << x;
    }
}

TEST(PixelChooserMap, ChooseNoneMakesNoMap) {
    PixWorld source(kW, kH);
    PixelChooser chooser(0, ModeParms(99), source, nullptr, 100.0f, nullptr);
    chooser.MakePixelChooserMap(false, nullptr);
    // With no map made, a line request gives null, so a caller has to handle a uniform chooser
    // without reading map lines.
    EXPECT_EQ(nullptr, chooser.GetMapLine(0));
    EXPECT_FALSE(chooser.GetMapMade());
}

TEST(PixelChooserMap, BlurAndChokeFollowTheHostsFrameScale) {
    // Blur 4 over a destination half the host's full width blurs by 2.
    PixWorld source(kW, kH), frame(kW, kH);
    FillGreys(source);
    TestHost host;
    host.SetDestination(frame);
    // The destination is 8 wide and the host's full width 16, so the scale is 0.5 and the blur of
    // 4 becomes 2.
    host.fAspectX = float(kW) * 2.0f;
    PcParms parms = LumaParms();
    parms.blur = 4.0f;
    PixelChooser chooser(0, parms, source, &host, 100.0f, nullptr);
    chooser.MakePixelChooserMap(false, nullptr);

    // The map takes rows before columns, the reverse of PixWorld, which takes width before height.
    ChannelProcessMap expected(kH, kW, false, true);
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x)
            expected.SetMapValue(y, x, Blend(y, x));
    // The expected map is blurred by the same class, so the comparison checks the scaled radius
    // and the input blends, not the blur filter itself.
    expected.BlurMap(2.0f, &host, false, 1024);
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x)
            EXPECT_EQ(expected.MapValue(y, x), chooser.GetMapValue(y, x)) << y << "," << x;

    // Without a host a colour chooser takes neither blur nor choke.
    parms.choke = 30.0f;
    // The parameters still hold the blur of 4 along with the choke, yet the plain blends are
    // expected because the host is null.
    PixelChooser plain(0, parms, source, nullptr, 100.0f, nullptr);
    plain.MakePixelChooserMap(false, nullptr);
    for (SInt32 x = 0; x < kW; ++x)
        EXPECT_EQ(Blend(0, x), plain.GetMapValue(0, x));
}

TEST(PixelChooserMix, MixPixMapsByTheBlends) {
    Frames f;
    PixWorld dst(kW, kH);
    // The mix works in place: dst brings in the effect and leaves with the result, so it starts as
    // a copy.
    f.effect.CopyTo(dst, nullptr);
    PixelChooser chooser(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
    // A blend of 1024 keeps the effect and 0 restores the source. In 8 bits the alpha at (0, 1)
    // goes from 255 toward 40 at weight 512: the step of -107.5 rounds to -108, giving 147.
    chooser.MixPixMaps(f.source, dst);
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x)
            EXPECT_EQ(MixArgb(At(f.source, y, x), At(f.effect, y, x), Blend(y, x)), At(dst, y, x))
                << y << "," << x;
}

TEST(PixelChooserMix, UniformSelectionsLeaveOrCopy) {
    Frames f;
    const struct {
        long mode;
        bool copiesSource;
    } cases[] = {{0, false}, {99, true}};
    for (const auto& c : cases) {
        PixWorld dst(kW, kH);
        f.effect.CopyTo(dst, nullptr);
        PixelChooser chooser(0, ModeParms(c.mode), f.source, nullptr, 100.0f, nullptr);
        chooser.MixPixMaps(f.source, dst);
        // Choose all weighs every pixel 1024 and so leaves the effect in dst; choose none weighs
        // them 0 and brings back the source.
        const PixWorld& expected = c.copiesSource ? f.source : f.effect;
        for (SInt32 x = 0; x < kW; ++x)
            EXPECT_EQ(At(expected, 1, x), At(dst, 1, x)) << c.mode;
    }
}

TEST(PixelChooserMix, NormalizedAmountPullsTowardTheSource) {
    Frames f;
    // amount 1024 copies the source; otherwise each weight is scaled by
    // 1024 - amount. The float form takes a quarter scale.
    for (int amount : {0, 512, 256, 1024}) {
        for (bool viaFloat : {false, true}) {
            SCOPED_TRACE(testing::Message() << amount << " " << viaFloat);
            PixWorld dst(kW, kH);
            f.effect.CopyTo(dst, nullptr);
            PixelChooser chooser(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
            // On the float form 256 is the full amount, on the integer form 1024, so 64.0 and 256
            // ask for the same mix.
            if (viaFloat)
                chooser.MixPixMaps(f.source, dst, float(amount) / 4.0f);
            else
                chooser.MixPixMapsNormalize(f.source, dst, amount);
            for (SInt32 y = 0; y < kH; ++y)
                for (SInt32 x = 0; x < kW; ++x) {
                    // The amount lowers the effect's weight on top of the selection: a blend of
                    // 512 with amount 256 gives 512 * 768 >> 10 = 384. Amount 0 leaves the blends
                    // as they are.
                    const int w = amount == 1024 ? 0 : (Blend(y, x) * (1024 - amount)) >> 10;
                    EXPECT_EQ(MixArgb(At(f.source, y, x), At(f.effect, y, x), w), At(dst, y, x));
                }
        }
    }
}

TEST(PixelChooserMix, FinalMixesIgnoreTheSelection) {
    Frames f;
    const struct {
        float amount;
        bool rgbOnly;
    } cases[] = {{0.0f, false}, {64.0f, false}, {256.0f, false}, {128.0f, true}, {256.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " " << c.rgbOnly);
        PixWorld dst(kW, kH);
        f.effect.CopyTo(dst, nullptr);
        PixelChooser chooser(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
        if (c.rgbOnly)
            chooser.MixFinalRGBPixMaps(f.source, dst, c.amount);
        else
            chooser.MixFinalPixMaps(f.source, dst, c.amount);
        // The amount runs from 0 to 256 and pulls toward the source: 0 keeps the effect (1024), 64
        // gives 768 and 256 gives 0. No blend enters, although the luma chooser leaves several
        // pixels of this row unchosen.
        const int w = 1024 - int(c.amount * 4.0f);
        for (SInt32 x = 0; x < kW; ++x) {
            Argb expected = MixArgb(At(f.source, 0, x), At(f.effect, 0, x), w);
            // The RGB form keeps the alpha already in dst, even at 256 where the colours become
            // the source's.
            if (c.rgbOnly)
                expected[0] = At(f.effect, 0, x)[0];
            EXPECT_EQ(expected, At(dst, 0, x)) << x;
        }
    }
}

TEST(PixelChooserMix, LineByAmountClampsWeightsOutsideTheScale) {
    // Weights beyond 0..1024 extrapolate. At 2048 a channel going from 100 to 200 would reach 300
    // and stops at full, while 200 to 100 falls to 0. At -1024 the two directions swap.
    const EnginePixel s = Pixel({Depth(100), Depth(100), Depth(200), 0});
    const struct {
        int w;
        Argb expected;
    } cases[] = {{2048, {kFull, kFull, 0, 0}},
                 {-1024, {0, 0, kFull, 0}},
                 {512,
                  {MixChannel(Depth(100), Depth(200), 512), MixChannel(Depth(100), Depth(200), 512),
                   MixChannel(Depth(200), Depth(100), 512), 0}}};
    for (const auto& c : cases) {
        // The second line is both input and output, so each case needs a fresh pixel.
        EnginePixel e = Pixel({Depth(200), Depth(200), Depth(100), 0});
        MixLineByAmount(&s, &e, 1, c.w);
        EXPECT_EQ(c.expected, pixtest::Channels(e)) << c.w;
    }
}

// A frame of one grey chosen at 512 by the luma chooser (grey 110).
struct HalfChosen {
    PixWorld source{4, 2};
    PixWorld mask{4, 2};
    HalfChosen() {
        const int g = Depth(110);
        FillWorld(source, Pixel({kFull, g, g, g}));
    }
    // Computed rather than written as 512, because in 16 bits grey 110 gives 531.
    int Half() const { return InsideRange(LumaValue(110)); }
};

int GreyOfWeight(int w) {
#if ZKT_IS_16BIT
    return w * 32;
#else
    // Rounds w * 255 / 1024 to the nearest level: 512 gives 128 and 1024 gives 255. The 16-bit
    // form is exact, 1024 * 32 being 0x8000.
    return (w * 2 * 255 + 1024) / 2048;
#endif
}

TEST(PixelChooserMasks, MaskIsTheProductOfTheSelections) {
    HalfChosen f;
    PixelChooser a(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
    PixelChooser b(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
    PixelChooser all(0, ModeParms(0), f.source, nullptr, 100.0f, nullptr);
    PixelChooser* list[] = {&all, &a, &b};
    MakeMaskFromPixelChoosers(list, 3, f.mask);
    const int once = GreyOfWeight(f.Half());
    // The first restricting chooser sets the grey and the next scales it, cutting the fraction;
    // choose all adds no factor. The order matters in 16 bits: 16992 * 531 >> 10 is 8811, while
    // multiplying the weights first would give 8800.
    const int twice = (once * f.Half()) >> 10;
    EXPECT_EQ((Argb{kFull, twice, twice, twice}), At(f.mask, 1, 2));
#if !ZKT_IS_16BIT
    EXPECT_EQ(64, twice); // a quarter of full grey, near enough
#endif

    // The mask starts with odd values so that a list of choose-all choosers must be seen to write
    // full white and full alpha, not skip the mask.
    FillWorld(f.mask, Pixel({0, 1, 2, 3}));
    PixelChooser* onlyAll[] = {&all, &all};
    MakeMaskFromPixelChoosers(onlyAll, 2, f.mask);
    EXPECT_EQ((Argb{kFull, kFull, kFull, kFull}), At(f.mask, 0, 0));
}

TEST(PixelChooserMasks, ChooseNoneBelowFullAmountUsesOneUniformWeight) {
    // A choose-none chooser has no map: its weight is what its map would
    // hold everywhere, 0 weakened by the amount (50 %: 512).
    HalfChosen f;
    const struct {
        float amount;
        int weight;
    } cases[] = {{100.0f, 0}, {50.0f, 512}, {0.0f, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        PixelChooser none(0, ModeParms(99), f.source, nullptr, c.amount, nullptr);
        none.MakeOutputMask(f.mask);
        const int g = GreyOfWeight(c.weight);
        EXPECT_EQ((Argb{kFull, g, g, g}), At(f.mask, 0, 1));

        ChannelProcessMap map(2, 4, false, true);
        // 77 matches none of the expected weights, so the map has to be overwritten to pass.
        map.Set(77);
        none.MakeProcessMap(false, &map);
        EXPECT_EQ(c.weight, map.MapValue(1, 3));
        // 1024 is the neutral factor, so scaling leaves exactly the chooser's weight.
        map.Set(1024);
        none.ScaleProcessMap(false, &map);
        EXPECT_EQ(c.weight, map.MapValue(0, 0));

        FillWorld(f.mask, Pixel({kFull, kFull, kFull, kFull}));
        none.MulitplyOutputMask(f.mask);
        // Multiplying cuts the fraction where MakeOutputMask rounds: at weight 512 in 8 bits this
        // gives 127, not 128. Alpha stays full.
        const int m = c.weight >= 1024 ? kFull : (kFull * c.weight) >> 10;
        EXPECT_EQ((Argb{kFull, m, m, m}), At(f.mask, 1, 1));
    }
}

TEST(PixelChooserMasks, AlphaFromChoosers) {
    HalfChosen f;
    PixWorld dst(4, 2);
    PixelChooser all(0, ModeParms(0), f.source, nullptr, 100.0f, nullptr);
    // An alpha of 90 is neither full nor 0, so mode 6, which keeps the source's alpha, can be told
    // from the others. The colours are copied from the source in each mode.
    FillWorld(f.source, Pixel({Depth(90), Depth(110), Depth(110), Depth(110)}));
    // No chooser restricts: the apply mode decides.
    const struct {
        int mode;
        int alpha;
    } none[] = {{0, kFull}, {7, kFull}, {15, 0}, {6, Depth(90)}};
    for (const auto& c : none) {
        PixelChooser* list[] = {&all};
        MakeAlphaFromPixelChoosers(list, 1, f.source, dst, AlphaApplyMode(c.mode), 0.0f);
        EXPECT_EQ(c.alpha, At(dst, 0, 0)[0]) << c.mode;
        EXPECT_EQ(Depth(110), At(dst, 0, 0)[1]);
    }
    // A luma chooser writes its blends as the alpha.
    PixelChooser luma(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
    PixelChooser* list[] = {&all, &luma};
    MakeAlphaFromPixelChoosers(list, 2, f.source, dst, AlphaApplyMode(0), 0.0f);
    // Once a chooser restricts, its blend replaces the alpha: 128 in 8 bits, not the source's 90.
    EXPECT_EQ(GreyOfWeight(f.Half()), At(dst, 1, 3)[0]);
}

TEST(PixelChooserMasks, CallersMapsLeaveTheChoosersOwnMapToBeMade) {
    // Filling or scaling a caller's map must not pass for the chooser's own
    // map: a later mix through the chooser still mixes by its blends.
    Frames f;
    // Mixes into a fresh copy of the effect and compares every pixel with the expected blend, so a
    // chooser that took the caller's map for its own would return false.
    const auto mixesByBlends = [&](PixelChooser& c) {
        PixWorld dst(kW, kH);
        f.effect.CopyTo(dst, nullptr);
        c.MixPixMaps(f.source, dst);
        for (SInt32 y = 0; y < kH; ++y)
            for (SInt32 x = 0; x < kW; ++x)
                if (MixArgb(At(f.source, y, x), At(f.effect, y, x), Blend(y, x)) != At(dst, y, x))
                    return false;
        return true;
    };
    ChannelProcessMap map(kH, kW, false, true);
    {
        PixelChooser c(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
        c.MakeProcessMap(false, &map);
        EXPECT_EQ(Blend(0, 1), map.MapValue(0, 1));
        EXPECT_TRUE(mixesByBlends(c));
    }
    {
        PixelChooser c(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
        map.Set(512);
        c.ScaleProcessMap(false, &map);
        // Scaling multiplies what the map already holds: in 8 bits 512 * 512 >> 10 = 256.
        EXPECT_EQ((Blend(2, 0) * 512) >> 10, map.MapValue(2, 0));
        EXPECT_TRUE(mixesByBlends(c));
    }
    {
        PixelChooser a(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
        PixelChooser b(0, LumaParms(), f.source, nullptr, 100.0f, nullptr);
        PixelChooser* list[] = {&a, &b};
        PixWorld dst(kW, kH);
        MakeAlphaFromPixelChoosers(list, 2, f.source, dst, AlphaApplyMode(0), 0.0f);
        EXPECT_TRUE(mixesByBlends(a));
        EXPECT_TRUE(mixesByBlends(b));
    }
}

TEST(PixelChooserMap, ScaleArrayFromMap) {
    PixWorld source(kW, kH);
    FillGreys(source);
    PixelChooser luma(0, LumaParms(), source, nullptr, 100.0f, nullptr);
    std::vector<SInt32> values(kW, 2000);
    // No map is made beforehand; the call has to obtain the blends of the line itself. The second
    // argument is the row.
    luma.ScaleArrayFromMap(values.data(), 1);
    for (SInt32 x = 0; x < kW; ++x)
        EXPECT_EQ((2000 * Blend(1, x)) >> 10, values[x]);
    // The product needs 64 bits: 0xF0000000 * 512 has only zeros in its low 32 bits, while the
    // right result is 0x78000000. The top bit also makes a signed reading negative.
    std::vector<UInt32> big(kW, 0xF0000000u);
    luma.ScaleArrayFromMap(big.data(), 0);
    EXPECT_EQ(UInt32((0xF0000000ull * UInt32(Blend(0, 1))) >> 10), big[1]);

    PixelChooser none(0, ModeParms(99), source, nullptr, 100.0f, nullptr);
    PixelChooser all(0, ModeParms(0), source, nullptr, 100.0f, nullptr);
    std::vector<SInt32> a(kW, 7), n(kW, 7);
    all.ScaleArrayFromMap(a.data(), 0);
    none.ScaleArrayFromMap(n.data(), 0);
    // Uniform choosers have no map to read: choose all leaves the array alone and choose none
    // clears it.
    EXPECT_EQ(std::vector<SInt32>(kW, 7), a);
    EXPECT_EQ(std::vector<SInt32>(kW, 0), n);
}

TEST(PixelChooserMap, UnDistortionMapPairsTheLastLineWithItself) {
    // Amount 50 goes through the extended map, 100 through line buffers;
    // both give the same corners of the same blends.
    PixWorld source(kW, kH);
    FillGreys(source);
    for (float amount : {100.0f, 50.0f}) {
        SCOPED_TRACE(amount);
        PixelChooser chooser(0, LumaParms(), source, nullptr, amount, nullptr);
        // Each line has one entry more than the image has columns, but there are only kH lines.
        // The fill of -1 cannot be an average of weights, so an entry left unwritten fails.
        const size_t stride = kW + 1;
        std::vector<SInt32> out(stride * kH, -1);
        chooser.MakeUnDistortionMap(out.data(), 0, kH);
        const auto b = [&](SInt32 y, SInt32 x) {
            // Limiting both indices repeats the last column and row, which pairs the last line
            // with itself.
            return Weakened(Blend(std::min(y, kH - 1), std::min(x, kW - 1)), amount);
        };
        for (SInt32 y = 0; y < kH; ++y) {
            for (SInt32 x = 0; x < kW; ++x)
                EXPECT_EQ((b(y, x) + b(y, x + 1) + b(y + 1, x) + b(y + 1, x + 1)) >> 2,
                          out[size_t(y) * stride + size_t(x)])
                    << y << "," << x;
            // The extra column has no right neighbour, so it averages two weights, one above the
            // other.
            EXPECT_EQ((b(y, kW) + b(y + 1, kW)) >> 1, out[size_t(y) * stride + kW]);
        }
    }
}

TEST(PixelChooserMap, BoundingRectangleOfAnInsideOval) {
    // Edges (centre24 -+ high24) / 256, the far ones + 1, held to the frame
    // (the near ones too, so that every edge fits 16 bits).
    const struct {
        SInt32 width, height;
        float centerH, centerV, high, amount;
        // The order is top, left, bottom, right. In the third case the bottom and right edges
        // would fall near 3500 and 4500 and are held to 2160 and 3840. At amount 50 the whole
        // frame is expected, since weakening lifts even a weight of 0 to 512.
        ShortRect expected;
    } cases[] = {{100, 100, 50.0f, 50.0f, 10.0f, 100.0f, ShortRect(39, 39, 60, 60)},
                 {100, 100, 50.0f, 50.0f, 10.0f, 50.0f, ShortRect(0, 0, 100, 100)},
                 {3840, 2160, 3000.0f, 2000.0f, 1500.0f, 100.0f, ShortRect(499, 1499, 2160, 3840)},
                 // A centre far past the right edge leaves no column.
                 {100, 100, 40000.0f, 50.0f, 10.0f, 100.0f, ShortRect(39, 100, 60, 100)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        PixWorld source(c.width, c.height);
        PcParms p = ModeParms(11);
        p.center = Vector2(c.centerH, c.centerV);
        p.low = -2.0f;
        p.high = c.high;
        PixelChooser oval(0, p, source, nullptr, c.amount, nullptr);
        ShortRect r;
        oval.GetBoundingRectangle(r);
        EXPECT_EQ(c.expected, r);
    }
    PixWorld source(100, 100);
    PixelChooser luma(0, LumaParms(), source, nullptr, 100.0f, nullptr);
    ShortRect r;
    luma.GetBoundingRectangle(r);
    // A luma chooser can pick pixels anywhere, so its rectangle is the whole frame.
    EXPECT_EQ(ShortRect(0, 0, 100, 100), r);
}

} // namespace
