/*
 * Checks how a channel map blends a source image into a destination, which receives the result. A
 * reference formula gives the expected value of one channel. A scene keeps reproducible pixels and
 * map values, loads them into new images and a map, and still holds the inputs for comparison
 * after the mix has overwritten the destination. The amount works against the map: at 0 a full map
 * keeps the destination, and at 1024 the source replaces it whatever the map holds. The last tests
 * cover single lines, rows outside the map, unequal sizes and empty images.
 */
#include "ChannelMapReference.h"
#include "PixelGrids.h"
#include "image/ChannelProcessMap.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace zkt;
using cmapref::C;
using pixtest::Argb;
using pixtest::At;
using pixtest::kFull;
using pixtest::Pixel;
using pixtest::Put;

namespace {

// The mix of one channel: w = (map value * (1024 - n)) >> 10, then
// source + (((destination - source) * w) >> 10), held to the channel range
// when n lies outside 0..1024. Map values are held to 0..1024 inside it.
int ReferenceMix(int s, int d, int v, int64_t n, int full) {
    // The range of n decides what is clamped. Inside it the map value is held, so w stays in
    // 0..1024 and the result lies between source and destination. Outside it the map value enters
    // as it is and only the result is held.
    const bool inRange = n >= 0 && n <= 1024;
    const int64_t m = inRange ? std::clamp(v, 0, 1024) : v;
    // Both shifts round down, also below zero. With n = 1025 and map 512, -512 >> 10 is -1, so
    // source 100 and destination 200 give 100 + (-100 >> 10) = 99.
    const int64_t w = (m * (1024 - n)) >> 10;
    const int64_t r = s + (((int64_t(d) - s) * w) >> 10);
    return int(inRange ? r : std::clamp<int64_t>(r, 0, full));
}

// Alpha goes through the same formula as the three colours.
Argb ReferencePixel(const Argb& s, const Argb& d, int v, int64_t n, int full = kFull) {
    Argb r;
    for (int c = 0; c < 4; ++c)
        r[c] = ReferenceMix(s[c], d[c], v, n, full);
    return r;
}

// Deterministic channel values 0..255 and map values, some outside
// 0..1024.
struct Lcg {
    // Starts as the seed and moves on with each draw, so adding or reordering draws changes the
    // values that follow.
    UInt32 state;
    int Next(int range) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken. The range must be above 0.
        return int((state >> 8) % UInt32(range));
    }
};

// Holds pixels and map row by row, the pixels in 8-bit form, so one scene can be loaded repeatedly
// and compared in either channel scale.
struct Scene {
    SInt32 width, height;
    std::vector<Argb> src8, dst8;
    std::vector<int> map;

    Scene(SInt32 w, SInt32 h, UInt32 seed, int mapLow, int mapHigh) : width(w), height(h) {
        Lcg g{seed};
        for (SInt32 i = 0; i < w * h; ++i) {
            Argb s, d;
            for (int c = 0; c < 4; ++c) {
                s[c] = g.Next(256);
                d[c] = g.Next(256);
            }
            // Ends of the channel range.
            if (i % 5 == 0)
                s = {255, 0, 255, 0};
            // Indices 0 and 35 are multiples of both 5 and 7, so there each channel spans the full
            // range, two falling and two rising. The random values are drawn first, so these
            // replacements do not shift the later ones.
            if (i % 7 == 0)
                d = {0, 255, 0, 255};
            src8.push_back(s);
            dst8.push_back(d);
            // The + 1 makes mapHigh itself a possible value.
            map.push_back(mapLow + g.Next(mapHigh - mapLow + 1));
        }
        // Sets an empty, a full and a half weight whatever was drawn. The remainders keep the
        // indices valid for a map of one or two values, but the scene needs at least one pixel.
        map[0] = 0;
        map[1 % map.size()] = 1024;
        map[2 % map.size()] = 512;
    }
    static Argb Scaled(const Argb& p) { return {C(p[0]), C(p[1]), C(p[2]), C(p[3])}; }
    // The images and the map must already be at least width by height, since nothing is resized
    // here.
    void Load(PixWorld& src, PixWorld& dst, ChannelProcessMap& m) const {
        for (SInt32 y = 0; y < height; ++y)
            for (SInt32 x = 0; x < width; ++x) {
                Put(src, y, x, Pixel(Scaled(src8[y * width + x])));
                Put(dst, y, x, Pixel(Scaled(dst8[y * width + x])));
                m.SetMapValue(y, x, map[y * width + x]);
            }
    }
};

// Every pixel against the reference in this build's scale; in the 16-bit
// build also, for amounts in range, within one step of the 8-bit result
// once carried back.
void ExpectMixed(const Scene& sc, const PixWorld& dst, int64_t n) {
    for (SInt32 y = 0; y < sc.height; ++y)
        for (SInt32 x = 0; x < sc.width; ++x) {
            const size_t i = size_t(y * sc.width + x);
            const Argb s = Scene::Scaled(sc.src8[i]), d = Scene::Scaled(sc.dst8[i]);
            const Argb got = At(dst, y, x);
            ASSERT_EQ(ReferencePixel(s, d, sc.map[i], n), got)
                << "n " << n << " at " << y << "," << x << " map " << sc.map[i];
#if ZKT_IS_16BIT
            if (n < 0 || n > 1024)
                continue; // extrapolation magnifies the depth step
            const Argb r8 = ReferencePixel(sc.src8[i], sc.dst8[i], sc.map[i], n, 255);
            for (int c = 0; c < 4; ++c)
                ASSERT_LE(std::abs(Channel16To8(UInt16(got[c])) - r8[c]), 1)
                    << "n " << n << " at " << y << "," << x << " channel " << c;
#endif
        }
}

TEST(ChannelProcessMapMix, MixPixMapsFollowsTheWeightsAtEveryAmount) {
    // 13 columns: four-pixel groups and a tail.
    const Scene sc(13, 3, 7, 0, 1024);
    for (SInt32 amount : {0, 1, 64, 128, 255, 256}) {
        // The mix writes into dst, so each amount needs newly loaded images.
        PixWorld src(sc.width, sc.height), dst(sc.width, sc.height);
        ChannelProcessMap m(sc.height, sc.width, false, true);
        sc.Load(src, dst, m);
        m.MixPixMaps(src, dst, amount);
        // MixPixMaps counts its amount up to 256, hence the factor 4: 255 becomes 1020 and leaves
        // a full map the weight (1024 * 4) >> 10 = 4.
        ExpectMixed(sc, dst, int64_t(amount) * 4);
    }
}

TEST(ChannelProcessMapMix, NormalizeExtrapolatesAndClampsOutsideTheRange) {
    const Scene sc(9, 2, 11, 0, 1024);
    // 1023 and 1025 lie either side of the amount with no weight: a full map weighs 1 and -1
    // there. At -1024 a full map weighs 2048, which gives 2d - s before the clamp.
    for (SInt32 n : {0, 1, 513, 1023, 1024, 1025, 2048, -1, -1024, -4000}) {
        PixWorld src(sc.width, sc.height), dst(sc.width, sc.height);
        ChannelProcessMap m(sc.height, sc.width, false, true);
        sc.Load(src, dst, m);
        m.MixPixMapsNormalize(src, dst, n);
        ExpectMixed(sc, dst, n);
    }
}

TEST(ChannelProcessMapMix, MapValuesOutsideTheScaleAreHeldToIt) {
    const Scene sc(11, 2, 3, -3000, 4000);
    // For 0 and 300 a map value of 4000 counts as 1024. For 2048 it enters as it is, with weight
    // -4000, and the channel clamp holds the result.
    for (SInt32 n : {0, 300, 2048}) {
        PixWorld src(sc.width, sc.height), dst(sc.width, sc.height);
        ChannelProcessMap m(sc.height, sc.width, false, true);
        sc.Load(src, dst, m);
        m.MixPixMapsNormalize(src, dst, n);
        ExpectMixed(sc, dst, n);
    }
}

TEST(ChannelProcessMapMix, PartsEdgeCases) {
    PixWorld src(3, 1), dst(3, 1);
    const Argb s{C(10), C(200), C(0), C(255)}, d{C(251), C(0), C(99), C(100)};
    for (SInt32 x = 0; x < 3; ++x) {
        Put(src, 0, x, Pixel(s));
        Put(dst, 0, x, Pixel(d));
    }
    ChannelProcessMap m(1, 3, false, true);
    m.SetMapValue(0, 0, 1024);
    m.SetMapValue(0, 1, 0);
    m.SetMapValue(0, 2, 512);
    // At amount 0 the map value is the weight itself, so the three columns keep the destination,
    // take the source and meet halfway.
    m.MixPixMaps(src, dst, 0);
    EXPECT_EQ(d, At(dst, 0, 0));
    EXPECT_EQ(s, At(dst, 0, 1));
    Argb half;
    for (int c = 0; c < 4; ++c) {
        const int diff = d[c] - s[c];
        // Integer division cuts towards zero, while the mix rounds down. With 8-bit channels, from
        // 255 to 100 the difference -155 must give -78 and so 177, where plain division would give
        // 178.
        half[c] = s[c] + (diff >= 0 ? diff / 2 : -((-diff + 1) / 2)); // floor
    }
    EXPECT_EQ(half, At(dst, 0, 2));
    // The roles are swapped: src is now written and must become a copy of dst, alpha included.
    m.MixPixMaps(dst, src, 256); // whatever the map holds
    for (SInt32 x = 0; x < 3; ++x)
        EXPECT_EQ(At(dst, 0, x), At(src, 0, x));

    // n = 2048 goes past the source: 2s - d, clamped.
    PixWorld a(1, 1), b(1, 1);
    Put(a, 0, 0, Pixel({C(150), C(10), C(128), C(0)}));
    Put(b, 0, 0, Pixel({C(200), C(60), C(128), C(255)}));
    ChannelProcessMap full(1, 1, false, true);
    full.Set(1024);
    full.MixPixMapsNormalize(a, b, 2048);
    // With 8-bit channels 150 and 200 give 100, 10 and 60 give -40, held to 0, equal values stay,
    // and 0 and 255 give -255, held to 0.
    EXPECT_EQ((Argb{2 * C(150) - C(200), 0, C(128), 0}), At(b, 0, 0));
}

TEST(ChannelProcessMapMix, LinesMixOneMapRow) {
    const Scene sc(6, 2, 5, 0, 1024);
    PixWorld src(sc.width, sc.height), dst(sc.width, sc.height);
    ChannelProcessMap m(sc.height, sc.width, false, true);
    sc.Load(src, dst, m);
    // Map row 1 over the image's row 0.
    m.MixLine(src.LineStart(0), dst.LineStart(0), 1);
    for (SInt32 x = 0; x < sc.width; ++x) {
        // The pixels come from image row 0 and the weights from map row 1, so the two need
        // separate indices. MixLine takes no amount and is compared at n = 0.
        const size_t i = size_t(x), r = size_t(sc.width + x);
        EXPECT_EQ(
            ReferencePixel(Scene::Scaled(sc.src8[i]), Scene::Scaled(sc.dst8[i]), sc.map[r], 0),
            At(dst, 0, x))
            << x;
    }
    // Taken before three calls that must write nothing: two with rows outside the map's 0..1 and
    // one without a source line.
    const Argb before = At(dst, 1, 0);
    m.MixLineNormalize(src.LineStart(1), dst.LineStart(1), 2, 0); // no such row
    m.MixLineNormalize(src.LineStart(1), dst.LineStart(1), -1, 0);
    m.MixLineNormalize(nullptr, dst.LineStart(1), 1, 0);
    EXPECT_EQ(before, At(dst, 1, 0));
    // At 1024 the weight is 0, so the line becomes a copy of the source; looking at column 5 shows
    // that the mix reaches the last pixel.
    m.MixLineNormalize(src.LineStart(1), dst.LineStart(1), 1, 1024);
    EXPECT_EQ(At(src, 1, 5), At(dst, 1, 5));
}

TEST(ChannelProcessMapMix, SizesAreHeldToTheSmallest) {
    // The common area is 4 columns by 2 rows, its width from the source and its height from the
    // destination. An empty map at amount 0 takes the source, so column 3 of the last row turns to
    // 10 and column 4 keeps 90.
    PixWorld src(4, 3), dst(5, 2);
    pixtest::FillWorld(src, Pixel({C(10), C(10), C(10), C(10)}));
    pixtest::FillWorld(dst, Pixel({C(90), C(90), C(90), C(90)}));
    ChannelProcessMap m(3, 5, false, true);
    m.Set(0);
    m.MixPixMaps(src, dst, 0);
    EXPECT_EQ((Argb{C(10), C(10), C(10), C(10)}), At(dst, 1, 3));
    EXPECT_EQ((Argb{C(90), C(90), C(90), C(90)}), At(dst, 1, 4));
    PixWorld none;
    // With a default-constructed image on either side the calls only have to return; no pixel is
    // checked afterwards.
    m.MixPixMaps(none, dst, 0);
    m.MixPixMaps(src, none, 0);
}

} // namespace
