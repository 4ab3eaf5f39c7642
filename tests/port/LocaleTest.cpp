#include "zktport/LastError.h"
#include "zktport/Locale.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Locale, TheInterfaceLanguageComesFromTheEnvironment) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        LANGID id;
    };
    const Case cases[] = {
        {nullptr, nullptr, "fr_CH.UTF-8", 0x040C}, {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", 0x0407},
        {"ja_JP", "de_DE", "fr_FR", 0x0411},       {"", "", "KO", 0x0412},
        {nullptr, nullptr, "it@euro", 0x0410},     {nullptr, nullptr, "zh_TW.Big5", 0x0404},
        {nullptr, nullptr, "es", 0x040A},          {nullptr, nullptr, "C", 0x0409},
        {nullptr, nullptr, "nl_NL.UTF-8", 0x0409}, {nullptr, nullptr, nullptr, 0x0409},
    };
    for (const Case& c : cases) {
        ScopedEnvironment all("LC_ALL", c.all);
        ScopedEnvironment messages("LC_MESSAGES", c.messages);
        ScopedEnvironment lang("LANG", c.lang);
        EXPECT_EQ(c.id, GetUserDefaultUILanguage()) << (c.lang ? c.lang : "(none)");
    }
}

TEST(Locale, WideTextBecomesUtf8) {
    EXPECT_EQ(UINT(CP_UTF8), GetACP());
    // "aé€" and U+1F600 as a surrogate pair.
    const WCHAR text[] = {0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0};
    char out[16];
    EXPECT_EQ(10, WideCharToMultiByte(CP_ACP, 0, text, 5, nullptr, 0, nullptr, nullptr));
    ASSERT_EQ(10, WideCharToMultiByte(CP_ACP, 0, text, 5, out, sizeof out, nullptr, nullptr));
    EXPECT_EQ(std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), std::string(out, 10));
    EXPECT_EQ(11, WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr));
    EXPECT_EQ(0, out[10]);

    EXPECT_EQ(0, WideCharToMultiByte(CP_ACP, 0, text, 5, out, 9, nullptr, nullptr));
    EXPECT_EQ(uint32_t(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    const WCHAR lone[] = {0x61, 0xD800, 0x62};
    EXPECT_EQ(0, WideCharToMultiByte(CP_ACP, 0, lone, 3, out, sizeof out, nullptr, nullptr));
    EXPECT_EQ(uint32_t(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
    const WCHAR lowFirst[] = {0xDC00, 0xD800};
    EXPECT_EQ(0, WideCharToMultiByte(CP_ACP, 0, lowFirst, 2, out, sizeof out, nullptr, nullptr));
    EXPECT_EQ(0, WideCharToMultiByte(1252, 0, text, 1, out, sizeof out, nullptr, nullptr));
    EXPECT_EQ(uint32_t(ERROR_INVALID_PARAMETER), GetLastError());
}

} // namespace
