// Velocity Remap's parameters as the host sees them, and its supervision:
// the blending rows live, greyed out or renamed by the chosen mode, both
// builds alike.
#include "HostProgram.h"
#include "SupervisedEffect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the parameter list the host program prints, then drives a loaded effect through a chain
// of settings and reads back which rows are live and what they are called. The constants are
// positions in that list, not parameter IDs. Every step acts on the same instance and builds on
// the settings before it, so the order matters.
constexpr int kMode = 6, kAmount = 7, kExtra1 = 8, kExtra2 = 9, kMix = 10;

TEST(VelocityRemapHost, IDsDoNotFollowTheControlOrder) {
    const std::string json = HostProgramOutput("--json", "params 'ZKT Velocity Remap'");
    // Indexed by position: the amount at position 7 has ID 20, the mix at position 10 has ID 8.
    const double kIDs[] = {0, 1, 2, 3, 4, 5, 6, 20, 7, 11, 8, 13, 16, 14, 15, 18, 17};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(kIDs[i], JsonNumber(JsonRow(json, i), "id")) << i;
    // No row follows the seventeenth, so an added parameter fails here.
    EXPECT_TRUE(JsonRow(json, 17).empty());
}

void DefaultsAndModes(const char* file, const char* extension) {
    SCOPED_TRACE(extension);
    SupervisedEffect e(file, extension);
    e.Set("Velocity=50");
    // One sign for each row asked for, in that order: plus for live, minus for not.
    EXPECT_EQ("++---", e.Live({kMode, kAmount, kExtra1, kExtra2, kMix}));
    e.Expect(kExtra1, kOff);
    e.Expect(kExtra2, kOff);
    EXPECT_STREQ("Boost Mix", e.Def(kMix).name);
    e.Set("Frame Blending Mode=Boost Exponential");
    e.Expect(kExtra1, "Exponent");
    e.Expect(kExtra2, "Exponent Offset");
    e.Expect(kMix, "Boost Mix");
    EXPECT_EQ("+-+++", e.Live({kMode, kAmount, kExtra1, kExtra2, kMix}));
    e.Set("Frame Blending Mode=Boost Bias");
    e.Expect(kExtra1, "Bias Min Weight");
    e.Expect(kExtra2, "Bias Offset");
    // The first pass comes from Boost Bias, where both extra rows were live, so it shows them
    // being switched off.
    for (const char* mode : {"Boost Equal Power Pos", "Boost Equal Power Neg"}) {
        e.Set(std::string("Frame Blending Mode=") + mode);
        EXPECT_EQ("+---+", e.Live({kMode, kAmount, kExtra1, kExtra2, kMix})) << mode;
        e.Expect(kExtra1, kOff);
    }
    e.Set("Frame Blending Mode=Fast");
    EXPECT_EQ("+----", e.Live({kMode, kAmount, kExtra1, kExtra2, kMix}));
    // Boost Bias is chosen first so that switching blending off has live rows to turn off.
    e.Set("Frame Blending Mode=Boost Bias");
    e.Set("Frame Blending=0");
    EXPECT_EQ("-----", e.Live({kMode, kAmount, kExtra1, kExtra2, kMix}));
    e.Expect(kExtra1, kOff);
    // The choice stays and applies again.
    e.Set("Frame Blending=1");
    // The mode is not set again, so the name can only come from the choice kept while blending was
    // off.
    e.Expect(kExtra1, "Bias Min Weight");
    EXPECT_STREQ("Frame Blending Mode", e.Def(kMode).name);
}

TEST(VelocityRemapSupervision, RowsFollowTheModeInBothBuilds) {
    DefaultsAndModes("ZKT Velocity Remap", ".aex");
    DefaultsAndModes("Lib/ZKT3BitDepthSupport/ZKT Velocity Remap", ".ab8");
}

} // namespace
