/*
 * Checks the matching step that finds how far a target moved between two luma maps, and the parts
 * it rests on. FillMap and Spots paint maps whose motion is known, Match lays out the regions and
 * runs one step, and the tests compare the displacement with the painted motion. The rest test the
 * region's box sums and samples, the ranked candidate list and the luma conversion on their own. A
 * region has to go through SetRect, ComputeRect, Allocate and Prepare, in that order, before it is
 * read.
 */
#include "image/Float32Map.h"
#include "render/tracker/PointTracker.h"

#include "PixelGrids.h"
#include "TrackerScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zkt;

namespace {

using Fill = std::function<float(SInt32 row, SInt32 col)>;

// Calls f once for each pixel, row first. Values are absolute map coordinates, which the region
// tests rely on when they work out expected sums.
void FillMap(Float32Map& m, const Fill& f) {
    for (SInt32 r = 0; r < m.Height(); ++r)
        for (SInt32 c = 0; c < m.Width(); ++c)
            m.SetMapValue(r, c, f(r, c));
}

// The centre is captured by value because the returned function is used after this call has ended.
Fill Spots(float cy, float cx) {
    return
        [cy, cx](SInt32 r, SInt32 c) { return trackertest::SceneLuma(float(r), float(c), cy, cx); };
}

// One frame of matching: the target of half size `half` around the
// reference centre, the search of half size 3 * half around the previous
// position, as a tracking run lays them out.
struct Match {
    // A motion test moves prevV and prevH away from the reference to imitate a point that has
    // already drifted from its key.
    float refV = 60.0f, refH = 70.0f;
    float prevV = 60.0f, prevH = 70.0f;
    SInt16 half = 10;
    float precision = 0.125f;

    // Precision and regions must be set before the match, and the match must succeed before
    // TrackStep refines it. The result is the motion since the previous position, not since the
    // reference.
    TrackPair Run(PointTracker& t, Float32Map& current, Float32Map& reference) const {
        // Region corners are whole pixels, so the centres lose their fraction here, while
        // SetRegions also gets the exact values. With prevV 61.3 and half 10 the search runs from
        // row 31 to 91, and the lost 0.3 must still be accounted for.
        const SInt16 pv = SInt16(prevV), ph = SInt16(prevH), rv = SInt16(refV), rh = SInt16(refH);
        t.SetPrecision(precision);
        t.SetRegions(ShortPoint(SInt16(pv - 3 * half), SInt16(ph - 3 * half)),
                     ShortPoint(SInt16(pv + 3 * half), SInt16(ph + 3 * half)),
                     ShortPoint(SInt16(rv - half), SInt16(rh - half)),
                     ShortPoint(SInt16(rv + half), SInt16(rh + half)), prevV, prevH, refV, refH);
        EXPECT_TRUE(t.MatchTrackerRegion(&current, 1, &reference, 0, false, false));
        t.TrackStep();
        return t.LastDisplacement();
    }
};

TEST(PointTrackerMatching, FindsSubPixelMotionOfTheTarget) {
    struct Case {
        float dv, dh;     // motion of the spots since the previous frame
        float offV, offH; // previous position minus reference position
    };
    // The search reaches 30 pixels from its centre and the target 10, which leaves 20 pixels of
    // travel each way, well above the largest motion here. The last two cases have fractional
    // offsets, so the reference and previous centres are cut to whole pixels by different amounts.
    const Case cases[] = {
        {0.5f, -1.25f, 0.0f, 0.0f}, {2.25f, 3.0f, 0.0f, 0.0f},     {-3.5f, 1.75f, 0.0f, 0.0f},
        {-6.0f, 4.5f, 0.0f, 0.0f},  {0.375f, 0.625f, 1.3f, -0.7f}, {-1.75f, -2.5f, -2.4f, 3.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "motion " << c.dv << ", " << c.dh << " offset " << c.offV
                                        << ", " << c.offH);
        Match m;
        m.prevV = m.refV + c.offV;
        m.prevH = m.refH + c.offH;
        Float32Map reference(120, 140, 0, 0, false, false), current(120, 140, 0, 0, false, false);
        FillMap(reference, Spots(m.refV, m.refH));
        // The spots are placed relative to the previous position. In the fifth case that is 61.3 +
        // 0.375 = 61.675 in v, and the expected displacement is 0.375, without the 1.3 offset.
        FillMap(current, Spots(m.prevV + c.dv, m.prevH + c.dh));
        PointTracker tracker(10, nullptr, 0, 0);
        const TrackPair d = m.Run(tracker, current, reference);
        // Refinement stops at steps of the precision, 0.125 pixels.
        EXPECT_NEAR(c.dv, d.v, 0.13f);
        EXPECT_NEAR(c.dh, d.h, 0.13f);
        // The estimate is an absolute position in the layer: the previous position plus the
        // displacement.
        EXPECT_NEAR(m.prevV + c.dv, tracker.PositionEstimate().v, 0.13f);
        EXPECT_NEAR(m.prevH + c.dh, tracker.PositionEstimate().h, 0.13f);
        EXPECT_LT(tracker.GetBestScore(), 20.0f);
    }
}

TEST(PointTrackerMatching, CoarsePrecisionGivesWholePixels) {
    Match m;
    // At this precision no step below one pixel is tried, so the results can be compared exactly
    // instead of within 0.13.
    m.precision = 0.75f;
    Float32Map reference(120, 140, 0, 0, false, false), current(120, 140, 0, 0, false, false);
    FillMap(reference, Spots(m.refV, m.refH));
    FillMap(current, Spots(m.refV + 2.0f, m.refH - 3.0f));
    PointTracker tracker(10, nullptr, 0, 0);
    const TrackPair d = m.Run(tracker, current, reference);
    EXPECT_EQ(2.0f, d.v);
    EXPECT_EQ(-3.0f, d.h);
}

// When the start position already matches well, or there is nothing to match, the tracker must
// answer exactly 0, so that noise does not make a still point creep.
TEST(PointTrackerMatching, GoodOrEmptyMatchesStayWhereTheyWere) {
    struct Case {
        const char* name;
        Fill reference, current;
        SInt16 half;
    };
    const Fill black = [](SInt32, SInt32) { return 0.0f; };
    // The third case really moves by 0.05 pixels and still has to give 0. In the last one half is
    // 0, so the target has no area, and the spots' move by 2 pixels goes unseen.
    const Case cases[] = {
        {"unchanged", Spots(60, 70), Spots(60, 70), 10},
        {"all black", black, black, 10},
        {"barely moved", Spots(60, 70), Spots(60.05f, 70.05f), 10},
        {"empty target", Spots(60, 70), Spots(62, 72), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Float32Map reference(120, 140, 0, 0, false, false), current(120, 140, 0, 0, false, false);
        FillMap(reference, c.reference);
        FillMap(current, c.current);
        PointTracker tracker(10, nullptr, 0, 0);
        Match m;
        m.half = c.half;
        const TrackPair d = m.Run(tracker, current, reference);
        EXPECT_EQ(0.0f, d.v);
        EXPECT_EQ(0.0f, d.h);
        // An empty target has no meaningful score, so the scores are compared only for the others.
        // Equal initial and best scores show that no other place replaced the start.
        if (c.half > 0) {
            EXPECT_LT(tracker.InitialScore(), 20.0f);
            EXPECT_EQ(tracker.InitialScore(), tracker.GetBestScore());
        }
    }
}

TEST(PointTrackerMatching, BoxSumsReadTheSectionAroundTheRegion) {
    // Source value r * 100 + c; the region's (0, 0) is source (10, 20) and
    // its section starts two rows and columns before.
    Float32Map source(60, 80, 0, 0, false, false);
    FillMap(source, [](SInt32 r, SInt32 c) { return float(r * 100 + c); });
    TrackerRegion region;
    region.SetRect(ShortPoint(10, 20), ShortPoint(20, 32));
    region.ComputeRect();
    ASSERT_TRUE(region.Allocate());
    ASSERT_TRUE(region.Prepare(&source, false));
    // The bottom right corner is exclusive: 32 - 20 = 12 columns and 20 - 10 = 10 rows.
    EXPECT_EQ(12, region.Width());
    EXPECT_EQ(10, region.Height());
    // Both corners are inclusive, as in BoxSum, so (0, 0) to (0, 0) is the single value 10 * 100 +
    // 20 = 1020. The largest sum tested is 241494, which a float holds exactly, so the comparison
    // needs no tolerance.
    const auto brute = [](SInt32 v1, SInt32 h1, SInt32 v2, SInt32 h2) {
        double sum = 0;
        for (SInt32 v = v1; v <= v2; ++v)
            for (SInt32 h = h1; h <= h2; ++h)
                sum += (10 + v) * 100 + (20 + h);
        return float(sum);
    };
    // The section starts two rows and columns early, so v1 = -1 lies at section row 1 with one row
    // before it. v1 = -2 lies at row 0 with none before it, and such a box must answer 0.
    struct Case {
        SInt32 v1, h1, v2, h2;
        bool inside;
    };
    // Expanded size 16 x 18: the last valid p2 is (13, 15).
    const Case cases[] = {{0, 0, 0, 0, true},   {0, 0, 9, 11, true},  {-1, -1, 2, 3, true},
                          {3, 4, 13, 15, true}, {-2, 0, 1, 1, false}, {0, -2, 1, 1, false},
                          {0, 0, 14, 1, false}, {0, 0, 1, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v1 << "," << c.h1 << " .. " << c.v2 << "," << c.h2);
        EXPECT_EQ(c.inside ? brute(c.v1, c.h1, c.v2, c.h2) : 0.0f,
                  region.BoxSum(c.v1, c.h1, c.v2, c.h2));
    }
}

TEST(PointTrackerMatching, SectionsOutsideTheSourceReadZero) {
    Float32Map source(30, 40, 0, 0, false, false);
    FillMap(source, [](SInt32, SInt32) { return 10.0f; });
    // Expanded: rows -1 .. 12, columns -1 .. 43 of a 40-column source.
    TrackerRegion region;
    region.SetRect(ShortPoint(1, 1), ShortPoint(8, 39));
    region.ComputeRect();
    ASSERT_TRUE(region.Allocate());
    ASSERT_TRUE(region.Prepare(&source, false));
    const Float32Map& s = *region.Section();
    for (SInt32 r = 0; r < s.Height(); ++r) {
        for (SInt32 c = 0; c < s.Width(); ++c) {
            // The region starts at (1, 1) and its section two before that, so section index 0 is
            // source index -1.
            const SInt32 sr = r - 1, sc = c - 1;
            const bool inside = sr >= 0 && sr < 30 && sc >= 0 && sc < 40;
            // ASSERT stops at the first wrong value instead of reporting hundreds of them.
            ASSERT_EQ(inside ? 10.0f : 0.0f, region.SectionValue(r, c)) << r << "," << c;
        }
    }
    // A sample between the last column and the section's edge takes 0 for
    // the tap past it.
    const float lastCol = float(s.Width() - 1);
    // The section's last column lies beyond the 40 source columns, so it holds 0 as well.
    EXPECT_EQ(0.0f, region.Sample(5.0f, lastCol + 0.5f));
    const Float32Map& sec = *region.Section();
    // Writes into the region's own section. Halfway past the last column, the sample is then 0.5 *
    // 8 + 0.5 * 0 = 4.
    sec.MapLineStart(5)[s.Width() - 1] = 8.0f;
    EXPECT_FLOAT_EQ(4.0f, region.Sample(5.0f, lastCol + 0.5f));
    EXPECT_EQ(0.0f, region.Sample(-0.1f, 3.0f));
    EXPECT_EQ(0.0f, region.Sample(3.0f, float(s.Width()) - 0.003f));
}

TEST(PointTrackerMatching, TargetsAtTheLayerEdgeAreMatched) {
    // The spots sit against the left edge; the regions reach past it.
    Float32Map reference(80, 60, 0, 0, false, false), current(80, 60, 0, 0, false, false);
    FillMap(reference, Spots(40, 8));
    FillMap(current, Spots(41.5f, 9.25f));
    Match m;
    m.refV = m.prevV = 40.0f;
    m.refH = m.prevH = 8.0f;
    // With the centre at column 8, the search starts at column 8 - 18 = -10, so part of it has no
    // source pixels and reads as 0.
    m.half = 6;
    PointTracker tracker(10, nullptr, 0, 0);
    const TrackPair d = m.Run(tracker, current, reference);
    EXPECT_NEAR(1.5f, d.v, 0.13f);
    EXPECT_NEAR(1.25f, d.h, 0.13f);
}

// Lower scores are better and come first. A new entry goes behind those with an equal score, so
// the earlier find wins a tie.
TEST(PointTrackerMatching, CandidateListKeepsTheBestTwentyFive) {
    CandidateList list;
    list.Insert(5.0f, 1, 1);
    list.Insert(3.0f, 2, 2);
    list.Insert(5.0f, 3, 3); // follows the equal score
    list.Insert(4.0f, 4, 4);
    ASSERT_EQ(4, list.count);
    const float order[][2] = {{3, 2}, {4, 4}, {5, 1}, {5, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(order[i][0], list.entries[i].score);
        EXPECT_EQ(order[i][1], list.entries[i].v);
    }
    CandidateList full;
    for (int i = 0; i < CandidateList::kSize; ++i)
        full.Insert(float(i), float(i), 0);
    full.Insert(100.0f, -1, 0); // worse than all: dropped
    // An equal score would go behind the last entry, which is already past the end of a full list.
    full.Insert(24.0f, -2, 0);  // equal to the last: dropped
    EXPECT_EQ(CandidateList::kSize, full.count);
    EXPECT_EQ(24.0f, full.entries[24].v);
    // 0.5 goes between the scores 0 and 1, at index 1. Everything behind moves down one, so 24
    // drops out and 23 becomes the last.
    full.Insert(0.5f, -3, 0); // the last falls off
    EXPECT_EQ(-3.0f, full.entries[1].v);
    EXPECT_EQ(23.0f, full.entries[24].v);
}

TEST(PointTrackerMatching, TrackingLumaIsOnTheByteScale) {
    PixWorld image(4, 1);
    const int values[] = {0, 1, 128, 255};
    for (int x = 0; x < 4; ++x) {
        // The three colour channels are equal, so the result does not depend on how luma weighs
        // them. Rounding to the channel type is covered by the tolerance of half a byte step.
        const auto c = EngineChannel(std::lround(values[x] / 255.0 * kEngineChannelMax));
        image.LineStart(0)[x] = EnginePixel(EngineChannel(kEngineChannelMax), c, c, c);
    }
    // The map takes rows first and the image takes width first, so both are four pixels wide and
    // one high.
    Float32Map luma(1, 4, 0, 0, false, false);
    ExtractTrackingLuma(luma, image);
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(float(values[x]), luma.MapValue(0, x), 0.5f) << x;
}

} // namespace
