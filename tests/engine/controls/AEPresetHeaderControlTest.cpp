// The preset rows: their widgets per row kind, the preset menu built only
// for the row an event is aimed at, its folder below the library folder,
// and the commands their buttons report.
#include "controls/AEPresetHeaderControl.h"
#include "controls/ECWControl.h"
#include "controls/ECWPopup.h"
#include "presets/CDirectoryListMenuHandler.h"

#include "PaneTestSupport.h"
#include "RegistryHome.h"

#include "zktport/Menus.h"
#include "zktport/Registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zkt;
using namespace panetest;

namespace {

namespace fs = std::filesystem;

class PresetRows : public ::testing::Test {
protected:
    void SetUp() override {
        library = home.path() + "/Library";
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_CLASSES_ROOT, "Vornak.ZKT\\DefaultLibraryPath", 0, nullptr,
                                  0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(library.c_str()),
                       static_cast<DWORD>(library.size() + 1));
        RegCloseKey(key);
    }
    std::string PresetFolder(const std::string& subfolder) const {
        return library + "/ZKT Presets 3.0 AE/" + subfolder;
    }
    // Control 0 a separator, 1 the row a test makes, 2 a partial-preset row
    // of command base 3.
    void Build(std::function<AEControl*()> row) {
        effect.build = [row](PaneEffect& e) {
            e.SetControl(0, new AEPixSeparatorControl(0, "Top", kBluePicture, kPixSepNormal));
            e.SetControl(1, row());
            e.SetControl(
                2, new AEPartialPresetControl(2, "Partial", kSeparatorPicture, kPixSepNormal, 3));
        };
    }
    static std::vector<UInt16> Ids(const ECWPaneControl& row) {
        std::vector<UInt16> ids;
        for (SInt32 i = 1; i <= row.CountWidgets(); ++i)
            ids.push_back(row.GetWidget(i)->GetID());
        return ids;
    }

    HostFlags flags;
    RegistryHome home;
    std::string library;
    PaneHost host;
    PaneEffect effect;
};

TEST_F(PresetRows, ARowNotAimedAtHasItsButtonsAndNoMenu) {
    Build([] {
        return new AEPresetHeaderControl(1, "ZKT Pane Test", kSeparatorPicture, 0, kPixSepNormal);
    });
    host.Draw(effect, 2); // an event for the partial row
    auto* header = static_cast<AEPresetHeaderControl*>(effect.GetControl(1));
    EXPECT_EQ((std::vector<UInt16>{25, 0, 1, 26}), Ids(*header));
    EXPECT_FALSE(header->IsBuilt());
    EXPECT_EQ(nullptr, header->GetMenuHandler());
    EXPECT_FALSE(fs::exists(PresetFolder("ZKT Pane Test")));
    // Places and sizes of the table: web link, load, save, help.
    EXPECT_EQ(ShortRect(3, 213, 15, 293), header->GetWidget(1)->GetBounds());
    EXPECT_EQ(ShortRect(18, 5, 32, 21), header->GetWidget(2)->GetBounds());
    EXPECT_EQ(ShortRect(18, 25, 32, 41), header->GetWidget(3)->GetBounds());
    EXPECT_EQ(ShortRect(3, 176, 15, 208), header->GetWidget(4)->GetBounds());

    auto* partial = static_cast<AEPartialPresetControl*>(effect.GetControl(2));
    EXPECT_EQ((std::vector<UInt16>{8, 18, 28, 25}), Ids(*partial));
    EXPECT_TRUE(partial->IsBuilt());
    // The header cannot vary over time; the partial row can.
    EXPECT_TRUE(header->OwnParamDef().flags & PF_ParamFlag_CANNOT_TIME_VARY);
    EXPECT_FALSE(partial->OwnParamDef().flags & PF_ParamFlag_CANNOT_TIME_VARY);
}

TEST_F(PresetRows, ARowAimedAtListsThePresetsOfItsFolder) {
    fs::create_directories(PresetFolder("ZKT Pane Test"));
    for (const char* name : {"b.ZKP", "a.zkp", "notes.txt"})
        std::ofstream(PresetFolder("ZKT Pane Test") + "/" + name) << "x";
    Build([] {
        return new AEPresetHeaderControl(1, "ZKT Pane Test", kSeparatorPicture, 0, kPixSepNormal);
    });
    effect.presetName = "b";
    host.Draw(effect, 1);
    auto* header = static_cast<AEPresetHeaderControl*>(effect.GetControl(1));
    EXPECT_TRUE(header->IsBuilt());
    EXPECT_EQ((std::vector<UInt16>{25, 0, 1, 26, 4}), Ids(*header));
    auto* popup = dynamic_cast<ECWPopup*>(header->GetWidget(5));
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(1, popup->GetParamIndex()); // its place in the control list
    EXPECT_EQ(kEffectPresetType, popup->GetPresetType());
    EXPECT_EQ(0, popup->GetCurrentItem());
    EXPECT_EQ(ShortRect(18, 45, 32, 170), popup->GetBounds());
    ASSERT_NE(nullptr, header->GetMenuHandler());
    HMENU menu = header->GetMenuHandler()->GetMenuBar();
    EXPECT_EQ(menu, popup->GetMenu());
    HMENU items = GetSubMenu(menu, 0);
    ASSERT_EQ(2, GetMenuItemCount(items));
    char text[64];
    GetMenuStringA(items, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("a.zkp", text);
    GetMenuStringA(items, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("b.ZKP", text);
    // Drawn: the popup asked the effect for the name of its row.
    EXPECT_EQ(std::vector<UInt32>{1}, effect.nameKeys);
    EXPECT_TRUE(host.Handled());
}

TEST_F(PresetRows, EachHeaderKindHasItsCommandsTypeAndFolderWhichIsMadeWhenMissing) {
    struct Case {
        const char* kind;
        std::function<AEControl*()> make;
        std::vector<UInt16> ids;
        AEPresetType type;
        const char* subfolder;
    };
    const Case cases[] = {
        {"effect",
         [] { return new AEPresetHeaderControl(1, "Head", kSeparatorPicture, 0, kPixSepNormal); },
         {25, 0, 1, 26, 4},
         kEffectPresetType,
         "ZKT Pane Test"},
        {"pixel chooser",
         [] { return new AEPixelChooserPresetControl(1, "Chooser", kSeparatorPicture, 0); },
         {25, 2, 3, 28, 4},
         kPixelChooserPresetType,
         "ZKT Pixel Chooser"},
        {"gradient",
         [] { return new AEGradientPresetControl(1, "Gradient", kSeparatorPicture, 0); },
         {25, 34, 35, 36, 4},
         kGradientPresetType,
         "ZKT Gradient"},
    };
    for (const Case& c : cases) {
        PaneEffect rowEffect;
        rowEffect.build = [&c](PaneEffect& e) {
            e.SetControl(0, new AEPixSeparatorControl(0, "Top", kBluePicture, kPixSepNormal));
            e.SetControl(1, c.make());
            e.SetControl(2, new AEPixSeparatorControl(2, "End", kBluePicture, kPixSepNormal));
        };
        ASSERT_FALSE(fs::exists(PresetFolder(c.subfolder))) << c.kind;
        host.Draw(rowEffect, 1);
        auto* row = static_cast<BaseAEPresetHeaderControl*>(rowEffect.GetControl(1));
        EXPECT_EQ(c.ids, Ids(*row)) << c.kind;
        EXPECT_TRUE(row->OwnParamDef().flags & PF_ParamFlag_CANNOT_TIME_VARY) << c.kind;
        auto* popup = dynamic_cast<ECWPopup*>(row->GetWidget(5));
        ASSERT_NE(nullptr, popup) << c.kind;
        EXPECT_EQ(c.type, popup->GetPresetType()) << c.kind;
        EXPECT_TRUE(fs::is_directory(PresetFolder(c.subfolder))) << c.kind;
        EXPECT_EQ(0, GetMenuItemCount(GetSubMenu(row->GetMenuHandler()->GetMenuBar(), 0)));
    }
}

TEST_F(PresetRows, ButtonsReportTheirCommandsWhenReleasedOnThem) {
    Build([] {
        return new AEPresetHeaderControl(1, "ZKT Pane Test", kSeparatorPicture, 0, kPixSepNormal);
    });
    struct Case {
        int row;
        int v, h; // in the row
        UInt16 command;
    };
    const Case cases[] = {{1, 20, 10, 0},  {1, 20, 30, 1},  {2, 20, 10, 8},
                          {2, 20, 30, 18}, {2, 5, 180, 28}, {2, 5, 220, 25}};
    uint32_t when = 100;
    for (const Case& c : cases) {
        effect.commands.clear();
        const int v = host.event.frame.top + c.v, h = host.event.frame.left + c.h;
        host.Press(effect, c.row, v, h, when);
        host.Drag(effect, c.row, v, h, when + 5, true);
        when += 100;
        EXPECT_EQ(std::vector<UInt16>{c.command}, effect.commands) << c.row << ": " << c.h;
    }
}

TEST_F(PresetRows, TheHeaderNameGoesToAndFromALengthPrefixedString) {
    AEPresetHeaderControl header(1, "ZKT Pane Test", kSeparatorPicture, 0, kPixSepNormal);
    unsigned char name[256];
    header.GetPStringName(name);
    EXPECT_EQ(std::string("ZKT Pane Test"),
              std::string(reinterpret_cast<char*>(name) + 1, name[0]));
    struct Case {
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        {"My Preset", "My Preset"},
        {std::string(40, 'x'), std::string(31, 'x')},
        {std::string(30, 'y') + "\xC3\xA9", std::string(30, 'y')}, // no half of a character
    };
    for (const Case& c : cases) {
        C2PString(c.given, name);
        header.SetPStringName(name);
        EXPECT_STREQ(c.kept.c_str(), header.GetParamDef().name);
    }
}

} // namespace
