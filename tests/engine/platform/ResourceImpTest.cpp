// The resource calls over the test program's own resources
// (EngineTests.rsrc), read through the null resource instance.
#include "platform/ResourceImp.h"

#include "AlertCapture.h"
#include "foundation/LException.h"
#include "platform/Handles.h"

#include "zktport/Modules.h"
#include "zktport/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace zkt;

namespace {

// Turns a Pascal string into a std::string: s[0] is the length and the text starts at s[1], with
// no terminator needed.
std::string P(const unsigned char* s) {
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Taken before any test runs: a plug-in that a later test loads into this
// process makes itself the application instance.
const HINSTANCE kApplicationAtStartUp = GetApplicationInstance();

class ResourceImp : public ::testing::Test {
protected:
    // The resource instance is shared by the whole process and some tests here leave it changed,
    // so each test starts again from null.
    void SetUp() override { SetResourceInstance(nullptr); }
};

TEST_F(ResourceImp, TheEngineStartUpRecordsItsOwnModule) {
    // The address of an engine function identifies the module that holds it. That module differs
    // from the test program, which GetModuleHandleA(nullptr) answers, so the start-up value cannot
    // have been the program by mistake.
    HMODULE engine = zkt_module_from_address(reinterpret_cast<void*>(&GetIndString));
    ASSERT_NE(nullptr, engine);
    EXPECT_NE(GetModuleHandleA(nullptr), engine);
    EXPECT_EQ(engine, kApplicationAtStartUp);
}

TEST_F(ResourceImp, InstancesAreStoredAndAnswered) {
    // A marker value that is stored and compared, not used as a real module.
    HINSTANCE h = reinterpret_cast<HINSTANCE>(0x1000);
    EXPECT_EQ(h, SetSharedResourceInstance(h));
    EXPECT_EQ(h, SetSharedApplicationInstance(h));
    SetResourceInstance(h);
    EXPECT_EQ(h, GetResourceInstance());
    const HINSTANCE before = GetApplicationInstance();
    SetApplicationInstance(h);
    EXPECT_EQ(h, GetApplicationInstance());
    // Put back because the application instance outlives this test.
    SetApplicationInstance(before);
}

// A detached module is forgotten: the one attached before it answers again.
TEST_F(ResourceImp, DetachedModulesAreForgotten) {
    const HINSTANCE before = GetApplicationInstance();
    HINSTANCE a = reinterpret_cast<HINSTANCE>(0x2000), b = reinterpret_cast<HINSTANCE>(0x3000);
    SetApplicationInstance(a);
    SetApplicationInstance(b);
    ForgetApplicationInstance(b);
    EXPECT_EQ(a, GetApplicationInstance());
    SetApplicationInstance(b);
    // Forgetting a module that is not the current one leaves the answer alone, but takes it out of
    // the fallback order: once b goes too, the answer is the instance from before the test and not
    // a.
    ForgetApplicationInstance(a);
    EXPECT_EQ(b, GetApplicationInstance());
    ForgetApplicationInstance(b);
    EXPECT_EQ(before, GetApplicationInstance());
}

TEST_F(ResourceImp, IndexedStrings) {
    struct Case {
        SInt16 list, index;
        std::string text;
    };
    const std::string long255 = [] {
        std::string s;
        for (int i = 0; i < 255; ++i)
            s += static_cast<char>('a' + i % 26);
        return s;
    }();
    // An index below 1 counts as 1, so 0 and -5 both give "first". An index past the end and a
    // list that does not exist (999) both give the empty string.
    const Case cases[] = {
        {128, 3, "third"},
        {128, 4, ""},
        {128, 0, "first"},
        {128, -5, "first"},
        {128, 1, "first"},
        {129, 1, long255},
        {130, 1, ""},
        {999, 1, ""},
        // Damaged lists end the search at the end of their data.
        {131, 1, "only"},
        {131, 2, ""},
        {132, 1, "abc"},
    };
    AlertCapture capture;
    for (const Case& c : cases) {
        Str255 out;
        // A stale length of 77 shows that a failed lookup still writes an empty string.
        out[0] = 77;
        GetIndString(out, c.list, c.index);
        EXPECT_EQ(c.text, P(out)) << c.list << "/" << c.index;
    }
    // A string that cannot be found is an ordinary result and posts no alert.
    EXPECT_TRUE(capture.alerts().empty());
}

TEST_F(ResourceImp, SizedStringsFitTheBuffer) {
    unsigned char out[256];
    // The size counts the length byte: 10 leaves room for nine characters, "eleven ch", and 1
    // leaves room for the length alone. A cut string still counts as found, so the result is true.
    EXPECT_TRUE(GetIndStringSized(129, 2, out, 10));
    EXPECT_EQ("eleven ch", P(out));
    EXPECT_TRUE(GetIndStringSized(129, 2, out, 1));
    EXPECT_EQ(0, out[0]);
    out[0] = 5;
    // The lookup fails here, yet the old length 5 is replaced by 0 because there is room for the
    // length byte.
    EXPECT_FALSE(GetIndStringSized(128, 9, out, 10));
    EXPECT_EQ(0, out[0]);
    // No room at all: nothing is written.
    out[0] = 5;
    EXPECT_FALSE(GetIndStringSized(128, 1, out, 0));
    EXPECT_EQ(5, out[0]);
}

TEST_F(ResourceImp, StringTableEntries) {
    std::string text = "stale";
    EXPECT_TRUE(LoadResourceString(1, text));
    EXPECT_EQ("table text", text);
    // On failure the text of the previous call is cleared rather than kept.
    EXPECT_FALSE(LoadResourceString(2, text));
    EXPECT_EQ("", text);
}

TEST_F(ResourceImp, MacTypesMapToWindowsTypeNames) {
    struct Case {
        UInt32 type;
        const char* name;
    };
    // Trailing spaces are dropped from the name ("abc "), while a space inside it stays ("a cd").
    const Case cases[] = {
        {ZKT_FOURCC('S', 'T', 'R', '#'), "STR#"},
        {ZKT_FOURCC('a', 'b', 'c', ' '), "abc"},
        {ZKT_FOURCC('a', ' ', 'c', 'd'), "a cd"},
        {ZKT_FOURCC('w', 'x', 'y', 'z'), "TEST"}, // replaced by its "RESTYPE" entry
    };
    for (const Case& c : cases) {
        char name[256];
        MacToWinResType(c.type, name);
        EXPECT_STREQ(c.name, name);
    }
}

TEST_F(ResourceImp, BigEndianTypesComeDetachedAndSwappedWithZeroSlack) {
    HandleStruct* h = GetResource(ZKT_FOURCC('T', 'b', 'I', 'd'), 128);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(0, HGetState(h));
    EXPECT_EQ(nullptr, h->resource);
    ASSERT_EQ(16, GetHandleStructSize(h));
    // Three 16-bit values with their bytes swapped. The initializer sets the other ten bytes to
    // zero, so the comparison checks the slack as well.
    const unsigned char expected[16] = {0x02, 0x01, 0x04, 0x03, 0x06, 0x05};
    EXPECT_EQ(0, std::memcmp(expected, h->data, 16));
    DisposeHandleStruct(h);
}

TEST_F(ResourceImp, OtherTypesStayAttachedUntilDetached) {
    HandleStruct* h = Get1Resource(ZKT_FOURCC('B', 'Y', 'P', 'f'), 888);
    ASSERT_NE(nullptr, h);
    // While attached, the handle has state 0xA0 and GetHandleStructSize answers 0; the length of 2
    // is found in the size field.
    EXPECT_EQ(static_cast<char>(0xA0), HGetState(h));
    EXPECT_EQ(0, GetHandleStructSize(h));
    EXPECT_EQ(2, h->size);
    // Kept to show that detaching moves the data to another block, which makes pointers taken
    // before it stale.
    const Ptr attached = h->data;
    EXPECT_EQ(1, attached[1]);

    DetachResource(h);
    EXPECT_EQ(0, HGetState(h));
    EXPECT_NE(attached, h->data);
    ASSERT_EQ(16, GetHandleStructSize(h));
    // The two resource bytes, followed by fourteen zero bytes up to the detached size of 16.
    const unsigned char expected[16] = {0, 1};
    EXPECT_EQ(0, std::memcmp(expected, h->data, 16));
    const Ptr detached = h->data;
    DetachResource(h); // already detached: left alone
    EXPECT_EQ(detached, h->data);
    DetachResource(nullptr);
    DisposeHandleStruct(h);

    HandleStruct* empty = GetDetachedResource(ZKT_FOURCC('B', 'Y', 'P', 'f'), 889);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(4, GetHandleStructSize(empty));
    DisposeHandleStruct(empty);
    // A missing ID of a known type and an unknown type both give null rather than an exception.
    EXPECT_EQ(nullptr, GetDetachedResource(ZKT_FOURCC('B', 'Y', 'P', 'f'), 1));
    EXPECT_EQ(nullptr, GetResource(ZKT_FOURCC('n', 'o', 'n', 'e'), 1));
}

TEST_F(ResourceImp, CountingAndIndexedAccessFollowEnumerationOrder) {
    const UInt32 test = ZKT_FOURCC('T', 'E', 'S', 'T');
    EXPECT_EQ(3, CountResources(test));
    // The type is mapped to its name "TEST" before counting, so it finds the same three resources
    // as the line above.
    EXPECT_EQ(3, Count1Resources(ZKT_FOURCC('w', 'x', 'y', 'z')));
    EXPECT_EQ(0, CountResources(ZKT_FOURCC('n', 'o', 'n', 'e')));
    for (SInt16 index = 1; index <= 3; ++index) {
        HandleStruct* h = Get1IndResource(test, index);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(4 + index, h->data[0]); // IDs 5, 6, 7 in that order
        DisposeHandleStruct(h);
    }
    // Indexes run from 1 to the count; one past the end, 0 and negative values give null.
    EXPECT_EQ(nullptr, Get1IndResource(test, 4));
    EXPECT_EQ(nullptr, Get1IndResource(test, 0));
    EXPECT_EQ(nullptr, Get1IndResource(test, -1));
}

TEST_F(ResourceImp, ResourcesComeFromTheResourceInstanceOnly) {
    HMODULE engine = zkt_module_from_address(reinterpret_cast<void*>(&GetIndString));
    SetResourceInstance(engine); // the engine carries no resources
    Str255 out;
    // String 128/1 and resource 888 are both found by other tests in the test program, so empty
    // answers here show that the lookup does not fall back to it.
    GetIndString(out, 128, 1);
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(nullptr, GetResource(ZKT_FOURCC('B', 'Y', 'P', 'f'), 888));
}

} // namespace
