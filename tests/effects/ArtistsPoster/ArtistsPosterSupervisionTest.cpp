// Artist's Poster seen from the host: its 68 parameters with their
// defaults, ranges and precision, and each class's colour live only while
// the class draws its colour.
#include "SupervisedEffect.h"

namespace {

// The colour rows, black, red, green, blue, magenta, yellow, cyan, white.
const std::initializer_list<int> kColourRows = {4, 7, 10, 13, 16, 19, 22, 25};

TEST(ArtistsPosterControls, DefaultsRangesAndPrecision) {
    SupervisedEffect e("ZKT Artists Poster");
    const auto& params = e.instance->Params();
    EXPECT_EQ(68, params.Count());
    const int defaults[8][3] = {{16, 16, 16},   {235, 16, 16},  {16, 235, 16},  {16, 16, 235},
                                {235, 16, 235}, {235, 235, 16}, {16, 235, 235}, {235, 235, 235}};
    int i = 0;
    for (int row : kColourRows) {
        const PF_Pixel& c = params.Definition(row).u.cd.value;
        EXPECT_EQ(defaults[i][0], c.red) << row;
        EXPECT_EQ(defaults[i][1], c.green) << row;
        EXPECT_EQ(defaults[i][2], c.blue) << row;
        ++i;
    }
    struct Slider {
        int row;
        double validMax, sliderMax, def;
        int precision;
    };
    const Slider sliders[] = {{5, 100, 100, 0, 1},   {26, 100, 100, 0, 1},  {28, 100, 100, 50, 1},
                              {30, 100, 100, 50, 1}, {32, 255, 100, 20, 0}, {34, 200, 20, 0, 2},
                              {35, 200, 20, 0, 2},   {36, 200, 20, 0, 2},   {38, 100, 100, 0, 1}};
    for (const Slider& s : sliders) {
        SCOPED_TRACE("row " + std::to_string(s.row));
        const PF_FixedSliderDef& d = params.Definition(s.row).u.fd;
        EXPECT_EQ(0, d.valid_min);
        EXPECT_EQ(int32_t(s.validMax * 65536), d.valid_max);
        EXPECT_EQ(0, d.slider_min);
        EXPECT_EQ(int32_t(s.sliderMax * 65536), d.slider_max);
        EXPECT_EQ(int32_t(s.def * 65536), d.value);
        EXPECT_EQ(s.precision, d.precision);
    }
    // Under 'FXTC' everything of the effect's own starts collapsed but
    // "Color Soften".
    for (int row = 2; row <= 38; ++row)
        EXPECT_EQ(row == 32 ? 0 : PF_ParamFlag_START_COLLAPSED,
                  params.Definition(row).flags & PF_ParamFlag_START_COLLAPSED)
            << row;
}

TEST(ArtistsPosterSupervision, OnlyColourClassesKeepTheirColourLive) {
    SupervisedEffect e("ZKT Artists Poster");
    e.Set("Red Threshold=40");
    EXPECT_EQ("++++++++", e.Live(kColourRows));
    e.Set("Magenta=Transparent");
    EXPECT_EQ("++++-+++", e.Live(kColourRows));
    e.Set("Magenta=Mix Layer");
    EXPECT_EQ("++++-+++", e.Live(kColourRows));
    e.Set("Black=Mix Layer");
    e.Set("White=Transparent");
    e.Set("Yellow=Transparent");
    EXPECT_EQ("-+++--+-", e.Live(kColourRows));
    e.Set("Magenta=Color");
    e.Set("Yellow=Color");
    EXPECT_EQ("-++++++-", e.Live(kColourRows));
    // Names stay; the mix sliders stay live.
    for (int row : kColourRows)
        EXPECT_STRNE("Unused", e.instance->Params().Definition(row).name) << row;
    EXPECT_EQ("++++++++", e.Live({5, 8, 11, 14, 17, 20, 23, 26}));
}

} // namespace
