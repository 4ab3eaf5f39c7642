// The time displacement's frame window, its level tables and the steps of
// its pixel pass, in the build's own pixel depth.
#include "TimeDisplacementRenderer.h"
#include "TestHost.h"

#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "render/filters/BlurSomePixels.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zkt;
using namespace zkt::TimeDisplacementFilterNS;

// The defaults give a symmetric window. Reference 127.5 is the middle of 0..255, so an amount of 2
// reaches 2 x 0.5 = 1 frame back and 1 frame on. Each test changes just the fields it is about.
struct Settings {
    float amount = 2.0f;
    float reference = 127.5f;
    float preBlur = 0;
    float threshold = 0;
    float black = 0;
    float white = 255;
    float gamma = 1;
    int blending = 1;
    int deinterlace = 1;
    int viewMap = 0;
    int channel = 3;
    int mapBehavior = 0;
    int endBehavior = 0;
};

// The renderer over a keyframe of the settings, as the effect writes it.
struct Fixture {
    // Declared before keys and renderer because both are given its address while the fixture is
    // being built. Members are destroyed in reverse order, so the host also outlives them.
    TestHost host;
    KeyFrame keys{&host};
    std::unique_ptr<TimeDisplacementRenderer> renderer;

    // A copy would hold a renderer set up with the address of the first fixture's host, so copying
    // is ruled out.
    Fixture(const Fixture&) = delete;
    explicit Fixture(const Settings& s, bool doubleRate = false) {
        keys.SetParamValue(kKeyAmount, ParameterValue(s.amount));
        keys.SetParamValue(kKeyReferenceLevel, ParameterValue(s.reference));
        keys.SetParamValue(kKeyPreBlur, ParameterValue(s.preBlur));
        keys.SetParamValue(kKeyBlurThreshold, ParameterValue(s.threshold));
        keys.SetParamValue(kKeyBlackLevel, ParameterValue(s.black));
        keys.SetParamValue(kKeyWhiteLevel, ParameterValue(s.white));
        keys.SetParamValue(kKeyGamma, ParameterValue(s.gamma));
        keys.SetParamValue(kKeyFrameBlending, ParameterValue(s.blending));
        keys.SetParamValue(kKeyDeinterlace, ParameterValue(s.deinterlace));
        keys.SetParamValue(kKeyViewMap, ParameterValue(s.viewMap));
        keys.SetParamValue(kKeyChannel, ParameterValue(s.channel));
        keys.SetParamValue(kKeyMapBehavior, ParameterValue(s.mapBehavior));
        keys.SetParamValue(kKeyEndBehavior, ParameterValue(s.endBehavior));
        // Made last, once every key is set, so the renderer is never handed a keyframe with a
        // setting still missing.
        renderer = std::make_unique<TimeDisplacementRenderer>(&host, keys, doubleRate);
    }
    TimeDisplacementRenderer& operator*() { return *renderer; }
    TimeDisplacementRenderer* operator->() { return renderer.get(); }
};

// One row of the window table. The rows are filled by position, so the order of these fields
// matters: first frame, number of frames, then the index of the current frame within them.
struct WindowCase {
    const char* name;
    Settings settings;
    long current;
    bool doubleRate;
    long first, count, currentIndex;
};

// Takes a plain function pointer, which a lambda converts to only if it captures nothing. The
// changes therefore use constants, not the test's local variables.
Settings With(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

TEST(TimeDisplacementWindow, FramesToFetch) {
    const WindowCase cases[] = {
        {"defaults at frame 10", {}, 10, false, 9, 3, 1},
        {"squeezed at frame 0", {}, 0, false, 0, 2, 0},
        {"expanded at frame 0", With([](Settings& s) { s.endBehavior = 1; }), 0, false, 0, 3, 0},
        {"clipped at frame 0", With([](Settings& s) { s.endBehavior = 2; }), 0, false, 0, 2, 0},
        {"amount 2.5 from level 0", With([](Settings& s) {
             s.amount = 2.5f;
             s.reference = 0;
         }),
         10, false, 10, 4, 0},
        {"amount 0", With([](Settings& s) { s.amount = 0; }), 10, false, 10, 1, 0},
        {"fields without deinterlace", With([](Settings& s) { s.deinterlace = 0; }), 11, true, 9, 3,
         1},
        {"fields with deinterlace", {}, 11, true, 9, 5, 2},
        {"fields unblended before the clip", With([](Settings& s) {
             s.deinterlace = 0;
             s.blending = 0;
             s.endBehavior = 2;
         }),
         1, true, 0, 2, 0},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.settings, c.doubleRate);
        // ComputeFrameRange has to run first, since the first frame and the current index are
        // results of that call. The 100 is the clip's length, so frames 0 to 99 exist.
        EXPECT_EQ(c.count, f->ComputeFrameRange(c.current, 100));
        EXPECT_EQ(c.first, f->GetFirstFrame());
        EXPECT_EQ(c.currentIndex, f->GetCurrentIndex());
    }
    // Squeezed, the window's length replaces the amount.
    Fixture squeezed(Settings{});
    // At frame 0 the window would start at -1. It is cut to frames 0 and 1, which lie 1 apart, so
    // the whole level range is spread over an amount of 1 instead of 2.
    squeezed->ComputeFrameRange(0, 100);
    EXPECT_FLOAT_EQ(1.0f, squeezed->GetAmount());
}

TEST(TimeDisplacementWindow, NothingToFetch) {
    // Viewing the map draws no source frames, so the count is 0 even though frame 10 lies well
    // inside the clip.
    Fixture view(With([](Settings& s) { s.viewMap = 1; }));
    EXPECT_EQ(0, view->ComputeFrameRange(10, 100));
    // A current frame outside the clip fetches nothing rather than a
    // negative count.
    for (long current : {-1L, 100L, 250L}) {
        // With 100 frames the last valid one is 99. The cases take the frame just before the clip,
        // the one just after it and one far beyond.
        Fixture f(Settings{});
        EXPECT_EQ(0, f->ComputeFrameRange(current, 100)) << current;
    }
}

// What the tables should hold for one map level: the index of a frame within the window, its
// weight, and the weight of the frame after it. The two weights add up to full weight, 32768 in
// the 16-bit build and 255 in the 8-bit one.
struct Level {
    SInt32 level, frame, thisWeight, nextWeight;
};

// Reads the tables as they stand, so Tables must have run on the fixture before. The weights are
// compared only while the renderer blends; without blending the frame index alone decides.
void ExpectLevels(TimeDisplacementRenderer& r, std::initializer_list<Level> levels) {
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        EXPECT_EQ(l.frame, r.GetFrameTable()[l.level]);
        if (r.GetFrameBlending()) {
            EXPECT_EQ(l.thisWeight, r.GetThisWeights()[l.level]);
            EXPECT_EQ(l.nextWeight, r.GetNextWeights()[l.level]);
        }
    }
}

// The order is fixed: the tables are laid out over the window that ComputeFrameRange has just
// found, including a squeezed amount.
void Tables(Fixture& f, long current) {
    f->ComputeFrameRange(current, 100);
    f->BuildFrameTables();
}

#if ZKT_IS_16BIT
TEST(TimeDisplacementTables, LevelsToFramesAndWeights) {
    {
        Fixture f(Settings{});
        Tables(f, 10);
        EXPECT_EQ(2048, f->GetZeroIndex());
        // Level 1024 of 4096 is 1024 x 2 / 4096 = 0.5 frames into the window, so frames 0 and 1
        // get half each. The top level stops a hair before time 2: it stays on frame 1 with nearly
        // all weight on the next, so the next index is 2, the last of the three frames.
        ExpectLevels(*f, {{1024, 0, 16384, 16384}, {4096, 1, 4, 32764}, {2048, 1, 32768, 0}});
    }
    {
        Fixture f(Settings{});
        Tables(f, 0);
        EXPECT_EQ(0, f->GetZeroIndex());
        // Squeezed to an amount of 1, level 1024 lies at 0.25: three quarters of 32768 is 24576
        // for frame 0, and 8192 goes to frame 1.
        ExpectLevels(*f, {{1024, 0, 24576, 8192}});
    }
    {
        Fixture f(With([](Settings& s) { s.endBehavior = 1; }));
        Tables(f, 0);
        EXPECT_EQ(0, f->GetZeroIndex());
        // Expanded, the amount stays 2 but the window starts at the current frame, so the middle
        // level 2048 is already one frame on.
        EXPECT_EQ(1, f->GetFrameTable()[2048]);
    }
    {
        Fixture f(With([](Settings& s) { s.endBehavior = 2; }));
        Tables(f, 0);
        // Clipped, the current frame keeps its middle level. The levels below it ask for times
        // before the clip and take frame 0 at full weight, without any blend.
        EXPECT_EQ(2048, f->GetZeroIndex());
        for (SInt32 level : {0, 1000, 2047})
            ExpectLevels(*f, {{level, 0, 32768, 0}});
    }
    {
        Fixture f(With([](Settings& s) { s.amount = -2; }));
        Tables(f, 10);
        // A negative amount runs the levels backwards: level 0 now gets the latest time and 4096
        // the earliest, the mirror of the first case.
        ExpectLevels(*f, {{0, 1, 4, 32764}, {4096, 0, 32768, 0}});
    }
    {
        Fixture f(With([](Settings& s) { s.blending = 0; }));
        Tables(f, 10);
        // Level 1024 falls at time 0.5, exactly between two frames. Unblended, the half goes up to
        // frame 1.
        EXPECT_EQ(1, f->GetFrameTable()[1024]);
    }
}
#else
TEST(TimeDisplacementTables, LevelsToFramesAndWeights) {
    // Levels 0..255, the time of a level v * 2 / 256 frames on, weights of
    // 255.
    {
        Fixture f(Settings{});
        Tables(f, 10);
        EXPECT_EQ(128, f->GetZeroIndex());
        // Level 64 is 64 x 2 / 256 = 0.5, and as 255 is odd the halves are 128 and 127. Level 255
        // is 1.992: 0.992 x 255 gives 253 for the next frame and leaves 2 for this one.
        ExpectLevels(*f, {{64, 0, 128, 127}, {255, 1, 2, 253}, {128, 1, 255, 0}});
    }
    {
        // The inverted level 0 is 255, the table's last entry (256 would
        // name a time past it).
        Fixture f(With([](Settings& s) { s.amount = -2; }));
        Tables(f, 10);
        ExpectLevels(*f, {{0, 1, 2, 253}, {255, 0, 255, 0}});
    }
}
#endif

// The blending setting is still 1 here, but a window of one frame has no next frame to mix in, so
// the renderer must report blending as off. Every entry has to be 0, as any other index would read
// past that frame.
TEST(TimeDisplacementTables, OneFrameTakesEveryLevelWhole) {
    Fixture f(With([](Settings& s) { s.amount = 0; }));
    Tables(f, 10);
    EXPECT_FALSE(f->GetFrameBlending());
    for (SInt32 level = 0; level < kTableSize; ++level)
        ASSERT_EQ(0, f->GetFrameTable()[level]) << level;
}

// Takes SInt32 so that one call serves both pixel depths. The casts narrow without a check, so
// callers must keep the values within the channel's range.
EnginePixel Pixel(SInt32 alpha, SInt32 red, SInt32 green, SInt32 blue) {
    EnginePixel p;
    using C = decltype(p.alpha);
    p.alpha = C(alpha);
    p.red = C(red);
    p.green = C(green);
    p.blue = C(blue);
    return p;
}

// The pull is a linear step from the level toward the zero index. In 16 bits, full red is 4096 and
// zero is 2048: half alpha or a chooser at 512 of 1024 gives 2048 + 2048 / 2 = 3072, and two such
// choosers give 2048 + 2048 / 4 = 2560. In 8 bits, 128 + 127 / 2 is cut to 191, and 128 + 127 / 4
// to 159.
TEST(TimeDisplacementPixels, TransparencyAndChoosersPullTowardTheCurrentFrame) {
    Fixture f(With([](Settings& s) { s.channel = 0; }));
    Tables(f, 10);
#if ZKT_IS_16BIT
    const SInt32 full = 0x8000, half = 0x4000, chooserPulled = 3072, twoChoosers = 2560;
    const SInt32 alphaPulled = 3072;
#else
    const SInt32 full = 255, half = 128, chooserPulled = 191, twoChoosers = 159;
    const SInt32 alphaPulled = 191;
#endif
    const SInt32 zero = f->GetZeroIndex();
    EXPECT_EQ(alphaPulled, f->GetTableIndex(Pixel(half, full, 0, 0)));
    EXPECT_EQ(zero, f->GetTableIndex(Pixel(0, full, 0, 0)));
    EXPECT_EQ(kTopLevel, f->GetTableIndex(Pixel(full, full, 0, 0)));

    // Null choosers are enough for this test, because the weights come in through the second
    // argument of ApplyChooserWeights. The count set here must match the number of weight pointers
    // passed.
    PixelChooser* none[2] = {nullptr, nullptr};
    SInt32 half1 = 512, half2 = 512, unchosen = 0;
    SInt32* one[] = {&half1};
    f->SetPixelChoosers(none, 1);
    EXPECT_EQ(chooserPulled, f->ApplyChooserWeights(kTopLevel, one));
    SInt32* off[] = {&unchosen};
    EXPECT_EQ(zero, f->ApplyChooserWeights(kTopLevel, off));
    SInt32* two[] = {&half1, &half2};
    f->SetPixelChoosers(none, 2);
    EXPECT_EQ(twoChoosers, f->ApplyChooserWeights(kTopLevel, two));
}

// Channels 4 and 5 give the top and the middle level whatever the pixel holds. Channel 7 is alpha:
// in 16 bits, 0x8000 maps to 4096, a division by 8, so 80 becomes 10; in 8 bits it stays 80.
TEST(TimeDisplacementPixels, ChannelsGiveLevels) {
    Fixture white(With([](Settings& s) { s.channel = 4; }));
    Fixture gray(With([](Settings& s) { s.channel = 5; }));
    Fixture alpha(With([](Settings& s) { s.channel = 7; }));
    const EnginePixel p = Pixel(80, 8, 16, 24);
#if ZKT_IS_16BIT
    EXPECT_EQ(4096, white->GetMapValue(p));
    EXPECT_EQ(2048, gray->GetMapValue(p));
    EXPECT_EQ(10, alpha->GetMapValue(p));
    // Channels past full scale stop at the top level.
    EXPECT_EQ(4096, alpha->GetMapValue(Pixel(0xFFFF, 0, 0, 0)));
#else
    EXPECT_EQ(255, white->GetMapValue(p));
    EXPECT_EQ(128, gray->GetMapValue(p));
    EXPECT_EQ(80, alpha->GetMapValue(p));
#endif
}

TEST(TimeDisplacementPixels, TwoFramesMixByAlphaWeights) {
#if ZKT_IS_16BIT
    const SInt32 full = 0x8000;
    const UInt32 w = 16384;
#else
    const SInt32 full = 255;
    const UInt32 w = 128;
#endif
    EnginePixel out;
    MixFramePixels(Pixel(full, 100, 200, 201), Pixel(full, 250, 0, 100), out, w, w);
    EXPECT_EQ(full, out.alpha);
    EXPECT_EQ(175, out.red);
    EXPECT_EQ(100, out.green);
    EXPECT_EQ(150, out.blue); // 301 / 2 truncated
    const EnginePixel clear = Pixel(0, 9, 9, 9), opaque = Pixel(full, 40, 50, 60);
    // The clear pixel's weight is 0, so its colour of 9 must not show: the result keeps 40 and 60
    // undimmed, while alpha drops to the opaque pixel's share w. This holds because colours are
    // divided by the sum of the alpha weights.
    MixFramePixels(clear, opaque, out, GetAlphaWeight(clear, w), GetAlphaWeight(opaque, w));
    EXPECT_EQ(SInt32(w), out.alpha);
    EXPECT_EQ(40, out.red);
    EXPECT_EQ(60, out.blue);
    // The odd bit is added so that half of 255 becomes 128. In 8 bits the weight is then 128 x 128
    // / 255 = 64.25, cut to 64; in 16 bits it is exactly 8192.
    EXPECT_EQ(w / 2, GetAlphaWeight(Pixel(full / 2 + (full & 1), 0, 0, 0), w));
}

PixWorld Image(SInt32 width, SInt32 height, EnginePixel (*at)(SInt32 x, SInt32 y)) {
    PixWorld image(width, height);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x)
            pixtest::WritablePixel(image, y, x) = at(x, y);
    return image;
}

// Each channel depends on the position in its own way, so a shifted or swapped read shows up. In
// 16 bits the odd offsets leave low bits set, which the view's steps of 8 have to remove.
EnginePixel MapAt(SInt32 x, SInt32 y) {
#if ZKT_IS_16BIT
    return Pixel(0x8000, 1000 * x + 7, 900 * y + 13, 333 * (x + y) + 5);
#else
    return Pixel(255, 20 * x + 3, 25 * y + 1, 9 * (x + y) + 2);
#endif
}

TEST(TimeDisplacementPixels, ViewMapShowsTheCentredMapOnEightStepLevels) {
    Fixture f(With([](Settings& s) { s.viewMap = 1; }));
    EXPECT_EQ(0, f->ComputeFrameRange(10, 100));
    // A map two columns and one line larger on each side is read from
    // column 2, line 1.
    PixWorld map = Image(10, 8, MapAt);
    PixWorld dest(6, 6);
    f->SetMapWorld(&map);
    // Render returns whether it was aborted, so false means that every line was drawn.
    EXPECT_FALSE(f->Render(dest));
    for (SInt32 y = 0; y < 6; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            const EnginePixel m = MapAt(x + 2, y + 1), d = *dest.PixelPtr(y, x);
#if ZKT_IS_16BIT
            const SInt32 mask = ~7;
#else
            const SInt32 mask = ~0;
#endif
            EXPECT_EQ(m.alpha, d.alpha);
            EXPECT_EQ(m.red & mask, d.red);
            EXPECT_EQ(m.green & mask, d.green);
            EXPECT_EQ(m.blue & mask, d.blue);
        }
    // A smaller map leaves a transparent border.
    Fixture g(With([](Settings& s) { s.viewMap = 1; }));
    g->ComputeFrameRange(10, 100);
    PixWorld small = Image(2, 2, MapAt), wide(4, 4);
    g->SetMapWorld(&small);
    g->Render(wide);
    EXPECT_EQ(0, wide.PixelPtr(0, 0)->alpha);
    EXPECT_EQ(MapAt(0, 0).alpha, wide.PixelPtr(1, 1)->alpha);
}

// A map whose neighbours differ by at most a tenth of full scale.
EnginePixel Ripple(SInt32 x, SInt32 y) {
    // v is at most 6 x 400 = 2400, or 6 x 3 = 18 in 8 bits. Three times that is still far below
    // full scale, so no channel overflows or is clipped.
    const SInt32 v = ((x * 5 + y * 3) % 7) * (ZKT_IS_16BIT ? 400 : 3);
    return Pixel(ZKT_IS_16BIT ? 0x8000 : 255, v, 2 * v, 3 * v);
}

// Walks the size of the first image, so the second must be at least as large. A failed ASSERT
// leaves only this helper; the calling test goes on.
void ExpectSameView(const PixWorld& a, const PixWorld& b) {
    for (SInt32 y = 0; y < a.Height(); ++y)
        for (SInt32 x = 0; x < a.Width(); ++x) {
            const EnginePixel p = *a.PixelPtr(y, x), q = *b.PixelPtr(y, x);
            ASSERT_TRUE(p.alpha == q.alpha && p.red == q.red && p.green == q.green &&
                        p.blue == q.blue)
                << x << "," << y;
        }
}

TEST(TimeDisplacementPixels, PreBlurTenIsFivePixelsAndTheThresholdPullsBack) {
    PixWorld map = Image(24, 16, Ripple);
    // "Pre Blur" 10: 1280 in 24.8 both ways.
    Fixture f(With([](Settings& s) {
        s.viewMap = 1;
        s.preBlur = 10;
    }));
    f->SetMapWorld(&map);
    PixWorld dest(24, 16);
    f->Render(dest);
    TestHost host;
    PixWorld blurred(24, 16), blurredView(24, 16);
    // The expected picture is built by hand: the same blur, with 10 / 2 x 256 = 1280 as its size,
    // then the renderer's own level step on each line. Without that step the 16-bit view would
    // differ in its low bits.
    BlurSomePixels(&host, map, blurred, map, 1280, 1280, PcParms(), 0.0f, false, eBlurAllChannels,
                   eAlphaWeighted, false, false);
    for (SInt32 y = 0; y < 16; ++y)
        f->ApplyLevelsToLine(blurredView.LineStart(y), blurred.LineStart(y), 24);
    ExpectSameView(blurredView, dest);
    // The largest threshold, 200 on the 0..255 scale, takes every blurred
    // value within it back to the map's own.
    Fixture g(With([](Settings& s) {
        s.viewMap = 1;
        s.preBlur = 10;
        // The ripple's channels reach at most about 56 on the 0..255 scale, so no blurred value
        // can be 200 away from its source and the whole picture has to come back.
        s.threshold = 200;
    }));
    g->SetMapWorld(&map);
    PixWorld pulled(24, 16), unblurredView(24, 16);
    g->Render(pulled);
    for (SInt32 y = 0; y < 16; ++y)
        g->ApplyLevelsToLine(unblurredView.LineStart(y), map.LineStart(y), 24);
    ExpectSameView(unblurredView, pulled);
    // Guards the two comparisons above: if the blur changed nothing, both would pass without
    // testing anything.
    bool blurChanged = false;
    for (SInt32 y = 0; y < 16; ++y)
        for (SInt32 x = 0; x < 24; ++x)
            blurChanged |= blurredView.PixelPtr(y, x)->green != unblurredView.PixelPtr(y, x)->green;
    EXPECT_TRUE(blurChanged);
}

EnginePixel Solid(SInt32, SInt32) {
#if ZKT_IS_16BIT
    return Pixel(0x8000, 0x1000, 0x2000, 0x3000);
#else
    return Pixel(255, 40, 80, 120);
#endif
}

EnginePixel Other(SInt32, SInt32) {
    return Pixel(7, 1, 2, 3);
}

TEST(TimeDisplacementPixels, AFrameOfAnotherSizeIsResampledFirst) {
    // Gray takes the current frame everywhere; the frames are smaller than
    // the output.
    Fixture f(With([](Settings& s) { s.channel = 5; }));
    ASSERT_EQ(3, f->ComputeFrameRange(10, 100));
    // Only the middle frame, index 1, has the solid colour. A wrong choice of frame would show a
    // green of 2, far outside the tolerance of a fiftieth.
    PixWorld a = Image(2, 2, Other), b = Image(2, 2, Solid), c = Image(2, 2, Other);
    const PixWorld* frames[] = {&a, &b, &c};
    PixWorld map = Image(5, 4, Solid), dest(5, 4);
    f->SetMapWorld(&map);
    f->SetFrameWorlds(frames);
    EXPECT_FALSE(f->Render(dest));
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 5; ++x) {
            // The resampler's footprint loses a little at the edges.
            EXPECT_EQ(Solid(0, 0).alpha, dest.PixelPtr(y, x)->alpha);
            EXPECT_NEAR(Solid(0, 0).green, dest.PixelPtr(y, x)->green, Solid(0, 0).green / 50);
        }
}

TEST(TimeDisplacementPixels, AnAbortOnLine64KeepsTheLinesAbove) {
    Fixture f(With([](Settings& s) { s.channel = 5; }));
    ASSERT_EQ(3, f->ComputeFrameRange(10, 100));
    PixWorld a = Image(1, 130, Solid);
    const PixWorld* frames[] = {&a, &a, &a};
    PixWorld map = Image(1, 130, Solid), dest(1, 130);
    f->SetMapWorld(&map);
    f->SetFrameWorlds(frames);
    f.host.fProgressAnswers = {false, true};
    EXPECT_TRUE(f->Render(dest));
    EXPECT_EQ(Solid(0, 0).red, dest.PixelPtr(63, 0)->red);
    EXPECT_EQ(0, dest.PixelPtr(64, 0)->red);
    EXPECT_EQ(2u, f.host.fProgressCalls.size());
}

} // namespace
