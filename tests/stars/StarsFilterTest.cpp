// The star effect's class against both engines: its identity answers, the
// dictionary that the first construction fills and later ones leave alone,
// and the choke amount that must grow the map at full choke.
#include "StarsFilter.h"
#include "TestHost.h"
#include "image/PixWorld.h"
#include "params/ParamDescriptionOwner.h"
#include "WritablePixels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace zkt;
using namespace zkt::StarsFilterNS;

namespace {

class StarsEffect : public ::testing::Test {
protected:
    void SetUp() override {
        PushFilterIDforParameters(119);
        fEffect.reset(new StarsFilter);
    }
    void TearDown() override {
        fEffect.reset();
        PopFilterIDforParameters();
    }
    std::unique_ptr<StarsFilter> fEffect;
};

TEST_F(StarsEffect, Answers) {
    EXPECT_STREQ("ZKT Stars", fEffect->GetFilterName());
    EXPECT_STREQ("ZKT Stars", fEffect->GetPresetMatchName());
    EXPECT_EQ(26, fEffect->GetNumberOfParams());
    EXPECT_EQ(0x180E01u, fEffect->GetMyVersion());
    EXPECT_EQ(4, fEffect->GetMyOutFlags());
    EXPECT_EQ(1, fEffect->NumSources());
    EXPECT_EQ(0, fEffect->IsMPFilter());
    EXPECT_EQ(23, fEffect->GetFilterNameStringID());
    EXPECT_EQ(7, fEffect->MapControlID(7));
    char about[512] = {};
    EXPECT_EQ(0, fEffect->About(about));
    EXPECT_EQ(0, std::strncmp(about, "ZKT Stars3.0\n", 13)) << about;
}

TEST_F(StarsEffect, TheDictionaryIsFilledOnce) {
    ParamDescription& d = fEffect->GetParamInfo();
    EXPECT_EQ(0x44000Au, d[0x440009].GetMasterParamNo());
    EXPECT_EQ(0x440009u, d[0x44000A].GetMasterParamNo());
    EXPECT_EQ(10000.0f, d[0x440009].GetMaxValue());
    EXPECT_EQ(400.0f, d[0x440009].GetMaxSliderValue());
    EXPECT_EQ(1, d[0x440004].GetParameterType());
    EXPECT_EQ(-35999.0f, d[0x440004].GetMinValue());
    EXPECT_EQ(-360.0f, d[0x440004].GetMinSliderValue());
    EXPECT_EQ(2, d[0x440001].GetParameterType());
    EXPECT_EQ(3, d[0x440002].GetParameterType());
    EXPECT_EQ(12, d[0x44000B].GetParameterType());
    EXPECT_EQ(1u, d[0x440803].GetDefaultValue().GetUInt32());
    EXPECT_EQ(14, d[0x440809].GetParameterType());
    EXPECT_EQ(2, d[0x440011].GetPrecision());
    EXPECT_FALSE(d.exists(0x440808));
    // A changed entry survives the next construction.
    d[0x440003] = ParamDescriptor(0.0f, 3.0f, 1.0f, 0, 0);
    StarsFilter second;
    EXPECT_EQ(3.0f, second.GetParamInfo()[0x440003].GetMaxValue());
    EXPECT_FALSE(second.GetParamInfo().exists(0x440808));
    d[0x440003] = ParamDescriptor(0.0f, 10.0f, 0.0f, 10.0f, 0.5f, 0, 0);
}

TEST(StarsChoke, TheAmountSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float choke, fullScale;
        SInt32 amount;
    } rows[] = {
        {100, 32768, INT32_MAX},    // 2^31 held below the sign
        {100, 255, 255 * 65536},    // the 8-bit full scale
        {50, 32768, 16384 * 65536}, // half of the 16-bit scale
        {0, 32768, 0},
        {nan, 255, 0},
        {-1e9f, 32768, INT32_MIN},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.amount, ChokeAmount(r.choke, r.fullScale)) << r.choke << " " << r.fullScale;
}

// Full choke grows a lone opaque pixel over the whole row; it never erodes.
TEST(StarsChoke, FullChokeGrowsTheMap) {
    TestHost host;
    constexpr SInt32 F = kEngineChannelMax;
    PixWorld map(7, 1);
    for (SInt32 c = 0; c < 7; ++c)
        pixtest::WritablePixel(map, 0, c).alpha = PixWorld::ChannelValue(c == 3 ? F : 0);
    map.ChokeAlphaRect(&host, ChokeAmount(100, ZKT_IS_16BIT ? 32768.0f : 255.0f), map.Box());
    for (SInt32 c = 0; c < 7; ++c)
        EXPECT_EQ(F, map.Pixel(0, c).alpha) << c;
}

} // namespace
