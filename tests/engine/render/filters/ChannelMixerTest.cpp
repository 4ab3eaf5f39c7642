/*
 * Checks how a mixer puts source channels back into a filtered picture, and how it builds channel
 * rows and whole pixels from one choice per output channel. The copy tests fill source and
 * destination from the formulas SrcAt and DstAt, let CopySource change the destination in place,
 * and work out the expected channels from the same formulas again, so no copy of the old pixels is
 * kept. The buffer tests compare with Expected, a second computation of each choice. Values are
 * written as parts of F so that the same tests serve both channel depths.
 */
#include "RefusedAllocations.h"
#include "image/PixWorld.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/ChannelMixer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

using namespace zkt;

namespace {

using CV = EngineChannel;
using Argb = std::array<long, 4>;
constexpr long F = kEngineChannelMax;

EnginePixel Px(const Argb& c) {
    return EnginePixel(CV(c[0]), CV(c[1]), CV(c[2]), CV(c[3]));
}
Argb Ch(const EnginePixel& p) {
    return {p.alpha, p.red, p.green, p.blue};
}

constexpr SInt32 kW = 4, kH = 3;

// Differs from DstAt in every channel at each pixel, so a channel taken from the wrong side shows.
// At x 1, y 2 in 8 bits this gives 248, 100, 107, 42 against 128, 38, 242, 189.
Argb SrcAt(SInt32 x, SInt32 y) {
    return {F - 7 * x, (F / 5) * (x + 1) - y, (F / 3) + 11 * y, F / 7 + 3 * x * y};
}
// Stays in range on the larger 6 by 4 destination too: at y 3 blue is 4 (F / 4), which is 252 in 8
// bits and exactly F in 16.
Argb DstAt(SInt32 x, SInt32 y) {
    return {F / 2 + x, F / 9 + 5 * y, F - 13 * x, (F / 4) * (y + 1)};
}

void Fill(const PixWorld& w, Argb (*at)(SInt32, SInt32)) {
    for (SInt32 y = 0; y < w.Height(); ++y)
        for (SInt32 x = 0; x < w.Width(); ++x)
            w.LineStart(y)[x] = Px(at(x, y));
}

// Which of alpha, red, green, blue come from the source.
using Taken = std::array<bool, 4>;

// Walks kW by kH whatever the size of dst, so dst must be at least that large and have been filled
// by DstAt before the copy.
void ExpectTaken(const PixWorld& dst, const Taken& fromSource) {
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            const Argb s = SrcAt(x, y), d = DstAt(x, y), got = Ch(dst.LineStart(y)[x]);
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(fromSource[c] ? s[c] : d[c], got[c]) << x << "," << y << " c" << c;
        }
}

TEST(ChannelMixer, CopySourceByOutputChoicePutsBackTheUnchosenChannels) {
    // A set flag marks a channel the output leaves out, where the source's value returns: red
    // output keeps the destination's alpha and red and takes green and blue back. The cast number
    // 9 takes nothing back, like eOutputRGB.
    const struct {
        OutputChannelChoice choice;
        Taken fromSource; // alpha, red, green, blue
    } cases[] = {
        {eOutputRGB, {0, 0, 0, 0}},
        {eOutputRed, {0, 0, 1, 1}},
        {eOutputGreen, {0, 1, 0, 1}},
        {eOutputBlue, {0, 1, 1, 0}},
        {eOutputRedGreen, {0, 0, 0, 1}},
        {eOutputRedBlue, {0, 0, 1, 0}},
        {eOutputGreenBlue, {0, 1, 0, 0}},
        {eOutputAlpha, {0, 1, 1, 1}},
        {OutputChannelChoice(9), {0, 0, 0, 0}},
    };
    PixWorld src(kW, kH), mask(kW, kH);
    Fill(src, SrcAt);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.choice));
        // CopySource changes dst, so each case needs a freshly filled one, while the source and
        // the chooser serve all cases.
        PixWorld dst(kW, kH);
        Fill(dst, DstAt);
        ChannelMixer(src, dst, mask, c.choice).CopySource(chooser);
        ExpectTaken(dst, c.fromSource);
    }
}

TEST(ChannelMixer, DifferenceUnderAChooseAllChooserStaysEverywhere) {
    PixWorld src(kW, kH), dst(kW, kH), mask(kW, kH);
    Fill(src, SrcAt);
    Fill(dst, DstAt);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    ChannelMixer(src, dst, mask, eOutputDifference).CopySource(chooser);
    for (SInt32 y = 0; y < kH; ++y)
        for (SInt32 x = 0; x < kW; ++x) {
            const Argb s = SrcAt(x, y), d = DstAt(x, y);
            // Alpha stays the destination's and is not differenced. At x 0, y 0 in 8 bits red is
            // |28 - 51| = 23, green |255 - 85| = 170 and blue |63 - 36| = 27.
            const Argb want = {d[0], std::labs(d[1] - s[1]), std::labs(d[2] - s[2]),
                               std::labs(d[3] - s[3])};
            EXPECT_EQ(want, Ch(dst.LineStart(y)[x]));
        }
}

TEST(ChannelMixer, CopySourceByBlurChannelsPutsBackWhatWasNotBlurred) {
    // Indexed by the channels number of the loop: 1 puts back only alpha, 2 the three colours, and
    // the two ends, 0 and 9, nothing.
    const Taken cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1},
        {1, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 0},
    };
    PixWorld src(kW, kH), mask(kW, kH);
    Fill(src, SrcAt);
    for (int channels = 0; channels <= 9; ++channels) {
        SCOPED_TRACE(channels);
        PixWorld dst(kW, kH);
        Fill(dst, DstAt);
        // The eOutputRGB given to the constructor takes nothing back by itself, so whatever
        // returns here is due to the argument of CopySource.
        ChannelMixer(src, dst, mask, eOutputRGB).CopySource(BlurChannels(channels));
        ExpectTaken(dst, cases[channels]);
    }
}

TEST(ChannelMixer, ImagesOfDifferentSizesAreWalkedOverTheirCommonPart) {
    PixWorld src(kW, kH), dst(kW + 2, kH + 1), mask(kW, kH);
    Fill(src, SrcAt);
    Fill(dst, DstAt);
    PixelChooser chooser(0, PcParms(), src, nullptr, 100.0f, nullptr);
    ChannelMixer(src, dst, mask, eOutputAlpha).CopySource(chooser);
    for (SInt32 y = 0; y <= kH; ++y)
        for (SInt32 x = 0; x < kW + 2; ++x) {
            const Argb d = DstAt(x, y), got = Ch(dst.LineStart(y)[x]);
            if (x < kW && y < kH)
                EXPECT_EQ((Argb{d[0], SrcAt(x, y)[1], SrcAt(x, y)[2], SrcAt(x, y)[3]}), got);
            else
                EXPECT_EQ(d, got);
        }
    // An empty destination, then an empty source: both calls only have to return, as no pixel is
    // checked after them.
    PixWorld empty(0, 0);
    ChannelMixer(src, empty, mask, eOutputAlpha).CopySource(chooser);
    ChannelMixer(empty, dst, mask, eOutputDifference).CopySource(chooser);
}

// Each choice computed here from its definition at the build's scale.
long Expected(ChannelFrom from, const Argb& p) {
    // The weights add up to 256, so white gives exactly F and its inverted luma exactly 0.
    const long luma = (77 * p[1] + 150 * p[2] + 29 * p[3]) >> 8;
    // 8 bits: 2v below 128, else 2 (255 - v); 16 bits, with k = v >> 3:
    // 16k up to k = 2048, else 16 (4096 - k).
    auto fold = [](long v) {
        if (F == 255)
            return v < 128 ? 2 * v : 2 * (255 - v);
        const long k = v >> 3;
        return k <= 2048 ? 16 * k : 16 * (4096 - k);
    };
    switch (from) {
    case eFromLuma:
        return luma;
    case eFromRed:
        return p[1];
    case eFromGreen:
        return p[2];
    case eFromBlue:
        return p[3];
    case eFromAlpha:
        return p[0];
    case eFromFull:
        return F;
    case eFromZero:
        return 0;
    case eFromInvertedLuma:
        return F - luma;
    case eFromInvertedRed:
        return F - p[1];
    case eFromInvertedGreen:
        return F - p[2];
    case eFromInvertedBlue:
        return F - p[3];
    case eFromFoldedLuma:
        return fold(luma);
    case eFromFoldedRed:
        return fold(p[1]);
    case eFromFoldedGreen:
        return fold(p[2]);
    case eFromFoldedBlue:
        return fold(p[3]);
    default:
        // Stands for a number without a choice, for which the buffer has to stay as it was.
        return -1;
    }
}

TEST(ChannelMixer, ChannelBuffersFollowTheirChoices) {
    const std::vector<Argb> line = {
        {F, 0, 0, 0}, {F / 3, F, F, F}, {17, F / 2, F / 2 + 1, F / 4}, {F, F / 7, F - 1, 3}};
    // MakeChannelBuffer is given no count, so the worlds are made as wide as the line of pixels;
    // their own pixels are not filled.
    PixWorld src(SInt32(line.size()), 1), dst(SInt32(line.size()), 1);
    std::vector<EnginePixel> pixels;
    for (const Argb& p : line)
        pixels.push_back(Px(p));
    ChannelMixer mixer(src, dst, eFromRed, eFromGreen, eFromBlue, eFromAlpha, 0);
    ASSERT_TRUE(mixer.IsValid());
    EXPECT_FALSE(!mixer);
    // Expected has cases for fifteen choices, so at least one of these sixteen numbers reaches its
    // -1 and must leave the fives in out untouched.
    for (int from = 0; from <= 15; ++from) {
        SCOPED_TRACE(from);
        std::vector<EngineChannel> out(line.size(), CV(5));
        mixer.MakeChannelBuffer(out.data(), pixels.data(), ChannelFrom(from));
        for (size_t i = 0; i < line.size(); ++i) {
            const long want = Expected(ChannelFrom(from), line[i]);
            EXPECT_EQ(want < 0 ? 5 : want, long(out[i])) << i;
        }
    }
}

TEST(ChannelMixer, FoldRisesToHalfScaleAndFallsBack) {
#if ZKT_IS_16BIT
    // On whole eighths: 16 (v >> 3) up to 0x4007, then 16 (4096 - (v >> 3)).
    const long cases[][2] = {{0, 0},           {7, 0},           {8, 16},          {0x3FFF, 0x7FF0},
                             {0x4000, 0x8000}, {0x4007, 0x8000}, {0x4008, 0x7FF0}, {0x7FF8, 16},
                             {0x7FFF, 16},     {0x8000, 0}};
#else
    // The fold peaks at 254, not 255: 127 gives 2 * 127 and 128 gives 2 * (255 - 128). On the way
    // down 200 gives 2 * 55 = 110.
    const long cases[][2] = {{0, 0}, {1, 2}, {127, 254}, {128, 254}, {200, 110}, {255, 0}};
#endif
    for (const auto& c : cases)
        EXPECT_EQ(c[1], long(ChannelMixer::Fold(SInt32(c[0])))) << c[0];
}

TEST(ChannelMixer, ShiftChannelsBuildsEachOutputFromItsChoice) {
    PixWorld src(3, 1), dst(3, 1);
    const EnginePixel in[3] = {Px({F / 2, 10, 20, 30}), Px({F, F, F / 2, 0}), Px({0, 1, 2, 3})};
    EnginePixel out[3];
    ChannelMixer mixer(src, dst, eFromFull, eFromZero, eFromZero, eFromAlpha, 7);
    ASSERT_TRUE(mixer.IsValid());
    EXPECT_EQ(eFromAlpha, mixer.GetAlphaShiftMode());
    mixer.ShiftChannels(in, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((Argb{long(in[i].alpha), F, 0, 0}), Ch(out[i]));
    EXPECT_EQ(long(in[2].alpha), long(mixer.GetAlphaBuffer()[2]));

    // Red folded from the source's red: 128 goes to 254 and 255 to 0 in
    // the 8-bit build.
    ChannelMixer folded(src, dst, eFromFoldedRed, eFromInvertedGreen, eFromLuma, eFromFull, 0);
    const EnginePixel in2[3] = {Px({0, F, 0, 0}), Px({0, (F + 1) / 2, 0, 0}), Px({0, 0, F, F})};
    folded.ShiftChannels(in2, out);
    EXPECT_EQ(0, long(out[0].red));
    EXPECT_EQ(F == 255 ? 254 : F, long(out[1].red));
    // Green at full inverts to 0, and blue takes the luma of full green and blue, (150 + 29) F >>
    // 8, which is 178 in 8 bits.
    EXPECT_EQ((Argb{F, 0, 0, (179 * F) >> 8}), Ch(out[2]));
}

TEST(ChannelMixer, AMaskMixerHasNoBuffersAndIsNotValid) {
    PixWorld src(2, 2), dst(2, 2), mask(2, 2);
    ChannelMixer mixer(src, dst, mask, eOutputRed);
    EXPECT_FALSE(mixer.IsValid());
    EXPECT_EQ(nullptr, mixer.GetAlphaBuffer());
    // A shifter without buffers writes nothing.
    EnginePixel in[2] = {Px({1, 2, 3, 4}), Px({5, 6, 7, 8})},
                out[2] = {Px({9, 9, 9, 9}), Px({9, 9, 9, 9})};
    mixer.ShiftChannels(in, out);
    EXPECT_EQ((Argb{9, 9, 9, 9}), Ch(out[0]));

    // A shifter whose buffers are refused says so.
    SetNothrowNewRefused(true);
    ChannelMixer refused(src, dst, eFromRed, eFromGreen, eFromBlue, eFromAlpha, 0);
    // Lifted before the checks, so that the refusal covers the constructor alone.
    SetNothrowNewRefused(false);
    EXPECT_FALSE(refused.IsValid());
    refused.ShiftChannels(in, out);
    EXPECT_EQ((Argb{9, 9, 9, 9}), Ch(out[1]));
}

} // namespace
