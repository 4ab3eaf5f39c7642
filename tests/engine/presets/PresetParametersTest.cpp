// The preset file form, byte for byte, and what a damaged file does.
#include "presets/PresetParameters.h"

#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "shell/FilterShell.h"

#include "AlertCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes WriteOut(PresetParameters& p, const SInt32* ids = nullptr, UInt32 count = 0,
               int16_t* status = nullptr) {
    HandleStruct* h = nullptr;
    int16_t error;
    {
        StreamOutHandle<BigEndian> out(h, 8096);
        p.Write(out, ids, count);
        error = out.GetError();
    }
    if (status)
        *status = error;
    Bytes bytes(h->data, h->data + GetHandleStructSize(h));
    DisposeHandleStruct(h);
    return bytes;
}

int16_t ReadIn(PresetParameters& p, const Bytes& bytes) {
    StreamInPointer<BigEndian> in(bytes.data(), static_cast<int32_t>(bytes.size()));
    p.Read(in);
    return in.GetError();
}

void Be32(Bytes& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<uint8_t>(v >> shift));
}

// Two records: ID 5 slider 0x10000, ID 9 popup 3 with a colour.
PresetParameters TwoRecords() {
    PresetParameters p(2, nullptr);
    p.SetPresetName(reinterpret_cast<const unsigned char*>("\x02Pr"));
    p.SetFilterName(reinterpret_cast<const unsigned char*>("\x01G"));
    p.SetPresetParamID(0, 5);
    p.SetSliderValue(0, 0x10000);
    p.SetPresetParamID(1, 9);
    p.SetPopupValue(1, 3);
    p.SetColorValue(1, PF_Pixel{0xFF, 0x10, 0x20, 0x30});
    return p;
}

const Bytes kRecords = {0,    0,    0,    2,               // N
                        0,    0,    0,    5,   0, 0, 0, 0, // ID 5, choice
                        0,    1,    0,    0,   0, 0, 0, 0, // value, pointY
                        0,    0,    0,    0,               // colour
                        0,    0,    0,    9,   0, 0, 0, 3, // ID 9, choice 3
                        0,    0,    0,    0,   0, 0, 0, 0, // value, pointY
                        0xFF, 0x10, 0x20, 0x30};           // alpha, red, green, blue

TEST(PresetParameters, WithoutBlocksIsVersionTwo) {
    PresetParameters p = TwoRecords();
    p.SetSharesLightRaysPresets(true);
    Bytes expected = {0, 2, 2, 'P', 'r', 1, 'G', 1};
    expected.insert(expected.end(), kRecords.begin(), kRecords.end());
    EXPECT_EQ(expected, WriteOut(p));

    PresetParameters back(0, nullptr);
    ASSERT_EQ(0, ReadIn(back, expected));
    EXPECT_EQ(2, back.GetNumParams());
    EXPECT_TRUE(back.GetSharesLightRaysPresets());
    EXPECT_EQ(expected, WriteOut(back));
}

TEST(PresetParameters, ABlockMakesVersionThreeWithATerminator) {
    PresetParameters p(0, nullptr); // empty names take one byte each
    HandleStruct* data = NewHandleStruct(3);
    data->data[0] = 'a';
    data->data[1] = 'b';
    data->data[2] = 'c';
    p.AddNewBlock(7, data);
    data->data[0] = 'z'; // the preset holds its own copy
    DisposeHandleStruct(data);
    Bytes expected = {0,   3,   0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 3, 'a',
                      'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, WriteOut(p));

    PresetParameters back(0, nullptr);
    ASSERT_EQ(0, ReadIn(back, expected));
    ASSERT_EQ(1, back.NumPresetBlocks());
    EXPECT_EQ(7, back.GetBlockTag(0));
    HandleStruct* out = nullptr;
    back.GetBlockHandle(0, out);
    ASSERT_EQ(3, GetHandleStructSize(out));
    EXPECT_EQ('a', out->data[0]);
    DisposeHandleStruct(out);

    PresetParameters copy = back; // blocks are copied deeply
    back = PresetParameters(0, nullptr);
    EXPECT_EQ(expected, WriteOut(copy));
}

TEST(PresetParameters, OldVersionsAndATerminatorWithASize) {
    // Version 1: no flag byte, no blocks.
    Bytes v1 = {0, 1, 0, 0};
    v1.insert(v1.end(), kRecords.begin(), kRecords.end());
    PresetParameters p(0, nullptr);
    p.SetSharesLightRaysPresets(true);
    ASSERT_EQ(0, ReadIn(p, v1));
    EXPECT_FALSE(p.GetSharesLightRaysPresets());
    aecontrol r;
    ASSERT_TRUE(p.GetParamValue(9, r));
    EXPECT_EQ(3, r.choice);
    EXPECT_EQ(0x30, r.color.blue);

    // Version 3 whose terminator carries a size: the size is consumed.
    Bytes v3 = {0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20};
    v3.insert(v3.end(), kRecords.begin(), kRecords.end());
    ASSERT_EQ(0, ReadIn(p, v3));
    EXPECT_EQ(0, p.NumPresetBlocks());
    EXPECT_EQ(2, p.GetNumParams());
}

TEST(PresetParameters, DamagedFilesFailWithoutTrustingTheirSizes) {
    Bytes good = {0, 2, 0, 0, 0};
    good.insert(good.end(), kRecords.begin(), kRecords.end());

    Bytes v4 = good;
    v4[1] = 4;
    Bytes truncated(good.begin(), good.end() - 1);
    Bytes hugeCount = {0, 2, 0, 0, 0};
    Be32(hugeCount, 0x7FFFFFFF);
    Bytes negativeCount = {0, 2, 0, 0, 0};
    Be32(negativeCount, 0xFFFFFFFF);
    Bytes hugeBlock = {0, 3, 0, 0, 0, 0, 0, 0, 1};
    Be32(hugeBlock, 0x7FFFFFF0);
    hugeBlock.insert(hugeBlock.end(), {1, 2, 3});
    Bytes negativeBlock = {0, 3, 0, 0, 0, 0, 0, 0, 1};
    Be32(negativeBlock, 0x80000000);
    Bytes nameBeyondEnd = {0, 2, 9, 'a'};

    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {{"version 4", v4},
                 {"truncated record", truncated},
                 {"count beyond the data", hugeCount},
                 {"negative count", negativeCount},
                 {"block beyond the data", hugeBlock},
                 {"negative block size", negativeBlock},
                 {"name beyond the data", nameBeyondEnd},
                 {"empty", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlertCapture alerts;
        PresetParameters p = TwoRecords();
        EXPECT_NE(0, ReadIn(p, c.bytes));
        EXPECT_LE(p.GetControlList().size(), 2u);
        EXPECT_EQ(0, p.NumPresetBlocks());
        EXPECT_TRUE(alerts.alerts().empty());
    }
    PresetParameters p(0, nullptr);
    EXPECT_EQ(-36, ReadIn(p, v4));

    // A stream that already failed reads nothing.
    StreamInPointer<BigEndian> failed(good.data(), static_cast<int32_t>(good.size()));
    failed.SetError(-39);
    p.Read(failed);
    EXPECT_EQ(-36, failed.GetError());
    EXPECT_EQ(0, failed.GetPosition());
}

TEST(PresetParameters, AnIDListWritesOnlyTheListedRecords) {
    PresetParameters p = TwoRecords();
    const SInt32 ids[] = {9, 77, 5};
    const SInt32 one[] = {9, 78};
    EXPECT_EQ(8u + 4 + 40, WriteOut(p, ids, 3).size());
    Bytes bytes = WriteOut(p, one, 2);
    Bytes expected = {0, 2, 2, 'P', 'r', 1, 'G', 0, 0, 0, 0, 1};
    expected.insert(expected.end(), kRecords.begin() + 24, kRecords.end());
    EXPECT_EQ(expected, bytes);

    // Unsupported controls are not written.
    p.SetNumUnsupportedParams(1);
    PresetParameters back(0, nullptr);
    ASSERT_EQ(0, ReadIn(back, WriteOut(p)));
    EXPECT_EQ(1, back.GetNumParams());
    EXPECT_EQ(5, back.GetPresetParamID(0));
}

TEST(PresetParameters, RecordLookupAndSetters) {
    PresetParameters p(3, nullptr);
    p.SetPresetParamID(0, 4);
    p.SetPresetParamID(1, 8);
    p.SetPresetParamID(2, 4);
    EXPECT_EQ(2, p.GetParamIndex(4)); // the later record
    EXPECT_EQ(-1, p.GetParamIndex(99));
    EXPECT_EQ(1, p.AddNewParam(8));
    EXPECT_EQ(3, p.GetNumParams());
    EXPECT_EQ(3, p.AddNewParam(12));
    EXPECT_EQ(4, p.GetNumParams());
    p.SetCheckboxValue(3, static_cast<char>(0xFF));
    p.SetPointValue(3, 11, 22);
    aecontrol r;
    ASSERT_TRUE(p.GetParamValue(12, r));
    EXPECT_EQ(-1, r.choice); // sign-extended
    EXPECT_EQ(11, r.value);
    EXPECT_EQ(22, r.pointY);
    EXPECT_FALSE(p.GetParamValue(99, r));
    EXPECT_EQ(3, PresetParameters::GetPresetVersion());
}

// Region popups are stored as region types: here type = choice + 100.
class RegionEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Regions"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 0; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {}
    bool IsPixelChooserRegionID(UInt32 id) override { return id == 955; }
    SInt32 UserChoiceToPCRType(UInt32 c) override { return static_cast<SInt32>(c) + 100; }
    UInt32 PCRTypeToUserChoice(SInt32 t) override { return static_cast<UInt32>(t - 100); }
};

TEST(PresetParameters, RegionChoicesAreStoredAsRegionTypes) {
    RegionEffect shell;
    PresetParameters p(2, &shell);
    p.SetPresetParamID(0, 955);
    p.SetPopupValue(0, 4);
    p.SetPresetParamID(1, 956);
    p.SetPopupValue(1, 4);
    Bytes bytes = WriteOut(p);
    // version, two empty names, flag, N: the first record's choice at 13..16.
    EXPECT_EQ(104, bytes[16]);
    EXPECT_EQ(4, bytes[36]);
    bytes[13] = 0x7F; // only the low byte is the type

    PresetParameters back(0, &shell);
    ASSERT_EQ(0, ReadIn(back, bytes));
    aecontrol r;
    ASSERT_TRUE(back.GetParamValue(955, r));
    EXPECT_EQ(4, r.choice);
    ASSERT_TRUE(back.GetParamValue(956, r));
    EXPECT_EQ(4, r.choice);
}

} // namespace
