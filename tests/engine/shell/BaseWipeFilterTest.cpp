// The wipe effect base on records made by hand: its dictionary, the values
// it writes into the key frame before a renderer reads them (the remaining
// percentage, the noise, the pattern presets, the master border controls,
// the composite settings), its texture map and the foreground of a
// host-driven transition.
#include "shell/BaseWipeFilter.h"

#include "controls/AEParamInfo.h"
#include "controls/AEStandardControls.h"
#include "image/ChannelProcessMap.h"
#include "jobs/LensFlareTestParms.h"
#include "params/KeyFrame.h"
#include "params/ParamDescription.h"
#include "platform/HostKinds.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// Names the parameter dictionary that the fixture pushes. The Final Cut build of the fixture uses
// this value plus one, so the two hosts do not read each other's slider ranges.
constexpr int32_t kFilterID = 0x5A4B0B57;

// One control besides the input layer; everything else is the dictionary's.
class WipeEffect : public BaseWipeFilter {
public:
    // The range for 0x710003 goes in before InitParameterMap, because the base leaves an ID that
    // is already described alone. Declared afterwards, the exists check would find the base's
    // entry and keep that one. The default of 40 is what the stripe scaling test starts from,
    // since it does not set this control itself.
    WipeEffect() {
        fInfo.emplace_back(0x710003, "Wipe Amount", 1, "", 0);
        ParamDescription& d = GetParamInfo();
        if (!d.exists(0x710003))
            d[0x710003] = ParamDescriptor(-50.0f, 250.0f, 0.0f, 100.0f, 40.0f, 0, 0);
        InitParameterMap(d, kParameterMapFlags);
    }
    const char* GetFilterName() const override { return "ZKT Wipe Base Test"; }
    SInt16 GetNumberOfParams() const override { return 2; }
    SInt32 About(char*) const override { return 0; }
    SInt32 GetMyOutFlags() const override { return 0; }
    SInt32 MapControlID(SInt16 index) override { return index == 1 ? 0x710003 : 0; }
    // Fills the two slots that GetNumberOfParams promises: the input layer at index 0, then one
    // row of fInfo at index 1. InitParamObjectArray takes the rows, the first control index and
    // the number of rows.
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        InitParamObjectArray(fInfo.data(), 1, 1);
    }
    using BaseWipeFilter::ApplyBorderMasterControls;
    using BaseWipeFilter::GetBackgroundLayer;
    using BaseWipeFilter::GetForegroundLayer;
    using BaseWipeFilter::MakeTextureMap;
    using BaseWipeFilter::ScaleRadiusParameters;
    using BaseWipeFilter::ScaleSeparationParameters;
    using BaseWipeFilter::SetPresetPatternKeyframeValues;

    // InitParamObjects hands these rows out by pointer, so they are a member and last as long as
    // the effect. The constructor fills them, well before PrepareParams asks for the controls.
    std::vector<AEParamInfo> fInfo;
};

// Holds one effect on a hand-made host record. A test puts values in through Set and SetOption,
// calls one step of the effect, and reads what that step left in the key frame through Value and
// Option.
class WipeBase : public ::testing::Test {
protected:
    void SetUp() override { Make(false); }
    // Builds the effect for one host kind. Table tests call it again for a new row, so that what
    // one row wrote into the key frame cannot carry over into the next.
    void Make(bool fcp) {
        // SetUp has already built an effect by the time a test calls Make itself. Tearing that one
        // down first also pops its filter ID, which keeps the pushes and pops paired.
        if (fEffect)
            TearDown();
        // These flags are globals, and the dictionary's contents depend on the Final Cut one, so
        // they are settled before the effect is constructed and describes its parameters.
        xIsRunningVKF = xIsRunningAVX = xIsRunningPRM = false;
        xIsRunningFCP = fcp;
        // A dictionary of its own per build of the test.
        PushFilterIDforParameters(kFilterID + (fcp ? 1 : 0));
        fIn.version = PF_SpecVersion{13, 0};
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.width = 64;
        fIn.height = 48;
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        fDefs.assign(2, PF_ParamDef{});
        fParams = {&fDefs[0], &fDefs[1], nullptr};
        fDefs[0].u.ld.width = 64;
        fDefs[0].u.ld.height = 48;
        // The constructor already writes into the dictionary, so the filter ID has to be pushed by
        // now. Initialize hands over the host's records before PrepareParams builds the control
        // list, and the host object follows because it takes a pointer to the effect.
        fEffect.reset(new WipeEffect);
        fEffect->Initialize(PF_Cmd_RENDER, &fIn, &fOut, fParams.data(), nullptr, nullptr);
        fEffect->PrepareParams();
        fHost.reset(new AEHost(fEffect.get()));
        fEffect->SetHost(fHost.get());
    }
    // Undoes Make: the host is detached while the effect still exists, the effect goes, and then
    // its filter ID is popped. The Final Cut flag is cleared because it is a global that later
    // tests would otherwise inherit.
    void TearDown() override {
        fEffect->SetHost(nullptr);
        fEffect.reset();
        PopFilterIDforParameters();
        xIsRunningFCP = false;
    }
    KeyFrame& Key() { return fEffect->GetKeyFrame(); }
    float Value(UInt32 id) { return Key().GetParam(id); }
    UInt32 Option(UInt32 id) { return Key().GetOption(id); }
    void Set(UInt32 id, float v) { fEffect->SetParam(id, v); }
    void SetOption(UInt32 id, UInt32 v) { fEffect->SetOption(id, v); }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    std::vector<PF_ParamDef> fDefs;
    std::vector<PF_ParamDef*> fParams;
    std::unique_ptr<WipeEffect> fEffect;
    std::unique_ptr<AEHost> fHost;
};

// ---- The dictionary ----

struct Described {
    UInt32 id;
    UInt8 type;
    float min, max, smin, smax;
    float def; // whole-number defaults of the integer kinds
    bool animatable;
};

// Columns are the ID, the type, the range, the slider range, the default and whether it can be
// animated. Rows of type 17 and above leave the four range columns at 0, because the test compares
// no ranges for them.
const Described kDescribed[] = {
    {0x710001, 2, 0, 1, 0, 1, 0.5f, true},
    {0x710004, 0, 0, 1000, 0.1f, 300, 2.5f, true},
    {0x710006, 1, -35999, 35999, -360, 360, 90, true},
    {0x710039, 0, 0, 100, 0, 100, 50, true},
    {0x71002D, 0, -200, 200, -50, 50, 0, true},     // post "Choke" away from Final Cut
    {0x71006F, 0, -200, 200, -50, 50, 0, true},     // influence "Choke"
    {0x71100D, 0, -1000, 1000, -300, 300, 0, true}, // wipe block 1
    {0x71000D, 0, -1000, 1000, -300, 300, 100, true},
    {0x5E2044, 0, -10000, 10000, 0, 300, 5, true}, // block 2's amount slider from 0
    {0x5E3041, 18, 0, 0, 0, 0, 4, true},
    {0x5E1045, 0, 0, 1000, 0, 100, 20, true},
    {0x711043, 0, 0, 5000, 0, 300, 10, true}, // "Border 2 Thickness"
    {0x711046, 0, -1000, 1000, -200, 200, -5, true},
    {0x713046, 0, -1000, 1000, -200, 200, 5, true},
    {0x710040, 18, 0, 0, 0, 0, 26, true},
    {0x710087, 17, 0, 0, 0, 0, 1, false},
    {0x71003F, 19, 0, 0, 0, 0, -1, false},
    {0x712049, 19, 0, 0, 0, 0, -1, false},
    {0x71003B, 23, 0, 0, 0, 0, 0, false},
    {0x710053, 24, 0, 0, 0, 0, 0, false},
    {0x4F0095, 0, -1000, 1000, -100, 300, 0, true},
};

TEST_F(WipeBase, TheDictionaryGivesEachIDItsKindRangesAndDefault) {
    ParamDescription d;
    // Filled into an empty dictionary of the test's own, so that the effect's earlier declaration
    // of 0x710003 plays no part in what is checked.
    fEffect->InitParameterMap(d, 0);
    for (const Described& e : kDescribed) {
        SCOPED_TRACE(::testing::Message() << std::hex << e.id);
        // The index operator on the next line also creates entries, as the assignments elsewhere
        // in these tests rely on. A missing ID has to stop the test here, or it would be read as a
        // freshly made descriptor.
        ASSERT_TRUE(d.exists(SInt32(e.id)));
        const ParamDescriptor& p = d[SInt32(e.id)];
        EXPECT_EQ(e.type, p.GetParameterType());
        EXPECT_EQ(e.animatable, p.GetAnimatable() != 0);
        EXPECT_EQ(2, p.GetPrecision());
        EXPECT_EQ(4, p.GetBroadcastMessage());
        // From type 17 up the default is a whole number and is read with GetLong, so the float
        // column is cast back: -1 in the table is compared as the integer -1. Lower types are
        // compared as floats together with their ranges.
        if (e.type >= 17) {
            EXPECT_EQ(SInt32(e.def), p.GetDefaultValue().GetLong());
        } else {
            EXPECT_FLOAT_EQ(e.def, p.GetDefaultValue().GetFloat());
            EXPECT_EQ(e.min, p.GetMinValue());
            EXPECT_EQ(e.max, p.GetMaxValue());
            EXPECT_EQ(e.smin, p.GetMinSliderValue());
            EXPECT_EQ(e.smax, p.GetMaxSliderValue());
        }
    }
    // The borders' colours, alpha 255.
    const UInt8 colours[4][3] = {{16, 16, 16}, {235, 16, 16}, {16, 16, 235}, {16, 235, 16}};
    // A border's IDs lie 0x1000 apart, so k = 0 to 3 reads 0x710045, 0x711045, 0x712045 and
    // 0x713045.
    for (UInt32 k = 0; k < 4; ++k) {
        const Pix32 c = d[SInt32(0x710045 + k * 0x1000)].GetDefaultValue().GetPix32();
        EXPECT_EQ(12, d[SInt32(0x710045 + k * 0x1000)].GetParameterType());
        EXPECT_EQ(255, c.alpha);
        EXPECT_EQ(colours[k][0], c.red) << k;
        EXPECT_EQ(colours[k][1], c.green) << k;
        EXPECT_EQ(colours[k][2], c.blue) << k;
    }
}

TEST_F(WipeBase, TheEffectsOwnDeclarationWinsAndASecondCallChangesNothing) {
    // The test effect declared 0x710003 before the base.
    ParamDescription& d = fEffect->GetParamInfo();
    // InitParameterMap has run since the constructor declared this entry, yet the default of 40
    // and the minimum of -50 are still the effect's own.
    EXPECT_FLOAT_EQ(40.0f, d[0x710003].GetDefaultValue().GetFloat());
    EXPECT_EQ(-50.0f, d[0x710003].GetMinValue());
    const size_t before = d.GetMap().size();
    // Replaces the base's entry, whose maximum is 1000, by one with a maximum of 1. If the second
    // InitParameterMap rewrote existing entries, the maximum would be 1000 again afterwards; if it
    // added any, the map would have grown.
    d[0x710004] = ParamDescriptor(0.0f, 1.0f, 0.5f, 0, 0);
    fEffect->InitParameterMap(d, 0);
    EXPECT_EQ(before, d.GetMap().size());
    EXPECT_EQ(1.0f, d[0x710004].GetMaxValue());
    // Range look-ups fold the block bits: border 2 reads border 0's ranges.
    EXPECT_EQ(0.0f, fEffect->GetMinFloat(0x711043));
    EXPECT_EQ(5000.0f, fEffect->GetMaxFloat(0x711043));
    EXPECT_EQ(300.0f, fEffect->GetMaxSliderFloat(0x711043));
}

TEST_F(WipeBase, UnderFinalCutThePostChokeSliderSpansTheWholeHundred) {
    // Replaces the effect that SetUp built for a host other than Final Cut. The slider of 0x71002D
    // then runs from -100 to 100 instead of -50 to 50, while the other choke, 0x71006F, keeps its
    // 50.
    Make(true);
    ParamDescription d;
    fEffect->InitParameterMap(d, 0);
    EXPECT_EQ(-100.0f, d[0x71002D].GetMinSliderValue());
    EXPECT_EQ(100.0f, d[0x71002D].GetMaxSliderValue());
    EXPECT_EQ(50.0f, d[0x71006F].GetMaxSliderValue());
}

TEST_F(WipeBase, ShellAnswers) {
    EXPECT_STREQ("ZKT3 Wipe Transitions", fEffect->GetTransitionCategory());
    EXPECT_STREQ("ZKT Wipes and Patterns", fEffect->GetPresetMatchName());
    EXPECT_EQ(1576449u, fEffect->GetMyVersion());
    EXPECT_FALSE(fEffect->SuperviseAllControls());
    EXPECT_FALSE(fEffect->NeedsTransparentDestImage());
    EXPECT_FALSE(fEffect->HasAVXDropShadow());
    // Both start as true so that the call has to write false into each of them; an untouched
    // argument would fail the check.
    bool a = true, b = true;
    fEffect->HasAVXGeometrics(a, b);
    EXPECT_FALSE(a || b);
    EXPECT_TRUE(fEffect->SharesWipePresets());
    EXPECT_FALSE(fEffect->NeedsPixelChooserPresetPopup());
    EXPECT_TRUE(BaseWipeFilter::CanBeTransitionInAVX());
}

// ---- The remaining percentage ----

TEST_F(WipeBase, TheRemainingPercentageFromAnimation) {
    struct Case {
        UInt32 animation;
        float percent;
        SInt32 time, total;
        float stored;
    };
    // With animation 1 the percentage comes from the time and the 50 in the row is ignored, which
    // shows at time 0, where 100 is stored. At 1500 of 3000 half is left, and times outside the
    // duration are held to 0 or 100. A duration of 0 counts as 1, so time 1 is already the end.
    // Animations 0 and 2 store 100 minus the percentage and are not held: 130 gives -30.
    const Case cases[] = {
        {1, 50, 0, 3000, 100},                            // "Auto" at time 0
        {1, 50, 1500, 3000, 50},                          // halfway
        {1, 50, 4000, 3000, 0},                           // past the end
        {1, 50, -200, 3000, 100},                         // before the start
        {1, 50, 0, 0, 100},                               // no duration: one unit
        {1, 50, 1, 0, 0},         {0, 30, 900, 3000, 70}, // "Manual"
        {2, 30, 900, 3000, 70},                           // "Pct. Done"
        {0, 130, 0, 3000, -30},                           // not clamped
    };
    for (const Case& c : cases) {
        fIn.current_time = c.time;
        fIn.total_time = c.total;
        SetOption(0x710038, c.animation);
        Set(0x710039, c.percent);
        // The result replaces the percentage under the same ID, as what remains and no longer what
        // is done. That is why the row sets 0x710039 afresh before the call.
        fEffect->SetPercentDoneKeyFrame();
        EXPECT_FLOAT_EQ(c.stored, Value(0x710039))
            << c.animation << " " << c.percent << " at " << c.time << "/" << c.total;
    }
}

TEST_F(WipeBase, NoiseAndPatternValues) {
    Set(0x5E0064, 30);
    Set(0x5E0065, 12);
    Set(0x5E0063, -7);
    fEffect->SetNoiseParams();
    // The three inputs are scaled differently on their way into the key frame: 30 is divided by
    // ten, 12 passes through unchanged, and -7 is doubled to -14.
    EXPECT_FLOAT_EQ(3.0f, Value(0x5E002A));
    EXPECT_FLOAT_EQ(12.0f, Value(0x5E002D)); // no morph control: no integral
    EXPECT_FLOAT_EQ(-14.0f, Value(0x5E0028));
    fEffect->InitPatterns(2);
    EXPECT_EQ(2u, Option(0x710010));
    EXPECT_FLOAT_EQ(-90.0f, Value(0x710013)); // minus the dictionary's base angle
    EXPECT_FLOAT_EQ(0.0f, Value(0x710077));
    EXPECT_FLOAT_EQ(0.0f, Value(0x5E10AF));
}

// ---- Pattern presets ----

struct PresetCase {
    UInt32 choice;
    float variation, detail;
    UInt32 count;
    std::vector<std::pair<UInt32, float>> values; // IDs after the preset
};

TEST_F(WipeBase, EachPatternWritesItsBlocks) {
    const float D = 10; // the dictionary's block-0 detail
    // A row gives the choice, the variation, block 0's detail, the block count and the expected
    // values; adding 0x1000 to an ID moves to the next block. Choice 16 puts 10 * 1.1 = 11 into
    // 0x5E1045 at variation -50 and 45 at variation 50. Choice 20 at detail 4 gives block 3 a
    // detail of 2 * 4 + 25 = 33. Choice 24 puts 5 + 12 * 0.1 = 6.2 into 0x71007B.
    const PresetCase cases[] = {
        {0, 0, 10, 0, {}},
        {1, 40, 10, 1, {{0x5E0041, 8}, {0x71007F, 0}, {0x5E0042, 4}}},
        {4, 0, 10, 1, {{0x5E0041, 8}, {0x71007F, 7}}},
        {8, 0, 10, 1, {{0x71007F, 11}}},
        {9, 20, 10, 1, {{0x5E0041, 1}, {0x5E0042, 2}}},
        {10, 0, 10, 1, {{0x5E0041, 3}}},
        {11,
         60,
         10,
         4,
         {{0x5E0041, 12},
          {0x5E3044, 30},
          {0x5E3041, 8},
          {0x5E3045, 10},
          {0x710074, 0},
          {0x5E0046, 90}}},
        {12, 0, 10, 4, {{0x5E3045, 30}}},
        {13, 0, 10, 4, {{0x5E3045, 100}}},
        {14, 0, 10, 1, {{0x5E0041, 13}, {0x5E3045, 40}}},
        {15, 25, 10, 1, {{0x5E0041, 100}, {0x5E0042, 25}}},
        {16, -50, 10, 2, {{0x5E1041, 8}, {0x5E1045, D * 1.1f}}},
        {16, 50, 10, 2, {{0x5E1045, D * 4.5f}}},
        {17, 0, 10, 2, {{0x5E0041, 12}, {0x5E1041, 12}, {0x5E1045, 2 * D}}},
        {18, 0, 10, 4, {{0x5E3044, 10}, {0x5E3045, 2 * D * 0.02f * 100 / 2}}},
        {19, 100, 10, 3, {{0x5E2041, 12}, {0x5E1045, 2 * D}, {0x5E2045, 4 * D}, {0x5E2046, 0}}},
        {20,
         100,
         10,
         4,
         {{0x5E0041, 14},
          {0x5E1041, 20},
          {0x5E2041, 25},
          {0x5E3044, 7},
          {0x5E1045, 2 * D},
          {0x5E2045, 4 * D}}},
        {20, 0, 4, 4, {{0x5E3044, 0}, {0x5E3045, 2 * 4 + 25}}},
        {22, 50, 10, 4, {{0x5E3044, 6}}},
        {21, 0, 10, 3, {{0x5E1045, D}}},
        {23, 0, 10.5f, 1, {{0x710079, 1}, {0x71007A, 13}, {0x71007B, 20}, {0x5E0042, 0}}},
        {24, 10, 10, 1, {{0x710079, 1}, {0x71007A, 12}, {0x71007B, 5 + 12 * 0.1f}, {0x5E0042, 10}}},
        {26, 0, 10, 1, {{0x71007B, 80 + 12 * 0.1f}}},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "choice " << c.choice << " variation " << c.variation);
        Make(false);
        SetOption(0x710075, c.choice);
        Set(0x710078, c.variation);
        Set(0x5E0045, c.detail);
        // An amount unlike the dictionary's, which is 5 for block 2, so that finding 33 in blocks
        // 1 and 2 below shows it was copied from block 0.
        Set(0x5E0044, 33);
        // Has to come before the preset: it writes a block count of 1, which the preset then
        // overrides. Choice 0 expects 0, so that row fails if the preset leaves the count alone.
        fEffect->InitPatterns(1);
        fEffect->SetPresetPatternKeyframeValues();
        EXPECT_EQ(c.count, Option(0x710010));
        // Blocks 1 and 2 take block 0's amount, except where a row writes them.
        EXPECT_FLOAT_EQ(33.0f, Value(0x5E1044));
        EXPECT_FLOAT_EQ(33.0f, Value(0x5E2044));
        for (const auto& [id, v] : c.values) {
            const UInt8 type = fEffect->GetParameterType(id);
            // Whole numbers live among the options and the rest among the float values, so the
            // reader has to match the ID. The mask drops the block digit: 0x5E1041 and 0x5E3041
            // both become 0x5E0041 and are read as options.
            const float got =
                (type == 18 || id == 0x710079 || id == 0x71007F || (id & 0xFFFF0FFF) == 0x5E0041)
                    ? float(Option(id))
                    : Value(id);
            // Some expected values are products of floats such as 12 * 0.1f, whose last bits
            // depend on the order of the arithmetic, so a small tolerance is allowed.
            EXPECT_NEAR(v, got, 1e-4) << std::hex << id;
        }
    }
}

TEST_F(WipeBase, ChoicesPastTheTableLeaveTheKeyFrame) {
    SetOption(0x710075, 27);
    fEffect->InitPatterns(1);
    // A marker set after InitPatterns, so that neither its defaults nor a preset can account for
    // the 5. The count of 1 checked below is likewise what InitPatterns wrote.
    SetOption(0x5E0041, 5);
    fEffect->SetPresetPatternKeyframeValues();
    EXPECT_EQ(1u, Option(0x710010));
    EXPECT_EQ(5u, Option(0x5E0041));
}

// ---- Border masters and stripe scaling ----

TEST_F(WipeBase, MasterBorderControlsFoldIntoEachBorder) {
    struct Case {
        UInt32 count;
        UInt32 bordersOn;
        float offset, thickness, opacity;
    };
    // Fields are the border count, the master switch, the added offset, and thickness and opacity
    // in percent. In the second row border 1 ends with offset -5 + 4 = -1, thickness 10 * 0.5 = 5
    // and opacity 20, while border 3 lies past the count and keeps its own values. A count of 0
    // changes nothing, and 9 is held to the four borders there are.
    const Case cases[] = {
        {3, 1, 0, 100, 100}, {3, 0, 4, 50, 20}, {0, 0, 4, 50, 20}, {9, 1, 2, 200, 100}};
    // The dictionary's defaults for the four borders. The results land in these same IDs, which is
    // why a row starts from a fresh effect.
    const float offsets[4] = {0, -5, -10, 5}, thicknesses[4] = {12, 10, 8, 5};
    for (const Case& c : cases) {
        Make(false);
        // Switches on one flag more than there are borders. With a count of 9 and no limit the
        // fold would run on into 0x71404D, so that flag is checked after the loop.
        for (UInt32 i = 0; i < 5; ++i)
            SetOption(0x71004D + i * 0x1000, 1);
        SetOption(0x71004C, c.count);
        SetOption(0x710051, c.bordersOn);
        Set(0x710050, c.offset);
        Set(0x71004E, c.thickness);
        Set(0x71004F, c.opacity);
        fEffect->ApplyBorderMasterControls();
        const UInt32 touched = std::min<UInt32>(c.count, 4);
        for (UInt32 i = 0; i < 4; ++i) {
            const UInt32 o = i * 0x1000;
            const bool t = i < touched;
            // The master switch can turn a border within the count off; when it is on, the
            // border's own flag stays as it was. With count 3 and the switch at 0, borders 0 to 2
            // read 0 and border 3 still reads 1.
            EXPECT_EQ(t && !c.bordersOn ? 0u : 1u, Option(0x71004D + o)) << c.count << " " << i;
            EXPECT_FLOAT_EQ(offsets[i] + (t ? c.offset : 0), Value(0x710046 + o));
            EXPECT_FLOAT_EQ(thicknesses[i] * (t ? c.thickness / 100 : 1), Value(0x710043 + o));
            EXPECT_FLOAT_EQ(100 * (t ? c.opacity / 100 : 1), Value(0x710044 + o));
        }
        // A fifth border has no slot.
        EXPECT_EQ(1u, Option(0x71404D));
    }
}

TEST_F(WipeBase, MasterWidthAndSeparationScaleBothStripeSets) {
    Set(0x710088, 50);
    Set(0x710089, 300);
    Set(0x711003, 10);
    Set(0x710063, 4);
    Set(0x711063, 6);
    // The argument is the number of stripe sets, whose IDs lie 0x1000 apart. The masters are
    // percentages: a width of 50 halves 40 and 10 to 20 and 5, and a separation of 300 turns 4 and
    // 6 into 12 and 18.
    fEffect->ScaleRadiusParameters(2);
    fEffect->ScaleSeparationParameters(2);
    EXPECT_FLOAT_EQ(20.0f, Value(0x710003)); // the control's 40
    EXPECT_FLOAT_EQ(5.0f, Value(0x711003));
    EXPECT_FLOAT_EQ(12.0f, Value(0x710063));
    EXPECT_FLOAT_EQ(18.0f, Value(0x711063));
}

// ---- Composite settings ----

TEST_F(WipeBase, TheCompositeIsNeededForAnyBlendButThePlainMix) {
    struct Case {
        UInt32 blend;
        float brightness, contrast;
        bool needed;
    };
    // Blend 26 is the dictionary's default and the plain mix. It needs no composite while
    // brightness and contrast are both 0, and a change to either one is enough to need it. Blend 0
    // is a mode of its own and does not mean that there is no blend.
    const Case cases[] = {
        {26, 0, 0, false}, {26, 5, 0, true}, {26, 0, -5, true}, {0, 0, 0, true}, {7, 0, 0, true}};
    PixWorld world(8, 6);
    for (const Case& c : cases) {
        Make(false);
        SetOption(0x710040, c.blend);
        Set(0x710041, c.brightness);
        Set(0x710042, c.contrast);
        fEffect->InitCompositeData(world);
        EXPECT_EQ(c.needed, fEffect->CompositeNeeded()) << c.blend;
        const CompositeDataBlock& d = fEffect->GetCompositeData();
        EXPECT_EQ(ConvertCompositeApplyMode(CompositeApplyMode(c.blend)), d.fMixApplyMode);
        EXPECT_EQ(c.brightness, d.fGreenBrightness);
        EXPECT_EQ(c.contrast, d.fBlueContrast);
        // Expected although Make has switched xIsRunningVKF off, so this field does not follow the
        // running host.
        EXPECT_TRUE(d.fIsVKFComposite);
        EXPECT_EQ(eMixBackFromTrueAlpha, d.fMixBackType);
        EXPECT_EQ(-256.0f, d.fMixBackMin);
        EXPECT_EQ(256.0f, d.fMixBackMax);
        EXPECT_EQ(0u, Option(0x71008A));
        // No background control: no background.
        EXPECT_FALSE(fEffect->BackgroundPresent());
        EXPECT_EQ(nullptr, fEffect->GetBackgroundLayer(world));
    }
}

// ---- The texture map ----

TEST_F(WipeBase, TheTextureMapOnlyForTheFractalTextures) {
    struct Case {
        UInt32 texture, downsample;
        SInt32 width, height, columns, rows;
    };
    // Textures 1 and 3 make a map, 0 and 2 do not, and 0 columns marks the rows that expect none.
    // Downsampling by 1 halves the size and rounds up: 721 by 487 becomes 361 by 244, and a single
    // pixel stays a single pixel instead of vanishing.
    const Case cases[] = {
        {0, 0, 16, 8, 0, 0},        {2, 0, 16, 8, 0, 0}, {1, 0, 16, 8, 16, 8},
        {3, 1, 721, 487, 361, 244}, {1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        Make(false);
        SetOption(0x710021, c.texture);
        SetOption(0x5E0097, c.downsample);
        PixWorld world(c.width, c.height);
        // Returns false whether or not a map is made, so the outcome is read from GetTextureMap
        // instead.
        EXPECT_FALSE(fEffect->MakeTextureMap(world));
        ChannelProcessMap* map = fEffect->GetTextureMap();
        if (c.columns == 0) {
            EXPECT_EQ(nullptr, map) << c.texture;
            continue;
        }
        ASSERT_NE(nullptr, map) << c.texture;
        EXPECT_EQ(c.columns, map->Width());
        EXPECT_EQ(c.rows, map->Height());
    }
}

// ---- A host-driven transition ----

std::unique_ptr<PixWorld> gHostImage;
SInt32 gGetLayerArgs[2];
// Stands in for the host's layer function: it records its first two arguments and returns the
// image in gHostImage, or null when a test has emptied it. The cast is needed because the function
// hands out a plain void pointer.
void* HostLayer(SInt32 a, SInt32 b, VKF_StrataInstance*) {
    gGetLayerArgs[0] = a;
    gGetLayerArgs[1] = b;
    return gHostImage ? const_cast<XIImage*>(gHostImage->GetImage()) : nullptr;
}

TEST_F(WipeBase, TheTransitionsForegroundComesFromTheHost) {
    PixWorld world(8, 6);
    // Outside a transition the source is the foreground and no background.
    EXPECT_EQ(&world, &fEffect->GetForegroundLayer(world));
    fEffect->SetIsTransition(true);
    // No function, or no image from it: the source stands in.
    SetGetLayerFunction(nullptr);
    EXPECT_EQ(&world, &fEffect->GetForegroundLayer(world));
    SetGetLayerFunction(HostLayer);
    gHostImage.reset();
    EXPECT_EQ(&world, &fEffect->GetForegroundLayer(world));
    EXPECT_EQ(1, gGetLayerArgs[0]);
    EXPECT_EQ(-1, gGetLayerArgs[1]);
    // The frame's size: the host's pixels as they are.
    gHostImage = std::make_unique<PixWorld>(8, 6);
    const PixWorld& same = fEffect->GetForegroundLayer(world);
    // Equal addresses show that the pixels are wrapped and not copied, so the host image has to
    // stay alive as long as the foreground is read.
    EXPECT_EQ(gHostImage->BaseAddress(), same.BaseAddress());
    // The background is then the source frame.
    EXPECT_EQ(&world, fEffect->GetBackgroundLayer(world));
    // The function pointer is kept outside the fixture and would stay installed for later tests.
    // The image is released last, once nothing here reads its pixels any more.
    SetGetLayerFunction(nullptr);
    gHostImage.reset();
}

TEST_F(WipeBase, AHostImageOfAnotherSizeIsResampledToTheFrame) {
    PixWorld world(8, 6);
    fEffect->SetIsTransition(true);
    SetGetLayerFunction(HostLayer);
    gHostImage = std::make_unique<PixWorld>(4, 3);
    // With one colour throughout, the enlarged picture must have that colour too, however the
    // resampling weighs neighbouring pixels.
    gHostImage->Fill(EnginePixel::White);
    const PixWorld& fg = fEffect->GetForegroundLayer(world);
    EXPECT_EQ(8, fg.Width());
    EXPECT_EQ(6, fg.Height());
    // A frame of 8 by 6 cannot share the 4 by 3 pixels, so the foreground has to have a buffer of
    // its own here.
    EXPECT_NE(gHostImage->BaseAddress(), fg.BaseAddress());
    EXPECT_EQ(kEngineChannelMax, fg.LineStart(3)[4].red);
    SetGetLayerFunction(nullptr);
    gHostImage.reset();
}

} // namespace
