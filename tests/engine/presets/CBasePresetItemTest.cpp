// Browse items of a preset selector: their stream form and the selector's
// item list over the files of its folder.
#include "presets/CBasePresetItem.h"

#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "platform/ResourceImp.h"
#include "platform/StringUtilities.h"
#include "presets/CBasePresetSelector.h"
#include "shell/FilterShell.h"

#include "AlertCapture.h"
#include "RegistryHome.h"

#include "zktport/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace zkt;
namespace fs = std::filesystem;

namespace {

// The smallest shell a selector can work with. Its filter name is also the name of the folder the
// fixture creates, so the two strings must change together.
class ItemEffect : public FilterShell {
public:
    const char* GetFilterName() const override { return "ZKT Items"; }
    SInt16 GetNumberOfParams() const override { return 1; }
    SInt32 About(char*) const override { return 0; }
    UInt32 GetMyVersion() const override { return 0; }
    SInt32 GetMyOutFlags() const override { return 0; }
    void InitParamObjects() override {}
};

// Gives the exact bytes an item writes. Only the part up to the stream position is taken, not the
// whole 256-byte block, and a record that does not fit fails the error check. The inner scope ends
// the stream before the block it writes to is disposed.
std::string Bytes(CZKTPresetItem& item) {
    HandleStruct* block = NewHandleStruct(256);
    std::string bytes;
    {
        StreamOutHandle<BigEndian> out(block, 256);
        item.WriteToStream(out);
        EXPECT_EQ(0, out.GetError());
        bytes.assign(block->data, static_cast<size_t>(out.GetPosition()));
    }
    DisposeHandleStruct(block);
    return bytes;
}

// A preset with a single slider record, whose value is later looked up by the parameter ID and not
// by its index.
PresetParameters OneRecord(SInt32 id, SInt32 value) {
    PresetParameters p(1, nullptr);
    p.SetPresetParamID(0, id);
    p.SetSliderValue(0, value);
    return p;
}

// Builds the length-prefixed form that the stream uses for strings: P("Soft") is the byte 4
// followed by the four letters. The length has one byte, so the text may have at most 255.
std::string P(const char* text) {
    return std::string(1, char(std::strlen(text))) + text;
}

class PresetItems : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                  "Software\\Vornak FX, Inc.\\Vornak Strata Ravarara 3.0\\", 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        const std::string base = home.path() + "/S";
        // The selector takes a base value only if it is shorter than 94 bytes with its terminator.
        // A longer temporary path would make it look in another folder, and the tests would fail
        // for a misleading reason.
        ASSERT_LT(base.size() + 1, 94u);
        RegSetValueExA(key, "Presets", 0, REG_SZ, reinterpret_cast<const BYTE*>(base.c_str()),
                       static_cast<DWORD>(base.size() + 1));
        RegCloseKey(key);
        // This is the path the selector derives from the base and the effect's name. Creating it
        // beforehand lets a test write files before it builds a selector.
        folder = base + "/ZKT Presets 3.0 AE/ZKT Items/";
        fs::create_directories(folder);
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(folder + name, std::ios::binary) << bytes;
    }

    RegistryHome home;
    ItemEffect shell;
    std::string folder;
};

TEST_F(PresetItems, AnItemRecordIsItsHeadThenThePreset) {
    unsigned char name[256], category[256];
    C2PString("Soft", name);
    C2PString("ZKT Items", category);
    CZKTPresetItem item(OneRecord(3, 0x10000), name, category, &shell);
    const std::string bytes = Bytes(item);
    const uint32_t stamp = item.GetTimeStamp();
    // Strings with zero bytes need their length given, as a plain literal would end at the first
    // zero.
    std::string head("\x00\x01", 2);
    // The time stamp goes out high byte first, matching the big-endian stream: shifts of 24, 16, 8
    // and 0.
    for (int shift = 24; shift >= 0; shift -= 8)
        head += char(stamp >> shift);
    // The category comes before the name here, the other way round from the constructor's
    // arguments. The last two bytes are the version of the preset item, separate from the item
    // version that opens the record.
    head += P("ZKT Items") + P("Soft") + std::string("\x00\x01", 2);
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(head, bytes.substr(0, head.size()));
    // The preset follows in its file form: version 2, empty names, flag 0.
    EXPECT_EQ(std::string("\x00\x02\x00\x00\x00", 5), bytes.substr(head.size(), 5));

    // Reads the same bytes back, so writer and reader are held to one layout; the time stamp must
    // be the stored one and not a new one.
    StreamInPointer<BigEndian> in(bytes.data(), static_cast<int32_t>(bytes.size()));
    CZKTPresetItem back(in, &shell);
    EXPECT_EQ(0, in.GetError());
    EXPECT_TRUE(ComparePStr(name, back.GetName()));
    EXPECT_EQ(stamp, back.GetTimeStamp());
    aecontrol r;
    ASSERT_TRUE(back.GetPresetParameters()->GetParamValue(3, r));
    EXPECT_EQ(0x10000, r.value);
}

TEST_F(PresetItems, TheListHoldsTheFilesThatReadAsItems) {
    unsigned char name[256];
    // Serves as name and category alike. It has to equal the file's name, because deleting a
    // selected item later finds the file through the name stored in the item.
    C2PString("good.zkp", name);
    CZKTPresetItem good(OneRecord(3, 5), name, name, &shell);
    std::string record = Bytes(good);
    Write("good.zkp", record);
    // A newer preset-item version is refused.
    std::string newer = record;
    // Offset of the preset item's version: 2 for the item version, 4 for the time stamp, then
    // twice a length byte and the eight letters of "good.zkp", 24 in all. The low byte, at 25,
    // holds the 1 that is raised to 2.
    const size_t at = 2 + 4 + 1 + 8 + 1 + 8;
    ASSERT_EQ('\x01', newer[at + 1]);
    newer[at + 1] = '\x02';
    Write("newer.zkp", newer);
    Write("empty.zkp", "");

    CZKTPresetSelector selector(&shell);
    // The count comes from the file names alone, so the two unreadable files are included until
    // the items are loaded.
    ASSERT_EQ(3, selector.GetNumberOfPresets());
    AlertCapture alerts;
    selector.LoadCurrentItems();
    // Loading drops what cannot be read and goes on with the rest, so one bad file does not hide
    // the good one.
    ASSERT_EQ(1u, selector.CountItems());
    // One for the newer version, one for the file without content.
    EXPECT_EQ(2u, alerts.alerts().size());

    // Names are given for selected items only.
    unsigned char out[256];
    selector.GetPresetName(0, out);
    EXPECT_EQ(0, out[0]);
    selector.GetItem(0)->SetSelected(true);
    selector.GetPresetName(0, out);
    EXPECT_TRUE(ComparePStr(name, out));
    // The list has one item, so 7 is out of range and the current preset is 0 afterwards.
    selector.SetCurrentPreset(7);
    EXPECT_EQ(0, selector.GetCurrentPreset());

    // A selected item's file is removed by its name.
    selector.DeletePreset(0);
    EXPECT_FALSE(fs::exists(folder + "good.zkp"));
    EXPECT_TRUE(fs::exists(folder + "newer.zkp"));
    EXPECT_EQ(2, selector.GetNumberOfPresets());
}

TEST_F(PresetItems, DeletingRemovesOnlyASelectedItemsFile) {
    // The content is no item record, which does not matter: this test never loads the items, so
    // the entry has none that could be selected.
    Write("a.zkp", "x");
    CZKTPresetSelector selector(&shell);
    ASSERT_EQ(1, selector.GetNumberOfPresets());
    // No selected item: the entry leaves the list, the folder and file stay.
    selector.DeletePreset(0);
    EXPECT_EQ(0, selector.GetNumberOfPresets());
    EXPECT_TRUE(fs::exists(folder + "a.zkp"));
    EXPECT_TRUE(fs::is_directory(folder));
    selector.DeletePreset(5); // outside the list: nothing
    EXPECT_TRUE(fs::exists(folder + "a.zkp"));
}

TEST_F(PresetItems, AnItemsNameNeverReachesOutOfTheFolder) {
    unsigned char name[256], category[256];
    // The path is hidden in the name inside the record, while the file itself is called evil.zkp
    // like any other in the folder.
    C2PString("../outside.zkp", name);
    C2PString("ZKT Items", category);
    CZKTPresetItem evil(OneRecord(3, 5), name, category, &shell);
    Write("evil.zkp", Bytes(evil));
    const std::string outside = folder + "../outside.zkp";
    std::ofstream(outside) << "keep";
    CZKTPresetSelector selector(&shell);
    selector.LoadCurrentItems();
    ASSERT_EQ(1u, selector.CountItems());
    selector.GetItem(0)->SetSelected(true);
    selector.DeletePreset(0);
    // Joining the folder and the item's name would have reached this file one level up. The entry
    // leaves the list all the same.
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(0, selector.GetNumberOfPresets());
}

TEST_F(PresetItems, FailedStreamsReadNothingAndSaySo) {
    SetResourceInstance(nullptr);
    // A record head with item version 7, time stamp 9, category "Cat" and name "Nm", followed by a
    // preset-item version but no preset.
    const std::string bytes = std::string("\x00\x07\x00\x00\x00\x09", 6) + P("Cat") + P("Nm") +
                              std::string("\x00\x01", 2);
    {
        // The item version read last is kept, whatever it is.
        StreamInPointer<BigEndian> in(bytes.data(), static_cast<int32_t>(bytes.size()));
        // The base class reads only the common head, so the absent preset does not matter to it.
        CBasePresetItem item(&shell);
        item.ReadFromStream(in);
        // The version lives in a static member shared by all items, so it reflects the latest read
        // and not this particular item.
        EXPECT_EQ(7, CBasePresetItem::sLastItemVersion);
        EXPECT_EQ(9u, item.GetTimeStamp());
        EXPECT_EQ(std::string("\x02Nm", 3),
                  std::string(reinterpret_cast<const char*>(item.GetName()), 3));
    }
    AlertCapture alerts;
    StreamInPointer<BigEndian> failed(bytes.data(), static_cast<int32_t>(bytes.size()));
    // The error is set before anything is read. Each reader has to check for it first and leave
    // its item empty instead of taking values from the bytes.
    failed.SetError(-39);
    CZKTPresetItem built(failed, &shell); // entry 3: memory
    EXPECT_EQ(0, built.GetName()[0]);
    CBasePresetItem base(&shell);
    base.ReadFromStream(failed); // entry 1: the settings file
    EXPECT_EQ(0, base.GetName()[0]);
    built.ReadFromStream(failed); // entry 70: the preset file
    // One box per failed attempt, in call order: the constructor, the base item's read and the
    // second read into the built item. Index 1 below is therefore the base item's.
    ASSERT_EQ(3u, alerts.alerts().size());
    EXPECT_EQ("Out of memory.", alerts.alerts()[1].text); // entry 1 of this program's list
    EXPECT_EQ(7, CBasePresetItem::sLastItemVersion);
}

} // namespace
