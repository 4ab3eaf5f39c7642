/*
 * Checks the string class for path splitting, ordering, equality, case mapping, substrings and
 * printf-style formatting. Many inputs are built by Text from a length-prefixed buffer, and
 * results are mostly read by Bytes using the stored length, so percent signs and embedded zeros
 * reach the assertions unchanged. Operations that edit a string in place get a fresh one for each
 * path, so that no check sees the result of another.
 */
#include "support/LogString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using zkt::LogString;

namespace {

// Puts the length in the first byte and the characters after it, with no terminator, then hands
// the buffer to the Format overload for such strings. The text may have at most 255 bytes: that is
// the most the length byte can express and the buffer can hold.
LogString Text(const std::string& s) {
    unsigned char pascal[256];
    pascal[0] = static_cast<unsigned char>(s.size());
    s.copy(reinterpret_cast<char*>(pascal + 1), s.size());
    LogString result;
    result.Format(pascal);
    return result;
}

// Passes the length explicitly, so bytes after an embedded zero are kept.
std::string Bytes(const LogString& s) {
    return std::string(static_cast<const char*>(s), static_cast<size_t>(s.GetLength()));
}

} // namespace

struct PathCase {
    const char* path;
    // Ends with the separator. Slash and backslash both count and the last one decides:
    // dir/sub\name gives dir/sub\.
    const char* folder;
    const char* file;
    const char* extension;
    const char* withoutExtension;
    const char* replaced;
};

TEST(LogString, PathOperations) {
    const PathCase cases[] = {
        {"D:\\dir\\file.TXT", "D:\\dir\\", "file.TXT", "txt", "D:\\dir\\file", "D:\\dir\\file.tif"},
        {"dir/sub\\name", "dir/sub\\", "name", "dir/sub\\name", "dir/sub\\name",
         "dir/sub\\name.tif"},
        {"README", "", "README", "readme", "README", "README.tif"},
        {"name.", "", "name.", "", "name", "name.tif"},
        {"a.b\\c", "a.b\\", "c", "b\\c", "a", "a.tif"},
        {"", "", "", "", "", ".tif"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        LogString folder = Text(c.path);
        // MakePath edits the string and also returns its text, so the result and the object are
        // both checked.
        EXPECT_STREQ(c.folder, folder.MakePath());
        EXPECT_EQ(c.folder, Bytes(folder));
        LogString file = Text(c.path);
        EXPECT_EQ(c.file, Bytes(file.SetToFile()));
        const LogString original = Text(c.path);
        EXPECT_EQ(c.extension, Bytes(original.Extension()));
        // Extension lower-cases its result, but the string it is called on must keep its own case.
        EXPECT_EQ(c.path, Bytes(original));
        LogString cut = Text(c.path);
        EXPECT_EQ(c.withoutExtension, Bytes(cut.RemoveExtension()));
        LogString replaced = Text(c.path);
        EXPECT_EQ(c.replaced, Bytes(replaced.ReplaceFileExtension(".tif")));
    }
    LogString base = Text("C:/shaders/plastic.SL");
    // The chain works because SetToFile hands on the shortened string: first plastic.SL, then
    // plastic.
    EXPECT_EQ("plastic", Bytes(base.SetToFile().RemoveExtension()));
}

TEST(LogString, PercentSignsAreNeverInterpreted) {
    const std::string raw = "d%s\\%n%d.%x";
    const LogString s = Text(raw);
    EXPECT_EQ(raw, Bytes(s));
    EXPECT_EQ(raw, Bytes(s.Mid(0, 100)));
    // Start 1 and count 5 take the characters at indexes 1 to 5.
    EXPECT_EQ("%s\\%n", Bytes(s.Mid(1, 5)));
    EXPECT_EQ("d%s", Bytes(s.Left(3)));
    LogString folder = s;
    EXPECT_STREQ("d%s\\", folder.MakePath());
    LogString file = s;
    EXPECT_EQ("%n%d.%x", Bytes(file.SetToFile()));
}

// The byte E9 is 233 unsigned but -23 as a signed char, so it sorts after z (122) only if bytes
// compare as unsigned. A prefix sorts before the longer string.
TEST(LogString, OrderingIsUnsignedBytewise) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"abc", "abd", true},  {"abc", "abcd", true}, {"abcd", "abc", false},
        {"z", "\xE9", true},   {"\xE9", "z", false},  {"ABC", "abc", true},
        {"abc", "abc", false}, {"", "a", true},       {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(c.less, Text(c.a) < Text(c.b));
    }
}

TEST(LogString, EqualityCountsEveryByte) {
    // The explicit 4 is needed, since building from the literal alone would stop at the zero. A
    // comparison that stopped there would also take this string for "ab".
    const LogString withNul = Text(std::string("ab\0c", 4));
    EXPECT_EQ(4, withNul.GetLength());
    EXPECT_FALSE(withNul == Text("ab"));
    EXPECT_FALSE(withNul == "ab");
    EXPECT_TRUE(withNul == Text(std::string("ab\0c", 4)));
    EXPECT_TRUE(Text("abc") == "abc");
    EXPECT_TRUE(Text("abc") != "abd");
    EXPECT_TRUE(LogString() == static_cast<const char*>(nullptr));
}

TEST(LogString, CaseMappingTouchesOnlyAsciiLetters) {
    LogString lower = Text("\xC0Za\xC9-9");
    EXPECT_EQ("\xC0za\xC9-9", Bytes(lower.MakeLower()));
    // The four signs are the direct neighbours of A to Z and a to z in ASCII, so a range test that
    // is off by one shows up here.
    LogString upper = Text("\xE9z@[`{");
    EXPECT_EQ("\xE9Z@[`{", Bytes(upper.MakeUpper()));
}

TEST(LogString, SubstringsAndSearch) {
    const LogString s = Text("hello");
    // A count that is negative or beyond the length gives the whole string.
    EXPECT_EQ("hello", Bytes(s.Left(-1)));
    EXPECT_EQ("hello", Bytes(s.Left(6)));
    EXPECT_EQ("he", Bytes(s.Left(2)));
    EXPECT_EQ("", Bytes(s.Left(0)));
    EXPECT_EQ(3, s.ReverseFind('l'));
    EXPECT_EQ(-1, s.ReverseFind('z'));
    EXPECT_EQ("llo", Bytes(s.Mid(2, 10)));
    // A start equal to the length is valid and gives an empty string; one further throws.
    EXPECT_EQ("", Bytes(s.Mid(5, 1)));
    try {
        s.Mid(6, 1);
        FAIL() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ("basic_string::substr pos out of range", e.what());
    }
    EXPECT_THROW(s.Mid(-1, 1), std::out_of_range);
}

TEST(LogString, FormattingReplacesAndCopiesAreIndependent) {
    LogString s("%d-%s", 42, "x");
    EXPECT_EQ("42-x", Bytes(s));
    s.Format("%05.1f", 2.5);
    EXPECT_EQ("002.5", Bytes(s));
    // A null format leaves the old text in place, whereas constructing from null gives an empty
    // string.
    s.Format(static_cast<const char*>(nullptr));
    EXPECT_EQ("002.5", Bytes(s));
    EXPECT_EQ(0, LogString(static_cast<const char*>(nullptr)).GetLength());

    LogString copy(s);
    s += Text("!");
    EXPECT_EQ("002.5!", Bytes(s));
    EXPECT_EQ("002.5", Bytes(copy));
    copy = s;
    s.Empty();
    EXPECT_EQ("002.5!", Bytes(copy));
    EXPECT_EQ(0, s.GetLength());
    copy = copy;
    EXPECT_EQ("002.5!", Bytes(copy));
}

TEST(LogString, LongFormattingIsCutWithoutSplittingACharacter) {
    const std::string many(3000, 'a');
    // The result holds at most 2047 bytes, so 953 of the 3000 letters are dropped.
    EXPECT_EQ(many.substr(0, 2047), Bytes(LogString("%s", many.c_str())));
    // 2046 letters and a two-byte e acute: the cut would fall inside it.
    const std::string accented = std::string(2046, 'a') + "\xC3\xA9";
    EXPECT_EQ(std::string(2046, 'a'), Bytes(LogString("%s", accented.c_str())));
    // 2045 letters plus two bytes make exactly 2047, so the last character stays whole.
    const std::string fits = std::string(2045, 'a') + "\xC3\xA9";
    EXPECT_EQ(fits, Bytes(LogString("%s", fits.c_str())));
}
