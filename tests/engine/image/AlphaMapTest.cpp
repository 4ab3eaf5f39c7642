/*
 * Checks the alpha map, a height by width grid of channel values reached through row pointers: its
 * construction, reading alpha from an image, adjusting levels inside a rectangle, and copying.
 * Errors arrive as LException codes, and a refused size also raises the host's memory alert. A map
 * can be built with a null host too, as the tests of reading, levels and copying do.
 */
#include "TestHost.h"
#include "foundation/LException.h"
#include "image/AlphaMap.h"
#include "image/PixWorld.h"

#include <gtest/gtest.h>

#include <vector>

// GCC takes the rows of the caller-memory image below for a zero-sized
// region once it inlines the row arithmetic.
#pragma GCC diagnostic ignored "-Wstringop-overflow"

using namespace zkt;

namespace {

using V = AlphaMap::Value;

// Takes a plain function pointer, so a lambda passed in must capture nothing. Returns 0 when
// nothing is thrown; exceptions of other types pass through.
SInt32 ErrorOf(void (*f)()) {
    try {
        f();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}

TEST(AlphaMap, RowsAndEmptyMaps) {
    TestHost host;
    AlphaMap map(&host, 3, 5);
    EXPECT_EQ(3, map.height);
    EXPECT_EQ(5, map.width);
    for (SInt32 i = 0; i < 3; ++i)
        EXPECT_EQ(map.data + i * 5, map.rows[i]);

    // A map without rows still has a row table, and reading into it must not throw, whether the
    // image has pixels or not.
    AlphaMap none(&host, 0, 7);
    ASSERT_NE(nullptr, none.rows);
    PixWorld image(7, 2);
    none.ReadAlpha(image);
    PixWorld empty;
    none.ReadAlpha(empty);
    EXPECT_FALSE(host.GetMemoryAlertStatus());
}

TEST(AlphaMap, BadSizesAreRefused) {
    TestHost host;
    for (auto size : {std::make_pair(-1, 4), std::make_pair(4, -1), std::make_pair(40000, 1)}) {
        // Cleared for each size, so that an alert left by the previous one cannot satisfy the
        // check.
        host.ClearMemoryAlertStatus();
        try {
            AlphaMap map(&host, size.first, size.second);
            ADD_FAILURE() << "made a map of " << size.first << " x " << size.second;
        } catch (const LException& e) {
            EXPECT_EQ(memFullErr, e.GetErrorCode());
        }
        EXPECT_TRUE(host.GetMemoryAlertStatus());
    }
    // With both sides negative the product is a positive 25, so testing the area alone would not
    // catch this size.
    EXPECT_EQ(memFullErr, ErrorOf([] { AlphaMap map(nullptr, -5, -5); }));
}

TEST(AlphaMap, ReadsTheTopRowFirstInEitherStorageOrder) {
    PixWorld bottomUp(3, 2);
    std::vector<EnginePixel> memory(6);
    PixWorld topDown(3, 2, 3 * XGWorld::BytesPerPixel(), memory.data());
    for (PixWorld* w : {&bottomUp, &topDown}) {
        for (SInt32 r = 0; r < 2; ++r)
            for (SInt32 c = 0; c < 3; ++c)
                w->LineStart(r)[c].alpha = V(10 * r + c + 1);
        AlphaMap map(nullptr, 2, 2); // narrower than the image
        map.ReadAlpha(*w);
        EXPECT_EQ((std::vector<int>{1, 2}), (std::vector<int>{map.rows[0][0], map.rows[0][1]}));
        EXPECT_EQ((std::vector<int>{11, 12}), (std::vector<int>{map.rows[1][0], map.rows[1][1]}));
    }
    AlphaMap tall(nullptr, 3, 3);
    // Three rows cannot be filled from an image of two, whereas the narrower map above just takes
    // the leading columns.
    EXPECT_THROW(tall.ReadAlpha(bottomUp), LException);
}

TEST(AlphaMap, ApplyLevels) {
    AlphaMap map(nullptr, 2, 4);
#if ZKT_IS_16BIT
    // 16-bit values index the 256 steps by v >> 7; 0x8000 takes the last.
    const std::vector<int> in = {15 * 128, 10 * 128 + 127, 20 * 128, 0x8000, 12345, 0, 1, 0x7FFF};
    const std::vector<int> out = {16384, 0, 0x8000, 0x8000};
#else
    const std::vector<int> in = {15, 10, 20, 255, 123, 0, 1, 254};
    const std::vector<int> out = {128, 0, 255, 255};
#endif
    for (int i = 0; i < 8; ++i)
        map.data[i] = V(in[size_t(i)]);
    auto values = [&] { return std::vector<int>(map.data, map.data + 8); };

    // The rectangle is given as top, left, bottom, right with the bottom row excluded, so equal
    // top and bottom make it empty.
    map.ApplyLevels(10.0f, 20.0f, 1.0f, ShortRect(0, 0, 0, 4));
    map.ApplyLevels(10.0f, 20.0f, 1.0f, ShortRect(1, 3, 1, 9));
    EXPECT_EQ(in, values());
    // These neutral levels must bypass the step table in the 16-bit build: 0 and 1 share step 0
    // there, yet both keep their values.
    map.ApplyLevels(0.0f, 255.0f, 1.0f, ShortRect(-5, -5, 9, 9));
    EXPECT_EQ(in, values());

    // Black 10, white 20: the middle entry 15 is half way; only row 0 is in
    // the rectangle, which reaches past the map.
    map.ApplyLevels(10.0f, 20.0f, 1.0f, ShortRect(-1, -1, 1, 9));
    std::vector<int> expect = out;
    expect.insert(expect.end(), in.begin() + 4, in.end());
    EXPECT_EQ(expect, values());
}

TEST(AlphaMap, CopyToNeedsTheSameSize) {
    // The 3 x 2 map holds six entries like the others, so only its shape can cause the refusal.
    AlphaMap a(nullptr, 2, 3), b(nullptr, 2, 3), c(nullptr, 3, 2);
    for (int i = 0; i < 6; ++i)
        a.data[i] = V(i * 7);
    a.CopyTo(b);
    EXPECT_EQ(std::vector<int>(a.data, a.data + 6), std::vector<int>(b.data, b.data + 6));
    try {
        a.CopyTo(c);
        ADD_FAILURE();
    } catch (const LException& e) {
        EXPECT_EQ(paramErr, e.GetErrorCode());
    }
    AlphaMap e1(nullptr, 0, 0), e2(nullptr, 0, 0);
    e1.CopyTo(e2);
}

} // namespace
