// The set-up's readings of the key frame and the chooser list's views and
// mixes, with a region chooser on the left half of the frame.
#include "render/chooser/PixelChooserSetup.h"

#include "../paths/PathTestSupport.h"
#include "PixelGrids.h"
#include "RefusedAllocations.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "jobs/LensFlareTestParms.h"
#include "render/chooser/AESplineRenderer.h"
#include "render/chooser/PixelChooser.h"
#include "render/paths/CPathGroup.h"
#include "render/paths/LPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zkt;
using pixtest::Argb;
using pixtest::At;
using pixtest::FillWorld;
using pixtest::kFull;
using pixtest::Pixel;

namespace {

// The width is even, so half of it, column 8, falls on a boundary between pixels.
constexpr SInt32 kW = 16, kH = 8;
// Columns well inside and well outside the rectangle over columns 0..8.
constexpr SInt32 kInside = 2, kOutside = 13;

// Everything one test needs. The set-up and the list read the key frame when they are built, so a
// test changes parameters after making a Render and before constructing PixelChooserSetup. The
// destination starts as a copy of the effect because the list works in place on it.
struct Render {
    TestHost host;
    StoredKeyFrame kf;
    PixWorld source{kW, kH};
    PixWorld effect{kW, kH};
    PixWorld dst{kW, kH};

    explicit Render(int viewMode) {
        kf.SetParamValue(kPcViewModeID, ParameterValue(viewMode));
        kf.SetParamValue(kPcIntensityID, ParameterValue(100.0f));
        // Region: inside the rectangle from (0, 0) to half the width, all
        // rows. Matte: none.
        kf.SetParamValue(3053, ParameterValue(1));
        // Parameters 694 and 695 are the column and row of the first corner, 696 and 697 those of
        // the second, as fractions of the frame. Here 0.5 * 16 and 1.0 * 8 put the second corner
        // at column 8, row 8. Parameter 698 is the softness, 0 for a hard edge.
        kf.SetParamValue(694, ParameterValue(0.0f));
        kf.SetParamValue(695, ParameterValue(0.0f));
        kf.SetParamValue(696, ParameterValue(0.5f));
        kf.SetParamValue(697, ParameterValue(1.0f));
        kf.SetParamValue(698, ParameterValue(0.0f));
        kf.SetParamValue(3054, ParameterValue(0));
        // The source is opaque white and the effect differs from it in alpha, red and green, so a
        // comparison of whole pixels tells which of the two a result came from. Blue is full in
        // both.
        FillWorld(source, Pixel({kFull, kFull, kFull, kFull}));
        FillWorld(effect, Pixel({kFull / 2, 0, kFull / 4, kFull}));
        effect.CopyTo(dst, nullptr);
    }
};

// View 0 switches the choosers off, view 1 applies them, and views 2 to 4 also show the selection
// under codes 1 to 3.
TEST(PixelChooserSetup, ViewModesAndTheViewCode) {
    const struct {
        int view;
        int code;
        bool viewing;
        bool chooseAll;
    } cases[] = {{0, 0, false, true},
                 {1, 0, false, false},
                 {2, 1, true, false},
                 {3, 2, true, false},
                 {4, 3, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        Render r(c.view);
        PixelChooserSetup setup(&r.host, r.kf, r.dst);
        // The code is read back from the key frame, not from the set-up, so this has to come after
        // the set-up is constructed.
        EXPECT_EQ(c.code, r.kf.GetParamValue(kPcViewCodeID).GetLong());
        EXPECT_EQ(c.viewing, setup.GetViewPixelChoosers());
        EXPECT_EQ(!c.chooseAll, setup.GetUseAnyPixelChooser());
        EXPECT_TRUE(setup.GetUseNewPixelChooser());
        EXPECT_FALSE(setup.UsesSinglePcParms());
        EXPECT_EQ(0, setup.GetSinglePcParms().mode);
        EXPECT_FALSE(setup.HasMask());
        // The key frame holds the rectangle in every case. View 0 still yields mode 0, which
        // chooses everything, where the others yield the rectangle's mode 12.
        EXPECT_EQ(c.chooseAll ? 0 : 12, setup.GetRegionParms().mode);
        FilterPixelChoosers list(&r.host, r.source, setup);
        ASSERT_TRUE(list.IsValid());
        // The list holds the region and the matte even if both choose everything. As the matte is
        // off here, the region alone decides GetChooseAll.
        EXPECT_EQ(2, list.GetPixelChooserCount());
        EXPECT_EQ(c.chooseAll, list.GetChooseAll());
        EXPECT_FALSE(list.GetChooseNone());
    }
}

TEST(PixelChooserSetup, ReadsIntensityTrackAndMatte) {
    Render r(1);
    // These replace the fixture's values, an intensity of 100 and no matte, before the set-up
    // reads them.
    r.kf.SetParamValue(kPcIntensityID, ParameterValue(40.0f));
    r.kf.SetParamValue(kPcUseTrackID, ParameterValue(1));
    r.kf.SetParamValue(3054, ParameterValue(1)); // luma
    PixelChooserSetup setup(&r.host, r.kf, r.dst);
    EXPECT_EQ(40.0f, setup.GetIntensity());
    EXPECT_TRUE(setup.GetUsePixelChooserTrack());
    EXPECT_TRUE(setup.HasMask());
    EXPECT_EQ(1, setup.GetMaskParms().mode);
    // The choosers are in use here, but the region is a rectangle, so no spline renderer is made.
    EXPECT_EQ(nullptr, setup.GetSplineRenderer());
}

TEST(PixelChooserSetup, SplineMaskOnlyWhenViewing) {
    using namespace pathtest;
    // With the same path and parameters, view 0 must not build a renderer and view 1 must.
    for (int view : {0, 1}) {
        SCOPED_TRACE(view);
        Render r(view);
        r.kf.SetParamValue(3053, ParameterValue(11));
        r.kf.SetParamValue(696, ParameterValue(1.0f));
        r.kf.SetParamValue(697, ParameterValue(0.0f));
        // This is the feather of the spline region; 3 here comes out as a blur of 6 below.
        r.kf.SetParamValue(698, ParameterValue(3.0f));
        const StoredPath stored({{{2, 1}, {10, 1}, {10, 6}, {2, 6}}});
        // The group is declared before the set-up that takes its address, so it is destroyed after
        // it.
        CPathGroup group;
        group.AddPath(new LPath(stored.Path()), 0);
        PixelChooserSetup setup(&r.host, r.kf, r.dst, &group);
        if (view == 0) {
            EXPECT_EQ(nullptr, setup.GetSplineRenderer());
            EXPECT_FALSE(setup.GetUseAnyPixelChooser());
            continue;
        }
        ASSERT_NE(nullptr, setup.GetSplineRenderer());
        EXPECT_TRUE(setup.GetUseAnyPixelChooser());
        // The feather becomes a blur of twice its width.
        EXPECT_EQ(0.0f, setup.GetRegionParms().softness);
        EXPECT_EQ(6.0f, setup.GetRegionParms().blur);
    }
}

TEST(PixelChooserSetup, SplineMaskOverFieldsOfWidePixels) {
    // Pixel aspect 1.125 (a 640 x 540 frame); fields: the path lies in the
    // frame of twice the world's lines and field line y is frame line 2y.
    using namespace pathtest;
    // The world has 8 lines but the path lies in a frame of 16, so its bottom at 12.5 is inside
    // the frame. The fractional sides leave partly covered pixels along the edges.
    const double left = 2.5, top = 1.25, right = 10, bottom = 12.5;
    const StoredPath stored({{{left, top}, {right, top}, {right, bottom}, {left, bottom}}});
    // Length of the part two intervals share. The outer max turns the negative result of separate
    // intervals into 0.
    auto overlap = [](double lo, double hi, double a, double b) {
        return std::max(0.0, std::min(hi, b) - std::max(lo, a));
    };
    for (SInt32 testParm : {0, 1}) {
        SCOPED_TRACE(testParm);
        Render r(1);
        r.host.fFieldRendering = true;
        r.host.fAspectY = 540;
        r.kf.SetParamValue(3053, ParameterValue(11));
        r.kf.SetParamValue(696, ParameterValue(1.0f));
        r.kf.SetParamValue(697, ParameterValue(0.0f));
        r.kf.SetParamValue(698, ParameterValue(4.0f));
        CPathGroup group;
        group.AddPath(new LPath(stored.Path()), 0);
        // The parameter is a global that the set-up's constructor reads, so it is set just before
        // the constructor.
        gLensFlareTestParms[2] = testParm;
        PixelChooserSetup setup(&r.host, r.kf, r.dst, &group);
        // Cleared before the first ASSERT, which would leave the test on failure and carry the 1
        // into later tests.
        gLensFlareTestParms[2] = 0;
        ASSERT_NE(nullptr, setup.GetSplineRenderer());
        // The feather in square pixels; a blur of twice it unless the test
        // parameter keeps it a softness.
        EXPECT_FLOAT_EQ(testParm ? 4.5f : 0.0f, setup.GetRegionParms().softness);
        EXPECT_FLOAT_EQ(testParm ? 0.0f : 9.0f, setup.GetRegionParms().blur);
        // Only the case without a blur goes on to compare coverage, since a blur is not part of
        // the plain area computed below.
        if (!testParm)
            continue;
        FilterPixelChoosers list(&r.host, r.source, setup);
        ASSERT_TRUE(list.IsValid());
        // The region comes first in the list.
        PixelChooser& region = *list.GetPixelChooserList()[0];
        EXPECT_EQ(PcParms::kSpline, region.GetMode());
        EXPECT_EQ(1, region.GetFieldRendering());
        std::vector<SInt32> blends(size_t(kW) + 1);
        for (SInt32 y = 0; y < kH; ++y) {
            region.MakeLineBlends(y, blends.data(), false);
            for (SInt32 x = 0; x < kW; ++x) {
                const double area =
                    overlap(x, x + 1, left, right) * overlap(2 * y, 2 * y + 1, top, bottom);
                ASSERT_NEAR(area * 1024, blends[size_t(x)], 2) << y << "," << x;
            }
        }
    }
}

TEST(PixelChooserList, ApplyMixesTowardTheSourceOutsideTheRegion) {
    // The mix is the percentage of source brought in where the region is chosen: at 0 the effect
    // stays, at 100 the source replaces it. Outside the region the result is the source either
    // way.
    const struct {
        float mix;
        bool insideKeepsEffect;
    } cases[] = {{0.0f, true}, {100.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mix);
        Render r(1);
        PixelChooserSetup setup(&r.host, r.kf, r.dst);
        FilterPixelChoosers list(&r.host, r.source, setup);
        list.ApplyPixelChoosers(r.source, r.dst, c.mix);
        for (SInt32 y = 0; y < kH; ++y) {
            EXPECT_EQ(At(c.insideKeepsEffect ? r.effect : r.source, y, kInside),
                      At(r.dst, y, kInside));
            EXPECT_EQ(At(r.source, y, kOutside), At(r.dst, y, kOutside));
        }
    }
}

TEST(PixelChooserList, ViewOffMixesTheWholeFrameByTheMix) {
    // 50 % is amount 128 of 256: the output keeps half of the effect.
    Render r(0);
    PixelChooserSetup setup(&r.host, r.kf, r.dst);
    FilterPixelChoosers list(&r.host, r.source, setup);
    list.ApplyPixelChoosers(r.source, r.dst, 50.0f);
    const Argb s = At(r.source, 0, 0), e = At(r.effect, 0, 0);
    Argb expected;
    // The shift rounds down, also for negative differences. With 8-bit channels red goes from 255
    // in the source to 0 in the effect: -255 * 512 >> 10 is -128, which leaves 127.
    for (int i = 0; i < 4; ++i)
        expected[i] = s[i] + int((long long)(e[i] - s[i]) * 512 >> 10);
    // Both columns must agree, because with the view off the rectangle plays no part.
    for (SInt32 x : {kInside, kOutside})
        EXPECT_EQ(expected, At(r.dst, 3, x));
}

TEST(PixelChooserList, MaskPixMapScalesTheAlpha) {
    Render r(1);
    PixelChooserSetup setup(&r.host, r.kf, r.dst);
    FilterPixelChoosers list(&r.host, r.source, setup);
    // The destination held the effect before; it now takes the source's colours, with alpha 0
    // where nothing is chosen.
    list.MaskPixMap(r.source, r.dst);
    EXPECT_EQ(At(r.source, 1, kInside), At(r.dst, 1, kInside));
    EXPECT_EQ((Argb{0, kFull, kFull, kFull}), At(r.dst, 1, kOutside));

    // A destination one column narrower than the source is left untouched.
    PixWorld other(kW - 1, kH);
    FillWorld(other, Pixel({1, 2, 3, 4}));
    list.MaskPixMap(r.source, other);
    EXPECT_EQ((Argb{1, 2, 3, 4}), At(other, 0, 0));
}

TEST(PixelChooserList, ViewsOfTheSelection) {
    // View 3 pulls an unchosen white pixel half way to opaque red.
#if ZKT_IS_16BIT
    const int half = 0x4000;
#else
    // Green and blue go from 255 half way to 0, rounded down.
    const int half = 127;
#endif
    // The effect's colour (view 1 draws nothing).
    const Argb effect = {kFull / 2, 0, kFull / 4, kFull};
    const struct {
        int view;
        Argb inside;
        Argb outside;
    } cases[] = {{0, {kFull, kFull, kFull, kFull}, {kFull, kFull, kFull, kFull}},
                 {1, effect, effect},
                 {2, {kFull, kFull, kFull, kFull}, {kFull, 0, 0, 0}},
                 {3, {kFull, kFull, kFull, kFull}, {kFull, kFull, half, half}},
                 {4, {kFull, kFull, kFull, kFull}, {kFull, kFull, kFull, kFull}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        Render r(c.view);
        PixelChooserSetup setup(&r.host, r.kf, r.dst);
        FilterPixelChoosers list(&r.host, r.source, setup);
        // Draws the view from the list's own source, which is white, over the effect in the
        // destination.
        list.MaskPixelChooser(r.dst);
        EXPECT_EQ(c.inside, At(r.dst, 4, kInside));
        EXPECT_EQ(c.outside, At(r.dst, 4, kOutside));
    }
}

TEST(PixelChooserList, RegionBoundsTheWork) {
    Render r(1);
    PixelChooserSetup setup(&r.host, r.kf, r.dst);
    FilterPixelChoosers list(&r.host, r.source, setup);
    ShortRect rect;
    // The rectangle is given as top, left, bottom, right. The right side, 4 + 4.5 = 8.5, rounds up
    // to 9, and the sides at -0.5 are cut to 0.
    list.GetBoundingRectangle(rect);
    // Centre (4, 4) in pixels, half extent 4.5: columns up to 9, all rows.
    EXPECT_EQ(ShortRect(0, 0, kH, 9), rect);
}

TEST(PixelChooserList, RefusedChoosersAreReported) {
    Render r(1);
    // Built before allocations are refused, so that the failure falls on the list.
    PixelChooserSetup setup(&r.host, r.kf, r.dst);
    {
        ScopedNothrowNewRefusal refuse;
        FilterPixelChoosers list(&r.host, r.source, setup);
        EXPECT_FALSE(list.IsValid());
        EXPECT_EQ(-108, r.host.GetErrorStatus());
        // Calls on an invalid list must leave the destination alone.
        list.ApplyPixelChoosers(r.source, r.dst, 0.0f);
        list.MaskPixelChooser(r.dst);
    }
    // Outside the region a working list would have put the source here, so finding the effect
    // proves that nothing was written.
    EXPECT_EQ(At(r.effect, 0, kOutside), At(r.dst, 0, kOutside));
}

TEST(PixelChooserList, WorldsWithoutImagesAreEmptyFrames) {
    for (int view : {1, 2, 3, 4}) {
        SCOPED_TRACE(view);
        Render r(view);
        // A default-constructed world, used as source and destination alike.
        PixWorld none;
        PixelChooserSetup setup(&r.host, r.kf, none);
        FilterPixelChoosers list(&r.host, none, setup);
        ASSERT_TRUE(list.IsValid());
        list.ApplyPixelChoosers(none, none, 0.0f);
        list.MaskPixMap(none, none);
        list.MaskPixelChooser(none);
        // Starts with other values, so that the zeros must come from the call.
        ShortRect rect(1, 2, 3, 4);
        list.GetBoundingRectangle(rect);
        EXPECT_EQ(ShortRect(0, 0, 0, 0), rect);
        EXPECT_EQ(0, r.host.GetErrorStatus());
    }
}

} // namespace
