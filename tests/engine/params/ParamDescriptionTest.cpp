/*
 * Compares a freshly built parameter dictionary with expected tables: first the exact set of IDs,
 * then the fields of sampled number, option and colour entries. The dictionary tests each build
 * their own ParamDescription, so an entry added in one does not reach another. Presence is tested
 * with count and exists, because the subscript adds a descriptor for an ID it does not find. The
 * last two tests pin down that added descriptor and the fields the descriptor constructors set.
 */
#include "params/ParamDescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

using zkt::ParamDescription;
using zkt::ParamDescriptor;

namespace {

// Puts the group in the upper 16 bits and the index in the lower 16, so G(64, 2049) is 64 * 65536
// + 2049 = 4196353. The index has to stay below 65536 or it would run into the group.
constexpr int32_t G(int32_t group, int32_t index) {
    return group * 65536 + index;
}

// The IDs the shared table describes, as ranges (first, last).
std::set<int32_t> SharedIDs() {
    // Both ends are included, and a single ID is written as a range with equal ends.
    const std::vector<std::pair<int32_t, int32_t>> ranges = {
        {1, 66},
        {70, 95},
        {97, 99},
        {101, 101},
        {103, 159},
        {179, 179},
        {184, 184},
        {198, 201},
        {223, 224},
        {236, 249},
        {272, 275},
        {283, 283},
        {289, 306},
        {309, 310},
        {454, 461},
        {463, 475},
        {477, 489},
        {491, 496},
        {547, 549},
        {555, 567},
        {694, 713},
        {717, 719},
        {723, 725},
        {729, 730},
        {749, 772},
        {2051, 2051},
        {2054, 2055},
        {2057, 2057},
        {2059, 2059},
        {2084, 2086},
        {2094, 2094},
        {2096, 2097},
        {2105, 2105},
        {2110, 2110},
        {2124, 2126},
        {2130, 2130},
        {2136, 2136},
        {2148, 2155},
        {2648, 2648},
        {2849, 2849},
        {4072, 4072},
        {4094, 4095},
        {G(64, 2049), G(64, 2049)},
        {G(997, 1), G(997, 1)},
        {G(1006, 3274), G(1006, 3278)},
        {G(2002, 2260), G(2002, 2260)},
        {G(2002, 2263), G(2002, 2263)},
        {G(2002, 4092), G(2002, 4093)},
        {G(2003, 2260), G(2003, 2260)},
        {G(2003, 2263), G(2003, 2263)},
        {G(2004, 2049), G(2004, 2052)},
        {G(2006, 1), G(2006, 2)},
        {G(2007, 1), G(2007, 9)},
    };
    // A set drops duplicates, so ranges that overlapped by mistake would make the total fall short
    // of the sum of their lengths.
    std::set<int32_t> ids;
    for (auto r : ranges)
        for (int32_t id = r.first; id <= r.second; ++id)
            ids.insert(id);
    return ids;
}

} // namespace

TEST(ParamDescription, HoldsExactlyTheSharedIDs) {
    ParamDescription d;
    std::set<int32_t> expected = SharedIDs();
    // Guards the list above rather than the dictionary: a mistyped range that changes the total
    // stops the test here.
    ASSERT_EQ(367u, expected.size());
    // Equal sizes together with every expected ID being present leave no room for an extra entry
    // in the dictionary.
    EXPECT_EQ(expected.size(), d.GetMap().size());
    for (int32_t id : expected)
        EXPECT_EQ(1u, d.count(id)) << id;
    // Mostly gaps next to or between the ranges. 0x1001 is ID 1 with copy number 1: it has no
    // entry of its own, since the dictionary itself does not fold copy numbers.
    for (int32_t id : {0, 67, 96, 100, 102, 160, 4096, 0x1001, G(2007, 10), G(113, 1)})
        EXPECT_FALSE(d.exists(id)) << id;
    // Every shared ID has the copy-number bits clear.
    for (const auto& kv : d.GetMap())
        EXPECT_EQ(0, kv.first & 0xF000) << kv.first;
}

namespace {
// One expected number entry. min and max are the full range, smin and smax the slider range, which
// can be narrower: 709 allows -35999 to 35999 while its slider spans -360 to 360. master is the
// linked ID: 19 names 1, 94 names itself, and 3 has 0 for none.
struct NumberRow {
    int32_t id;
    int type;
    float min, max, smin, smax, def;
    uint32_t master;
    int container;
};
} // namespace

TEST(ParamDescription, SampledNumberRowsMatchTheTable) {
    // Floats are compared exactly below, so a default such as 0.895833f must be written with
    // digits that round to the same float as the table's.
    const NumberRow rows[] = {
        {3, 0, 0, 100, 0, 100, 100, 0, 0},
        {2006 * 65536 + 2, 0, -100, 100, -100, 100, 0, 0, 0},
        {2004 * 65536 + 2052, 0, 0, 100, 0, 100, 0, 0, 0},
        {709, 1, -35999, 35999, -360, 360, 0, 0, 0},
        {557, 0, 0, 1500, 0, 200, 100, 0, 0},
        {753, 1, -35999, 35999, -360, 360, 0, 0, 1},
        {2007 * 65536 + 9, 0, -90, 90, -90, 90, 60, 0, 0},
        {487, 5, -20, 20, -5, 5, 0.2f, 0, 0},
        {482, 0, 0, 100, 0.2f, 100, 10, 0, 0},
        {711, 2, 0, 10, 0, 1, 0.05f, 0, 0},
        {19, 0, 0, 6000, 0, 600, 100, 1, 0},
        {10, 3, -100, 100, -1.5f, 2, 0.5f, 5, 0},
        {20, 5, -20, 30000, -5, 5, 0, 18, 0},
        {27, 9, 0, 1, 0, 1, 0, 24, 0},
        {34, 10, 0, 1, 0, 1, 0, 35, 0},
        {155, 5, 0, 1, 0, 1, 1, 156, 0},
        {156, 6, 0, 1, 0, 1, 1, 153, 0},
        {70, 0, 0, 1000, 0, 100, 16, 201, 0},
        {201, 0, 0, 100, 0, 100, 16, 70, 0}, // the later of its two assignments
        {224, 0, 0, 2000, 0, 200, 20, 223, 0},
        {769, 3, -100, 100, -1.5f, 2, 0.5f, 10, 0},
        {770, 5, -20, 30000, -2, 2, 0, 18, 0},
        {94, 3, -10, 10, -1.5f, 2, 0.4f, 94, 0},
        {246, 3, -10, 10, -1.5f, 2, 0.5f, 246, 0},
        {302, 3, -100, 100, -1.5f, 2, 0.75f, 302, 0},
        {303, 0, -200, 200, -100, 100, 100, 303, 0},
        {304, 2, 0, 2, 0, 0.5f, 0, 304, 0},
        {697, 3, -100, 100, -1.5f, 2, 1, 697, 0},
        {16, 1, -35999, 35999, -360, 360, 45, 0, 1},
        {42, 5, 0.5f, 10, 0.5f, 10, 2, 0, 1},
        {749, 5, -10, 10, -10, 10, -2, 0, 1},
        {765, 1, -35999, 35999, -35999, 35999, 0, 0, 0},
        {766, 0, 0, 100000, 0, 500, 200, 0, 0},
        {772, 0, -200, 200, -20, 20, 0, 0, 0},
        {2004 * 65536 + 2050, 6, 0.1f, 5, 0.1f, 5, 1, 0, 0},
        {2007 * 65536 + 7, 5, -20, 20, -5, 5, 0.6f, 0, 0},
        {2007 * 65536 + 5, 1, -35999, 35999, -35999, 35999, 135, 0, 0},
        {71, 2, 0, 0.25f, 0, 0.25f, 0.03125f, 0, 0},
        {88, 2, -0.25f, 0.25f, -0.25f, 0.25f, 0.0195f, 0, 0},
        {107, 2, -0.5f, 1, -0.5f, 1, -0.5f, 0, 0},
        {147, 0, -400, 400, -100, 100, 0, 0, 0},
        {283, 0, 0, 3600, 0, 360, 180, 0, 1},
        {291, 2, 0, 0.4f, 0, 0.0078125f, 0, 0, 0},
        {458, 3, -10, 10, -1.5f, 2, 0.895833f, 0, 0},
        {486, 3, -10, 10, -1.5f, 2, 0.104167f, 0, 0},
        {563, 5, 0, 20, 0, 20, 20, 0, 0},
        {2110, 0, 0, 25, 0, 25, 6, 0, 0},
    };
    ParamDescription d;
    for (const NumberRow& r : rows) {
        SCOPED_TRACE(r.id);
        // Must precede the subscript, which would otherwise add a default descriptor for a missing
        // ID and report wrong fields instead of a missing entry. A failure ends the whole test, so
        // later rows are not checked.
        ASSERT_TRUE(d.exists(r.id));
        const ParamDescriptor& p = d[r.id];
        EXPECT_EQ(r.type, p.GetParameterType());
        EXPECT_EQ(r.min, p.GetMinValue());
        EXPECT_EQ(r.max, p.GetMaxValue());
        EXPECT_EQ(r.smin, p.GetMinSliderValue());
        EXPECT_EQ(r.smax, p.GetMaxSliderValue());
        EXPECT_EQ(r.def, p.GetDefaultValue().GetFloat());
        EXPECT_EQ(r.master, p.GetMasterParamNo());
        EXPECT_EQ(r.container, p.GetContainerOverride());
        // Precision, animation, lock default and broadcast message have no column because they are
        // the same in all sampled number rows. A row that differs in one of them needs a new
        // column.
        EXPECT_EQ(2, p.GetPrecision());
        EXPECT_EQ(1, p.GetAnimatable());
        EXPECT_EQ(0, p.GetLockDefault());
        EXPECT_EQ(4, p.GetBroadcastMessage());
    }
}

namespace {
// One expected entry whose default is four raw bytes, either an integer or a colour, so a single
// comparison serves both kinds. Types 14, 17 and 18 hold integers in these rows and type 12 holds
// colours.
struct CellRow {
    int32_t id;
    int type;
    uint8_t cell[4]; // integer default in memory order, or alpha, red, green, blue
    int container;
    int animatable;
    int32_t broadcast;
};
} // namespace

TEST(ParamDescription, SampledOptionAndColourRowsMatchTheTable) {
    const CellRow rows[] = {
        {2153, 14, {0, 0, 0, 0}, 0, 1, 4},
        {997 * 65536 + 1, 14, {0, 0, 0, 0}, 0, 1, 4},
        {2648, 14, {1, 0, 0, 0}, 0, 1, 4},
        {1006 * 65536 + 3275, 14, {0, 0, 0, 0}, 0, 1, 73},
        {64 * 65536 + 2049, 14, {0, 0, 0, 0}, 0, 1, 73},
        {2002 * 65536 + 4093, 14, {0, 0, 0, 0}, 0, 1, 72},
        {4094, 14, {0, 0, 0, 0}, 0, 1, 72},
        {2097, 14, {1, 0, 0, 0}, 1, 1, 4},
        {2054, 14, {2, 0, 0, 0}, 1, 1, 4},
        {2849, 14, {0, 0, 0, 0}, 1, 1, 4},
        {4072, 14, {0, 0, 0, 0}, 0, 1, 10},
        {2051, 18, {0, 0, 0, 0}, 0, 0, 4},
        {2136, 17, {0, 0, 0, 0}, 0, 0, 4},
        {146, 12, {0, 0, 0, 0}, 0, 1, 4},
        {184, 12, {255, 255, 255, 255}, 0, 1, 4},
        {494, 12, {0, 255, 255, 255}, 0, 1, 4},
        {17, 12, {0, 0, 0, 0}, 1, 1, 4},
        {59, 12, {0, 60, 80, 160}, 0, 1, 4},
        {125, 12, {255, 57, 115, 148}, 0, 1, 4},
        {237, 12, {255, 255, 255, 192}, 0, 1, 4},
        {248, 12, {255, 165, 165, 165}, 0, 1, 4},
        {2004 * 65536 + 2051, 12, {255, 0, 0, 0}, 0, 1, 4},
    };
    ParamDescription d;
    for (const CellRow& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_TRUE(d.exists(r.id));
        const ParamDescriptor& p = d[r.id];
        EXPECT_EQ(r.type, p.GetParameterType());
        // Compares memory, not a number: the integer 2 of ID 2054 is expected as 2, 0, 0, 0, which
        // holds where the low byte comes first. For colours the first byte is alpha, so 59 reads
        // 0, 60, 80, 160.
        EXPECT_EQ(0, std::memcmp(r.cell, p.GetDefaultValue().Bytes(), 4));
        EXPECT_EQ(r.container, p.GetContainerOverride());
        EXPECT_EQ(r.animatable, p.GetAnimatable());
        EXPECT_EQ(r.broadcast, p.GetBroadcastMessage());
        // Options and colours carry no numeric range and no linked ID, so these stay 0 in all
        // rows.
        EXPECT_EQ(0.0f, p.GetMaxValue());
        EXPECT_EQ(0u, p.GetMasterParamNo());
    }
}

TEST(ParamDescription, SubscriptDescribesAnAbsentIDWithTheDefaultDescriptor) {
    ParamDescription d;
    // Group 113 has no entry in the shared table, so the ID is certain to be absent at first.
    const int32_t id = 113 * 65536 + 1;
    ASSERT_FALSE(d.exists(id));
    // This lookup is what adds the entry; the checks after it read the descriptor it left in the
    // dictionary.
    const ParamDescriptor& p = d[id];
    EXPECT_TRUE(d.exists(id));
    EXPECT_EQ(0.0f, p.GetMinValue());
    EXPECT_EQ(0.0f, p.GetMaxValue());
    EXPECT_EQ(0.0f, p.GetMinSliderValue());
    EXPECT_EQ(0.0f, p.GetMaxSliderValue());
    EXPECT_EQ(0u, p.GetMasterParamNo());
    EXPECT_EQ(2, p.GetPrecision());
    EXPECT_EQ(14, p.GetParameterType());
    EXPECT_EQ(0, p.GetLockDefault());
    EXPECT_EQ(0, p.GetContainerOverride());
    // Differs from ParamDescriptor(3u) below, which is not animatable.
    EXPECT_EQ(1, p.GetAnimatable());
    EXPECT_EQ(4, p.GetBroadcastMessage());
    EXPECT_EQ(0, p.GetDefaultValue().GetLong());
}

TEST(ParamDescriptor, ConstructorsSetTheirFields) {
    // An integer default is the integer, not the number.
    ParamDescriptor opt(3u);
    EXPECT_EQ(3, opt.GetDefaultValue().GetLong());
    // The bits of the integer 3 read as a float are about 4.2e-45, so asking for the wrong kind
    // gives a tiny number and no error.
    EXPECT_NE(3.0f, opt.GetDefaultValue().GetFloat());
    EXPECT_EQ(14, opt.GetParameterType());
    // Animation is off unless the second argument turns it on.
    EXPECT_EQ(0, opt.GetAnimatable());
    EXPECT_EQ(1, ParamDescriptor(3u, true).GetAnimatable());

    ParamDescriptor popup(2u, 18, false);
    EXPECT_EQ(18, popup.GetParameterType());
    EXPECT_EQ(2, popup.GetPrecision());

    // The first two arguments become the slider limits, the third is the default and the last the
    // container override.
    ParamDescriptor num(-1.0f, 5.0f, 0.5f, 5, 1);
    EXPECT_EQ(-1.0f, num.GetMinSliderValue());
    EXPECT_EQ(5.0f, num.GetMaxSliderValue());
    EXPECT_EQ(1, num.GetContainerOverride());
    EXPECT_EQ(0.5f, num.GetDefaultValue().GetFloat());

    struct Pt {
        float x, y;
    };
    // The default comes from the first argument and the linked ID from the second. Unlike the
    // other forms checked here, this one sets the precision to 0.
    ParamDescriptor point(7u, 40u, Pt{1, 2});
    EXPECT_EQ(20, point.GetParameterType());
    EXPECT_EQ(40u, point.GetMasterParamNo());
    EXPECT_EQ(0, point.GetPrecision());
    EXPECT_EQ(7, point.GetDefaultValue().GetLong());

    // 0x10003 & 0xFFFF is 3: the bits above the sixteenth are dropped, not clamped.
    num.SetPrecision(0x10003); // kept in 16 bits
    EXPECT_EQ(3, num.GetPrecision());
}
