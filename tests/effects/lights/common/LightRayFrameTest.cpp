// The ray lights' attenuation table: the luminance of the middle row over
// the white pixel's, under each law, in the build's own pixel scale; images
// without rows or columns give the empty table without reading a row.
#include "lights/common/LightRayFrame.h"

#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <cmath>

ZKT_BEGIN_NAMESPACE

namespace {

using lightrayframe::AttenuationLaw;
using lightrayframe::MakeAttenuationTable;

#if ZKT_IS_16BIT
constexpr EngineChannel kFull = 0x8000;
// 77 R + 150 G + 29 B, shifted by 7: white is 65536.
double Share(EngineChannel r, EngineChannel g, EngineChannel b) {
    return double((77u * r + 150u * g + 29u * b) >> 7) / 65536.0;
}
#else
constexpr EngineChannel kFull = 255;
// Unshifted: white is 255 * 256 = 65280.
double Share(EngineChannel r, EngineChannel g, EngineChannel b) {
    return double(77u * r + 150u * g + 29u * b) / 65280.0;
}
#endif

EnginePixel Grey(EngineChannel v) {
    EnginePixel p;
    p.alpha = kFull;
    p.red = p.green = p.blue = v;
    return p;
}

// An image whose rows are all `fill` except row `row`, painted by `paint`.
template <class Paint>
void Fill(PixWorld& world, SInt16 height, SInt16 width, SInt32 row, Paint paint) {
    ASSERT_TRUE(world.Size(ShortRect(0, 0, height, width)));
    for (SInt32 y = 0; y < height; ++y) {
        EnginePixel* line = world.LineStart(y);
        for (SInt32 x = 0; x < width; ++x)
            line[x] = y == row ? paint(x) : Grey(kFull / 3);
    }
}

TEST(LightRayAttenuation, WhiteAndBlackUnderEveryLaw) {
    for (const AttenuationLaw law :
         {AttenuationLaw::kLinear, AttenuationLaw::kSquared, AttenuationLaw::kSquareRoot}) {
        PixWorld white, black;
        Fill(white, 4, 3, 2, [](SInt32) { return Grey(kFull); });
        Fill(black, 4, 3, 2, [](SInt32) { return Grey(0); });
        const lightrayframe::AttenuationTable w = MakeAttenuationTable(white, law);
        const lightrayframe::AttenuationTable b = MakeAttenuationTable(black, law);
        ASSERT_EQ(3u, w.count);
        ASSERT_EQ(3u, b.count);
        for (UInt32 i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(1.0f, w.values[i]);
            EXPECT_FLOAT_EQ(0.0f, b.values[i]);
        }
    }
}

TEST(LightRayAttenuation, EachLawOfTheMiddleRowsLuminance) {
    // Half of full on every channel, and one column per pure channel.
    const EngineChannel half = kFull / 2;
    const EnginePixel columns[] = {Grey(half), Grey(0), Grey(0), Grey(0)};
    PixWorld image;
    Fill(image, 5, 4, 2, [&](SInt32 x) {
        EnginePixel p = columns[x];
        if (x == 1)
            p.red = kFull;
        if (x == 2)
            p.green = kFull;
        if (x == 3)
            p.blue = kFull;
        return p;
    });
    const double shares[] = {Share(half, half, half), Share(kFull, 0, 0), Share(0, kFull, 0),
                             Share(0, 0, kFull)};
    struct Law {
        AttenuationLaw law;
        double (*of)(double);
    };
    const Law laws[] = {{AttenuationLaw::kLinear, [](double s) { return s; }},
                        {AttenuationLaw::kSquared, [](double s) { return s * s; }},
                        {AttenuationLaw::kSquareRoot, [](double s) { return std::sqrt(s); }}};
    for (const Law& law : laws) {
        const lightrayframe::AttenuationTable table = MakeAttenuationTable(image, law.law);
        ASSERT_EQ(4u, table.count);
        for (UInt32 i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(float(law.of(shares[i])), table.values[i]) << "column " << i;
    }
#if ZKT_IS_16BIT
    // Half scale is half of white exactly.
    EXPECT_FLOAT_EQ(0.25f, MakeAttenuationTable(image, AttenuationLaw::kSquared).values[0]);
    EXPECT_FLOAT_EQ(0.70710678f,
                    MakeAttenuationTable(image, AttenuationLaw::kSquareRoot).values[0]);
#endif
}

TEST(LightRayAttenuation, OddHeightsReadTheRowAboveTheMiddle) {
    // Row height / 2: row 2 of 5 rows ((5 - 1) / 2) and of 4, row 0 of 1; the
    // other rows hold a third of white.
    for (const SInt16 height : {SInt16(5), SInt16(4), SInt16(1)}) {
        PixWorld image;
        Fill(image, height, 2, height / 2, [](SInt32) { return Grey(kFull); });
        const lightrayframe::AttenuationTable table =
            MakeAttenuationTable(image, AttenuationLaw::kLinear);
        ASSERT_EQ(2u, table.count);
        EXPECT_FLOAT_EQ(1.0f, table.values[0]) << "height " << height;
    }
}

TEST(LightRayAttenuation, NoRowsOrNoColumnsGiveTheEmptyTable) {
    PixWorld empty;
    const lightrayframe::AttenuationTable none =
        MakeAttenuationTable(empty, AttenuationLaw::kLinear);
    EXPECT_EQ(0u, none.count);
    EXPECT_EQ(nullptr, none.values.get());
    for (const ShortRect box : {ShortRect(0, 0, 4, 0), ShortRect(0, 0, 0, 4)}) {
        PixWorld flat;
        flat.Size(box);
        EXPECT_EQ(0u, MakeAttenuationTable(flat, AttenuationLaw::kSquareRoot).count);
    }
}

// "Attenuation" 7 to 12 asks for the profile, 7/10 linear, 8/11 squared,
// 9/12 square root; the switch byte asks for it at any other setting, with
// the linear law.
TEST(LightRayAttenuation, TheProfileRuleByTheSettingAndTheSwitch) {
    struct Case {
        UInt8 attenuation, tableSwitch;
        bool wanted;
        AttenuationLaw law;
    };
    const Case cases[] = {
        {0, 0, false, AttenuationLaw::kLinear},     {6, 0, false, AttenuationLaw::kLinear},
        {13, 0, false, AttenuationLaw::kLinear},    {7, 0, true, AttenuationLaw::kLinear},
        {8, 0, true, AttenuationLaw::kSquared},     {9, 0, true, AttenuationLaw::kSquareRoot},
        {10, 0, true, AttenuationLaw::kLinear},     {11, 0, true, AttenuationLaw::kSquared},
        {12, 0, true, AttenuationLaw::kSquareRoot}, {0, 1, true, AttenuationLaw::kLinear},
        {3, 255, true, AttenuationLaw::kLinear},    {11, 4, true, AttenuationLaw::kSquared}};
    for (const Case& c : cases) {
        AttenuationLaw law = AttenuationLaw::kSquared;
        const bool wanted = lightrayframe::ProfileAttenuationLaw(c.attenuation, c.tableSwitch, law);
        EXPECT_EQ(c.wanted, wanted) << int(c.attenuation) << "/" << int(c.tableSwitch);
        if (c.wanted) {
            EXPECT_EQ(c.law, law) << int(c.attenuation) << "/" << int(c.tableSwitch);
        }
    }
}

} // namespace

ZKT_END_NAMESPACE
