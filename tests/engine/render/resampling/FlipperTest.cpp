/*
 * Draws small random images through Flipper and compares each pixel with a reference worked out
 * from the source in plain integers. Modes 0 to 2 move whole pixels, 3 to 6 keep one half and
 * reflect it across an axis, optionally with a blended band, and 7 draws nothing. The Render
 * helper builds a Flipper from mode, blend width and axis offset and runs it once. Tests of
 * refusal and copying build the object themselves. Where leaving pixels alone matters, the
 * destination is first filled with kMarker.
 */
#include "render/resampling/Flipper.h"

#include "AreaMeans.h"
#include "PixelGrids.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <array>

using namespace zkt;

namespace {

using pixtest::Argb;
using pixtest::At;
using pixtest::Channels;

const EnginePixel kMarker(1, 2, 3, 4);
#if ZKT_IS_16BIT
// Blend weights carry this many fraction bits, so half is 16384 here and 128 in the other build.
constexpr int kBlendShift = 15;
#else
constexpr int kBlendShift = 8;
#endif

// a + floor((b - a) w / 2^shift) per channel, in plain integers.
Argb Mix(const Argb& a, const Argb& b, int w, int shift) {
    Argb out;
    for (int c = 0; c < 4; ++c) {
        const long long d = (long long)(b[c] - a[c]) * w;
        // Shifts the negated value rounded up, which floors negative products without shifting a
        // negative number. For a = 10, b = 7, w = 128 and shift 8, d = -384 gives -(639 >> 8) =
        // -2, so the result is 8.
        const long long q = d >= 0 ? d / (1LL << shift) : -((-d + (1LL << shift) - 1) >> shift);
        out[c] = int(a[c] + q);
    }
    return out;
}

Argb Zero() {
    return {0, 0, 0, 0};
}

void Render(TestHost& host, const PixWorld& src, const PixWorld& dst, UInt8 mode, float width,
            float offset) {
    FlipperDataBlock data;
    data.mode = mode;
    data.blendWidth = width;
    data.axisOffset = offset;
    Flipper f(&host, src, dst, data);
    // A failed assertion leaves only this helper, so the drawing is skipped while the calling test
    // goes on.
    ASSERT_TRUE(f.IsValid());
    f.Render();
}

TEST(Flipper, FlipModesMoveEveryPixelAndOthersDrawNothing) {
    TestHost host;
    PixWorld src(5, 3), dst(5, 3);
    areatest::RandomImage(src, 7);
    struct Case {
        UInt8 mode;
        bool mirrorX, mirrorY;
    };
    for (Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}}) {
        pixtest::FillWorld(dst, kMarker);
        Render(host, src, dst, c.mode, 0, 0);
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 5; ++x)
                EXPECT_EQ(At(src, c.mirrorY ? 2 - y : y, c.mirrorX ? 4 - x : x), At(dst, y, x))
                    << int(c.mode) << " " << x << "," << y;
    }
    pixtest::FillWorld(dst, kMarker);
    // The helper's check holds here too: an unknown mode still makes a valid object, whose Render
    // leaves the destination alone.
    Render(host, src, dst, 7, 2, 0);
    EXPECT_EQ(Channels(kMarker), At(dst, 1, 2));
    // A destination of another size is refused.
    PixWorld small(4, 3);
    pixtest::FillWorld(small, kMarker);
    FlipperDataBlock data;
    // Built directly because the helper insists on a valid object. Render may still be called on a
    // refused one and must not write.
    Flipper f(&host, src, small, data);
    EXPECT_FALSE(f.IsValid());
    f.Render();
    EXPECT_EQ(Channels(kMarker), At(small, 0, 0));
}

TEST(Flipper, MirrorWithoutBlendReflectsTheKeptHalf) {
    TestHost host;
    PixWorld src(6, 4), dst(6, 4);
    areatest::RandomImage(src, 3);
    for (UInt8 mode : {UInt8(3), UInt8(4), UInt8(5), UInt8(6)}) {
        Render(host, src, dst, mode, 0, 0);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 6; ++x) {
                // Modes 3, 4, 5 and 6 keep the left, right, top and bottom half. On width 6 the
                // axis lies between columns 2 and 3, so in mode 3 column 3 shows column 2 and
                // column 5 shows column 0.
                SInt32 sx = x, sy = y;
                if (mode == 3 && x >= 3)
                    sx = 5 - x;
                if (mode == 4 && x < 3)
                    sx = 5 - x;
                if (mode == 5 && y >= 2)
                    sy = 3 - y;
                if (mode == 6 && y < 2)
                    sy = 3 - y;
                EXPECT_EQ(At(src, sy, sx), At(dst, y, x)) << int(mode) << " " << x << "," << y;
            }
    }
}

TEST(Flipper, OddWidthWithOnePixelBlendRepeatsTheAxisNeighbour) {
    for (RenderQuality q : {RenderQuality(1), RenderQuality(2)}) {
        TestHost host;
        host.fQuality = q;
        PixWorld src(5, 2), dst(5, 2);
        areatest::RandomImage(src, 11);
        Render(host, src, dst, 3, 1, 0);
        for (SInt32 y = 0; y < 2; ++y) {
            // The axis runs through the middle of column 2, and that column is expected to take
            // its neighbour's pixel, column 1, instead of its own.
            const std::array<SInt32, 5> from = {0, 1, 1, 1, 0};
            for (SInt32 x = 0; x < 5; ++x)
                EXPECT_EQ(At(src, y, from[size_t(x)]), At(dst, y, x)) << x;
        }
    }
}

// W = 2.5 on an even width at the centre: n = 3, the band starts at pixel
// 2 and its weights are trunc((i + 0.5) * scale / 5).
TEST(Flipper, FractionalBlendWidthCrossFadesTowardTheAxis) {
    TestHost host;
    PixWorld src(10, 1), dst(10, 1);
    areatest::RandomImage(src, 5);
    Render(host, src, dst, 3, 2.5f, 0);
    const int scale = 1 << kBlendShift;
    // With scale 256 these are 25, 76 and 128. The last is exactly half, so columns 4 and 5 meet
    // at the same value and no seam shows at the axis.
    const std::array<int, 3> weights = {int(0.5 * scale / 5), int(1.5 * scale / 5), scale / 2};
    EXPECT_EQ(ZKT_IS_16BIT ? 3276 : 25, weights[0]);
    for (SInt32 x = 0; x < 10; ++x) {
        // Both halves use the same left column, so the expected row is symmetric: x = 7 gives left
        // = 2 and mixes column 2 with column 7 at the first weight.
        const SInt32 left = x < 5 ? x : 9 - x;
        Argb expect = At(src, 0, left);
        if (left >= 2)
            expect =
                Mix(At(src, 0, left), At(src, 0, 9 - left), weights[size_t(left - 2)], kBlendShift);
        EXPECT_EQ(expect, At(dst, 0, x)) << x;
    }
}

// Axis 2.8 on width 6 (offset 0.1): at high quality the reflected side is
// sampled between pixels with phase 2 * trunc(0.8 * 256) mod 256 = 152; in
// draft it comes from whole pixels.
TEST(Flipper, SubPixelAxisSamplesBetweenPixelsExceptInDraft) {
    for (RenderQuality q : {RenderQuality(1), RenderQuality(2)}) {
        TestHost host;
        host.fQuality = q;
        PixWorld src(6, 1), dst(6, 1);
        areatest::RandomImage(src, 9);
        Render(host, src, dst, 3, 0, 0.1f);
        auto s = [&](SInt32 x) { return At(src, 0, x); };
        for (SInt32 x = 0; x < 3; ++x)
            EXPECT_EQ(s(x), At(dst, 0, x)) << x;
        for (SInt32 x = 3; x < 6; ++x) {
            // Reflection about 2.8 sends x to 5.6 - x, so column 3 reads position 2.6, between m =
            // 2 and m + 1 = 3. The axis positions quoted in these tests all fit (width - 1) / 2 +
            // offset * width / 2.
            const SInt32 m = 5 - x;
            const Argb expect = q == 1 ? s(m) : Mix(s(m), s(m + 1), 152, 8);
            EXPECT_EQ(expect, At(dst, 0, x)) << int(q) << " " << x;
        }
    }
}

// Offset -0.5 on width 8 puts the axis at 1.5; a band of 4 starts before
// the row, so the copy pass is skipped and only the pair at the axis is
// drawn, with weight trunc(3 * scale / 8).
TEST(Flipper, BandBeyondTheKeptEdgeSkipsTheCopyPass) {
    TestHost host;
    PixWorld src(8, 1), dst(8, 1);
    areatest::RandomImage(src, 13);
    pixtest::FillWorld(dst, kMarker);
    Render(host, src, dst, 3, 4, -0.5f);
    const int w = 3 * (1 << kBlendShift) / 8;
    const Argb v = Mix(At(src, 0, 1), At(src, 0, 2), w, kBlendShift);
    // Columns 1 and 2 get the same mix, being each other's reflection. Column 0 keeps the marker
    // too, although it lies on the kept side.
    for (SInt32 x = 0; x < 8; ++x)
        EXPECT_EQ(x == 1 || x == 2 ? v : Channels(kMarker), At(dst, 0, x)) << x;
}

// Past the row's ends the reflected samples blend with transparency.
TEST(Flipper, ReflectionPastTheRowEndFadesToTransparent) {
    TestHost host;
    PixWorld src(4, 1), dst(4, 1);
    areatest::RandomImage(src, 17);
    // Axis 1.25 keeping the left part: D = 1, F = 2, phase 2 * 64 = 128.
    Render(host, src, dst, 3, 0, -0.125f);
    auto s = [&](SInt32 x) { return At(src, 0, x); };
    EXPECT_EQ(s(0), At(dst, 0, 0));
    EXPECT_EQ(s(1), At(dst, 0, 1));
    EXPECT_EQ(Mix(s(0), s(1), 128, 8), At(dst, 0, 2));
    // Column 3 reflects to -0.5, halfway between nothing and column 0. Colour fades along with
    // alpha.
    EXPECT_EQ(Mix(Zero(), s(0), 128, 8), At(dst, 0, 3));
}

TEST(Flipper, VerticalMirrorBetweenPixelsMatchesTheHorizontalOneTransposed) {
    TestHost host;
    PixWorld src(3, 7), dst(3, 7), srcT(7, 3), dstT(7, 3);
    areatest::RandomImage(src, 19);
    for (SInt32 y = 0; y < 7; ++y)
        for (SInt32 x = 0; x < 3; ++x)
            srcT.LineStart(x)[y] = src.LineStart(y)[x];
    for (UInt8 mode : {UInt8(5), UInt8(6)}) {
        // Both are filled alike, so a pixel drawn in one direction and skipped in the other shows
        // up as a difference.
        pixtest::FillWorld(dst, kMarker);
        pixtest::FillWorld(dstT, kMarker);
        Render(host, src, dst, mode, 1.5f, 0.3f);
        // Modes 5 and 6 turn into 3 and 4 once lines and columns are swapped.
        Render(host, srcT, dstT, UInt8(mode - 2), 1.5f, 0.3f);
        for (SInt32 y = 0; y < 7; ++y)
            for (SInt32 x = 0; x < 3; ++x)
                EXPECT_EQ(At(dstT, x, y), At(dst, y, x)) << int(mode) << " " << x << "," << y;
    }
}

TEST(Flipper, CopiesOwnTheirBlendTable) {
    TestHost host;
    PixWorld src(8, 2), dst(8, 2), other(8, 2);
    areatest::RandomImage(src, 23);
    FlipperDataBlock data;
    data.mode = 3;
    data.blendWidth = 3;
    auto* original = new Flipper(&host, src, dst, data);
    Flipper copy(*original);
    original->Render();
    const auto expect = pixtest::ChannelGrid(dst, 1);
    // The original goes before the copy draws, so a shared table would already be gone by then.
    delete original;
    pixtest::FillWorld(dst, kMarker);
    Flipper assigned(&host, src, other, data);
    // After this the copy still has to draw with its own table, and both objects have to be
    // destroyed without trouble at the end of the test.
    assigned = copy; // does nothing
    copy.Render();
    EXPECT_EQ(expect, pixtest::ChannelGrid(dst, 1));
}

} // namespace
