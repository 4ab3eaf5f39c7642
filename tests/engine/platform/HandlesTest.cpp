/*
 * Checks the memory layer: resizable blocks reached through a HandleStruct record, plain pointer
 * blocks and overlapping moves. The outcome of an allocation or resize is left in MemError, which
 * a later call overwrites, so the tests read it straight after the call they check. New bytes must
 * be zero, and a failed resize must leave the old block alone.
 */
#include "platform/Handles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace zkt;

// The range includes from and excludes to.
bool AllZero(const char* p, SInt32 from, SInt32 to) {
    for (SInt32 i = from; i < to; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

TEST(Handles, NewHandleIsZeroFilled) {
    HandleStruct* h = NewHandleStruct(100);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(noErr, MemError());
    ASSERT_NE(nullptr, h->data);
    EXPECT_GE(GetHandleStructSize(h), 100);
    EXPECT_TRUE(AllZero(h->data, 0, 100));
    EXPECT_EQ(nullptr, h->resource);
    // The size field stays 0 for an ordinary block, whose length comes from GetHandleStructSize.
    EXPECT_EQ(0, h->size);
    DisposeHandleStruct(h);
}

TEST(Handles, ShrinkAndRegrowKeepsPrefixAndZeroesTheRest) {
    HandleStruct* h = NewHandleStruct(100);
    // A fill other than zero makes stale bytes visible: bytes 50 to 99 would still be 0x5A if
    // growing again did not clear them.
    std::memset(h->data, 0x5A, 100);
    SetHandleStructSize(h, 50);
    EXPECT_EQ(noErr, MemError());
    SetHandleStructSize(h, 100);
    EXPECT_EQ(noErr, MemError());
    ASSERT_GE(GetHandleStructSize(h), 100);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(0x5A, static_cast<unsigned char>(h->data[i])) << i;
    EXPECT_TRUE(AllZero(h->data, 50, 100));
    DisposeHandleStruct(h);
}

TEST(Handles, ZeroSizeGivesARecordWithoutDataAndNoError) {
    HandleStruct* h = NewHandleStruct(0);
    // The record exists even without data, so a later resize can give it a block.
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(noErr, MemError());
    EXPECT_EQ(nullptr, h->data);
    EXPECT_EQ(0, GetHandleStructSize(h));
    SetHandleStructSize(h, 12);
    EXPECT_EQ(noErr, MemError());
    ASSERT_NE(nullptr, h->data);
    EXPECT_EQ(12, GetHandleStructSize(h));
    EXPECT_TRUE(AllZero(h->data, 0, 12));
    DisposeHandleStruct(h);
}

// Sizes no block can have fail with -108, and the next good call clears it.
TEST(Handles, ImpossibleSizesFailWithMemFull) {
    // The lowest 32-bit value is written as a subtraction because the literal 0x80000000 is
    // unsigned.
    for (SInt32 bytes : {SInt32(0x7FFFFFFF), SInt32(-1), SInt32(-0x7FFFFFFF - 1)}) {
        SCOPED_TRACE(bytes);
        HandleStruct* h = NewHandleStruct(bytes);
        // A failed allocation still returns a record, with null data, and the caller has to
        // dispose of it.
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(memFullErr, MemError());
        EXPECT_EQ(nullptr, h->data);
        EXPECT_EQ(0, GetHandleStructSize(h));
        DisposeHandleStruct(h);

        HandleStruct* good = NewHandleStruct(8);
        EXPECT_EQ(noErr, MemError());
        good->data[0] = 3;
        const Ptr before = good->data;
        SetHandleStructSize(good, bytes);
        EXPECT_EQ(memFullErr, MemError());
        EXPECT_EQ(8, GetHandleStructSize(good));
        // The failed resize keeps the address, the size and the content.
        EXPECT_EQ(before, good->data);
        EXPECT_EQ(3, good->data[0]);
        DisposeHandleStruct(good);

        // A plain pointer has no record to return, so here failure is null.
        EXPECT_EQ(nullptr, NewPtr(bytes));
        EXPECT_EQ(memFullErr, MemError());
    }
}

TEST(Handles, NullHandlesAreAccepted) {
    EXPECT_EQ(0, DisposeHandleStruct(nullptr));
    EXPECT_EQ(0, GetHandleStructSize(nullptr));
    DisposeHandleStruct(NewHandleStruct(-1)); // leaves MemError at -108 ...
    SetHandleStructSize(nullptr, 10);
    EXPECT_EQ(noErr, MemError()); // ... which the resize of nothing clears
}

// A resource handle has no block of its own: a resize gives it a new empty
// block and it stays attached.
TEST(Handles, ResizingAnAttachedResourceGivesAFreshBlock) {
    static char resourceData[] = "resource";
    int resourceToken = 0;
    HandleStruct* h = NewHandleStruct(0);
    h->data = resourceData;
    h->resource = &resourceToken;
    h->size = sizeof resourceData;
    // The 9 bytes belong to the resource and not to a block of the handle, so the size reads as 0.
    EXPECT_EQ(0, GetHandleStructSize(h));
    SetHandleStructSize(h, 4);
    EXPECT_EQ(noErr, MemError());
    EXPECT_NE(resourceData, h->data);
    EXPECT_TRUE(AllZero(h->data, 0, 4));
    EXPECT_EQ(&resourceToken, h->resource);
    DisposeHandleStruct(h);
}

TEST(Handles, PointersAreZeroFilledAndUnknownAddressesIgnored) {
    char* p = static_cast<char*>(NewPtr(32));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(noErr, MemError());
    EXPECT_TRUE(AllZero(p, 0, 32));
    char* q = static_cast<char*>(NewPtrClear(32));
    ASSERT_NE(nullptr, q);
    EXPECT_TRUE(AllZero(q, 0, 32));
    // Unlike a handle of size 0, a pointer of size 0 is not null.
    EXPECT_NE(nullptr, NewPointer(0));

    char local[16];
    DisposePtr(local);
    // An address inside a block is not the block's start, so p stays valid for the real disposal
    // below.
    DisposePtr(p + 1);
    DisposePtr(nullptr);
    DisposePtr(p);
    DisposePtr(p); // already freed: no longer a block
    DisposePtr(q);
}

TEST(Handles, BlockMoveHandlesOverlap) {
    char text[] = "abcdefgh";
    // The five bytes "abcde" land on positions 2 to 6. A plain forward copy would read bytes it
    // had already overwritten and give "abababah".
    BlockMove(text, text + 2, 5);
    EXPECT_STREQ("ababcdeh", text);
    BlockMove(text + 2, text, 5);
    EXPECT_STREQ("abcdedeh", text);
    BlockMove(text, text + 1, 0);
    // A negative count moves nothing, just as 0 does.
    BlockMove(text, text + 1, -4);
    EXPECT_STREQ("abcdedeh", text);
}

} // namespace
