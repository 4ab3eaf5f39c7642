// The host library's effect-window events: scripted replies given as text,
// the rows' frames and the device context of the window's port.
#include "EffectEvents.h"
#include "Utf16Text.h"

#include "zktport/DeviceContext.h"
#include "zktport/Replies.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

using namespace zkthost;

namespace {

// Feeds small inputs to the host library's event side and compares what comes back: reply texts
// pushed and popped by channel, options text parsed to a map, parameter rows laid out in a window,
// and preset bytes parsed to names. A reply stays queued between its push and its pop, so the
// first test starts by clearing replies and takes each accepted one out again. The other tests
// build their inputs locally and need no order among themselves.
TEST(HostEvents, RepliesAreParsedOrRefused) {
    zkt_ClearReplies(nullptr);
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
        const char* reply;
    } cases[] = {
        {"file-dialog=1:mine.zkp", true, 1, "mine.zkp"},
        {"file-dialog=1:a:b.zkp", true, 1, "a:b.zkp"}, // the first colon ends the value
        {"popup-menu=-2", true, -2, ""},
        {"popup-menu=", false, 0, nullptr},
        {"=1", false, 0, nullptr},
        {"popup-menu", false, 0, nullptr},
        {"popup-menu=x", false, 0, nullptr},
        {"popup-menu=3x", false, 0, nullptr},
        {"popup-menu=99999999999", false, 0, nullptr},
        {"file-dialg=1:x.zkp", false, 0, nullptr}, // no such channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // The channel is the text before the equals sign. Without one, find gives npos and substr
        // keeps the whole text, so "popup-menu" is still popped by its own name; "=1" leaves an
        // empty channel.
        const std::string channel = std::string(c.text).substr(0, std::string(c.text).find('='));
        EXPECT_EQ(c.ok, PushScriptedReply(c.text, error));
        EXPECT_EQ(c.ok, error.empty());
        ZktReply reply;
        // Popping right after the push keeps the cases apart: several share a channel, and a reply
        // left over from one would answer the next. For a refused text the pop must find nothing,
        // so a push that fails may not leave half a reply queued.
        EXPECT_EQ(c.ok ? 1 : 0, zkt_PopReply(channel.c_str(), &reply));
        if (c.ok) {
            EXPECT_EQ(c.value, reply.value);
            EXPECT_STREQ(c.reply, reply.text);
        }
    }
    // An unknown channel is named with the nearest, or with them all.
    std::string error;
    EXPECT_FALSE(PushScriptedReply("file-dialg=1:x.zkp", error));
    EXPECT_EQ("no reply channel file-dialg; did you mean file-dialog?", error);
    EXPECT_FALSE(PushScriptedReply("clipboard=1", error));
    EXPECT_EQ("no reply channel clipboard; the channels are dialog dialog-command file-dialog "
              "folder-dialog message-box popup-menu",
              error);
    // A text of 5000 characters is refused rather than shortened. The count of 0 below covers this
    // push and also the accepted file-dialog replies of the loop, which were all popped there.
    EXPECT_FALSE(PushScriptedReply("file-dialog=1:" + std::string(5000, 'n'), error));
    EXPECT_EQ(0u, zkt_PendingReplies("file-dialog"));
}

// The dialog's report reads the options file as the engine does.
TEST(HostEvents, UserOptionsAreReadAsTheEngineReadsThem) {
    // Each text must give the same three pairs. In the torn case "5 0" comes before "5 3" and
    // stands, and the lone 7 has no value, so it adds no key. The texts are std::string because
    // the UTF-16 one holds zero bytes.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no final line end", "3 1\n4 268435456\n5 0"},
        {"CRLF", "3 1\r\n4 268435456\r\n5 0\r\n"},
        {"CR", "3 1\r4 268435456\r5 0\r"},
        {"trailing blanks", "3 1 \n4 268435456\t\n5 0  "},
        {"first line of a key, a torn last line", "3 1\n5 0\n4 268435456\n5 3\n7"},
        {"UTF-16 LE", "\xFF\xFE" + Utf16("3 1\n4 268435456\n5 0", true)},
    };
    const std::map<uint32_t, uint32_t> want = {{3, 1}, {4, 268435456}, {5, 0}};
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(want, ParseUserOptions(in)) << c.name;
    }
    // A zero byte where no UTF-16 has it: no text, so no options.
    std::istringstream zero(std::string("3 1") + '\0' + "4 268435456\n5 0");
    EXPECT_TRUE(ParseUserOptions(zero).empty());
}

TEST(HostEvents, RowsStandUnderEachOtherAndThePortGivesTheContext) {
    EffectInstance instance(nullptr);
    PF_ParamDef tall = {};
    // Only this row declares a height, so row 1 runs from one default height to that plus 40. A
    // row's top is the sum of the heights above it, which makes the order of the Add calls matter.
    tall.ui_height = 40;
    PF_ParamDef plain = {};
    instance.Params().Add(tall);
    instance.Params().Add(plain);
    EffectWindow window;
    // Row 0 is the layer, which declares no height.
    const PF_Rect first = window.RowFrame(instance, 1);
    EXPECT_EQ(EffectWindow::kDefaultRowHeight, first.top);
    EXPECT_EQ(EffectWindow::kDefaultRowHeight + 40, first.bottom);
    EXPECT_EQ(0, first.left);
    EXPECT_EQ(EffectWindow::kWidth, first.right);
    // The plain parameter leaves ui_height at 0, which stands for the default height and not for a
    // row without any.
    const PF_Rect second = window.RowFrame(instance, 2);
    EXPECT_EQ(first.bottom, second.top);
    EXPECT_EQ(first.bottom + EffectWindow::kDefaultRowHeight, second.bottom);

    void* dc = nullptr;
    ASSERT_EQ(0, HostUtilities().get_cgraf_data(nullptr, window.Port(), PF_CGrafData_DC, &dc));
    // The context is checked by asking Windows which window it belongs to, so a context of some
    // other window would not pass.
    EXPECT_EQ(window.Window(), WindowFromDC(static_cast<HDC>(dc)));
    EXPECT_NE(0, HostUtilities().get_cgraf_data(nullptr, window.Port(), 1, &dc));
    int other = 0;
    // The address of a local int is no window's port; the callback has to refuse it instead of
    // reading it as one.
    EXPECT_NE(0, HostUtilities().get_cgraf_data(nullptr, &other, PF_CGrafData_DC, &dc));
}

} // namespace

namespace {

// A preset file's first fields as the effects write them: a 16-bit
// big-endian version, two length-prefixed names, from version 2 a flag.
TEST(HostPresetNames, TheNamesAreReadAsTheVersionLaysThemOut) {
    using Bytes = std::string;
    // The byte strings give their lengths because they hold zero bytes, where a plain C string
    // would end. Their literals are split after hex escapes, since an escape takes in any hex
    // digit that follows: \x07 and the C of Current would run together. Keep both when adding a
    // case, and count the bytes anew.
    struct Case {
        const char* what;
        Bytes bytes;
        PresetStart read;
        const char* preset;
        const char* filter;
        bool shares;
    } cases[] = {
        {"version 2",
         Bytes("\x00\x02\x07"
               "Current\x05"
               "ZKT A\x00",
               17),
         PresetStart::kNames, "Current", "ZKT A", false},
        {"version 3, shares",
         Bytes("\x00\x03\x00\x05"
               "ZKT A\x01",
               10),
         PresetStart::kNames, "", "ZKT A", true},
        {"version 1 has no flag",
         Bytes("\x00\x01\x00\x05"
               "ZKT A",
               9),
         PresetStart::kNames, "", "ZKT A", false},
        {"a version below 1 reads as 1",
         Bytes("\xFF\xFF\x00\x01"
               "B",
               5),
         PresetStart::kNames, "", "B", false},
        {"version 4 is newer",
         Bytes("\x00\x04\x00\x01"
               "B\x00",
               6),
         PresetStart::kNone, "", "", false},
        {"a name past the end",
         Bytes("\x00\x02\x00\x06"
               "ZKT A",
               9),
         PresetStart::kCut, "", "", false},
        {"no flag byte",
         Bytes("\x00\x02\x00\x05"
               "ZKT A",
               9),
         PresetStart::kCut, "", "", false},
        {"no filter name", Bytes("\x00\x02\x00", 3), PresetStart::kCut, "", "", false},
        {"one byte", Bytes("\x00", 1), PresetStart::kCut, "", "", false},
        {"a version below 1 that ends first", Bytes("\x89PNG", 4), PresetStart::kNone, "", "",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PresetNames names;
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // Running out of bytes gives kCut from version 1 up, but kNone below it. The bytes \x89
        // and P make a negative version, which reads as 1; N then claims a name of 78 bytes with
        // one left, so the data counts as no preset at all.
        ASSERT_EQ(c.read, ParsePresetNames(bytes, c.bytes.size(), names));
        // The names are compared only after a full read; what they hold after kCut or kNone is
        // left open here.
        if (c.read != PresetStart::kNames)
            continue;
        EXPECT_EQ(c.preset, names.preset);
        EXPECT_EQ(c.filter, names.filter);
        EXPECT_EQ(c.shares, names.sharesLightRays);
    }
}

} // namespace
