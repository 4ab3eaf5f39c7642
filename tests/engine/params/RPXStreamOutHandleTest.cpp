/*
 * Checks RPXStreamOutHandle, an output stream that writes into handles it gets from a host through
 * callbacks. The callbacks offer no resize, so the stream grows by taking a larger handle,
 * carrying its bytes over and disposing the old one. A fake host keeps its live handles in a map
 * and can refuse a size, which lets the tests look at the bytes, count leftovers and force
 * failures. Where final contents are compared, the stream ends first, because that is when the
 * handle is cut to the write position.
 */
#include "params/RPXStreamOutHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace zkt;

namespace {

// Host handles as byte vectors; refuses handles above a size budget.
class FakeHostHandles : public RPXHandleCallbacks {
public:
    // The limit applies to each handle by itself, not to the sum of the live ones.
    int32_t budget = 1 << 20;

    RPXHandle NewHandle(int32_t size) override {
        if (size > budget)
            return nullptr;
        // The 0xEE fill makes bytes that the stream never wrote stand out from real zeros.
        auto bytes = std::make_unique<std::vector<uint8_t>>(size_t(size), 0xEE);
        // The handle is the address of the vector object, which stays the same when its owner
        // moves into the map.
        RPXHandle h = bytes.get();
        fLive[h] = std::move(bytes);
        return h;
    }
    void* LockHandle(RPXHandle h) override { return h ? Bytes(h).data() : nullptr; }
    void UnlockHandle(RPXHandle) override {}
    void DisposeHandle(RPXHandle h) override { fLive.erase(h); }
    int32_t GetHandleSize(RPXHandle h) override { return h ? int32_t(Bytes(h).size()) : 0; }

    // at() throws for a handle that was disposed or never made, so using a stale one fails the
    // test.
    std::vector<uint8_t>& Bytes(RPXHandle h) { return *fLive.at(h); }
    size_t LiveCount() const { return fLive.size(); }

private:
    std::map<RPXHandle, std::unique_ptr<std::vector<uint8_t>>> fLive;
};

} // namespace

TEST(RPXStreamOutHandle, GrowsByNewHandlesAndEndsAtTheBytesWritten) {
    FakeHostHandles host;
    RPXHandle h = nullptr;
    {
        RPXStreamOutHandle<BigEndian> out(host, h, 16);
        EXPECT_EQ(16, host.GetHandleSize(h));
        for (uint8_t i = 0; i < 18; ++i)
            out << i;
        // The 18 single bytes have already outgrown the first 16, so capacity is one more step,
        // 32, while the finished handle holds 20.
        out << uint16_t(0xBEEF);
        EXPECT_EQ(32, out.GetCapacity());
        uint8_t dummy;
        EXPECT_EQ(-4, out.ReadBytes(&dummy, 1));
        EXPECT_EQ(0, out.GetError());
    }
    std::vector<uint8_t> expected;
    for (uint8_t i = 0; i < 18; ++i)
        expected.push_back(i);
    expected.push_back(0xBE);
    expected.push_back(0xEF);
    EXPECT_EQ(expected, host.Bytes(h));
    EXPECT_EQ(1u, host.LiveCount()); // the outgrown handles were disposed
}

TEST(RPXStreamOutHandle, AHandleThatCannotGrowFailsTheStreamAndKeepsItsBytes) {
    FakeHostHandles host;
    host.budget = 8;
    RPXHandle h = nullptr;
    {
        // The second write needs a new handle of exactly 8 bytes, and the ninth byte would need
        // one above the budget.
        RPXStreamOutHandle<BigEndian> out(host, h, 4);
        out << uint32_t(0x01020304);
        out << uint32_t(0x05060708); // 8 bytes: fits the budget
        out << uint8_t(9);           // refused
        EXPECT_EQ(memFullErr, out.GetError());
        EXPECT_EQ(8, out.GetPosition());
        // Going back to 6 leaves room for one more byte. The stream then ends at 7, so the old 7
        // is overwritten and the 8 is cut off.
        EXPECT_EQ(0, out.Skip(-2));
        out << uint8_t(0xAA); // fits, but the stream stays failed
        EXPECT_EQ(memFullErr, out.GetError());
    }
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xAA}), host.Bytes(h));

    RPXHandle none = nullptr;
    host.budget = 0;
    RPXStreamOutHandle<BigEndian> refused(host, none, 64);
    EXPECT_EQ(memFullErr, refused.GetError());
}

// A direct write lands at the write position of a handle grown for it and
// moves the position on, as WriteBytes would; a stream without such memory
// writes the bytes itself.
TEST(RPXStreamOutHandle, DirectWritesFillTheHandleAtThePosition) {
    FakeHostHandles host;
    RPXHandle h = nullptr;
    const std::vector<uint8_t> payload = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    {
        RPXStreamOutHandle<BigEndian> out(host, h, 4);
        out << uint16_t(0x0102);
        size_t handed = 0;
        // Two bytes are written and ten are to come, so the 4-byte handle has to grow before the
        // callback gets its pointer.
        EXPECT_EQ(0, out.WriteBytesWith(payload.data(), int32_t(payload.size()), [&](uint8_t* to) {
            handed = payload.size();
            std::copy(payload.begin(), payload.end(), to);
        }));
        EXPECT_EQ(payload.size(), handed);
        EXPECT_EQ(12, out.GetPosition());
        out << uint8_t(0xAB);
        EXPECT_EQ(0, out.GetError());
    }
    std::vector<uint8_t> expected = {0x01, 0x02};
    expected.insert(expected.end(), payload.begin(), payload.end());
    expected.push_back(0xAB);
    EXPECT_EQ(expected, host.Bytes(h));

    // Past the budget the write fails as WriteBytes does, the copy never
    // called.
    host.budget = 8;
    RPXHandle small = nullptr;
    // The first handle of 4 bytes is within the budget of 8, so only the 10-byte write is refused.
    RPXStreamOutHandle<BigEndian> out(host, small, 4);
    bool called = false;
    EXPECT_NE(0, out.WriteBytesWith(payload.data(), int32_t(payload.size()),
                                    [&](uint8_t*) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_NE(0, out.GetError());
}
