/*
 * Checks the image pyramid that coarse-to-fine flow estimation works on, and the 16.16 conversions
 * beside it. The cases follow a pyramid's life: choosing a level count, sizing and filling the
 * levels from a source map, expanding a coarse level into the finer one, then clearing, rebuilding
 * or failing to allocate. Level 0 has the source's size without a border, while the coarser levels
 * carry the border on every side. Flat maps are used where the filter's result must be known
 * exactly.
 */
#include "render/flow/FlowFixed.h"
#include "render/flow/Pyramid.h"
#include "foundation/LException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zkt;

namespace {

TEST(PyramidLevelCount, FollowsTheLogarithmRule) {
    struct Case {
        float width, height, pad;
        SInt16 levels;
    };
    // Degenerate input must still give a usable count: zero sizes, a negative pad and infinite
    // sizes all come out as 1, never 0.
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{720, 480, 0, 6}, Case{720, 486, 0, 6}, Case{720, 480, 4, 6}, Case{1920, 1080, 2, 7},
          Case{320, 240, 3, 5}, Case{40, 40, 4, 2}, Case{10, 10, 4, 1}, Case{0, 100, 2, 1},
          Case{0, 0, 0, 1}, Case{100, 100, -16, 1}, Case{inf, inf, 0, 1}})
        EXPECT_EQ(c.levels, PyramidLevelCount(c.width, c.height, c.pad))
            << c.width << "x" << c.height << " pad " << c.pad;
}

TEST(FixedConversions, ScaleBy65536) {
    // 0x18000 is 98304, and 98304 / 65536 = 1.5.
    EXPECT_FLOAT_EQ(1.5f, FixedToFloat(0x18000));
    EXPECT_FLOAT_EQ(-0.25f, FixedToFloat(-0x4000));
    EXPECT_EQ(0x30000, IntToFixed(3));
    EXPECT_EQ(-0x10000, IntToFixed(-1));
    EXPECT_EQ(0x18000, FloatToFixed(1.5f));
}

std::unique_ptr<Float32Map> Flat(SInt32 height, SInt32 width, float v) {
    auto m = std::make_unique<Float32Map>(height, width, 0, 0, false, false);
    m->Set(v);
    return m;
}

TEST(Pyramid, LevelSizesHalveAndCarryTheBorder) {
    auto odd = Flat(75, 101, 1.0f);
    Pyramid<Float32Map> p(nullptr, 3, 3, odd.get());
    ASSERT_EQ(3u, p.MapCount());
    // Each size is the base halved with the remainder dropped, plus the border of 3 on both sides.
    // Height 75 gives 37 + 6 = 43, then 18 + 6 = 24; width 101 gives 50 + 6 = 56, then 25 + 6 =
    // 31. The border is not halved along with the picture.
    const SInt32 sizes[3][2] = {{75, 101}, {43, 56}, {24, 31}};
    for (SInt16 l = 0; l < 3; ++l) {
        EXPECT_EQ(sizes[l][0], p.GetLevel(l)->Height()) << l;
        EXPECT_EQ(sizes[l][1], p.GetLevel(l)->Width()) << l;
    }
    auto even = Flat(480, 720, 1.0f);
    Pyramid<Float32Map> q(nullptr, 3, 0, even.get());
    EXPECT_EQ(240, q.GetLevel(1)->Height());
    EXPECT_EQ(360, q.GetLevel(1)->Width());
    EXPECT_EQ(120, q.GetLevel(2)->Height());
    EXPECT_EQ(180, q.GetLevel(2)->Width());
    // Without an explicit count the pyramid works it out from the map: 6, as PyramidLevelCount
    // gives for 720 x 480 with no pad.
    EXPECT_EQ(6, Pyramid<Float32Map>(nullptr, 0, even.get()).LevelCount());
}

TEST(Pyramid, OneLevelStillHoldsLevelsZeroAndOne) {
    auto m = Flat(20, 30, 5.0f);
    Pyramid<Float32Map> p(nullptr, 1, 2, m.get());
    EXPECT_EQ(1, p.LevelCount());
    // LevelCount keeps the number asked for, while MapCount tells how many maps exist; they differ
    // here. Indexes outside the maps give null rather than failing.
    ASSERT_EQ(2u, p.MapCount());
    ASSERT_NE(nullptr, p.GetLevel(1));
    EXPECT_EQ(nullptr, p.GetLevel(2));
    EXPECT_EQ(nullptr, p.GetLevel(-1));
    // The 5-tap filter keeps a flat level flat inside its border.
    for (SInt32 r = 2; r < p.GetLevel(1)->Height() - 2; ++r)
        for (SInt32 c = 2; c < p.GetLevel(1)->Width() - 2; ++c)
            ASSERT_FLOAT_EQ(5.0f, p.GetLevel(1)->MapValue(r, c)) << r << "," << c;
    p.Clear();
    EXPECT_EQ(nullptr, p.GetLevel(0));
    // Build refills a cleared or filled pyramid in place.
    p.Build(nullptr, 3, m.get());
    EXPECT_EQ(3u, p.MapCount());
    // Rebuilding with fewer levels drops the surplus map, so no stale coarse level remains.
    p.Build(nullptr, 2, m.get());
    EXPECT_EQ(2u, p.MapCount());
}

TEST(Pyramid, UpsamplingDoublesTheValues) {
    Pyramid<Float32Map> p(nullptr, 2, 40, 60, 2);
    ASSERT_EQ(2u, p.MapCount());
    EXPECT_EQ(24, p.GetLevel(1)->Height());
    EXPECT_EQ(34, p.GetLevel(1)->Width());
    p.GetLevel(1)->Set(1.5f);
    // The argument names the coarse source level; the result goes to the level below it. Values
    // double with the size because a shift of 1.5 coarse pixels spans 3 fine ones.
    p.UpsampleLevel(1);
    // Away from the edges the expanded flat field is twice as large.
    for (SInt32 r = 4; r < 36; ++r)
        for (SInt32 c = 4; c < 56; ++c)
            ASSERT_NEAR(3.0f, p.GetLevel(0)->MapValue(r, c), 1e-5) << r << "," << c;
}

TEST(Pyramid, UpsamplingWithAFixedMapWritesItsSixteenSixteenValues) {
    Pyramid<Float32Map> p(nullptr, 2, 40, 60, 2);
    p.GetLevel(1)->Set(1.5f);
    ProcessMap fixed(40, 60, kProcessMapLevels);
    p.UpsampleLevel(1, &fixed);
    for (SInt32 r = 0; r < 40; ++r)
        for (SInt32 c = 0; c < 60; ++c) {
            const float v = p.GetLevel(0)->MapValue(r, c);
            // This must hold at the edges too, where the float value need not be 3. Inside, 3 x
            // 65536 = 0x30000.
            ASSERT_EQ(SInt32(std::trunc(double(v) * 65536.0 + 0.5)), fixed.MapValue(r, c))
                << r << "," << c;
            if (r >= 4 && r < 36 && c >= 4 && c < 56) {
                ASSERT_EQ(0x30000, fixed.MapValue(r, c)) << r << "," << c;
            }
        }
    // Without the float level only the fixed map is written.
    Pyramid<Float32Map> q(nullptr, 2, 40, 60, 2);
    q.GetLevel(1)->Set(1.5f);
    ProcessMap only(40, 60, kProcessMapLevels);
    // With false as the last argument the float level 0 keeps its zeros, so only the fixed map may
    // be read afterwards.
    q.UpsampleLevel(1, &only, false);
    for (SInt32 r = 0; r < 40; ++r)
        for (SInt32 c = 0; c < 60; ++c) {
            ASSERT_EQ(fixed.MapValue(r, c), only.MapValue(r, c)) << r << "," << c;
            ASSERT_EQ(0.0f, q.GetLevel(0)->MapValue(r, c)) << r << "," << c;
        }
}

TEST(Pyramid, ABorrowedBaseIsTheSourceAndLeavesItsPad) {
    auto m = Flat(75, 101, 0.0f);
    for (SInt32 r = 0; r < 75; ++r)
        for (SInt32 c = 0; c < 101; ++c)
            m->MapLineStart(r)[c] = float((r * 7 + c * 3) % 11);
    // The pad is set again before the borrowing pyramid is built, so the check that it stays 1
    // does not depend on what the copying one did to the map.
    m->SetPad(1);
    Pyramid<Float32Map> copied(nullptr, 3, 3, m.get());
    m->SetPad(1);
    {
        // Level 0 is the caller's map itself, so the map has to outlive the pyramid. Clear and the
        // end of this block must leave it intact: the value at (1, 4) is still (7 + 12) % 11 = 8.
        Pyramid<Float32Map> borrowed(nullptr, 3, 3, m.get(), Pyramid<Float32Map>::BorrowBase());
        EXPECT_EQ(m.get(), borrowed.GetLevel(0));
        EXPECT_EQ(1, m->Pad());
        for (SInt16 l = 1; l < 3; ++l) {
            const Float32Map *a = copied.GetLevel(l), *b = borrowed.GetLevel(l);
            ASSERT_EQ(a->Height(), b->Height());
            for (SInt32 r = 0; r < a->Height(); ++r)
                for (SInt32 c = 0; c < a->Width(); ++c)
                    ASSERT_EQ(a->MapValue(r, c), b->MapValue(r, c)) << l << ":" << r << "," << c;
        }
        borrowed.Clear();
        borrowed.Build(nullptr, 2, m.get());
        EXPECT_EQ(m.get(), borrowed.GetLevel(0));
    }
    // The pyramid is gone and the source still holds its values.
    EXPECT_EQ(8.0f, m->MapValue(1, 4));
}

TEST(Pyramid, ProcessMapLevelsFollowTheSameGeometry) {
    ProcessMap mask(75, 101, kProcessMapLevels);
    mask.Set(0x10000);
    Pyramid<ProcessMap> p(nullptr, 3, 3, &mask);
    ASSERT_EQ(3u, p.MapCount());
    EXPECT_EQ(43, p.GetLevel(1)->Height());
    EXPECT_EQ(31, p.GetLevel(2)->Width());
}

TEST(Pyramid, ALevelWithoutMemoryLeavesAnEmptyPyramidAndRaises108) {
    // Level 0 fits in one block; level 1 of a border this wide does not.
    try {
        // Level 1 would need 4 + 64000 rows by 8000 + 64000 columns, over four thousand million
        // floats.
        Pyramid<Float32Map> p(nullptr, 3, 8, 16000, 32000);
        FAIL() << "no failure raised";
    } catch (const LException& e) {
        EXPECT_EQ(-108, e.GetErrorCode());
    }
    // A constructor that throws leaves no object to inspect, so the second failure is provoked on
    // a living pyramid. Its earlier small levels must be gone as well, not just the new ones.
    Pyramid<Float32Map> p(nullptr, 2, 8, 8, 0);
    try {
        p.AllocateLevels(nullptr, 4, 40000, 40000);
        FAIL() << "no failure raised";
    } catch (const LException& e) {
        EXPECT_EQ(-108, e.GetErrorCode());
    }
    EXPECT_EQ(0u, p.MapCount());
    EXPECT_EQ(nullptr, p.GetLevel(0));
}

} // namespace
