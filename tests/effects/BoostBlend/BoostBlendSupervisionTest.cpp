// Boost Blend's mode names the two curve controls or greys them out.
#include "SupervisedEffect.h"

#include <cstring>

namespace {

// One instance is kept for the whole table, so each row also tests the change from the mode before
// it. "Bias" comes back after two greyed modes to show that live controls and their names are
// restored. Live gives one sign per parameter asked for, "+" for live and "-" for greyed.
TEST(BoostBlendSupervision, TheModeNamesOrDisablesTheCurveControls) {
    SupervisedEffect e("ZKT Boost Blend", ".ab8");
    struct Row {
        const char* mode;
        const char* live;
        const char* weight;
        const char* offset;
    };
    const Row rows[] = {
        {"Bias", "++", "Bias Min Weight", "Bias Offset"},
        {"Equal Power Pos", "--", "Unused", "Unused"},
        {"Exponential", "++", "Exponent", "Exponent Offset"},
        {"Equal Power Neg", "--", "Unused", "Unused"},
        {"Bias", "++", "Bias Min Weight", "Bias Offset"},
        {"Off", "--", "Unused", "Unused"},
    };
    for (const Row& r : rows) {
        e.Set(std::string("Mode=") + r.mode);
        EXPECT_EQ(r.live, e.Live({5, 6})) << r.mode;
        EXPECT_STREQ(r.weight, e.instance->Params().Definition(5).name) << r.mode;
        EXPECT_STREQ(r.offset, e.instance->Params().Definition(6).name) << r.mode;
    }
}

} // namespace
