// Control names and popup items come from the language dictionary.
#include "controls/AEControl.h"
#include "controls/AEStandardControls.h"
#include "files/UTranslate.h"
#include "platform/ProductKey.h"

#include "RegistryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace zkt;

namespace {

// Writes the low byte first and adds no byte-order mark: U+00E4 becomes E4 00.
std::string Utf16(const std::u16string& text) {
    std::string bytes;
    for (char16_t u : text)
        bytes += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    return bytes;
}

// Points the product's Presets registry value at a scratch folder that holds a German language
// pack. RegistryHome is a member, so it is in place before SetUp writes to the registry and lasts
// until after TearDown.
class TranslatedControls : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyExA(HKEY_LOCAL_MACHINE, ProductRegistryPath().c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr));
        // The size of a REG_SZ value includes the terminating zero, hence the + 1.
        RegSetValueExA(key, "Presets", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(home.path().c_str()),
                       static_cast<DWORD>(home.path().size() + 1));
        RegCloseKey(key);
        // The temporary stream closes at the end of this statement, so the pack is complete before
        // the reset below.
        std::ofstream(home.path() + "/Vornak Language Pack.ecs", std::ios::binary)
            << Utf16(u"<?xml?><settings><language>German</language></settings><STRINGS>"
                     u"<E><KEY>Radius</KEY><de>Radius der Unsch\u00E4rfe im ganzen Bild</de></E>"
                     u"<E><KEY>Small</KEY><de>Klein</de></E>"
                     u"<E><KEY>Large</KEY><de>Gro\u00DF</de></E>"
                     u"</STRINGS>");
        // Drops what an earlier test may have loaded, so that the next lookup reads this pack;
        // TearDown does the same for the tests that follow.
        UTranslate::ResetTranslations();
    }
    void TearDown() override { UTranslate::ResetTranslations(); }
    RegistryHome home;
};

TEST_F(TranslatedControls, NamesAndItemsAreTranslated) {
    PF_ParamDef def{};
    AEControl::SetName(def, "Radius");
    // The cut counts bytes, not characters: the umlaut takes two, and " Bild" no longer fits.
    EXPECT_STREQ("Radius der Unsch\xC3\xA4rfe im ganzen", def.name); // 31 bytes
    AEControl::SetName(def, "Amount");
    EXPECT_STREQ("Amount", def.name);

    static const char kItems[] = "Small|Medium|Large";
    AEPopupControl popup(1, "Radius", kItems, 3, 1, 0x11, false);
    // Each item is looked up by itself, and one without an entry, like Medium, keeps its text.
    EXPECT_STREQ("Klein|Medium|Gro\xC3\x9F", popup.GetMenuString());
    EXPECT_STREQ("Radius der Unsch\xC3\xA4rfe im ganzen", popup.GetParamDef().name);
    AEPopupControl again(2, "Other", kItems, 3, 1, 0x12, false);
    // Compares the addresses, not the text.
    EXPECT_EQ(popup.GetMenuString(), again.GetMenuString()); // one pooled copy
}

// The order matters: trimming "_ Small _" first would find the entry and show "Klein".
TEST_F(TranslatedControls, GroupNamesAreTranslatedThenTrimmed) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Small", "Klein"},
        {"_ Small _", "Small"}, // the whole name is the key, and it has no entry
        {"_ _ _", ""},
        {"Medium", "Medium"},
    };
    for (const Case& c : cases) {
        AEGroupStartControl group(1, c.name);
        EXPECT_STREQ(c.shown, group.GetParamDef().name) << c.name;
    }
}

} // namespace
