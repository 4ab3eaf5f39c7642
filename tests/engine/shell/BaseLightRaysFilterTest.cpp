// The ray-light effect base on records made by hand: its dictionary, the
// derived values it writes into the key frame before the renderer reads
// them, its frame growth, and its answers to the shell and the tracker.
#include "shell/BaseLightRaysFilter.h"

#include "controls/AEParamInfo.h"
#include "controls/AEStandardControls.h"
#include "controls/ParametricGradientFilter.h"
#include "jobs/LensFlareTestParms.h"
#include "params/KeyFrame.h"
#include "params/ParamDescription.h"
#include "shell/AEHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;

namespace {

constexpr int32_t kFilterID = 0x5A4B0A53;

// The controls of the test effect, in control order after the input layer.
struct Row {
    // Row k describes control k + 1, since control 0 is the input layer and has no row.
    SInt32 id;
    const char* items; // a popup's items, null otherwise
};
const Row kRows[] = {{0x5E0001, nullptr}, {0x5E000F, nullptr}, {0x5E008A, nullptr},
                     {0x5E0012, nullptr}, {0x5E00A6, nullptr}, {0x5E0063, nullptr},
                     {0x5E0064, nullptr}, {0x5E0066, nullptr}, {0x5E0067, nullptr},
                     {0x5E0068, nullptr}, {0x5E0069, nullptr}, {0x5E00A4, nullptr},
                     {0x5E003A, nullptr}, {0x40082F, nullptr}, {0x400830, nullptr}};
// One input layer plus 15 rows makes 16 controls, so adding a row also enlarges the effect and the
// fixture's record array.
constexpr SInt16 kCount = SInt16(1 + sizeof kRows / sizeof kRows[0]);

// A small concrete effect driven by kRows. The constructor turns the rows into control
// descriptions and fills the parameter dictionary, InitParamObjects builds the controls from those
// descriptions, and MapControlID gives the matching IDs. All three must keep the same order, or a
// control would be read under another one's ID.
class RayEffect : public BaseLightRaysFilter {
public:
    RayEffect() {
        // A row without items gets a count of 2 and an empty string. All the present rows take
        // that branch, the two tracker popups included.
        for (const Row& r : kRows)
            fInfo.emplace_back(r.id, "Row", r.items ? NumMenuItems(r.items) : 2,
                               r.items ? r.items : "", 0);
        InitParameterMap(GetParamInfo(), 0);
    }
    const char* GetFilterName() const override { return "ZKT Ray Base Test"; }
    SInt16 GetNumberOfParams() const override { return kCount; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    // One tracker means index 0 is the only valid one, which the tracker test relies on when it
    // asks about index 1.
    SInt16 GetNumMotionTrackers() override { return 1; }
    SInt32 MapControlID(SInt16 index) override {
        // Control 1 is kRows[0]. The input layer, negative numbers and anything past the last row
        // give 0.
        return index > 0 && index < kCount ? kRows[index - 1].id : 0;
    }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        // Places the 15 descriptions from control 1 on. It takes a raw pointer into fInfo, which
        // is filled in the constructor and not resized afterwards.
        InitParamObjectArray(fInfo.data(), 1, kCount - 1);
    }
    // The radiant spotlight's default look.
    void SetDefaultLookValues() override {
        // These three numbers come back as the expected values of look 0 in the look test, so the
        // two places must change together.
        mExtendRays = 10;
        mContractRays = 0;
        mHoldoutRadius = 1;
    }
    void SetShimmerSource(UInt8 source) { mShimmerSource = source; }

    std::vector<AEParamInfo> fInfo;
};

class RayBase : public ::testing::Test {
protected:
    void SetUp() override {
        xIsRunningVKF = xIsRunningAVX = xIsRunningFCP = xIsRunningPRM = false;
        xIsRunningAE5 = xIsRunningCombustion = false;
        // Pushed before the effect is constructed, because its constructor already fills the
        // parameter dictionary, and popped only after the effect is gone.
        PushFilterIDforParameters(kFilterID);
        fIn.version = PF_SpecVersion{13, 0};
        fIn.time_step = 100;
        fIn.time_scale = 3000;
        fIn.width = 720;
        fIn.height = 486;
        fIn.downsample_x = fIn.downsample_y = PF_RationalScale{1, 1};
        // Sized once before the addresses are taken, since growing the vector later could move the
        // records away from the pointers in fParams.
        fDefs.resize(kCount);
        for (PF_ParamDef& d : fDefs)
            std::memset(&d, 0, sizeof d);
        for (PF_ParamDef& d : fDefs)
            fParams.push_back(&d);
        fParams.push_back(nullptr);
        fDefs[0].u.ld.width = 720;
        fDefs[0].u.ld.height = 486;
        fEffect.reset(new RayEffect);
        fEffect->Initialize(PF_Cmd_FRAME_SETUP, &fIn, &fOut, fParams.data(), nullptr, nullptr);
        fEffect->PrepareParams();
        // The host wraps the effect and the effect is then told about the host, so the effect has
        // to exist first. Key frames built by the tests also go through this host.
        fHost.reset(new AEHost(fEffect.get()));
        fEffect->SetHost(fHost.get());
    }
    void TearDown() override {
        // Takes the host away before the effect is destroyed. The filter ID pushed in SetUp is
        // popped last, so the pair stays balanced from test to test.
        fEffect->SetHost(nullptr);
        fEffect.reset();
        PopFilterIDforParameters();
        // Tests switch these two globals on and leave them so, and they would otherwise reach
        // whatever test runs next.
        xIsRunningAE5 = xIsRunningFCP = false;
    }
    PF_ParamDef& Def(SInt32 id) {
        // The records are in host order, so the ID goes through the control number to the host's
        // index. An unknown ID is reported, then clamped to record 0 so that the lookup stays in
        // range.
        const SInt32 index = fEffect->HostControlIndex(UInt32(fEffect->GetControlNumber(id)));
        EXPECT_GE(index, 0) << std::hex << id;
        return fDefs[size_t(std::max(index, 0))];
    }
    // Rounds to the nearest 1/65536 instead of cutting off, so a value such as 0.1 is at most half
    // a unit away, whichever its sign.
    void Slider(SInt32 id, float v) { Def(id).u.fd.value = PF_Fixed(std::lround(v * 65536.0f)); }
    // Angles live in another member of the record's union than sliders, so the two helpers cannot
    // stand in for each other.
    void Angle(SInt32 id, float v) { Def(id).u.ad.value = PF_Fixed(std::lround(v * 65536.0f)); }
    KeyFrame& Frame() { return fEffect->GetKeyFrame(); }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    std::vector<PF_ParamDef> fDefs;
    std::vector<PF_ParamDef*> fParams;
    std::unique_ptr<RayEffect> fEffect;
    std::unique_ptr<AEHost> fHost;
};

// ---- The dictionary ----

struct Described {
    UInt32 id;
    // Types 17 to 24 hold whole numbers, and the test reads only their default. For the others it
    // also compares both ranges, which is why the integer rows carry zeros there.
    UInt8 type;
    // The first pair limits the value itself, the second the slider: 0x5E0003 accepts up to 3000
    // while its slider ends at 500.
    float min, max, smin, smax;
    float def; // integer entries: their whole-number default
    bool animatable;
};

const Described kDescribed[] = {
    {0x5E0001, 2, 0, 1, 0, 1, 0.6f, true},         // Light Source
    {0x5E0002, 3, 0, 1, 0, 1, 0.4f, true},         //  its vertical part
    {0x5E0003, 0, 0, 3000, 0, 500, 125, true},     // Intensity
    {0x5E000B, 0, 0, 1000, 0, 200, 40, true},      // Ray Length
    {0x5E0012, 0, -10000, 1000, -20, 20, 1, true}, // Holdout Radius
    {0x5E0024, 0, 0, 100, 0, 100, 50, true},       // slider range as the range
    {0x5E0029, 0, -30000, 30000, -200, 200, 60, true},
    {0x5E002F, 0, 0, 30000, 100, 200, 100, true},
    {0x5E0036, 0, 0, 1000, 0, 10, 1.5f, true},
    {0x5E003A, 35, 0, 1000, 0, 300, 0, true}, // Expand Source %
    {0x5E0046, 1, -35999, 35999, -360, 360, 90, true},
    {0x5E0068, 1, -35999, 35999, -360, 360, 90, true},
    {0x5E0043, 0, -10000, 10000, 0, 100, 60, true},
    {0x5E0052, 0, 1, 1000, 1, 1000, 100, true},
    {0x5E0054, 0, -1000, 1000, -300, 300, 0, true},
    {0x5E00A3, 0, -10000, 10000, -500, 500, 0, true},
    {0x5B000A, 0, 0, 1000, 0, 200, 50, true},
    {0x4F0078, 2, 0, 1, 0, 1, 0.5f, true},
    {0x4F0082, 0, -2000, 2000, 0, 300, 100, true},
    {0x4F0094, 0, -2000, 2000, -100, 300, 0, true},
    {0x5E000A, 18, 0, 0, 0, 0, 0, true},  // Light From
    {0x5E001F, 18, 0, 0, 0, 0, 3, true},  // Apply Mode
    {0x5E0027, 18, 0, 0, 0, 0, 2, true},  // noise target
    {0x5E0038, 18, 0, 0, 0, 0, 5, true},  // noise kind
    {0x5E004E, 18, 0, 0, 0, 0, 3, true},  // variance switch
    {0x5E0074, 18, 0, 0, 0, 0, 3, true},  // Ripple
    {0x5E0099, 18, 0, 0, 0, 0, 2, true},  // shimmer source
    {0x4F011E, 18, 0, 0, 0, 0, 0, true},  // a lens test switch
    {0x5E002C, 17, 0, 0, 0, 0, 1, false}, // signed noise
    {0x5E006C, 17, 0, 0, 0, 0, 1, false},
    {0x5E00AC, 17, 0, 0, 0, 0, 0, true}, // Light over Edges
    {0x4F007E, 17, 0, 0, 0, 0, 0, false},
    {0x5E0030, 19, 0, 0, 0, 0, -1, false}, // Color Source Layer
    {0x5E004C, 19, 0, 0, 0, 0, -1, false},
    {0x5E0015, 23, 0, 0, 0, 0, 0, false},
    {0x5E0016, 24, 0, 0, 0, 0, 0, false},
    {0x5E00A1, 23, 0, 0, 0, 0, 0, false},
    {0x5E00B2, 24, 0, 0, 0, 0, 0, false},
};

TEST_F(RayBase, TheDictionaryGivesEachIDItsKindRangesAndDefault) {
    ParamDescription d;
    // Starts from an empty dictionary, so each entry found below was put there by this call and
    // not by the constructor's earlier one.
    fEffect->InitParameterMap(d, 0);
    for (const Described& e : kDescribed) {
        SCOPED_TRACE(::testing::Message() << std::hex << e.id);
        ASSERT_TRUE(d.exists(SInt32(e.id)));
        const ParamDescriptor& p = d[SInt32(e.id)];
        EXPECT_EQ(e.type, p.GetParameterType());
        EXPECT_EQ(e.animatable, p.GetAnimatable() != 0);
        EXPECT_EQ(0, p.GetContainerOverride());
        const bool integer = e.type >= 17 && e.type <= 24;
        if (integer) {
            // Read as a signed number, because the layer entries default to -1.
            EXPECT_EQ(SInt32(e.def), p.GetDefaultValue().GetLong());
        } else {
            EXPECT_FLOAT_EQ(e.def, p.GetDefaultValue().GetFloat());
            EXPECT_EQ(e.min, p.GetMinValue());
            EXPECT_EQ(e.max, p.GetMaxValue());
            EXPECT_EQ(e.smin, p.GetMinSliderValue());
            EXPECT_EQ(e.smax, p.GetMaxSliderValue());
            EXPECT_EQ(2, p.GetPrecision());
        }
    }
    // The gradient block with the family's colours, all switches on, and the
    // chooser block with its target popup.
    const Pix32 third = d[ParametricGradientFilter::ColorID(2)].GetDefaultValue().GetPix32();
    EXPECT_EQ(235, third.red);
    EXPECT_EQ(60, third.green);
    EXPECT_EQ(0, third.blue);
    const Pix32 second = d[ParametricGradientFilter::ColorID(1)].GetDefaultValue().GetPix32();
    EXPECT_EQ(128, second.red);
    EXPECT_EQ(16, second.green);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(1u, d[ParametricGradientFilter::ColorOnID(i)].GetDefaultValue().GetUInt32()) << i;
    EXPECT_TRUE(d.exists(0x610021));
    EXPECT_TRUE(d.exists(0x5E001A));
    // The undeclared shift register of the ray maps stays undescribed.
    EXPECT_FALSE(d.exists(0x5E0060));
}

TEST_F(RayBase, HostsThatLimitValuesToTheSliderGetTheWiderSliderMaxima) {
    const struct {
        UInt32 id;
        float usual, limited;
    } cases[] = {{0x5E0003, 500, 1000},
                 {0x5E000B, 200, 500},
                 {0x5E0012, 20, 100},
                 {0x5E0021, 200, 500},
                 {0x5E0034, 200, 500}};
    // A new dictionary is built in each pass because the switch has to be set before the entries
    // are made. The second pass leaves the switch on, and TearDown clears it.
    for (bool limited : {false, true}) {
        xIsRunningFCP = limited;
        ParamDescription d;
        fEffect->InitParameterMap(d, 0);
        for (const auto& c : cases)
            EXPECT_EQ(limited ? c.limited : c.usual, d[SInt32(c.id)].GetMaxSliderValue())
                << std::hex << c.id << " limited " << limited;
        // The static helper follows the same switch as the 0x5E000B entry, so the two must agree
        // on 200 and 500.
        EXPECT_EQ(limited ? 500.0f : 200.0f, BaseLightRaysFilter::GetMaxRayLengthSliderDefault());
    }
}

TEST_F(RayBase, AnEffectsOwnDeclarationWins) {
    ParamDescription d;
    // These entries are in place before the base fills the dictionary, and the base must leave
    // them alone: 0x5E000B keeps 500 and 77 where the base would give 200 and 40, and 0x5E001F
    // keeps 5 in place of 3.
    d[0x5E000B] = ParamDescriptor(0.0f, 1000.0f, 0.0f, 500.0f, 77.0f, 0, 0);
    d[0x5E001F] = ParamDescriptor(5u, 18, true);
    fEffect->InitParameterMap(d, 0);
    EXPECT_EQ(500.0f, d[0x5E000B].GetMaxSliderValue());
    EXPECT_EQ(77.0f, d[0x5E000B].GetDefaultValue().GetFloat());
    EXPECT_EQ(5u, d[0x5E001F].GetDefaultValue().GetUInt32());
}

TEST_F(RayBase, AKeyFrameReadsTheDictionaryDefaults) {
    // Nothing is set on this key frame, so the values it returns are defaults; 0.6 and 3 match the
    // table above.
    KeyFrame kf(fHost.get());
    EXPECT_EQ(0u, kf.GetOption(0x5E004B)); // scan-line rays until set
    EXPECT_EQ(0.0f, kf.GetParam(0x5E003A));
    EXPECT_FLOAT_EQ(0.6f, kf.GetParam(0x5E0001));
    EXPECT_EQ(3u, kf.GetOption(0x5E001F));
}

// ---- Derived values ----

struct LookCase {
    UInt32 look;
    float length;
    // The expected results, not inputs: the look and the length go into the key frame, and these
    // three are what must come out.
    float extend, contract, holdout;
};

TEST_F(RayBase, EachLookSetsItsRayShape) {
    // Only looks 1 and 2 pass these sliders through, as 33, 20 and -2. The other looks bring
    // numbers of their own, so values unlike theirs reveal a look that reads the controls by
    // mistake.
    Slider(0x5E000F, 33);
    Slider(0x5E008A, 20);
    Slider(0x5E0012, -2);
    // Some looks depend on the ray length. In look 6 the contraction rises by 45 from length 100
    // to 200, or 0.45 per unit, which would be -3 at length 80, and 0 is expected there. In look 8
    // it falls by 0.4 per unit: 70 - 16 = 54 at length 40.
    const LookCase cases[] = {
        {0, 40, 10, 0, 1},     {1, 40, 33, 20, -2},    {2, 40, 33, 20, -2}, {3, 40, 100, 0, 1},
        {4, 40, 40, 7, 1},     {5, 40, 100, 0, -1.2f}, {6, 80, 100, 0, 1},  {6, 100, 100, 6, 1},
        {6, 200, 100, 51, 1},  {7, 40, 0, 25, 1},      {8, 40, 0, 54, 1},   {8, 200, 84, 0, 1},
        {8, 180, 70, 0, 1}, // contract 70 - 72 < 0 is raised to 0
        {9, 40, 0, 40, -4.5f},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "look " << c.look << " length " << c.length);
        // One effect and one key frame serve all the rows, so each look has to set all three
        // values itself, or the previous row's would show through.
        Frame().SetOption(0x5E009B, c.look);
        Frame().SetParam(0x5E000B, c.length);
        fEffect->SetRayKeyFrameValues();
        EXPECT_NEAR(c.extend, fEffect->GetExtendRays(), 1e-4);
        EXPECT_NEAR(c.contract, fEffect->GetContractRays(), 1e-4);
        EXPECT_NEAR(c.holdout, fEffect->GetHoldoutRadius(), 1e-4);
        EXPECT_NEAR(c.extend, Frame().GetParam(0x5E000F), 1e-4);
        EXPECT_NEAR(c.holdout, Frame().GetParam(0x5E0012), 1e-4);
        // Extend and holdout reach the key frame unchanged, but the contraction is scaled by 0.3:
        // look 1 has 20 in the member and 6 in the key frame.
        EXPECT_NEAR(c.contract * 0.3f, Frame().GetParam(0x5E000D), 1e-4);
    }
}

TEST_F(RayBase, TheRayFalloffRunsFromFullAtNoLengthToTheBaseFromTheKnee) {
    // The floor is ten times the base, and the rest fades with the cube of the distance left to
    // the knee. Base 5 at length 15 gives 50 + 0.5^3 * (1000 - 50) = 168.75. From length 30 on
    // only the floor is left.
    const struct {
        float base, length, expected;
    } cases[] = {{0, 0, 1000}, {0, 10, 1000.0f * 8 / 27},  {0, 30, 0},  {0, 40, 0},
                 {5, 0, 1000}, {5, 15, 50 + 0.125f * 950}, {5, 30, 50}, {5, 100, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "base " << c.base << " length " << c.length);
        // This ID has no dictionary entry, as the dictionary test checks, yet the key frame still
        // takes a value for it.
        Frame().SetParam(0x5E0060, c.base);
        Frame().SetParam(0x5E000B, c.length); // the knee keeps its default, 30
        fEffect->SetRayKeyFrameValues();
        EXPECT_NEAR(c.expected, Frame().GetParam(0x5E004F), 1e-3);
    }
}

TEST_F(RayBase, EachTextureWritesItsNoiseAndShimmerAmounts) {
    // The intensity is a percentage applied to both effects: 50 % of 80 gives strings of 40, and
    // 50 % of 60 a shimmer of 30. The softness is written as a tenth, so 30 becomes 3 whatever the
    // texture.
    Slider(0x5E00A6, 50); // Texture Intensity
    Slider(0x5E0063, 80); // Stringiness
    Slider(0x5E0066, 60); // Shimmer Intensity
    Slider(0x5E0064, 30); // String Softness
    // Textures 1 and 2 have strings only, 3 shimmer only, 4 and 5 both. Textures 2 and 5 differ
    // from 1 and 4 just in their contraction of 100. 6 is past the last texture and acts like 0.
    const struct {
        UInt32 texture;
        float contraction, strings, shimmer;
    } cases[] = {{0, 0, 0, 0},    {1, 40, 40, 0},   {2, 100, 40, 0}, {3, 0, 0, 30},
                 {4, 40, 40, 30}, {5, 100, 40, 30}, {6, 0, 0, 0}};
    fEffect->SetShimmerSource(3); // leaves the variance kind alone
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "texture " << c.texture);
        Frame().SetOption(0x5E00A5, c.texture);
        fEffect->SetTextureKeyFrameValues();
        EXPECT_FLOAT_EQ(c.contraction, Frame().GetParam(0x5E0028));
        EXPECT_FLOAT_EQ(c.strings, Frame().GetParam(0x5E0029));
        EXPECT_FLOAT_EQ(c.shimmer, Frame().GetParam(0x5E0044));
        EXPECT_FLOAT_EQ(3.0f, Frame().GetParam(0x5E002A));
    }
}

TEST_F(RayBase, TheShimmerControlsReachTheVarianceValues) {
    Slider(0x5E0067, 12);          // Shimmer Detail
    Slider(0x5E0069, 34);          // Shimmer Seed
    Angle(0x5E0068, 45);           // Shimmer Rotate
    Frame().SetParam(0x5E0065, 7); // String Seed
    fEffect->SetShimmerSource(3);
    // No texture is chosen here, so the three shimmer settings have to be copied whatever the
    // default texture is.
    fEffect->SetTextureKeyFrameValues();
    EXPECT_FLOAT_EQ(12.0f, Frame().GetParam(0x5E0045));
    EXPECT_FLOAT_EQ(34.0f, Frame().GetParam(0x5E0042));
    EXPECT_FLOAT_EQ(45.0f, Frame().GetParam(0x5E0046));
    // At time 0 nothing has morphed: the phase is the seed.
    EXPECT_FLOAT_EQ(7.0f, Frame().GetParam(0x5E002D));
}

TEST_F(RayBase, TheTimingSwitchMorphsByRateTimesTheTimeInSeconds) {
    Slider(0x5E00A4, 2); // String Morph Rate
    Frame().SetParam(0x5E0065, 7);
    // Changed after Initialize, which was given the address of fIn, so the effect is expected to
    // see the new time without being initialised again.
    fIn.current_time = 1500; // half a second
    // Morphing depends on this global switch, so it is on only for the one call. The phase is then
    // the seed plus rate times seconds: 7 + 2 * (1500 / 3000) = 8.
    gLensFlareTestParms[0] = 1;
    fEffect->SetTextureKeyFrameValues();
    gLensFlareTestParms[0] = 0;
    EXPECT_FLOAT_EQ(8.0f, Frame().GetParam(0x5E002D));
}

TEST_F(RayBase, TheShimmerSourceChoosesTheVarianceKindAndTheNoiseTable) {
    const struct {
        UInt8 source;
        UInt32 kind; // 9: left as it was
        // Only sources 2 and 3 build a table. Source 4 chooses the same kind as 2 but has no
        // table, and its amount is set to 0.
        bool table;
        bool amountCleared;
    } cases[] = {{0, 0, false, false}, {1, 1, false, false}, {2, 3, true, false},
                 {3, 9, true, false},  {4, 3, false, true},  {5, 9, false, false}};
    Slider(0x5E00A6, 100);
    Slider(0x5E0066, 60);
    Frame().SetOption(0x5E00A5, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "source " << int(c.source));
        // A new effect for each row, so a table built for one source cannot be found again under
        // the next. It has its own key frame, which is why the texture is set once more below.
        RayEffect fresh;
        fresh.Initialize(PF_Cmd_RENDER, &fIn, &fOut, fParams.data(), nullptr, nullptr);
        fresh.PrepareParams();
        fresh.SetHost(fHost.get());
        fresh.GetKeyFrame().SetOption(0x5E00A5, 3);
        // 9 is a marker outside the kinds expected here, so finding it afterwards shows that the
        // source wrote no kind, as with 3 and 5.
        fresh.GetKeyFrame().SetOption(0x5E0041, 9);
        fresh.SetShimmerSource(c.source);
        fresh.SetTextureKeyFrameValues();
        EXPECT_EQ(c.kind, fresh.GetKeyFrame().GetOption(0x5E0041));
        // The full amount is 100 % of the shimmer slider's 60.
        EXPECT_EQ(c.amountCleared ? 0.0f : 60.0f, fresh.GetKeyFrame().GetParam(0x5E0044));
        // Has to stop the test on a mismatch, because the table is read through the pointer just
        // below.
        ASSERT_EQ(c.table, fresh.GetNoiseVarianceTable() != nullptr);
        EXPECT_EQ(c.table ? 2880u : 0u, fresh.GetNoiseVarianceCount());
        if (c.table) {
            // A normalised line mirrored about its centre.
            const float* t = fresh.GetNoiseVarianceTable();
            float low = 1, high = 0;
            for (int i = 0; i < 2880; ++i) {
                EXPECT_GE(t[i], 0.0f);
                EXPECT_LE(t[i], 1.0f);
                low = std::min(low, t[i]);
                high = std::max(high, t[i]);
            }
            // Half the 2880 entries are enough, each being compared with its partner: 0 with 2879,
            // up to 1439 with 1440.
            for (int i = 0; i < 1440; ++i)
                ASSERT_EQ(t[i], t[2879 - i]) << i;
            // A flat line would pass both the range and the mirror checks, so the table must also
            // vary.
            EXPECT_LT(low, high);
        }
        // Takes the shared host away before fresh is destroyed at the end of the pass.
        fresh.SetHost(nullptr);
    }
}

// ---- Frame growth ----

TEST_F(RayBase, ExpandSourceGrowsTheFrameOnHostsThatExpand) {
    EXPECT_FALSE(fEffect->HasFrameSetup()); // 0 %
    Slider(0x5E003A, 10);
    EXPECT_FALSE(fEffect->HasFrameSetup()); // a host that cannot expand
    xIsRunningAE5 = true;
    ASSERT_TRUE(fEffect->HasFrameSetup());
    // Starts at the layer's own size with both origins 0, so what changes is the growth alone.
    FrameSetupData data = {720, 486, 0, 0, nullptr};
    EXPECT_EQ(0, fEffect->FrameSetup(data));
    // 10 % is added on each side: 72 pixels left and right give 144. Vertically 48.6 is cut to 48
    // before it is doubled, so the height grows by 96 and not 97.
    EXPECT_EQ(720 + 144, data.width);
    EXPECT_EQ(486 + 96, data.height);
    EXPECT_EQ(48, data.originV);
    EXPECT_EQ(72, data.originH);
    EXPECT_EQ(0, fEffect->FrameSetdown(nullptr));
}

TEST_F(RayBase, AGrownFrameBeyondTheEnginesSizesIsRefused) {
    Slider(0x5E003A, 1000);
    xIsRunningAE5 = true;
    fIn.width = 8000;
    // Initialised again so that the effect works from the new width. 1000 % of 8000 is 80000
    // pixels on each side, which would make the frame 168000 wide.
    fEffect->Initialize(PF_Cmd_FRAME_SETUP, &fIn, &fOut, fParams.data(), nullptr, nullptr);
    FrameSetupData data = {8000, 486, 0, 0, nullptr};
    EXPECT_NE(0, fEffect->FrameSetup(data));
    // A refusal must leave the caller's sizes and origin as they were. The reason goes into the
    // return message, and the flag asks the host to display it.
    EXPECT_EQ(8000, data.width);
    EXPECT_EQ(0, data.originH);
    EXPECT_NE(nullptr, std::strstr(fOut.return_msg, "Expand Source"));
    EXPECT_TRUE(fOut.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
}

// ---- Answers ----

TEST_F(RayBase, TheTrackersApplyPopupNamesThePointItDrives) {
    // The first three items follow the order of the dynamic popup: none, pixel chooser, light
    // source. Item 4 drives a further point, and 5 is past the end and gives 0 like "None".
    const struct {
        int item; // from 1
        UInt32 point;
    } cases[] = {{1, 0}, {2, 0x610005}, {3, 0x5E0001}, {4, 0x5E007E}, {5, 0}};
    for (const auto& c : cases) {
        Def(0x40082F).u.pd.value = c.item;
        EXPECT_EQ(c.point, fEffect->GetMTApplyParam(0)) << c.item;
    }
    // Item 3 would name the light source if a second tracker existed, so a result of 0 shows that
    // the tracker count is checked before the popup is used.
    Def(0x400830).u.pd.value = 3;
    EXPECT_EQ(0u, fEffect->GetMTApplyParam(1)); // only one tracker
}

TEST_F(RayBase, TheFamilyAnswers) {
    std::string items;
    // The return value is the number of items in the string, the family adding "Light Source" to
    // the chooser's two.
    EXPECT_EQ(3, fEffect->BuildDynamicPopupString(items));
    EXPECT_EQ("None|Pixel Chooser|Light Source", items);
    EXPECT_STREQ("ZKT Light Rays", fEffect->GetPresetMatchName());
    EXPECT_FALSE(fEffect->SuperviseAllControls());
    EXPECT_EQ(1, fEffect->IsMPFilter());
    EXPECT_TRUE(fEffect->SharesLightRaysPresets());
    EXPECT_TRUE(fEffect->HasMotionTracker());
    EXPECT_TRUE(fEffect->UsesNewPCScheme());
    EXPECT_FALSE(fEffect->NeedsTransparentDestImage());
    EXPECT_FALSE(fEffect->UseGeometryPopup());
    EXPECT_EQ(1.0f, fEffect->ScaleMaxInfluenceControl());
    EXPECT_EQ(3, fEffect->ControlIndexingMethod());
    EXPECT_EQ(fEffect->GetControlNumber(0x5E0001), fEffect->GetPCSpecialControlNumber());
    // 0x5E0001 is the first row, so its control comes directly after the input layer.
    EXPECT_EQ(1, fEffect->GetPCSpecialControlNumber());
    EXPECT_TRUE(BaseLightRaysFilter::CanBeTransitionInAVX());
}

// ---- Supervision through a suite of the test's own ----

struct SuiteLog {
    std::vector<std::pair<int32_t, std::string>> updates; // host index, name
    std::vector<int32_t> changedQueries;
    int states = 0;
    // What the state call returns to the effect; a value other than 0 lets a test follow that code
    // to the final answer.
    PF_Err stateAnswer = 0;
    bool offerSuite = true;
};
// The suite's entries are plain functions without a context argument, so their log has to be
// global. Each supervision test starts with a new one from SetUp.
SuiteLog gSuite;

PF_Err LogUpdate(PF_ProgPtr, int32_t index, const PF_ParamDef* def) {
    // The name is copied into a string at once, so the log stays right even if the caller reuses
    // its record for the next update.
    gSuite.updates.emplace_back(index, def->name);
    return 0;
}
PF_Err LogState(PF_ProgPtr, PF_State*) {
    ++gSuite.states;
    return gSuite.stateAnswer;
}
// Reports a change for whatever index is asked, so the effect never takes a path meant for
// unchanged parameters.
PF_Err LogChanged(PF_ProgPtr, const PF_State*, int32_t index, PF_Boolean* changed) {
    gSuite.changedQueries.push_back(index);
    *changed = 1;
    return 0;
}
const PF_ParamUtilsSuite1 kLogSuite = {LogUpdate, LogState, LogChanged};
PF_Err AcquireLogSuite(const char* name, int32_t version, const void** suite) {
    // Answers only to the exact name and version 1. Anything else, or a withdrawn offer, yields a
    // null suite together with an error code, so a caller can rely on either sign.
    const bool ok = gSuite.offerSuite && std::strcmp(name, kPFParamUtilsSuite) == 0 && version == 1;
    *suite = ok ? &kLogSuite : nullptr;
    return ok ? 0 : -1;
}
PF_Err ReleaseLogSuite(const char*, int32_t) {
    return 0;
}
const PF_BasicSuite kLogBasic = {AcquireLogSuite, ReleaseLogSuite};

class RaySupervisionUnit : public RayBase {
protected:
    void SetUp() override {
        RayBase::SetUp();
        // The log is emptied after the base setup, so only calls made from here on are counted.
        gSuite = SuiteLog();
        fIn.pica_basicP = &kLogBasic;
        // Any non-null value will do, since the suite functions above ignore it; the effect only
        // has to find that a reference exists.
        fIn.effect_ref = reinterpret_cast<PF_ProgPtr>(&fIn);
        // The base fixture initialised the effect for frame setup. This second call switches it to
        // the command under test, with the suite now reachable through fIn.
        fEffect->Initialize(PF_Cmd_USER_CHANGED_PARAM, &fIn, &fOut, fParams.data(), nullptr,
                            nullptr);
    }
    // The names the updates gave a host index, in order.
    std::vector<std::string> Updates(SInt32 id) {
        // The log stores host indices, so the ID has to be translated the same way before the two
        // are compared.
        const SInt32 index = fEffect->HostControlIndex(UInt32(fEffect->GetControlNumber(id)));
        std::vector<std::string> names;
        for (const auto& u : gSuite.updates)
            if (u.first == index)
                names.push_back(u.second);
        return names;
    }
};

TEST_F(RaySupervisionUnit, TheStateRefreshsCodeIsTheAnswer) {
    gSuite.stateAnswer = 7;
    EXPECT_EQ(7, fEffect->HandleUserChangedSupervisorParameter());
    ASSERT_FALSE(gSuite.changedQueries.empty());
    // The last query must be the one covering all parameters; queries for single ones may come
    // before it.
    EXPECT_EQ(PF_ParamIndex_CHECK_ALL, gSuite.changedQueries.back());
    EXPECT_GE(gSuite.states, 1);
}

TEST_F(RaySupervisionUnit, WithoutSuiteOrEffectReferenceNothingChanges) {
    gSuite.offerSuite = false;
    EXPECT_EQ(0, fEffect->HandleUserChangedSupervisorParameter());
    EXPECT_TRUE(gSuite.updates.empty());
    gSuite.offerSuite = true;
    fIn.effect_ref = nullptr;
    // Were the state refresh reached without an effect reference, this 7 would come back as the
    // answer. 0 together with an empty state count shows the handler stops earlier.
    gSuite.stateAnswer = 7;
    EXPECT_EQ(0, fEffect->HandleUserChangedSupervisorParameter());
    EXPECT_TRUE(gSuite.updates.empty());
    EXPECT_EQ(0, gSuite.states);
}

TEST_F(RaySupervisionUnit, AnEffectWithoutLightFromKeepsItsEdgeControlAndSkipsWhatItLacks) {
    fEffect->HandleUserChangedSupervisorParameter();
    // "Thickness/Intensity" is the effect's own: no "Light From" to follow.
    EXPECT_TRUE(Updates(0x5E0034).empty());
    // The default look greys out the custom look's controls.
    EXPECT_EQ(std::vector<std::string>{"Unused"}, Updates(0x5E000F));
    EXPECT_EQ(std::vector<std::string>{"Unused"}, Updates(0x5E0012));
    // Texture "Off": the strings and shimmer controls too.
    EXPECT_EQ(std::vector<std::string>{"Unused"}, Updates(0x5E00A6));
    EXPECT_EQ(std::vector<std::string>{"Unused"}, Updates(0x5E0066));
}

} // namespace
