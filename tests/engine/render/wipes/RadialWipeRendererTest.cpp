// The radial wipe renderer through the wipe renderer core: geometry against
// double-precision references, the output step and table, the shortcut at
// the ends of the transition, borders, the matte path and banding.
#include "PixelGrids.h"
#include "ScopedProcessorCount.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "WipeKeyFrames.h"
#include "image/RGBMix.h"
#include "jobs/LensFlareTestParms.h"
#include "render/wipes/RadialWipeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace zkt;
using pixtest::Argb;
using pixtest::kFull;

namespace {

namespace wp = wipeparams;
namespace rp = radialparams;
namespace wb = wipeborder;
using namespace wipekeys;

struct Frame {
    // The background stays null until AddBackground is called, and Render passes that null on as
    // no background. It must therefore be added before Render.
    std::unique_ptr<PixWorld> source, dest, background;
    Frame(SInt32 w, SInt32 h) : source(new PixWorld(w, h)), dest(new PixWorld(w, h)) {
        for (SInt32 y = 0; y < h; ++y) {
            EnginePixel* line = source->LineStart(y);
            for (SInt32 x = 0; x < w; ++x)
                line[x] = pixtest::Pixel(
                    {kFull, (x * 7) % (kFull + 1), (y * 5) % (kFull + 1), kFull / 3});
        }
    }
    void AddBackground(const Argb& colour) {
        background.reset(new PixWorld(source->Width(), source->Height()));
        pixtest::FillWorld(*background, pixtest::Pixel(colour));
    }
};

// The renderer is declared after the host and key and so is destroyed before them. The tests
// declare their Frame ahead of the run, which makes the worlds outlive the renderer too.
struct WipeRun {
    TestHost host;
    StoredKeyFrame key;
    std::unique_ptr<RadialWipeRenderer> renderer;
    bool aborted = false;
};

// Builds and renders; the renderer stays for inspection.
void Render(WipeRun& run, Frame& frame, RadialWipeRenderType type = kRadialEllipse,
            std::unique_ptr<CompositeDataBlock> composite = nullptr,
            const PixWorld* influence = nullptr) {
    // The renderer outlives this function, while the block handed in is freed at its end. Copying
    // it into a static keeps any pointer the renderer holds valid, but the next call with a block
    // overwrites it, so two runs with different blocks must not be in use together.
    static CompositeDataBlock kept;
    CompositeDataBlock* block = nullptr;
    if (composite) {
        kept = *composite;
        block = &kept;
    }
    // Without an influence map the source stands in for it, since that argument is a reference and
    // cannot be null.
    run.renderer = std::make_unique<RadialWipeRenderer>(
        &run.host, &run.key, *frame.source, *frame.dest, influence ? *influence : *frame.source,
        nullptr, nullptr, nullptr, 0, frame.background.get(), block, type);
    // Render reports true when it was aborted; the tests check that through this flag.
    run.aborted = run.renderer->Render();
}

// A pixel's distance from the wipe centre, from the parameters alone.
double Distance(SInt32 y, SInt32 x, double cy, double cx) {
    return std::hypot(double(y) - cy, double(x) - cx);
}

Argb At(const Frame& f, SInt32 y, SInt32 x) {
    return pixtest::At(*f.dest, y, x);
}

} // namespace

TEST(RadialWipeRenderer, HardCircleAgainstReference) {
    struct Case {
        const char* what;
        float startX, startY, radius, stretch;
        RadialWipeRenderType type;
    };
    // The second case puts the centre at column 95.5 of a 64 column frame with a radius of 38.4,
    // so just the columns from 58 on can be inside. The stretch of 50 halves the circle along x,
    // to 8 pixels against 16 along y.
    const Case cases[] = {
        {"centred", 0.5f, 0.5f, 25, 100, kRadialEllipse},
        {"centre outside", 1.5f, 0.5f, 60, 100, kRadialEllipse},
        {"stretch 0.5", 0.5f, 0.5f, 25, 50, kRadialEllipse},
        {"square half extent", 0.5f, 0.5f, 50, 100, kRadialSquare},
    };
    const SInt32 w = 64, h = 48;
    for (const Case& c : cases) {
        Frame frame(w, h);
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[wp::kStartX] = ParameterValue(c.startX);
        run.key.fValues[wp::kStartY] = ParameterValue(c.startY);
        run.key.fValues[rp::kRadius] = ParameterValue(c.radius);
        run.key.fValues[rp::kStretch] = ParameterValue(c.stretch);
        Render(run, frame, c.type);
        ASSERT_FALSE(run.aborted);
        // The start point is a fraction of the frame, and the half pixel turns it into pixel
        // indices: 0.5 of 64 columns is 31.5.
        const double cx = w * c.startX - 0.5, cy = h * c.startY - 0.5;
        // Types 1 and 2 halve the width: a half extent of 25 % of W'.
        const double R = w * c.radius / 100.0 * (c.type == kRadialEllipse ? 1.0 : 0.5);
        const double s = c.stretch / 100.0;
        int inside = 0;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                double d;
                if (c.type == kRadialEllipse) // the limit along x times the stretch
                    d = std::hypot((x - cx) / s, y - cy);
                else
                    d = std::max(std::fabs(x - cx), std::fabs(y - cy));
                // Pixels next to the edge may round to either side, so they are not judged.
                if (std::fabs(d - R) < 0.25)
                    continue;
                const Argb got = At(frame, y, x);
                const Argb src = pixtest::At(*frame.source, y, x);
                EXPECT_EQ(d < R ? kFull : 0, got[0]) << c.what << " at " << y << "," << x;
                // Colour must match the source inside and outside alike, as the wipe changes just
                // the alpha here.
                EXPECT_EQ(src[1], got[1]) << c.what;
                inside += d < R;
            }
        // Guards against a case whose shape misses the frame, which would otherwise pass on its
        // outside pixels alone.
        EXPECT_LT(0, inside) << c.what;
    }
}

TEST(RadialWipeRenderer, SoftEdgeFollowsTheDistance) {
    const SInt32 w = 64, h = 48;
    Frame frame(w, h);
    WipeRun run;
    Defaults(run.key);
    run.key.fValues[rp::kSoftness] = ParameterValue(50.0f);
    Render(run, frame);
    // Softness is 0.35 x 50 % of W' wide around R.
    const double R = 16, S = w * 0.35 * 0.5, cx = 31.5, cy = 23.5;
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const double d = Distance(y, x, cy, cx);
            const double t = std::clamp((R + S / 2 - d) / S, 0.0, 1.0);
            EXPECT_NEAR(kFull * t, At(frame, y, x)[0], kFull * 0.02) << y << "," << x;
        }
}

TEST(RadialWipeRenderer, TransitionEndsAndInversion) {
    // The full pass (test value 5 turns the end shortcut and the square-root
    // table off) at both ends: nothing wiped is white, all wiped black.
    struct Case {
        float completion;
        uint32_t invert;
        int grey;
    };
    // The completion counts what remains, so 100 is nothing wiped and 0 all wiped. Both inversion
    // values expect the same grey, so inverting must not swap the two ends.
    const Case cases[] = {{100, 0, kFull}, {0, 0, 0}, {100, 1, kFull}, {0, 1, 0}};
    // A global that other tests also see. It is put back after the loop, and since the loop uses
    // no ASSERT, a failing comparison cannot leave the test early with the value still set.
    gLensFlareTestParms[5] = 1;
    for (const Case& c : cases) {
        Frame frame(20, 12);
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[wp::kAnimation] = ParameterValue(1u);
        run.key.fValues[wp::kOutput] = ParameterValue(uint32_t(kViewMatte));
        run.key.fValues[wp::kCompletion] = ParameterValue(c.completion);
        run.key.fValues[wp::kInvert] = ParameterValue(c.invert);
        // The red border has to be off the frame at both ends; if it reached a pixel, the three
        // colour channels would no longer be equal.
        SetBorder(run.key, 0, 10, Pix32(255, 255, 0, 0));
        Render(run, frame);
        for (SInt32 y = 0; y < 12; ++y)
            for (SInt32 x = 0; x < 20; ++x)
                EXPECT_EQ((Argb{kFull, c.grey, c.grey, c.grey}), At(frame, y, x))
                    << c.completion << " " << c.invert << " at " << y << "," << x;
    }
    gLensFlareTestParms[5] = 0;
}

TEST(RadialWipeRenderer, ShortcutAtTheEndsPerOutputCode) {
    // A source alpha of three quarters keeps the output codes apart: with nothing wiped, multiply
    // gives three quarters, screen gives full and difference a quarter. The difference is written
    // as kFull - kFull * 3 / 4 in the table because integer division would make kFull / 4 differ
    // by one for some depths.
    const Argb src = {kFull * 3 / 4, 10, 20, 30}, bg = {kFull, 1, 2, 3};
    const Argb white = {kFull, kFull, kFull, kFull}, black = {kFull, 0, 0, 0};
    struct Case {
        uint32_t output;
        bool done, background;
        Argb expected;
    };
    // A background replaces the frame once it is wiped completely. Without one the source colour
    // stays and the output code decides the alpha. The borders-only output is empty, as no border
    // shows at the ends.
    const Case cases[] = {
        {kReplaceAlpha, true, true, bg},
        {kReplaceAlpha, true, false, {0, 10, 20, 30}},
        {kReplaceAlpha, false, true, {kFull, 10, 20, 30}},
        {kMultAlpha, false, false, src},
        {kMultAlpha, true, false, {0, 10, 20, 30}},
        {kScreenAlpha, true, false, src},
        {kScreenAlpha, false, false, {kFull, 10, 20, 30}},
        {kDiffAlpha, true, true, bg},
        {kDiffAlpha, false, false, {kFull - kFull * 3 / 4, 10, 20, 30}},
        {kViewMatte, false, false, white},
        {kViewMatte, true, false, black},
        {kBordersOnly, false, true, {0, 0, 0, 0}},
        {kBordersWithSource, true, true, bg},
        {kBordersWithSource, false, true, src},
    };
    for (const Case& c : cases) {
        Frame frame(6, 5);
        pixtest::FillWorld(*frame.source, pixtest::Pixel(src));
        if (c.background)
            frame.AddBackground(bg);
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[wp::kAnimation] = ParameterValue(2u);
        run.key.fValues[wp::kOutput] = ParameterValue(c.output);
        // Completion is what remains, so a finished wipe has 0.
        run.key.fValues[wp::kCompletion] = ParameterValue(c.done ? 0.0f : 100.0f);
        Render(run, frame);
        EXPECT_EQ(c.expected, At(frame, 2, 3)) << c.output << " " << c.done << " " << c.background;
        // Nothing was built.
        EXPECT_EQ(nullptr, run.renderer->GetInnerTable());
    }
}

TEST(RadialWipeRenderer, OutputTable) {
    struct Case {
        float gamma, offset;
        uint32_t invert;
    };
    const Case cases[] = {{1, 0, 0}, {2, 0, 0}, {0.5f, 10, 0}, {1, -20, 1}, {0.001f, 0, 0}};
    for (const Case& c : cases) {
        Frame frame(4, 4);
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[wp::kGamma] = ParameterValue(c.gamma);
        run.key.fValues[wp::kAlphaOffset] = ParameterValue(c.offset);
        run.key.fValues[wp::kInvert] = ParameterValue(c.invert);
        // Built here rather than through Render, because the table is wanted on its own and no
        // pixel needs to be drawn.
        run.renderer = std::make_unique<RadialWipeRenderer>(
            &run.host, &run.key, *frame.source, *frame.dest, *frame.source, nullptr, nullptr,
            nullptr, 0, nullptr, nullptr, kRadialEllipse);
        run.renderer->MakeOutputLookupTable();
        const SInt32* table = run.renderer->GetOutputTable();
        // Gamma has a floor of 0.01, so the case 0.001 uses the exponent 100 instead of 1000. That
        // still leaves almost every entry below the last at 0.
        const double gamma = std::max(c.gamma, 0.01f);
        // The offset is given in steps of 255 and scaled to the pixel depth, then cut towards
        // zero.
        const int offset = int(double(kFull) / 255.0 * c.offset);
        for (int i : {0, 1, 100, 512, 700, 1023, 1024}) {
            // The order matters: gamma, then inversion, then the offset, then the clamp. With
            // inversion and an offset of -20, entry 0 ends 20 steps below full, and entry 1024
            // becomes 0 - 20 and is held at 0. Offsetting before inverting would brighten instead.
            int v = int(std::floor(kFull * std::pow(i / 1024.0, 1.0 / gamma) + 0.5));
            if (c.invert)
                v = kFull - v;
            v = std::clamp(v + offset, 0, kFull);
            EXPECT_NEAR(v, table[i], 1) << c.gamma << " " << c.offset << " entry " << i;
        }
    }
}

TEST(RadialWipeRenderer, OutputStepPerCode) {
    // Inside the circle index 1024 (o = full), outside 0; half-transparent
    // source pixels.
    const SInt32 w = 32, h = 24;
    // Deliberately not half of kFull, so that a and kFull - a differ, 130 and 125 for 255.
    // Otherwise the difference output could not be told from an unchanged alpha.
    const int a = kFull / 2 + 3;
    struct Case {
        uint32_t output;
        int inside, outside; // alpha, or grey for the matte view
    };
    const Case cases[] = {
        {kReplaceAlpha, kFull, 0},  {kMultAlpha, a, 0},     {kScreenAlpha, kFull, a},
        {kDiffAlpha, kFull - a, a}, {kViewMatte, kFull, 0},
    };
    for (const Case& c : cases) {
        Frame frame(w, h);
        pixtest::FillWorld(*frame.source, pixtest::Pixel({a, 50, 60, 70}));
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[wp::kOutput] = ParameterValue(c.output);
        Render(run, frame);
        // The radius is 8 around (15.5, 11.5). The first pixel lies 0.7 from the centre and the
        // corner more than 19, so both are well clear of the hard edge.
        const Argb in = At(frame, 12, 16), out = At(frame, 0, 0);
        if (c.output == kViewMatte) {
            EXPECT_EQ((Argb{kFull, c.inside, c.inside, c.inside}), in);
            EXPECT_EQ((Argb{kFull, c.outside, c.outside, c.outside}), out);
        } else {
            // Colours are expected unchanged in every one of these codes; just the alpha is
            // combined with the wipe.
            EXPECT_EQ((Argb{c.inside, 50, 60, 70}), in) << c.output;
            EXPECT_EQ((Argb{c.outside, 50, 60, 70}), out) << c.output;
        }
    }
}

TEST(RadialWipeRenderer, BackgroundShowsWhereWiped) {
    const SInt32 w = 32, h = 24;
    const Argb bg = {kFull, 5, 6, 7};
    // Plain over, and the mix back of a Normal blend: both give the
    // background where wiped and the opaque foreground inside.
    for (bool mixer : {false, true}) {
        Frame frame(w, h);
        frame.AddBackground(bg);
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[rp::kSoftness] = ParameterValue(40.0f);
        std::unique_ptr<CompositeDataBlock> block;
        if (mixer)
            block = std::make_unique<CompositeDataBlock>();
        Render(run, frame, kRadialEllipse, std::move(block));
        EXPECT_EQ(bg, At(frame, 0, 0)) << mixer;
        const Argb centre = At(frame, 11, 15), src = pixtest::At(*frame.source, 11, 15);
        EXPECT_EQ(src, centre) << mixer;
        // On the soft edge: opaque, between the two.
        const Argb edge = At(frame, 11, 15 + 8);
        EXPECT_EQ(kFull, edge[0]) << mixer;
    }
}

TEST(RadialWipeRenderer, BordersInSlotOrder) {
    const SInt32 w = 64, h = 48;
    const Pix32 colours[4] = {Pix32(255, 255, 0, 0), Pix32(255, 0, 255, 0), Pix32(255, 0, 0, 255),
                              Pix32(255, 255, 255, 0)};
    const double R = 16, cx = 31.5, cy = 23.5;
    struct Case {
        const char* what;
        uint32_t count;
        int on[4];
        float opacity;
        int expectedBorders;
        int shown; // the slot whose colour the band shows, -1 none
    };
    // The count says how many slots are looked at, so 3 ignores a fourth slot that is on, and 5 is
    // held to the four there are. Slots that are off add no border. An opacity of 0.048 % of a
    // full weight of 256 is about 0.12, which rounds to nothing, and the border is dropped.
    const Case cases[] = {
        {"one", 3, {1, 0, 0, 0}, 100, 1, 0},
        {"later over earlier, four slots", 5, {1, 1, 1, 1}, 100, 4, 3},
        {"off skipped", 3, {0, 1, 0, 0}, 100, 1, 1},
        {"opacity rounds to 0", 3, {1, 0, 0, 0}, 0.048f, 0, -1},
        {"three of four", 3, {1, 1, 1, 1}, 100, 3, 2},
    };
    for (const Case& c : cases) {
        Frame frame(w, h);
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[wb::kCount] = ParameterValue(c.count);
        for (int i = 0; i < 4; ++i)
            if (c.on[i])
                SetBorder(run.key, i, 25, colours[i], 0, 0, 0, c.opacity);
        Render(run, frame);
        EXPECT_EQ(UInt32(c.expectedBorders), run.renderer->GetBorderCount()) << c.what;
        // 25 % of W' / 4: a hard band 4 pixels wide around the edge.
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const double d = Distance(y, x, cy, cx);
                // Skips the pixels around both rims of the band, at distances 14 and 18, where
                // rounding may tip them.
                if (std::fabs(std::fabs(d - R) - 2) < 0.25)
                    continue;
                const Argb got = At(frame, y, x);
                // The last active slot is drawn over the earlier ones, so its colour alone is
                // expected across the band. Elsewhere the plain hard wipe must show through.
                if (c.shown >= 0 && std::fabs(d - R) < 2) {
                    const Argb want =
                        pixtest::Channels(ParameterValue(colours[c.shown]).GetColor());
                    EXPECT_EQ(want, got) << c.what << " at " << y << "," << x;
                } else {
                    EXPECT_EQ(d < R ? kFull : 0, got[0]) << c.what << " at " << y << "," << x;
                }
            }
    }
}

TEST(RadialWipeRenderer, BorderProfiles) {
    Frame frame(40, 20);
    WipeRun run;
    Defaults(run.key);
    // Thickness 40 % of W' / 4 = 4 px; balance 100 puts all softness
    // outside; softness 0 is hard.
    SetBorder(run.key, 0, 40, Pix32(255, 9, 9, 9), 0, 50, 100);
    SetBorder(run.key, 1, 40, Pix32(255, 9, 9, 9), 10, 0, 0);
    Render(run, frame);
    ASSERT_EQ(2u, run.renderer->GetBorderCount());
    // The radius is 10 pixels and the border reaches 2 to either side of it. With all softness
    // outside, the inner rim is hard at 8, while the outer one fades from full at 10 to nothing at
    // 14.
    const float R = 40 * 0.25f;
    const WipeBorder& soft = run.renderer->GetBorder(0);
    EXPECT_FLOAT_EQ(R - 2, soft.fInnerStart);
    EXPECT_FLOAT_EQ(R - 2, soft.fInnerFull);
    EXPECT_FLOAT_EQ(R + 2 + 2, soft.fOuterEnd); // Lo / 2 = 4 x 0.5 x 2 / 2
    EXPECT_FLOAT_EQ(R + 2 + 2 - 4, soft.fOuterFull);
    const WipeBorder& hard = run.renderer->GetBorder(1);
    // The offset moves the middle of the band from 10 to 14, so it spans 12 to 16 with both rims
    // hard.
    const float c = R + 40 * 0.1f; // offset 10 % of W'
    EXPECT_FLOAT_EQ(c - 2, hard.fInnerStart);
    EXPECT_FLOAT_EQ(hard.fInnerStart, hard.fInnerFull);
    EXPECT_FLOAT_EQ(c + 2, hard.fOuterEnd);
    EXPECT_FLOAT_EQ(hard.fOuterFull, hard.fOuterEnd);
    EXPECT_EQ(256u, hard.fFullWeight);
    // One border with an offset is enough to make this false, although the first has none.
    EXPECT_FALSE(run.renderer->HasNoOffsetBorders());
}

TEST(RadialWipeRenderer, TaffyCountZeroAppliesNoShaping) {
    auto render = [](bool taffy) {
        Frame frame(40, 30);
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[rp::kSoftness] = ParameterValue(30.0f);
        if (taffy) {
            // Stretch, angle and taffiness are set but the count stays at its default. The alpha
            // must then match the plain wipe exactly, not just closely.
            run.key.fValues[rp::kTaffyStretch] = ParameterValue(80.0f);
            run.key.fValues[rp::kTaffyAngle] = ParameterValue(30.0f);
            run.key.fValues[rp::kTaffiness] = ParameterValue(100.0f);
        }
        Render(run, frame);
        return pixtest::ChannelGrid(*frame.dest, 0);
    };
    const auto plain = render(false);
    EXPECT_EQ(plain, render(true));
}

TEST(RadialWipeRenderer, InfluenceViewShowsTheMap) {
    const SInt32 w = 16, h = 8;
    Frame frame(w, h);
    PixWorld influence(w, h);
    // The map is carried by alpha alone and its colours are 0. Reading any other channel would
    // show black on both halves.
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            pixtest::Put(influence, y, x, pixtest::Pixel({x < w / 2 ? 0 : kFull, 0, 0, 0}));
    WipeRun run;
    Defaults(run.key);
    run.key.fValues[wp::kInfluence] = ParameterValue(2u);
    run.key.fValues[wp::kChannel] = ParameterValue(2u); // alpha
    Render(run, frame, kRadialEllipse, nullptr, &influence);
    EXPECT_FALSE(run.aborted);
    // The view is opaque grey taken from the map. Both samples lie well away from the seam at
    // column 8.
    EXPECT_EQ((Argb{kFull, 0, 0, 0}), At(frame, 3, 2));
    EXPECT_EQ((Argb{kFull, kFull, kFull, kFull}), At(frame, 3, w - 2));
}

TEST(RadialWipeRenderer, ZoomOfAnEmptyMatteIsTransparent) {
    Frame frame(16, 12);
    // Starts from a visible colour, so a renderer that found nothing to zoom and left the
    // destination alone would fail.
    pixtest::FillWorld(*frame.dest, pixtest::Pixel({kFull, 1, 2, 3}));
    WipeRun run;
    Defaults(run.key);
    run.key.fValues[wp::kOutput] = ParameterValue(uint32_t(kZoom));
    // A radius of 0 makes the matte empty, leaving no area to enlarge.
    run.key.fValues[rp::kRadius] = ParameterValue(0.0f);
    Render(run, frame);
    EXPECT_TRUE(run.renderer->IsMatteMode());
    for (SInt32 y = 0; y < 12; ++y)
        for (SInt32 x = 0; x < 16; ++x)
            EXPECT_EQ((Argb{0, 0, 0, 0}), At(frame, y, x));
}

TEST(RadialWipeRenderer, MattePathWithPostBlurKeepsTheCircle) {
    const SInt32 w = 48, h = 32;
    Frame frame(w, h);
    WipeRun run;
    Defaults(run.key);
    run.key.fValues[wp::kPostBlur] = ParameterValue(40.0f);
    Render(run, frame);
    EXPECT_TRUE(run.renderer->IsMatteMode());
    EXPECT_EQ(kFull, At(frame, 15, 23)[0]);
    EXPECT_EQ(0, At(frame, 0, 0)[0]);
    // Column 35 is 11.5 from the centre, just inside the radius of 12, and would be fully opaque
    // with a hard edge. A value strictly between the limits shows that the blur was applied.
    const int edge = At(frame, 15, 23 + 12)[0];
    EXPECT_LT(0, edge);
    EXPECT_GT(kFull, edge);
}

// A UHD frame with the centre at its top-left corner: distances reach 4406
// pixels, whose 24.8 squares pass 32 bits.
TEST(RadialWipeRenderer, UhdFrameWithTheCentreAtACorner) {
    // The far corner is about 1.13 million units away in 24.8, whose square is near 1.3e12 against
    // the 4.3e9 that 32 bits hold. A wrapped square would bring distant pixels back inside the
    // circle.
    const SInt32 w = 3840, h = 2160;
    Frame frame(w, h);
    WipeRun run;
    Defaults(run.key);
    run.key.fValues[wp::kStartX] = ParameterValue(0.0f);
    run.key.fValues[wp::kStartY] = ParameterValue(0.0f);
    run.key.fValues[rp::kRadius] = ParameterValue(100.0f); // 3840 px
    run.key.fValues[rp::kSoftness] = ParameterValue(10.0f);
    Render(run, frame);
    const double R = 3840, S = w * 0.35 * 0.1, c = -0.5;
    // Samples some 5,500 of the 8.3 million pixels. The edge is 134.4 pixels wide, from 3772.8 to
    // 3907.2, so the coarse grid still meets it.
    for (SInt32 y = 0; y < h; y += 37)
        for (SInt32 x = 0; x < w; x += 41) {
            const double d = Distance(y, x, c, c);
            const double t = std::clamp((R + S / 2 - d) / S, 0.0, 1.0);
            EXPECT_NEAR(kFull * t, At(frame, y, x)[0], kFull * 0.02) << y << "," << x;
        }
    // The far corner is not on the sampled grid, so it is checked by itself, along with a bottom
    // row pixel about 2944 from the centre that must be full.
    EXPECT_EQ(0, At(frame, h - 1, w - 1)[0]);
    EXPECT_EQ(kFull, At(frame, h - 1, 2000)[0]);
}

TEST(RadialWipeRenderer, BandedEqualsSerial) {
    auto render = [](int processors, bool queue) {
        // Pins the processor count while the lambda runs. A value of 1 in the test parameter below
        // turns the queue off, giving the serial reference.
        ScopedProcessorCount pin(processors);
        gLensFlareTestParms[0] = queue ? 0 : 1;
        // 61 rows do not divide evenly by 4 and are fewer than 64, so the runs meet uneven bands
        // and more processors than rows.
        Frame frame(72, 61);
        frame.AddBackground({kFull * 3 / 4, 9, 80, 200});
        WipeRun run;
        Defaults(run.key);
        run.key.fValues[rp::kSoftness] = ParameterValue(40.0f);
        run.key.fValues[rp::kStretch] = ParameterValue(70.0f);
        run.key.fValues[rp::kAngle] = ParameterValue(30.0f);
        // Texture noise is the sensitive part: a pixel's noise must not depend on the band it
        // falls in or on the order in which bands run, or the grids would differ.
        run.key.fValues[wp::kTexture] = ParameterValue(2u);
        run.key.fValues[wp::kTextureIntensity] = ParameterValue(50.0f);
        run.key.fValues[wp::kNoiseIntensity] = ParameterValue(20.0f);
        SetBorder(run.key, 0, 10, Pix32(255, 255, 0, 0), 0, 50, 20, 80);
        SetBorder(run.key, 1, 5, Pix32(200, 0, 255, 0), 5, 30, -50, 60);
        auto block = std::make_unique<CompositeDataBlock>();
        block->fMixApplyMode = ePixelApplyScreen;
        Render(run, frame, kRadialEllipse, std::move(block));
        // Put back before the lambda returns, so the next run and later tests start from the
        // default.
        gLensFlareTestParms[0] = 0;
        std::vector<pixtest::Grid> grids;
        for (int k = 0; k < 4; ++k)
            grids.push_back(pixtest::ChannelGrid(*frame.dest, k));
        return grids;
    };
    const auto serial = render(1, false);
    EXPECT_EQ(serial, render(4, true));
    EXPECT_EQ(serial, render(64, true));
}

TEST(RadialWipeRenderer, AbortAtACheckPoint) {
    // The matte path asks first after making the matte, the direct path
    // after the white noise.
    for (bool matte : {true, false}) {
        Frame frame(24, 16);
        WipeRun run;
        Defaults(run.key);
        if (matte) {
            run.key.fValues[wp::kPostBlur] = ParameterValue(10.0f);
        } else {
            run.key.fValues[wp::kTexture] = ParameterValue(2u);
            run.key.fValues[wp::kTextureIntensity] = ParameterValue(50.0f);
            run.key.fValues[wp::kNoiseIntensity] = ParameterValue(20.0f);
        }
        // The first progress question is answered with true, which asks for an abort. A single
        // recorded call shows that the renderer stopped there and asked nothing further.
        run.host.fProgressAnswers = {true};
        Render(run, frame);
        EXPECT_TRUE(run.aborted) << matte;
        EXPECT_EQ(1u, run.host.fProgressCalls.size()) << matte;
    }
}

TEST(RadialWipeRenderer, MattePathLaysTheBordersOverTheResult) {
    const SInt32 w = 64, h = 48;
    Frame frame(w, h);
    WipeRun run;
    Defaults(run.key);
    run.key.fValues[wp::kPostBlur] = ParameterValue(40.0f);
    const Pix32 colour(255, 0, 200, 100);
    // A thickness of 25 % of the width, divided by 4, makes the band 4 pixels wide around the
    // radius of 16.
    SetBorder(run.key, 0, 25, colour);
    Render(run, frame);
    ASSERT_TRUE(run.renderer->IsMatteMode());
    const Argb want = pixtest::Channels(ParameterValue(colour).GetColor());
    // The band 14..18 pixels from the centre, drawn opaque.
    for (SInt32 x : {31 + 15, 31 - 15})
        EXPECT_EQ(want, At(frame, 23, x)) << x;
    EXPECT_EQ(kFull, At(frame, 23, 31)[0]);
    EXPECT_EQ(0, At(frame, 0, 0)[0]);
}
