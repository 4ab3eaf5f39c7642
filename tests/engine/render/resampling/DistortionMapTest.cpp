/*
 * Exercises a map of absolute 24.8 source positions, one per pixel, and the edge weights that pull
 * those positions back towards the identity. The tests mostly fill a map with a constant
 * displacement, run an operation and compare points with values worked out by hand, so the
 * expected numbers also fix the shifts and rounding. Lines carry a used flag and an inclusive
 * span, which decide what many operations touch. On a field map Pin also halves the vertical
 * positions and, if it gets through, clears the pending flag; CorrectFields and UncorrectFields
 * change positions alone.
 */
#include "render/resampling/DistortionMap.h"

#include "foundation/LException.h"
#include "image/ProcessMap.h"

#include "ScopedProcessorCount.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

// The identity position of (line, column) displaced by (dv, dh).
Fixed24Point Displaced(long line, long column, SInt32 dv, SInt32 dh) {
    return Fixed24Point{SInt32(line * 256 + dv), SInt32(column * 256 + dh)};
}

// A map whose every line is used over all columns, every point displaced
// by (dv, dh).
void FillShifted(FixedDistortionMap& map, SInt32 dv, SInt32 dh) {
    // SetLineBounds also marks the line used, and its end is inclusive, hence the width less one.
    for (long r = 0; r < map.MapHeight(); ++r) {
        map.SetLineBounds(r, 0, map.MapWidth() - 1);
        for (long c = 0; c < map.MapWidth(); ++c)
            *map.MapPoint(r, c) = Displaced(r, c, dv, dh);
    }
}

// A table for count has count + 1 entries, 0 to count, since both ends of the axis get a weight.
// The extra entry keeps its -7 unless the fill runs too far.
std::vector<SInt32> PinArray(OneDPinMode mode, long count, float fraction) {
    std::vector<SInt32> w(size_t(count) + 2, -7); // one sentinel past the end
    DistortionEdgePin::MakeFixedPinArray(mode, count, w.data(), fraction);
    return w;
}

} // namespace

TEST(FixedDistortionMap, ConstructionState) {
    // The first argument makes it a field map, then come width and height. The last one asks for
    // the point block; without it the line start is null, though spans and flags still work.
    FixedDistortionMap bare(true, 5, 3, false, false, kFilterQualityNearest, false, false);
    EXPECT_TRUE(bare.IsValid());
    EXPECT_FALSE(bare.IsCanceled());
    EXPECT_TRUE(bare.FieldsPending());
    EXPECT_TRUE(bare.FieldRendered());
    EXPECT_EQ(bare.MapLineStart(0), nullptr);
    EXPECT_EQ(bare.GetLightLevels(), nullptr);
    for (long r = 0; r < 3; ++r) {
        EXPECT_FALSE(bare.GetLineUsed(r));
        EXPECT_FALSE(bare.GetComputed(r));
    }
    bare.SetComputed(1, 2, 4);
    EXPECT_TRUE(bare.LineComputed(1));
    EXPECT_EQ(bare.GetComputeStart(1), 2);
    EXPECT_EQ(bare.GetComputeEnd(1), 4);
    EXPECT_FALSE(bare.GetLineUsed(1)); // computed lines are apart from used ones

    FixedDistortionMap full(false, 4, 3, true, true, kFilterQualityBilinear, true, true);
    EXPECT_FALSE(full.FieldsPending());
    EXPECT_EQ(full.MapPoint(2L, 1L), full.LineStart(2) + 1);
    EXPECT_EQ(full.MapPoint(2UL, 1UL), full.LineStart(0) + 9);
    PointLightLevels levels[12];
    full.SetLightLevels(levels);
    PointLightLevels* l = nullptr;
    // This overload also sets the light level pointer to the same index, 1 × 4 + 3 = 7, in the
    // array given to SetLightLevels.
    EXPECT_EQ(full.MapPoint(1L, 3L, l), full.LineStart(0) + 7);
    EXPECT_EQ(l, levels + 7);
    EXPECT_EQ(full.AlphaStart(2) - full.AlphaStart(0), 8);
}

TEST(FixedDistortionMap, OversizedPointBlockThrowsAssert) {
    try {
        // 2^20 by 2^20 is 2^40 points. The constructor has to refuse this with its own error code,
        // not with an allocation failure. The negative width below is refused even though no point
        // block is asked for.
        FixedDistortionMap map(false, 1L << 20, 1L << 20, false, false, kFilterQualityNearest,
                               false, true);
        FAIL() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), ZKT_FOURCC('a', 's', 'r', 't'));
    }
    EXPECT_THROW(
        FixedDistortionMap(false, -1, 4, false, false, kFilterQualityNearest, false, false),
        LException);
}

TEST(FixedDistortionMap, SpansAndLineCopies) {
    FixedDistortionMap map(false, 6, 3, false, false, kFilterQualityNearest, false, true);
    map.SetLineBounds(0, 1, 4);
    map.LimitLineBounds(0, 2, 3);
    EXPECT_EQ(map.GetLineStart(0), 2);
    EXPECT_EQ(map.GetLineEnd(0), 3);
    map.SetLineUnused(0);
    map.LimitLineBounds(0, 0, 5); // leaves the used flag alone
    EXPECT_FALSE(map.LineUsed(0));

    // Setting bounds brings the line back into use after SetLineUnused, which the copy below
    // relies on.
    map.SetLineBounds(0, 1, 3);
    for (long c = 0; c < 6; ++c)
        *map.MapPoint(0L, c) = Displaced(0, c, 7, 9);
    for (long c = 0; c < 6; ++c)
        *map.MapPoint(1L, c) = Fixed24Point{-1, -1};
    map.CopyLineAbove(1);
    EXPECT_TRUE(map.LineUsed(1));
    EXPECT_EQ(map.GetLineStart(1), 1);
    EXPECT_EQ(map.GetLineEnd(1), 3);
    for (long c = 0; c < 6; ++c) {
        const bool copied = c >= 1 && c <= 3;
        EXPECT_EQ(map.MapPoint(1L, c)->v, copied ? 7 : -1) << c;
        EXPECT_EQ(map.MapPoint(1L, c)->h, copied ? c * 256 + 9 : -1) << c;
    }

    // An empty span copies the flag and bounds only.
    map.SetLineBounds(1, 4, 2);
    *map.MapPoint(2L, 3L) = Fixed24Point{-5, -5};
    map.CopyLineAbove(2);
    EXPECT_TRUE(map.LineUsed(2));
    EXPECT_EQ(map.GetLineStart(2), 4);
    EXPECT_EQ(map.GetLineEnd(2), 2);
    EXPECT_EQ(map.MapPoint(2L, 3L)->v, -5);

    const bool used[2] = {false, true};
    const SInt32 starts[2] = {5, 0}, ends[2] = {5, 2};
    map.CopyBounds(used, starts, ends, 2);
    EXPECT_FALSE(map.LineUsed(0));
    EXPECT_EQ(map.GetLineStart(0), 5);
    EXPECT_EQ(map.GetLineEnd(1), 2);
    EXPECT_TRUE(map.LineUsed(2)); // beyond the count: untouched
}

TEST(DistortionEdgePin, RampTables) {
    // count 100, fraction 0.2: J = 10, N = 8, D = 2, R = 1/9, Q = 1/36.
    // ramp(4) = 4/9, ramp(5) = 5/9, ramp(8) = 8/9, ramp(9) = 35/36, ramp(10) = 1.
    auto w = [](double y) { return std::min<SInt32>(65535, SInt32(y * 65536 + 0.5)); };
    // The far end mirrors the near one: index 91 lies 9 from 100 and weighs the same as index 9.
    // The centre mode measures from 50, so 46 and 54 both weigh as ramp(4). The straight part and
    // the parabola meet at 8, where 8 × 1/9 equals 1 - 2² × 1/36.
    struct Case {
        OneDPinMode mode;
        long index;
        SInt32 weight;
    } cases[] = {
        {kOneDPinBothEnds, 0, 0},
        {kOneDPinBothEnds, 4, w(4.0 / 9)},
        {kOneDPinBothEnds, 8, w(8.0 / 9)},
        {kOneDPinBothEnds, 9, w(35.0 / 36)},
        {kOneDPinBothEnds, 10, 65535},
        {kOneDPinBothEnds, 89, 65535},
        {kOneDPinBothEnds, 91, w(35.0 / 36)},
        {kOneDPinBothEnds, 95, w(5.0 / 9)},
        {kOneDPinBothEnds, 100, 0},
        {kOneDPinCentre, 39, 65535},
        {kOneDPinCentre, 46, w(4.0 / 9)},
        {kOneDPinCentre, 50, 0},
        {kOneDPinCentre, 54, w(4.0 / 9)},
        {kOneDPinCentre, 59, w(35.0 / 36)},
        {kOneDPinCentre, 60, 65535},
        {kOneDPinStart, 0, 0},
        {kOneDPinStart, 5, w(5.0 / 9)},
        {kOneDPinStart, 100, 65535},
        {kOneDPinEnd, 0, 65535},
        {kOneDPinEnd, 90, 65535},
        {kOneDPinEnd, 96, w(4.0 / 9)},
        {kOneDPinEnd, 100, 0},
        {kOneDPinNone, 0, 65535},
        {kOneDPinNone, 100, 65535},
    };
    for (const Case& c : cases) {
        // The table is rebuilt for each case, so the sentinel after entry 100 is checked in every
        // mode.
        const std::vector<SInt32> weights = PinArray(c.mode, 100, 0.2f);
        EXPECT_EQ(weights[size_t(c.index)], c.weight) << int(c.mode) << " at " << c.index;
        EXPECT_EQ(weights[101], -7) << int(c.mode);
    }
    // Guards the helper itself: 4/9 × 65536 = 29127.1, which rounds to 29127.
    EXPECT_EQ(w(4.0 / 9), 29127);
}

// The half zone J is count × fraction / 2: 4 × 0.1 / 2 = 0.2 in the first case, and 4 × 4 / 2 = 8
// in the last, past the end of a five-entry table. The narrow result is not symmetrical: entry 1
// is free while entry 3 is pinned.
TEST(DistortionEdgePin, NarrowAndOverwideZones) {
    // J = 0.2 (S = 1): only the ends are ramped, and beyond J the parabola
    // falls below zero and clamps.
    EXPECT_EQ(PinArray(kOneDPinBothEnds, 4, 0.1f),
              (std::vector<SInt32>{0, 65535, 65535, 0, 0, -7}));
    // No zone at all keeps the edges pinned.
    EXPECT_EQ(PinArray(kOneDPinBothEnds, 4, 0.0f),
              (std::vector<SInt32>{0, 65535, 65535, 0, 0, -7}));
    // A zone wider than the axis stops at its last entry.
    for (OneDPinMode mode : {kOneDPinBothEnds, kOneDPinCentre, kOneDPinStart, kOneDPinEnd})
        EXPECT_EQ(PinArray(mode, 4, 4.0f).back(), -7) << int(mode);
}

TEST(DistortionEdgePin, ModesWithoutAxesPinNothing) {
    for (SInt32 mode : {0, 3, 8, 11, -1}) {
        // Rows come before columns, and each table runs up to and including its count. A weight of
        // 65535 leaves a point free and 0 holds it on the identity.
        DistortionEdgePin pin(PinMode(mode), 5, 7, 0.3f);
        for (long r = 0; r <= 5; ++r)
            EXPECT_EQ(pin.RowWeights()[r], 65535) << mode;
        for (long c = 0; c <= 7; ++c)
            EXPECT_EQ(pin.ColumnWeights()[c], 65535) << mode;
    }
    // Left edge: columns ramp, rows free; top edge the other way round.
    DistortionEdgePin left(kPinLeftEdge, 5, 7, 0.5f);
    EXPECT_EQ(left.ColumnWeights()[0], 0);
    EXPECT_EQ(left.RowWeights()[0], 65535);
    DistortionEdgePin top(kPinTopEdge, 5, 7, 0.5f);
    EXPECT_EQ(top.ColumnWeights()[0], 65535);
    EXPECT_EQ(top.RowWeights()[0], 0);
}

TEST(FixedDistortionMap, PinWithoutModeKeepsDisplacementToASixteenth) {
    // Weight 65535 × 65535 >> 20 = 4095: d becomes ((d >> 4) × 4095) >> 8.
    struct Case {
        // Both shifts round down, so signs differ: 256 gives 16 × 4095 >> 8 = 255, but -256 gives
        // -256. For -17, -17 >> 4 is -2 and -2 × 4095 >> 8 is -32, so a small negative
        // displacement can grow.
        SInt32 d, pinned;
    } cases[] = {{256, 255}, {-256, -256}, {100, 95}, {0, 0}, {-17, -32}};
    for (const Case& c : cases) {
        FixedDistortionMap map(false, 4, 3, false, false, kFilterQualityNearest, false, true);
        FillShifted(map, c.d, c.d);
        DistortionEdgePin pin(kPinNone, 3, 4, 0.5f);
        map.Pin(kPinNone, pin, nullptr);
        const SInt32 expect = SInt32((((long long)(c.d) >> 4) * 4095) >> 8);
        // Checks the hand-written column against the formula before the map is compared with it.
        EXPECT_EQ(expect, c.pinned) << c.d;
        EXPECT_EQ(map.MapPoint(2L, 1L)->v, 2 * 256 + expect) << c.d;
        EXPECT_EQ(map.MapPoint(2L, 1L)->h, 1 * 256 + expect) << c.d;
    }
}

TEST(FixedDistortionMap, PinAllEdgesPutsEdgesOnIdentity) {
    const long w = 8, h = 6;
    // One point more than the pin's size each way, so that the last row and column meet the zero
    // weights at h and w.
    FixedDistortionMap map(true, w + 1, h + 1, false, false, kFilterQualityNearest, false, true);
    FillShifted(map, 2 * 300, 300); // frame lines: v halves to the field's 300
    DistortionEdgePin pin(kPinAllEdges, h, w, 0.5f);
    map.Pin(kPinAllEdges, pin, nullptr);
    // The halving is done inside Pin, so the map no longer waits for it.
    EXPECT_FALSE(map.FieldsPending());
    for (long r = 0; r <= h; ++r)
        for (long c = 0; c <= w; ++c) {
            const Fixed24Point p = *map.MapPoint(r, c);
            if (r == 0 || c == 0 || r == h || c == w) {
                EXPECT_EQ(p.h, c * 256) << r << "," << c;
                EXPECT_EQ(p.v, r * 256) << r << "," << c;
            } else {
                // v was first halved: (r·256 + 600) >> 1, then weighed.
                const long weight = (long(pin.ColumnWeights()[c]) * pin.RowWeights()[r]) >> 20;
                // The displacement is taken from the frame position after halving. For r = 1 that
                // is (256 + 600) >> 1 = 428, less 256, which leaves 172.
                const long dv = ((r * 256 + 600) >> 1) - r * 256;
                EXPECT_EQ(p.v, r * 256 + (((dv >> 4) * weight) >> 8)) << r << "," << c;
                // Horizontal positions are not halved. At the largest weight, 4095, 300 / 16 = 18
                // gives 18 × 4095 >> 8 = 287.
                EXPECT_EQ(p.h, c * 256 + ((300 / 16 * weight) >> 8)) << r << "," << c;
            }
        }
}

TEST(FixedDistortionMap, PinStopsAtSpanOutsideMapAndWhenCanceled) {
    FixedDistortionMap map(true, 4, 4, false, false, kFilterQualityNearest, false, true);
    FillShifted(map, 512, 0);
    map.SetLineBounds(2, 0, 4); // end ≥ width
    DistortionEdgePin pin(kPinNone, 4, 4, 0.0f);
    map.Pin(kPinNone, pin, nullptr);
    EXPECT_TRUE(map.FieldsPending());
    EXPECT_NE(map.MapPoint(1L, 0L)->v, 256 + 512); // processed lines stay pinned
    EXPECT_EQ(map.MapPoint(3L, 0L)->v, 3 * 256 + 512);

    FixedDistortionMap canceled(true, 4, 4, false, false, kFilterQualityNearest, false, true);
    FillShifted(canceled, 512, 0);
    canceled.Cancel();
    canceled.Pin(kPinNone, pin, nullptr);
    EXPECT_TRUE(canceled.FieldsPending());
    EXPECT_EQ(canceled.MapPoint(0L, 0L)->v, 512);
}

// On the host's workers the rows are pinned as from the top: field lines
// halved, unused lines left, and nothing from the first line whose span
// leaves the map on.
TEST(FixedDistortionMap, PinInBandsMatchesThePinFromTheTop) {
    // The bad line is absent, first, in the middle or last. With the bad line at 150, a band lower
    // down must leave its lines alone, although its own spans are valid.
    const long w = 37, h = 301;
    for (long outside : {-1L, 0L, 150L, h - 1}) {
        SCOPED_TRACE(outside);
        // Set before the host is made and its queue is asked for, so that there are workers to
        // share the rows.
        ScopedProcessorCount processors(4);
        TestHost host;
        PixWorld destination(8, SInt32(h));
        host.SetDestination(destination);
        ASSERT_NE(nullptr, host.GetBankQueue());
        FixedDistortionMap serial(true, w, h, false, false, kFilterQualityNearest, false, true);
        FixedDistortionMap banded(true, w, h, false, false, kFilterQualityNearest, false, true);
        for (FixedDistortionMap* map : {&serial, &banded}) {
            FillShifted(*map, 700, -450);
            // An unused line among used ones must be skipped without stopping the pin.
            map->SetLineUnused(7);
            if (outside >= 0)
                map->SetLineBounds(outside, 0, w);
        }
        DistortionEdgePin pin(kPinAllEdges, h - 1, w - 1, 0.3f);
        serial.Pin(kPinAllEdges, pin, nullptr);
        // Passing the host is the only difference from the serial call.
        banded.Pin(kPinAllEdges, pin, nullptr, &host);
        EXPECT_EQ(serial.FieldsPending(), banded.FieldsPending());
        EXPECT_EQ(outside >= 0, banded.FieldsPending());
        for (long r = 0; r < h; ++r)
            for (long c = 0; c < w; ++c) {
                // The whole map is compared, including the lines after the bad one, where work
                // done too early by a band would show.
                ASSERT_EQ(serial.MapPoint(r, c)->v, banded.MapPoint(r, c)->v) << r << "," << c;
                ASSERT_EQ(serial.MapPoint(r, c)->h, banded.MapPoint(r, c)->h) << r << "," << c;
            }
    }
}

TEST(FixedDistortionMap, FieldCorrection) {
    FixedDistortionMap map(true, 3, 3, false, false, kFilterQualityNearest, false, true);
    FillShifted(map, -300, 0);
    map.SetLineUnused(1);
    map.CorrectFields();
    // Halving acts on the absolute position, not on the displacement: 512 - 300 = 212 becomes 106.
    EXPECT_EQ(map.MapPoint(2L, 0L)->v, (512 - 300) >> 1);
    EXPECT_EQ(map.MapPoint(0L, 2L)->v, -150);
    EXPECT_EQ(map.MapPoint(1L, 0L)->v, 256 - 300); // unused line untouched
    // Doubling brings -150 back to -300; the halved value was even, so no bit was lost.
    map.UncorrectFields();
    EXPECT_EQ(map.MapPoint(0L, 2L)->v, -300);
    EXPECT_TRUE(map.FieldsPending()); // neither changes the flags

    // A map not built for fields comes through the pair unchanged, at 256 + 100.
    FixedDistortionMap frames(false, 3, 3, false, false, kFilterQualityNearest, false, true);
    FillShifted(frames, 100, 0);
    frames.CorrectFields();
    frames.UncorrectFields();
    EXPECT_EQ(frames.MapPoint(1L, 1L)->v, 356);
}

TEST(FixedDistortionMap, PixelChooserAttenuation) {
    const long w = 4;
    // The factor is the mean of four blends: this column and the next, in both arrays. In the
    // mixed case column 0 gives (1024 + 0 + 1024 + 1024) / 4 = 768. The last column has no right
    // neighbour and uses its own values twice: (1024 + 1024 + 0 + 0) / 4 = 512.
    struct Case {
        const char* name;
        std::vector<SInt32> blends, next;
        // expected displacement factor (out of 1024) per column
        std::vector<SInt32> a;
    } cases[] = {
        {"all on", {1024, 1024, 1024, 1024}, {1024, 1024, 1024, 1024}, {1024, 1024, 1024, 1024}},
        {"all off", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"mixed", {1024, 0, 512, 1024}, {1024, 1024, 0, 0}, {768, 384, 384, 512}},
    };
    for (const Case& k : cases) {
        FixedDistortionMap map(false, w, 2, false, false, kFilterQualityNearest, false, true);
        FillShifted(map, 400, -1000);
        map.ApplyPixelChooser(1, k.blends.data(), k.next.data(), nullptr);
        for (long c = 0; c < w; ++c) {
            const SInt32 a = k.a[size_t(c)];
            // Only the displacement is scaled, so a factor of 0 puts the point on its identity
            // position and 1024 leaves it as it was.
            EXPECT_EQ(map.MapPoint(1L, c)->v, 256 + ((400 * a) >> 10)) << k.name << c;
            EXPECT_EQ(map.MapPoint(1L, c)->h, c * 256 + ((-1000 * a) >> 10)) << k.name << c;
            EXPECT_EQ(map.MapPoint(0L, c)->v, 400) << k.name; // other lines untouched
        }
    }
}

TEST(PinPoint, ScalesEachMagnitudeRange) {
    // An amount of 4096 pulls a point fully onto the identity and 0 leaves it exact. In between,
    // the precision depends on the size of d: at half, 1000 gives 500 but 5000 gives 2496, not
    // 2500, because low bits are dropped before the product. The magnitude is scaled and the sign
    // put back, so -5000 gives -2496 and -30001 at a quarter gives -22500.
    struct Case {
        long amount;
        SInt32 d, scaled;
    } cases[] = {
        {0, 5000, 5000},        {4096, 5000, 0},      {4096, -70000, 0},    {2048, 1000, 500},
        {2048, 5000, 2496},     {2048, -5000, -2496}, {2048, 20000, 10000}, {1024, 1023, 767},
        {1024, -30001, -22500}, {1, 16384, 16380},
    };
    for (const Case& c : cases) {
        // Opposite signs in v and h make each case test both directions.
        Fixed24Point p = Displaced(3, 5, c.d, -c.d);
        PinPoint(3, 5, p, c.amount);
        EXPECT_EQ(p.v, 3 * 256 + c.scaled) << c.amount << " " << c.d;
        EXPECT_EQ(p.h, 5 * 256 - c.scaled) << c.amount << " " << c.d;
    }
}

TEST(FixedDistortionMap, PinMapPullsUsedLines) {
    FixedDistortionMap map(false, 3, 2, false, false, kFilterQualityNearest, false, true);
    FillShifted(map, 1000, 1000);
    // The process map takes rows before columns, while the distortion map takes its width first;
    // both cover 2 lines of 3 points.
    ProcessMap pins(2, 3, kProcessMapLevels);
    for (SInt32 c = 0; c < 3; ++c) {
        pins.SetMapValue(0, c, 4096);
        pins.SetMapValue(1, c, 4096);
    }
    // Half strength in the middle column, so 1000 becomes 500 there while its neighbours go to the
    // identity.
    pins.SetMapValue(0, 1, 2048);
    pins.SetLineUsed(0, true);
    pins.SetLineUsed(1, false);
    map.ApplyPinMap(0, &pins);
    map.ApplyPinMap(1, &pins);
    EXPECT_EQ(map.MapPoint(0L, 0L)->v, 0);
    EXPECT_EQ(map.MapPoint(0L, 1L)->h, 256 + 500);
    EXPECT_EQ(map.MapPoint(1L, 0L)->v, 256 + 1000);
}
