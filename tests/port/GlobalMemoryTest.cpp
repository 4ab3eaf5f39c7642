#include "zktport/GlobalMemory.h"
#include "zktport/LastError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool AllZero(const void* p, size_t from, size_t to) {
    const unsigned char* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(GlobalMemory, MovableBlockIsZeroFilledAndKeepsItsHandle) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(64u, GlobalSize(block));
    void* data = GlobalLock(block);
    ASSERT_NE(nullptr, data);
    EXPECT_NE(static_cast<void*>(block), data);
    EXPECT_TRUE(AllZero(data, 0, 64));
    EXPECT_EQ(block, GlobalHandle(data));

    std::memset(data, 0xAB, 64);
    ASSERT_EQ(block, GlobalReAlloc(block, 16, GMEM_MOVEABLE));
    ASSERT_EQ(block, GlobalReAlloc(block, 4096, GMEM_MOVEABLE));
    unsigned char* grown = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(0xAB, grown[15]);
    EXPECT_TRUE(AllZero(grown, 16, 4096));
    EXPECT_EQ(nullptr, GlobalFree(block));
}

// Frame-sized blocks are mapped on their own; a block keeps its bytes and
// zero-fills what it grows by as it crosses that size either way.
TEST(GlobalMemory, FrameSizedBlocksAreZeroFilledAndKeepTheirBytesAcrossResizes) {
    const size_t small = 4096, large = size_t(9) << 20;
    HGLOBAL block = GlobalAlloc(GHND, small);
    ASSERT_NE(nullptr, block);
    std::memset(GlobalLock(block), 0x3C, small);
    ASSERT_EQ(block, GlobalReAlloc(block, large, GHND));
    auto* grown = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(large, GlobalSize(block));
    EXPECT_EQ(0x3C, grown[0]);
    EXPECT_EQ(0x3C, grown[small - 1]);
    EXPECT_TRUE(AllZero(grown, small, large));
    EXPECT_EQ(block, GlobalHandle(grown));
    grown[large - 1] = 0x11;
    ASSERT_EQ(block, GlobalReAlloc(block, large + (size_t(3) << 20), GHND));
    auto* larger = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(0x11, larger[large - 1]);
    EXPECT_TRUE(AllZero(larger, large, large + (size_t(3) << 20)));
    ASSERT_EQ(block, GlobalReAlloc(block, 10, GHND));
    EXPECT_EQ(0x3C, static_cast<unsigned char*>(GlobalLock(block))[9]);
    EXPECT_EQ(nullptr, GlobalFree(block));

    HGLOBAL fixed = GlobalAlloc(GPTR, large);
    ASSERT_NE(nullptr, fixed);
    EXPECT_EQ(static_cast<void*>(fixed), GlobalLock(fixed));
    EXPECT_TRUE(AllZero(GlobalLock(fixed), 0, large));
    EXPECT_EQ(nullptr, GlobalFree(fixed));
}

TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
    HGLOBAL block = GlobalAlloc(GPTR, 10);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(static_cast<void*>(block), GlobalLock(block));
    EXPECT_EQ(block, GlobalHandle(block));
    EXPECT_EQ(nullptr, GlobalFree(block));
}

TEST(GlobalMemory, EmptyMovableBlockHasNoAddress) {
    HGLOBAL block = GlobalAlloc(GHND, 0);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, GlobalLock(block));
    EXPECT_EQ(0u, GlobalSize(block));
    ASSERT_EQ(block, GlobalReAlloc(block, 8, GHND));
    EXPECT_NE(nullptr, GlobalLock(block));
    GlobalFree(block);
}

TEST(GlobalMemory, OversizedRequestsFailWithoutTouchingTheBlock) {
    SetLastError(0);
    EXPECT_EQ(nullptr, GlobalAlloc(GHND, ZKT_GLOBAL_BLOCK_LIMIT + 1));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_NOT_ENOUGH_MEMORY), GetLastError());
    EXPECT_EQ(nullptr, GlobalAlloc(GPTR, static_cast<size_t>(-1)));

    HGLOBAL block = GlobalAlloc(GHND, 8);
    void* data = GlobalLock(block);
    static_cast<unsigned char*>(data)[3] = 7;
    EXPECT_EQ(nullptr, GlobalReAlloc(block, static_cast<size_t>(-1) / 2, GHND));
    EXPECT_EQ(8u, GlobalSize(block));
    EXPECT_EQ(data, GlobalLock(block));
    EXPECT_EQ(7, static_cast<unsigned char*>(data)[3]);
    GlobalFree(block);
}

TEST(GlobalMemory, UnknownHandlesAndAddressesAreRefused) {
    int local = 0;
    HGLOBAL bogus = reinterpret_cast<HGLOBAL>(&local);
    SetLastError(0);
    EXPECT_EQ(nullptr, GlobalHandle(&local));
    EXPECT_EQ(static_cast<uint32_t>(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_EQ(nullptr, GlobalLock(bogus));
    EXPECT_EQ(0u, GlobalSize(bogus));
    EXPECT_EQ(bogus, GlobalFree(bogus));
    EXPECT_EQ(nullptr, GlobalReAlloc(bogus, 4, GHND));

    HGLOBAL freed = GlobalAlloc(GHND, 4);
    GlobalFree(freed);
    EXPECT_EQ(freed, GlobalFree(freed));
    EXPECT_EQ(nullptr, GlobalHandle(nullptr));
}

// Large blocks are whole pages kept for reuse once freed: a reused one must
// be zero-filled again, and resizing must keep the contents and zero-fill
// what it adds, also where a shrunk block grows back inside its old pages.
TEST(GlobalMemory, LargeBlocksAreZeroFilledWhenReusedAndResized) {
    const size_t large = (size_t(3) << 20) + 10;
    for (unsigned flags : {unsigned(GPTR), unsigned(GHND)}) {
        for (int round = 0; round < 2; ++round) {
            HGLOBAL block = GlobalAlloc(flags, large);
            ASSERT_NE(nullptr, block);
            auto* data = static_cast<unsigned char*>(GlobalLock(block));
            ASSERT_NE(nullptr, data);
            EXPECT_TRUE(AllZero(data, 0, large));
            EXPECT_EQ(block, GlobalHandle(data));
            std::memset(data, 0x6D, large);
            EXPECT_EQ(nullptr, GlobalFree(block));
        }
    }

    HGLOBAL block = GlobalAlloc(GHND, large);
    auto* data = static_cast<unsigned char*>(GlobalLock(block));
    std::memset(data, 0x11, large);
    // Shrunk within its last page, then grown back.
    ASSERT_EQ(block, GlobalReAlloc(block, large - 5, GHND));
    ASSERT_EQ(block, GlobalReAlloc(block, large, GHND));
    data = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(0x11, data[large - 6]);
    EXPECT_TRUE(AllZero(data, large - 5, large));
    // Grown by many pages, then down to a small block and up again.
    ASSERT_EQ(block, GlobalReAlloc(block, 2 * large, GHND));
    data = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(2 * large, GlobalSize(block));
    EXPECT_EQ(0x11, data[0]);
    EXPECT_EQ(0x11, data[large - 6]);
    EXPECT_TRUE(AllZero(data, large - 5, 2 * large));
    ASSERT_EQ(block, GlobalReAlloc(block, 100, GHND));
    ASSERT_EQ(block, GlobalReAlloc(block, large, GHND));
    data = static_cast<unsigned char*>(GlobalLock(block));
    EXPECT_EQ(0x11, data[99]);
    EXPECT_TRUE(AllZero(data, 100, large));
    EXPECT_EQ(block, GlobalHandle(data));
    EXPECT_EQ(nullptr, GlobalFree(block));

    // A fixed block that moves answers its new address as its handle.
    HGLOBAL fixed = GlobalAlloc(GPTR, 64);
    static_cast<unsigned char*>(GlobalLock(fixed))[63] = 9;
    HGLOBAL moved = GlobalReAlloc(fixed, large, GMEM_MOVEABLE);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(static_cast<void*>(moved), GlobalLock(moved));
    EXPECT_EQ(9, static_cast<unsigned char*>(GlobalLock(moved))[63]);
    EXPECT_TRUE(AllZero(GlobalLock(moved), 64, large));
    EXPECT_EQ(nullptr, GlobalFree(moved));
}

} // namespace
