// The standalone filter base on an object made by hand: its identity
// answers from the plug-in's constants, the table's control IDs and the
// three shell descriptors that never replace existing ones.
#include "SFilterShell.h"

#include "params/KeyFrame.h"
#include "shell/AEHost.h"
#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

// Exercises SFilterShell through a small subclass with five parameter rows and an empty render.
// The fixture pushes kFilterID before a test body builds an effect, and GetParamInfo then hands
// out the dictionary that effects under this ID share. Descriptors therefore outlive a single
// effect, which is why the fixture erases them around a test. Rounding is the one case that also
// needs a host, since the value is read through the effect's key frame.
ZKT_BEGIN_NAMESPACE
const StandalonePluginConstants gStandalonePlugin = {"ZKT Shell Test", 0x200, 5264};
ZKT_END_NAMESPACE

using namespace zkt;

namespace {

constexpr SInt32 kFilterID = 7361;

// MapControlID is checked against the first column, by row position, so reordering rows or adding
// one changes the expected IDs and kRows.
AEParamInfo gRows[] = {
    AEParamInfo(0, "", 0, "", 0),
    AEParamInfo(1, "ZKT Shell Test", 0, "", 0),
    AEParamInfo(0x700001, "Mode", 2, "A|B", 0),
    AEParamInfo(0x700002, "Amount", 1, "", 0),
    AEParamInfo(520, "Mix with Original", 1, "", 0),
};
constexpr SInt32 kRows = SInt32(sizeof gRows / sizeof gRows[0]);

class ShellTestEffect : public SFilterShell {
public:
    ShellTestEffect() : SFilterShell(gRows, kRows) {}
    void RenderCore(const PixWorld&, PixWorld&) override {}
};

// Each test binds its objects to a dictionary of its own.
class SFilterShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Erasing before the push gives the test an empty start even if an entry under this ID was
        // left behind.
        gParamDescriptions().erase(kFilterID);
        PushFilterIDforParameters(kFilterID);
    }
    void TearDown() override {
        PopFilterIDforParameters();
        // The test body's locals are already destroyed here, so no effect or dictionary reference
        // from the test is still in use when the entry goes.
        gParamDescriptions().erase(kFilterID);
    }
};

TEST_F(SFilterShellTest, AnswersFromThePluginConstants) {
    ShellTestEffect effect;
    EXPECT_STREQ("ZKT Shell Test", effect.GetFilterName());
    EXPECT_EQ(kRows, effect.GetNumberOfParams());
    EXPECT_EQ(0x180E01u, effect.GetMyVersion());
    EXPECT_EQ(0x200, effect.GetMyOutFlags());
    EXPECT_EQ(1, effect.IsMPFilter());
    EXPECT_FALSE(effect.SuperviseAllControls());
    EXPECT_FALSE(effect.NeedsTransparentDestImage());
    EXPECT_TRUE(effect.UsesNewPCScheme());
    EXPECT_EQ(-1, effect.GetSourceLayerParam());
    EXPECT_EQ(3, effect.ControlIndexingMethod());
    EXPECT_FALSE(effect.UsesPixelChooserApplyOption());
    EXPECT_FALSE(effect.NeedsDestSizedSource());
    EXPECT_EQ(&effect.mProgress, effect.GetProgressReporter());
    EXPECT_EQ(nullptr, effect.mChooserMap);

    char text[512];
    // The filler leaves no zero byte in the buffer, so the string comparison below passes only if
    // About writes its own terminator.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(0, effect.About(text));
    const char* expected = "ZKT Shell Test3.0\nCopyright (c) Vornak. All rights reserved.\n"
                           "Vornak: effects for compositors.";
    EXPECT_STREQ(expected, text);
}

TEST_F(SFilterShellTest, MapControlIDReadsTheTableWithinItsRows) {
    ShellTestEffect effect;
    // Row 0 really holds ID 0, and the same 0 answers for an index outside the table: -1, 200 and
    // kRows, which is 5 and one past the last row. A caller can't tell the two apart by the
    // result.
    const struct {
        SInt16 index;
        SInt32 id;
    } cases[] = {{0, 0}, {1, 1}, {2, 0x700001}, {4, 520}, {kRows, 0}, {-1, 0}, {200, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.id, effect.MapControlID(c.index)) << c.index;
}

TEST_F(SFilterShellTest, ShellDescriptorsAreAddedOnceAndNeverReplaceExistingOnes) {
    ShellTestEffect effect;
    ParamDescription& d = effect.GetParamInfo();
    // Placed before InitShellParameters runs, with type 7 and minimum -5 as marks. If the shell
    // replaced the entry, both checks on 565 below would fail.
    d[565] = ParamDescriptor(-5.0f, 5.0f, 1.0f, 7, 0);
    effect.InitShellParameters(d);

    ASSERT_TRUE(d.exists(4062));
    EXPECT_EQ(18, d[4062].GetParameterType());
    EXPECT_EQ(0u, d[4062].GetDefaultValue().GetUInt32());
    EXPECT_EQ(0, d[4062].GetAnimatable());
    EXPECT_EQ(2, d[4062].GetPrecision());
    EXPECT_EQ(4, d[4062].GetBroadcastMessage());

    EXPECT_EQ(7, d[565].GetParameterType());
    EXPECT_EQ(-5.0f, d[565].GetMinValue());

    ASSERT_TRUE(d.exists(566));
    EXPECT_EQ(3, d[566].GetParameterType());
    EXPECT_EQ(0.0f, d[566].GetMinValue());
    EXPECT_EQ(1.0f, d[566].GetMaxValue());
    EXPECT_EQ(0.0f, d[566].GetMinSliderValue());
    EXPECT_EQ(1.0f, d[566].GetMaxSliderValue());
    EXPECT_EQ(0.5f, d[566].GetDefaultValue().GetFloat());
    EXPECT_EQ(1, d[566].GetAnimatable());
    EXPECT_EQ(0u, d[566].GetMasterParamNo());

    // The next object (the next host call) adds nothing and changes nothing.
    const size_t entries = d.GetMap().size();
    // Built while the first effect is alive and under the same pushed ID, so both must reach the
    // same dictionary object, not equal copies.
    ShellTestEffect next;
    next.InitShellParameters(next.GetParamInfo());
    EXPECT_EQ(&d, &next.GetParamInfo());
    EXPECT_EQ(entries, d.GetMap().size());
    EXPECT_EQ(7, d[565].GetParameterType());
}

TEST_F(SFilterShellTest, GetRoundedParamRoundsHalfAwayFromZero) {
    // The key frame lives with the effect and reads the host: the effect
    // goes first.
    auto effect = std::make_unique<ShellTestEffect>();
    AEHost host(effect.get());
    effect->SetHost(&host);
    // The halves of both signs tell the rounding modes apart: half-to-even would give 2 and -2,
    // and floor(x + 0.5) would turn -2.5 into -2. The 2.49 pair rules out rounding any fraction
    // outwards.
    const struct {
        float value;
        SInt32 rounded;
    } cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-2.49f, -2}, {0.0f, 0}, {7.0f, 7}};
    for (const auto& c : cases) {
        effect->GetKeyFrame().SetParamValue(0x700002, ParameterValue(c.value));
        EXPECT_EQ(c.rounded, effect->GetRoundedParam(0x700002)) << c.value;
    }
    // Locals are destroyed in reverse order, which would end the host before the effect declared
    // ahead of it. The explicit reset turns that around.
    effect.reset();
}

} // namespace
