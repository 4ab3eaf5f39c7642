#include "zktport/LastError.h"
#include "zktport/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace {

bool AllZero(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i])
            return false;
    return true;
}

TEST(VirtualMemory, PageSizeIsTheSystems) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(uint32_t(sysconf(_SC_PAGESIZE)), info.dwPageSize);
    EXPECT_GE(info.dwAllocationGranularity, info.dwPageSize);
}

TEST(VirtualMemory, BlocksAreZeroFilledAlignedAndDecommitToZeros) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t size = 3 * info.dwPageSize;
    auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % info.dwPageSize);
    EXPECT_TRUE(AllZero(p, size));
    std::memset(p, 0x5A, size);
    // Commit inside the block answers its page.
    EXPECT_EQ(p + info.dwPageSize,
              VirtualAlloc(p + info.dwPageSize + 7, 1, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_TRUE(VirtualFree(p, size, MEM_DECOMMIT));
    EXPECT_TRUE(AllZero(p, size));
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(VirtualMemory, FrameSizedBlocksAreZeroFilledAndDecommitToZeros) {
    const size_t size = (size_t(8) << 20) + 12345;
    auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(AllZero(p, size));
    std::memset(p, 0x5A, size);
    EXPECT_EQ(p + (size_t(8) << 20),
              VirtualAlloc(p + (size_t(8) << 20) + 7, 1, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_TRUE(VirtualFree(p, size, MEM_DECOMMIT));
    EXPECT_TRUE(AllZero(p, size));
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
}

TEST(VirtualMemory, RefusesWhatIsNoBlockAndOversizedRequests) {
    int local = 0;
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(&local, 0, MEM_RELEASE));
    EXPECT_EQ(uint32_t(ERROR_INVALID_ADDRESS), GetLastError());
    EXPECT_FALSE(VirtualFree(nullptr, 0, MEM_RELEASE));

    SetLastError(0);
    EXPECT_EQ(nullptr,
              VirtualAlloc(nullptr, ZKT_VIRTUAL_BLOCK_LIMIT + 1, MEM_COMMIT, PAGE_READWRITE));
    EXPECT_EQ(uint32_t(ERROR_NOT_ENOUGH_MEMORY), GetLastError());
    EXPECT_EQ(nullptr, VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE));

    void* p = VirtualAlloc(nullptr, 100, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(nullptr, p);
    // Release needs the block's start and size 0.
    EXPECT_FALSE(VirtualFree(p, 100, MEM_RELEASE));
    EXPECT_FALSE(VirtualFree(static_cast<char*>(p) + 8, 0, MEM_RELEASE));
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
    // A released block is gone.
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
}

// Large blocks are kept once released and handed out again: each must come
// back zero-filled and be released like a new one, however often it is reused.
TEST(VirtualMemory, ReusedLargeBlocksAreZeroFilledAgain) {
    const size_t size = (size_t(4) << 20) + 100;
    for (int round = 0; round < 3; ++round) {
        auto* p =
            static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(nullptr, p);
        EXPECT_TRUE(AllZero(p, size)) << "round " << round;
        std::memset(p, 0xC3, size);
        EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
        EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));
    }
}

// A block for overwriting is a block like any other, and what it leaves
// behind never reaches a caller who asked for zeros: VirtualAlloc after it,
// at its size, still answers a zero-filled block. Bad sizes are refused.
TEST(VirtualMemory, BlocksForOverwritingLeaveNoBytesToZeroFilledOnes) {
    const size_t size = (size_t(4) << 20) + 100;
    for (int round = 0; round < 3; ++round) {
        auto* dirty = static_cast<unsigned char*>(zkt_virtual_alloc_to_overwrite(size));
        ASSERT_NE(nullptr, dirty);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(dirty) % uintptr_t(sysconf(_SC_PAGESIZE)));
        std::memset(dirty, 0x5A, size);
        // Inside the block, as for VirtualAlloc's own.
        EXPECT_EQ(dirty, VirtualAlloc(dirty + 10, 100, MEM_COMMIT, PAGE_READWRITE));
        EXPECT_TRUE(VirtualFree(dirty, 0, MEM_RELEASE));
        EXPECT_FALSE(VirtualFree(dirty, 0, MEM_RELEASE));
        auto* clean =
            static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_COMMIT, PAGE_READWRITE));
        ASSERT_NE(nullptr, clean);
        EXPECT_TRUE(AllZero(clean, size)) << "round " << round;
        std::memset(clean, 0x3C, size);
        EXPECT_TRUE(VirtualFree(clean, 0, MEM_RELEASE));
    }
    SetLastError(0);
    EXPECT_EQ(nullptr, zkt_virtual_alloc_to_overwrite(0));
    EXPECT_EQ(uint32_t(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_EQ(nullptr, zkt_virtual_alloc_to_overwrite(ZKT_VIRTUAL_BLOCK_LIMIT + 1));
    EXPECT_EQ(uint32_t(ERROR_NOT_ENOUGH_MEMORY), GetLastError());
}

} // namespace
