// The gradient parameter block through a small effect: its declarations,
// the gradient built from the controls' values, and greying the controls
// out and back.
#include "controls/ParametricGradientFilter.h"

#include "PixelGrids.h"
#include "controls/AEParamInfo.h"
#include "controls/AEStandardControls.h"
#include "params/ParamDescriptionOwner.h"
#include "render/lightrays/ParametricGradient.h"
#include "shell/FilterShell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace zkt;
using pixtest::Argb;
using pixtest::Channels;

namespace {

using PGF = ParametricGradientFilter;

// A dictionary of its own, so no other test's IDs meet these.
constexpr int32_t kEffectID = 0x47524144;

// One class is both the shell and the gradient block, as a real effect would be. The using lines
// make the block's methods public so that the tests can call them directly. fRows has to be filled
// before PrepareParams, because the parameter count and the controls are both taken from it.
class GradientEffect : public FilterShell, public ParametricGradientFilter {
public:
    // FilterShell is the first base, so it is already constructed when the block receives its
    // pointer.
    GradientEffect() : ParametricGradientFilter(this) {}
    const char* GetFilterName() const override { return "ZKT Gradient Test"; }
    // The extra one is the input layer, which has no row in the table: 27 advanced rows make 28
    // parameters, 22 plain rows make 23.
    SInt16 GetNumberOfParams() const override { return SInt16(fRows.size() + 1); }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 1; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {
        SetControl(0, new AEInputLayerControl);
        // The rows start at control 1, behind the input layer at 0, so row k of the table is
        // control k + 1.
        InitParamObjectArray(fRows.data(), 1, SInt32(fRows.size()));
    }

    using ParametricGradientFilter::CreateParametricGradient;
    using ParametricGradientFilter::DisableAllGradientControls;
    using ParametricGradientFilter::EnabledUsedGradientControls;
    using ParametricGradientFilter::InitGradientParams;
    using ParametricGradientFilter::RenderGradientColorMap;
    using ParametricGradientFilter::RenderGradientPreview;

    // Stays empty in the declaration tests, which only fill a ParamDescription and never build
    // controls.
    std::vector<AEParamInfo> fRows;
};

// The rows of a colourise effect's table.
std::vector<AEParamInfo> GradientRows(bool advanced) {
    // For popups the number after the name matches the count of items. The host's popup values
    // count from 1, so value 2 of "Input" is Red and value 2 of "Loop" is Forward Loop.
    std::vector<AEParamInfo> rows = {
        AEParamInfo(0x630002, "Color Space", 3, "RGB|HSL|HSV", 0),
        AEParamInfo(0x630008, "Input", 9,
                    "Luma|Red|Green|Blue|Luma Inverse|Red Inverse|Green Inverse|Blue "
                    "Inverse|Pixel Chooser",
                    0),
    };
    const char* colours[] = {"Color 1", "Color 2", "Color 3", "Color 4", "Color 5", "Color 6"};
    // The empty first entry keeps the index equal to the colour's slot; slot 0 gets no switch row.
    const char* switches[] = {"", "Color 2 On", "Color 3 On", "Color 4 On", "Color 5 On"};
    // The first and last colour get no switch, since the gradient always uses them. Each middle
    // colour has its switch in the row just before it, which gives 6 colour rows and 4 switch
    // rows.
    for (int k = 0; k < 6; ++k) {
        if (k > 0 && k < 5)
            rows.emplace_back(PGF::ColorOnID(k), switches[k], 0, "", 0);
        rows.emplace_back(PGF::ColorID(k), colours[k], 0, "", 0);
    }
    rows.emplace_back(0x630005, "Black Point", 1, "", 0);
    rows.emplace_back(0x630006, "White Point", 1, "", 0);
    rows.emplace_back(0x630007, "Squeeze", 1, "", 0);
    rows.emplace_back(0x630014, "Crossfade End Colors", 1, "", 0);
    rows.emplace_back(0x63000A, "Gradient HSL", 0, "", 0);
    rows.emplace_back(0x63000B, "Hue", 0, "", 0);
    rows.emplace_back(0x63000C, "Saturation", 1, "", 0);
    rows.emplace_back(0x63000D, "Lightness", 1, "", 0);
    rows.emplace_back(0x63000E, "", 0, "", 0);
    rows.emplace_back(0x630016, "Loop", 3, "Off|Forward Loop|Back & Forth Loop", 0);
    // Leaving these rows out gives an effect without a Loop Count control, the case in which the
    // Loop popup must be ignored.
    if (advanced) {
        rows.emplace_back(0x630011, "Advanced Controls", 0, "", 0);
        rows.emplace_back(0x630009, "Color Ease", 1, "", 0);
        rows.emplace_back(0x63000F, "Loop Count", 1, "", 0);
        rows.emplace_back(0x630010, "Gradient Offset", 1, "", 0);
        rows.emplace_back(0x630012, "", 0, "", 0);
    }
    return rows;
}

// The callbacks get nothing that leads back to the test, so they record into globals. A test has
// to clear them before the calls it wants to count.
std::vector<std::pair<int32_t, std::string>> gUpdates; // host index, name
std::vector<PF_ParamDef> gAdded;

PF_Err UpdateParamUI(PF_ProgPtr, int32_t index, const PF_ParamDef* def) {
    // The sign tells the state and the rest is the name sent along: "-Unused" is a control greyed
    // out and renamed, "+Color 2" one that is enabled under its own name.
    gUpdates.emplace_back(index, (def->ui_flags & PF_PUI_DISABLED) ? "-" : "+");
    gUpdates.back().second += def->name;
    return 0;
}
// Only the update call is filled in; the block must get along without the other two entries, which
// are null.
const PF_ParamUtilsSuite1 kUtils = {UpdateParamUI, nullptr, nullptr};
PF_Err AddParam(PF_ProgPtr, int32_t, PF_ParamDef* def) {
    gAdded.push_back(*def);
    return 0;
}

class GradientBlock : public ::testing::Test {
protected:
    void SetUp() override {
        // The host flags are globals that an earlier test may have left set, so each test starts
        // with none of them.
        xIsRunningVKF = xIsRunningAVX = xIsRunningFCP = xIsRunningPRM = false;
        // Must come before any descriptor is declared, so that the IDs land in this effect's
        // dictionary. TearDown pops it again, which keeps the pushes and pops paired.
        PushFilterIDforParameters(kEffectID);
    }
    void TearDown() override { PopFilterIDforParameters(); }

    // Declares the block, builds the controls and gives the host's
    // parameter array each control's default, as the host would.
    void Build(bool advanced) {
        // Block 0 with 6 colours in a set of 8 slots; the null pointers ask for the built-in
        // colours and switches. The descriptors have to exist before PrepareParams builds controls
        // from the rows that name them.
        fEffect.InitGradientParams(ParamDescriptionOwner().GetParamInfo(), 0, 6, 8, nullptr,
                                   nullptr);
        // The block does not declare the Input popup, so the effect adds it itself, with the same
        // parameter type, 18, as the Loop popup.
        ParamDescriptionOwner().GetParamInfo()[0x630008] = ParamDescriptor(0u, 18, true);
        fEffect.fRows = GradientRows(advanced);
        fIn.version = PF_SpecVersion{13, 0};
        fIn.inter.add_param = AddParam;
        // Index 0 is the input layer, hence one entry more than there are rows.
        fDefs.assign(fEffect.fRows.size() + 1, PF_ParamDef());
        for (PF_ParamDef& d : fDefs)
            std::memset(&d, 0, sizeof d);
        // These pointers go into fDefs, so the vector must not grow from here on. The defaults
        // below are assigned into its existing elements.
        for (PF_ParamDef& d : fDefs)
            fParams.push_back(&d);
        fParams.push_back(nullptr);
        fEffect.WeakInit(PF_Cmd_USER_CHANGED_PARAM, &fIn, &fOut, fParams.data(), nullptr, nullptr);
        ASSERT_EQ(0, fEffect.PrepareParams());
        for (SInt32 i = 1; i <= SInt32(fEffect.fRows.size()); ++i) {
            // Control numbers and host indices are separate numberings, and a negative result
            // means that the control has no host parameter.
            const SInt32 host = fEffect.ResolveParamIndex(i);
            AEControl* control = fEffect.GetControl(i);
            ASSERT_NE(nullptr, control) << i;
            // Emptied for each control, so that the first entry below belongs to this control and
            // not to the one before.
            gAdded.clear();
            control->Param_Setup();
            // Only a control that adds exactly one parameter has a value to fill in; for the rest
            // the zeroed entry stays.
            if (host < 0 || gAdded.size() != 1)
                continue;
            // The setup gives only the default. The host would copy it to the current value, which
            // the gradient is built from, so the switch does this for each kind of parameter in
            // its own union member.
            PF_ParamDef& d = fDefs[size_t(host)] = gAdded[0];
            switch (d.param_type) {
            case PF_Param_COLOR:
                d.u.cd.value = d.u.cd.dephault;
                break;
            case PF_Param_FIX_SLIDER:
                d.u.fd.value = d.u.fd.dephault;
                break;
            case PF_Param_ANGLE:
                d.u.ad.value = d.u.ad.dephault;
                break;
            case PF_Param_CHECKBOX:
                d.u.bd.value = d.u.bd.dephault;
                break;
            case PF_Param_POPUP:
                d.u.pd.value = d.u.pd.dephault;
                break;
            default:
                break;
            }
        }
    }
    // Goes from the parameter ID to the control number, then to the host index. The ID needs a row
    // that has a host parameter, because a negative index would become a huge size_t.
    PF_ParamDef& Def(SInt32 id) {
        return fDefs[size_t(fEffect.ResolveParamIndex(fEffect.GetControlNumber(id)))];
    }
    std::vector<Argb> Colours(ParametricGradient& g) {
        // Two entries a colour pair put one entry on every colour.
        const UInt32 n = g.ColorCount();
        // With n = 3 the table has 7 entries and the colours stand at 0, 3 and 6. This holds only
        // while the axis runs over the gradient exactly once, without looping or shifted end
        // points.
        g.MakeColorTable(3 * (n - 1) + 1);
        std::vector<Argb> out;
        for (UInt32 i = 0; i < n; ++i)
            out.push_back(Channels(g.ColorTable()[3 * i]));
        return out;
    }

    PF_InData fIn = {};
    PF_OutData fOut = {};
    std::vector<PF_ParamDef> fDefs;
    // Points into fDefs and ends with a null pointer.
    std::vector<PF_ParamDef*> fParams;
    GradientEffect fEffect;
};

// Sends the expected colour through the same EnginePixel conversion as the engine's own pixels, so
// that the two can be compared exactly.
Argb Colour8(int a, int r, int g, int b) {
    return Channels(EnginePixel(Pix32(UInt8(a), UInt8(r), UInt8(g), UInt8(b))));
}

TEST(GradientBlockDeclarations, TheBlockKeepsDescriptorsThatAreThere) {
    GradientEffect effect;
    ParamDescription d;
    d[0x630005] = ParamDescriptor(-1.0f, 1.0f, 0.5f, 0, 0); // the effect's own black point
    effect.InitGradientParams(d, 0, 6, 8, nullptr, nullptr);
    // Taken after the first declaration, to show below that a second one adds no entry.
    const size_t declared = d.GetMap().size();
    EXPECT_FLOAT_EQ(0.5f, d[0x630005].GetDefaultValue().GetFloat());
    EXPECT_FLOAT_EQ(1.0f, d[0x630005].GetMaxValue());

    // Unlike the black point, this one was not there before, so it carries the block's own range
    // and default.
    const ParamDescriptor& white = d[0x630006];
    EXPECT_EQ(0, white.GetParameterType());
    EXPECT_FLOAT_EQ(-10000, white.GetMinValue());
    EXPECT_FLOAT_EQ(10000, white.GetMaxValue());
    EXPECT_FLOAT_EQ(100, white.GetDefaultValue().GetFloat());
    EXPECT_FLOAT_EQ(1, d[0x63000F].GetDefaultValue().GetFloat());
    EXPECT_FLOAT_EQ(-10, d[0x63000F].GetMinSliderValue());
    EXPECT_FLOAT_EQ(-200, d[0x630009].GetMinValue());
    EXPECT_EQ(1, d[0x63000B].GetParameterType());
    EXPECT_FLOAT_EQ(35999, d[0x63000B].GetMaxValue());
    EXPECT_EQ(18, d[0x630016].GetParameterType());
    EXPECT_EQ(29, d[0x6303E8].GetParameterType());
    EXPECT_EQ(0, d[0x6303E8].GetAnimatable());
    EXPECT_EQ(1, d[0x630014].GetAnimatable());
    // The built-in colours and switches.
    EXPECT_EQ(Channels(Pix32(255, 127, 127, 160)),
              Channels(d[0x632003].GetDefaultValue().GetPix32()));
    // Slots 0, 2 and 5 are on by default. All six slots have a switch descriptor, though the
    // effect's table shows only the four in the middle.
    const UInt32 on[6] = {1, 0, 1, 0, 0, 1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(on[k], d[PGF::ColorOnID(k)].GetDefaultValue().GetUInt32()) << k;
    EXPECT_FALSE(d.exists(0x630008)); // the effect's own input popup

    // Declared again, with other defaults: nothing changes.
    const Pix32 other[6] = {};
    // Four switches for six colours: the given values are for the middle colours only.
    const bool allOn[4] = {true, true, true, true};
    effect.InitGradientParams(d, 0, 6, 8, other, allOn);
    EXPECT_EQ(declared, d.GetMap().size());
    EXPECT_EQ(Channels(Pix32(255, 127, 127, 160)),
              Channels(d[0x632003].GetDefaultValue().GetPix32()));
    EXPECT_EQ(0u, d[0x631004].GetDefaultValue().GetUInt32());
}

TEST(GradientBlockDeclarations, GivenDefaultsFillTheirSlots) {
    GradientEffect effect;
    ParamDescription d;
    const Pix32 colours[4] = {Pix32(255, 1, 2, 3), Pix32(255, 4, 5, 6), Pix32(255, 7, 8, 9),
                              Pix32(255, 10, 11, 12)};
    const bool on[2] = {true, false};
    // Block 1 with 8 slots a block starts at slot 1 * 8 = 8. The two switch values go to the
    // middle colours, so on[0] belongs to slot 9 and on[1] to slot 10.
    effect.InitGradientParams(d, 1, 4, 8, colours, on); // slots 8..11
    EXPECT_EQ(Channels(colours[3]), Channels(d[PGF::ColorID(11)].GetDefaultValue().GetPix32()));
    EXPECT_FALSE(d.exists(PGF::ColorID(12)));
    EXPECT_EQ(1u, d[PGF::ColorOnID(9)].GetDefaultValue().GetUInt32());
    EXPECT_EQ(0u, d[PGF::ColorOnID(10)].GetDefaultValue().GetUInt32());
    EXPECT_EQ(1u, d[PGF::ColorOnID(13)].GetDefaultValue().GetUInt32()); // the sixth slot
    EXPECT_TRUE(d.exists(0x631002));                                    // the block's own popup
    // Block 1 declares this ID unchanged, while its colour space popup moves from 0x630002 to
    // 0x631002.
    EXPECT_TRUE(d.exists(0x6303E8));
}

// Colours 2, 4 and 5 are off by default, so clearing the switch of colour 3 is enough to leave the
// two end colours.
TEST_F(GradientBlock, AnUntouchedEffectUsesColoursOneThreeAndSix) {
    Build(true);
    // The caller owns the gradient it is given, and the arguments must name the same block, colour
    // count and slots as the declaration in Build.
    std::unique_ptr<ParametricGradient> g(fEffect.CreateParametricGradient(0, 6, 8));
    ASSERT_EQ(3u, g->ColorCount());
    EXPECT_EQ((std::vector<Argb>{Colour8(255, 16, 16, 16), Colour8(255, 127, 127, 160),
                                 Colour8(255, 235, 235, 235)}),
              Colours(*g));
    // All middle switches off: the first and the last colour only.
    Def(0x632004).u.bd.value = 0;
    g.reset(fEffect.CreateParametricGradient(0, 6, 8));
    EXPECT_EQ((std::vector<Argb>{Colour8(255, 16, 16, 16), Colour8(255, 235, 235, 235)}),
              Colours(*g));
}

TEST_F(GradientBlock, ValuesReachTheGradient) {
    Build(true);
    // Slider values are 16.16 fixed point, so 100 << 16 is 100.0.
    Def(0x630005).u.fd.value = 100 << 16; // black point 100 %
    Def(0x630006).u.fd.value = 0;         // white point 0 %: reversed
    Def(0x632004).u.bd.value = 0;
    std::unique_ptr<ParametricGradient> g(fEffect.CreateParametricGradient(0, 6, 8));
    const auto c = Colours(*g);
    EXPECT_TRUE(g->IsReversed());
    // With the two points swapped the table begins with colour 6 and ends with colour 1.
    EXPECT_EQ(Colour8(255, 235, 235, 235), c.front());
    EXPECT_EQ(Colour8(255, 16, 16, 16), c.back());

    // Forward looping adds the first colour again.
    Def(0x630016).u.pd.value = 2;
    g.reset(fEffect.CreateParametricGradient(0, 6, 8));
    g->MakeColorTable(4);
    // Two colours are in use here, so the third is the repeated first one.
    EXPECT_EQ(3u, g->ColorCount());
}

// Colour 3 is still on here, so three colours mean that nothing was added; a looped gradient would
// have four.
TEST_F(GradientBlock, WithoutALoopCountControlTheGradientNeverLoops) {
    Build(false);
    Def(0x630016).u.pd.value = 2; // Forward Loop, ignored
    std::unique_ptr<ParametricGradient> g(fEffect.CreateParametricGradient(0, 6, 8));
    g->MakeColorTable(4);
    EXPECT_EQ(3u, g->ColorCount());
    // Black point 0 and white point 100 make the axis 0 .. 1: the table
    // runs from the first colour to the last exactly once.
    EXPECT_EQ(Colour8(255, 16, 16, 16), Channels(g->ColorTable()[0]));
    EXPECT_EQ(Colour8(255, 235, 235, 235), Channels(g->ColorTable()[3]));
}

TEST_F(GradientBlock, TheInputPopupPicksTheChannelOfTheColourMap) {
    Build(true);
    Def(0x632004).u.bd.value = 0;
    Def(0x630008).u.pd.value = 2; // Red
    PixWorld src(2, 1), dst(2, 1), strip(3, 1);
    // The red values are 0 and 255 while green and blue are the opposite, so reading another
    // channel would not give these two end colours. The differing alphas, 40 and 50, show that the
    // map keeps the source's alpha and replaces only the colour.
    pixtest::Put(src, 0, 0, EnginePixel(Pix32(40, 0, 255, 255)));
    pixtest::Put(src, 0, 1, EnginePixel(Pix32(50, 255, 0, 0)));
    fEffect.RenderGradientColorMap(src, dst, 0, 6, 8, nullptr);
    EXPECT_EQ(Colour8(40, 16, 16, 16), pixtest::At(dst, 0, 0));
    EXPECT_EQ(Colour8(50, 235, 235, 235), pixtest::At(dst, 0, 1));
    // The preview needs no source: it runs the gradient from the first column to the last, fully
    // opaque.
    fEffect.RenderGradientPreview(strip, 0, 6, 8);
    EXPECT_EQ(Colour8(255, 16, 16, 16), pixtest::At(strip, 0, 0));
    EXPECT_EQ(Colour8(255, 235, 235, 235), pixtest::At(strip, 0, 2));
}

TEST_F(GradientBlock, ControlsAreGreyedOutAndBroughtBack) {
    Build(true);
    // The update callback reports host indices, so the IDs are translated once for all the lookups
    // below.
    std::map<int32_t, SInt32> hostOf;
    for (SInt32 id : {0x630002, 0x630003, 0x631003, 0x635003, 0x631004, 0x634004, 0x630005,
                      0x630014, 0x63000D, 0x630016, 0x630008, 0x63000A})
        hostOf[id] = fEffect.ResolveParamIndex(fEffect.GetControlNumber(id));
    gUpdates.clear();
    fEffect.DisableAllGradientControls(&kUtils, fDefs.data(), 6);
    // Six colours, the four middle switches and eleven settings; the
    // effect's own rows stay.
    EXPECT_EQ(size_t(1 + 6 + 4 + 11), gUpdates.size());
    std::map<SInt32, std::string> seen(gUpdates.begin(), gUpdates.end());
    for (SInt32 id :
         {0x630002, 0x630003, 0x635003, 0x631004, 0x634004, 0x630005, 0x630014, 0x63000D, 0x630016})
        EXPECT_EQ("-Unused", seen[hostOf[id]]) << std::hex << id;
    // Uses count, since the index operator would insert the missing key.
    EXPECT_EQ(0u, seen.count(hostOf[0x630008]));
    EXPECT_EQ(0u, seen.count(hostOf[0x63000A]));

    gUpdates.clear();
    // Disabling replaced the names as well, so enabling has to send each control's name again
    // along with its state.
    fEffect.EnabledUsedGradientControls(&kUtils, fDefs.data(), 0);
    EXPECT_EQ(size_t(1 + 4 + 6 + 11), gUpdates.size());
    EXPECT_EQ(hostOf[0x630002], gUpdates[0].first);
    EXPECT_EQ("+Color Space", gUpdates[0].second);
    seen = std::map<SInt32, std::string>(gUpdates.begin(), gUpdates.end());
    // The middle colours come back whatever their switches say.
    EXPECT_EQ("+Color 2", seen[hostOf[0x631003]]);
    EXPECT_EQ("+Color 6", seen[hostOf[0x635003]]);
    EXPECT_EQ("+Color 5 On", seen[hostOf[0x634004]]);
    EXPECT_EQ("+Loop Mode", seen[hostOf[0x630016]]); // the engine's name, not the table's
}

} // namespace
