// Names and item strings as the controls hand them to the host.
#include "controls/AEControl.h"
#include "controls/AEStandardControls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zkt;

namespace {

TEST(AEControl, NamesAreCutAt31BytesOnACharacterBoundary) {
    const std::string a29(29, 'a'), a30(30, 'a'), a31(31, 'a');
    struct Case {
        std::string name, expected;
    } cases[] = {
        {a31 + "b", a31},
        {a30 + "\xC3\xA9", a30},                    // a 2-byte character across the cut
        {a29 + "\xE2\x82\xAC", a29},                // a 3-byte one
        {a29 + "\xC3\xA9" + "b", a29 + "\xC3\xA9"}, // one that ends on the cut
        {"", ""},
    };
    for (const Case& c : cases) {
        PF_ParamDef def;
        std::memset(&def, 0x55, sizeof def);
        AEControl::SetName(def, c.name.c_str());
        EXPECT_EQ(c.expected, std::string(def.name)) << c.name;
        EXPECT_EQ(0, def.name[sizeof def.name - 1]);
    }
}

TEST(AEControl, ItemStringsAreKeyedByTheirText) {
    // A source buffer that is reused for another text: each text keeps its
    // own copy.
    char buffer[16];
    std::strcpy(buffer, "Red|Green");
    const char* first = PooledMenuString(buffer);
    std::strcpy(buffer, "Up|Down");
    const char* second = PooledMenuString(buffer);
    EXPECT_STREQ("Red|Green", first);
    EXPECT_STREQ("Up|Down", second);
    // Equal texts from different buffers share one copy.
    const std::string again = "Red|Green";
    EXPECT_EQ(first, PooledMenuString(again.c_str()));
    EXPECT_EQ(nullptr, PooledMenuString(nullptr));
}

} // namespace
