// The DVE and DVE Basic in one host instance: their controls under their
// host IDs, the defaults the user starts from, and a stored "Blur Quality"
// beyond the menu (a damaged project) held to the finest snapshots.
#include "HostWrapper.h"
#include "SupervisedEffect.h"

#include <set>
#include <string>
#include <vector>

namespace {

TEST(DVEHost, TheDVEsControlsUnderTheirHostIDs) {
    SupervisedEffect e("ZKT DVE");
    ASSERT_EQ(99, e.instance->Params().Count());
    const struct {
        int row;
        int32_t id;
    } ids[] = {{6, 6},   {20, 20},  {21, 22}, {22, 21},  {26, 26}, {27, 80},
               {36, 89}, {37, 102}, {38, 90}, {49, 101}, {50, 27}, {98, 75}};
    for (const auto& r : ids)
        EXPECT_EQ(r.id, e.Def(r.row).uu.id) << r.row;
    EXPECT_STREQ("Drop Shadow On", e.Def(37).name);
    EXPECT_STREQ("Ambient Light", e.Def(50).name);
    EXPECT_STREQ("Apply Mix Light 3", e.Def(97).name);
    EXPECT_STREQ("Source XY Spotlight 2", e.Def(70).name);
    // Scale Y follows Scale X, the pivot is locked, motion blur and the
    // lights are off, adaptive motion blur is on, "Source Opaque" is off.
    EXPECT_EQ(1, e.Def(5).u.bd.dephault);
    EXPECT_EQ(1, e.Def(15).u.bd.dephault);
    EXPECT_EQ(0, e.Def(21).u.bd.dephault);
    EXPECT_EQ(1, e.Def(25).u.bd.dephault);
    EXPECT_EQ(0, e.Def(3).u.bd.dephault);
    for (int row : {51, 67, 83})
        EXPECT_EQ(0, e.Def(row).u.bd.dephault) << row;
    EXPECT_EQ(22, e.Def(64).u.pd.num_choices);
    EXPECT_EQ(3, e.Def(53).u.pd.num_choices);
    // The percent sliders run from 0 to 100; Scale Y is supervised.
    EXPECT_EQ(100L << 16, e.Def(33).u.fd.valid_max);
    EXPECT_NE(0, e.Def(7).flags & PF_ParamFlag_SUPERVISE);
    EXPECT_NE(0, e.Def(33).flags & PF_ParamFlag_SUPERVISE);
}

TEST(DVEHost, UnderAvidSourceOpaqueStartsOn) {
    for (const char* file : {"ZKT DVE", "ZKT DVE Basic"}) {
        const std::string path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + ".aex";
        std::string error;
        ASSERT_TRUE(zkthost::ApplyHostWrapper(zkthost::HostWrapper::kAvid, path, error)) << error;
        {
            HostedEffect e(path);
            EXPECT_EQ(1, e.Def(3).u.bd.dephault) << file;
        }
        zkthost::ClearHostWrapper();
    }
}

TEST(DVEHost, TheBasicsControlsUnderTheirHostIDs) {
    SupervisedEffect e("ZKT DVE Basic");
    ASSERT_EQ(23, e.instance->Params().Count());
    for (int row = 0; row < 23; ++row)
        EXPECT_EQ(row <= 12 ? row : row + 1, e.Def(row).uu.id) << row;
    EXPECT_STREQ("Motion Blur On", e.Def(14).name);
    EXPECT_STREQ("Blend", e.Def(22).name);
    EXPECT_EQ(100L << 16, e.Def(22).u.fd.valid_max);
}

// The distinct times "Position XY" (row 8) is read at while a frame of a
// layer moving 10 pixels over the shutter renders.
size_t SnapshotTimes(const std::string& file, int quality, int32_t storedChoice) {
    zkthost::HostOptions options;
    options.width = 20;
    options.height = 10;
    options.timeScale = 30000;
    options.timeStep = 1000;
    options.duration = 4000;
    HostedEffect e(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + file + ".aex", options);
    PF_LayerDef input = {};
    std::vector<PF_Pixel> pixels(20 * 10, PF_Pixel{255, 90, 140, 200});
    input.width = 20;
    input.height = 10;
    input.rowbytes = 20 * 4;
    input.data = pixels.data();
    e.instance->SetLayerSource(0, [&](int32_t, bool) { return &input; });
    for (const char* s : {"Position XY=10,5@0,20,5@1", "Motion Blur On=1", "Shutter Angle=360",
                          "Adaptive Motion Blur=0"})
        e.Set(s);
    e.instance->Params().Definition(quality).u.pd.value = storedChoice;
    e.instance->ClearCalls();
    PF_LayerDef out = {};
    EXPECT_EQ(0, zkthost::HostUtilities().new_world(nullptr, 20, 10, 0, &out));
    EXPECT_EQ(0, e.instance->Send(PF_Cmd_RENDER, nullptr, &out));
    zkthost::HostUtilities().dispose_world(nullptr, &out);
    std::set<int32_t> times;
    for (const zkthost::CallRecord& c : e.instance->Calls())
        if (c.kind == zkthost::CallRecord::Checkout && c.index == 8)
            times.insert(c.time);
    return times.size();
}

TEST(DVEHost, ABlurQualityBeyondTheMenuTakesAtMostSixteenSnapshots) {
    for (const auto& [file, quality] : {std::pair<const char*, int>{"ZKT DVE", 23},
                                        std::pair<const char*, int>{"ZKT DVE Basic", 16}}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(3u, SnapshotTimes(file, quality, 1));   // Rough: 2 and the end
        EXPECT_EQ(17u, SnapshotTimes(file, quality, 4));  // Smoothest
        EXPECT_EQ(17u, SnapshotTimes(file, quality, 5));  // one past the menu
        EXPECT_EQ(17u, SnapshotTimes(file, quality, 40)); // far past it
        EXPECT_EQ(3u, SnapshotTimes(file, quality, 0));   // before the first item
    }
}

} // namespace
