/*
 * Checks how AEPiplHandler finds and decodes the properties of a PiPL. Two tests read real
 * resources, one from the test program and one from another plug-in file; the others assemble
 * lists byte by byte with Pipl, put them into a handle with Block and read them back through the
 * handler. The handler works on a handle it does not own: the tests dispose of it, and a Block has
 * to live as long as the handler reading it. Damaged lists come from the same builder, by giving
 * it a false count or length or by cutting its bytes.
 */
#include "bpc16/AEPiplHandler.h"
#include "files/FileDescriptor.h"
#include "files/FileResource.h"
#include "platform/ResourceImp.h"

#include "ProbePaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zkt;

namespace {

// The array of 5 admits exactly four characters plus the terminating zero; a literal of another
// length does not compile.
constexpr UInt32 Code(const char (&c)[5]) {
    return ZKT_FOURCC(c[0], c[1], c[2], c[3]);
}

// Lowest byte first whatever the machine's own order: 0x06208017 becomes 17 80 20 06.
std::string LE32(UInt32 v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// The length field can be made to disagree with the data. Because -2 means "use the real size", a
// test for negative lengths has to pick another value, such as -5.
struct Property {
    UInt32 key;
    std::string data;
    SInt32 length = -2; // -2: the data's own length
    bool padded = true;
    UInt32 vendor = Code("8BIM");
    UInt32 id = 0;
};

// A property list as the resource holds it.
std::string Pipl(SInt32 count, const std::vector<Property>& properties) {
    // The list header takes 10 bytes: 2 of version, 4 of zero and 4 of count. Each property then
    // starts with 16 bytes: vendor, key, id and length.
    std::string bytes = std::string("\x01\x00", 2) + LE32(0) + LE32(static_cast<UInt32>(count));
    for (const Property& p : properties) {
        const SInt32 length = p.length == -2 ? static_cast<SInt32>(p.data.size()) : p.length;
        bytes += LE32(p.vendor) + LE32(p.key) + LE32(p.id) + LE32(static_cast<UInt32>(length));
        bytes += p.data;
        // Padding follows the real data size, not the claimed length: 5 bytes of data get 3 zeros,
        // 8 bytes get none.
        if (p.padded && p.data.size() % 4)
            bytes += std::string(4 - p.data.size() % 4, '\0');
    }
    return bytes;
}

std::string Pipl(const std::vector<Property>& properties) {
    return Pipl(static_cast<SInt32>(properties.size()), properties);
}

// A handle holding exactly these bytes.
struct Block {
    HandleStruct* handle;
    explicit Block(const std::string& bytes) : handle(NewHandleStruct(SInt32(bytes.size()))) {
        // memcpy requires valid pointers even for zero bytes, so an empty list skips it.
        if (!bytes.empty())
            std::memcpy(handle->data, bytes.data(), bytes.size());
    }
    ~Block() { DisposeHandleStruct(handle); }
};

// "(none)" keeps a missing property apart from one that is present with empty data, which gives
// "". GetDataHandle returns a copy that the caller has to dispose of, so the bytes are taken out
// first.
std::string Copied(const AEPiplHandler& pipl, UInt32 key) {
    HandleStruct* copy = pipl.GetDataHandle(key);
    if (!copy)
        return "(none)";
    std::string bytes(copy->data ? copy->data : "", size_t(GetHandleStructSize(copy)));
    DisposeHandleStruct(copy);
    return bytes;
}

// Reads a counted string: the first byte is the length and the text follows it.
std::string P(const unsigned char* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

void ExpectMatchGrain(const AEPiplHandler& pipl) {
    unsigned char name[256];
    EXPECT_TRUE(pipl.GetName(name));
    // The name has 15 characters, but its count of 16 takes in a zero byte. GetName passes count
    // and zeros on as they are; StringText is what stops at the first zero.
    EXPECT_EQ(16, name[0]);
    EXPECT_EQ(std::string("ZKT Match Grain\0\0\0\0", 19),
              std::string(reinterpret_cast<char*>(name + 1), 19));
    EXPECT_EQ("ZKT Match Grain", AEPiplHandler::StringText(name));
    EXPECT_TRUE(pipl.GetCategory(name));
    EXPECT_EQ("ZKT3 Effects", AEPiplHandler::StringText(name));
    // A length byte counting past the data still reads to the first zero.
    EXPECT_TRUE(pipl.GetMatchName(name));
    EXPECT_EQ(20, name[0]);
    EXPECT_EQ("ZKT3Match Grain", AEPiplHandler::StringText(name));

    EXPECT_EQ(0x06008017u, pipl.GetGlobalFlags());
    EXPECT_FALSE(pipl.IsObsolete());
    RPX_SpecVersion interfaceVersion{0, 0};
    EXPECT_TRUE(pipl.GetEffectSpecVersion(&interfaceVersion));
    EXPECT_EQ(11, interfaceVersion.majorVersion);
    EXPECT_EQ(6, interfaceVersion.minorVersion);
    RPX_PluginVersion version{};
    EXPECT_TRUE(pipl.GetPluginVersion(version));
    EXPECT_EQ(3, version.version);
    EXPECT_EQ(0, version.subversion);
    EXPECT_EQ(1, version.bugFix);
    EXPECT_EQ(3, version.stage);
    EXPECT_EQ(1, version.build);
    std::string entry = "stale";
    EXPECT_TRUE(pipl.GetPIWin32X86CodeDesc(entry));
    // The entry name comes back with its trailing zeros, 8 bytes in all, so a caller cannot
    // compare it directly with "main".
    EXPECT_EQ(std::string("main\0\0\0\0", 8), entry);
}

// The PiPL the resource tool wrote into the test program.
TEST(AEPiplHandler, ReadsThePiplOfTheResourceTool) {
    // Has to come before Get1Resource: null selects the test program's own resources.
    SetResourceInstance(nullptr);
    HandleStruct* resource = Get1Resource(Code("PiPL"), 16000);
    ASSERT_NE(nullptr, resource);
    AEPiplHandler pipl(resource);
    ExpectMatchGrain(pipl);
    RPX_CFMCodeDesc code{};
    EXPECT_TRUE(pipl.GetCFMCodeDesc(code));
    EXPECT_EQ(64, code.containerOffset);
    EXPECT_EQ(4096, code.containerLength);
    EXPECT_EQ("main", P(code.entryName));
    EXPECT_EQ(LE32(Code("eFKT")), Copied(pipl, Code("kind")));
    EXPECT_EQ(std::string("\0\0", 2), Copied(pipl, Code("eINF"))); // without its padding
    DisposeHandleStruct(resource);
}

// The gasket's read: another plug-in file's first PiPL, whose copy
// outlives the file's resources.
TEST(AEPiplHandler, ReadsAnEightBitBuildsName) {
    FileDescriptor file(ShellProbeAb8().c_str());
    HandleStruct* resource = nullptr;
    {
        FileResource resources(file, FileResource::kReadResources);
        resource = resources.Get1IndResource(Code("PiPL"), 1);
    }
    ASSERT_NE(nullptr, resource);
    AEPiplHandler pipl(resource);
    unsigned char name[256];
    EXPECT_TRUE(pipl.GetName(name));
    EXPECT_EQ("ZKT Shell Probe", AEPiplHandler::StringText(name));
    DisposeHandleStruct(resource);
}

TEST(AEPiplHandler, PropertiesAreFoundByKeyAlone) {
    const std::vector<Property> list = {
        {Code("five"), "12345"},
        {Code("eGLO"), LE32(0x06208017), -2, true, Code("XXXX"), 7},
        {Code("name"), std::string("\x04"
                                   "Once\0",
                                   6)},
        {Code("name"), std::string("\x05"
                                   "Twice",
                                   6)},
        {Code("ate!"), "abcdefgh"},
        {Code("eSVR"), LE32(0x00080000 | 11)},
    };
    Block block(Pipl(list));
    AEPiplHandler pipl(block.handle);
    EXPECT_EQ("12345", Copied(pipl, Code("five"))); // 3 padding bytes stepped over
    // Reaching this key means the walk has also stepped over both names, 6 bytes of data and 2 of
    // padding each.
    EXPECT_EQ("abcdefgh", Copied(pipl, Code("ate!")));
    EXPECT_TRUE(pipl.IsObsolete()); // another vendor and id
    unsigned char name[256];
    EXPECT_TRUE(pipl.GetName(name));
    EXPECT_EQ("Once", AEPiplHandler::StringText(name)); // the first one counts
    RPX_SpecVersion interfaceVersion{};
    // The number holds the major version in its low half and the minor version in its high half:
    // 0x0008000B gives 11 and 8.
    EXPECT_TRUE(pipl.GetEffectSpecVersion(&interfaceVersion));
    EXPECT_EQ(11, interfaceVersion.majorVersion);
    EXPECT_EQ(8, interfaceVersion.minorVersion);
    EXPECT_EQ("(none)", Copied(pipl, Code("none")));
}

TEST(AEPiplHandler, MissingOrShortPropertiesAnswerFalse) {
    const std::string longName(300, 'n');
    const std::vector<Property> list = {
        {Code("eGLO"), "abc"},    // shorter than a number
        {Code("catg"), longName}, // longer than 255 bytes
        {Code("eVER"), ""},
        {Code("pwpc"), std::string(8, '\x01')}, // no room for the string's length
    };
    Block block(Pipl(list));
    AEPiplHandler pipl(block.handle);
    EXPECT_EQ(0u, pipl.GetGlobalFlags());
    EXPECT_FALSE(pipl.IsObsolete());
    unsigned char text[256];
    std::memset(text, 0x55, sizeof text);
    // False does not mean untouched here: the first 255 of the 300 bytes are still copied and a
    // zero closes the buffer. The first 'n' then serves as the count, and its code is 110.
    EXPECT_FALSE(pipl.GetCategory(text));
    EXPECT_EQ('n', text[0]);
    EXPECT_EQ('n', text[254]);
    EXPECT_EQ(0, text[255]);
    EXPECT_EQ(std::string(110, 'n'), AEPiplHandler::StringText(text)); // 'n' counts 110
    std::memset(text, 0x55, sizeof text);
    // A missing name also answers false, but leaves an empty string by zeroing the count.
    EXPECT_FALSE(pipl.GetName(text));
    EXPECT_EQ(0, text[0]);
    EXPECT_FALSE(pipl.GetMatchName(text));

    // The nines show that a failed read leaves the caller's structure as it was.
    RPX_PluginVersion version{9, 9, 9, 9, 9};
    EXPECT_FALSE(pipl.GetPluginVersion(version)); // empty data
    EXPECT_EQ(9, version.version);
    RPX_SpecVersion interfaceVersion{9, 9};
    EXPECT_FALSE(pipl.GetEffectSpecVersion(&interfaceVersion));
    EXPECT_EQ(9, interfaceVersion.majorVersion);
    RPX_CFMCodeDesc code{};
    code.containerOffset = 9;
    EXPECT_FALSE(pipl.GetCFMCodeDesc(code));
    EXPECT_EQ(9, code.containerOffset);
    std::string entry = "stale";
    // Unlike the structures above, the string is cleared on failure, so "stale" must not survive.
    EXPECT_FALSE(pipl.GetPIWin32X86CodeDesc(entry));
    EXPECT_EQ("", entry);
    EXPECT_EQ("", Copied(pipl, Code("eVER")));
}

TEST(AEPiplHandler, DamagedListsNeverReadPastTheirEnd) {
    const Property name{Code("name"), std::string("\x03"
                                                  "abc",
                                                  4)};
    const Property five{Code("five"), "12345"};
    std::string cutPadding = Pipl({five, name});
    // 10 bytes of list header, 16 of property header and 5 of data leave 31 bytes, while the count
    // still promises two properties.
    cutPadding = cutPadding.substr(0, 10 + 16 + 5); // the padding after five is gone
    struct Case {
        const char* what;
        std::string bytes;
    };
    // In no case may "name" be found: either the walk ends before reaching it, or its own length
    // of 64 runs past the 2 bytes present. A length of 0x7FFFFFFF would overflow a signed 32-bit
    // number if it were rounded up to a multiple of 4 or added to a position.
    const Case cases[] = {
        {"empty", ""},
        {"header only", std::string("\x01\x00\x00\x00\x00\x00\x01", 7)},
        {"count zero", Pipl(0, {name})},
        {"count negative", Pipl(-1, {name})},
        {"count beyond the list", Pipl(1000, {five})},
        {"negative length", Pipl({Property{Code("five"), "", -5}, name})},
        {"length past the end", Pipl({Property{Code("name"), "ab", 64, false}})},
        {"header cut", Pipl(2, {five}) + std::string(10, '\0')},
        {"padding cut", cutPadding},
        {"huge length", Pipl({Property{Code("five"), "", 0x7FFFFFFF}, name})},
    };
    for (const Case& c : cases) {
        Block block(c.bytes);
        AEPiplHandler pipl(block.handle);
        unsigned char text[256];
        EXPECT_FALSE(pipl.GetName(text)) << c.what;
        EXPECT_EQ(0, text[0]) << c.what;
        EXPECT_EQ("(none)", Copied(pipl, Code("name"))) << c.what;
        EXPECT_EQ(0u, pipl.GetGlobalFlags()) << c.what;
    }
    // The property before the damage is still found.
    Block block(cutPadding);
    // The data ends exactly with the handle, so this property is whole; only the step to the next
    // one fails.
    EXPECT_EQ("12345", Copied(AEPiplHandler(block.handle), Code("five")));
    // A null handle behaves like an empty list.
    AEPiplHandler none(nullptr);
    EXPECT_EQ("(none)", Copied(none, Code("name")));
}

TEST(AEPiplHandler, ANameWithoutAZeroByteStaysInItsBuffer) {
    // 255 bytes is the longest name accepted, as the 256-byte buffer needs one more for the
    // closing zero. The count of 255 also takes in that zero, so the text ends after 254 letters.
    const std::string full = std::string(1, '\xFF') + std::string(254, 'z'); // 255 bytes
    const std::string claims = std::string(1, '\xC8') + "ab";                // counts 200
    Block fullBlock(Pipl({Property{Code("name"), full}}));
    Block claimsBlock(Pipl({Property{Code("name"), claims}}));
    unsigned char text[256];
    EXPECT_TRUE(AEPiplHandler(fullBlock.handle).GetName(text));
    EXPECT_EQ(std::string(254, 'z'), AEPiplHandler::StringText(text));
    // With no zeros left over in the buffer, the one that ends "ab" has to be written by GetName;
    // otherwise the count of 200 would run on into the filler.
    std::memset(text, 0x55, sizeof text);
    EXPECT_TRUE(AEPiplHandler(claimsBlock.handle).GetName(text));
    EXPECT_EQ("ab", AEPiplHandler::StringText(text));
}

} // namespace
