// Deinterlace's controls as the host shows them: the defaults of a fresh
// instance, 39 host parameters elsewhere and 40 in the maker's own host
// (where "Input Layer" is offered), and "Operation" greying the field-order
// and pulldown popups.
#include "SupervisedEffect.h"
#include "PluginModule.h"

namespace {

// Host rows without the maker's "Input Layer".
constexpr int kOperation = 2, kInputOrder = 3, kSensitivity = 4, kFilterSize = 5, kSlant = 6,
              kPulldown = 7, kOutputOrder = 8, kMix = 9;

// Rows count from 0, so the 39 parameters fill rows 0 to 38. RowOf gives -1 for an ID this host
// isn't offered, here 851.
TEST(DeinterlaceControls, DefaultsAndHostIDs) {
    SupervisedEffect e("ZKT Deinterlace");
    ASSERT_EQ(39, e.instance->Params().Count());
    EXPECT_EQ(-1, e.RowOf(851));
    // Listed in row order: entry i must sit at row kOperation + i, so 852 is row 2 and 520 is row
    // 9. A control added or moved in between shifts the later ones and breaks the row constants.
    const int32_t ids[] = {852, 853, 801, 803, 802, 854, 855, 520};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(kOperation + i, e.RowOf(ids[i])) << i;
    EXPECT_EQ(10, e.RowOf(0x610021));
    EXPECT_EQ(38, e.RowOf(0x61001C));
    // Popups count their items from 1.
    EXPECT_EQ(2, e.Def(kOperation).u.pd.dephault);
    EXPECT_EQ(4, e.Def(kOperation).u.pd.num_choices);
    EXPECT_EQ(2, e.Def(kInputOrder).u.pd.dephault);
    EXPECT_EQ(1, e.Def(kPulldown).u.pd.dephault);
    EXPECT_EQ(5, e.Def(kPulldown).u.pd.num_choices);
    EXPECT_EQ(2, e.Def(kOutputOrder).u.pd.dephault);
    struct Slider {
        int row, max, def, precision;
    };
    // max and def are whole units, while the definitions hold 16.16 fixed point: a default of 50
    // is compared as 50 * 65536 = 3276800.
    const Slider sliders[] = {
        {kSensitivity, 100, 50, 2}, {kFilterSize, 8, 4, 0}, {kSlant, 3, 1, 0}, {kMix, 100, 0, 2}};
    for (const Slider& s : sliders) {
        const PF_FixedSliderDef& d = e.Def(s.row).u.fd;
        EXPECT_EQ(s.max * 65536, d.valid_max) << s.row;
        EXPECT_EQ(s.def * 65536, d.dephault) << s.row;
        EXPECT_EQ(s.precision, d.precision) << s.row;
    }
    EXPECT_STREQ("Operation", e.Def(kOperation).name);
    EXPECT_STREQ("Mix with Original", e.Def(kMix).name);
}

// The layer takes row 2 and pushes each later control down by one, so the row constants above
// don't hold here and literal rows are used.
TEST(DeinterlaceControls, TheMakersHostOffersTheInputLayer) {
    zkthost::HostOptions options;
    options.makerHost = true;
    HostedEffect e(std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Deinterlace.aex", options);
    ASSERT_EQ(40, e.instance->Params().Count());
    EXPECT_EQ(3, e.RowOf(852));
    EXPECT_EQ(PF_Param_LAYER, e.Def(2).param_type);
    EXPECT_STREQ("Input Layer", e.Def(2).name);
}

// Live answers one character per row in the order asked, so "+--" leaves the input order live and
// greys the pulldown and output order.
TEST(DeinterlaceControls, OperationGreysTheFieldControls) {
    SupervisedEffect e("ZKT Deinterlace");
    const struct {
        const char* operation;
        const char* live;
    } rows[] = {
        {"Operation=View Motion Mask", "---"},
        {"Operation=Simulate Pulldown", "+++"},
        {"Operation=Only Deinterlace", "+--"},
        {"Operation=29.97i -> 23.976p", "+--"},
    };
    // One instance runs through all the operations, so a change must also undo the last state:
    // after "+++", "+--" has to grey two popups again.
    for (const auto& r : rows) {
        e.Set(r.operation);
        EXPECT_EQ(r.live, e.Live({kInputOrder, kPulldown, kOutputOrder})) << r.operation;
        EXPECT_EQ("+++", e.Live({kSensitivity, kFilterSize, kMix})) << r.operation;
    }
}

// The 16-bit file and its 8-bit twin: one effect, 16 bits declared only
// by the first.
TEST(DeinterlaceControls, RegistrationOfBothFiles) {
    const struct {
        std::string path;
        uint32_t flags;
    } files[] = {
        {std::string(ZKT_EFFECT_PLUGIN_DIR) + "/ZKT Deinterlace.aex", 0x6008011u},
        {std::string(ZKT_EFFECT_PLUGIN_DIR) + "/Lib/ZKT3BitDepthSupport/ZKT Deinterlace.ab8",
         0x4008011u}};
    // The two flag words differ only in bit 0x2000000, the 16-bit declaration.
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        const auto pipl = zkthost::ReadPluginPipl(f.path);
        // Guards the dereferences below; a failure ends the whole test, leaving any later file
        // unchecked.
        ASSERT_TRUE(pipl);
        EXPECT_EQ("ZKT Deinterlace", pipl->name);
        EXPECT_EQ("ZKT3 Effects", pipl->category);
        EXPECT_EQ(f.flags, pipl->globalFlags);
        // Destruction runs in reverse: the instance goes before the module whose entry it was
        // given, and the registry home goes last.
        RegistryHome home;
        zkthost::PluginModule module(f.path);
        ASSERT_TRUE(module.Loaded()) << module.Error();
        zkthost::EffectInstance e(module.Entry(), zkthost::HostOptions());
        ASSERT_EQ(0, e.Send(PF_Cmd_GLOBAL_SETUP));
        // The flags answered at global setup must equal those in the file's PiPL resource.
        EXPECT_EQ(f.flags, uint32_t(e.LastOutData().out_flags));
    }
}

} // namespace
