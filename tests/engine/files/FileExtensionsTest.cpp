/*
 * Checks the fixed type lists and StripExtension through tables of cases. Each list is compared
 * with its filter string ID, its number of types, one type code it must hold and one it must
 * refuse. StripExtension works in place on the caller's buffer, so its cases check the result, the
 * remaining name and the extension handed back.
 */
#include "files/FileExtensions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zkt;

namespace {

TEST(FileExtensions, TheFixedListsHoldTheirTypes) {
    struct Case {
        const FileExtensions* list;
        UInt16 filter;
        SInt16 count;
        UInt32 inList;
        // Some of the refused codes differ from a listed one in a single character, "RTF_" from
        // "RTF " or "vgrd" from "Vgrd", so a match must be exact in case and padding.
        UInt32 notInList;
    };
    const Case cases[] = {
        {&FileExtensions::Settings, 140, 1, ZKT_FOURCC('K', 'y', 'f', 'e'),
         ZKT_FOURCC('T', 'E', 'X', 'T')},
        {&FileExtensions::Movies, 144, 15, ZKT_FOURCC('T', 'E', 'X', 'T'),
         ZKT_FOURCC('E', 'P', 'S', 'F')},
        {&FileExtensions::Images, 142, 2, ZKT_FOURCC('P', 'I', 'C', 'T'),
         ZKT_FOURCC('T', 'E', 'X', 'T')},
        {&FileExtensions::Vectors, 146, 2, ZKT_FOURCC('E', 'P', 'S', 'F'),
         ZKT_FOURCC('P', 'I', 'C', 'T')},
        {&FileExtensions::Text, 148, 2, ZKT_FOURCC('R', 'T', 'F', ' '),
         ZKT_FOURCC('R', 'T', 'F', '_')},
        {&FileExtensions::Gradient, 150, 1, ZKT_FOURCC('V', 'g', 'r', 'd'),
         ZKT_FOURCC('v', 'g', 'r', 'd')},
        {&FileExtensions::Targa, 152, 1, ZKT_FOURCC('T', 'P', 'I', 'C'),
         ZKT_FOURCC('P', 'I', 'C', 'T')},
        {&FileExtensions::Flash, 155, 1, ZKT_FOURCC('S', 'W', 'F', 'L'),
         ZKT_FOURCC('M', 'o', 'o', 'V')},
        {&FileExtensions::AllImports, 154, 18, ZKT_FOURCC('s', 'f', 'i', 'l'),
         ZKT_FOURCC('R', 'T', 'F', ' ')},
        {&FileExtensions::AEPresets, 42030, 1, ZKT_FOURCC('z', 'k', 't', 'P'),
         ZKT_FOURCC('z', 'k', 't', 'G')},
        {&FileExtensions::AEGrainSigPresets, 42032, 1, ZKT_FOURCC('z', 'k', 't', 'G'),
         ZKT_FOURCC('z', 'k', 't', 'P')},
    };
    for (const Case& c : cases) {
        // The ID is compared as unsigned because 42030 and 42032 would be negative as SInt16.
        EXPECT_EQ(c.filter, static_cast<UInt16>(c.list->GetFilterStringID()));
        EXPECT_EQ(c.count, c.list->GetCount()) << c.filter;
        EXPECT_TRUE(c.list->Contains(c.inList)) << c.filter;
        EXPECT_FALSE(c.list->Contains(c.notInList)) << c.filter;
    }
}

TEST(FileExtensions, StripExtensionCutsTheLastDot) {
    struct Case {
        const char* name;
        bool stripped;
        const char* rest;
        const char* extension;
    };
    const Case cases[] = {
        {"name.tar.gz", true, "name.tar", ".gz"},
        {".profile", false, ".profile", ""},
        {"name.", false, "name.", ""},
        {"plain", false, "plain", ""},
        {"a.b", true, "a", ".b"},
    };
    for (const Case& c : cases) {
        char name[300];
        std::strcpy(name, c.name);
        // The old text shows that the extension is emptied when nothing is stripped. A dot in
        // first or last place does not count, so ".profile" and "name." stay whole.
        char extension[300] = "stale";
        EXPECT_EQ(c.stripped, FileExtensions::StripExtension(name, extension)) << c.name;
        EXPECT_STREQ(c.rest, name) << c.name;
        EXPECT_STREQ(c.extension, extension) << c.name;
    }
    char name[300] = "x.zkp";
    EXPECT_TRUE(FileExtensions::StripExtension(name, nullptr));
    EXPECT_STREQ("x", name);
    // 255 letters and ".b" make 257 characters: the call refuses so long a name and leaves it
    // unchanged.
    std::string longName(255, 'a');
    longName += ".b"; // 257 characters
    std::strcpy(name, longName.c_str());
    EXPECT_FALSE(FileExtensions::StripExtension(name, nullptr));
    EXPECT_EQ(longName, name);
}

} // namespace
