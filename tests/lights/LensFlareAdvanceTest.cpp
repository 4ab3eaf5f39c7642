// The advanced lens flare's effect class as its plug-in compiles it: its
// 125 rows, its 129 dictionary entries, its control IDs and its answers.
#include "GLLensFlareFilter.h"
#include "OpenGLLightClassTest.h"

#include "controls/AEParamInfo.h"
#include "params/ParamDescriptionOwner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

using namespace zkt;

namespace {

using LensFlareAdvanceEffect =
    openglclass::EffectClassTest<GLLensFlareFilterNS::GLLensFlareFilter, 112>;

TEST_F(LensFlareAdvanceEffect, TableDictionaryAndAnswers) {
    const AEParamInfo* rows = GLLensFlareFilterNS::sParamArray();
    EXPECT_EQ(125, fEffect->GetNumberOfParams());
    const struct {
        SInt16 control;
        SInt32 id;
        const char* name;
        SInt32 flags;
    } cases[] = {{0, 0, "", 0x20},
                 {1, 1, "Lens Flare Adv", 0x20},
                 {2, 0x4F000D, "Global Intensity", 0x20},
                 {4, 0x4F0011, "Light Source", 0x100},
                 {24, 0x4F0107, "Ray Shape", 0},
                 {37, 0x4F0043, "", 0x20},
                 {38, 0x4F0033, "", 0x20},
                 {39, 0x4F0030, "Polygons", 0x20},
                 {45, 0x4F002B, "Polygon Rotation", 0x20},
                 {47, 0x4F002A, "Polygon Shape", 0},
                 {55, 0x4F0031, "", 0x20},
                 {62, 0x4F00D4, "Disc Counts", 0x20},
                 {73, 0x4F00E1, "Hollow Color", 0x20},
                 {93, 0x4F00F3, "Glow Spread", 0x20},
                 {101, 0x4F003A, "ChromaHoop", 0x20},
                 {106, 0x4F00CA, "ChromaHoop Counts", 0x20},
                 {112, 0x4F003B, "", 0x20},
                 {113, 0x4F0044, "Stripe", 0x20},
                 {122, 0x730013, "Lens Flare BackGround Map Layer", 0x20},
                 {124, 0x4F010D, "Mix With Original", 0x20}};
    // The control number is both MapControlID's argument and the row's index, which ties ID, name
    // and flags to one position. A row added in the middle fails the cases after it.
    for (const auto& c : cases) {
        EXPECT_EQ(c.id, fEffect->MapControlID(c.control)) << c.control;
        EXPECT_STREQ(c.name, rows[c.control].fName) << c.control;
        EXPECT_EQ(c.flags, rows[c.control].fFlags) << c.control;
    }
    // The 125 rows end at control 124, so 125 is the first past the end.
    for (SInt16 i : {125, 126, -1})
        EXPECT_EQ(0, fEffect->MapControlID(i)) << i;
    EXPECT_STREQ("Pentagon|Hexagon", rows[47].fPopupText);

    // Every control's ID once, and the six entries without a control.
    std::set<UInt32> ids;
    // Rows 0 and 1, whose IDs are 0 and 1, are left out. The rest give 123 IDs, and insert returns
    // false in second for an ID already in the set, so a repeated one is reported with its row.
    for (SInt16 i = 2; i < 125; ++i)
        EXPECT_TRUE(ids.insert(UInt32(rows[i].fParamID)).second) << i;
    for (UInt32 id : {0x4F000Fu, 0x4F0010u, 0x4F000Au, 0x4F000Bu, 0x4F0104u, 0x4F0116u})
        ids.insert(id);
    // 123 from the rows and six more make 129, which holds only if none of the six is also a row's
    // ID.
    EXPECT_EQ(129u, ids.size());
    ParamDescription& d = fEffect->GetParamInfo();
    for (UInt32 id : ids)
        EXPECT_EQ(1u, d.count(id)) << std::hex << id;
    // Control 4's entry refers to two others by ID: its default value is 0x4F000F and its master
    // number 0x4F0010. Neither has a control of its own, and their defaults of 0.8 and 0.2 are
    // checked next. Changing either ID means changing the reference here too.
    EXPECT_EQ(20, d[0x4F0011].GetParameterType());
    EXPECT_EQ(0x4F000Fu, d[0x4F0011].GetDefaultValue().GetUInt32());
    EXPECT_EQ(0x4F0010u, d[0x4F0011].GetMasterParamNo());
    EXPECT_EQ(0.8f, d[0x4F000F].GetDefaultValue().GetFloat());
    EXPECT_EQ(0.2f, d[0x4F0010].GetDefaultValue().GetFloat());
    EXPECT_EQ(3, d[0x4F0010].GetParameterType());
    EXPECT_EQ(14, d[0x4F00CA].GetParameterType());
    EXPECT_EQ(50.0f, d[0x4F00CA].GetMaxValue());
    EXPECT_EQ(0.1f, d[0x4F006E].GetMinValue());
    EXPECT_EQ(23, d[0x4F0032].GetParameterType());
    EXPECT_EQ(0, d[0x4F0032].GetAnimatable());
    EXPECT_EQ(24, d[0x4F0033].GetParameterType());
    EXPECT_EQ(17, d[0x4F0112].GetParameterType());
    EXPECT_EQ(0u, d[0x4F0112].GetDefaultValue().GetUInt32());
    EXPECT_EQ(1u, d[0x4F0111].GetDefaultValue().GetUInt32());

    // The PiPL name and the header's; the filter's name is longer.
    EXPECT_STREQ("ZKT Lens Flare Advanced", fEffect->GetFilterName());
    EXPECT_FALSE(fEffect->HasMotionTracker());
    EXPECT_EQ(130, fEffect->GetFilterNameStringID());
    char about[512] = {};
    EXPECT_EQ(0, fEffect->About(about));
    // 22 characters are the name's 18, the three of 3.0 and the newline. The shared
    // ExpectOpenGLLightAnswers builds the about text from the filter name, which does not fit
    // here, as this text has Adv where GetFilterName gives Advanced.
    EXPECT_EQ(0, std::strncmp(about, "ZKT Lens Flare Adv3.0\n", 22)) << about;
}

} // namespace
