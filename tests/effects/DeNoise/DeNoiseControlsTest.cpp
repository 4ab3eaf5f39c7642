// DeNoise's controls as a host other than the maker's shows them: no
// "Source Layer" of its own, "Value Range" 10 and "Mix with Original" 0
// over 0 to 100 with two decimals.
#include "SupervisedEffect.h"

namespace {

TEST(DeNoiseControls, DefaultsAndTheMakersHostOnlyLayer) {
    SupervisedEffect e("ZKT DeNoise");
    EXPECT_EQ(-1, e.RowOf(851));
    const int range = e.RowOf(801), mix = e.RowOf(520);
    ASSERT_LT(0, range);
    ASSERT_LT(0, mix);
    EXPECT_EQ(range + 1, mix);
    for (int row : {range, mix}) {
        const PF_FixedSliderDef& d = e.Def(row).u.fd;
        EXPECT_EQ(0, d.valid_min) << row;
        EXPECT_EQ(100 * 65536, d.valid_max) << row;
        EXPECT_EQ(100 * 65536, d.slider_max) << row;
        EXPECT_EQ(2, d.precision) << row;
    }
    EXPECT_EQ(10 * 65536, e.Def(range).u.fd.dephault);
    EXPECT_EQ(0, e.Def(mix).u.fd.dephault);
}

} // namespace
