// Criss-Cross, Multi Stripe and Textured Wipe on records made by hand: their
// tables and control numbering, the dictionary entries they declare before
// the wipe base, and what each writes into the render's key frame: the
// stripe sets' angles and seeds.
#include "CrissCrossWipeFilter.h"
#include "MultiStripeWipeFilter.h"
#include "TexturedWipeFilter.h"

#include "WipeShell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zkt;
using CrissCrossWipeFilterNS::CrissCrossWipeFilter;
using MultiStripeWipeFilterNS::MultiStripeWipeFilter;
using TexturedWipeFilterNS::TexturedWipeFilter;

namespace {

class TestCrissCross : public CrissCrossWipeFilter {
public:
    using CrissCrossWipeFilter::SetStripeSets;
};
class TestMultiStripe : public MultiStripeWipeFilter {
public:
    using MultiStripeWipeFilter::SetStripes;
};

// An effect set up on the host's records, its controls at their defaults.
template <class Effect> using OnShell = wipeshell::WipeShell<Effect>;

struct Numbered {
    SInt16 index;
    SInt32 id;
};

// The table's length, a few rows' IDs, the controls and the answers.
template <class Effect>
void ExpectTable(OnShell<Effect>& s, const wipeframe::Rows& table, SInt16 count, SInt16 nameString,
                 const char* name, std::vector<Numbered> rows) {
    EXPECT_EQ(count, s.fEffect->GetNumberOfParams());
    EXPECT_EQ(size_t(count), table.size());
    rows.insert(rows.end(), {{-1, 0}, {0, 0}, {1, 1}, {count, 0}, {32767, 0}});
    for (const Numbered& r : rows)
        EXPECT_EQ(r.id, s.fEffect->MapControlID(r.index)) << r.index;
    for (SInt32 i = 0; i < count; ++i)
        EXPECT_NE(nullptr, s.fEffect->GetControl(i)) << i;
    EXPECT_EQ(0x71003E, table.back().GetParamID());
    EXPECT_STREQ(name, table[1].fName);
    EXPECT_EQ(nameString, s.fEffect->GetFilterNameStringID());
    EXPECT_STREQ(name, s.fEffect->GetPresetMatchName());
    EXPECT_STREQ("ZKT3 Wipe Transitions", s.fEffect->GetTransitionCategory());
}

TEST(CrissCrossWipe, TableAndNumbering) {
    OnShell<TestCrissCross> s;
    const wipeframe::Rows& t = CrissCrossWipeFilter::Table();
    ExpectTable(s, t, 113, 155, "ZKT Criss-Cross Wipe",
                {{5, 0x710001},  {6, 0x71005F},   {9, 0x710083},   {10, 0x710084}, {11, 0x710085},
                 {14, 0x710087}, {15, 0x710062},  {16, 0x711062},  {17, 0x710009}, {18, 0x710060},
                 {19, 0x710003}, {28, 0x710061},  {29, 0x711060},  {30, 0x711003}, {37, 0x711067},
                 {38, 0x711068}, {39, 0x711061},  {40, 0x71004A},  {72, 0x710025}, {75, 0x710017},
                 {83, 0x710021}, {100, 0x71003B}, {106, 0x71003D}, {111, 0x71000B}});
    // The stripe counts cannot vary over time and show no decimals.
    for (size_t row : {15u, 16u}) {
        EXPECT_EQ(0x22, t[row].fFlags);
        EXPECT_EQ(0, t[row].fCount);
    }
    EXPECT_STREQ("Stripe Count 2", t[16].fName);
    EXPECT_STREQ("Morph Rate 2", t[38].fName);
    EXPECT_STREQ("Randomize", t[33].fName);
    EXPECT_EQ(4, t[9].fCount);
    EXPECT_STREQ("Intersect|Union|Stripes 1|Stripes 2", t[9].fPopupText);
    EXPECT_EQ(6, t[22].fCount);
    EXPECT_EQ(1, t[7].fCount); // "Rotation Rate" with one decimal
}

TEST(MultiStripeWipe, TableAndNumbering) {
    OnShell<TestMultiStripe> s;
    const wipeframe::Rows& t = MultiStripeWipeFilter::Table();
    ExpectTable(s, t, 96, 151, "ZKT Multi Stripe Wipe",
                {{5, 0x710003},
                 {6, 0x710001},
                 {7, 0x710062},
                 {8, 0x71005F},
                 {12, 0x710087},
                 {14, 0x710009},
                 {15, 0x710060},
                 {21, 0x710068},
                 {22, 0x710061},
                 {23, 0x71004A},
                 {55, 0x710025},
                 {58, 0x710017},
                 {66, 0x710021},
                 {95, 0x71003E}});
    EXPECT_EQ(0x22, t[7].fFlags);
    EXPECT_EQ(2, t[9].fCount); // "Rotation Rate" with two decimals
    EXPECT_STREQ("Stripe Width", t[5].fName);
}

TEST(TexturedWipe, TableHasNoInfluenceGroup) {
    OnShell<TexturedWipeFilter> s;
    const wipeframe::Rows& t = TexturedWipeFilter::Table();
    ExpectTable(s, t, 79, 142, "ZKT Textured Wipe",
                {{5, 0x710059},
                 {6, 0x710004},
                 {7, 0x710009},
                 {8, 0x71004A},
                 {40, 0x710025},
                 {43, 0x71001A},
                 {48, 0x710024},
                 {49, 0x710021},
                 {66, 0x71003B},
                 {72, 0x71003D}});
    for (const AEParamInfo& row : t) {
        EXPECT_NE(0x710017, row.GetParamID());
        EXPECT_NE(0x710018, row.GetParamID());
        EXPECT_NE(0x710075, row.GetParamID()); // nor a pattern
    }
}

// Entries the effects declare before the wipe base win; the rest are the
// base's.
TEST(StripeWipes, OwnEntriesWin) {
    {
        OnShell<TestCrissCross> s;
        ParamDescriptionOwner owner;
        EXPECT_FLOAT_EQ(35, owner.GetDefFloat(0x711003)); // "Stripe Width 2" shares set 1's
        EXPECT_FLOAT_EQ(-300, owner.GetMinSliderFloat(0x710003));
        EXPECT_FLOAT_EQ(500, owner.GetMaxSliderFloat(0x710003));
        EXPECT_FLOAT_EQ(6, owner.GetDefFloat(0x710062));
        EXPECT_FLOAT_EQ(1, owner.GetMinFloat(0x711062));
        EXPECT_FLOAT_EQ(1000, owner.GetMaxFloat(0x711062));
        EXPECT_FLOAT_EQ(30, owner.GetMaxSliderFloat(0x710062));
        EXPECT_EQ(1, owner.GetParameterType(0x710084));
        EXPECT_FLOAT_EQ(90, owner.GetDefFloat(0x710084));
        EXPECT_FLOAT_EQ(-720, owner.GetMinSliderFloat(0x710085));
        EXPECT_EQ(18, owner.GetParameterType(0x710083));
        EXPECT_EQ(0u, owner.GetDefaultValue(0x710083).GetUInt32());
        EXPECT_EQ(1u, owner.GetDefaultValue(0x71000F).GetUInt32());
        EXPECT_FLOAT_EQ(100, owner.GetDefFloat(0x710088)); // "Master Width", the base's
        EXPECT_FLOAT_EQ(1, owner.GetMinFloat(0x710088));
        // A second object changes nothing.
        const size_t entries = owner.GetParamInfo().GetMap().size();
        CrissCrossWipeFilter second;
        EXPECT_EQ(entries, owner.GetParamInfo().GetMap().size());
    }
    {
        OnShell<TestMultiStripe> s;
        ParamDescriptionOwner owner;
        EXPECT_FLOAT_EQ(35, owner.GetDefFloat(0x710003));
        EXPECT_FLOAT_EQ(6, owner.GetDefFloat(0x710062));
        EXPECT_EQ(1u, owner.GetDefaultValue(0x71000F).GetUInt32());
        EXPECT_FLOAT_EQ(50, owner.GetDefFloat(0x71006A));
        EXPECT_EQ(0, owner.GetAnimatable(0x710060));
    }
    {
        OnShell<TexturedWipeFilter> s;
        ParamDescriptionOwner owner;
        EXPECT_EQ(1u, owner.GetDefaultValue(0x710025).GetUInt32()); // "On"
        EXPECT_FLOAT_EQ(100, owner.GetDefFloat(0x710016));
        EXPECT_FLOAT_EQ(-1000, owner.GetMinFloat(0x710016));
        EXPECT_FLOAT_EQ(-100, owner.GetMinSliderFloat(0x710016));
        EXPECT_FLOAT_EQ(100, owner.GetMaxSliderFloat(0x710016));
        EXPECT_FLOAT_EQ(0, owner.GetDefFloat(0x710059));
        EXPECT_FLOAT_EQ(-2000, owner.GetMinFloat(0x710059));
        EXPECT_FLOAT_EQ(400, owner.GetMaxSliderFloat(0x710059));
        // Declared by the base alone here: 0, where the other wipes say 1.
        EXPECT_EQ(0u, owner.GetDefaultValue(0x71000F).GetUInt32());
    }
}

// At time 0 every integral is 0: set 1 at -(direction - 90), set 2 at
// -(direction - 90 + relative angle).
TEST(CrissCrossWipe, AnglesOfBothSets) {
    struct Row {
        float direction, relative, first, second;
    };
    const Row rows[] = {{90, 90, 0, -90}, {90, 0, 0, 0}, {30, 90, 60, -30}, {0, -45, 90, 135}};
    OnShell<TestCrissCross> s;
    for (const Row& r : rows) {
        s.Set(0x71005F, r.direction);
        s.Set(0x710084, r.relative);
        s.fEffect->SetStripeSets();
        EXPECT_FLOAT_EQ(r.first, s.Value(0x710006)) << r.direction << ", " << r.relative;
        EXPECT_FLOAT_EQ(r.second, s.Value(0x711006)) << r.direction << ", " << r.relative;
    }
}

// Each set's seed, and its second seed 1000 above; the sets apart.
TEST(StripeWipes, SeedsPerSet) {
    OnShell<TestCrissCross> cross;
    cross.Set(0x710067, 30);
    cross.Set(0x711067, 70.5f);
    cross.fEffect->SetStripeSets();
    EXPECT_FLOAT_EQ(30, cross.Value(0x710067));
    EXPECT_FLOAT_EQ(1030, cross.Value(0x71006A));
    EXPECT_FLOAT_EQ(70.5f, cross.Value(0x711067));
    EXPECT_FLOAT_EQ(1070.5f, cross.Value(0x71106A));
    // Taken afresh from the control: a second pass adds nothing.
    cross.fEffect->SetStripeSets();
    EXPECT_FLOAT_EQ(1030, cross.Value(0x71006A));

    OnShell<TestMultiStripe> stripes;
    stripes.Set(0x710067, 12);
    stripes.fEffect->SetStripes();
    EXPECT_FLOAT_EQ(12, stripes.Value(0x710067));
    EXPECT_FLOAT_EQ(1012, stripes.Value(0x71006A));
}

TEST(MultiStripeWipe, AngleFromDirection) {
    struct Row {
        float direction, expected;
    };
    OnShell<TestMultiStripe> s;
    for (const Row& r : {Row{90, 0}, Row{0, 90}, Row{180, -90}, Row{110, -20}}) {
        s.Set(0x71005F, r.direction);
        s.fEffect->SetStripes();
        EXPECT_FLOAT_EQ(r.expected, s.Value(0x710006)) << r.direction;
    }
}

} // namespace
