// Film Grain's controls as the host shows them: the defaults of a fresh
// instance, the host parameter IDs of the table's rows, and the supervision
// of "Monochromatic" (the red controls renamed, green and blue greyed out
// under their own names) and of "Film Tint On".
#include "SupervisedEffect.h"
#include "PluginModule.h"

#include <fstream>
#include <string>

namespace {

// The rows run from 2 to 14 without a gap, in the order of the ID list below, whose loop adds its
// index to kMono. A row put in between shifts every later constant and needs its ID at the same
// place in that list.
constexpr int kMono = 2, kRed = 3, kGreen = 4, kBlue = 5, kRedSize = 6, kGreenSize = 7,
              kBlueSize = 8, kQuality = 9, kSeed = 10, kAnimate = 11, kTintOn = 12, kTint = 13,
              kTintAmount = 14;

// Other bits may share ui_flags, so only the disabled bit is tested.
bool Greyed(HostedEffect& e, int row) {
    return (e.Def(row).ui_flags & PF_PUI_DISABLED) != 0;
}

TEST(FilmGrainControls, DefaultsAndHostIDs) {
    SupervisedEffect e("ZKT Film Grain", ".ab8");
    ASSERT_EQ(54, e.instance->Params().Count());
    // Entry i belongs to row kMono + i: entry 7, 0x510805, is row 9, kQuality. The IDs don't rise
    // with the rows, so each has to be listed rather than computed.
    const int32_t ids[] = {0x510804, 0x510001, 0x510002, 0x510003, 0x510004, 0x510005, 0x510006,
                           0x510805, 0x510007, 0x510806, 0x510810, 0x510008, 0x510009};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(kMono + i, e.RowOf(ids[i])) << i;
    EXPECT_EQ(25, e.RowOf(0x610021));
    // With 54 rows counted from 0, this is the last one.
    EXPECT_EQ(53, e.RowOf(0x61001C));
    for (int row : {kMono, kAnimate, kTintOn})
        EXPECT_EQ(1, e.Def(row).u.bd.dephault) << row;
    // The host shows the popup's items from 1: "Pyramid" is the sixth.
    EXPECT_EQ(6, e.Def(kQuality).u.pd.dephault);
    EXPECT_EQ(7, e.Def(kQuality).u.pd.num_choices);
    // Float sliders keep their numbers as 16.16 fixed point, so 15 is stored as 983040. valid_max
    // limits a typed value and slider_max only the slider's travel: 1000 can be typed, 100
    // dragged.
    EXPECT_EQ(15 * 65536, e.Def(kRed).u.fd.dephault);
    EXPECT_EQ(1000 * 65536, e.Def(kRed).u.fd.valid_max);
    EXPECT_EQ(100 * 65536, e.Def(kRed).u.fd.slider_max);
    for (int row : {kGreen, kBlue, kRedSize, kGreenSize, kBlueSize, kTintAmount})
        EXPECT_EQ(0, e.Def(row).u.fd.dephault) << row;
    EXPECT_EQ(20 * 65536, e.Def(kRedSize).u.fd.valid_max);
    EXPECT_EQ(10 * 65536, e.Def(kRedSize).u.fd.slider_max);
    EXPECT_EQ(50 * 65536, e.Def(kSeed).u.fd.dephault);
    EXPECT_EQ(10000 * 65536, e.Def(kSeed).u.fd.valid_max);
    const PF_Pixel tint = e.Def(kTint).u.cd.dephault;
    EXPECT_EQ(255, tint.alpha);
    EXPECT_EQ(191, tint.red);
    EXPECT_EQ(128, tint.green);
    EXPECT_EQ(45, tint.blue);
}

TEST(FilmGrainControls, MonochromaticRenamesAndGreys) {
    SupervisedEffect e("ZKT Film Grain", ".ab8");
    // This is already the default; setting it makes the host report a change, which supervision
    // answers.
    e.Set("Monochromatic=1");
    EXPECT_STREQ("Amount", e.Def(kRed).name);
    EXPECT_STREQ("Grain Size", e.Def(kRedSize).name);
    // Live gives one sign per listed row, + for usable and - for greyed, so here only the two red
    // controls stay usable.
    EXPECT_EQ("+--+--", e.Live({kRed, kGreen, kBlue, kRedSize, kGreenSize, kBlueSize}));
    EXPECT_STREQ("Green Amount", e.Def(kGreen).name);
    EXPECT_STREQ("Blue Grain Size", e.Def(kBlueSize).name);
    // Switching back on the same instance shows that the red names are restored and not just right
    // on a fresh one.
    e.Set("Monochromatic=0");
    EXPECT_STREQ("Red Amount", e.Def(kRed).name);
    EXPECT_STREQ("Red Grain Size", e.Def(kRedSize).name);
    EXPECT_EQ("++++++", e.Live({kRed, kGreen, kBlue, kRedSize, kGreenSize, kBlueSize}));
    EXPECT_STREQ("Green Grain Size", e.Def(kGreenSize).name);
}

TEST(FilmGrainControls, FilmTintOnGreysTheTint) {
    SupervisedEffect e("ZKT Film Grain", ".ab8");
    // The tint controls must follow their own checkbox in both states of "Monochromatic", whose
    // supervision also greys controls. The instance is kept, so the second round starts from what
    // the first left.
    for (const char* mono : {"Monochromatic=1", "Monochromatic=0"}) {
        e.Set(mono);
        e.Set("Film Tint On=0");
        EXPECT_TRUE(Greyed(e, kTint)) << mono;
        EXPECT_TRUE(Greyed(e, kTintAmount)) << mono;
        EXPECT_STREQ("Tint Amount", e.Def(kTintAmount).name);
        e.Set("Film Tint On=1");
        EXPECT_FALSE(Greyed(e, kTint)) << mono;
        EXPECT_FALSE(Greyed(e, kTintAmount)) << mono;
    }
}

// Without the parameter utilities supervision changes no control of its own.
struct WithoutParamUtils : private RegistryHome, HostedEffect {
    static zkthost::HostOptions Options() {
        zkthost::HostOptions options;
        options.withheld = zkthost::WithheldSuite::kParamUtils;
        return options;
    }
    // Bases are built in the order they are declared, so RegistryHome is in place before
    // HostedEffect gets the plug-in's path, and outlives it.
    WithoutParamUtils()
        : HostedEffect(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Film Grain.ab8", Options()) {}
    using HostedEffect::Def;
    using HostedEffect::instance;
    using HostedEffect::Set;
};

TEST(FilmGrainControls, NoParamUtilsChangesNothing) {
    WithoutParamUtils e;
    e.Set("Monochromatic=1");
    EXPECT_STREQ("Red Amount", e.Def(kRed).name);
    EXPECT_STREQ("Red Grain Size", e.Def(kRedSize).name);
    // Unchanged names alone could hide a call that had no effect, so the recorded calls are
    // searched as well.
    for (const zkthost::CallRecord& call : e.instance->Calls())
        EXPECT_NE(zkthost::CallRecord::UpdateParamUI, call.kind);
}

} // namespace

namespace {

// Both standalone film effects: their registration and GLOBAL_SETUP's
// answers, 8-bit files only.
TEST(FilmGrainControls, RegistrationOfBothFilmEffects) {
    // The two flag words differ only in bit 0x4.
    const struct {
        const char* file;
        const char* name;
        const char* match;
        uint32_t flags;
    } effects[] = {
        {"ZKT Film Grain", "ZKT Film Grain", "ZKT3Film Grain", 0x4008015u},
        {"ZKT DustNScratches", "ZKT Dust and Scratches", "ZKT3Dust and Scratches", 0x4008011u}};
    for (const auto& f : effects) {
        SCOPED_TRACE(f.file);
        const std::string path = std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + f.file + ".ab8";
        const auto pipl = zkthost::ReadPluginPipl(path);
        ASSERT_TRUE(pipl);
        EXPECT_EQ(f.name, pipl->name);
        EXPECT_EQ("ZKT3 Effects", pipl->category);
        EXPECT_EQ(f.match, pipl->matchName);
        EXPECT_EQ(0x180E01u, pipl->version);
        EXPECT_EQ(f.flags, pipl->globalFlags);
        // A stream that opens would convert to true, so this holds only while no .aex of that name
        // can be opened beside the .ab8.
        EXPECT_FALSE(std::ifstream(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/" + f.file + ".aex"));
        // Locals go in reverse order: the instance before the module that holds its code, and the
        // home last.
        RegistryHome home;
        zkthost::PluginModule module(path);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        zkthost::EffectInstance e(module.Entry(), zkthost::HostOptions());
        // LastOutData is read only after setup succeeds. The host compares these answers with the
        // PiPL, so version and flags must match in both places.
        ASSERT_EQ(0, e.Send(PF_Cmd_GLOBAL_SETUP));
        EXPECT_EQ(0x180E01u, uint32_t(e.LastOutData().my_version));
        EXPECT_EQ(f.flags, uint32_t(e.LastOutData().out_flags));
    }
}

} // namespace
