// RGB Blend and Composite seen from the host: their 68 rows under the
// host IDs of their tables, the geometry group both build alike, and the
// "Mix Back" popup naming and greying the two mix-back sliders.
#include "SupervisedEffect.h"

#include <string>

namespace {

// One parameter set of the suite. The position in ids is the row itself, so an entry inserted or
// dropped shifts the expected ID of each row after it.
struct Effect {
    const char* file;
    const char* extension;
    // The host IDs of the own rows 0..38; the chooser's follow.
    int32_t ids[39];
};

// IDs don't rise with the rows. In the first table rows 13 to 17 hold 37, 39, 40, 41, 38: the row
// that closes the geometry group has a lower ID than the three before it.
const Effect kEffects[] = {
    {"ZKT RGB Blend", ".aex", {0,  1,  2,  27, 28, 29, 30, 31, 32, 33, 34, 35, 36,
                               37, 39, 40, 41, 38, 3,  4,  5,  6,  7,  8,  20, 21,
                               25, 9,  11, 12, 13, 42, 16, 17, 18, 26, 22, 23, 24}},
    {"ZKT Composite", ".ab8", {0,  1,  2,  23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                               33, 35, 36, 37, 34, 7,  8,  9,  38, 5,  6,  15, 16,
                               17, 18, 19, 20, 21, 22, 4,  3,  10, 14, 11, 12, 13}},
};

// Shared by both effects and read at row - 39, so row 39 expects 986 and row 67, the last, expects
// 974 from index 28.
const int32_t kChooserIDs[29] = {986, 950, 951, 988, 977, 989, 955, 956, 957, 958,
                                 959, 982, 961, 960, 962, 978, 979, 963, 964, 965,
                                 966, 967, 968, 969, 970, 971, 972, 980, 974};

class MixLayerHost : public ::testing::TestWithParam<Effect> {};

// Row 0 is not compared; the leading 0 in each table only keeps ids[row] aligned with the rows.
TEST_P(MixLayerHost, RowsAndTheirHostIDs) {
    SupervisedEffect e(GetParam().file, GetParam().extension);
    // An ASSERT, so that a wrong count ends the test before the loop reads definitions up to row
    // 67.
    ASSERT_EQ(68, e.instance->Params().Count());
    for (int row = 1; row < 68; ++row)
        EXPECT_EQ(row < 39 ? GetParam().ids[row] : kChooserIDs[row - 39], e.Def(row).uu.id)
            << "row " << row;
}

TEST_P(MixLayerHost, TheGeometryGroup) {
    SupervisedEffect e(GetParam().file, GetParam().extension);
    struct Row {
        int row;
        const char* name;
        int32_t type;
    };
    const Row rows[] = {
        {3, "Apply Geometrics to Mix Layer", PF_Param_CHECKBOX},
        {4, "Mix Layer Geometrics", PF_Param_GROUP_START},
        {5, "Source Opaque", PF_Param_CHECKBOX},
        {6, "Lock to Scale X", PF_Param_CHECKBOX},
        {7, "Scale X", PF_Param_FIX_SLIDER},
        {8, "Scale Y", PF_Param_FIX_SLIDER},
        {9, "Position XY", PF_Param_POINT},
        {10, "Position Z", PF_Param_FIX_SLIDER},
        {11, "Tumble", PF_Param_ANGLE},
        {12, "Spin", PF_Param_ANGLE},
        {13, "Rotate", PF_Param_ANGLE},
        {14, "Crop Top-Left", PF_Param_POINT},
        {15, "Crop Bot-Right", PF_Param_POINT},
        {16, "Blend", PF_Param_FIX_SLIDER},
        {17, "", PF_Param_GROUP_END},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_STREQ(r.name, e.Def(r.row).name);
        EXPECT_EQ(r.type, e.Def(r.row).param_type);
    }
    EXPECT_EQ(0, e.Def(3).u.bd.dephault);
    EXPECT_EQ(0, e.Def(5).u.bd.dephault);
    EXPECT_EQ(1, e.Def(6).u.bd.dephault);
    // A checkbox has two texts: the row's name, checked in the loop above, and this label beside
    // the box.
    EXPECT_STREQ("Opaque", e.Def(5).u.bd.nameptr);
    // Scale from the dictionary: 0..6000, slider 0..600, 100.
    const PF_FixedSliderDef& scale = e.Def(7).u.fd;
    EXPECT_EQ(0, scale.valid_min);
    // Sliders hold 16.16 fixed point, so a whole number n is n << 16. The valid range bounds what
    // can be typed, the slider range only what can be dragged.
    EXPECT_EQ(6000 << 16, scale.valid_max);
    EXPECT_EQ(600 << 16, scale.slider_max);
    EXPECT_EQ(100 << 16, scale.dephault);
    EXPECT_EQ(1, scale.precision);
    const PF_FixedSliderDef& z = e.Def(10).u.fd;
    // Declared as value x 65536 + 0.5, truncated.
    EXPECT_EQ(-20 * 65536 + 1, z.valid_min);
    // Above zero the added half is lost in the truncation, so no + 1 here. 30000 << 16 is
    // 1966080000, which still fits 32 bits.
    EXPECT_EQ(30000 << 16, z.valid_max);
    // -5 x 65536 + 0.5 is -327679.5, and truncation toward zero gives -327679, one above the exact
    // value.
    EXPECT_EQ(-5 * 65536 + 1, z.slider_min);
    EXPECT_EQ(5 << 16, z.slider_max);
    EXPECT_EQ(2, z.precision);
    // The percentage slider: 0..100 shown with a percent sign.
    const PF_FixedSliderDef& blend = e.Def(16).u.fd;
    EXPECT_EQ(0, blend.valid_min);
    EXPECT_EQ(100 << 16, blend.valid_max);
    EXPECT_EQ(0, blend.slider_min);
    EXPECT_EQ(100 << 16, blend.slider_max);
    EXPECT_EQ(0, blend.dephault);
    EXPECT_EQ(1, blend.precision);
    EXPECT_NE(0, blend.display_flags & PF_ValueDisplayFlag_PERCENT);
    // The crop corners default to the frame's corners.
    EXPECT_EQ(0, e.Def(14).u.td.x_dephault);
    EXPECT_EQ(0, e.Def(14).u.td.y_dephault);
    // Point defaults are percentages of the frame in 16.16, not pixels: 100 is the far edge and 50
    // the middle.
    EXPECT_EQ(100 << 16, e.Def(15).u.td.x_dephault);
    EXPECT_EQ(100 << 16, e.Def(15).u.td.y_dephault);
    EXPECT_EQ(50 << 16, e.Def(9).u.td.x_dephault);
}

// The steps share one instance and their order counts: the last choice must undo what "Slider"
// did, giving row 37 its "Min" name back and making row 38 live again.
TEST_P(MixLayerHost, MixBackNamesAndGreysItsSliders) {
    SupervisedEffect e(GetParam().file, GetParam().extension);
    // Before any supervision the slider carries both names.
    EXPECT_STREQ("Mix Back/Mix Back Min", e.Def(37).name);
    // Without this flag the host would not tell the effect that the popup changed, and the sliders
    // could not follow it.
    EXPECT_NE(0, e.Def(36).flags & PF_ParamFlag_SUPERVISE);
    e.Set("Mix Back=PixelChooser");
    e.Expect(37, "Mix Back Min");
    e.Expect(38, "Mix Back Max");
    e.Set("Mix Back=Slider");
    e.Expect(37, "Mix Back");
    e.Expect(38, kOff);
    e.Set("Mix Back=Original Alpha");
    e.Expect(37, "Mix Back Min");
    e.Expect(38, "Mix Back Max");
}

INSTANTIATE_TEST_SUITE_P(BothEffects, MixLayerHost, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<Effect>& info) {
                             // substr(4) drops the "ZKT " prefix. Test names can't hold spaces,
                             // hence the mapping; any other file becomes "Composite", so a third
                             // effect needs its own branch to keep the names unique.
                             return std::string(info.param.file).substr(4) == "RGB Blend"
                                        ? std::string("RGBBlend")
                                        : std::string("Composite");
                         });

} // namespace
