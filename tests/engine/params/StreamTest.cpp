/*
 * Checks the big-endian streams: readers over plain memory and over a HandleStruct, and a writer
 * that makes or grows a HandleStruct. The first error stays on a stream until it is cleared, yet
 * later calls that fit still move data and report their own result. The writer tests close the
 * writer in an inner scope before they look at the handle, since its size is cut to the write
 * position only then. The handle outlives the stream, and the caller disposes it.
 */
#include "params/StreamInHandle.h"
#include "params/StreamInPointer.h"
#include "params/StreamOutHandle.h"
#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace zkt;

namespace {

using Bytes = std::vector<uint8_t>;

// An empty handle gives an empty vector without its data pointer being used.
Bytes HandleBytes(HandleStruct* h) {
    int32_t n = GetHandleStructSize(h);
    return n ? Bytes(h->data, h->data + n) : Bytes();
}

// Runs the writes through a fresh writer and answers the finished handle's bytes.
Bytes Written(const std::function<void(Stream&)>& write, int32_t growth = 16) {
    HandleStruct* h = nullptr;
    {
        // The writer fills in h through the reference, so it must start as null here.
        StreamOutHandle<BigEndian> out(h, growth);
        write(out);
        EXPECT_EQ(0, out.GetError());
    }
    Bytes b = HandleBytes(h);
    DisposeHandleStruct(h);
    return b;
}

} // namespace

TEST(Stream, TypedValuesAreBigEndianBothWays) {
    // Each case pairs a write with the bytes it must give and a read that must give the value
    // back.
    const struct {
        std::function<void(Stream&)> write;
        Bytes bytes;
        std::function<bool(Stream&)> readsBack;
    } cases[] = {
        {[](Stream& s) { s << uint32_t(0xBA5EBA11); },
         {0xBA, 0x5E, 0xBA, 0x11},
         [](Stream& s) {
             uint32_t v = 0;
             s >> v;
             return v == 0xBA5EBA11;
         }},
        {[](Stream& s) { s << 1.0f; },
         {0x3F, 0x80, 0x00, 0x00},
         [](Stream& s) {
             float v = 0;
             s >> v;
             return v == 1.0f;
         }},
        {[](Stream& s) { s << -0.5f; },
         {0xBF, 0x00, 0x00, 0x00},
         [](Stream& s) {
             float v = 0;
             s >> v;
             return v == -0.5f;
         }},
        {[](Stream& s) { s << int32_t(-2); },
         {0xFF, 0xFF, 0xFF, 0xFE},
         [](Stream& s) {
             int32_t v = 0;
             s >> v;
             return v == -2;
         }},
        {[](Stream& s) { s << int16_t(-2); },
         {0xFF, 0xFE},
         [](Stream& s) {
             int16_t v = 0;
             s >> v;
             return v == -2;
         }},
        {[](Stream& s) { s << uint16_t(0x1234); },
         {0x12, 0x34},
         [](Stream& s) {
             uint16_t v = 0;
             s >> v;
             return v == 0x1234;
         }},
        {[](Stream& s) { s << uint8_t(0x81) << char('A'); },
         {0x81, 0x41},
         [](Stream& s) {
             uint8_t a = 0;
             char b = 0;
             s >> a >> b;
             return a == 0x81 && b == 'A';
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bytes, Written(c.write));
        // The reader gets the bytes from the table and not the writer's output, so a wrong byte
        // order shared by both directions would still be noticed.
        StreamInPointer<BigEndian> in(c.bytes.data(), int32_t(c.bytes.size()));
        EXPECT_TRUE(c.readsBack(in));
        EXPECT_EQ(0, in.GetError());
        EXPECT_EQ(int32_t(c.bytes.size()), in.GetPosition());
    }
}

TEST(Stream, ReadsPastTheEndCopyNothingAndTheFirstErrorStays) {
    const uint8_t six[6] = {0, 0, 0, 7, 0x12, 0x34};
    StreamInPointer<BigEndian> in(six, 6);
    uint32_t v = 0;
    in >> v;
    EXPECT_EQ(7u, v);
    // After one value two bytes are left, too few for another. The failed read must leave both the
    // position and this marker alone; swapped bytes would show as 0xEFBEADDE.
    v = 0xDEADBEEF;
    in >> v;
    EXPECT_EQ(0xDEADBEEFu, v); // untouched, not byte-swapped
    EXPECT_EQ(4, in.GetPosition());
    EXPECT_EQ(eofErr, in.GetError());
    uint16_t tail = 0;
    in >> tail; // still fits and is read, but the stream stays failed
    EXPECT_EQ(0x1234, tail);
    EXPECT_EQ(eofErr, in.GetError());

    EXPECT_EQ(eofErr, in.Skip(1));
    // The position is 6, so going back 7 would pass the start while going back 6 reaches it
    // exactly. Each call answers for itself, although the stream as a whole stays failed.
    EXPECT_EQ(paramErr, in.Skip(-7));
    EXPECT_EQ(0, in.Skip(-6));
    EXPECT_EQ(paramErr, in.ReadBytes(&v, -1));
    // A reader refuses to write, and like the negative count before it this does not move the
    // position.
    EXPECT_EQ(ioErr, in.WriteBytes(&v, 4));
    EXPECT_EQ(0, in.GetPosition());
}

TEST(Stream, HandleReaderCoversTheHandlesBytes) {
    HandleStruct* h = NewHandleStruct(3);
    ASSERT_TRUE(h && h->data);
    std::memcpy(h->data, "\x01\x02\x03", 3);
    {
        StreamInHandle<BigEndian> in(h);
        uint16_t a = 0;
        uint8_t b = 0;
        in >> a >> b;
        EXPECT_EQ(0x0102, a);
        EXPECT_EQ(3, b);
        EXPECT_EQ(eofErr, in.ReadBytes(&b, 1));
    }
    DisposeHandleStruct(h);
    // A null handle reads as an empty one: the first read hits the end and leaves its target
    // untouched.
    StreamInHandle<BigEndian> none(nullptr);
    uint8_t b = 9;
    none >> b;
    EXPECT_EQ(eofErr, none.GetError());
    EXPECT_EQ(9, b);
}

TEST(Stream, WriterGrowsByItsStepAndEndsAtTheBytesWritten) {
    HandleStruct* h = nullptr;
    {
        StreamOutHandle<BigEndian> out(h, 16);
        EXPECT_EQ(16, GetHandleStructSize(h));
        for (uint8_t i = 0; i < 20; ++i)
            out << i;
        EXPECT_EQ(32, out.GetCapacity());
        // A large write grows to what it needs, not one step.
        uint8_t block[40] = {};
        // From position 20 the write needs 60 bytes. One step of 16 would reach only 48, so
        // capacity becomes 60.
        EXPECT_EQ(0, out.WriteBytes(block, 40));
        EXPECT_EQ(60, out.GetCapacity());
        EXPECT_EQ(ioErr, out.ReadBytes(block, 1));
        // Back to position 20. The handle ends where the writer stands, not at the furthest byte
        // written, so the 40-byte block is dropped.
        EXPECT_EQ(0, out.Skip(-40));
    }
    ASSERT_EQ(20, GetHandleStructSize(h));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(i, h->data[i]);
    DisposeHandleStruct(h);
}

TEST(Stream, WriterSkipKeepsTheHandlesBytesAndOddWritesLandWhole) {
    HandleStruct* h = NewHandleStruct(8);
    std::memset(h->data, 0xAA, 8);
    // Only the middle three bytes are written; the zeros around them would show up if the copy
    // began or ended a byte off.
    const uint8_t src[5] = {0, 0x11, 0x22, 0x33, 0};
    {
        // An existing handle is opened with its bytes kept and the position at 0. The writes go to
        // 0 and 3 to 5, and the last skip runs from 6 to 12, past the old end at 8.
        StreamOutHandle<BigEndian> out(h, 4);
        out << uint8_t(1);
        EXPECT_EQ(0, out.Skip(2));
        EXPECT_EQ(0, out.WriteBytes(src + 1, 3)); // odd source and odd position
        EXPECT_EQ(0, out.Skip(6));                // grows; the new bytes are zero
        EXPECT_EQ(12, out.GetPosition());
    }
    EXPECT_EQ((Bytes{1, 0xAA, 0xAA, 0x11, 0x22, 0x33, 0xAA, 0xAA, 0, 0, 0, 0}), HandleBytes(h));
    DisposeHandleStruct(h);
}

TEST(Stream, AFailedWriteIsNotHiddenByLaterGoodOnes) {
    HandleStruct* h = nullptr;
    {
        StreamOutHandle<BigEndian> out(h, 4);
        out << uint16_t(0x0102);
        // Far beyond any block the platform will make: refused before copying.
        const uint8_t src[1] = {0};
        // The volatile keeps the compiler from weighing this size against the one-byte source. A
        // copy would run far past that source, so the refusal has to come first.
        volatile int32_t huge = 0x7FFFFFF0;
        EXPECT_EQ(memFullErr, out.WriteBytes(src, huge));
        // The refused write left the position at 2, so these bytes go to 2 and 3 even though the
        // stream stays failed.
        out << uint16_t(0x0304);
        EXPECT_EQ(memFullErr, out.GetError());
        EXPECT_EQ(4, out.GetPosition());
        out.SetError(0); // a caller may clear it deliberately
        out << uint8_t(5);
        EXPECT_EQ(0, out.GetError());
    }
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5}), HandleBytes(h));
    DisposeHandleStruct(h);

    // A first block that cannot be had fails the writer from the start.
    HandleStruct* big = nullptr;
    {
        // The growth step is also the size of the first block, so this request fails in the
        // constructor.
        StreamOutHandle<BigEndian> out(big, 0x7FFFFFFF);
        EXPECT_EQ(memFullErr, out.GetError());
        out << uint8_t(1);
        EXPECT_EQ(memFullErr, out.GetError());
        EXPECT_EQ(0, out.GetPosition());
    }
    // Nothing was allocated, so the size is 0, and disposing the result is still allowed.
    EXPECT_EQ(0, GetHandleStructSize(big));
    DisposeHandleStruct(big);
}
