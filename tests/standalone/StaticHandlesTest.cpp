// The static plug-ins' handle layer: capacities in steps of 16, blocks that
// never shrink, records of resources that never change, and the memory
// error after failures and after the next success.
#include "platform/StaticHandles.h"

#include <gtest/gtest.h>

using namespace zkt::statichandles;

namespace {

// Checks the handle records at three levels: the capacity rule alone, records created and resized
// within it, and requests that can't be met. A record keeps a logical size apart from its block's
// size, so the tests read GetHandleStructSize for the first and GlobalSize for the second.
// MemError reflects the latest create or resize and has to be read before the next one.
TEST(StaticHandles, CapacityRoundsUpToSixteenAndFourForZero) {
    // Sizes round up to a multiple of 16, so 100 becomes 112. 0x7FFFFFF0 is already a multiple and
    // the largest that fits; 0x7FFFFFF1 would round to 2^31, past SInt32, and gives 0. Size 0 gets
    // 4, which keeps it distinct from that failure value.
    const struct {
        SInt32 size, capacity;
    } cases[] = {{0, 4},
                 {1, 16},
                 {16, 16},
                 {17, 32},
                 {100, 112},
                 {-1, 0},
                 {0x7FFFFFF0, 0x7FFFFFF0},
                 {0x7FFFFFF1, 0},
                 {0x7FFFFFFF, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.capacity, HandleCapacity(c.size)) << c.size;
}

TEST(StaticHandles, NewRecordsHoldTheirCapacity) {
    HandleStruct* empty = NewHandleStruct(0);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, MemError());
    EXPECT_EQ(0, GetHandleStructSize(empty));
    // A record of size 0 still has a real 4-byte block, so null data marks a failed allocation and
    // not an empty one.
    ASSERT_NE(nullptr, empty->data);
    EXPECT_EQ(4u, GlobalSize(empty->block));
    DisposeHandleStruct(empty);

    HandleStruct* h = NewHandleStruct(10);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(16u, GlobalSize(h->block));
    EXPECT_EQ(10, GetHandleStructSize(h));
    DisposeHandleStruct(h);
    DisposeHandleStruct(nullptr);
    EXPECT_EQ(0, GetHandleStructSize(nullptr));
}

TEST(StaticHandles, GrowingWithinTheBlockKeepsItAndBeyondMovesIt) {
    HandleStruct* h = NewHandleStruct(10);
    ASSERT_NE(nullptr, h);
    h->data[0] = 'z';
    const Ptr data = h->data;
    SetHandleStructSize(h, 16);
    EXPECT_EQ(0, MemError());
    EXPECT_EQ(data, h->data);
    EXPECT_EQ(16, GetHandleStructSize(h));
    // One byte past the 16-byte block forces a 32-byte one. Pointers taken from data earlier must
    // be read again after such a call; the contents carry over.
    SetHandleStructSize(h, 17);
    EXPECT_EQ(0, MemError());
    EXPECT_EQ(32u, GlobalSize(h->block));
    EXPECT_EQ(17, GetHandleStructSize(h));
    EXPECT_EQ('z', h->data[0]);
    DisposeHandleStruct(h);
}

TEST(StaticHandles, ShrinkingKeepsTheBlock) {
    HandleStruct* h = NewHandleStruct(100);
    ASSERT_NE(nullptr, h);
    const Ptr data = h->data;
    // Only the logical size drops; the block stays at 112 bytes, which is why growing back to 112
    // needs no move.
    SetHandleStructSize(h, 10);
    EXPECT_EQ(data, h->data);
    EXPECT_EQ(112u, GlobalSize(h->block));
    EXPECT_EQ(10, GetHandleStructSize(h));
    // Growing back within the block does not move it either.
    SetHandleStructSize(h, 112);
    EXPECT_EQ(data, h->data);
    DisposeHandleStruct(h);
}

TEST(StaticHandles, ResourceRecordsNeverChange) {
    char bytes[8] = "pipl";
    int resource = 0;
    HandleStruct* h = NewResourceHandleStruct(&resource, bytes, 8);
    ASSERT_NE(nullptr, h);
    // The resize is ignored without an error, so a caller learns of it only from the unchanged
    // size. The record points straight at the caller's bytes, which must outlive it.
    SetHandleStructSize(h, 100);
    EXPECT_EQ(0, MemError());
    EXPECT_EQ(8, GetHandleStructSize(h));
    EXPECT_EQ(bytes, h->data);
    EXPECT_EQ(nullptr, h->block);
    DisposeHandleStruct(h); // frees no resource data
}

TEST(StaticHandles, FailuresSetMemFullAndLeaveUsableRecords) {
    // Past the platform's block limit, negative, and past 2^31 - 1 when
    // rounded.
    for (SInt32 size : {SInt32(ZKT_GLOBAL_BLOCK_LIMIT) + 1, -1, 0x7FFFFFFF}) {
        HandleStruct* h = NewHandleStruct(size);
        // A failed creation still returns a record, which has to be disposed of. Callers must test
        // MemError or data, not the record pointer.
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(-108, MemError()) << size;
        EXPECT_EQ(nullptr, h->data);
        EXPECT_EQ(0, GetHandleStructSize(h));
        // An empty record grows later.
        SetHandleStructSize(h, 20);
        EXPECT_EQ(0, MemError());
        EXPECT_EQ(20, GetHandleStructSize(h));
        EXPECT_NE(nullptr, h->data);

        const Ptr data = h->data;
        h->data[3] = 'k';
        // A failed resize is all or nothing: size 20, the pointer and the byte written above
        // survive it.
        SetHandleStructSize(h, size);
        EXPECT_EQ(-108, MemError());
        EXPECT_EQ(20, GetHandleStructSize(h));
        EXPECT_EQ(data, h->data);
        EXPECT_EQ('k', h->data[3]);
        DisposeHandleStruct(h);
    }
    // The loop's last resize failed, so this also shows that a fresh success clears the error.
    HandleStruct* h = NewHandleStruct(3);
    EXPECT_EQ(0, MemError());
    DisposeHandleStruct(h);
}

} // namespace
