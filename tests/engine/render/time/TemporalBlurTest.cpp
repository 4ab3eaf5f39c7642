// Frame blending along time: the centred and the stepped kernels, the
// normalisation, missing frames, resampled frames, the bias tables, the
// threshold and the wide sums, in the build's depth.
#include "render/time/TemporalBlur.h"

#include "foundation/LException.h"

#include "PixelGrids.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using zkt::EnginePixel;
using zkt::PixWorld;
using zkt::ShortRect;
using zkt::TemporalBlur;
using zkt::TemporalBlurSettings;
using Weights = std::vector<SInt32>;

#if ZKT_IS_16BIT
constexpr bool kDeep = true;
// Full scale in 16-bit builds is 0x8000, not the top of the storage, so a channel can hold values
// above full, up to 0xFFFF.
constexpr int kFull = 0x8000;
#else
constexpr bool kDeep = false;
constexpr int kFull = 255;
#endif

// A colour on the 8-bit scale in the build's depth.
int Deep(int v8) {
    return kDeep ? zkt::Channel8To16(UInt8(v8)) : v8;
}

PixWorld Filled(SInt32 width, SInt32 height, const EnginePixel& p) {
    PixWorld w(width, height);
    pixtest::FillWorld(w, p);
    return w;
}

// Weights are scaled so that the peak is 100. Speeds of 0, 50 and 100 give the same three frames,
// and a negative speed still gives a symmetric window. A centre between frames shifts the weights:
// 10.5 splits evenly over frames 10 and 11, and 10.25 gives frame 11 a weight of 29 against 2 for
// frame 9.
TEST(TemporalBlurCentred, KernelsAroundTheSourceTime) {
    struct Case {
        float center, speed;
        SInt32 first;
        Weights weights;
    } cases[] = {
        {10.0f, 100.0f, 9, {8, 100, 8}},
        {10.0f, 0.0f, 9, {8, 100, 8}},
        {10.0f, 50.0f, 9, {8, 100, 8}},
        {10.0f, -300.0f, 8, {33, 76, 100, 76, 33}},
        {10.5f, 100.0f, 10, {100, 100}},
        {10.25f, 100.0f, 9, {2, 100, 29}},
        {10.0f, 200.0f, 8, {8, 53, 100, 53, 8}},
        {10.0f, 1000.0f, 3, {29, 41, 53, 67, 80, 90, 97, 100, 97, 90, 80, 67, 53, 41, 29}},
    };
    TestHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.center << " at " << c.speed << "%");
        TemporalBlur blur(&host, 0.45f, c.center, c.speed);
        EXPECT_EQ(c.weights, blur.Weights());
        ASSERT_EQ(SInt32(c.weights.size()), blur.GetFrameCount());
        EXPECT_EQ(c.first, blur.FrameForIndex(0));
        EXPECT_EQ(c.first + 2, blur.FrameForIndex(2));
        EXPECT_TRUE(blur.IsActive());
    }
}

// A caller's stepped numbering: entries before the base frame, then steps
// of the separation.
TEST(TemporalBlurCentred, TheSteppedNumbering) {
    TestHost host;
    TemporalBlur blur(&host, 0.45f, 10.0f, 100.0f);
    // One entry precedes base frame 40 and the step is 3, so index i stands for frame 40 + (i - 1)
    // * 3.
    blur.SetSteppedWindow(40, 1, 3);
    EXPECT_EQ(37, blur.FrameForIndex(0));
    EXPECT_EQ(40, blur.FrameForIndex(1));
    EXPECT_EQ(43, blur.FrameForIndex(2));
}

// The kernel is 8, 100, 8 and the third frame is never added. Alpha is divided by the whole kernel
// sum and drops to 108 / 116 of full, while colour is divided by the alpha gathered and keeps the
// frames' values.
TEST(TemporalBlurCentred, AMissingFrameLowersAlphaByItsShare) {
    TestHost host;
    TemporalBlur blur(&host, 0.45f, 10.0f, 100.0f);
    ASSERT_EQ(116, blur.KernelSum());
    // Division by the kernel sum is a multiplication by a truncated reciprocal and a shift. In
    // 16-bit builds 2097152 / 116 truncates to 18078 and leaves 104, kept as 104 << 10 = 106496.
    // Without that term a complete window of full alpha would fall one step short, at 1023 instead
    // of 1024.
    const UInt32 shift = kDeep ? 21 : 23, fraction = kDeep ? 10 : 8;
    const UInt32 factor = (1u << shift) / 116;
    EXPECT_EQ(factor, blur.Factor());
    EXPECT_EQ(SInt32(((1u << shift) - factor * 116) << fraction), blur.RemainderTerm());
    if (kDeep) {
        EXPECT_EQ(18078u, blur.Factor());
        EXPECT_EQ(106496, blur.RemainderTerm());
    }
    blur.AllocateSums(ShortRect(2, 2));
    const EnginePixel opaque(zkt::EngineChannel(kFull), zkt::EngineChannel(Deep(200)),
                             zkt::EngineChannel(Deep(40)), zkt::EngineChannel(Deep(90)));
    const PixWorld frame = Filled(2, 2, opaque);
    EXPECT_FALSE(blur.AddFrame(frame, 0));
    EXPECT_FALSE(blur.AddFrame(frame, 1));
    PixWorld out = Filled(2, 2, EnginePixel());
    EXPECT_FALSE(blur.Finish(frame, out));
    const EnginePixel p = out.LineStart(1)[1];
    // 108 of 116 parts of full alpha; the colours are those of the frames.
    const UInt64 full = kDeep ? 1024 : 255;
    const UInt64 alpha =
        (108 * full * factor + (((1u << shift) - factor * 116) << fraction)) >> shift;
    // In 16-bit builds the sum resolves to 953 on the 10-bit scale, and 953 << 5 is 30496; in
    // 8-bit builds the same steps give 237.
    EXPECT_EQ(int(kDeep ? alpha << 5 : alpha), p.alpha);
    if (kDeep) {
        EXPECT_EQ(30496, p.alpha);
    }
    // 16-bit values are summed with their low five bits dropped, so results come back as multiples
    // of 32.
    EXPECT_EQ(kDeep ? Deep(200) & ~31 : 200, p.red);
    EXPECT_EQ(kDeep ? Deep(40) & ~31 : 40, p.green);
    EXPECT_EQ(kDeep ? Deep(90) & ~31 : 90, p.blue);
}

TEST(TemporalBlurCentred, TheWindowStaysWithinTheKernelsRoom) {
    TestHost host;
    // Huge and infinite speeds must be limited before they size the kernel. The sum must also stay
    // positive, since the factor is a division by it.
    for (float speed : {30000.0f, 1.0e7f, std::numeric_limits<float>::infinity()}) {
        TemporalBlur blur(&host, 0.45f, 50.0f, speed);
        EXPECT_LE(blur.GetFrameCount(), TemporalBlur::kMaxFrames) << speed;
        EXPECT_GT(blur.KernelSum(), 0) << speed;
    }
    TemporalBlurSettings wide;
    wide.amount = 5000.0f;
    wide.falloff = 100.0f;
    TemporalBlur stepped(&host, wide, 3000, 6000, true);
    EXPECT_LE(stepped.GetFrameCount(), TemporalBlur::kMaxFrames);
    EXPECT_TRUE(stepped.IsActive());
}

// A kernel sum far past 4096 over bright opaque frames: the sums would wrap
// in 32 bits; the blend is the frames' weighted mean.
TEST(TemporalBlurCentred, WideKernelsOverBrightFramesResolveToTheirMean) {
    TestHost host;
    TemporalBlur blur(&host, 0.45f, 400.0f, 20000.0f);
    ASSERT_GT(blur.KernelSum(), 8192);
    blur.AllocateSums(ShortRect(3, 1));
    const int bright[2] = {Deep(255), Deep(250)};
    const PixWorld frames[2] = {
        Filled(3, 1,
               EnginePixel(zkt::EngineChannel(kFull), zkt::EngineChannel(bright[0]),
                           zkt::EngineChannel(bright[0]), zkt::EngineChannel(bright[0]))),
        Filled(3, 1,
               EnginePixel(zkt::EngineChannel(kFull), zkt::EngineChannel(bright[1]),
                           zkt::EngineChannel(bright[1]), zkt::EngineChannel(bright[1])))};
    const Weights w = blur.Weights();
    UInt64 sum = 0, total = 0;
    for (SInt32 k = 0; k < blur.GetFrameCount(); ++k) {
        ASSERT_FALSE(blur.AddFrame(frames[k % 2], k));
        const UInt64 c = kDeep ? UInt64(bright[k % 2]) >> 5 : UInt64(bright[k % 2]);
        sum += c * UInt64(w[size_t(k)]);
        total += UInt64(w[size_t(k)]);
    }
    PixWorld out = Filled(3, 1, EnginePixel());
    ASSERT_FALSE(blur.Finish(out, out));
    const UInt64 full = kDeep ? 1024 : 255;
    // Alpha is full in both frames, so the alpha sum is total * full. In 8 bits the quotient is
    // just sum / total, truncated: equal shares of 255 and 250 would give 252.
    const UInt64 mean = kDeep ? ((sum << 10) / (total * full)) << 5 : sum * 255 / (total * full);
    EXPECT_EQ(kFull, out.LineStart(0)[2].alpha);
    EXPECT_EQ(int(mean), out.LineStart(0)[2].red);
    EXPECT_EQ(int(mean), out.LineStart(0)[0].blue);
}

// The widest window over colours and an alpha at the top of their storage,
// alpha short of full: the largest sums a kernel can make, against 64-bit
// sums of the same terms. Adding entries past the kernel is refused before
// the sums could wrap.
TEST(TemporalBlurCentred, TheLargestSumsResolveWithoutWrapping) {
    TestHost host;
    TemporalBlur blur(&host, 0.45f, 5000.0f, std::numeric_limits<float>::infinity());
    ASSERT_GT(blur.GetFrameCount(), 3000);
    blur.AllocateSums(ShortRect(2, 1));
    const int top = kDeep ? 0xFFFF : 254;
    const auto t = zkt::EngineChannel(top);
    const EnginePixel p{t, t, t, t};
    const PixWorld frame = Filled(2, 1, p);
    const Weights w = blur.Weights();
    const UInt64 c = kDeep ? UInt64(top) >> 5 : UInt64(top);
    UInt64 alpha = 0, red = 0;
    for (SInt32 k = 0; k < blur.GetFrameCount(); ++k) {
        ASSERT_FALSE(blur.AddFrame(frame, k));
        const UInt64 aw = c * UInt64(w[size_t(k)]);
        alpha += aw;
        // Colour is weighted by alpha and truncated term by term, as one shift of the final sum
        // could give another total. In 8 bits the factor 257 / 65536 replaces a division by 255:
        // at weight 100, 254 * 25400 * 257 >> 16 is 25300.
        red += kDeep ? (c * aw) >> 10 : (c * aw * 257) >> 16;
    }
    // Past what a 32-bit resolve could scale.
    ASSERT_GT(red, UInt64(1) << 22);
    PixWorld out = Filled(2, 1, EnginePixel());
    ASSERT_FALSE(blur.Finish(out, out));
    // The quotient is capped at full. In 16-bit builds it comes to nearly 2047, about twice the
    // 1024 of full scale, so the result is the cap 0x8000. In 8 bits the truncated terms bring 254
    // down to 253.
    const UInt64 mean = kDeep ? std::min<UInt64>(((red << 10) / alpha) << 5, kFull)
                              : std::min<UInt64>(red * 255 / alpha, kFull);
    EXPECT_EQ(int(mean), out.LineStart(0)[1].red);
    EXPECT_EQ(int(mean), out.LineStart(0)[0].green);

    // Far more weight than any kernel holds, by adding its peak again.
    bool refused = false;
    // The middle index carries the peak weight of the kernel. Going past the sums' room must raise
    // an LException rather than wrap; the bound of 200000 ends the loop when that does not happen.
    for (int i = 0; i < 200000 && !refused; ++i) {
        try {
            blur.AddFrame(frame, blur.GetFrameCount() / 2);
        } catch (const zkt::LException&) {
            refused = true;
        }
    }
    EXPECT_TRUE(refused);
}

// The sums are 2 by 2 and the middle frame, of weight 100, is 6 by 4, so it has to be resampled;
// the outer two, of weight 8, match the sums.
TEST(TemporalBlurCentred, FramesOfAnotherSizeAreResampledToTheSums) {
    TestHost host;
    TemporalBlur blur(&host, 0.45f, 10.0f, 100.0f);
    blur.AllocateSums(ShortRect(2, 2));
    const EnginePixel p(zkt::EngineChannel(kFull), zkt::EngineChannel(Deep(120)),
                        zkt::EngineChannel(Deep(60)), zkt::EngineChannel(Deep(30)));
    // An equal box is used as it is: each pixel keeps its own colour.
    PixWorld same = Filled(2, 2, p);
    pixtest::Put(same, 0, 1,
                 EnginePixel(zkt::EngineChannel(kFull), 0, zkt::EngineChannel(Deep(255)), 0));
    const PixWorld big = Filled(6, 4, p);
    for (SInt32 k = 0; k < 3; ++k)
        ASSERT_FALSE(blur.AddFrame(k == 1 ? big : same, k));
    PixWorld out = Filled(2, 2, EnginePixel());
    ASSERT_FALSE(blur.Finish(out, out));
    EXPECT_EQ(kFull, out.LineStart(1)[1].alpha);
    // The resampler may round one 10-bit step apart.
    EXPECT_NEAR(kDeep ? Deep(120) & ~31 : 120, out.LineStart(1)[1].red, kDeep ? 32 : 0);
    // 8 and 8 parts green, 100 parts the resampled frame's.
    const int green = out.LineStart(0)[1].green;
    // On the 8-bit scale (8 * 255 + 100 * 60 + 8 * 255) / 116 is about 87, between the bounds of
    // 60 and 100. A pixel that took its neighbour's colour from the equal-sized frames would stay
    // at 60.
    EXPECT_GT(green, Deep(60));
    EXPECT_LT(green, Deep(100));
}

TEST(TemporalBlurCentred, TheUsersCancelEndsAddingAndFinishing) {
    TestHost host;
    TemporalBlur blur(&host, 0.45f, 10.0f, 100.0f);
    blur.AllocateSums(ShortRect(2, 130));
    const PixWorld frame = Filled(2, 130, EnginePixel());
    // The answers are used up in order, so the first AddFrame goes on and the second reports the
    // cancel by returning true.
    host.fProgressAnswers = {false, true};
    EXPECT_FALSE(blur.AddFrame(frame, 0));
    EXPECT_TRUE(blur.AddFrame(frame, 1));
    PixWorld out = Filled(2, 130, EnginePixel());
    // Forget the questions asked while adding, so that the count below covers Finish alone.
    host.fProgressCalls.clear();
    host.fProgressAnswers = {false, true};
    EXPECT_TRUE(blur.Finish(frame, out));
    // Rows 0 and 64 asked; 128 never reached.
    ASSERT_EQ(2u, host.fProgressCalls.size());
    EXPECT_EQ(std::make_pair(SInt32(64), SInt32(130)), host.fProgressCalls[1]);
}

struct SteppedCase {
    const char* name;
    float amount;
    float falloff;
    float spread;
    // 0 is the Gaussian shape and 1 the flat one.
    UInt8 shape;
    // 0 blurs to both sides, 1 over later frames and 2 over earlier ones; the current frame
    // belongs to each.
    UInt8 direction;
    SInt32 separation;
    SInt32 offset;
    bool lock;
    bool doubleRate;
    SInt32 current;
    Weights weights; // empty: inactive
    // Frame of index 0; not compared for an inactive case.
    SInt32 firstFrame;
};

TEST(TemporalBlurStepped, WindowsAndWeights) {
    // Amount 2 at falloff 20 reaches three frames to each side. The same seven weights return for
    // amount 4 at separation 2, because the reach then has the same number of steps.
    const Weights first = {25, 60, 88, 100, 88, 60, 25};
    // Clipping drops entries without rescaling the others: at frame 1 the window would span -2 to
    // 4, and cutting -2 and -1 leaves 88, 100, 88, 60, 25. A window wholly outside the sequence,
    // or left with just the current frame, is inactive: offset -5 at frame 0 covers -8 to -2, and
    // later frames at frame 99 leave 99 alone. Double rate counts separation and offset twice, so
    // offset 3 starts at 50 + 6 - 3 * 2 = 50.
    const SteppedCase cases[] = {
        {"gaussian 2/20", 2, 20, 0, 0, 0, 1, 0, false, false, 50, first, 47},
        {"spread 50", 2, 20, 50, 0, 0, 1, 0, false, false, 50, {79, 88, 60, 32, 60, 88, 79}, 47},
        {"gaussian 5/20",
         5,
         20,
         0,
         0,
         0,
         1,
         0,
         false,
         false,
         50,
         {37, 48, 60, 72, 83, 92, 98, 100, 98, 92, 83, 72, 60, 48, 37},
         43},
        {"gaussian 0.5", 0.5f, 20, 0, 0, 0, 1, 0, false, false, 50, {13, 100, 13}, 49},
        {"flat 2/50",
         2,
         50,
         0,
         1,
         0,
         1,
         0,
         false,
         false,
         50,
         {50, 100, 100, 100, 100, 100, 50},
         47},
        {"flat 1/0", 1, 0, 0, 1, 0, 1, 0, false, false, 50, {}, 0},
        {"later frames", 2, 20, 0, 0, 1, 1, 0, false, false, 50, {100, 88, 60, 25}, 50},
        {"earlier frames", 2, 20, 0, 0, 2, 1, 0, false, false, 50, {25, 60, 88, 100}, 47},
        {"frame 1", 2, 20, 0, 0, 0, 1, 0, false, false, 1, {88, 100, 88, 60, 25}, 0},
        {"frame 0 with offset -5", 2, 20, 0, 0, 0, 1, -5, false, false, 0, {}, 0},
        {"later frames at the last frame", 2, 20, 0, 0, 1, 1, 0, false, false, 99, {}, 0},
        {"no amount", 0, 20, 0, 0, 0, 1, 0, false, false, 50, {}, 0},
        {"locked half frame", 0.5f, 20, 0, 0, 0, 1, 0, true, false, 50, {}, 0},
        {"no reach beside an offset", 0, 20, 0, 0, 0, 1, 3, false, false, 50, {}, 0},
        {"separation 2", 4, 20, 0, 0, 0, 2, 0, false, false, 50, first, 44},
        {"double rate", 2, 20, 0, 0, 0, 1, 3, false, true, 50, first, 50},
    };
    TestHost host;
    for (const SteppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporalBlurSettings s;
        s.amount = c.amount;
        s.falloff = c.falloff;
        s.spread = c.spread;
        s.shape = c.shape;
        s.direction = c.direction;
        s.separation = c.separation;
        s.offset = c.offset;
        s.lockToWholeFrames = c.lock;
        TemporalBlur blur(&host, s, c.current, 100, c.doubleRate);
        EXPECT_EQ(!c.weights.empty(), blur.IsActive());
        if (c.weights.empty())
            continue;
        EXPECT_EQ(c.weights, blur.Weights());
        EXPECT_EQ(SInt32(c.weights.size()), blur.GetFrameCount());
        EXPECT_EQ(c.firstFrame, blur.FrameForIndex(0));
    }
}

TEST(TemporalBlurStepped, StepsAndFactors) {
    TestHost host;
    TemporalBlurSettings s;
    s.amount = 4;
    s.separation = 2;
    TemporalBlur blur(&host, s, 50, 100, false);
    for (SInt32 i = 0; i < 7; ++i)
        EXPECT_EQ(50 + (i - 3) * 2, blur.FrameForIndex(i));
    // The sum is 25 + 60 + 88 + 100 + 88 + 60 + 25. The factor is 2^21 / 446, truncated, in 16-bit
    // builds and 2^23 / 446 in 8-bit ones.
    EXPECT_EQ(446, blur.KernelSum());
    EXPECT_EQ(kDeep ? 4702u : 18808u, blur.Factor());
    // Double rate: separation 2, offset 6 around the current frame.
    s.separation = 1;
    s.amount = 2;
    s.offset = 3;
    TemporalBlur doubled(&host, s, 50, 100, true);
    EXPECT_EQ(56, doubled.FrameForIndex(3));
    EXPECT_EQ(58, doubled.FrameForIndex(4));
}

TEST(TemporalBlurBias, TablesByTypeAndAmount) {
    TestHost host;
    TemporalBlurSettings s;
    s.amount = 2;
    s.biasType = 1;
    TemporalBlur blur(&host, s, 50, 100, false);
    EXPECT_TRUE(blur.BiasOn());
    const int top = TemporalBlur::kBiasEntries - 1;
    // Amount 0: every entry the flat share of the weight.
    blur.BuildBiasTable(100);
    for (int i : {0, 1, top / 2, top})
        EXPECT_EQ(UInt32(25600 / top), blur.BiasTable()[i]) << i;
    blur.BuildBiasTable(2);
    // A weight of 2 gives 512 / top. Entries have a floor of 1, so a light frame keeps some weight
    // even where the division would truncate to nothing.
    EXPECT_EQ(kDeep ? 1u : 2u, blur.BiasTable()[top]);
    // Full channel bias: the level squared; reversed for a negative amount.
    blur.Settings().biasAmount = 100;
    blur.BuildBiasTable(100);
    EXPECT_EQ(1u, blur.BiasTable()[0]);
    // Expected entry for weight 100: the squared level times the weight is brought back to the
    // channel scale, then divided by top, with a floor of 1. In 8 bits level 127 gives 127 * 127 *
    // 100 / 255 = 6325 before the second division.
    auto channel = [top](UInt64 i) {
        const UInt64 s = kDeep ? (i * i * 100) >> 10 : i * i * 100 / 255;
        return std::max<UInt32>(1, UInt32(s / UInt64(top)));
    };
    EXPECT_EQ(channel(top), blur.BiasTable()[top]);
    EXPECT_EQ(channel(top / 2), blur.BiasTable()[top / 2]);
    // The table is built from the settings of the moment, so each change here is followed by a
    // rebuild.
    blur.Settings().biasAmount = -100;
    blur.BuildBiasTable(100);
    EXPECT_EQ(channel(top), blur.BiasTable()[0]);
    EXPECT_EQ(1u, blur.BiasTable()[top]);
    // Contrast: the distance from mid-grey, or its complement.
    blur.Settings().biasType = 2;
    blur.Settings().biasAmount = 50;
    blur.BuildBiasTable(10);
    const UInt64 mid = kDeep ? 512 : 127;
    // At amount 50 an entry is half contrast and half flat. For weight 10 the flat half is 1280;
    // in 8 bits entry 0 adds 127 * 20 / 2 = 1270, and at mid-grey the distance is zero, so the
    // flat half stands alone.
    const double flat = 0.5 * 10 * 256;
    EXPECT_EQ(UInt32((double(mid * 20) * 0.5 + flat) / top), blur.BiasTable()[0]);
    EXPECT_EQ(UInt32(flat / top), blur.BiasTable()[mid]);
    // Another type, bias on: a plain blend.
    s.biasType = 3;
    TemporalBlur other(&host, s, 50, 100, false);
    EXPECT_FALSE(other.BiasOn());
}

// Levels past full scale (a 16-bit value above 0x8000) take the last entry;
// a bias of amount 0 keeps the frames' relative weights.
TEST(TemporalBlurBias, AnyLevelFindsItsEntry) {
    TestHost host;
    TemporalBlurSettings s;
    s.amount = 2;
    s.biasType = 1;
    s.biasChannel = 2;
    TemporalBlur blur(&host, s, 50, 100, false);
    blur.AllocateSums(ShortRect(1, 1));
    const EnginePixel over(zkt::EngineChannel(kFull), zkt::EngineChannel(kDeep ? 0xFFFF : 255), 0,
                           0);
    const PixWorld frame = Filled(1, 1, over);
    for (SInt32 k = 0; k < blur.GetFrameCount(); ++k)
        ASSERT_FALSE(blur.AddFrame(frame, k));
    PixWorld out = Filled(1, 1, EnginePixel());
    ASSERT_FALSE(blur.Finish(out, out));
    // The frames are identical, so whichever entry they pick, the normalised alpha has to come
    // back full.
    EXPECT_EQ(kFull, out.LineStart(0)[0].alpha);
}

// Seven black frames blend to 0. On the 8-bit scale the reference's red is 10 away, inside the
// threshold of 20, and its green is 200 away, so one pixel covers both sides of the threshold.
TEST(TemporalBlurThreshold, NeverMovesAChannelPastTheReference) {
    TestHost host;
    TemporalBlurSettings s;
    s.amount = 2;
    s.threshold = 20;
    TemporalBlur blur(&host, s, 50, 100, false);
    blur.AllocateSums(ShortRect(1, 1));
    const PixWorld dark = Filled(1, 1, EnginePixel(zkt::EngineChannel(kFull), 0, 0, 0));
    for (SInt32 k = 0; k < blur.GetFrameCount(); ++k)
        ASSERT_FALSE(blur.AddFrame(dark, k));
    const int near = Deep(10), far = Deep(200);
    const PixWorld reference =
        Filled(1, 1,
               EnginePixel(zkt::EngineChannel(kFull), zkt::EngineChannel(near),
                           zkt::EngineChannel(far), 0));
    PixWorld out = Filled(1, 1, EnginePixel());
    ASSERT_FALSE(blur.Finish(reference, out));
    const EnginePixel p = out.LineStart(0)[0];
    // Within the threshold: the reference's value (8 bits), or toward it.
    if (kDeep) {
        EXPECT_GT(p.red, 0);
        EXPECT_LE(p.red, near);
    } else {
        EXPECT_EQ(near, p.red);
    }
    // Past the threshold the blend is still drawn toward the reference but stops short of it.
    EXPECT_GT(p.green, 0);
    EXPECT_LT(p.green, far);
}

} // namespace
