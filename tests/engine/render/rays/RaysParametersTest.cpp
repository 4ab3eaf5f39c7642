// The Rays dictionary and control table.
#include "RaysParameters.h"

#include "params/ParamDescriptionOwner.h"
#include "render/rays/RaysParams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zkt;
using namespace zkt::rays;

namespace {

// The dictionary of filter 70 as an effect object sees it.
struct Bound {
    // The order matters: the dictionary is filled first, and the owner is created while the filter
    // ID is still pushed, so that it is made for this filter. The pop then restores the previous
    // state for other tests.
    Bound() {
        PushFilterIDforParameters(kRaysFilterID);
        InitRaysParameterMap(*GetParamDescriptionForFilter(gParamDescriptions(), kRaysFilterID));
        owner = std::make_unique<ParamDescriptionOwner>();
        PopFilterIDforParameters();
    }
    std::unique_ptr<ParamDescriptionOwner> owner;
};

} // namespace

TEST(RaysParameters, DefaultsThroughTheSubIndexRule) {
    Bound b;
    const ParamDescriptionOwner& d = *b.owner;
    // IDs that differ only in the sub-index digit may share a default, as 0x5D0024, 0x5D2024 and
    // 0x5D4024 do with 25, or have their own, as 0x5D0020 with 50 and 0x5D1020 with 60.
    const struct {
        UInt32 id;
        float want;
    } floats[] = {{kRayCenterXID, 0.5f}, {kRayCenterYID, 0.5f}, {kRotationID, 90},
                  {kCountID, 20},        {0x5D0024, 25},        {0x5D2024, 25},
                  {0x5D4024, 25},        {0x5D5025, 0},         {0x5D0020, 50},
                  {0x5D1020, 60},        {0x5D1021, 60},        {kFocusOutsideFalloffID, 100}};
    for (const auto& c : floats)
        EXPECT_EQ(c.want, d.GetDefaultValue(c.id).GetFloat()) << std::hex << c.id;
    // Options are read as unsigned integers, so the layer default of -1 is compared as UInt32(-1).
    const struct {
        UInt32 id, want;
    } options[] = {{0x5D0022, 1},       {0x5D1022, 0},        {0x5D2022, 0},
                   {0x5D3022, 3},       {0x5D4022, 0},        {0x5D5022, 0},
                   {0x5D0023, 1},       {0x5D1023, 1},        {kFinalApplyModeID, 12},
                   {kBlurQualityID, 5}, {kRayOnRayModeID, 3}, {kObscurationLayerID, UInt32(-1)}};
    for (const auto& c : options)
        EXPECT_EQ(c.want, d.GetDefaultValue(c.id).GetUInt32()) << std::hex << c.id;
    const Pix32 inside = d.GetDefaultValue(kInsideColorID).GetPix32();
    EXPECT_EQ(255, inside.alpha);
    EXPECT_EQ(170, inside.red);
    EXPECT_EQ(0, inside.green + inside.blue);
    const Pix32 glow = d.GetDefaultValue(kGlowOutsideColorID).GetPix32();
    EXPECT_EQ(85, glow.red);
    EXPECT_EQ(0, glow.green);
    EXPECT_EQ(85, glow.blue);

    // 0x5D4024 has no descriptor of its own and answers 0x5D0024's.
    EXPECT_EQ(0, d.GetParameterType(0x5D4024));
    // The limits and the precision fall back in the same way as the default, while the type above
    // does not and reads 0.
    EXPECT_EQ(-10000.0f, d.GetMinFloat(0x5D4024));
    EXPECT_EQ(200.0f, d.GetMaxSliderFloat(0x5D4024));
    EXPECT_EQ(2, d.GetPrecision(0x5D4024));
    EXPECT_EQ(1, d.GetParameterType(kRotationID));
    EXPECT_EQ(12, d.GetParameterType(kInsideColorID));
    EXPECT_EQ(0, d.GetAnimatable(kScaleThicknessToCountID));
    EXPECT_EQ(1, d.GetAnimatable(kNormalizeColorsID));
    // Descriptors without a control keep their values.
    EXPECT_EQ(60.0f, d.GetDefaultValue(0x5C0035).GetFloat());
    EXPECT_EQ(25, d.GetParameterType(0x5D0007));
    EXPECT_EQ(-300.0f, d.GetMinSliderFloat(0x5D0011));
}

// Filling adds only missing entries. The count is replaced between two fills, and its default of 7
// and maximum of 9 must survive with the map size unchanged; a fill that overwrote would bring
// back the default of 20.
TEST(RaysParameters, ALaterFillKeepsTheFirstDescriptors) {
    ParamDescription d;
    InitRaysParameterMap(d);
    const size_t size = d.GetMap().size();
    d[kCountID] = ParamDescriptor(0.0f, 9.0f, 7.0f, 0, 0);
    InitRaysParameterMap(d);
    EXPECT_EQ(size, d.GetMap().size());
    EXPECT_EQ(7.0f, d[kCountID].GetDefaultValue().GetFloat());
    EXPECT_EQ(9.0f, d[kCountID].GetMaxValue());
}

TEST(RaysParameters, ControlTable) {
    const AEParamInfo* rows = RaysParamRows();
    // Rows are addressed by position, so adding or moving a row in the table shifts every case
    // after it. The cases are samples spread from the first row to row 110.
    const struct {
        int row;
        SInt32 id;
        const char* name;
        SInt32 count, flags;
    } cases[] = {{0, 0, "", 0, 0x20},
                 {1, 1, "ZKT Rays", 0, 0x20},
                 {2, 0x4F000F, "Ray Center", 2, 0x20},
                 {4, 0x4F00B2, "Final Apply Mode", 27, 0},
                 {7, 0x5D000B, "Count", 0, 0x20},
                 {11, 0x5D004D, "Scale Thickness to Count", 2, 0},
                 {40, 0x5D0037, "Angular Splits", 2, 0x20},
                 {44, 0x5D0039, "Split Variance Type", 19, 0},
                 {73, 0x5D0022, "Variance 1 Destination 1", 17, 0},
                 {96, 0x5D5025, "Variance 2 Skip 3", 0, 0x20},
                 {100, 0x4F00A6, "Obscuration Type", 11, 0},
                 {107, 0x5D0031, "", 2, 0x20},
                 {110, 0x5E00B3, "Reduce Flicker", 4, 0}};
    for (const auto& c : cases) {
        const AEParamInfo& r = rows[c.row];
        EXPECT_EQ(c.id, r.GetParamID()) << c.row;
        EXPECT_STREQ(c.name, r.fName) << c.row;
        EXPECT_EQ(c.count, r.fCount) << c.row;
        EXPECT_EQ(c.flags, r.fFlags) << c.row;
        EXPECT_FALSE(r.fDefaultGiven) << c.row;
    }
    const std::string destinations = rows[88].fPopupText;
    // The tabs are part of the stored popup text and have to match exactly.
    EXPECT_NE(std::string::npos, destinations.find("|Colors HLS\t\t\t\t|Gradient Center|"));
    // The last 19 characters are compared, which pins the end of the list including the space
    // after Width.
    EXPECT_EQ("|Focus|Focus Width ", destinations.substr(destinations.size() - 19));
    EXPECT_NE(std::string::npos,
              std::string(rows[100].fPopupText)
                  .find("Color Multiply" + std::string(13, '\t') + "|Color Screen"));
    // A row without a popup must hold an empty string; a null pointer would fail this comparison.
    EXPECT_STREQ("", rows[11].fPopupText);
    // Every row's ID is described, except the input layer and the header.
    ParamDescription d;
    // A fresh local dictionary keeps this check independent of what other tests put into the
    // shared one.
    InitRaysParameterMap(d);
    // Starts at 2 to pass over the two rows with IDs 0 and 1. Each ID is folded before the lookup
    // because one with a sub-index can lack a descriptor of its own, as 0x5D4024 does.
    for (int i = 2; i < kRaysParamRowCount; ++i)
        EXPECT_TRUE(d.exists(FoldParamID(UInt32(rows[i].GetParamID())))) << i;
}
