// The linear, stripe, criss-cross, rectangular and textured wipe renderers
// on keyframes made by hand: their geometry against references computed
// here from the parameters, the stripe layouts, the ends of an animated
// transition and the limits of the textured cut.
#include "PixelGrids.h"
#include "StoredKeyFrame.h"
#include "TestHost.h"
#include "WipeKeyFrames.h"
#include "jobs/LensFlareTestParms.h"
#include "render/noise/ProcNoiseRenderer.h"
#include "render/wipes/CrissCrossWipeRenderer.h"
#include "render/wipes/LinearWipeRenderer.h"
#include "render/wipes/RectangularWipeRenderer.h"
#include "render/wipes/TexturedWipeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace zkt;
using pixtest::Argb;
using pixtest::kFull;

namespace {

namespace wp = wipeparams;
namespace lp = linearparams;
using namespace wipekeys;

// Holds a source and a destination of the same size. The source is opaque, its red rises by 7 a
// column and its green by 5 a row, both wrapping past kFull, and its blue stays at kFull / 3.
// Neighbouring pixels therefore differ, so a border colour or a pixel copied from the wrong place
// stands out. Channels run alpha, red, green, blue, which is why Alpha reads index 0; like the
// pixtest helpers it takes the row before the column.
struct Frame {
    std::unique_ptr<PixWorld> source, dest;
    Frame(SInt32 w, SInt32 h) : source(new PixWorld(w, h)), dest(new PixWorld(w, h)) {
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                pixtest::Put(*source, y, x,
                             pixtest::Pixel(
                                 {kFull, (x * 7) % (kFull + 1), (y * 5) % (kFull + 1), kFull / 3}));
    }
    int Alpha(SInt32 y, SInt32 x) const { return pixtest::At(*dest, y, x)[0]; }
};

// The float parameter makes an integer literal such as 20 arrive as a float value. Choices and
// switches go through Option instead, which stores a uint32_t, so picking the wrong helper stores
// the wrong type under the id.
void Set(StoredKeyFrame& k, uint32_t id, float v) {
    k.fValues[id] = ParameterValue(v);
}
void Option(StoredKeyFrame& k, uint32_t id, uint32_t v) {
    k.fValues[id] = ParameterValue(v);
}

// The defaults plus what the stripe renderers read.
void LinearDefaults(StoredKeyFrame& k) {
    // Runs first so that the values below win over whatever Defaults put under the same ids. The
    // tests apply their own values after this function for the same reason.
    Defaults(k);
    Set(k, lp::kStripeCount, 1);
    // The second stripe set's ids lie kSetOffset above the first set's, so both sets begin with
    // one stripe.
    Set(k, lp::kStripeCount + lp::kSetOffset, 1);
    Option(k, lp::kFitStripes, 1);
    Set(k, 0x71006D, 100); // pattern detail scale
}

// Pixel centres against the default centre.
double Cx(SInt32 w) {
    // Pixel x covers x to x + 1, so the middle of the frame lies at w / 2 - 0.5 when counted in
    // pixel indices. For 40 columns that is 19.5, between columns 19 and 20.
    return w / 2.0 - 0.5;
}
double Cy(SInt32 h) {
    return h / 2.0 - 0.5;
}

// Full alpha where inside is more than 0.25 pixels inside the edge, none
// where it is more than that outside; margin(x, y) is negative inside.
void ExpectSplit(const Frame& f, const std::function<double(SInt32, SInt32)>& margin,
                 const char* what) {
    // Counts the pixels compared on either side. Without the two checks at the end, a margin that
    // put the whole frame on one side, or skipped every pixel, would pass without having tested an
    // edge.
    int inside = 0, outside = 0;
    for (SInt32 y = 0; y < f.dest->Height(); ++y)
        for (SInt32 x = 0; x < f.dest->Width(); ++x) {
            // The margin is a signed distance in pixels. Within a quarter pixel of the edge,
            // rounding in the renderer may tip a pixel either way, so those pixels are left out
            // instead of being given a tolerance in alpha.
            const double m = margin(x, y);
            if (std::fabs(m) < 0.25)
                continue;
            EXPECT_EQ(m < 0 ? kFull : 0, f.Alpha(y, x)) << what << " at " << x << "," << y;
            (m < 0 ? inside : outside)++;
        }
    EXPECT_GT(inside, 0) << what;
    EXPECT_GT(outside, 0) << what;
}

// ---- Linear ----

TEST(LinearWipeRenderer, HardEdgeAlongTheDirection) {
    const SInt32 w = 40, h = 30;
    // Covers both axes, a slanted edge and a direction in another quadrant, where the cosine and
    // the sine are both negative or differ in sign.
    for (float angle : {0.0f, 90.0f, 30.0f, -135.0f}) {
        Frame frame(w, h);
        TestHost host;
        StoredKeyFrame key;
        LinearDefaults(key);
        Set(key, 0x710006, angle);
        Set(key, 0x710003, 20);
        LinearWipeRenderer r(&host, &key, *frame.source, *frame.dest, *frame.source, nullptr,
                             nullptr, nullptr, nullptr, kLinearWipeLinear, 0);
        // Render returns true when it was aborted, so false means that it ran to the end and the
        // destination can be examined.
        ASSERT_FALSE(r.Render());
        // Rows grow downwards, hence the negated angle. The edge lies 20 % of the width from the
        // centre, 8 pixels here, whatever the direction. At angle 0 the margin is x - 19.5 - 8, so
        // column 27 is inside and 28 outside. At 90 it is 14.5 - y - 8, so row 7 is inside and row
        // 6 outside.
        const double a = -angle * M_PI / 180.0, edge = 0.2 * w;
        ExpectSplit(
            frame,
            [&](SInt32 x, SInt32 y) {
                return (x - Cx(w)) * std::cos(a) + (y - Cy(h)) * std::sin(a) - edge;
            },
            "linear");
        EXPECT_FALSE(r.HasEdgePosition()) << "no variance: one step";
        EXPECT_EQ(1u, r.GetTableLength());
    }
}

// A centre far off the frame behind the edge: both terms of every pixel's
// distance saturate, and their sum keeps the frame outside the edge.
TEST(LinearWipeRenderer, FarOffCentreKeepsTheFrameOutside) {
    Frame frame(8, 6);
    TestHost host;
    StoredKeyFrame key;
    LinearDefaults(key);
    // The centre is given as a fraction of the frame, so it lies 8e7 pixels to the left and 6e7
    // above. At -45 the cosine and sine are both about 0.71, and the x term alone comes to some
    // 5.7e7 pixels, or 1.4e10 in 24.8, far past the 2.1e9 an SInt32 holds. A term that wrapped
    // could turn negative and put pixels inside.
    Set(key, 0x710006, -45);
    Set(key, 0x710001, -1e7f);
    Set(key, 0x710002, -1e7f);
    LinearWipeRenderer r(&host, &key, *frame.source, *frame.dest, *frame.source, nullptr, nullptr,
                         nullptr, nullptr, kLinearWipeLinear, 0);
    ASSERT_FALSE(r.Render());
    for (SInt32 y = 0; y < 6; ++y)
        for (SInt32 x = 0; x < 8; ++x)
            EXPECT_EQ(0, frame.Alpha(y, x)) << x << "," << y;
}

TEST(LinearWipeRenderer, AnimatedEndsLeaveEdgeAndBordersOutside) {
    const SInt32 w = 32, h = 20;
    // With the animation on, completion 0 must leave the frame fully transparent and 100 fully
    // opaque. The soft edge, 30 wide, and the border's own offset and softness must both have
    // moved off the frame at either end, even with a slanted direction.
    for (float done : {0.0f, 100.0f}) {
        Frame frame(w, h);
        TestHost host;
        StoredKeyFrame key;
        LinearDefaults(key);
        Option(key, wp::kAnimation, 2);
        Set(key, wp::kCompletion, done);
        Set(key, 0x710004, 30);
        Set(key, 0x710006, 30);
        // An offset border keeps the renderer from its shortcut.
        SetBorder(key, 0, 20, Pix32(255, 255, 0, 0), 10, 50);
        LinearWipeRenderer r(&host, &key, *frame.source, *frame.dest, *frame.source, nullptr,
                             nullptr, nullptr, nullptr, kLinearWipeLinear, 0);
        ASSERT_FALSE(r.Render());
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const Argb got = pixtest::At(*frame.dest, y, x);
                const Argb src = pixtest::At(*frame.source, y, x);
                // Red is the telling channel for the border: across 32 columns the source red
                // reaches at most 31 x 7 = 217, and the border is pure red. The source colour is
                // expected to survive even where alpha is 0.
                EXPECT_EQ(done == 100 ? kFull : 0, got[0]) << done << " at " << x << "," << y;
                EXPECT_EQ(src[1], got[1]) << "a border reached " << x << "," << y;
            }
    }
}

TEST(LinearWipeRenderer, AVarianceSpansTheEdgeFromCornerToCorner) {
    const SInt32 w = 40, h = 30;
    Frame frame(w, h);
    TestHost host;
    StoredKeyFrame key;
    LinearDefaults(key);
    Set(key, 0x710006, 0);
    // One block of variance bends the edge, so a single pair of limits no longer serves the whole
    // frame and the renderer needs a table indexed by the position along the edge.
    Option(key, wipevariance::kBlockCount, 1);
    Option(key, wipevariance::kKind, 10); // a parabola along the edge
    Set(key, wipevariance::kAmount, 50);
    LinearWipeRenderer r(&host, &key, *frame.source, *frame.dest, *frame.source, nullptr, nullptr,
                         nullptr, nullptr, kLinearWipeLinear, 0);
    ASSERT_FALSE(r.Render());
    EXPECT_TRUE(r.HasEdgePosition());
    // Angle 0: the edge runs down the frame, from the top corners at -cy to
    // the bottom ones at h - cy, widened to whole pixels.
    EXPECT_EQ(UInt32(std::ceil(h - Cy(h)) - std::floor(-Cy(h))), r.GetTableLength());
    // The offset turns a position along the edge into a table index that is never negative: -14.5
    // + 15 = 0.5 falls in entry 0.
    EXPECT_FLOAT_EQ(float(-std::floor(-Cy(h))), r.GetEdgeOffset());
    // The limits now differ along the edge.
    const DistanceTable* outer = r.GetOuterTable();
    // Compares the end of the table with its middle, where a parabola differs most. A straight
    // edge would give equal entries.
    EXPECT_NE(outer->Value(0), outer->Value(int(r.GetTableLength() / 2)));
}

// ---- Stripes ----

struct StripeRun {
    // The renderer is declared last and so is destroyed before the host, key and frame it was
    // built on. The constructor lays the stripes out, which lets the layout tests read them
    // without calling Render.
    TestHost host;
    StoredKeyFrame key;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<LinearWipeRenderer> renderer;
    StripeRun(SInt32 w, SInt32 h, float count, const std::function<void(StoredKeyFrame&)>& set) {
        frame = std::make_unique<Frame>(w, h);
        LinearDefaults(key);
        // Angle and count are set before the callback runs, so a test can still override them.
        Set(key, 0x710006, 0);
        Set(key, lp::kStripeCount, count);
        set(key);
        renderer = std::make_unique<LinearWipeRenderer>(&host, &key, *frame->source, *frame->dest,
                                                        *frame->source, nullptr, nullptr, nullptr,
                                                        nullptr, kLinearWipeStripes, 0);
    }
};

TEST(LinearWipeRenderer, OneStripeSitsAtTheCentreShiftedByTheOffset) {
    const SInt32 w = 40, h = 30;
    StripeRun run(w, h, 1, [](StoredKeyFrame& k) { Set(k, lp::kStripeOffset, 50); });
    ASSERT_EQ(1u, run.renderer->GetNumStripes());
    // Angle 0: the stripes' normal points down the rows; the offset moves
    // the stripe by -(W x 50 / 200) along it.
    const Vector2& c = run.renderer->GetStripe(0).GetCentre();
    EXPECT_FLOAT_EQ(float(Cx(w)), c.x);
    EXPECT_NEAR(Cy(h) - w * 50.0 / 200.0, c.y, 1e-4);
}

// A stripe far off the frame: its terms saturate, and so does the distance,
// which stays the largest there is instead of wrapping round.
TEST(LinearStripe, FarOffStripeSaturatesItsDistance) {
    PixWorld world(4, 3);
    // The two angles are half a turn apart, so the signed distance is hugely positive for one and
    // hugely negative for the other. Both must end at INT32_MAX. The negative side needs care, as
    // INT32_MIN has no positive counterpart in 32 bits.
    for (float angle : {45.0f, -135.0f}) {
        LinearStripe stripe;
        stripe.Initialize(Vector2(-1e9f, 1e9f), angle, 0, world, 1, 1);
        for (SInt32 row = 0; row < 3; ++row)
            for (SInt32 column = 0; column < 4; ++column)
                EXPECT_EQ(INT32_MAX, stripe.Distance(row, column)) << angle;
    }
    // Near the frame the distance is the plain one: |y - 1| in 24.8.
    LinearStripe near;
    // At angle 0 just the row counts: row 2 is one pixel from the centre at y = 1, hence 256, and
    // the columns 3 and 0 make no difference.
    near.Initialize(Vector2(2, 1), 0, 0, world, 1, 1);
    EXPECT_EQ(256, near.Distance(2, 3));
    EXPECT_EQ(0, near.Distance(1, 0));
}

TEST(LinearWipeRenderer, StripeCountsOutsideTheRangeAreKeptInside) {
    // Counts below one, negative ones included, become a single stripe, and 2.5 becomes 3 rather
    // than being cut to 2. The upper limit is kMaxStripes.
    for (auto [count, expected] :
         {std::pair<float, UInt32>{0.2f, 1}, {-4, 1}, {2.5f, 3}, {5000, UInt32(lp::kMaxStripes)}}) {
        StripeRun run(20, 10, count, [](StoredKeyFrame&) {});
        EXPECT_EQ(expected, run.renderer->GetNumStripes()) << count;
    }
}

TEST(LinearWipeRenderer, RandomizeOffSpacesTheStripesEvenly) {
    const SInt32 w = 40, h = 30;
    for (float seed : {0.0f, 37.0f}) {
        // Every random amount is at full strength, but the randomize option keeps its default.
        // Neither the seeds nor the amounts may then move a stripe or change its width.
        StripeRun run(w, h, 4, [&](StoredKeyFrame& k) {
            Set(k, lp::kSeed, seed);
            Set(k, lp::kSecondSeed, seed);
            Set(k, lp::kRandomAmount, 100);
            Set(k, lp::kRandomPosition, 100);
            Set(k, lp::kRandomWidth, 100);
        });
        // Fitted: the span across is the height, s = 3/4 x 15, step 2s/3.
        const double s = 0.75 * h / 2.0, step = 2 * s / 3;
        for (UInt32 i = 0; i < 4; ++i) {
            const LinearStripe& stripe = run.renderer->GetStripe(i);
            EXPECT_NEAR(Cy(h) - s + i * step, stripe.GetCentre().y, 1e-3) << seed << " " << i;
            EXPECT_EQ(0.0f, stripe.GetWidthOffset());
        }
    }
}

// The noise line the stripes draw their random shifts from.
std::vector<float> NoiseLine(float seed, UInt32 n) {
    ProcNoiseDataBlock block;
    block.horizontalScale = block.verticalScale = 1.0f;
    block.depth = seed * 0.1f;
    // The running shift also reads entry n, so n + 1 values are needed. Short layouts still use a
    // line of 102: 5 stripes give 102 values and 150 give 151, which is why the test below runs
    // both counts.
    std::vector<float> line(std::max<UInt32>(n + 1, 102));
    ProcNoiseRenderer(nullptr, nullptr, block)
        .RenderNormalizedLine(line.data(), UInt32(line.size()), true);
    return line;
}

TEST(LinearWipeRenderer, RandomPositionsAndTheCoherentRunningShift) {
    const SInt32 w = 40, h = 30;
    for (UInt32 n : {5u, 150u}) {
        // Mode 2 shifts each stripe by its own noise value; mode 3 adds the values up, so
        // neighbouring stripes drift together.
        for (UInt32 mode : {2u, 3u}) {
            StripeRun run(w, h, float(n), [&](StoredKeyFrame& k) {
                Option(k, lp::kRandomize, mode);
                Set(k, lp::kRandomAmount, 50);
                Set(k, lp::kRandomPosition, 40);
                Set(k, lp::kSecondSeed, 7);
            });
            const std::vector<float> A = NoiseLine(7, n);
            // The amount of 50 % and the position of 40 give 40 x 0.5 x 40 / 500 = 1.6 pixels for
            // a noise value of 1.
            const double spread = w * 0.5 * 40 / 500.0;
            const double s = double(n - 1) * (h / 2.0) / n, step = 2 * s / (n - 1);
            // The running sum starts from an offset scaled by half the stripe count and taken from
            // the entry after the last stripe's: for 5 stripes it is -1.6 x 2.5 x A[5] = -4 x
            // A[5].
            double g = -spread * n / 2.0 * A[n];
            for (UInt32 i = 0; i < n; ++i) {
                double d = i * step;
                if (mode == 3) {
                    // The sum grows before it is used, so stripe 0 already carries A[0]. Swapping
                    // the two steps would move every stripe by one noise value.
                    g += spread * A[i];
                    d += g;
                } else {
                    d += spread * A[i];
                }
                EXPECT_NEAR(Cy(h) - s + d, run.renderer->GetStripe(i).GetCentre().y, 2e-3)
                    << n << " stripes, mode " << mode << ", stripe " << i;
            }
        }
    }
}

TEST(LinearWipeRenderer, StripesRevealAroundTheirCentreLines) {
    const SInt32 w = 40, h = 30;
    StripeRun run(w, h, 3, [](StoredKeyFrame& k) { Set(k, 0x710003, 15); });
    ASSERT_FALSE(run.renderer->Render());
    // Three stripes lie at rows 4.5, 14.5 and 24.5. The width of 15 % is shared among them, so
    // each reaches 0.15 x 40 / 3 = 2 pixels to either side. With three stripes the step equals s,
    // which is why the loop can use s for both.
    const double s = 2.0 / 3.0 * h / 2.0, half = 0.15 * w / 3;
    ExpectSplit(
        *run.frame,
        [&](SInt32, SInt32 y) {
            double best = 1e9;
            // The nearest centre line decides, so the frame is inside wherever at least one stripe
            // covers it.
            for (int i = 0; i < 3; ++i)
                best = std::min(best, std::fabs(y - (Cy(h) - s + i * s)));
            return best - half;
        },
        "stripes");
}

// ---- Criss-cross ----

struct CrossRun {
    TestHost host;
    StoredKeyFrame key;
    Frame frame{36, 28};
    std::unique_ptr<CrissCrossWipeRenderer> renderer;
    explicit CrossRun(uint32_t combine, const std::function<void(StoredKeyFrame&)>& set = {}) {
        LinearDefaults(key);
        Option(key, CrissCrossWipeRenderer::kCombine, combine);
        // Gives both sets two stripes at 20 % width. Angles 0 and 90 then make set 1 run along the
        // rows and set 2 along the columns, so the two can be told apart.
        for (uint32_t o : {0u, uint32_t(lp::kSetOffset)}) {
            Set(key, lp::kStripeCount + o, 2);
            Set(key, 0x710003 + o, 20);
        }
        Set(key, 0x710006, 0);
        Set(key, 0x711006, 90);
        // The default argument is an empty std::function, and calling that would throw.
        if (set)
            set(key);
        renderer = std::make_unique<CrissCrossWipeRenderer>(
            &host, &key, *frame.source, *frame.dest, *frame.source, nullptr, nullptr, nullptr);
    }
    // Inside set 1's rows or set 2's columns; negative inside.
    double Rows(SInt32, SInt32 y) const {
        // Here s is 7 and half is 3.6, so the stripes are centred on rows 6.5 and 20.5. The width
        // is a share of the frame's width even for these horizontal stripes.
        const double s = 0.5 * 28 / 2.0, half = 0.2 * 36 / 2;
        return std::min(std::fabs(y - (Cy(28) - s)), std::fabs(y - (Cy(28) + s))) - half;
    }
    double Columns(SInt32 x, SInt32) const {
        const double s = 0.5 * 36 / 2.0, half = 0.2 * 36 / 2;
        return std::min(std::fabs(x - (Cx(36) - s)), std::fabs(x - (Cx(36) + s))) - half;
    }
};

TEST(CrissCrossWipeRenderer, IntersectUnionAndOneSetAlone) {
    struct Case {
        uint32_t combine;
        std::function<double(const CrossRun&, SInt32, SInt32)> margin;
    };
    // With margins negative inside, the larger of the two is negative just where both sets cover
    // the pixel, an intersection; the smaller is negative where either does, a union. Codes 2 and
    // 3 use one set by itself.
    const Case cases[] = {
        {0, [](const CrossRun& r, SInt32 x,
               SInt32 y) { return std::max(r.Rows(x, y), r.Columns(x, y)); }},
        {1, [](const CrossRun& r, SInt32 x,
               SInt32 y) { return std::min(r.Rows(x, y), r.Columns(x, y)); }},
        {2, [](const CrossRun& r, SInt32 x, SInt32 y) { return r.Rows(x, y); }},
        {3, [](const CrossRun& r, SInt32 x, SInt32 y) { return r.Columns(x, y); }},
    };
    for (const Case& c : cases) {
        CrossRun run(c.combine);
        ASSERT_FALSE(run.renderer->Render());
        ExpectSplit(
            run.frame, [&](SInt32 x, SInt32 y) { return c.margin(run, x, y); }, "criss-cross");
    }
}

TEST(CrissCrossWipeRenderer, TheSecondSetAloneNeverReadsTheFirst) {
    // Set 1 at a width that would cover everything changes nothing.
    CrossRun wide(3, [](StoredKeyFrame& k) { Set(k, 0x710003, 400); });
    CrossRun plain(3);
    ASSERT_FALSE(wide.renderer->Render());
    ASSERT_FALSE(plain.renderer->Render());
    EXPECT_EQ(pixtest::ChannelGrid(*plain.frame.dest, 0),
              pixtest::ChannelGrid(*wide.frame.dest, 0));
}

TEST(CrissCrossWipeRenderer, TiesKeepTheFirstSet) {
    // Both sets alike: every distance ties and set 1 decides.
    CrossRun run(0, [](StoredKeyFrame& k) { Set(k, 0x711006, 0); });
    ASSERT_FALSE(run.renderer->Render());
    const WipeLine line{};
    for (SInt32 y = 0; y < 28; y += 3)
        for (SInt32 x = 0; x < 36; x += 5) {
            // Starts at a value that names neither set, so a call that left it unwritten would
            // fail. The distance returned in value is not checked.
            UInt32 which = 9;
            SInt32 value;
            run.renderer->ComputeIndex(x, line, y, value, &which);
            EXPECT_EQ(0u, which) << x << "," << y;
        }
}

TEST(CrissCrossWipeRenderer, ABorderFollowsTheChosenStripeEdgeInEveryOutput) {
    const Argb red{kFull, kFull, 0, 0};
    for (uint32_t output : {kReplaceAlpha, kBordersOnly, kScreenAlpha}) {
        CrossRun run(2, [&](StoredKeyFrame& k) {
            Option(k, wp::kOutput, output);
            SetBorder(k, 0, 100, Pix32(255, 255, 0, 0));
        });
        ASSERT_FALSE(run.renderer->Render());
        // The band (thickness 100 x 0.35 x W / 400) straddles set 1's edge.
        const double half = 0.5 * 100 * 0.35 * 36 / 400;
        int near = 0;
        for (SInt32 y = 0; y < 28; ++y)
            for (SInt32 x = 0; x < 36; x += 7) {
                const double m = run.Rows(x, y);
                const Argb got = pixtest::At(*run.frame.dest, y, x);
                if (std::fabs(m) < half - 0.5) {
                    EXPECT_EQ(red, got) << output << " on the edge at " << x << "," << y;
                    ++near;
                } else if (std::fabs(m) > half + 0.5) {
                    // The source's blue is kFull / 3 everywhere, so a plain source pixel cannot be
                    // mistaken for the red border.
                    EXPECT_NE(red, got) << output << " off the edge at " << x << "," << y;
                }
            }
        EXPECT_GT(near, 0);
    }
}

// ---- Rectangular ----

struct RectRun {
    TestHost host;
    StoredKeyFrame key;
    Frame frame{40, 24};
    std::unique_ptr<RectangularWipeRenderer> renderer;
    explicit RectRun(const std::function<void(StoredKeyFrame&)>& set) {
        Defaults(key);
        Set(key, 0x710006, 0);
        Set(key, 0x710003, 40);
        set(key);
        renderer = std::make_unique<RectangularWipeRenderer>(&host, &key, *frame.source,
                                                             *frame.dest, *frame.source, nullptr,
                                                             nullptr, nullptr, nullptr);
    }
};

TEST(RectangularWipeRenderer, SquareAtStretchOneAndTheImageAspect) {
    for (bool aspect : {false, true}) {
        RectRun run([&](StoredKeyFrame& k) { Option(k, 0x710057, aspect ? 1 : 0); });
        ASSERT_FALSE(run.renderer->Render());
        // Half width 20 % of W; with the image's aspect the height's share.
        const double across = aspect ? 0.2 * 40 * 24 / 40 : 0.2 * 40;
        const double along = aspect ? across * 40 / 24 : across;
        ExpectSplit(
            run.frame,
            [&](SInt32 x, SInt32 y) {
                // The larger of the two axis margins decides, since a pixel is inside the
                // rectangle when it is inside along both axes.
                return std::max(std::fabs(x - Cx(40)) - along, std::fabs(y - Cy(24)) - across);
            },
            aspect ? "image aspect" : "square");
    }
}

TEST(RectangularWipeRenderer, TheBoundaryIsHalfwayThroughTheSoftEdge) {
    // Width 50 % on 40 columns: half width 10, the boundary at column
    // centre 19.5 + 10 - on no pixel; shift the centre by half a pixel.
    RectRun run([](StoredKeyFrame& k) {
        Set(k, 0x710003, 50);
        Set(k, 0x710004, 50);
        Set(k, wp::kStartX, 0.5f + 0.5f / 40);
    });
    ASSERT_FALSE(run.renderer->Render());
    // The centre has moved to 40 x 0.5125 - 0.5 = 20, so the edge is exactly on column 30. Row 12
    // is close to the middle, so the columns alone decide the distance.
    EXPECT_EQ(0, run.renderer->BoundaryDistance(12, 30));
    EXPECT_NEAR(kFull / 2.0, run.frame.Alpha(12, 30), kFull / 100.0 + 1);
}

TEST(RectangularWipeRenderer, RemainingOneCoversEveryCorner) {
    for (float stretch : {100.0f, 40.0f}) {
        RectRun run([&](StoredKeyFrame& k) {
            Option(k, wp::kAnimation, 2);
            Set(k, wp::kCompletion, 100);
            Set(k, 0x710004, 60);
            Set(k, 0x710005, stretch);
            Set(k, 0x710006, 20);
            SetBorder(k, 0, 30, Pix32(255, 0, 255, 0), 5, 40);
        });
        ASSERT_FALSE(run.renderer->Render());
        // A rectangle is convex, so once the four corners lie inside it the rest of the frame does
        // too, whatever its stretch and angle.
        for (auto [y, x] : {std::pair<SInt32, SInt32>{0, 0}, {0, 39}, {23, 0}, {23, 39}})
            EXPECT_EQ(kFull, run.frame.Alpha(y, x)) << stretch << " at " << x << "," << y;
    }
}

// ---- Textured ----

struct TextureRun {
    TestHost host;
    StoredKeyFrame key;
    Frame frame{12, 8};
    std::unique_ptr<TexturedWipeRenderer> renderer;
    // With animation 0 the cut comes from the amount; with 2 it follows the completion, which the
    // default of 50 leaves halfway.
    TextureRun(float amount, float softness, uint32_t animation = 0, float done = 50) {
        Defaults(key);
        Set(key, 0x710059, amount);
        Set(key, 0x710004, softness);
        Option(key, wp::kAnimation, animation);
        Set(key, wp::kCompletion, done);
        renderer = std::make_unique<TexturedWipeRenderer>(&host, &key, *frame.source, *frame.dest,
                                                          *frame.source, nullptr, nullptr, nullptr,
                                                          nullptr);
    }
};

TEST(TexturedWipeRenderer, WithoutMapsTheWholeFrameSwitchesAtOnce) {
    struct Case {
        float amount, softness;
        int alpha; // everywhere
    };
    const Case cases[] = {
        {-10, 20, 0},       // amount + softness / 2 <= 0
        {10, 20, kFull},    // amount - softness / 2 >= 0
        {0, 20, kFull / 2}, // halfway: index 512
        {0, 0, 0},          // softness 0: inner = outer = 0, value 0 is outer
        {0.01f, 0, kFull},  // just above
    };
    // No map gives every pixel the value 0, so where 0 falls between the limits amount - softness
    // / 2 and amount + softness / 2 settles the whole frame.
    for (const Case& c : cases) {
        TextureRun run(c.amount, c.softness);
        ASSERT_FALSE(run.renderer->Render());
        for (SInt32 y = 0; y < 8; ++y)
            for (SInt32 x = 0; x < 12; ++x)
                EXPECT_NEAR(c.alpha, run.frame.Alpha(y, x), 1)
                    << c.amount << "/" << c.softness << " at " << x << "," << y;
    }
}

TEST(TexturedWipeRenderer, AnimatedEndsWhateverTheDepth) {
    for (float done : {0.0f, 100.0f}) {
        // A depth of -500 would leave the frame empty without animation, so a full alpha at 100
        // shows that the completion takes over.
        TextureRun run(-500, 10, 2, done);
        ASSERT_FALSE(run.renderer->Render());
        EXPECT_EQ(done == 100 ? kFull : 0, run.frame.Alpha(3, 4)) << done;
    }
    // Between the ends the depth sweeps the values' range and the cut.
    TextureRun half(0, 10, 2, 50);
    EXPECT_NEAR(0.0f, half.renderer->GetTextureDepth(), 1e-3);
    EXPECT_FLOAT_EQ(102.4f, half.renderer->GetSoftness());
}

TEST(TexturedWipeRenderer, ViewInvertedMatteWritesEveryPixel) {
    TextureRun run(10, 20);
    // TextureRun has already built a renderer from the earlier key, so a new one is made after the
    // output option changes.
    Option(run.key, wp::kOutput, 9); // the popup's tenth item is internal code 5
    run.renderer = std::make_unique<TexturedWipeRenderer>(&run.host, &run.key, *run.frame.source,
                                                          *run.frame.dest, *run.frame.source,
                                                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(5, run.renderer->GetOutputMode());
    // The fill has unequal colour channels, so a pixel the renderer skipped would fail either the
    // grey test or the comparison with the first pixel.
    pixtest::FillWorld(*run.frame.dest, pixtest::Pixel({1, 2, 3, 4}));
    ASSERT_FALSE(run.renderer->Render());
    const Argb first = pixtest::At(*run.frame.dest, 0, 0);
    EXPECT_EQ(first[1], first[2]);
    EXPECT_EQ(first[1], first[3]);
    for (SInt32 y = 0; y < 8; ++y)
        for (SInt32 x = 0; x < 12; ++x)
            EXPECT_EQ(first, pixtest::At(*run.frame.dest, y, x)) << x << "," << y;
}

} // namespace
