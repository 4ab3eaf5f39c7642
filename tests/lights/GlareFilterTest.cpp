// The glare's effect class as its plug-in compiles it: its table, its
// dictionary, its control IDs and its answers.
#include "GlareFilter.h"
#include "OpenGLLightClassTest.h"

#include "controls/AEParamInfo.h"
#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace zkt;

namespace {

using GlareEffect = openglclass::EffectClassTest<GlareFilterNS::GlareFilter, 107>;

// The fixture pushes filter ID 107 before the effect is constructed and pops it only after the
// effect is destroyed, so the dictionary read below is the one in force under that ID.
TEST_F(GlareEffect, TableDictionaryAndAnswers) {
    const AEParamInfo* rows = GlareFilterNS::sParamArray();
    EXPECT_EQ(65, fEffect->GetNumberOfParams());
    const struct {
        SInt16 control;
        SInt32 id;
        const char* name;
    } cases[] = {{0, 0, ""},
                 {1, 1, "Glare"},
                 {2, 0x730007, "Glare Threshhold"},
                 {8, 0x730005, "Glare Ray Shape"},
                 {16, 0x730014, "Glare Ring On"},
                 {23, 0x730013, "Glare BackGround Map Layer"},
                 {25, 0x73000A, "Mix With Original"},
                 {26, 0x400828, "Motion Tracker"},
                 {28, 0x400001, "Tracking Source Layer"},
                 {36, 0x610021, "Pixel Chooser"},
                 {64, 0x61001C, ""}};
    // A control number is also the index of its row, so each ID is checked twice: once through the
    // effect and once in the row itself. A row inserted in the middle shifts the controls after it
    // and fails here.
    for (const auto& c : cases) {
        EXPECT_EQ(c.id, fEffect->MapControlID(c.control)) << c.control;
        EXPECT_EQ(c.id, rows[c.control].fParamID) << c.control;
        EXPECT_STREQ(c.name, rows[c.control].fName) << c.control;
    }
    // Valid controls run from 0 to 64, so 65 is the first past the end. Control 0 maps to 0 as
    // well, so a 0 alone does not mean a bad index.
    for (SInt16 i : {65, 66, -1})
        EXPECT_EQ(0, fEffect->MapControlID(i)) << i;

    ParamDescription& d = fEffect->GetParamInfo();
    for (UInt32 id : {0x73000Du, 0x73000Fu, 0x730011u})
        EXPECT_EQ(14, d[id].GetParameterType()) << std::hex << id;
    for (UInt32 id : {0x730001u, 0x730015u, 0x73001Au})
        EXPECT_EQ(0, d[id].GetParameterType()) << std::hex << id;
    EXPECT_EQ(17, d[0x730014].GetParameterType());
    EXPECT_EQ(1u, d[0x730014].GetDefaultValue().GetUInt32());
    EXPECT_EQ(12.0f, d[0x73000D].GetDefaultValue().GetFloat());
    EXPECT_EQ(-200.0f, d[0x730015].GetMinValue());
    EXPECT_EQ(-35999.0f, d[0x730004].GetMinValue());
    EXPECT_EQ(360.0f, d[0x730004].GetMaxSliderValue());

    EXPECT_STREQ("ZKT Glare", fEffect->GetFilterName());
    EXPECT_EQ(0x26, fEffect->GetMyOutFlags());
    EXPECT_EQ(153, fEffect->GetFilterNameStringID());
    EXPECT_TRUE(fEffect->HasMotionTracker());
    char about[512] = {};
    EXPECT_EQ(0, fEffect->About(about));
    // Thirteen characters cover the name's nine, the three of 3.0 and the newline; text after the
    // first line is not compared.
    EXPECT_EQ(0, std::strncmp(about, "ZKT Glare3.0\n", 13)) << about;
}

} // namespace
