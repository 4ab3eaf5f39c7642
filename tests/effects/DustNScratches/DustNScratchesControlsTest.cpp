// Dust and Scratches' controls as the host shows them: three sliders of two
// decimals ahead of the pixel chooser, "Radius" sliding over 1 to 10 but
// taking up to 100, and the host parameter IDs of the table's rows.
#include "SupervisedEffect.h"

namespace {

TEST(DustNScratchesControls, SlidersAndHostIDs) {
    SupervisedEffect e("ZKT DustNScratches", ".ab8");
    ASSERT_EQ(34, e.instance->Params().Count());
    EXPECT_EQ(2, e.RowOf(801));
    EXPECT_EQ(3, e.RowOf(802));
    EXPECT_EQ(4, e.RowOf(520));
    EXPECT_EQ(5, e.RowOf(0x610021));
    EXPECT_EQ(33, e.RowOf(0x61001C));
    struct Range {
        int row;
        int validMin, validMax, sliderMin, sliderMax, def;
    };
    const Range ranges[] = {{2, 1, 100, 1, 10, 2}, {3, 0, 100, 0, 100, 10}, {4, 0, 100, 0, 100, 0}};
    for (const Range& r : ranges) {
        const PF_FixedSliderDef& d = e.Def(r.row).u.fd;
        EXPECT_EQ(r.validMin * 65536, d.valid_min) << r.row;
        EXPECT_EQ(r.validMax * 65536, d.valid_max) << r.row;
        EXPECT_EQ(r.sliderMin * 65536, d.slider_min) << r.row;
        EXPECT_EQ(r.sliderMax * 65536, d.slider_max) << r.row;
        EXPECT_EQ(r.def * 65536, d.dephault) << r.row;
        EXPECT_EQ(2, d.precision) << r.row;
    }
    EXPECT_STREQ("Radius", e.Def(2).name);
    EXPECT_STREQ("Mix with Original", e.Def(4).name);
}

} // namespace
