// Trails Basic as the host sees it beyond its renders: registration, about
// text, its 45 rows with their saved IDs, and the apply rows' supervision.
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kDir = ZKT_EFFECT_PLUGIN_DIR;

TEST(TrailsBasicHost, RegistrationAboutAndIDs) {
    for (const std::string& path :
         {kDir + "/ZKT Trails Basic.aex", kDir + "/Lib/ZKT3BitDepthSupport/ZKT Trails Basic.ab8"}) {
        SCOPED_TRACE(path);
        const auto pipl = zkthost::ReadPluginPipl(path);
        ASSERT_TRUE(pipl);
        EXPECT_EQ("ZKT Trails Basic", pipl->name);
        EXPECT_EQ("ZKT3 Time", pipl->category);
        oneframe::Request r;
        r.path = path;
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        ASSERT_EQ(0, o.status) << o.message;
        EXPECT_EQ(0x180E01u, o.version);
        EXPECT_EQ(0u, o.about.find("ZKT Trails Basic3.0\n"));
        ASSERT_EQ(45u, o.definitions.size());
        // Rows 7 to 23 moved up one ID, "Blur Quality" took 47.
        const struct {
            int row, id;
        } kIDs[] = {{6, 6}, {7, 8}, {23, 24}, {24, 47}, {25, 25}, {44, 44}};
        for (const auto& k : kIDs)
            EXPECT_EQ(k.id, o.definitions[size_t(k.row)].uu.id & 0xFFFF) << k.row;
    }
}

TEST(TrailsBasicSupervision, IgnoreGreysTheApplyRows) {
    SupervisedEffect e("ZKT Trails Basic");
    e.Set("Use Apply Settings=Ignore");
    for (int row : {37, 38, 39})
        e.Expect(row, kOff);
    e.Set("Use Apply Settings=Trails Only");
    e.Expect(37, "Apply Mode");
    e.Expect(38, "Apply Mix");
    e.Expect(39, "Apply Mix From");
}

} // namespace
