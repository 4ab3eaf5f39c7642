// The wipe frame and Linear Wipe's class on records made by hand: the row
// forms and common blocks of the tables, the member constants, control
// numbering, the dictionary's first declarations, the pattern presets'
// block values and the edge angle, and the step timer's report.
#include "LinearWipeFilter.h"
#include "WipeShell.h"

#include "DebugStringCapture.h"
#include "RefusedAllocations.h"
#include "image/PixWorld.h"
#include "jobs/LensFlareTestParms.h"
#include "params/KeyFrame.h"
#include "params/ParamDescription.h"
#include "params/ParamDescriptionOwner.h"
#include "platform/HostKinds.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;
using LinearWipeFilterNS::LinearWipeFilter;

namespace {

// ---- The frame's constants and rows ----

TEST(WipeFrame, RowForms) {
    // The count of a popup is taken from its text, three choices between two bars, while a
    // checkbox has two states and an empty text.
    const AEParamInfo popup = wipeframe::PopupRow(0x710025, "Influence", "Off|On|View");
    EXPECT_EQ(3, popup.fCount);
    EXPECT_STREQ("Off|On|View", popup.fPopupText);
    EXPECT_EQ(0, popup.fFlags);
    const AEParamInfo box = wipeframe::CheckboxRow(0x71003A, "Invert Wipe");
    EXPECT_EQ(2, box.fCount);
    EXPECT_STREQ("", box.fPopupText);
    const AEParamInfo value = wipeframe::ValueRow(0x710043, "Border Thickness", 1);
    EXPECT_EQ(1, value.fCount);
    EXPECT_EQ(0x20, value.fFlags);
    // A value row carries no default of its own; the float defaults are read from the dictionary,
    // as OwnEntriesWinAndLastForTheFilterID does.
    EXPECT_FALSE(value.fDefaultGiven);
    for (const AEParamInfo* row : {&popup, &box, &value}) {
        EXPECT_EQ(-1, row->fSlot1);
        EXPECT_EQ(-1, row->fSlot2);
    }
}

// Size, first ID and last ID together catch a row lost, added or moved at either end of a block.
// The sizes add up to 79, so Linear Wipe's 92 rows leave 13 of its own.
TEST(WipeFrame, CommonBlocks) {
    struct Block {
        wipeframe::Rows rows;
        size_t size;
        SInt32 first, last;
    };
    const Block blocks[] = {
        {wipeframe::HeadRows("ZKT Test Wipe"), 5, 0, 0x71003A},
        {wipeframe::OutputRows(), 1, 0x710009, 0x710009},
        {wipeframe::BorderRows(), 10, 0x71004A, 0x71004B},
        {wipeframe::AdditionalBorderRows(), 22, 0x710052, 0x710053},
        {wipeframe::InfluenceRows(), 11, 0x710025, 0x710018},
        {wipeframe::TextureRows(), 17, 0x710021, 0x710028},
        {wipeframe::PostProcessRows(), 6, 0x71003B, 0x71003C},
        {wipeframe::CompositeRows(), 7, 0x71003D, 0x71003E},
    };
    for (const Block& b : blocks) {
        // This has to stop the test on a wrong size, because front and back may not be called on
        // an empty block.
        ASSERT_EQ(b.size, b.rows.size()) << std::hex << b.first;
        EXPECT_EQ(b.first, b.rows.front().GetParamID());
        EXPECT_EQ(b.last, b.rows.back().GetParamID());
    }
    const wipeframe::Rows head = wipeframe::HeadRows("ZKT Test Wipe");
    EXPECT_STREQ("ZKT Test Wipe", head[1].fName);
    EXPECT_EQ(1, head[1].GetParamID());
    EXPECT_EQ(0x100, head[3].fFlags); // "Percent Done"
    EXPECT_EQ(27, wipeframe::CompositeRows()[2].fCount);
    EXPECT_EQ(10, wipeframe::InfluenceRows()[4].fCount);
}

// Pins the numbers that tell the wipes apart. The last column is the length of the check-out list
// without its terminator.
TEST(WipeFrame, MemberConstants) {
    struct Row {
        const wipeframe::Member& m;
        SInt32 filterID;
        SInt16 params, nameString, bitmap;
        size_t checkOut;
    };
    const Row rows[] = {{wipeframe::kLinear, 53, 92, 143, 5179, 5},
                        {wipeframe::kCrissCross, 48, 113, 155, 5182, 7},
                        {wipeframe::kMultiStretch, 57, 109, 138, 5174, 10},
                        {wipeframe::kMultiStripe, 58, 96, 151, 5181, 6},
                        {wipeframe::kRectangular, 63, 87, 144, 5175, 5},
                        {wipeframe::kRadial, 62, 96, 137, 5173, 6},
                        {wipeframe::kTextured, 65, 79, 142, 5178, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.m.displayName);
        EXPECT_EQ(r.filterID, r.m.filterID);
        EXPECT_EQ(r.params, r.m.paramCount);
        EXPECT_EQ(r.nameString, r.m.nameStringID);
        EXPECT_EQ(r.bitmap, r.m.headerBitmap);
        // The list ends with its one negative entry.
        size_t n = 0;
        // The walk has no other bound, so a list without a negative entry would be read past its
        // end. The check below then demands that the terminator is exactly -1.
        while (r.m.checkOut[n] >= 0)
            ++n;
        EXPECT_EQ(r.checkOut, n);
        EXPECT_EQ(-1, r.m.checkOut[n]);
    }
    // The order counts as well as the content, and the compared bytes include the terminator.
    const SInt32 linear[] = {0x5E00A4, 0x710076, 0x5E0091, 0x5E0094, 0x71002A, -1};
    EXPECT_EQ(0, std::memcmp(linear, wipeframe::kLinear.checkOut, sizeof linear));
}

// ---- Linear Wipe on a shell ----

class TestLinearWipe : public LinearWipeFilter {
public:
    using wipeframe::WipeEffect::SetEdgeAngle;
};

// The shell base supplies the effect and the parameter helpers the tests use. GoogleTest builds a
// new fixture for each test, so each starts with its own effect.
class LinearWipe : public ::testing::Test, public WipeShell<TestLinearWipe> {};

TEST_F(LinearWipe, TableAndNumbering) {
    EXPECT_EQ(92, fEffect->GetNumberOfParams());
    EXPECT_EQ(size_t(92), LinearWipeFilter::Table().size());
    struct Row {
        SInt16 index;
        SInt32 id;
    };
    // Control numbers follow from the block sizes: the 11 influence rows start at 51, so the
    // texture rows start at 62, and their 17 put post-processing at 79. An index below 0 or past
    // 91 must give 0, up to the ends of the 16-bit range.
    const Row rows[] = {{-1, 0},        {0, 0},         {1, 1},         {5, 0x710001},
                        {6, 0x710003},  {7, 0x71005F},  {10, 0x710009}, {43, 0x710075},
                        {47, 0x710072}, {50, 0x5E0040}, {51, 0x710025}, {62, 0x710021},
                        {79, 0x71003B}, {85, 0x71003D}, {91, 0x71003E}, {92, 0},
                        {-32768, 0},    {32767, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(r.id, fEffect->MapControlID(r.index)) << r.index;
    EXPECT_EQ(23, LinearWipeFilter::Table()[43].fCount);
    // Every table row became its control.
    for (SInt32 i = 0; i < 92; ++i)
        EXPECT_NE(nullptr, fEffect->GetControl(i)) << i;
    EXPECT_EQ(143, fEffect->GetFilterNameStringID());
    EXPECT_STREQ("ZKT Linear Wipe", fEffect->GetPresetMatchName());
    EXPECT_EQ(4, fEffect->GetMyOutFlags());
    EXPECT_EQ(2u, fEffect->GetNumberRTLayersinAVX());
    char about[256] = {};
    EXPECT_EQ(0, fEffect->About(about));
    // Nineteen characters cover the name, the version that follows it without a space, and the
    // line break.
    EXPECT_EQ(0, std::strncmp(about, "ZKT Linear Wipe3.0\n", 19)) << about;
}

TEST_F(LinearWipe, OwnEntriesWinAndLastForTheFilterID) {
    // This is a separate object, yet it is expected to see the entries that the fixture's effect
    // declared: the dictionary is shared, not held by each object.
    ParamDescriptionOwner owner;
    EXPECT_FLOAT_EQ(0, owner.GetDefFloat(0x710003)); // the base says 35
    EXPECT_FLOAT_EQ(-300, owner.GetMinSliderFloat(0x710003));
    EXPECT_FLOAT_EQ(500, owner.GetMaxSliderFloat(0x710003));
    EXPECT_EQ(1u, owner.GetDefaultValue(0x71000F).GetUInt32()); // the base says 0
    EXPECT_EQ(1, owner.GetParameterType(0x71005F));
    EXPECT_FLOAT_EQ(90, owner.GetDefFloat(0x71005F));
    EXPECT_FLOAT_EQ(1, owner.GetDefFloat(0x710062));
    EXPECT_EQ(0, owner.GetAnimatable(0x710060));
    EXPECT_EQ(18, owner.GetParameterType(0x710064));
    EXPECT_FLOAT_EQ(10, owner.GetDefFloat(0x711043));
    const Pix32 colour = owner.GetDefaultValue(0x712045).GetPix32();
    EXPECT_EQ(16, colour.red);
    EXPECT_EQ(16, colour.green);
    EXPECT_EQ(235, colour.blue);
    // A second object changes no entry, even one changed since.
    owner.GetParamInfo()[0x710003] = ParamDescriptor(-5.0f, 5.0f, -1.0f, 1.0f, 3.0f, 0, 0);
    const size_t entries = owner.GetParamInfo().GetMap().size();
    // If constructing a second filter declared its entries again, the default of 0x710003 would go
    // back from 3 to 0 and the check below would fail.
    LinearWipeFilter second;
    EXPECT_EQ(entries, owner.GetParamInfo().GetMap().size());
    EXPECT_FLOAT_EQ(3, owner.GetDefFloat(0x710003));
}

// The edge angle is 90 less the direction. It is not wrapped into a positive range: 200 gives
// -110, not 250.
TEST_F(LinearWipe, EdgeAngleFromDirection) {
    struct Row {
        float direction, expected;
    };
    for (const Row& r : {Row{90, 0}, Row{30, 60}, Row{0, 90}, Row{200, -110}}) {
        // Angles are stored as 16.16 fixed point, so 30 degrees is 30 * 65536 = 1966080.
        Def(0x71005F).u.ad.value = SInt32(r.direction * 65536);
        fEffect->SetEdgeAngle(0x71005F);
        EXPECT_FLOAT_EQ(r.expected, Value(0x710006)) << r.direction;
    }
}

// The preset's writes, by "Pattern" choice, with "Pattern Variation" V,
// "Pattern Detail" D, "Pattern Offset" O, "Pattern Amount" A in the key
// frame and the motion's integral M.
constexpr float V = 40, D = 8, O = 3, A = 25, M = 2;
constexpr UInt32 kKind = 0x5E0041, kAmount = 0x5E0044, kDetail = 0x5E0045, kPhase = 0x5E00AF,
                 kOffset = 0x710072, kBlockVariation = 0x5E0042;
// Added to an ID of block 1, these give the same field in a later block: 0x5E0044 + B2 is
// 0x5E1044. Block 1 itself uses the plain ID.
constexpr UInt32 B2 = 0x1000, B3 = 0x2000, B4 = 0x3000;

// One expected value. The option flag picks how it is read back: as an integer choice compared
// exactly, or as a float compared with tolerance.
struct Write {
    UInt32 id;
    float value;
    bool option;
};
// Passing the choice through float loses nothing, since whole numbers up to 2^24 are exact there.
Write Opt(UInt32 id, UInt32 v) {
    return {id, float(v), true};
}
Write Val(UInt32 id, double v) {
    return {id, float(v), false};
}

// What one pattern choice should leave behind: the number of blocks in 0x710010 and the listed
// values. A value that is not listed is not checked, so the list need not be complete.
struct Preset {
    UInt32 choice;
    UInt32 blocks;
    std::vector<Write> writes;
};

// Builds the expected table, then repeats the entries of 19 and 20 as 21 and 22. That loop runs
// over a copy, because push_back may move the vector's storage while it is being read.
std::vector<Preset> Presets() {
    // With V = 40 these are v = 0.4, f = 4 and g = 1.4. Choice 13 then expects a second-block
    // detail of 8 * 4 = 32, choice 19 a third-block detail of 1.4 * 8 * 1.4 = 15.68, and choice 20
    // an amount of 12 * 0.4 = 4.8, still under its cap of 7.
    const double v = V * 0.01, f = 2 + 5 * v, g = V * 0.01 + 1;
    std::vector<Preset> p = {
        {0, 0, {}},
        {1, 1, {Opt(kKind, 1), Val(kPhase, M), Val(kBlockVariation, V * 0.1)}},
        {5, 1, {Opt(kKind, 5), Val(kPhase, M), Val(kBlockVariation, V * 0.1)}},
        {6,
         4,
         {Opt(kKind, 12), Opt(kKind + B4, 2), Val(kOffset, O + M), Val(kAmount + B4, V * 4),
          Val(kDetail + B4, D * 0.3), Val(kOffset + B4, O + M), Opt(0x710074, 0)}},
        {7, 4, {Opt(kKind, 12), Val(kAmount + B4, V * 4), Val(kDetail + B4, D)}},
        {8, 4, {Opt(kKind, 12), Val(kAmount + B4, V * 4), Val(kDetail + B4, 100)}},
        {9,
         4,
         {Opt(kKind, 13), Opt(kKind + B4, 2), Val(kAmount + B4, V * 0.5), Val(kDetail + B4, D)}},
        {10, 1, {Opt(kKind, 100), Val(kOffset, O + M), Val(kBlockVariation, V)}},
        {11, 1, {Opt(kKind, 10), Val(kOffset, O + M)}},
        {12, 1, {Opt(kKind, 11), Val(kOffset, O + M)}},
        {13,
         2,
         {Opt(kKind, 1), Opt(kKind + B2, 1), Val(kPhase, M), Val(kPhase + B2, -0.5 * M),
          Val(kDetail + B2, D * f)}},
        {16, 2, {Opt(kKind, 1), Opt(kKind + B2, 3), Val(kDetail + B2, D * f)}},
        {17,
         2,
         {Opt(kKind, 12), Opt(kKind + B2, 12), Val(kOffset, O + 2 * M), Val(kOffset + B2, O - M),
          Val(kDetail, D), Val(kDetail + B2, D * f)}},
        {18,
         4,
         {Opt(kKind, 12), Opt(kKind + B4, 2), Val(kAmount + B4, 100),
          Val(kDetail + B4, std::fabs(V + 100) * 0.01 * D), Val(kOffset + B4, O + M)}},
        {19,
         3,
         {Opt(kKind, 12), Opt(kKind + B2, 12), Opt(kKind + B3, 12), Val(kOffset, O + 2 * M),
          Val(kOffset + B2, O - M), Val(kOffset + B3, 0), Val(kDetail + B2, D * g),
          Val(kDetail + B3, g * D * g)}},
        {20,
         4,
         {Opt(kKind, 14), Opt(kKind + B2, 20), Opt(kKind + B3, 25), Opt(kKind + B4, 2),
          Val(kAmount + B4, std::min(12 * v, 7.0)), Val(kDetail + B4, 2 * D + 25),
          Val(kOffset + B4, 0), Val(kDetail + B3, g * D * g), Opt(0x710074, 0)}},
        {23, 0, {}},
        {200, 0, {}},
    };
    // The spectra write as the sines do.
    for (UInt32 c : {19u, 20u})
        for (const Preset& q : std::vector<Preset>(p))
            if (q.choice == c)
                p.push_back({c + 2, q.blocks, q.writes});
    return p;
}

TEST_F(LinearWipe, PresetPatternsWriteTheirBlocks) {
    for (const Preset& p : Presets()) {
        SCOPED_TRACE(p.choice);
        // One effect serves all the presets, so the inputs are written again on each pass;
        // otherwise the values a previous preset wrote, such as the offset, would feed into the
        // next.
        Set(0x710078, V);
        Set(0x5E0045, D);
        Set(0x710072, O);
        fEffect->SetOption(0x710075, p.choice);
        fEffect->SetParam(0x5E0044, A);
        fEffect->SetParam(0x710077, M);
        // The 9s are markers that no preset is expected to write. They show whether an option was
        // really set, even when the expected value is 0.
        fEffect->SetOption(0x710074, 9);
        fEffect->SetOption(0x710079, 9);
        fEffect->SetOption(0x710010, 9);
        fEffect->SetPresetPatternKeyframeValues();
        EXPECT_EQ(p.blocks, Option(0x710010));
        EXPECT_EQ(0u, Option(0x710079));
        // Blocks 2 and 3 take block 1's amount whatever the choice.
        EXPECT_FLOAT_EQ(A, Value(0x5E1044));
        EXPECT_FLOAT_EQ(A, Value(0x5E2044));
        for (const Write& w : p.writes) {
            if (w.option)
                EXPECT_EQ(UInt32(w.value), Option(w.id)) << std::hex << w.id;
            else
                EXPECT_FLOAT_EQ(w.value, Value(w.id)) << std::hex << w.id;
        }
        // Choices with no blocks, including the out-of-range 200, must leave this option at its
        // marker, though 0x710079 is reset and the amounts are copied for them too.
        if (p.blocks == 0) {
            EXPECT_EQ(9u, Option(0x710074));
        }
    }
}

// The edge cases at the variation's ends and its default.
TEST_F(LinearWipe, VariationEnds) {
    struct Row {
        UInt32 choice;
        float variation;
        UInt32 id;
        float expected;
    };
    // Choice 20 caps its amount at 7 and drops the sign, so 100 and -100 agree, whereas choice 6
    // keeps it: -20 * 4 is -80. Choice 18 takes the absolute value after adding 100: |-300 + 100|
    // * 0.01 * D is 2 * D. Below zero the detail factor of choice 15 falls more gently than f
    // would, to 1.1 at -50.
    const Row rows[] = {
        {20, 100, kAmount + B4, 7},   {20, -100, kAmount + B4, 7},
        {20, 0, kAmount + B4, 0},     {20, 0, kDetail + B4, 2 * D + 25},
        {19, 0, kDetail + B2, D},     {19, 0, kDetail + B3, D},
        {13, 0, kDetail + B2, 2 * D}, {15, -50, kDetail + B2, D * (2 - 0.9f)},
        {6, -20, kAmount + B4, -80},  {18, -300, kDetail + B4, 2 * D},
    };
    for (const Row& r : rows) {
        Set(0x710078, r.variation);
        // The expected values use only the variation and the detail, so the other inputs are left
        // alone.
        Set(0x5E0045, D);
        fEffect->SetOption(0x710075, r.choice);
        fEffect->SetPresetPatternKeyframeValues();
        EXPECT_FLOAT_EQ(r.expected, Value(r.id)) << r.choice << " at " << r.variation;
    }
}

} // namespace

namespace {

// The test switch 0x4F0076 times the render's steps under the class name;
// the timer reports on an early return too. A status set beforehand ends
// the render at its first check.
TEST_F(LinearWipe, TestSwitchTimesTheSteps) {
    // The expected step is the class name, a space and the variant's label. Variant 0 has an empty
    // label, so its trailing space is part of the match.
    struct Row {
        UInt32 timing, variant;
        std::vector<std::string> steps;
    };
    const Row rows[] = {
        {0, 0, {}}, {1, 0, {"LinearWipeFilter "}}, {1, 1, {"LinearWipeFilter Test"}}};
    PixWorld src(16, 12), dst(16, 12);
    for (const Row& r : rows) {
        // A new capture for each row keeps the steps of one render out of the next row's
        // comparison.
        DebugStringCapture capture;
        fEffect->SetOption(0x4F0076, r.timing);
        fEffect->SetOption(0x4F011E, r.variant);
        fEffect->SetErrorStatus(-50);
        EXPECT_EQ(-50, fEffect->Render(src, dst));
        // Render has returned by now, so a timer that reports when it goes out of scope has done
        // so.
        EXPECT_EQ(r.steps, capture.TimedSteps());
    }
}

} // namespace

namespace {

// A control that cannot be made ends the set-up with -108; no null control
// reaches the list.
TEST_F(LinearWipe, RefusedControlEndsTheSetUp) {
    // A separate object is needed because the fixture's effect already has its controls.
    TestLinearWipe other;
    // Initialize runs before the refusal starts, so only the allocations made by PrepareParams can
    // fail.
    other.Initialize(PF_Cmd_RENDER, &fIn, &fOut, fParams.data(), nullptr, nullptr);
    {
        // The inner braces end the refusal as soon as the set-up returns, so the checks and the
        // clean-up run with normal allocation.
        ScopedNothrowNewRefusal refuse;
        other.PrepareParams();
    }
    EXPECT_EQ(-108, other.GetErrorStatus());
    EXPECT_EQ(nullptr, other.GetControl(0));
    // A later index is checked as well, to show that the set-up did not go on to add controls
    // after the first failure.
    EXPECT_EQ(nullptr, other.GetControl(2));
}

} // namespace
