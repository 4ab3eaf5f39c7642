// The page curl: its shading tables, the flat and vanished pages, the flat
// fold, the peel directions, fields, the back face's opacity, light and
// shadow, the edge fade, aborts and the two ways of spreading lines.
#include "render/distortions/PageTurnEffect.h"

#include "DistortionFrames.h"
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "TestHost.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zkt;

namespace {

using distortiontest::Pattern;
using distortiontest::Same;

using pixtest::kFull;

// The tests fill these fields by position, so reordering them would silently change the cases.
// Light, shadow, flapOpacity and offset are percentages; the defaults give a flat page with an
// opaque, unshaded flap.
struct Curl {
    float light = 0, shadow = 0, flapOpacity = 100, offset = 0, radius = 0, direction = 0;
};

struct HostSetting {
    int quality = 2;
    bool fields = false;
    std::deque<bool> answers;
};

// Renders one curl into a new image as large as the front. Without a back image the front serves
// as both faces. The answers go to the host's progress queue, which lets a test abort the lines
// part way.
PixWorld Draw(const Curl& c, PixWorld& front, PixWorld* back = nullptr,
              const HostSetting& run = {}) {
    TestHost host;
    host.fQuality = run.quality;
    host.fFieldRendering = run.fields;
    host.fProgressAnswers = run.answers;
    PixWorld out(front.Width(), front.Height());
    // The constructor takes the flap's transparency, so opacity is turned round here: 100 goes in
    // as 0, and -50 as 150.
    PageTurnEffect curl(&host, SInt16(run.quality), &front, back ? back : &front, &out, c.light,
                        c.shadow, 100 - c.flapOpacity, c.offset, c.radius, c.direction);
    curl.DrawLines();
    return out;
}

TEST(PageCurlTables, ShadowAndHighlight) {
    const struct {
        int i;
        float shadow;
    } shadows[] = {{0, 0}, {512, 33}, {768, 54}, {1000, 86}, {1023, 97}, {1024, 100}};
    for (const auto& s : shadows)
        EXPECT_EQ(s.shadow, gPageCurlShadow[s.i]) << s.i;
    const struct {
        int i;
        float highlight;
    } highlights[] = {{0, 0},    {242, 0},   {243, 1},   {256, 1},  {257, 2},
                      {698, 99}, {699, 100}, {745, 100}, {746, 99}, {762, 99},
                      {763, 98}, {1021, 37}, {1022, 36}, {1024, 36}};
    for (const auto& h : highlights)
        EXPECT_EQ(h.highlight, gPageCurlHighlight[h.i]) << h.i;
    // The samples above leave gaps, so neighbours are compared over the whole table: the highlight
    // may move by at most 1 a step, up or down, and the shadow may never fall.
    for (int i = 1; i <= 1024; ++i) {
        EXPECT_LE(std::fabs(gPageCurlHighlight[i] - gPageCurlHighlight[i - 1]), 1.0f) << i;
        EXPECT_GE(gPageCurlShadow[i], gPageCurlShadow[i - 1]) << i;
    }
}

TEST(PageTurnEffect, OffsetZeroIsTheFrontAndOffsetHundredIsGone) {
    PixWorld face(17, 12);
    Pattern(face);
    for (int quality : {1, 2}) {
        HostSetting run;
        run.quality = quality;
        // Light, shadow and a flap radius are all in force, yet at offset 0 the match must be
        // exact, at quality 2 as well.
        EXPECT_TRUE(Same(face, Draw(Curl{50, 50, 100, 0, 40, 30}, face, nullptr, run)));
        PixWorld gone = Draw(Curl{50, 50, 100, 100, 40, 30}, face, nullptr, run);
        EXPECT_EQ(0, pixtest::InkedPixels(gone)) << quality;
    }
}

TEST(PageTurnEffect, NoFlapRadiusFoldsFlatAlongTheFold) {
    // Direction 0, half way: the fold is the frame's middle column line; the
    // left half shows the mirrored right half, the right half is gone.
    constexpr SInt32 w = 16, h = 6;
    PixWorld face(w, h);
    Pattern(face);
    for (int quality : {1, 2}) {
        HostSetting run;
        run.quality = quality;
        // Light and shadow are both at 100 while the match below is exact, so a flap of radius 0
        // must take no shading.
        PixWorld out = Draw(Curl{100, 100, 100, 50, 0, 0}, face, nullptr, run);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                if (x < w / 2)
                    ASSERT_EQ(pixtest::At(face, y, w - 1 - x), pixtest::At(out, y, x)) << x;
                else
                    ASSERT_EQ(0, pixtest::At(out, y, x)[0]) << x;
            }
    }
}

TEST(PageTurnEffect, DirectionPicksTheEdgeThatPeels) {
    PixWorld face(20, 14);
    Pattern(face);
    HostSetting nearest;
    nearest.quality = 1;
    // 0 peels from the right edge, 90 from the bottom.
    PixWorld right = Draw(Curl{0, 0, 100, 30, 0, 0}, face, nullptr, nearest);
    PixWorld bottom = Draw(Curl{0, 0, 100, 30, 0, 90}, face, nullptr, nearest);
    // Both ends are checked: the edge that peels must be empty along its whole length, while the
    // opposite edge still shows the face unchanged.
    for (SInt32 y = 0; y < 14; ++y) {
        EXPECT_EQ(0, pixtest::At(right, y, 19)[0]) << y;
        EXPECT_EQ(pixtest::At(face, y, 0), pixtest::At(right, y, 0)) << y;
    }
    for (SInt32 x = 0; x < 20; ++x) {
        EXPECT_EQ(0, pixtest::At(bottom, 13, x)[0]) << x;
        EXPECT_EQ(pixtest::At(face, 0, x), pixtest::At(bottom, 0, x)) << x;
    }
}

TEST(PageTurnEffect, FieldsHalveTheCurlScaleAcross) {
    constexpr SInt32 w = 40, h = 10;
    PixWorld face(w, h);
    Pattern(face);
    HostSetting fields;
    fields.quality = 1;
    fields.fields = true;
    const float offset = 20;
    PixWorld out = Draw(Curl{0, 0, 100, offset, 0, 0}, face, nullptr, fields);
    // X = (x - (W+1)/2) / 2 against the fold at D/2 - 0.2 D, with the
    // diagonal over half the height.
    const double d = std::sqrt(41.0 * 41.0 + 5.5 * 5.5);
    // Here d is about 41.37 and the fold about 12.41. Column 40 reaches only (40 - 20.5) / 2 =
    // 9.75, so no column counts as turned and each must keep its alpha. Unhalved, X would be 19.5
    // there, past the fold.
    const double fold = d / 2 - offset / 100 * d;
    for (SInt32 x = 1; x <= w; ++x) {
        const bool turned = (x - 20.5) / 2 > fold;
        EXPECT_EQ(turned, pixtest::At(out, 4, x - 1)[0] == 0) << x;
    }
}

TEST(PageTurnEffect, FlapOpacityScalesTheBackFace) {
    // The opacity runs on below zero instead of stopping there: at 16 bits, -50 goes in as a
    // transparency of 150, which takes 49152 from 32768 and leaves -16384.
    const struct {
        float flapOpacity;
        SInt32 want;
    } cases[] = {{100, kFull},
                 {50, ZKT_IS_16BIT ? 32768 - 16384 : 128},
                 {0, 0},
                 {-50, ZKT_IS_16BIT ? 32768 - 49152 : -128}};
    TestHost host;
    PixWorld face(4, 4), out(4, 4);
    for (const auto& c : cases) {
        PageTurnEffect curl(&host, 2, &face, &face, &out, 0, 0, 100 - c.flapOpacity, 0, 0, 0);
        EXPECT_EQ(c.want, curl.BackOpacity()) << c.flapOpacity;
    }
    // Below 0 the back face stays opaque, as at 100 %.
    PixWorld front(16, 6), back(16, 6);
    Pattern(front);
    pixtest::FillWorld(back, pixtest::Pixel({kFull, kFull / 2, kFull / 3, kFull / 4}));
    const PixWorld full = Draw(Curl{0, 0, 100, 50, 0, 0}, front, &back);
    EXPECT_TRUE(Same(full, Draw(Curl{0, 0, -50, 50, 0, 0}, front, &back)));
    // At 0 only the front face shows.
    const PixWorld none = Draw(Curl{0, 0, 0, 50, 0, 0}, front, &back);
    // Pixel (2, 3) lies left of the fold at column 8, so the flap covers it: an opacity of 0 lets
    // the front through, and 100 shows the back.
    EXPECT_EQ(pixtest::At(front, 2, 3), pixtest::At(none, 2, 3));
    EXPECT_EQ(pixtest::At(back, 2, 3), pixtest::At(full, 2, 3));
}

// Opaque pixels of a grey page against the grey: how many came out darker
// and how many lighter.
std::pair<int, int> DarkerAndLighter(const Curl& c) {
    const int grey = kFull / 2;
    PixWorld face(30, 20);
    pixtest::FillWorld(face, pixtest::Pixel({kFull, grey, grey, grey}));
    PixWorld out = Draw(c, face);
    int darker = 0, lighter = 0;
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 0; x < 30; ++x) {
            const auto p = pixtest::At(out, y, x);
            // Pixels thinned by the edge fade and the empty ones past the fold are left out, so
            // the counts hold only shading on solid pixels.
            if (p[0] != kFull)
                continue;
            darker += p[1] < grey;
            lighter += p[1] > grey;
        }
    return {darker, lighter};
}

TEST(PageTurnEffect, LightBrightensTheBackAndShadowDarkensTheFront) {
    // Folding and resampling alone must leave the grey as it is; only then can the counts below be
    // put down to light and shadow.
    EXPECT_EQ(std::make_pair(0, 0), DarkerAndLighter(Curl{0, 0, 100, 60, 60, 20}));
    const auto shadowOnly = DarkerAndLighter(Curl{0, 100, 100, 60, 60, 20});
    EXPECT_GT(shadowOnly.first, 0);
    EXPECT_EQ(0, shadowOnly.second);
    const auto lightOnly = DarkerAndLighter(Curl{100, 0, 100, 60, 60, 20});
    EXPECT_EQ(0, lightOnly.first);
    EXPECT_GT(lightOnly.second, 0);
    // A strong light saturates instead of wrapping into dark.
    const auto strong = DarkerAndLighter(Curl{1000, 0, 100, 60, 60, 20});
    EXPECT_EQ(0, strong.first);
    // Zero darker pixels could also mean that nothing was lit, so more than half of the earlier
    // lighter count is asked for too.
    EXPECT_GT(strong.second, lightOnly.second / 2);
}

TEST(PageTurnEffect, OutsidePixelsFadeOverOnePixel) {
    TestHost host;
    PixWorld face(6, 4), out(6, 4);
    pixtest::FillWorld(face, pixtest::Pixel({kFull, kFull, 0, 0}));
    PageTurnEffect best(&host, 2, &face, &face, &out, 0, 0, 0, 0, 0, 0);
    EnginePixel p;
    // Positions count from 1, so column 6 has its centre at 6 and 6.5 is half a pixel past it: the
    // alpha halves while the red stays full. Likewise 0.25 is three quarters of a pixel outside
    // row 1 and keeps a quarter.
    best.SampleFace(&p, &face, 6.5f, 2.0f);
    EXPECT_NEAR(kFull / 2, p.alpha, 1);
    EXPECT_EQ(kFull, p.red);
    best.SampleFace(&p, &face, 3.0f, 0.25f);
    EXPECT_NEAR(kFull / 4, p.alpha, 1);
    PageTurnEffect draft(&host, 1, &face, &face, &out, 0, 0, 0, 0, 0, 0);
    draft.SampleFace(&p, &face, 6.5f, 2.0f);
    // At quality 1 there is no fade, just in or out: 6.5 still belongs to column 6, and 0.5
    // already falls outside.
    EXPECT_EQ(kFull, p.alpha);
    draft.SampleFace(&p, &face, 0.5f, 2.0f);
    EXPECT_EQ(0, p.alpha);
    EXPECT_EQ(kFull, p.red);
}

TEST(PageTurnEffect, AnAbortStopsTheLines) {
    // One worker asks before and after each line, so the abort comes
    // after the first; four ask once per line, all before the lines run,
    // and keep the first two.
    const struct {
        int processors;
        SInt32 linesKept;
    } cases[] = {{1, 1}, {4, 2}};
    for (const auto& c : cases) {
        ScopedProcessorCount count(c.processors);
        PixWorld face(10, 6);
        Pattern(face);
        HostSetting run;
        run.answers = {false, false, true};
        PixWorld out = Draw(Curl{0, 0, 100, 0, 30, 0}, face, nullptr, run);
        for (SInt32 y = 0; y < c.linesKept; ++y)
            for (SInt32 x = 0; x < 10; ++x)
                EXPECT_EQ(pixtest::At(face, y, x), pixtest::At(out, y, x)) << c.processors;
        // Ten pixels for each kept line and not one more: the lines after the abort must stay
        // blank.
        EXPECT_EQ(10 * c.linesKept, pixtest::InkedPixels(out)) << c.processors;
    }
}

TEST(PageTurnEffect, BandedAndInlineLinesAgree) {
    PixWorld front(23, 17), back(23, 17);
    Pattern(front);
    pixtest::FillWorld(back, pixtest::Pixel({kFull * 3 / 4, kFull / 5, kFull / 2, kFull}));
    const Curl c{80, 60, 70, 45, 35, 33};
    for (int quality : {1, 2}) {
        HostSetting run;
        run.quality = quality;
        PixWorld serial(1, 1), queued(1, 1);
        {
            // The count holds while this object lives, so the drawing has to happen inside its
            // block. The 1 by 1 images are placeholders that the results replace.
            ScopedProcessorCount one(1);
            serial = Draw(c, front, &back, run);
        }
        {
            ScopedProcessorCount four(4);
            queued = Draw(c, front, &back, run);
        }
        EXPECT_TRUE(Same(serial, queued)) << quality;
    }
}

} // namespace
