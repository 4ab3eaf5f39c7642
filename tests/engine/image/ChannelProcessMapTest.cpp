/*
 * Checks how images become maps of weights from 0 to 1024 and how those weights return to an
 * image's alpha. MakeChannelMap is compared with hand-worked weights and with ReferenceWeight,
 * then again with insets, masks, pairs of images and bands run through a host. Channels end at 255
 * or, with ZKT_IS_16BIT, at 0x8000, so expectations that depend on the depth exist for both
 * builds. Many maps start from a marker such as -1, -7 or 33, which shows the cells that a call
 * must leave alone. Maps are sized rows first, PixWorld columns first.
 */
#include "ChannelMapReference.h"
#include "MapGrids.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"
#include "image/SmoothedChannelGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace zkt;
using maptest::MapGrid;
using maptest::Values;

TEST(ChannelProcessMap, IsAWeightMapOfTheChannelType) {
    ChannelProcessMap m(3, 4, true, false);
    EXPECT_EQ(kProcessMapChannel, m.GetDataType());
    EXPECT_EQ(ShortRect(0, 0, 3, 4), m.Box());
    // With a last argument of false the rows start out unused; with true they are used over their
    // full width, so the end of a two-column row is 2.
    EXPECT_FALSE(m.IsLineUsed(0));
    ChannelProcessMap whole(2, 2, false, true);
    EXPECT_TRUE(whole.IsLineUsed(1));
    EXPECT_EQ(2, whole.GetLineEnd(1));
}

#if ZKT_IS_16BIT
TEST(ChannelProcessMap, SixteenBitConversionsShiftAndScaleBy32) {
    ChannelProcessMap m(1, 1, false, true);
    EXPECT_EQ(0, m.ChannelToMap(0));
    EXPECT_EQ(512, m.ChannelToMap(0x4000));
    EXPECT_EQ(1024, m.ChannelToMap(0x8000));
    // The X256 form takes a channel value with eight extra low bits, which have to be dropped
    // before the conversion.
    EXPECT_EQ(1024, m.ChannelX256ToMap(0x8000u << 8));
    EXPECT_EQ(3, m.ChannelX256ToMap(100u << 8)); // 100 >> 5
    for (int v = 0; v <= 1024; ++v)
        EXPECT_EQ(v * 32, m.MapToChannel(v));
    EXPECT_EQ(0x8000, m.MapToChannel(1024));
    // Out-of-range arguments stay inside the table.
    EXPECT_EQ(0x8000, m.MapToChannel(5000));
    EXPECT_EQ(0, m.MapToChannel(-3));
    // Full scale is 0x8000, so the larger values that 16 bits can hold must stop at 1024.
    EXPECT_EQ(1024, m.ChannelToMap(0xFFFF));
}
#else
TEST(ChannelProcessMap, TablesHoldTheNearestValues) {
    ChannelProcessMap m(1, 1, false, true);
    EXPECT_EQ(0, m.ChannelToMap(0));
    // 128 * 1024 / 255 = 514.008, so the middle channel value lands slightly above 512.
    EXPECT_EQ(514, m.ChannelToMap(128));
    EXPECT_EQ(1024, m.ChannelToMap(255));
    EXPECT_EQ(128, m.MapToChannel(512)); // 127.5 rounds away from zero
    EXPECT_EQ(255, m.MapToChannel(1024));
    // Adding 255 to i * 256 fills the low eight bits. The result must still be the entry of i, so
    // those bits are cut off and not rounded.
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_EQ(SInt32(std::floor(i * 1024.0 / 255.0 + 0.5)), m.ChannelToMap(i)) << i;
        EXPECT_EQ(m.ChannelToMap(i), m.ChannelX256ToMap(i * 256 + 255)) << i;
    }
    for (int v = 0; v <= 1024; ++v)
        EXPECT_EQ(SInt32(std::floor(v * 255.0 / 1024.0 + 0.5)), m.MapToChannel(v)) << v;
    // Out-of-range arguments stay inside the tables.
    EXPECT_EQ(255, m.MapToChannel(5000));
    EXPECT_EQ(0, m.MapToChannel(-3));
    // 300 lies past the last entry, 255, and must read as that entry.
    EXPECT_EQ(1024, m.ChannelToMap(300));
    EXPECT_EQ(1024, m.ChannelX256ToMap(300 * 256));
}
#endif

TEST(ChannelProcessMap, CopiesOwnTheirBlocksAndKeepTheTables) {
    ChannelProcessMap a(2, 2, false, true);
    a.SetMapValue(1, 1, 700);
    // The target starts with 5 rows and 1 column, where cell (1, 1) does not exist, so the
    // assignment has to bring over the size as well as the values.
    ChannelProcessMap b(5, 1, false, false);
    b = a;
    EXPECT_EQ(700, b.MapValue(1, 1));
    // Writing to one map and reading the other shows that they share no cells. The copy
    // constructor gets the same check below.
    b.SetMapValue(1, 1, 3);
    EXPECT_EQ(700, a.MapValue(1, 1));
    ChannelProcessMap c(b);
    c.SetMapValue(0, 0, 9);
    EXPECT_EQ(0, b.MapValue(0, 0));
    // The conversions must still work in a copy of a copy.
    EXPECT_EQ(a.MapToChannel(512), c.MapToChannel(512));
    EXPECT_EQ(a.ChannelToMap(77), c.ChannelToMap(77));
}

namespace {

using pixtest::Argb;
using pixtest::At;
using pixtest::FillWorld;
using pixtest::kFull;
using pixtest::Pixel;
using pixtest::Put;

// Weights of one pixel by channel, worked out by hand from the tables:
// nearest(c x 1024 / 255), or c >> 5 in the 16-bit build.
#if ZKT_IS_16BIT
const Argb kPixel{0x4000, 0x6000, 0x2000, 0x1000};
// Luminance is (77 * 0x6000 + 150 * 0x2000 + 29 * 0x1000) >> 8 = 12656, and 12656 >> 5 = 395.
// Saturation is 20480 / 28672 * 1024 = 731 after truncation.
const SInt32 kWeights[12] = {768, 256, 128, 512, 395, 731, 384, 128, 64, 197, 827, 512};
#else
const Argb kPixel{128, 200, 100, 50};
// Luminance is (77 * 200 + 150 * 100 + 29 * 50) >> 8 = 124, which maps to 498. Times alpha it is
// (124 * 128) >> 8 = 62, which maps to 249, and its inverse is 1024 - 249 = 775. Saturation is 150
// / 250 * 1024 = 614 after truncation.
const SInt32 kWeights[12] = {803, 402, 201, 514, 498, 614, 402, 201, 100, 249, 775, 510};
#endif

TEST(ChannelProcessMap, WeightsOfEveryChannel) {
    PixWorld w(1, 1);
    Put(w, 0, 0, Pixel(kPixel));
    for (int channel = 0; channel < 12; ++channel) {
        ChannelProcessMap m(1, 1, false, true);
        m.MakeChannelMap(w, ProcessMapChannel(channel));
        EXPECT_EQ(kWeights[channel], m.MapValue(0, 0)) << channel;
    }
    ChannelProcessMap m(1, 1, false, true);
    // 12 is one past the last channel, so the call must leave the map as it was.
    m.SetMapValue(0, 0, -3);
    m.MakeChannelMap(w, ProcessMapChannel(12));
    EXPECT_EQ(-3, m.MapValue(0, 0));

    // The second image is never filled and must read as fully transparent.
    PixWorld opaque(2, 2), clear(2, 2);
    FillWorld(opaque, Pixel({kFull, 0, 0, 0}));
    ChannelProcessMap full(2, 2, false, true), none(2, 2, false, true);
    full.MakeChannelMap(opaque, kMapChannelAlpha);
    none.MakeChannelMap(clear, kMapChannelAlpha);
    EXPECT_EQ(1024, full.MapValue(1, 1));
    EXPECT_EQ(0, none.MapValue(1, 0));
}

TEST(ChannelProcessMap, OnlyUsedRowsAndColumnsAreFilled) {
    PixWorld w(3, 2);
    FillWorld(w, Pixel({kFull, 0, 0, 0}));
    // The image is 3 wide and 2 high and the map has 2 rows and 3 columns, so the two match cell
    // for cell. Row 0 stays unused and row 1 is used from column 1 up to, but not including,
    // column 3.
    ChannelProcessMap m(2, 3, false, false);
    m.Set(-1);
    m.SetLineUsed(1, true);
    m.SetLineStart(1, 1);
    m.SetLineEnd(1, 3);
    m.MakeChannelMap(w, kMapChannelAlpha);
    EXPECT_EQ((MapGrid{{-1, -1, -1}, {-1, 1024, 1024}}), Values(m));
}

TEST(ChannelProcessMap, InsetPlacesTheImageAndComesBack) {
    constexpr int H = channelmath::kHalf;
    // The weight of half alpha: 0x4000 >> 5 in the 16-bit build, and in the other the table's
    // value for 128.
    constexpr SInt32 h = ZKT_IS_16BIT ? 512 : 514;
    PixWorld w(3, 2);
    const int alphas[2][3] = {{0, H, kFull}, {kFull, H, 0}};
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x)
            Put(w, y, x, Pixel({alphas[y][x], 1, 2, 3}));
    const ShortRect inset(1, 2, 1, 1); // top, left, bottom, right
    // The map is the image plus its margins: 1 + 2 + 1 rows and 2 + 3 + 1 columns. Pixel (y, x)
    // lands at cell (y + 1, x + 2).
    ChannelProcessMap m(4, 6, false, true);
    m.Set(-1);
    // The margins must be set to 0 and not skipped, so none of the -1 values may survive.
    m.MakeChannelMap(w, kMapChannelAlpha, inset);
    EXPECT_EQ(
        (MapGrid{
            {0, 0, 0, 0, 0, 0}, {0, 0, 0, h, 1024, 0}, {0, 0, 1024, h, 0, 0}, {0, 0, 0, 0, 0, 0}}),
        Values(m));

    PixWorld back(3, 2);
    FillWorld(back, Pixel({7, 4, 5, 6}));
    // The way back reads the same shifted cells and writes alpha alone: the 7s are replaced while
    // 4, 5 and 6 stay.
    m.SetAlphaWithInset(back, inset);
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x)
            EXPECT_EQ((Argb{alphas[y][x], 4, 5, 6}), At(back, y, x)) << y << " " << x;

    // A map too small for the inset takes what fits.
    ChannelProcessMap small(2, 2, false, true);
    // With one row and one column of margin, the only cell left for the image is (1, 1), which
    // takes pixel (0, 0). That pixel's alpha is 0, so the whole map reads 0.
    small.Set(-1);
    small.MakeChannelMap(w, kMapChannelAlpha, ShortRect(1, 1, 0, 0));
    EXPECT_EQ((MapGrid{{0, 0}, {0, 0}}), Values(small));
    small.SetAlphaWithInset(back, ShortRect(1, 1, 0, 0));
    // Pixel (0, 0) gets its alpha from cell (1, 1), while pixel (1, 0) would need row 2, which the
    // map does not have.
    EXPECT_EQ((Argb{0, 4, 5, 6}), At(back, 0, 0));
    EXPECT_EQ((Argb{kFull, 4, 5, 6}), At(back, 1, 0)); // no map place: untouched
}

TEST(ChannelProcessMap, SetAlphaHoldsWeightsToTheTable) {
    PixWorld w(3, 1);
    FillWorld(w, Pixel({9, 1, 2, 3}));
    ChannelProcessMap m(1, 2, false, true);
    // Weights outside 0..1024 are allowed in a map, so they must be limited on their way into
    // alpha: -5 becomes 0 and 2000 becomes full.
    m.SetMapValue(0, 0, -5);
    m.SetMapValue(0, 1, 2000);
    m.SetAlpha(w);
    EXPECT_EQ((Argb{0, 1, 2, 3}), At(w, 0, 0));
    EXPECT_EQ((Argb{kFull, 1, 2, 3}), At(w, 0, 1));
    EXPECT_EQ((Argb{9, 1, 2, 3}), At(w, 0, 2)); // beyond the map
    m.SetMapValue(0, 0, 512);
    // The rectangle starts above and left of the image and ends at column 1. The part outside must
    // be cut away, and column 0 takes the new weight.
    m.SetAlpha(w, ShortRect(-4, -4, 9, 1), nullptr);
    EXPECT_EQ(channelmath::kHalf, At(w, 0, 0)[0]);
    EXPECT_EQ(kFull, At(w, 0, 1)[0]);
    // An image without pixels must be accepted in both directions; the calls only have to return.
    PixWorld none;
    m.SetAlpha(none);
    m.MakeChannelMap(none, kMapChannelAlpha);
}

// The map value of a pixel by channel, worked out from the channel
// definitions: luminance weights 77, 150, 29; times alpha by >> 8 (>> 15)
// except at alpha 0 and full; saturation by the HSL formula times 1024.
int ReferenceWeight(const Argb& p, int channel) {
    using namespace cmapref;
    const int a = p[0], r = p[1], g = p[2], b = p[3];
    const int shift = ZKT_IS_16BIT ? 15 : 8;
    // Full alpha has to skip the shift: in the 8-bit build 255 * 255 >> 8 is 254, so an opaque
    // pixel would lose a level.
    const auto timesAlpha = [&](int v) { return a == kFull ? v : a == 0 ? 0 : (v * a) >> shift; };
    // The weights add up to 256, so a grey pixel keeps its exact value.
    const int luma = (77 * r + 150 * g + 29 * b) >> 8;
    switch (channel) {
    case 0:
        return ChannelToMap(r);
    case 1:
        return ChannelToMap(g);
    case 2:
        return ChannelToMap(b);
    case 3:
        return ChannelToMap(a);
    case 4:
        return ChannelToMap(luma);
    case 5: {
        const int high = std::max({r, g, b}), low = std::min({r, g, b});
        // Greys leave before the division: black would divide by a sum of 0, and white in the
        // 8-bit build by 510 - 510 = 0.
        if (high == low)
            return 0;
        const double middle = ZKT_IS_16BIT ? 16386.0 : 127.5;
        const double complement = ZKT_IS_16BIT ? 65536.0 : 510.0;
        const double sum = high + low;
        // The divisor depends on the lightness: 255, 255, 200 has the sum 455, above the middle,
        // so its saturation is 55 / (510 - 455) = 1.
        const double s = sum / 2 > middle ? (high - low) / (complement - sum) : (high - low) / sum;
        return int(s * 1024.0);
    }
    case 6:
        return ChannelToMap(timesAlpha(r));
    case 7:
        return ChannelToMap(timesAlpha(g));
    case 8:
        return ChannelToMap(timesAlpha(b));
    case 9:
        return ChannelToMap(timesAlpha(luma));
    case 10:
        return 1024 - ChannelToMap(timesAlpha(luma));
    default:
        return 1024 - ChannelToMap(a);
    }
}

// Pixels in 8-bit values: opaque, transparent and half-transparent, pure
// and light colours (saturation 1 on both sides of mid lightness), grey.
const Argb kCasePixels8[] = {{255, 255, 0, 0},     {0, 10, 200, 30},    {128, 200, 100, 50},
                             {255, 255, 255, 200}, {200, 90, 90, 90},   {77, 0, 255, 255},
                             {255, 1, 2, 3},       {254, 250, 20, 130}, {1, 255, 255, 255}};

std::vector<Argb> CasePixels() {
    std::vector<Argb> v;
    for (const Argb& p : kCasePixels8)
        v.push_back({cmapref::C(p[0]), cmapref::C(p[1]), cmapref::C(p[2]), cmapref::C(p[3])});
    return v;
}

// Puts pixel x of the list in column x of a one-row image, so that a map cell and its source pixel
// share an index.
PixWorld RowOf(const std::vector<Argb>& pixels) {
    PixWorld w(SInt32(pixels.size()), 1);
    for (size_t x = 0; x < pixels.size(); ++x)
        Put(w, 0, SInt32(x), Pixel(pixels[x]));
    return w;
}

TEST(ChannelProcessMap, EveryChannelOfEveryCasePixel) {
    const std::vector<Argb> pixels = CasePixels();
    const PixWorld w = RowOf(pixels);
    for (int channel = 0; channel < 12; ++channel) {
        ChannelProcessMap m(1, SInt32(pixels.size()), false, true);
        m.MakeChannelMap(w, ProcessMapChannel(channel));
        for (size_t x = 0; x < pixels.size(); ++x)
            EXPECT_EQ(ReferenceWeight(pixels[x], channel), m.MapValue(0, SInt32(x)))
                << "channel " << channel << " pixel " << x;
    }
    // Saturation 1 is the top of the map's scale, never beyond it.
    ChannelProcessMap s(1, SInt32(pixels.size()), false, true);
    // Column 0 is pure red and column 3 a light yellow, so each divisor of the saturation formula
    // has to reach exactly 1024. Column 4 is grey and gives 0.
    s.MakeChannelMap(w, kMapChannelSaturation);
    EXPECT_EQ(1024, s.MapValue(0, 0));
    EXPECT_EQ(1024, s.MapValue(0, 3));
    EXPECT_EQ(0, s.MapValue(0, 4));
}

TEST(ChannelProcessMap, MaskedMapsScaleByTheMask) {
    const std::vector<Argb> pixels = CasePixels();
    const PixWorld w = RowOf(pixels);
    const SInt32 n = SInt32(pixels.size());
    ProcessMap mask(2, n, kProcessMapChannel);
    // The mask runs through weights from 0 to 917 and wraps at column 8, where 1048 % 1025 = 23.
    for (SInt32 x = 0; x < n; ++x)
        mask.SetMapValue(0, x, (x * 131) % 1025);
    for (int channel = 0; channel < 12; ++channel) {
        ChannelProcessMap m(2, n, false, false);
        m.Set(-7);
        // Row 0 is used from column 1 on, so its first cell and the whole of row 1 must keep -7
        // even where the mask has a weight.
        m.SetLineUsed(0, true);
        m.SetLineStart(0, 1);
        m.SetLineEnd(0, n);
        m.MakeChannelMap(w, ProcessMapChannel(channel), &mask);
        for (SInt32 x = 0; x < n; ++x) {
            // Channels 10 and 11 write nothing when a mask is given. For the others the weight is
            // scaled by the mask in 1/1024 steps: in the 8-bit build the alpha of column 2 gives
            // (514 * 262) >> 10 = 131.
            const int expected =
                channel >= 10 || x == 0
                    ? -7
                    : (ReferenceWeight(pixels[x], channel) * ((x * 131) % 1025)) >> 10;
            EXPECT_EQ(expected, m.MapValue(0, x)) << channel << " " << x;
            EXPECT_EQ(-7, m.MapValue(1, x)); // not used
        }
    }
    ChannelProcessMap plain(1, n, false, true), unmasked(1, n, false, true);
    plain.MakeChannelMap(w, kMapChannelLuminance);
    // A null mask means no mask. The cast fixes the argument's type, since another call in these
    // tests passes a host pointer in the same place.
    unmasked.MakeChannelMap(w, kMapChannelLuminance, static_cast<const ProcessMap*>(nullptr));
    EXPECT_EQ(Values(plain), Values(unmasked));
}

TEST(ChannelProcessMap, TwoImageMapsCompareLuminanceTimesAlpha) {
    const std::vector<Argb> first = CasePixels();
    // The second image is the first one reversed, so column x is compared with pixel n - 1 - x and
    // the middle column with itself.
    std::vector<Argb> second(first.rbegin(), first.rend());
    const PixWorld a = RowOf(first), b = RowOf(second);
    const SInt32 n = SInt32(first.size());
    ChannelProcessMap difference(1, n, false, true), darker(1, n, false, true),
        lighter(1, n, false, true), self(1, n, false, true);
    difference.MakeChannelDifferenceMap(a, b, kMapChannelLuminanceTimesAlpha);
    darker.MakeChannelDarkerMap(a, b, kMapChannelLuminanceTimesAlpha);
    lighter.MakeChannelLighterMap(a, b, kMapChannelLuminanceTimesAlpha);
    self.MakeChannelDifferenceMap(a, a, kMapChannelLuminanceTimesAlpha);
    for (SInt32 x = 0; x < n; ++x) {
        const int p = ReferenceWeight(first[x], 9), q = ReferenceWeight(second[x], 9);
        // The difference is centred on 512: equal pixels give 512, a first image at 1024 against 0
        // gives 1024, and the reverse gives 0.
        EXPECT_EQ((p + 1024 - q) >> 1, difference.MapValue(0, x)) << x;
        EXPECT_EQ(std::min(p, q), darker.MapValue(0, x)) << x;
        EXPECT_EQ(std::max(p, q), lighter.MapValue(0, x)) << x;
        EXPECT_EQ(512, self.MapValue(0, x)) << x;
    }
    // Channel 9 only.
    for (int channel : {0, 3, 4, 10, 11}) {
        ChannelProcessMap m(1, n, false, true);
        m.Set(33);
        // The three calls run one after another on the same map, so a write by any of them would
        // replace the 33.
        m.MakeChannelDifferenceMap(a, b, ProcessMapChannel(channel));
        m.MakeChannelDarkerMap(a, b, ProcessMapChannel(channel));
        m.MakeChannelLighterMap(a, b, ProcessMapChannel(channel));
        EXPECT_EQ(33, m.MapValue(0, 2)) << channel;
    }
}

TEST(SmoothedChannelGate, ClosesBelowTheThresholdAndStretchesToTheTop) {
    SmoothedChannelGate gate(10, 50.0f);
    // Threshold 10 with 50 percent closes entries up to 5. The rest of the way to 10 is stretched
    // by 10 / (10 - 5) = 2, so entry 7 becomes (7 - 5) * 2 = 4 and the curve meets the identity at
    // 10.
    const int low[10] = {0, 0, 0, 0, 0, 0, 2, 4, 6, 8};
    for (SInt32 i = 0; i < 10; ++i)
        EXPECT_EQ(low[i], gate[i]) << i;
    for (SInt32 i = 10; i < SmoothedChannelGate::kEntries; ++i)
        ASSERT_EQ(i, gate[i]) << i;
    EXPECT_EQ(ZKT_IS_16BIT ? 4097 : 256, SmoothedChannelGate::kEntries);

    // The two extremes: 100 percent leaves the entries unchanged, while 0 percent has no slope and
    // cuts hard from 0 to 200 at the threshold.
    SmoothedChannelGate open(255, 100.0f), shut(200, 0.0f);
    for (SInt32 i = 0; i < 256; ++i) {
        EXPECT_EQ(i, open[i]) << i;
        EXPECT_EQ(i < 200 ? 0 : i, shut[i]) << i;
    }
}

} // namespace

// Runs the fill and the levels once without a host and then with one at 1 and 4 processors. The
// split into bands must not change any cell.
TEST(ChannelProcessMap, BandsOnTheQueueFillAndLevelTheRowByRowValues) {
    // Tall enough for every band to hold rows; each pixel its own values.
    const SInt32 rows = 301, columns = 37;
    PixWorld w(columns, rows);
    for (SInt32 y = 0; y < rows; ++y)
        for (SInt32 x = 0; x < columns; ++x)
            pixtest::Put(
                w, y, x,
                pixtest::Pixel({(y * 7 + x * 13) % (pixtest::kFull + 1),
                                (y * 3 + x) % (pixtest::kFull + 1), (x * 11) % (pixtest::kFull + 1),
                                (y * 5) % (pixtest::kFull + 1)}));
    // The rectangle starts and ends inside the map, so bands also meet rows and columns that the
    // levels must skip.
    const ShortRect rect(3, 2, 290, 30);
    for (ProcessMapChannel channel :
         {kMapChannelAlpha, kMapChannelRedTimesAlpha, kMapChannelInvertedLuminanceTimesAlpha}) {
        ChannelProcessMap serial(rows, columns, false, true);
        serial.MakeChannelMap(w, channel);
        // The filled values have to be saved now, because LevelsGamma changes the same map in
        // place.
        const MapGrid filled = Values(serial);
        serial.LevelsGamma(40.0f, 200.0f, 1.0f, rect);
        for (int cpus : {1, 4}) {
            ScopedProcessorCount pin(cpus);
            TestHost host;
            ChannelProcessMap banded(rows, columns, false, true);
            banded.MakeChannelMap(w, channel, &host);
            EXPECT_EQ(filled, Values(banded)) << channel << ", " << cpus << " processors";
            // This works on the banded fill just checked, so a mismatch here comes from the levels
            // and not from the fill.
            banded.LevelsGamma(40.0f, 200.0f, 1.0f, rect, &host);
            EXPECT_EQ(Values(serial), Values(banded)) << channel << ", " << cpus << " processors";
        }
    }
}
