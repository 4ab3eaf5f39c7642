// The glitter's effect class as its plug-in compiles it: its table, its
// dictionary, its control IDs, its answers and where its render runs.
#include "GlitterFilter.h"
#include "OpenGLLightClassTest.h"

#include "controls/AEParamInfo.h"
#include "image/PixWorld.h"
#include "params/ParamDescriptionOwner.h"
#include "platform/HostKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <thread>

using namespace zkt;

namespace {

using GlitterEffect = openglclass::EffectClassTest<GlitterFilterNS::GlitterFilter, 109>;

TEST_F(GlitterEffect, TableDictionaryAndAnswers) {
    const AEParamInfo* rows = GlitterFilterNS::sParamArray();
    EXPECT_EQ(24, fEffect->GetNumberOfParams());
    const struct {
        SInt16 control;
        SInt32 id;
        const char* name;
        SInt32 flags;
    } cases[] = {{0, 0, "", 0x20},
                 {1, 1, "Glitter", 0x20},
                 {2, 0x73001E, "Glitter Frequency", 0x20},
                 {3, 0x730022, "Glitter Pattern Seed", 0x20},
                 {9, 0x730005, "Glitter Ray Shape", 0},
                 {17, 0x73001D, "Glitter Offset", 0x20},
                 {21, 0x730013, "Glitter BackGround Map Layer", 0x20},
                 {23, 0x73000A, "Mix With Original", 0x20}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.id, fEffect->MapControlID(c.control)) << c.control;
        EXPECT_EQ(c.id, rows[c.control].fParamID) << c.control;
        EXPECT_STREQ(c.name, rows[c.control].fName) << c.control;
        EXPECT_EQ(c.flags, rows[c.control].fFlags) << c.control;
    }
    EXPECT_STREQ("Straight|Taper", rows[9].fPopupText);
    for (SInt16 i : {24, 25, -1})
        EXPECT_EQ(0, fEffect->MapControlID(i)) << i;

    ParamDescription& d = fEffect->GetParamInfo();
    for (UInt32 id : {0x73000Du, 0x73000Fu, 0x730011u, 0x730022u})
        EXPECT_EQ(14, d[id].GetParameterType()) << std::hex << id;
    EXPECT_EQ(2, d[0x73001B].GetParameterType());
    EXPECT_EQ(3, d[0x73001C].GetParameterType());
    EXPECT_EQ(20, d[0x73001D].GetParameterType());
    EXPECT_EQ(0x73001Cu, d[0x73001D].GetMasterParamNo());
    EXPECT_EQ(0.5f, d[0x73001B].GetDefaultValue().GetFloat());
    EXPECT_EQ(8.0f, d[0x73000D].GetDefaultValue().GetFloat());
    EXPECT_EQ(10.0f, d[0x73001E].GetDefaultValue().GetFloat());
    EXPECT_EQ(-100.0f, d[0x73001F].GetMinValue());
    EXPECT_EQ(-35999.0f, d[0x730004].GetMinValue());
    EXPECT_EQ(45.0f, d[0x730004].GetDefaultValue().GetFloat());
    // Described with no control.
    EXPECT_EQ(90.0f, d[0x730007].GetDefaultValue().GetFloat());

    // Every construction assigns the entries again.
    d[0x73001E] = ParamDescriptor(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0);
    GlitterFilterNS::GlitterFilter again;
    EXPECT_EQ(10.0f, d[0x73001E].GetDefaultValue().GetFloat());

    openglclass::ExpectOpenGLLightAnswers(*fEffect, "ZKT Glitter", 154);
}

// A render that fails as when the background map cannot be made, or
// throws, and where it ran.
class FailingGlitter : public GlitterFilterNS::GlitterFilter {
public:
    explicit FailingGlitter(bool raise) : fRaise(raise) {}
    SInt32 RenderInternal(PixWorld&, PixWorld&) override {
        fThread = std::this_thread::get_id();
        if (fRaise)
            throw std::bad_alloc();
        return 512;
    }
    bool fRaise;
    std::thread::id fThread;
};

TEST_F(GlitterEffect, TheRenderThreadsStatusReachesTheHost) {
    PixWorld src(4, 4), dest(4, 4);
    for (bool premiere : {false, true}) {
        xIsRunningPRM = premiere;
        FailingGlitter effect(false);
        EXPECT_EQ(512, effect.Render(src, dest)) << premiere;
        EXPECT_EQ(premiere, effect.fThread != std::this_thread::get_id()) << premiere;
    }
    // An exception on the engine's thread comes back to the caller, as on
    // the caller's own thread, for the shell to report.
    xIsRunningPRM = true;
    FailingGlitter raising(true);
    EXPECT_THROW(raising.Render(src, dest), std::bad_alloc);
    EXPECT_NE(std::this_thread::get_id(), raising.fThread);
    xIsRunningPRM = false;
}

} // namespace
