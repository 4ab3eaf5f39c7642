// The eight-colour poster: corners, modes and mix levels, the soft tables
// and trilinear mixes, hard transparency, the blurs it hands on and the
// pre-blur.
#include "PixelGrids.h"
#include "TestHost.h"
#include "image/BlurAlpha.h"
#include "render/chooser/PixelChooser.h"
#include "render/filters/BlurSomePixels.h"
#include "render/stylize/EightColorPoster.h"

#include <gtest/gtest.h>

using namespace zkt;
using namespace pixtest;

namespace {

// Tests write pixels in 8 bits; the conversion to EnginePixel brings them to the channel depth of
// the build, so expected values must go through Channels or EnginePixel too before they are
// compared.
EnginePixel P8(int a, int r, int g, int b) {
    return EnginePixel(Pix32(UInt8(a), UInt8(r), UInt8(g), UInt8(b)));
}

// Each channel steps by its own amount from corner to corner, so a wrong corner shows up in red,
// green and blue alike. Corner 5 is red 150, green 100, blue 15. Thresholds, modes and mix levels
// stay at the block's defaults until a test changes them.
EightColorPosterDataBlock Corners() {
    EightColorPosterDataBlock s;
    for (int i = 0; i < 8; ++i)
        s.colors[i] = Pix32(255, UInt8(i * 30), UInt8(200 - i * 20), UInt8(10 + i));
    return s;
}

// One row of pixels through the poster; the background is (k).
std::vector<Argb> Poster(const EightColorPosterDataBlock& s, const std::vector<EnginePixel>& in,
                         EnginePixel k = P8(255, 1, 2, 3)) {
    // No pixel chooser is passed, so the result is the poster's own. The three worlds share one
    // size, and the background holds k everywhere, which lets a test recognise a background corner
    // by its value.
    TestHost host;
    const SInt32 n = SInt32(in.size());
    PixWorld src(n, 1), dst(n, 1), bg(n, 1);
    for (SInt32 x = 0; x < n; ++x)
        Put(src, 0, x, in[size_t(x)]);
    FillWorld(bg, k);
    EightColorPoster poster(&host, src, dst, bg, s, nullptr, 0);
    poster.Render();
    std::vector<Argb> out;
    for (SInt32 x = 0; x < n; ++x)
        out.push_back(At(dst, 0, x));
    return out;
}

// The alpha is expected in the engine's depth already and is stored as it is; only the colour is
// converted from 8 bits.
Argb WithAlpha(const Pix32& c, int alpha) {
    Argb a = Channels(EnginePixel(c));
    a[0] = alpha;
    return a;
}

// A corner's number is built from bits: 1 for red above its threshold, 2 for green, 4 for blue.
// With the default thresholds 127 is still below and 128 is above, so (128, 127, 200) gives 1 + 4
// = 5. The output alpha must be the source's, not the 255 stored with the corner colour.
TEST(EightColorPoster, HardThresholdsPickTheCorner) {
    const EightColorPosterDataBlock s = Corners();
    struct Case {
        EnginePixel p;
        int corner;
    } cases[] = {
        {P8(255, 128, 127, 200), 5}, {P8(200, 127, 127, 127), 0}, // equal counts as below
        {P8(9, 255, 255, 255), 7},   {P8(255, 0, 128, 0), 2},
        {P8(0, 128, 128, 0), 3},     {P8(255, 0, 128, 255), 6},
    };
    for (const Case& c : cases) {
        const auto out = Poster(s, {c.p});
        EXPECT_EQ(WithAlpha(s.colors[c.corner], c.p.alpha), out[0]) << c.corner;
    }
}

// The mix level is the source's share out of 256. At 0 the mode's own result stands: corner colour
// for mode 0, source colour with alpha 0 for mode 1, background with its alpha for mode 2. At 256
// the source comes through unchanged.
TEST(EightColorPoster, ModesAndMixLevelsWithoutSoften) {
    const EnginePixel src = P8(255, 200, 40, 220); // corner 5
    const EnginePixel k = P8(128, 7, 8, 9);
    // For mode 1 at mix 128 only the alpha moves. In 8 bits it is 255 - 256 / 2 = 127, not 128,
    // because half of the odd difference is rounded against the source.
    struct Case {
        UInt8 mode;
        long mix;
        bool otherModes;
        Argb want;
    } cases[] = {
        {0, 256, false, Channels(src)},
        {0, 256, true, Channels(src)},
        {0, 300, false, Channels(src)}, // levels beyond 256 are taken as 256
        {1, 0, false, {0, src.red, src.green, src.blue}},
        {1, 128, false, {kFull - (kFull + 1) / 2, src.red, src.green, src.blue}},
        {2, 0, false, Channels(k)},
        {2, 256, false, Channels(src)},
    };
    for (const Case& c : cases) {
        EightColorPosterDataBlock s = Corners();
        s.modes[5] = c.mode;
        s.mixLevels[5] = c.mix;
        // A mode on a corner this pixel does not touch must not alter its result, although the
        // block as a whole now has a mode other than 0.
        if (c.otherModes)
            s.modes[0] = 1;
        EXPECT_EQ(c.want, Poster(s, {src}, k)[0]) << int(c.mode) << " " << c.mix;
    }
    // Half the source through a colour corner, alpha from the source.
    EightColorPosterDataBlock s = Corners();
    s.mixLevels[5] = 128;
    const Argb colour = Channels(EnginePixel(s.colors[5]));
    const Argb out = Poster(s, {src})[0];
    EXPECT_EQ(src.alpha, out[0]);
    for (int c = 1; c < 4; ++c) {
        const int from = Channels(src)[c];
        // The shift rounds a negative difference down, away from the source. In 8 bits blue goes
        // from 220 toward 15: -205 * 128 >> 8 is -103, giving 117, where a division truncating
        // toward 0 would give 118.
        EXPECT_EQ(from + (((colour[c] - from) * 128) >> 8), out[c]) << c;
    }
}

// A table entry is the distance from the lower limit times 256 over the full span of twice the
// softening, rounded down. For threshold 100 and softening 10, entry 91 is 1 * 256 / 20 = 12. At
// 250 the upper limit is cut to 255 but the span stays 20, so entry 254 is 179 and entry 255 jumps
// to 256.
TEST(EightColorPoster, SoftTables) {
    TestHost host;
    PixWorld img(1, 1);
    struct Case {
        long threshold, soften;
        std::vector<std::pair<int, long>> entries;
    } cases[] = {
        {100, 10, {{0, 0}, {90, 0}, {91, 12}, {100, 128}, {109, 243}, {110, 256}, {255, 256}}},
        // The lower limit is cut to 0, the span stays 60.
        {20, 30, {{0, 0}, {30, 128}, {49, 209}, {50, 256}}},
        {250, 10, {{240, 0}, {250, 128}, {254, 179}, {255, 256}}},
    };
    for (const Case& c : cases) {
        EightColorPosterDataBlock s = Corners();
        s.greenThreshold = c.threshold;
        s.soften = c.soften;
        // Nothing is rendered here, so one pixel can stand in as source, destination and
        // background. Index 1 in the calls below selects green, the threshold set above.
        EightColorPoster poster(&host, img, img, img, s, nullptr, 0);
        EXPECT_EQ(std::max(c.threshold - c.soften, 0L), poster.LowerSoftLimit(1));
        EXPECT_EQ(std::min(c.threshold + c.soften, 255L), poster.UpperSoftLimit(1));
        for (const auto& e : c.entries)
            EXPECT_EQ(e.second, poster.SoftenTable(1)[e.first]) << c.threshold << " " << e.first;
    }
}

// A corner's weight is the product of three factors: the fraction where its bit is set, 256 minus
// the fraction where it is clear. Blue at 256 therefore empties corners 0 to 3, and corner 5 gets
// 64 * 128 * 256. The eight weights add up to 256 * 256 * 256.
TEST(EightColorPoster, TrilinearWeights) {
    unsigned long w[8];
    EightColorPoster::GetMixValues(w, 64, 128, 256);
    const unsigned long want[8] = {
        0, 0, 0, 0, 192 * 128 * 256, 64 * 128 * 256, 192 * 128 * 256, 64 * 128 * 256};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(want[i], w[i]) << i;
}

// The colour mix of the shifted trilinear weights of the four lower corners.
int MixOf(const EightColorPosterDataBlock& s, const long (&frac)[3], int channel) {
    unsigned long w[8];
    EightColorPoster::GetMixValues(w, frac[0], frac[1], frac[2]);
    UInt64 sum = 0, total = 0;
    for (int i = 0; i < 8; ++i) {
        // The weights lose their low 8 bits before use, and the total is summed from the same
        // shortened weights. Dividing once at the end rounds down once; rounding each corner's
        // part separately could give a smaller result.
        sum += UInt64(w[i] >> 8) * UInt64(Channels(EnginePixel(s.colors[i]))[channel]);
        total += w[i] >> 8;
    }
    return int(sum / total);
}

TEST(EightColorPoster, SoftThresholdsMixNeighbouringCorners) {
    EightColorPosterDataBlock s = Corners();
    s.redThreshold = s.greenThreshold = s.blueThreshold = 100;
    s.soften = 10;
    // Table values: 100 -> 128, 105 -> 192, 0 -> 0.
    struct Case {
        EnginePixel p;
        long frac[3];
    } cases[] = {
        {P8(200, 100, 0, 0), {128, 0, 0}},
        {P8(255, 100, 100, 0), {128, 128, 0}},
        {P8(255, 105, 100, 100), {192, 128, 128}},
    };
    // The corners mix in colour only, and the alpha stays the source's. Red 105 lies 15 above the
    // lower limit of 90, so its fraction is 15 * 256 / 20 = 192.
    for (const Case& c : cases) {
        const Argb out = Poster(s, {c.p})[0];
        EXPECT_EQ(c.p.alpha, out[0]);
        for (int ch = 1; ch < 4; ++ch)
            EXPECT_EQ(MixOf(s, c.frac, ch), out[ch]) << ch;
    }
#if !ZKT_IS_16BIT
    // Half of corner 0 and half of corner 1: red (0 + 30) / 2.
    EXPECT_EQ(15, Poster(s, {P8(200, 100, 0, 0)})[0][1]);
#endif
    // On a corner the colour is the corner's.
    const EnginePixel onCorner = P8(77, 200, 110, 90);
    EXPECT_EQ(WithAlpha(s.colors[3], onCorner.alpha), Poster(s, {onCorner})[0]);
}

TEST(EightColorPoster, SoftCornersWithModes) {
    // Some mode is not 0: a pixel on a corner takes the corner by its mode,
    // moved toward the source by the corner's weight, and then once more.
    EightColorPosterDataBlock s = Corners();
    s.soften = 10;
    s.redThreshold = s.greenThreshold = s.blueThreshold = 100;
    s.modes[7] = 1;
    s.mixLevels[0] = 128;
    const EnginePixel src = P8(255, 20, 30, 40); // corner 0
    const Argb colour = Channels(EnginePixel(s.colors[0]));
    const Argb out = Poster(s, {src})[0];
    EXPECT_EQ(src.alpha, out[0]);
    for (int c = 1; c < 4; ++c) {
        const int from = Channels(src)[c];
        const int once = from + (((colour[c] - from) * 128) >> 8);
        // The mix level is applied twice, so a level of 128 leaves only a quarter of the way to
        // the corner colour. In 8 bits green goes from 30 toward 200: first to 115, then back to
        // 30 + (85 * 128 >> 8) = 72.
        EXPECT_EQ(from + (((once - from) * 128) >> 8), out[c]) << c;
    }
    // A transparent corner at mix 0 and a background corner.
    s.mixLevels[0] = 0;
    s.modes[0] = 2;
    const EnginePixel k = P8(90, 1, 2, 3);
    // The pixel is still on corner 0, now in mode 2 at mix 0: the background replaces it entirely,
    // its alpha of 90 included.
    EXPECT_EQ(Channels(k), Poster(s, {src}, k)[0]);
    EXPECT_EQ((Argb{0, kFull, kFull, kFull}), Poster(s, {P8(255, 255, 255, 255)})[0]);
}

TEST(EightColorPoster, HardTransparencyFollowsTheDominantCorner) {
    EightColorPosterDataBlock s = Corners();
    s.redThreshold = s.greenThreshold = s.blueThreshold = 100;
    s.soften = 10;
    s.modes[1] = 1;
    // Red 105 weighs 192 above: corner 1 (3/4) dominates corner 0 (1/4).
    const EnginePixel src = P8(255, 105, 0, 0);
    s.hardTransparency = true;
    EXPECT_EQ((Argb{0, src.red, src.green, src.blue}), Poster(s, {src})[0]);

    // Blended instead: a quarter of corner 0's colour over the transparent
    // source, alpha included.
    s.hardTransparency = false;
    const Argb out = Poster(s, {src})[0];
    const Argb c0 = Channels(EnginePixel(s.colors[0]));
    // These are the trilinear weights after the shift by 8. Green and blue are at fraction 0, so
    // each adds a factor of 256, and one of the two is shifted away.
    const UInt64 w0 = 64 * 256, w1 = 192 * 256, total = w0 + w1;
    // The transparent corner adds nothing to the alpha, so in 8 bits 255 at a quarter gives 63.
    // The colour of that corner is the source's: red is 0 at a quarter plus 105 at three quarters,
    // 78 after rounding down.
    EXPECT_EQ(int(UInt64(src.alpha) * w0 / total), out[0]);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(int((UInt64(c0[c]) * w0 + UInt64(Channels(src)[c]) * w1) / total), out[c]) << c;

    // With hard transparency a background corner beside a colour one mixes.
    s.hardTransparency = true;
    s.modes[1] = 2;
    const EnginePixel k = P8(255, 100, 100, 100);
    const Argb mixed = Poster(s, {src}, k)[0];
    for (int c = 0; c < 4; ++c) {
        // A colour corner brings the source's alpha into the mix, while the background corner
        // brings its own. In 8 bits green becomes 200 / 4 + 100 * 3 / 4 = 125.
        const int colour = c == 0 ? src.alpha : c0[c];
        EXPECT_EQ(int((UInt64(colour) * w0 + UInt64(Channels(k)[c]) * w1) / total), mixed[c]);
    }
}

TEST(EightColorPoster, BlursGetTheirAmounts) {
    // A hard edge through the red threshold: the pre-blur moves it.
    TestHost host;
    const SInt32 w = 16, h = 6;
    PixWorld src(w, h), dst(w, h), bg(w, h), blurred(w, h), want(w, h);
    // The threshold of 100 is nearer to 90 than to 140. Once blurred, red passes 100 before the
    // middle of the ramp at 115, which shifts the edge to the left. A threshold at the middle
    // would hide the pre-blur.
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            Put(src, y, x, x < 8 ? P8(255, 90, 0, 0) : P8(255, 140, 0, 0));
    EightColorPosterDataBlock s = Corners();
    s.redThreshold = 100;
    s.preBlur = 2.5f;
    EightColorPoster(&host, src, dst, bg, s, nullptr, 0).Render();
    // The reference blurs first and then renders the poster with no pre-blur. The setting of 2.5
    // pixels corresponds to 2.5 * 128 = 320 here.
    BlurSomePixels(&host, src, blurred, src, 320, 320, PcParms(), 0.0f, 0, eBlurRGB, eAlphaWeighted,
                   false, false);
    s.preBlur = 0;
    EightColorPoster(&host, blurred, want, bg, s, nullptr, 0).Render();
    EXPECT_EQ(ChannelGrid(want, 1), ChannelGrid(dst, 1));
    EXPECT_NE(At(dst, 0, 0), At(dst, 0, 15)); // a sorted edge remains
    // Without this comparison the test would also pass if both blurs left the edge where it was.
    PixWorld plain(w, h);
    EightColorPoster(&host, src, plain, bg, s, nullptr, 0).Render();
    EXPECT_NE(ChannelGrid(plain, 1), ChannelGrid(dst, 1));

    // The alpha blur of 1 pixel is BlurAlpha's 128.
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            Put(src, y, x, P8(x < 8 ? 255 : 0, 200, 0, 0));
    s.alphaBlur = 1.0f;
    EightColorPoster(&host, src, dst, bg, s, nullptr, 0).Render();
    s.alphaBlur = 0;
    // The reference blurs the alpha of the finished poster, in place. Red is 200 in every column,
    // so the colour corner is the same throughout and only the alpha has an edge.
    EightColorPoster(&host, src, want, bg, s, nullptr, 0).Render();
    BlurAlpha(want, 128, 128, 0, false, &host);
    EXPECT_EQ(ChannelGrid(want, 0), ChannelGrid(dst, 0));
    // Column 7 is the last opaque one, so a working blur must pull it below full. Scaling to 255
    // keeps the check independent of the channel depth.
    EXPECT_NE(255, At(dst, 0, 7)[0] * 255 / kFull);
}

TEST(EightColorPoster, OnlyTheFirstChooserGetsTheMix) {
    TestHost host;
    PixWorld src(5, 3), dst(5, 3), want(5, 3), bg(5, 3);
    // Red passes the default threshold between columns 2 and 3 and green between rows 1 and 2,
    // while blue stays below. Corners 0 to 3 all occur, so the mix is checked against several
    // colours.
    for (SInt32 x = 0; x < 5; ++x)
        for (SInt32 y = 0; y < 3; ++y)
            Put(src, y, x, P8(255, 60 * x, 200 - 50 * y, 90));
    EightColorPosterDataBlock s = Corners();
    s.pixelChooserMix = 128;
    PixelChooser first(0, PcParms(), src, nullptr, 100.0f, nullptr);
    PixelChooser second(0, PcParms(), src, nullptr, 100.0f, nullptr);
    PixelChooser* choosers[3] = {&first, &second, &second};
    EightColorPoster poster(&host, src, dst, bg, s, choosers, 3);
    // Three choosers are handed in, and the poster reports two.
    EXPECT_EQ(2, poster.GetChooserCount());
    poster.Render();
    EightColorPoster(&host, src, want, bg, Corners(), nullptr, 0).Render();
    first.MixPixMaps(src, want, 128.0f);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(ChannelGrid(want, c), ChannelGrid(dst, c)) << c;
    // Applying the second chooser's mix on top of the reference must change it. The equality above
    // therefore shows that the poster did not run this second mix itself.
    second.MixPixMaps(src, want, 128.0f);
    EXPECT_NE(ChannelGrid(want, 1), ChannelGrid(dst, 1));
}

} // namespace
