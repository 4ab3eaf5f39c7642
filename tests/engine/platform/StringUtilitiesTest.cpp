/*
 * Checks conversion, copying, comparison and formatting of Pascal strings, whose first byte is the
 * length, together with a few std::string helpers. Text that does not fit is cut, without
 * splitting a UTF-8 sequence. SetP and Text build and read the Pascal strings directly, so the
 * functions under test are not needed to check themselves.
 */
#include "platform/StringUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace zkt;

std::string Text(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Does no cutting: s must be at most 255 bytes, or the length byte would wrap and the copy would
// run past a Str255.
void SetP(unsigned char* p, const std::string& s) {
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p + 1, s.data(), s.size());
}

TEST(PStrings, CToPCutsAt255) {
    const std::string longText(300, 'x');
    Str255 p;
    CopyCToPString(p, longText.c_str());
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ(std::string(255, 'x'), Text(p));
    C2PString(std::string("abc"), p);
    EXPECT_EQ("abc", Text(p));
    C2PString("", p);
    EXPECT_EQ(0, p[0]);
}

// "é" is two bytes, "€" three: a cut that would split one drops it whole.
TEST(PStrings, CutsNeverSplitUtf8Sequences) {
    Str255 p;
    // 254 + 2 = 256 bytes, one too many, so the whole sequence goes and 254 bytes remain instead
    // of 255.
    CopyCToPString(p, (std::string(254, 'a') + "\xC3\xA9").c_str());
    EXPECT_EQ(std::string(254, 'a'), Text(p));
    CopyCToPString(p, (std::string(253, 'a') + "\xE2\x82\xAC").c_str());
    EXPECT_EQ(std::string(253, 'a'), Text(p));
    // Here the limit of 255 falls exactly after the three-byte sequence (252 + 3), so it is kept
    // and just the "b" is dropped.
    CopyCToPString(p, (std::string(252, 'a') + "\xE2\x82\xAC" + "b").c_str());
    EXPECT_EQ(std::string(252, 'a') + "\xE2\x82\xAC", Text(p));

    Str255 src, dst;
    SetP(src, "ab\xC3\xA9xyz");
    PStringCopy(src, dst, 4); // room for 3: "ab" and half of the é
    EXPECT_EQ("ab", Text(dst));

    SetP(dst, std::string(254, 'a'));
    SetP(src, "\xC3\xA9z");
    // One byte is free and the sequence needs two. The "z" behind it would fit but is not pulled
    // forward.
    PStringConcat(dst, src);
    EXPECT_EQ(std::string(254, 'a'), Text(dst));

    // Bytes that are not UTF-8 (Latin-1 0xC9) are cut plainly.
    CopyCToPString(p, (std::string(254, 'a') + "\xC9\xC9").c_str());
    EXPECT_EQ(255, p[0]);
}

TEST(PStrings, PToCAndInPlace) {
    Str255 p;
    SetP(p, "hello");
    char c[256];
    CopyPToCString(c, p);
    EXPECT_STREQ("hello", c);
    P2CString(p, c);
    EXPECT_STREQ("hello", c);
    std::string s = "old";
    P2CString(p, s);
    EXPECT_EQ("hello", s);
    EXPECT_STREQ("hello", reinterpret_cast<char*>(PToCStringInPlace(p)));
}

TEST(PStrings, CopyAndConcatLimits) {
    Str255 src, dst;
    SetP(src, "0123456789");
    // The limit counts the length byte: 4 gives three characters and 1 gives the empty string.
    PStringCopy(src, dst, 4);
    EXPECT_EQ("012", Text(dst));
    PStringCopy(src, dst, 1);
    EXPECT_EQ(0, dst[0]);
    PStringCopy(src, dst, 200);
    EXPECT_EQ("0123456789", Text(dst));
    PStringCopy(src, dst);
    EXPECT_EQ("0123456789", Text(dst));

    SetP(dst, std::string(254, 'a'));
    SetP(src, "xyz");
    // Only one of the three characters fits after 254.
    PStringConcat(dst, src);
    EXPECT_EQ(std::string(254, 'a') + "x", Text(dst));
    SetP(dst, "ab");
    PStringConcat(dst, src);
    EXPECT_EQ("abxyz", Text(dst));
}

TEST(PStrings, Compare) {
    Str255 a, b;
    SetP(a, "abc");
    SetP(b, "abcd");
    EXPECT_FALSE(ComparePStr(a, b));
    // Shortening the length hides the "d" that is still in the buffer; bytes past the length do
    // not take part.
    b[0] = 3;
    EXPECT_TRUE(ComparePStr(a, b));
    SetP(b, "abC");
    EXPECT_FALSE(ComparePStr(a, b));
    a[0] = b[0] = 0;
    EXPECT_TRUE(ComparePStr(a, b));
}

TEST(CountedStrings, CompareAsUnsignedUpToLengthOrZero) {
    // The expected value is the difference of the first bytes that differ, with 0 standing for the
    // end of a run: "ab" against "abc" gives 0 - 'c'.
    struct Case {
        const char* a;
        const char* b;
        SInt16 la, lb;
        int expected;
    } const cases[] = {
        {"abc", "abd", 3, 3, 'c' - 'd'},
        {"abcX", "abcY", 3, 3, 0},       // the lengths stop before the difference
        {"ab", "abc", 2, 3, -'c'},       // the shorter run ends first
        {"a\0z", "a\0q", 3, 3, 0},       // copying stops at a zero byte
        {"\xE9", "e", 1, 1, 0xE9 - 'e'}, // unsigned bytes
        {"abc", "xyz", 0, 0, 0},
        {"abc", "abc", -4, 3, -'a'}, // a negative length is an empty run
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CompareCountedStrings(c.a, c.b, c.la, c.lb)) << c.a << " " << c.b;
}

TEST(NumberStrings, Formatting) {
    Str255 p;
    NumToString(-42, p);
    EXPECT_EQ("-42", Text(p));
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    NumToString(-2147483647 - 1, p);
    EXPECT_EQ("-2147483648", Text(p));
    FloatToString(2.5f, p, 2);
    EXPECT_EQ("2.50", Text(p));
    FloatToString(2.5f, p, 0); // the standard formatting rounds half to even
    EXPECT_EQ("2", Text(p));
    FloatToString(3.5f, p, 0);
    EXPECT_EQ("4", Text(p));
    FloatToString(-0.125f, p, 1);
    EXPECT_EQ("-0.1", Text(p));
    // 39 digits, the point and 300 decimals make 340 characters, which are cut to 255 from the
    // end.
    FloatToString(3.0e38f, p, 300); // longer than 255: cut
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ('3', p[1]);
}

TEST(NumberStrings, Parsing) {
    Str255 p;
    SetP(p, "2.75");
    EXPECT_FLOAT_EQ(2.75f, StringToFloat(p));
    // Leading spaces are skipped and parsing stops at the first character that cannot belong to
    // the number; text with no number at all gives 0.
    SetP(p, "  -1e3xyz");
    EXPECT_FLOAT_EQ(-1000.0f, StringToFloat(p));
    SetP(p, "none");
    EXPECT_EQ(0.0f, StringToFloat(p));
    p[0] = 0;
    EXPECT_EQ(0.0f, StringToFloat(p));
}

TEST(StdStrings, PrintfIsSizedToTheText) {
    std::string s;
    StringPrintf(s, "%s-%d", "step", 7);
    EXPECT_EQ("step-7", s);
    // The result is 3002 characters long, so a fixed buffer of ordinary size would cut it.
    const std::string longText(3000, 'q');
    StringPrintf(s, "<%s>", longText.c_str());
    EXPECT_EQ("<" + longText + ">", s);
}

TEST(StdStrings, MapStringCaseLowersAsciiOnly) {
    std::string s = "My Preset \xC9T\xC9.ZKP";
    MapStringCase(s);
    EXPECT_EQ("my preset \xC9t\xC9.zkp", s);
}

TEST(StdStrings, ReserveThenTrim) {
    std::string s = "ab";
    // The existing text is kept and the added space is zero-filled. The pointer leads into s
    // itself, so it must not be used after s has been resized or trimmed.
    char* buffer = StringReserveBuffer(s, 2600);
    ASSERT_EQ(2600u, s.size());
    EXPECT_EQ('a', s[0]);
    EXPECT_EQ('\0', s[2599]);
    std::strcpy(buffer, "/tmp/abc");
    // Cuts s at the first zero byte, bringing its size from 2600 down to the 8 characters written.
    StringTrimToCString(s);
    EXPECT_EQ("/tmp/abc", s);
}

} // namespace
