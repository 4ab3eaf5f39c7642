// The light-ray family's shared rows: the block of 104 rows in its order,
// the popups' item counts with their separators, the names kept as they
// are, and the two places an effect fills or leaves empty.
#include "lights/common/LightRayRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

// Builds the effect parameter table through BuildTable and checks it row by row. The table opens
// with a row of ID 0 and a title row of ID 1, then come the effect's own rows, then the shared
// block, whose last rows are the tracker's and the chooser's. Each test builds its own table, so
// no state passes between them. A Places value changes what BuildTable puts into the block, and
// any row after a changed place moves, which is why the position checks come in filled and emptied
// variants.
ZKT_BEGIN_NAMESPACE

namespace {

using namespace lightrayrows;

// With exactly one own row the shared block starts at index 3. BlockRow and the size checks count
// on that, so a second entry here would shift them.
const AEParamInfo kOwn[] = {AEParamInfo(0x5E007B, "Spotlight", 4, "Bloom|Matte|View|Off", 0)};

// Block row n (from 1) of a table with one own row.
const AEParamInfo& BlockRow(const std::vector<AEParamInfo>& rows, size_t n) {
    // Skips the two opening rows and the one own row, then turns n from 1-based to 0-based: block
    // row 1 is index 3 and row 104 is index 106. The at() call throws on a table that is too short
    // instead of reading past its end.
    return rows.at(2 + 1 + n - 1);
}

TEST(LightRayRows, TheFamilysBlockInOrder) {
    const std::vector<AEParamInfo> rows = BuildTable("ZKT Test Rays", kOwn);
    // An ASSERT, because the lines below index the vector directly and must not run on a table of
    // another size.
    ASSERT_EQ(3 + kCommonRowCount, rows.size());
    EXPECT_EQ(0, rows[0].GetParamID());
    EXPECT_STREQ("", rows[0].fName);
    EXPECT_EQ(1, rows[1].GetParamID());
    EXPECT_STREQ("ZKT Test Rays", rows[1].fName);
    EXPECT_EQ(0x5E007B, rows[2].GetParamID());
    struct Row {
        size_t n;
        SInt32 id;
        const char* name;
        SInt32 count, flags;
    };
    // A sample of positions, not the full block. Since a row is looked up by position, one
    // inserted or dropped row makes the later entries fail as well.
    const Row table[] = {
        {1, 0x5E0003, "Intensity", 1, 0x20},
        {3, 0x5E006E, "Ray Style", 2, 0},
        {4, 0x5E009B, "Look", 10, 0},
        {9, 0x5E009E, "", 2, 0x20},
        {12, 0x6303E8, "Color Preset", 0, 5171},
        {13, 0x630001, "Gradient", 0, 5135},
        {35, 0x5E001F, "Apply Mode", 30, 0},
        {42, 0x5E00A3, "Mix w Original", 1, 0x20},
        {44, 0x5E000A, "Light From", 12, 0},
        {51, 0x5E00A5, "Texture", 6, 0},
        {64, 0x5E003A, "Expand Source %", 1, 0x20},
        {67, 0x400001, "Tracking Source Layer", 0, 0x20},
        {69, 0x400002, "Tracker Center KF", 0, 0x4},
        {77, 0x610002, "Pixel Chooser", 0, 5001},
        {79, 0x5E001A, "Pixel Chooser Target", 6, 0},
        {80, 0x610003, "Region", 2, 0},
        {82, 0x610004, "Shape", 11, 0},
        {83, 0x610005, "Point 1", 2, 0x100},
        {93, 0x610010, "Channel", 13, 0},
        {104, 0x61001C, "", 2, 0x20},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.n);
        const AEParamInfo& row = BlockRow(rows, r.n);
        EXPECT_EQ(r.id, row.GetParamID());
        EXPECT_STREQ(r.name, row.fName);
        EXPECT_EQ(r.count, row.fCount);
        EXPECT_EQ(r.flags, row.fFlags);
        // Rows without popup text, such as the sliders with a count of 1, have no items to count.
        // For the others the declared count must equal the number of items in the text.
        if (row.fPopupText && *row.fPopupText) {
            EXPECT_EQ(r.count, NumMenuItems(row.fPopupText));
        }
    }
    // The tracker's layer row alone carries a default: no layer.
    for (size_t n = 1; n <= kCommonRowCount; ++n)
        EXPECT_EQ(n == 67, BlockRow(rows, n).fDefaultGiven) << n;
    // The default is read as unsigned, so "no layer" appears as -1 converted to UInt32, which has
    // all its bits set.
    EXPECT_EQ(UInt32(-1), BlockRow(rows, 67).fDefault.GetUInt32());
}

TEST(LightRayRows, SeparatorsCountAndNamesKeepTheirSpaces) {
    const std::vector<AEParamInfo> rows = BuildTable("ZKT Test Rays", kOwn);
    // "Extended 1" follows the look's separator as choice 3.
    const std::string look = BlockRow(rows, 4).fPopupText;
    // A result of 0 means that the text begins with these items. A separator takes up a number of
    // its own: counting from 0, Default is 0, Custom 1, the separator 2 and Extended 1 is 3.
    EXPECT_EQ(0u, look.find("Default|Custom|(-|Extended 1|"));
    const std::string channel = BlockRow(rows, 93).fPopupText;
    // The blank before the closing bar is part of the item, so a name that had been trimmed would
    // not be found.
    for (const char* item : {"|Green |", "|Alpha |", "|Hue |"})
        EXPECT_NE(std::string::npos, channel.find(item)) << item;
    EXPECT_EQ(std::string("Detailed|Fat"), BlockRow(rows, 3).fPopupText);
}

TEST(LightRayRows, EqualNamesKeepDistinctIDs) {
    const std::vector<AEParamInfo> rows = BuildTable("ZKT Test Rays", kOwn);
    // insert() reports false in its second member when the ID is already in the set, so a repeated
    // ID fails and is printed in hex.
    std::set<SInt32> ids;
    for (const AEParamInfo& row : rows)
        EXPECT_TRUE(ids.insert(row.GetParamID()).second) << std::hex << row.GetParamID();
    // Rows may share a name, as block rows 75 and 77 do, so only the ID tells them apart.
    EXPECT_STREQ(BlockRow(rows, 65).fName, BlockRow(rows, 66).fName);
    EXPECT_STREQ(BlockRow(rows, 75).fName, BlockRow(rows, 77).fName);
}

TEST(LightRayRows, ThePlacesAnEffectFillsOrLeaves) {
    Places none;
    // Dropping the ray style removes one row, and a null light-from list with a count of 0 removes
    // that whole group.
    none.rayStyle = false;
    none.lightFrom = nullptr;
    none.lightFromCount = 0;
    const std::vector<AEParamInfo> bare = BuildTable("ZKT Test Rays", kOwn, none);
    ASSERT_EQ(3 + kCommonRowCount - 1 - kLightFromRowCount, bare.size());
    // Index 4 is block row 2, still in place. Index 5 would be the ray style, block row 3; with
    // that row gone, the look moves up into it.
    EXPECT_EQ(0x5E000B, bare[4].GetParamID());
    EXPECT_EQ(0x5E009B, bare[5].GetParamID());
    // The composite group's end meets the texture popup.
    for (size_t i = 0; i + 1 < bare.size(); ++i)
        if (bare[i].GetParamID() == 0x5E0023) {
            EXPECT_EQ(0x5E00A5, bare[i + 1].GetParamID());
        }

    const AEParamInfo own[] = {AEParamInfo(0x5E0100, "Other Light From", 3, "A|B|C", 0)};
    Places other;
    other.lightFrom = own;
    other.lightFromCount = 1;
    // One row stands in for the light-from group, which runs from block row 44 to 50 in the full
    // table. The texture popup therefore moves from row 51 to row 45.
    const std::vector<AEParamInfo> rows = BuildTable("ZKT Test Rays", kOwn, other);
    ASSERT_EQ(3 + kCommonRowCount - kLightFromRowCount + 1, rows.size());
    EXPECT_EQ(0x5E0100, BlockRow(rows, 44).GetParamID());
    EXPECT_EQ(0x5E00A5, BlockRow(rows, 45).GetParamID());
}

TEST(LightRayRows, TheTrackerAndChooserBlocksEndTheTable) {
    const std::vector<AEParamInfo> rows = BuildTable("ZKT Test Rays", kOwn);
    // Found by counting back from the end, so the check does not depend on how many rows come
    // before the two blocks.
    const size_t tail = rows.size() - kTrackerRowCount - kChooserRowCount;
    for (size_t i = 0; i < kTrackerRowCount; ++i)
        EXPECT_EQ(TrackerRows()[i].GetParamID(), rows[tail + i].GetParamID());
    for (size_t i = 0; i < kChooserRowCount; ++i)
        EXPECT_EQ(ChooserRows()[i].GetParamID(), rows[tail + kTrackerRowCount + i].GetParamID());
}

} // namespace

ZKT_END_NAMESPACE
