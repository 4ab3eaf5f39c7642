// Motion Blur's class on a shell made by hand: the control table, the
// dictionary it declares once per filter ID, the values of the parameters
// without a control, the constant answers, the supervision without the
// host's suite and the pixel chooser's preparation.
#include "MotionBlurFilter.h"

#include "../wipes/WipeShell.h"
#include "PixelGrids.h"
#include "image/PixWorld.h"
#include "params/KeyFrame.h"
#include "params/ParamDescriptionOwner.h"
#include "render/chooser/PixelChooser.h"
#include "render/chooser/PixelChooserSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zkt;
using MotionBlurFilterNS::MotionBlurFilter;

namespace {

// Fixture that joins a gtest case with a hand-made effect shell. The helpers write a value
// straight into a control's host definition, so a test sets up its controls first and then calls
// the effect, which reads them.
class MotionBlur : public ::testing::Test, public WipeShell<MotionBlurFilter> {
protected:
    // hostItem counts from 1 in the order of the row's item text: with "Off|On|View Chosen
    // Pixels|..." the value 2 is On and 3 is the view.
    void Popup(SInt32 id, int hostItem) { Def(id).u.pd.value = hostItem; }
    // Takes fractions of a 16 x 12 frame and stores pixels in 16.16 fixed point: x = 0.5 becomes 8
    // pixels, stored as 524288. Values below 0 or above 1 put the point outside the frame. The
    // factors 16 and 12 have to match the size of the worlds a test renders.
    void Point(SInt32 id, float x, float y) {
        Def(id).u.td.x_value = PF_Fixed(x * 16.0f * 65536.0f);
        Def(id).u.td.y_value = PF_Fixed(y * 12.0f * 65536.0f);
    }
    // Stores v in 16.16 fixed point, so 100 becomes 6553600. The magnitude has to stay below
    // 32768, or the product no longer fits the 32-bit PF_Fixed.
    void Slider(SInt32 id, float v) { Def(id).u.fd.value = PF_Fixed(v * 65536.0f); }
};

// Item text expected for row 881, 27 names split by bars. The adjacent literals join into one
// string and some breaks fall inside a name ("Scale " + "Screen"), so the trailing blanks belong
// to the text.
const char kApplyModes[] =
    "Normal|Lighten|Darken|Multiply|Screen|Difference|Lighter|Darker|Scale Multiply|Scale "
    "Screen|Difference X 2|Difference X 4|Add|Subtract|Overlay|Soft Light|Hard "
    "Light|Hue|Saturation|Color|Lightness|Boost Expo 1|Boost Expo 2|Boost Eq Power +|Boost Eq "
    "Power -|Boost Bias|50 50 Mix";

// Compares the effect's table with a literal copy, index by index. The order is part of what is
// checked: a row inserted or moved in one table shifts each later comparison, and the SCOPED_TRACE
// index tells where the two part.
TEST(MotionBlurTable, RowsInControlOrder) {
    const struct {
        SInt32 id;
        const char* name;
        SInt32 count, flags;
        const char* items; // null: a row without item text
    } rows[] = {
        {0, "", 2, 0x20, nullptr},
        {1, "Motion Blur", 2, 0x20, nullptr},
        {801, "Source Layer", 0, 0x20, nullptr},
        {874, "Blur Type", 2, 0, "Blur|Smear"},
        {808, "Motion Blur Amt", 2, 0x20, nullptr},
        {834, "Smear Falloff", 2, 0x20, nullptr},
        {809, "Velocity Limit", 1, 0x20, nullptr},
        {829, "FG Mask Layer", 2, 0x20, nullptr},
        {876, "FG Mask Channel", 5, 0, "Red|Green|Blue|Luma|Alpha"},
        {877, "FG Blur Type", 2, 0, "Blur|Smear"},
        {831, "FG Motion Blur Amt", 2, 0x20, nullptr},
        {835, "FG Smear Falloff", 2, 0x20, nullptr},
        {830, "FG Velocity Limit", 1, 0x20, nullptr},
        {846, "Blur Threshold", 1, 0x20, nullptr},
        {847, "Maximum Deviation", 1, 0x20, nullptr},
        {881, "Apply Mode", 27, 0, kApplyModes},
        {845, "Apply Mix", 1, 0x20, nullptr},
        {844, "Mix with Original", 1, 0x20, nullptr},
        {0x400828, "Motion Tracker", 2, 0x20, nullptr},
        {0x400015, "Motion Tracker", 2, 0x20, nullptr},
        {0x400001, "Tracking Source Layer", 0, 0x20, nullptr},
        {0x40082A, "Track On-the-Fly", 2, 0x20, nullptr},
        {0x400002, "Tracker Center KF", 0, 4, nullptr},
        {0x40000A, "Target Width", 0, 4, nullptr},
        {0x40082F, "Apply", 2, 0x20, nullptr},
        {0x400006, "Offset X", 2, 0x20, nullptr},
        {0x400007, "Offset Y", 2, 0x20, nullptr},
        {0x400829, "", 2, 0x20, nullptr},
        {0x610021, "Pixel Chooser", 5, 0,
         "Off|On|View Chosen Pixels|Mask Unchosen Pixels|View Matte Source"},
        {0x610022, "Apply Pixel Chooser", 3, 0, "Post-Effect|Pre-Effect|Both"},
        {0x610001, "Pixel Chooser", 2, 0x20, nullptr},
        {0x610002, "Pixel Chooser", 0, 5001, nullptr},
        {0x61001D, "PC Intensity", 1, 0x20, nullptr},
        {0x610003, "Region", 2, 0, nullptr},
        {0x610023, "Mask", 2, 0x20, nullptr},
        {0x610004, "Shape", 10, 0,
         "All|Inside Rectangle|Outside Rectangle|Inside Oval|Outside Oval|Distance to "
         "Point|Distance to Edge|Clock Wipe|Linear Gradient|Distance to Line"},
        {0x610005, "Point 1", 2, 0x100, nullptr},
        {0x610007, "Point 2", 2, 0x100, nullptr},
        {0x610009, "From", 1, 0x100, nullptr},
        {0x61000A, "To", 1, 0x100, nullptr},
        {0x61001F, "Scale", 1, 0x100, nullptr},
        {0x61000C, "Stretch/Direction", 2, 0x100, nullptr},
        {0x61000B, "Region Blend", 1, 0x100, nullptr},
        {0x61000D, "Reverse Range", 2, 0, ""},
        {0x61000E, "", 2, 0x20, nullptr},
        {0x61000F, "Matte", 2, 0, nullptr},
        {0x610010, "Channel", 13, 0,
         "None|Luma|Red|Green |Blue|Alpha |Saturation|Hue |Lightness|RGB Diff|HSL Diff|Chroma "
         "Diff|Hue Diff"},
        {0x610011, "Layer", 2, 0x20, nullptr},
        {0x610012, "Type", 3, 0, "Levels|Threshold|Range"},
        {0x610013, "Black/Threshold/From", 1, 0x20, nullptr},
        {0x610014, "White/To", 1, 0x20, nullptr},
        {0x610015, "Matte Softness", 1, 0x20, nullptr},
        {0x610016, "Color", 2, 0x20, nullptr},
        {0x610017, "Blur Matte", 1, 0x20, nullptr},
        {0x610018, "Choke Matte", 1, 0x20, nullptr},
        {0x610019, "Invert Matte", 2, 0, ""},
        {0x61001A, "", 2, 0x20, nullptr},
        {0x61001C, "", 2, 0x20, nullptr},
    };
    // The loop below and the GetNumberOfParams check in ConstantAnswers use the same 58, so a new
    // control means changing all three together with the expected rows.
    static_assert(sizeof rows / sizeof rows[0] == 58, "one row per control");
    for (SInt32 i = 0; i < 58; ++i) {
        const AEParamInfo& row = MotionBlurFilterNS::gMotionBlurParamInfo[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].id, row.GetParamID());
        EXPECT_STREQ(rows[i].name, row.fName);
        EXPECT_EQ(rows[i].count, row.fCount);
        EXPECT_EQ(rows[i].flags, row.fFlags);
        EXPECT_EQ(-1, row.fSlot1);
        EXPECT_EQ(-1, row.fSlot2);
        if (rows[i].items) {
            ASSERT_NE(nullptr, row.fPopupText);
            EXPECT_STREQ(rows[i].items, row.fPopupText);
            // An empty text names no items to count, so the row's count is held against the text
            // just where there is some: "Levels|Threshold|Range" has to go with a count of 3.
            if (*rows[i].items) {
                EXPECT_EQ(NumMenuItems(rows[i].items), row.fCount);
            }
        } else {
            EXPECT_EQ(nullptr, row.fPopupText);
        }
        // Only the two layer rows of the source and the tracker start on a layer.
        const bool ownLayer = row.GetParamID() == 801 || row.GetParamID() == 0x400001;
        EXPECT_EQ(ownLayer, row.fDefaultGiven);
        if (ownLayer) {
            // This -1 is the default in the control row. The dictionary keeps its own:
            // DeclaresItsEntriesOnceAndKeepsOnesHeldBefore expects 0 for the same ID 801.
            EXPECT_EQ(-1, row.fDefault.GetLong());
        }
    }
}

// The dictionary of a filter ID before the first object of the process is
// made on it, which the test fills beforehand.
ParamDescription& NextFixtureDictionary() {
    // Predicts the ID that the next shell will take, one past the counter. No other shell may be
    // made between this call and the one under test, or the entry planted here lands in the
    // dictionary of a different ID.
    return *GetParamDescriptionForFilter(gParamDescriptions(),
                                         uint32_t(wipeshell::gNextFilterID + 1));
}

// Plants an entry in the dictionary, makes the first object on that ID, then a second one. The
// planted entry has to survive the first declaration, and a changed entry has to survive the
// second object.
TEST(MotionBlurDictionary, DeclaresItsEntriesOnceAndKeepsOnesHeldBefore) {
    ParamDescription& before = NextFixtureDictionary();
    // ID 808 is missing from the slider list below because its entry is this planted one, with
    // range 0 to 1 and default 0.5, and not the effect's own.
    before[808] = ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0, 0);
    WipeShell<MotionBlurFilter> shell;
    ParamDescription& d = shell.fEffect->GetParamInfo();
    // Proves that the predicted ID was right. With two different dictionaries the checks on 808
    // would say nothing about keeping earlier entries, so the test stops here.
    ASSERT_EQ(&before, &d);
    EXPECT_FLOAT_EQ(0.5f, d[808].GetDefaultValue().GetFloat());
    EXPECT_FLOAT_EQ(1.0f, d[808].GetMaxValue());

    // min and max bound the value itself, smin and smax the slider's travel, which can be
    // narrower: 831 accepts -10 to 20 while its slider runs from -2 to 10.
    struct Slider {
        SInt32 id;
        float min, max, smin, smax, def;
    };
    const Slider sliders[] = {
        {802, 0, 500, 0, 200, 100},   {803, 0, 50, 0, 20, 10},          {809, 0, 1000, 0, 100, 100},
        {813, 0, 100, 0, 100, 0},     {816, -90, 200, -90, 200, 0.1f},  {817, 0, 2000, 0, 200, 100},
        {827, 0, 2000, 0, 1000, 100}, {828, 0, 2000, 0, 200, 50},       {831, -10, 20, -2, 10, 0},
        {830, 0, 2000, 0, 200, 100},  {832, -90, 200, -90, 200, 0.1f},  {833, 0, 2000, 0, 200, 100},
        {834, 0, 100, 0, 100, 50},    {835, 0, 100, 0, 100, 0},         {837, 0, 200, 0, 100, 5},
        {836, 0, 200, 0, 100, 5},     {844, -1000, 1000, -300, 300, 0}, {846, 0, 200, 0, 50, 0},
        {847, 0, 255, 0, 255, 255},   {845, 0, 100, 0, 100, 100},
    };
    for (const Slider& s : sliders) {
        SCOPED_TRACE(s.id);
        // Existence is asserted before the entry is indexed, so an undeclared ID fails under its
        // own number instead of through a string of wrong values.
        ASSERT_TRUE(d.exists(s.id));
        const ParamDescriptor& p = d[s.id];
        EXPECT_EQ(0, p.GetParameterType());
        EXPECT_EQ(s.min, p.GetMinValue());
        EXPECT_EQ(s.max, p.GetMaxValue());
        EXPECT_EQ(s.smin, p.GetMinSliderValue());
        EXPECT_EQ(s.smax, p.GetMaxSliderValue());
        EXPECT_EQ(s.def, p.GetDefaultValue().GetFloat());
        EXPECT_EQ(2, p.GetPrecision());
        EXPECT_EQ(1, p.GetAnimatable());
        EXPECT_EQ(0u, p.GetMasterParamNo());
        EXPECT_EQ(4, p.GetBroadcastMessage());
    }
    // Entries that hold a choice or a layer instead of a float range. Defaults are compared as
    // unsigned, which is why the -1 of 829 is written UInt32(-1), that is 4294967295.
    struct Option {
        SInt32 id;
        UInt8 type;
        UInt32 def;
        bool animatable;
    };
    const Option options[] = {
        {801, 19, 0, false}, {4062, 18, 0, false},         {863, 18, 1, false}, {806, 23, 0, false},
        {851, 18, 1, false}, {852, 18, 0, false},          {807, 24, 0, false}, {871, 18, 3, true},
        {872, 17, 1, false}, {874, 18, 0, false},          {877, 18, 0, false}, {875, 17, 1, false},
        {876, 18, 3, false}, {829, 19, UInt32(-1), false}, {881, 18, 0, false}};
    for (const Option& o : options) {
        SCOPED_TRACE(o.id);
        ASSERT_TRUE(d.exists(o.id));
        EXPECT_EQ(o.type, d[o.id].GetParameterType());
        EXPECT_EQ(o.def, d[o.id].GetDefaultValue().GetUInt32());
        EXPECT_EQ(o.animatable ? 1 : 0, d[o.id].GetAnimatable());
    }
    // These two differ from the sliders, whose master number is 0 and which can be animated: both
    // hang on master 5 and cannot.
    for (SInt32 id : {821, 822}) {
        EXPECT_EQ(20, d[id].GetParameterType());
        EXPECT_EQ(4u, d[id].GetDefaultValue().GetUInt32());
        EXPECT_EQ(5u, d[id].GetMasterParamNo());
        EXPECT_EQ(0, d[id].GetAnimatable());
    }
    // The chooser's and the tracker's entries follow.
    EXPECT_TRUE(d.exists(0x610022));
    EXPECT_TRUE(d.exists(0x610004));

    // A second object of the same filter ID changes nothing.
    d[837] = ParamDescriptor(0.0f, 1.0f, 0.0f, 1.0f, 0.25f, 0, 0);
    MotionBlurFilter again;
    // The first object declared 837 with default 5. Had the second one declared its entries again,
    // 5 would be back; the 0.25 written in between shows that it did not.
    EXPECT_FLOAT_EQ(0.25f, d[837].GetDefaultValue().GetFloat());
    EXPECT_FLOAT_EQ(0.5f, d[808].GetDefaultValue().GetFloat());
}

// A key frame made from the host data alone answers these IDs with the defaults declared in the
// dictionary, such as 5 for 837 and 0.1 for 816. Changing a default there therefore changes what
// is read here, with no control to override it.
TEST_F(MotionBlur, ParametersWithoutAControlReadTheirDefaults) {
    KeyFrame fresh(fHost.get());
    EXPECT_EQ(5.0f, fresh.GetParamValue(837).GetFloat());
    EXPECT_EQ(5.0f, fresh.GetParamValue(836).GetFloat());
    EXPECT_EQ(0, fresh.GetParamValue(852).GetLong());
    EXPECT_EQ(1, fresh.GetParamValue(851).GetLong());
    EXPECT_EQ(3, fresh.GetParamValue(871).GetLong());
    EXPECT_EQ(1, fresh.GetParamValue(872).GetLong());
    EXPECT_EQ(1, fresh.GetParamValue(875).GetLong());
    EXPECT_EQ(0.1f, fresh.GetParamValue(816).GetFloat());
    EXPECT_EQ(0.1f, fresh.GetParamValue(832).GetFloat());
    EXPECT_EQ(100.0f, fresh.GetParamValue(817).GetFloat());
    EXPECT_EQ(100.0f, fresh.GetParamValue(833).GetFloat());
    // None of them has a control.
    for (SInt32 id : {837, 836, 852, 851, 871, 872, 816, 817, 802, 803, 813})
        EXPECT_FALSE(fEffect->ParameterHasAControl(UInt32(id))) << id;
}

TEST_F(MotionBlur, ConstantAnswers) {
    MotionBlurFilter& e = *fEffect;
    EXPECT_STREQ("ZKT Motion Blur", e.GetFilterName());
    EXPECT_EQ(58, e.GetNumberOfParams());
    EXPECT_EQ(0x180E01u, e.GetMyVersion());
    EXPECT_EQ(6, e.GetMyOutFlags());
    EXPECT_EQ(1, e.IsMPFilter());
    EXPECT_EQ(3, e.ControlIndexingMethod());
    EXPECT_EQ(1, e.GetFieldRenderDefaultValue());
    EXPECT_FALSE(e.HasAVXDropShadow());
    EXPECT_TRUE(e.UsesNewPCScheme());
    EXPECT_EQ(129, e.GetFilterNameStringID());
    EXPECT_TRUE(e.GetAlwaysComputeFlow());
    // Both start as true, so a false afterwards must have been written by the call.
    bool a = true, b = true;
    e.HasAVXGeometrics(a, b);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // Indexes outside the table (58 is one past the last row, then -1 and 200) map to 0. Index 0
    // gives 0 as well, because the first row's ID is 0, so a result of 0 alone does not tell a bad
    // index.
    const struct {
        SInt16 index;
        SInt32 id;
    } ids[] = {{0, 0},         {1, 1},         {2, 801}, {3, 874}, {17, 844},
               {29, 0x610022}, {57, 0x61001C}, {58, 0},  {-1, 0},  {200, 0}};
    for (const auto& c : ids)
        EXPECT_EQ(c.id, e.MapControlID(c.index)) << c.index;
    char text[256] = {};
    EXPECT_EQ(0, e.About(text));
    // Compares the first 19 characters: 15 of the name, 3 of "3.0" and the line break, with no
    // blank between name and version. Whatever text follows is left open and printed on failure.
    EXPECT_EQ(0, std::strncmp("ZKT Motion Blur3.0\n", text, 19)) << text;
}

TEST_F(MotionBlur, WithoutTheSuiteSupervisionChangesNothing) {
    // Copied into a string, since a kept pointer into the definition would follow a rename made in
    // place and the later comparison would pass regardless.
    const std::string before = fEffect->GetParamControl(845)->GetParamDef().name;
    EXPECT_EQ(0, fEffect->HandleUserChangedSupervisorParameter());
    EXPECT_EQ(before, fEffect->GetParamControl(845)->GetParamDef().name);
    // Tests the disabled bit by itself; other interface flags of these controls may be set.
    for (SInt32 id : {845, 876, 877, 831, 835, 830})
        EXPECT_EQ(0, fEffect->GetParamControl(id)->GetParamDef().ui_flags & PF_PUI_DISABLED) << id;
}

// ---- The pixel chooser's preparation ----

class MotionBlurChooser : public MotionBlur {
protected:
    // Each test starts with the chooser Off and applied Post-Effect, an opaque coloured source and
    // an output of zeros. Any inked pixel found in the output later was therefore drawn by the
    // call under test.
    void SetUp() override {
        pixtest::FillWorld(fSource, EnginePixel(pixtest::kFull, 100, 50, 25));
        pixtest::FillWorld(fOutput, EnginePixel(0, 0, 0, 0));
        Popup(0x610021, 1);
        Popup(0x610022, 1);
    }
    // The left half of the frame, all rows.
    void LeftHalf() {
        Popup(0x610021, 2); // On
        Popup(0x610004, 2); // Inside Rectangle
        // The corners land at pixels (-8, -6) and (8, 18). Left, top and bottom edges lie outside
        // the 16 x 12 frame, so the right edge at x = 8 is the one that crosses it.
        Point(0x610005, -0.5f, -0.5f);
        Point(0x610007, 0.5f, 1.5f);
        Slider(0x61001F, 100);
        Slider(0x61000C, 0);
        Slider(0x61000B, 0);
        Slider(0x61001D, 100);
    }
    // True means that a view was drawn into the output and the render is finished; false means
    // that the render goes on, with or without a mask.
    bool Prepare() { return fEffect->PreparePixelChooserMask(fSource, fOutput); }

    // Width comes first here, and the size has to stay 16 x 12 because Point scales by those
    // numbers.
    PixWorld fSource{16, 12};
    PixWorld fOutput{16, 12};
};

TEST_F(MotionBlurChooser, OffBuildsNoMap) {
    EXPECT_FALSE(Prepare());
    EXPECT_FALSE(fEffect->GetPreEffectChooser());
    EXPECT_FALSE(fEffect->GetPostEffectChooser());
    EXPECT_EQ(0, fEffect->GetActiveChooserCount());
    EXPECT_EQ(nullptr, fEffect->GetChooserMask());
    EXPECT_EQ(0, pixtest::InkedPixels(fOutput));
}

TEST_F(MotionBlurChooser, ARegionUnderBothMakesOneMapOfTheSourcesSize) {
    LeftHalf();
    Popup(0x610022, 3); // Both
    EXPECT_FALSE(Prepare());
    EXPECT_TRUE(fEffect->GetPreEffectChooser());
    EXPECT_TRUE(fEffect->GetPostEffectChooser());
    // One limiting chooser counts once even when it applies before and after the effect; both
    // stages share the single map.
    EXPECT_EQ(1, fEffect->GetActiveChooserCount());
    EXPECT_FALSE(fEffect->GetChooseNone());
    ChannelProcessMap* map = fEffect->GetChooserMask();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(16, map->Width());
    EXPECT_EQ(12, map->Height());
    // MapValue takes the row, then the column. Column 1 is left of the edge at x = 8 and fully
    // chosen, which is 1024; column 14 is right of it and gets 0.
    EXPECT_EQ(1024, map->MapValue(6, 1));
    EXPECT_EQ(0, map->MapValue(6, 14));

    // At a lower "PC Intensity" the map is the chooser's own selection (the
    // engine's chooser weighs it by the intensity), not scaled again; a
    // second preparation reuses the map.
    Slider(0x61001D, 30);
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(map, fEffect->GetChooserMask());
    // Builds the expected selection without the effect's preparation: the current controls go into
    // a key frame, the setup is read from it, and the first chooser of the list fills a map of 12
    // rows by 16 columns.
    KeyFrame keys(fHost.get());
    fEffect->StuffPixelChooserParmsInKeyframe(keys);
    PixelChooserSetup setup(fHost.get(), keys, fOutput);
    FilterPixelChoosers choosers(fHost.get(), fSource, setup);
    ChannelProcessMap own(12, 16, false, true);
    choosers.GetPixelChooserList()[0]->MakeProcessMap(false, &own);
    for (SInt32 r = 0; r < 12; ++r)
        for (SInt32 c = 0; c < 16; ++c)
            ASSERT_EQ(own.MapValue(r, c), map->MapValue(r, c)) << r << "," << c;
    // Had the 30 percent been multiplied into the map, this pixel would hold about 307 instead of
    // 1024.
    EXPECT_EQ(1024, map->MapValue(6, 1));

    // Post-effect alone.
    Popup(0x610022, 1);
    EXPECT_FALSE(Prepare());
    EXPECT_FALSE(fEffect->GetPreEffectChooser());
    EXPECT_TRUE(fEffect->GetPostEffectChooser());
}

TEST_F(MotionBlurChooser, TwoLimitingChoosersMultiply) {
    // A luma ramp across the frame, chosen by its levels.
    for (SInt32 x = 0; x < 16; ++x)
        for (SInt32 y = 0; y < 12; ++y) {
            // The ramp runs from 1/17 of full at x = 0 to 16/17 at x = 15. Neither end reaches
            // black or white, so with levels 0 to 100 the matte is partial instead of clipped.
            const auto v = pixtest::Channel(pixtest::kFull * (x + 1) / 17);
            pixtest::Put(fSource, y, x, EnginePixel(pixtest::kFull, v, v, v));
        }
    Popup(0x610021, 2);
    Popup(0x610004, 1); // the region chooses everything
    Popup(0x610010, 2); // Luma
    Popup(0x610012, 1); // Levels
    Slider(0x610013, 0);
    Slider(0x610014, 100);
    Slider(0x61001D, 100);
    ASSERT_FALSE(Prepare());
    // The chooser is On, but a region that takes everything does not count as active, which leaves
    // the matte as the sole one.
    ASSERT_EQ(1, fEffect->GetActiveChooserCount());
    ASSERT_NE(nullptr, fEffect->GetChooserMask());
    // A copy, not a pointer: a later preparation can reuse the same map object, and the matte's
    // values would then be overwritten by the combined ones.
    const ChannelProcessMap matteAlone(*fEffect->GetChooserMask());
    EXPECT_LT(matteAlone.MapValue(3, 2), matteAlone.MapValue(3, 12));
    EXPECT_GT(matteAlone.MapValue(3, 2), 0);

    // Changes the region's controls and leaves the matte's as they are, so both now limit the
    // selection.
    LeftHalf();
    ASSERT_FALSE(Prepare());
    EXPECT_EQ(2, fEffect->GetActiveChooserCount());
    const ChannelProcessMap* both = fEffect->GetChooserMask();
    // Away from the region's edge column the region is 1024 or 0.
    for (SInt32 x = 0; x < 16; ++x) {
        // With the region at 1024 the product is the matte's own value, and with the region at 0
        // it is 0. Columns 7 to 9 are skipped because the edge at x = 8 may leave partial values
        // there.
        if (x < 7 || x > 9) {
            EXPECT_EQ(x < 7 ? matteAlone.MapValue(3, x) : 0, both->MapValue(3, x)) << x;
        }
    }
}

TEST_F(MotionBlurChooser, ChoosersThatChooseEveryPixelBuildNoMap) {
    // On, with the shape "All" and no matte: no chooser in use.
    Popup(0x610021, 2);
    Popup(0x610004, 1);
    Popup(0x610022, 3); // Both
    EXPECT_FALSE(Prepare());
    EXPECT_EQ(0, fEffect->GetActiveChooserCount());
    EXPECT_EQ(nullptr, fEffect->GetChooserMask());
    // "Both" alone does not switch a stage on: with no active chooser the two flags stay false,
    // although the popup asks for them.
    EXPECT_FALSE(fEffect->GetPreEffectChooser());
    EXPECT_FALSE(fEffect->GetPostEffectChooser());
    EXPECT_FALSE(fEffect->GetChooseNone());
}

TEST_F(MotionBlurChooser, TheViewIsDrawnAndEndsTheRender) {
    LeftHalf();
    Popup(0x610021, 3); // View Chosen Pixels
    EXPECT_TRUE(Prepare());
    EXPECT_GT(pixtest::InkedPixels(fOutput), 0);
    EXPECT_EQ(nullptr, fEffect->GetChooserMask());
    // The render stops there and answers success.
    pixtest::FillWorld(fOutput, EnginePixel(0, 0, 0, 0));
    // Render does its own preparation, so Prepare need not be called first. The output was cleared
    // just before, which makes the ink counted next the work of this call.
    EXPECT_EQ(0, fEffect->Render(fSource, fOutput));
    EXPECT_GT(pixtest::InkedPixels(fOutput), 0);
}

} // namespace
