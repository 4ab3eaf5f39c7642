// The Radial, Multi Stretch and Rectangular Wipe classes on shells made by
// hand: their tables and numbering, the entries they declare before the
// wipe base, the angles and stretches each render writes into its key frame
// (rates integrated over the frames up to the render time), and the
// Rectangular Wipe's choice of renderer.
#include "MultiStretchWipeFilter.h"
#include "RadialWipeFilter.h"
#include "RectangularWipeFilter.h"
#include "WipeShell.h"

#include "params/ParamDescription.h"
#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;
using MultiStretchWipeFilterNS::MultiStretchWipeFilter;
using RadialWipeFilterNS::RadialWipeFilter;
using RectangularWipeFilterNS::RectangleDrawing;
using RectangularWipeFilterNS::RectangularWipeFilter;

namespace {

// Lifts SetTurnedAngle into public reach, so that a test can run this one step on the shell's key
// frame without a whole render.
class TestRadialWipe : public RadialWipeFilter {
public:
    using wipeframe::WipeEffect::SetTurnedAngle;
};
class TestRectangularWipe : public RectangularWipeFilter {
public:
    using wipeframe::WipeEffect::SetTurnedAngle;
};
class TestMultiStretchWipe : public MultiStretchWipeFilter {
public:
    using MultiStretchWipeFilter::SetStretchKeyframeValues;
};

// One expected pair: a position in the effect's control table and the ID that MapControlID must
// give for it.
struct Row {
    SInt16 index;
    SInt32 id;
};

// Holds an effect's static table against the answers of a live object. The shell's constructor has
// already run Initialize and PrepareParams, so the controls exist by the time GetControl is asked
// for them. The title in row 1 and the match name are separate arguments because they differ for
// Multi Stretch.
template <class Effect>
void ExpectTable(SInt16 count, SInt16 nameString, const char* header, const char* matchName,
                 const std::vector<Row>& rows) {
    WipeShell<Effect> shell;
    Effect& e = *shell.fEffect;
    EXPECT_EQ(count, e.GetNumberOfParams());
    // Asserted, not merely expected: the next line indexes row 1, which a table of the wrong
    // length might not have.
    ASSERT_EQ(size_t(count), Effect::Table().size());
    EXPECT_STREQ(header, Effect::Table()[1].fName);
    for (const Row& r : rows)
        EXPECT_EQ(r.id, e.MapControlID(r.index)) << r.index;
    // The positions just outside the table give 0 at both ends, for 96 rows the positions 96 and
    // -1. Row 0 has the ID 0 as well, so the ID alone does not tell it from a position out of
    // range.
    EXPECT_EQ(0, e.MapControlID(count));
    EXPECT_EQ(0, e.MapControlID(-1));
    for (SInt32 i = 0; i < count; ++i)
        EXPECT_NE(nullptr, e.GetControl(i)) << i;
    EXPECT_EQ(nameString, e.GetFilterNameStringID());
    EXPECT_STREQ(matchName, e.GetPresetMatchName());
    EXPECT_STREQ(matchName, e.GetFilterName());
}

TEST(RadialWipes, TablesAndNumbering) {
    {
        SCOPED_TRACE("Radial");
        ExpectTable<TestRadialWipe>(96, 137, "ZKT Radial Wipe", "ZKT Radial Wipe",
                                    {{0, 0},
                                     {1, 1},
                                     {5, 0x710001},
                                     {7, 0x710011},
                                     {9, 0x71005C},
                                     {10, 0x710005},
                                     {11, 0x710006},
                                     {12, 0x71002A},
                                     {13, 0x71005D},
                                     {14, 0x710009},
                                     {47, 0x710075},
                                     {51, 0x5E0046},
                                     {54, 0x5E0040},
                                     {55, 0x710025},
                                     {95, 0x71003E}});
        // The row with ID 0x710075 holds the same count, 27, in row 47 here and in row 60 of Multi
        // Stretch.
        EXPECT_EQ(27, RadialWipeFilter::Table()[47].fCount);
    }
    {
        SCOPED_TRACE("Multi Stretch");
        // The header is spelled "StretchWipe" and the match name "Stretch Wipe". Both spellings
        // are pinned as they stand, so a change to either one fails here.
        ExpectTable<TestMultiStretchWipe>(109, 138, "ZKT Multi StretchWipe",
                                          "ZKT Multi Stretch Wipe",
                                          {{6, 0x710003},
                                           {8, 0x710030},
                                           {10, 0x710032},
                                           {13, 0x71002A},
                                           {15, 0x710055},
                                           {16, 0x710034},
                                           {18, 0x710036},
                                           {20, 0x711035},
                                           {21, 0x711036},
                                           {24, 0x712036},
                                           {25, 0x710056},
                                           {26, 0x710011},
                                           {27, 0x710009},
                                           {60, 0x710075},
                                           {108, 0x71003E}});
        // The taffy blocks lie 0x1000 apart: block 1's rate is 0x710036, so block 3's is 0x710036
        // + 2 * 0x1000 = 0x712036, the ID expected for row 24 above.
        EXPECT_STREQ("Taffy 3 Rot. Rate", MultiStretchWipeFilter::Table()[24].fName);
        EXPECT_EQ(27, MultiStretchWipeFilter::Table()[60].fCount);
    }
    {
        SCOPED_TRACE("Rectangular");
        ExpectTable<TestRectangularWipe>(87, 144, "ZKT Rectangular Wipe", "ZKT Rectangular Wipe",
                                         {{6, 0x710003},
                                          {8, 0x710005},
                                          {9, 0x710057},
                                          {10, 0x710006},
                                          {12, 0x710058},
                                          {13, 0x710009},
                                          {14, 0x71004A},
                                          {45, 0x710053},
                                          {46, 0x710025},
                                          {86, 0x71003E}});
        // For a popup row fCount is the number of choices. OwnEntriesWin checks the same ID,
        // 0x710058, for its type and its default.
        EXPECT_EQ(2, RectangularWipeFilter::Table()[12].fCount);
    }
}

// What each effect declares before the base wins; blocks 2 and 3 of a
// taffy take block 1's type and ranges, with defaults of their own where
// declared.
TEST(RadialWipes, OwnEntriesWin) {
    {
        // The shell comes first because it pushes a filter ID of its own, which gives the effect
        // an empty dictionary to fill; the owner then reads that dictionary. Each effect has its
        // own block, so the owner and the shell are gone, and the ID popped, before the next
        // effect starts.
        WipeShell<TestRadialWipe> shell;
        ParamDescriptionOwner d;
        EXPECT_EQ(1u, d.GetDefaultValue(0x71000F).GetUInt32()); // the base says 0
        EXPECT_EQ(0u, d.GetDefaultValue(0x710037).GetUInt32()); // no taffy stretches
        EXPECT_FLOAT_EQ(100, d.GetDefFloat(0x710005));
    }
    {
        WipeShell<TestMultiStretchWipe> shell;
        ParamDescriptionOwner d;
        EXPECT_EQ(1u, d.GetDefaultValue(0x71000F).GetUInt32());
        EXPECT_EQ(3u, d.GetDefaultValue(0x710037).GetUInt32());
        EXPECT_FLOAT_EQ(130, d.GetDefFloat(0x710005)); // the base says 100
        // min is the hard lower limit, smin and smax the range the slider shows, def the default.
        // The hard upper limit is not part of the check.
        struct Slider {
            UInt32 id;
            float min, smin, smax, def;
        };
        const Slider sliders[] = {
            {0x710034, -10000, -300, 300, 25}, {0x711034, -10000, -300, 300, -60},
            {0x712034, -10000, -300, 300, 0},  {0x710036, -10000, -720, 720, 0},
            {0x711036, -10000, -720, 720, 0},  {0x712036, -10000, -720, 720, 0},
            {0x710030, 0, 0, 500, 100},        {0x710033, -10000, 0, 500, 100},
            {0x710032, -10000, -720, 720, 0}};
        for (const Slider& s : sliders) {
            // The trace shows the ID in decimal: 0x710034 appears as 7405620.
            SCOPED_TRACE(std::to_string(s.id));
            EXPECT_EQ(0, d.GetParameterType(s.id));
            EXPECT_FLOAT_EQ(s.min, d.GetMinFloat(s.id));
            EXPECT_FLOAT_EQ(s.smin, d.GetMinSliderFloat(s.id));
            EXPECT_FLOAT_EQ(s.smax, d.GetMaxSliderFloat(s.id));
            EXPECT_FLOAT_EQ(s.def, d.GetDefFloat(s.id));
        }
        // Type 1 is an angle, where the sliders above are type 0. Blocks 2 and 3 share that type
        // but start at 135 and 180, the values that MultiStretchFoldsTheMasters sets as their
        // defaults.
        for (UInt32 id : {0x710035u, 0x711035u, 0x712035u, 0x710031u})
            EXPECT_EQ(1, d.GetParameterType(id)) << id;
        EXPECT_FLOAT_EQ(135, d.GetDefFloat(0x711035));
        EXPECT_FLOAT_EQ(180, d.GetDefFloat(0x712035));
        EXPECT_EQ(23, d.GetParameterType(0x710055));
        EXPECT_EQ(0, d.GetAnimatable(0x710055));
    }
    {
        WipeShell<TestRectangularWipe> shell;
        ParamDescriptionOwner d;
        EXPECT_EQ(1u, d.GetDefaultValue(0x71000F).GetUInt32());
        EXPECT_EQ(0u, d.GetDefaultValue(0x71000A).GetUInt32());
        EXPECT_EQ(17, d.GetParameterType(0x710057));
        EXPECT_EQ(1u, d.GetDefaultValue(0x710057).GetUInt32()); // the base says off
        EXPECT_EQ(0, d.GetAnimatable(0x710057));
        EXPECT_EQ(18, d.GetParameterType(0x710058));
        EXPECT_EQ(0u, d.GetDefaultValue(0x710058).GetUInt32());
    }
}

// -(the angle + 90 + the rate's integral), the same in both effects; sums
// are not wrapped to one turn.
TEST(RadialWipes, TurnedAngleFromTheAngleAndItsRate) {
    // The angle and rate controls in degrees and degrees per second, the render time, and the
    // angle the key frame must hold afterwards.
    struct Case {
        float angle, rate;
        double seconds;
        float expected;
    };
    // With angle 30 and rate 45 at 2 seconds the result is -(30 + 90 + 45 * 2) = -210. With 90 and
    // 720 at 10 seconds it is -(90 + 90 + 7200) = -7380, which a wrap to one turn would reduce. An
    // angle of -90 cancels the fixed 90 and gives 0.
    const Case cases[] = {{90, 0, 0, -180},     {30, 45, 2, -210}, {90, -90, 1, -90},
                          {0, 0, 0, -90},       {-90, 0, 0, 0},    {0, 45, 2, -180},
                          {90, 720, 10, -7380}, {90, 0, 3, -180}};
    // Generic, because the two shells are unrelated template instances. One shell serves all the
    // cases, so each case has to set both controls and the time, or it would inherit those of the
    // case before.
    auto run = [&cases](auto& shell) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.angle) + " " + std::to_string(c.rate) + " at " +
                         std::to_string(c.seconds));
            shell.Set(0x710006, c.angle);
            // The shell answers a check-out with the same value at any time, so the rate is
            // constant and its integral is simply rate times seconds.
            shell.Set(0x71002A, c.rate);
            shell.AtSeconds(c.seconds);
            shell.fEffect->SetTurnedAngle();
            EXPECT_FLOAT_EQ(c.expected, shell.Value(0x710006));
            // Taken afresh from the controls, never from the key frame.
            shell.fEffect->SetTurnedAngle();
            // Had the second call read its own result back, the case 30, 45, 2 would now give
            // -(-210 + 90 + 90) = 30 instead of -210.
            EXPECT_FLOAT_EQ(c.expected, shell.Value(0x710006));
        }
    };
    WipeShell<TestRadialWipe> radial;
    run(radial);
    // Made only after the radial run: the check-outs answer from one global pointer, which the
    // newest shell's constructor turns to its own definitions. Built earlier, this shell would
    // supply the radial effect's values too.
    WipeShell<TestRectangularWipe> rectangular;
    run(rectangular);
}

// The master controls and the rates folded into the ellipse and the three
// taffy blocks: angles -(own + rate integral + master rotation + master
// rate integral), the ellipse's stretch scaled about 100, the taffies'
// about 0.
TEST(RadialWipes, MultiStretchFoldsTheMasters) {
    struct Set {
        SInt32 id;
        float value;
    };
    // The settings list just what differs from the defaults below. The taffy arrays run in block
    // order, 1 to 3.
    struct Case {
        const char* name;
        std::vector<Set> settings;
        double seconds;
        float ellipseAngle, ellipseStretch;
        float taffyAngles[3], taffyStretches[3];
    };
    // Here the second 90 in -(90 + 90) = -180 is the master rotation's default, not a fixed turn:
    // OwnRatesTurnOne sets the master to 0 and gets -(90 - 30 * 2) = -30 for the ellipse. A master
    // stretch of 200 takes the ellipse from 130 to 100 + 30 * 2 = 160, from 80 to 100 - 20 * 2 =
    // 60, and a taffy from 25 to 50.
    const Case cases[] = {
        {"Defaults", {}, 0, -180, 130, {-180, -225, -270}, {25, -60, 0}},
        {"MasterDoubles", {{0x710030, 200}}, 0, -180, 160, {-180, -225, -270}, {50, -120, 0}},
        {"MasterDoublesAStretchBelowACircle",
         {{0x710030, 200}, {0x710005, 80}},
         0,
         -180,
         60,
         {-180, -225, -270},
         {50, -120, 0}},
        {"MasterHalves", {{0x710030, 50}}, 0, -180, 115, {-180, -225, -270}, {12.5f, -30, 0}},
        {"MasterZeroIsACircle",
         {{0x710030, 0}, {0x712034, 80}},
         0,
         -180,
         100,
         {-180, -225, -270},
         {0, 0, 0}},
        {"ACircleStaysOne",
         {{0x710030, 300}, {0x710005, 100}},
         0,
         -180,
         100,
         {-180, -225, -270},
         {75, -180, 0}},
        {"MasterRateTurnsAll", {{0x710032, 45}}, 2, -270, 130, {-270, -315, -360}, {25, -60, 0}},
        {"OwnRatesTurnOne",
         {{0x71002A, -30}, {0x711036, 45}, {0x712036, 90}, {0x710031, 0}},
         2,
         -30,
         130,
         {-90, -225, -360},
         {25, -60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new shell for each case, so that no setting of one case reaches the next.
        WipeShell<TestMultiStretchWipe> shell;
        // The controls at their defaults, then the case's.
        const Set defaults[] = {{0x710030, 100}, {0x710031, 90}, {0x710032, 0},   {0x710005, 130},
                                {0x710006, 90},  {0x71002A, 0},  {0x710034, 25},  {0x711034, -60},
                                {0x712034, 0},   {0x710035, 90}, {0x711035, 135}, {0x712035, 180},
                                {0x710036, 0},   {0x711036, 0},  {0x712036, 0}};
        for (const Set& s : defaults)
            shell.Set(s.id, s.value);
        // After the defaults, so that a control named in both lists ends with the case's value.
        for (const Set& s : c.settings)
            shell.Set(s.id, s.value);
        shell.AtSeconds(c.seconds);
        // The second pass shows that the folding starts from the controls again. Folded twice,
        // MasterDoubles would take the ellipse's stretch from 160 on to 220.
        for (int twice = 0; twice < 2; ++twice) {
            shell.fEffect->SetStretchKeyframeValues();
            EXPECT_FLOAT_EQ(c.ellipseAngle, shell.Value(0x710006));
            EXPECT_FLOAT_EQ(c.ellipseStretch, shell.Value(0x710005));
            for (UInt32 n = 0; n < 3; ++n) {
                EXPECT_FLOAT_EQ(c.taffyAngles[n], shell.Value(0x710035 + n * 0x1000)) << n;
                EXPECT_FLOAT_EQ(c.taffyStretches[n], shell.Value(0x710034 + n * 0x1000)) << n;
            }
        }
    }
}

// The radial renderer draws for "Semi-Elliptical", in its square form also
// when only the test switch asks; the low byte of the option counts.
TEST(RadialWipes, RectangularChoosesItsRenderer) {
    // The distortion option as stored, the test switch, and the drawing that must follow from the
    // two.
    struct Case {
        UInt32 distortion;
        SInt32 testSwitch;
        RectangleDrawing drawing;
    };
    // The option is cut to its low byte first, so 0x101 acts as 1 and 0x100 as 0. Without the
    // switch, 1 selects the semi-elliptical form and 2 does not. With a switch other than 0,
    // negative ones included, a low byte of 0 gives the square form, while 1 and 2 give the
    // semi-elliptical one.
    const Case cases[] = {{0, 0, RectangleDrawing::kRectangular},
                          {1, 0, RectangleDrawing::kRadialSemiElliptical},
                          {0, 1, RectangleDrawing::kRadialSquare},
                          {0, -3, RectangleDrawing::kRadialSquare},
                          {1, 1, RectangleDrawing::kRadialSemiElliptical},
                          {2, 0, RectangleDrawing::kRectangular},
                          {2, 1, RectangleDrawing::kRadialSemiElliptical},
                          {0x101, 0, RectangleDrawing::kRadialSemiElliptical},
                          {0x100, 0, RectangleDrawing::kRectangular}};
    // ChooseDrawing is static and works from its two arguments, so no shell is needed.
    for (const Case& c : cases)
        EXPECT_EQ(c.drawing, RectangularWipeFilter::ChooseDrawing(c.distortion, c.testSwitch))
            << c.distortion << " " << c.testSwitch;
}

} // namespace
