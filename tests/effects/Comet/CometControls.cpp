// "ZKT Comet" through its plug-in files: registration, GLOBAL_SETUP's
// answers, the 56 controls as the host receives them (48 without groups),
// and the supervision that greys out the colours a colour source replaces
// and the midpoint values "Use Midpoint" leaves unused.
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Comet.aex";
const std::string kAb8 =
    std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/ZKT Comet.ab8";

struct Instance : private RegistryHome, HostedEffect {
    explicit Instance(const zkthost::HostOptions& options = zkthost::HostOptions(),
                      const std::string& path = kAex)
        : HostedEffect(path, options) {}
    int32_t Count() const { return instance->Params().Count(); }
    int32_t Row(const char* name) {
        for (int32_t i = 1; i < Count(); ++i)
            if (std::string(Def(i).name) == name)
                return i;
        ADD_FAILURE() << name;
        return -1;
    }
    // Whether the control of that name is shown live.
    bool Live(const char* name) {
        const int32_t row = Row(name);
        return row > 0 && (Def(row).ui_flags & PF_PUI_DISABLED) == 0;
    }
};

zkthost::HostOptions WithoutGroups() {
    zkthost::HostOptions options;
    options.specMajor = 11;
    options.specMinor = 7;
    return options;
}

const std::vector<int32_t> kIDs = {0,  1,  2,  3,  4,  5,  6,  7,  8,  43, 44, 45, 46, 48,
                                   72, 10, 11, 12, 13, 29, 30, 15, 73, 9,  14, 69, 16, 17,
                                   18, 19, 70, 21, 22, 23, 71, 25, 26, 27, 28, 31, 32, 33,
                                   34, 35, 36, 37, 39, 41, 42, 62, 63, 64, 65, 66, 67, 68};

TEST(CometIdentity, RegistrationAndGlobalSetupOfBothBuilds) {
    const auto deep = zkthost::ReadPluginPipl(kAex), eight = zkthost::ReadPluginPipl(kAb8);
    ASSERT_TRUE(deep && eight);
    EXPECT_EQ(0x06008017u, deep->globalFlags);
    EXPECT_EQ(0x04008017u, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ("ZKT Comet", p.name);
        EXPECT_EQ("ZKT3 Generators", p.category);
        EXPECT_EQ(0x180e01u, p.version);
    }
    const struct {
        const std::string& path;
        uint32_t flags;
    } builds[] = {{kAex, 0x6008017u}, {kAb8, 0x4008017u}};
    for (const auto& b : builds) {
        SCOPED_TRACE(b.path);
        RegistryHome home;
        zkthost::PluginModule module(b.path);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        zkthost::EffectInstance e(module.Entry(), zkthost::HostOptions());
        ASSERT_EQ(0, e.Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0x180e01u, uint32_t(e.LastOutData().my_version));
        EXPECT_EQ(b.flags, uint32_t(e.LastOutData().out_flags));
        oneframe::Request r;
        r.path = b.path;
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        EXPECT_EQ(0, o.about.rfind("ZKT Comet", 0)) << o.about;
        EXPECT_EQ(56u, o.definitions.size());
    }
}

// The host IDs by host row, the groups, the defaults and flags the host
// sees, and the list without the eight group rows where the host takes
// none.
TEST(CometControls, ListAsTheHostReceivesIt) {
    for (const std::string& path : {kAex, kAb8}) {
        SCOPED_TRACE(path);
        Instance e(zkthost::HostOptions(), path);
        ASSERT_EQ(56, e.Count());
        for (int32_t i = 0; i < 56; ++i)
            EXPECT_EQ(kIDs[size_t(i)], e.Def(i).uu.id) << i;
        const struct {
            int row;
            const char* name;
        } groups[] = {{14, "Particles"}, {23, "Appearance"}, {40, "Production"}, {49, "Options"}};
        for (const auto& g : groups) {
            EXPECT_EQ(PF_Param_GROUP_START, e.Def(g.row).param_type);
            EXPECT_STREQ(g.name, e.Def(g.row).name);
        }
        for (int row : {22, 39, 48, 55})
            EXPECT_EQ(PF_Param_GROUP_END, e.Def(row).param_type) << row;
        EXPECT_STREQ("Particle Velocity Variance", e.Def(42).name);
        EXPECT_EQ(PF_ParamFlag_SUPERVISE, e.Def(4).flags & PF_ParamFlag_SUPERVISE);
        for (int32_t i = 0; i < 56; ++i) {
            if (i != 4) {
                EXPECT_EQ(0, e.Def(i).flags & PF_ParamFlag_SUPERVISE) << i;
            }
        }
        EXPECT_EQ(10, e.Def(15).u.pd.dephault); // "Round Noise"
        EXPECT_EQ(11, e.Def(15).u.pd.num_choices);
        EXPECT_EQ(1, e.Def(18).u.pd.dephault); // "Normal"
        EXPECT_EQ(27, e.Def(18).u.pd.num_choices);
        EXPECT_EQ(0, e.Def(8).u.bd.dephault); // "Composite on Alpha", not a generator
        EXPECT_EQ(0, e.Def(8).ui_flags & PF_PUI_DISABLED);
        // The path's controls start open, the groups and most sliders folded.
        for (int row : {3, 4, 5, 6, 7, 8, 46, 50})
            EXPECT_EQ(0, e.Def(row).flags & PF_ParamFlag_START_COLLAPSED) << row;
        for (int row : {9, 13, 14, 17, 23, 41, 49, 51, 54})
            EXPECT_EQ(PF_ParamFlag_START_COLLAPSED, e.Def(row).flags & PF_ParamFlag_START_COLLAPSED)
                << row;

        Instance old(WithoutGroups(), path);
        ASSERT_EQ(48, old.Count());
        std::vector<int32_t> shown;
        for (size_t i = 0; i < kIDs.size(); ++i)
            if (i != 14 && i != 22 && i != 23 && i != 39 && i != 40 && i != 48 && i != 49 &&
                i != 55)
                shown.push_back(kIDs[i]);
        for (int32_t row = 0; row < 48; ++row)
            EXPECT_EQ(shown[size_t(row)], old.Def(row).uu.id) << row;
    }
}

const char* const kDependent[] = {"Particle Start Color", "Particle Midpoint Color",
                                  "Particle End Color", "Particle Midpoint Size",
                                  "Particle Midpoint Opacity"};

std::string LiveSigns(Instance& e) {
    std::string live;
    for (const char* name : kDependent)
        live += e.Live(name) ? '+' : '-';
    return live;
}

// "Use Midpoint" off greys out the midpoint's size and opacity, not its
// colour; the rules run on every call, whatever changed.
TEST(CometSupervision, UseMidpoint) {
    for (const std::string& path : {kAex, kAb8}) {
        SCOPED_TRACE(path);
        Instance e(zkthost::HostOptions(), path);
        ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
        EXPECT_EQ("+++++", LiveSigns(e));
        e.Set("Use Midpoint=0");
        ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
        EXPECT_EQ("+++--", LiveSigns(e));
        for (const char* name : {"Midpoint Location", "Midpoint Variance", "Midpoint Color Source"})
            EXPECT_TRUE(e.Live(name)) << name;
        e.Set("Use Midpoint=1");
        ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
        EXPECT_EQ("+++++", LiveSigns(e));
    }
}

// A layer in a colour source greys out its own colour only, under either
// interface: the layer questions go to the layers' own host rows.
TEST(CometSupervision, ColourSourcesUnderEitherInterface) {
    PF_Pixel pixels[4] = {};
    PF_LayerDef world = {};
    world.width = world.height = 2;
    world.rowbytes = 2 * 4;
    world.data = pixels;
    world.extent_hint = {0, 0, 2, 2};
    const struct {
        const char* layer;
        const char* live;
    } rows[] = {{"Start Color Source", "-++++"},
                {"Midpoint Color Source", "+-+++"},
                {"End Color Source", "++-++"}};
    for (const zkthost::HostOptions& options : {zkthost::HostOptions(), WithoutGroups()}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(r.layer);
            Instance e(options);
            const int32_t host = e.Row(r.layer);
            ASSERT_GT(host, 0);
            ASSERT_EQ(PF_Param_LAYER, e.Def(host).param_type);
            e.instance->SetLayerSource(host, [&world](int32_t, bool) { return &world; });
            ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
            EXPECT_EQ(r.live, LiveSigns(e));
        }
    }
}

} // namespace
