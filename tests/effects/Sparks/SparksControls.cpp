// "ZKT Sparks" through its plug-in files: registration, GLOBAL_SETUP's
// answers, the 59 controls as the host receives them (47 without groups),
// and the supervision that greys out the controls the settings leave
// without effect.
#include "OneFrame.h"
#include "PluginModule.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two builds of the effect, tested side by side. They are expected to agree in name, category,
// version, host IDs and rows; their global flags differ.
const std::string kAex = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Sparks.aex";
const std::string kAb8 =
    std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/ZKT Sparks.ab8";

// A hosted effect for one test scope. Bases are constructed in the order listed and destroyed in
// reverse, so RegistryHome is in place before HostedEffect starts and outlasts it; swapping the
// two would break that.
struct Instance : private RegistryHome, HostedEffect {
    explicit Instance(const zkthost::HostOptions& options = zkthost::HostOptions(),
                      const std::string& path = kAex)
        : HostedEffect(path, options) {}
    int32_t Count() const { return instance->Params().Count(); }
    // Whether the control of that name is shown live.
    bool Live(const char* name) {
        // The search skips row 0 and takes the first control of that name. A name that is not
        // found records a test failure and returns false, so the test goes on with the remaining
        // checks instead of stopping.
        for (int32_t i = 1; i < Count(); ++i)
            if (std::string(Def(i).name) == name)
                return (Def(i).ui_flags & PF_PUI_DISABLED) == 0;
        ADD_FAILURE() << name;
        return false;
    }
};

// Interface 11.7, where the tests expect the host to receive no group rows: 47 controls instead of
// 59.
zkthost::HostOptions WithoutGroups() {
    zkthost::HostOptions options;
    options.specMajor = 11;
    options.specMinor = 7;
    return options;
}

TEST(SparksIdentity, RegistrationAndGlobalSetupOfBothBuilds) {
    const auto deep = zkthost::ReadPluginPipl(kAex), eight = zkthost::ReadPluginPipl(kAb8);
    // Both results are dereferenced below, so the test must stop here if either file could not be
    // read.
    ASSERT_TRUE(deep && eight);
    // The two values differ in the bit 0x02000000, the host's flag for 16-bit colour support,
    // which the .ab8 build leaves out.
    EXPECT_EQ(0x06008017u, deep->globalFlags);
    EXPECT_EQ(0x04008017u, eight->globalFlags);
    for (const zkthost::PiplInfo& p : {*deep, *eight}) {
        EXPECT_EQ("ZKT Sparks", p.name);
        EXPECT_EQ("ZKT3 Generators", p.category);
        EXPECT_EQ(0x180e01u, p.version);
    }
    const struct {
        const std::string& path;
        uint32_t flags;
    } builds[] = {{kAex, 0x6008017u}, {kAb8, 0x4008017u}};
    for (const auto& b : builds) {
        SCOPED_TRACE(b.path);
        // Declared before the module and the instance, so it is destroyed after both of them.
        RegistryHome home;
        zkthost::PluginModule module(b.path);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        zkthost::EffectInstance e(module.Entry(), zkthost::HostOptions());
        ASSERT_EQ(0, e.Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0x180e01u, uint32_t(e.LastOutData().my_version));
        // The flags answered at run time must equal those in the PiPL read above, because After
        // Effects compares the two; a flag changed in one place has to be changed in the other.
        EXPECT_EQ(b.flags, uint32_t(e.LastOutData().out_flags));
        oneframe::Request r;
        r.path = b.path;
        r.about = true;
        const oneframe::Outcome o = oneframe::Render(r);
        // rfind from position 0 can match only at the start, so this is a prefix test; what
        // follows the name is left open.
        EXPECT_EQ(0, o.about.rfind("ZKT Sparks", 0)) << o.about;
        EXPECT_EQ('\r', o.about.back());
        EXPECT_EQ(59u, o.definitions.size());
    }
}

// The host IDs by host row, the group rows' names, and the list without
// the twelve group rows where the host takes none.
TEST(SparksControls, ListAsTheHostReceivesIt) {
    // The index is the host row and the value is the ID, and the two drift apart: row 8 has ID 26,
    // row 22 has ID 76. After Effects matches saved parameters by ID, so a control may move to
    // another row but must keep its ID.
    const std::vector<int32_t> ids = {0,  1,  2,  3,  4,  5,  6,  7,  26, 27, 28, 29, 30, 8,  9,
                                      10, 11, 12, 13, 14, 15, 16, 76, 17, 18, 20, 19, 21, 22, 23,
                                      70, 71, 72, 73, 74, 75, 24, 25, 31, 32, 33, 34, 35, 39, 40,
                                      41, 42, 43, 44, 49, 56, 57, 58, 59, 60, 61, 62, 63, 64};
    for (const std::string& path : {kAex, kAb8}) {
        SCOPED_TRACE(path);
        Instance e(zkthost::HostOptions(), path);
        // Stops before the loop would index rows that are not there.
        ASSERT_EQ(59, e.Count());
        for (int32_t i = 0; i < 59; ++i)
            EXPECT_EQ(ids[size_t(i)], e.Def(i).uu.id) << i;
        EXPECT_EQ(76, e.Def(22).uu.id);
        EXPECT_EQ(26, e.Def(8).uu.id);
        const struct {
            int row;
            const char* name;
        } groups[] = {{13, "Orientation"}, {18, "Production Area"}, {24, "Color"},
                      {38, "Reflection"},  {44, "Forces"},          {50, "Options"}};
        for (const auto& g : groups) {
            EXPECT_EQ(PF_Param_GROUP_START, e.Def(g.row).param_type);
            EXPECT_STREQ(g.name, e.Def(g.row).name);
        }
        EXPECT_EQ(PF_Param_GROUP_END, e.Def(58).param_type);
        EXPECT_STREQ("Spark Lifespan", e.Def(12).name);
        EXPECT_EQ(PF_ParamFlag_SUPERVISE, e.Def(25).flags & PF_ParamFlag_SUPERVISE);
        // Popup values count from one, so 7 means the seventh entry.
        EXPECT_EQ(7, e.Def(30).u.pd.dephault); // "Unused"
        EXPECT_EQ(6, e.Def(25).u.pd.dephault); // "Custom Color"

        Instance old(WithoutGroups(), path);
        ASSERT_EQ(47, old.Count());
        std::vector<int32_t> shown;
        // Drops the six group starts and their six ends, which leaves 59 - 12 = 47 IDs in
        // unchanged order. Row 13 without groups is therefore row 14 with them, ID 9. A control
        // added or moved across a group border changes these indices too.
        for (size_t i = 0; i < ids.size(); ++i)
            if (i != 13 && i != 17 && i != 18 && i != 23 && i != 24 && i != 37 && i != 38 &&
                i != 43 && i != 44 && i != 49 && i != 50 && i != 58)
                shown.push_back(ids[i]);
        for (int32_t row = 0; row < 47; ++row)
            EXPECT_EQ(shown[size_t(row)], old.Def(row).uu.id) << row;
    }
}

// Each case from the defaults; the names are the dependent controls.
TEST(SparksSupervision, Rules) {
    // The order here fixes the meaning of each sign in the strings below, so a name added or moved
    // needs every string changed. The default "+---+---+++" reads: "Start Color", "End Color
    // Mode", "Width", "Height" and "Depth" live, the other six greyed out.
    const char* const dependent[] = {"Start Color",
                                     "End Color",
                                     "Midpoint Location",
                                     "Midpoint Variance",
                                     "End Color Mode",
                                     "Layer Use Channel",
                                     "Layer Edges",
                                     "Bounce Friction",
                                     "Width",
                                     "Height",
                                     "Depth"};
    // A gradient start mode greys out "End Color Mode" and both midpoint controls, yet "End Color"
    // still follows the mode's stored value: with "Custom Color" set it stays live, as the fifth
    // case shows.
    const struct {
        std::vector<std::string> settings;
        const char* live; // one sign per dependent control
    } cases[] = {
        {{}, "+---+---+++"},
        {{"Start Color Mode=Random Source"}, "----+---+++"},
        {{"End Color Mode=Custom Color"}, "+++++---+++"},
        {{"End Color Mode=Source Point"}, "+-+++---+++"},
        {{"Start Color Mode=Source as Gradient: Left to Right", "End Color Mode=Custom Color"},
         "-+------+++"},
        {{"Start Color Mode=Source as Gradient: Top to Bottom"}, "--------+++"},
    };
    for (const auto& c : cases) {
        // A fresh instance for each case, so no setting carries over from the one before.
        Instance e;
        std::string trace;
        for (const std::string& s : c.settings) {
            trace += s + "; ";
            e.Set(s);
        }
        SCOPED_TRACE(trace);
        // The disabled flags are read after this command, which lets the effect update its
        // controls for the settings made above.
        ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
        std::string live;
        for (const char* name : dependent)
            live += e.Live(name) ? '+' : '-';
        EXPECT_EQ(c.live, live);
        // "Color Reference Layer", "Start Color Mode" and the opacities
        // are never greyed out.
        for (const char* name : {"Color Reference Layer", "Start Color Mode", "Start Opacity",
                                 "End Opacity", "Overall Opacity"})
            EXPECT_TRUE(e.Live(name)) << name;
    }
}

// A chosen layer turns the reflection's controls on and the production
// area's off, under either interface: the layer questions go to the
// layers' own host rows.
TEST(SparksSupervision, LayersChosenUnderEitherInterface) {
    PF_Pixel pixels[4] = {};
    // A minimal 2 x 2 world at 8 bits, four bytes a pixel. The layer source holds it by reference,
    // so it is declared outside the loops and outlives each instance.
    PF_LayerDef world = {};
    world.width = world.height = 2;
    world.rowbytes = 2 * 4;
    world.data = pixels;
    world.extent_hint = {0, 0, 2, 2};
    for (const zkthost::HostOptions& options : {zkthost::HostOptions(), WithoutGroups()}) {
        for (const char* layer : {"Generate from Alpha", "Reflect off Layer"}) {
            SCOPED_TRACE(layer);
            Instance e(options);
            // The row is looked up by type and name because it depends on the interface: group
            // rows ahead of a layer shift it. -1 means not found and stops the test below.
            int32_t host = -1;
            for (int32_t i = 1; i < e.Count(); ++i)
                if (e.Def(i).param_type == PF_Param_LAYER && std::string(e.Def(i).name) == layer)
                    host = i;
            ASSERT_GT(host, 0);
            e.instance->SetLayerSource(host, [&world](int32_t, bool) { return &world; });
            ASSERT_EQ(0, e.instance->Send(PF_Cmd_UPDATE_PARAMS_UI));
            const bool reflect = std::string(layer) == "Reflect off Layer";
            for (const char* name : {"Layer Use Channel", "Layer Edges", "Bounce Friction"})
                EXPECT_EQ(reflect, e.Live(name)) << name;
            for (const char* name : {"Width", "Height", "Depth"})
                EXPECT_EQ(reflect, e.Live(name)) << name;
        }
    }
}

} // namespace
