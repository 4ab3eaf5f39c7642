// The host library's own parts: the PiPL reader, the parameter timeline,
// host memory and the world callbacks.
#include "EffectInstance.h"
#include "HostMemory.h"
#include "ParamTimeline.h"
#include "PiplReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zkthost;

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the host library's parts against values worked out by hand. The helpers below append
// bytes to a vector to build a PiPL list, which ParsePipl then reads; the timeline tests add
// parameters and keys and ask for values between them. Memory and worlds go through one shared
// HostMemory and the HostUtilities callbacks, so those tests note the live counts first, compare
// with them at the end and must free what they take.
void Le32(Bytes& b, uint32_t v) {
    // The lowest byte goes first: 0x06208017 is stored as 17 80 20 06.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Writes vendor, key, a zero field, the data's length and the data. The length leaves out the
// padding, so the reader has to work out by itself where the next property starts: 6 bytes of data
// with 2 of padding are still declared as 6.
void Property(Bytes& b, uint32_t vendor, uint32_t key, const Bytes& data, size_t padding) {
    Le32(b, vendor);
    Le32(b, key);
    Le32(b, 0);
    Le32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    b.insert(b.end(), padding, 0);
}

// Makes the ten-byte start of a list: six fixed bytes and the property count. The count is taken
// as given, so a caller must append that many properties, or fewer on purpose.
Bytes Pipl(int32_t count) {
    Bytes b = {1, 0, 0, 0, 0, 0};
    Le32(b, static_cast<uint32_t>(count));
    return b;
}

// The length byte counts the text and one zero after it, so "ZKT3" becomes 5, the four letters and
// 0, six bytes in all. The extra zeros lie outside that count but inside the property's data. The
// length has one byte, so the text can have at most 254 characters.
Bytes Pascal(const std::string& text, size_t extra) {
    Bytes b(text.size() + 2 + extra, 0);
    b[0] = static_cast<unsigned char>(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i)
        b[1 + i] = static_cast<unsigned char>(text[i]);
    return b;
}

const uint32_t k8BIM = FourCC('8', 'B', 'I', 'M');

TEST(PiplReader, ReadsPropertiesByKeyWithTheirPadding) {
    Bytes b = Pipl(5);
    Property(b, k8BIM, FourCC('c', 'a', 't', 'g'), Pascal("ZKT3", 0), 2); // 6 bytes + 2
    Property(b, FourCC('a', 'b', 'c', 'd'), FourCC('n', 'a', 'm', 'e'),
             Pascal("ZKT Match Grain", 3),
             0); // 20 bytes, padded inside
    Property(b, k8BIM, FourCC('n', 'a', 'm', 'e'), Pascal("Second", 0), 0);
    Bytes flags;
    Le32(flags, 0x06208017);
    Property(b, k8BIM, FourCC('e', 'G', 'L', 'O'), flags, 0);
    Property(b, k8BIM, FourCC('w', 'x', '8', '6'), Bytes{'m', 'a', 'i', 'n', 0}, 3);
    const auto info = ParsePipl(b.data(), b.size());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ("ZKT3", info->category);
    EXPECT_EQ("ZKT Match Grain", info->name); // the first of two, whatever the vendor
    EXPECT_EQ(0x06208017u, info->globalFlags);
    EXPECT_EQ("main", info->entryPoint);
}

TEST(PiplReader, EmptyAndDamagedLists) {
    const Bytes empty = Pipl(0);
    ASSERT_TRUE(ParsePipl(empty.data(), empty.size()).has_value());
    EXPECT_EQ("", ParsePipl(empty.data(), empty.size())->name);
    // Nine bytes are one short of the start of a list, so there is no result at all, unlike the
    // empty list above, which gives one with empty fields.
    EXPECT_FALSE(ParsePipl(empty.data(), 9).has_value());

    // A property that claims more than is there ends the list.
    Bytes b = Pipl(2);
    Property(b, k8BIM, FourCC('n', 'a', 'm', 'e'), Pascal("Kept", 0), 2);
    // Written field by field because Property would store the true length. The buffer ends right
    // after the claim of 1000 bytes.
    Le32(b, k8BIM);
    Le32(b, FourCC('c', 'a', 't', 'g'));
    Le32(b, 0);
    Le32(b, 1000);
    const auto info = ParsePipl(b.data(), b.size());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ("Kept", info->name);
    EXPECT_EQ("", info->category);
}

TEST(PiplReader, VersionText) {
    // Version 3, subversion 0, bug-fix 1, stage 3, build 1.
    EXPECT_EQ("3.0.1", VersionText(0x00180E01));
}

// Slider values are 16.16 fixed point, so 12.5 is stored as 819200.
PF_ParamDef Slider(double value) {
    PF_ParamDef d = {};
    d.param_type = PF_Param_FIX_SLIDER;
    d.u.fd.value = static_cast<int32_t>(value * 65536);
    return d;
}

TEST(ParamTimeline, SlidersInterpolateAndPopupsHold) {
    ParamTimeline params;
    PF_ParamDef popup = {};
    popup.param_type = PF_Param_POPUP;
    popup.u.pd.value = 1;
    const int32_t s = params.Add(Slider(5));
    const int32_t p = params.Add(popup);
    EXPECT_EQ(5 * 65536, params.ValueAt(s, 1234).u.fd.value); // no keys: the declared value

    params.SetKeyframe(s, 100, Slider(10));
    params.SetKeyframe(s, 300, Slider(20));
    popup.u.pd.value = 2;
    params.SetKeyframe(p, 100, popup);
    popup.u.pd.value = 3;
    params.SetKeyframe(p, 300, popup);
    struct Case {
        int32_t time;
        double slider;
        int32_t choice;
    } cases[] = {
        {0, 10, 2}, {100, 10, 2}, {150, 12.5, 2}, {299, 19.95, 2}, {300, 20, 3}, {900, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // Between the keys the value follows the line from 10 to 20: at 299 it is 10 + 10 * 199 /
        // 200 = 19.95. Before the first key and after the last, that key's value holds. The
        // tolerance is one fixed-point step.
        EXPECT_NEAR(c.slider, params.ValueAt(s, c.time).u.fd.value / 65536.0, 1.0 / 65536);
        // A popup keeps the earlier key's choice up to the tick before the next key, so 299 still
        // gives 2.
        EXPECT_EQ(c.choice, params.ValueAt(p, c.time).u.pd.value);
    }
}

TEST(ParamTimeline, ColoursAndPointsInterpolatePerChannel) {
    ParamTimeline params;
    PF_ParamDef colour = {};
    colour.param_type = PF_Param_COLOR;
    const int32_t c = params.Add(colour);
    colour.u.cd.value = PF_Pixel{255, 0, 100, 200};
    params.SetKeyframe(c, 0, colour);
    colour.u.cd.value = PF_Pixel{255, 100, 0, 201};
    params.SetKeyframe(c, 100, colour);
    const PF_Pixel mid = params.ValueAt(c, 50).u.cd.value;
    EXPECT_EQ(255, mid.alpha);
    EXPECT_EQ(50, mid.red);
    EXPECT_EQ(50, mid.green);
    EXPECT_EQ(201, mid.blue); // 200.5 rounds up
}

TEST(HostMemory, HandlesAndTheBudget) {
    HostMemory& memory = HostMemory::Instance();
    const size_t live = memory.LiveHandles();
    PF_Handle h = memory.NewHandle(12);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(12, memory.Size(h));
    auto* bytes = static_cast<unsigned char*>(memory.Lock(h));
    ASSERT_NE(nullptr, bytes);
    EXPECT_EQ(0, bytes[11]); // zero-filled
    memory.Unlock(h);

    // The limit is set eight bytes above what is in use: nine are refused and eight just fit, so
    // only the requested size counts against it.
    memory.SetBudget(memory.BytesInUse() + 8);
    EXPECT_EQ(nullptr, memory.NewHandle(9));
    PF_Handle fits = memory.NewHandle(8);
    EXPECT_NE(nullptr, fits);
    // The instance is shared, so the small budget must not outlive this test.
    memory.SetBudget(-1);
    memory.Dispose(fits);
    memory.Dispose(h);
    EXPECT_EQ(live, memory.LiveHandles());
    EXPECT_EQ(0, memory.OpenLocks());

    // A handle it never made (or already freed) is left alone.
    const size_t foreign = memory.ForeignHandleCalls();
    // Here h is freed and serves only as a value to look up. Lock, Size and Dispose each add one
    // to the foreign count, hence the 3 below.
    EXPECT_EQ(nullptr, memory.Lock(h));
    EXPECT_EQ(0, memory.Size(h));
    memory.Dispose(h);
    EXPECT_EQ(foreign + 3, memory.ForeignHandleCalls());
    EXPECT_EQ(nullptr, memory.NewHandle(-1));
}

// Frame-sized handles and worlds take whole pages that are kept for reuse
// once freed: each new one must still be zero-filled and whole, whatever the
// last one of its size was left holding, and the host's count must balance.
TEST(HostMemory, LargeHandlesAndWorldsAreZeroFilledOnReuse) {
    HostMemory& memory = HostMemory::Instance();
    const PF_UtilCallbacks& utils = HostUtilities();
    const size_t live = memory.LiveHandles(), inUse = memory.BytesInUse();
    // 3 MiB and 7 bytes is no whole number of pages, so Size must return what was asked for and
    // not what was set aside.
    const int32_t large = (int32_t(3) << 20) + 7;
    for (int round = 0; round < 3; ++round) {
        PF_Handle h = memory.NewHandle(large);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(large, memory.Size(h));
        auto* bytes = static_cast<unsigned char*>(memory.Lock(h));
        ASSERT_NE(nullptr, bytes);
        bool zero = true;
        for (int32_t i = 0; i <= large; ++i) // and the spare byte past the end
            zero = zero && bytes[i] == 0;
        EXPECT_TRUE(zero) << "round " << round;
        // Leaves the block dirty, spare byte included, so that a later round notices if it gets
        // the same pages back uncleared.
        std::memset(bytes, 0xA5, size_t(large) + 1);
        memory.Unlock(h);
        memory.Dispose(h);

        PF_LayerDef world = {};
        // The clear flag is not passed, yet the pixels must be zero all the same.
        ASSERT_EQ(0, utils.new_world(nullptr, 700, 400, PF_NewWorldFlag_DEEP_PIXELS, &world));
        auto* pixels = static_cast<unsigned char*>(world.data);
        zero = true;
        for (size_t i = 0; i < size_t(world.rowbytes) * 400; ++i)
            zero = zero && pixels[i] == 0;
        EXPECT_TRUE(zero) << "round " << round;
        std::memset(pixels, 0x5A, size_t(world.rowbytes) * 400);
        ASSERT_EQ(0, utils.dispose_world(nullptr, &world));
    }
    EXPECT_EQ(live, memory.LiveHandles());
    EXPECT_EQ(inUse, memory.BytesInUse());
    EXPECT_EQ(0, memory.OpenLocks());
}

TEST(HostWorlds, CopyScalesAndConvertsDepth) {
    const PF_UtilCallbacks& utils = HostUtilities();
    PF_LayerDef small = {}, deep = {};
    ASSERT_EQ(0, utils.new_world(nullptr, 2, 1, PF_NewWorldFlag_CLEAR_PIXELS, &small));
    ASSERT_EQ(0, utils.new_world(nullptr, 4, 2, PF_NewWorldFlag_DEEP_PIXELS, &deep));
    auto* p = static_cast<PF_Pixel*>(small.data);
    p[0] = PF_Pixel{255, 255, 128, 0};
    p[1] = PF_Pixel{0, 1, 2, 3};
    ASSERT_EQ(0, utils.copy(nullptr, &small, &deep, nullptr, nullptr));
    // Rows are stepped in bytes by rowbytes, which need not equal the width times the pixel size.
    auto row = [&](int r) {
        return reinterpret_cast<PF_Pixel16*>(static_cast<char*>(deep.data) + r * deep.rowbytes);
    };
    // 255 becomes 0x8000, v becomes v * 257 >> 1; each source pixel covers 2 x 2.
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(0x8000, row(r)[1].alpha);
        EXPECT_EQ(0x8000, row(r)[0].red);
        EXPECT_EQ(128 * 257 >> 1, row(r)[1].green);
        EXPECT_EQ(3 * 257 >> 1, row(r)[3].blue);
        EXPECT_EQ(0, row(r)[2].alpha);
    }
    // Back to 8 bits: v >> 7, 0x8000 and above 255.
    ASSERT_EQ(0, utils.copy(nullptr, &deep, &small, nullptr, nullptr));
    EXPECT_EQ(255, p[0].alpha);
    EXPECT_EQ(128, p[0].green);
    // The 3 went up to 771 >> 1 = 385 and comes back as 385 >> 7 = 3. In the same way 128 became
    // 16448 and returns as 128.
    EXPECT_EQ(3 * 257 >> 1 >> 7, p[1].blue);

    PF_Pixel grey = {255, 9, 9, 9};
    // The order is top, left, bottom, right: columns 1 to 9 of row 0. The world is two pixels
    // wide, so the fill must clip and touch only p[1].
    PF_Rect right = {0, 1, 1, 9};
    ASSERT_EQ(0, utils.fill(nullptr, &grey, &right, &small));
    EXPECT_EQ(255, p[0].red);
    EXPECT_EQ(9, p[1].red);
    EXPECT_EQ(0, utils.dispose_world(nullptr, &small));
    EXPECT_EQ(0, utils.dispose_world(nullptr, &deep));
    EXPECT_EQ(nullptr, deep.data);
}

TEST(HostWorlds, SprintfFormatsAsTheRuntimeDoes) {
    char text[32];
    EXPECT_EQ(5, HostUtilities().ansi.sprintf(text, "%s-%02d", "ab", 7));
    EXPECT_STREQ("ab-07", text);
}

} // namespace
