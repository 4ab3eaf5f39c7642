/*
 * Checks RenderKey, an ordered list of 32-bit cells that is filled by inserting integers or
 * streaming strings, pixels, parameter values and handle blocks. Two keys are equal when their
 * cells are, bit for bit, and two ignore flags travel beside the cells without taking part.
 * StRenderKeyMatchDisabler objects act on a switch shared by the comparisons: while it is off, a
 * key does not even equal itself. The tests read keys back as plain integers to pin down how each
 * type is packed.
 */
#include "params/RenderKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

using namespace zkt;

namespace {

RenderKey KeyOf(std::initializer_list<uint32_t> values) {
    RenderKey key;
    for (uint32_t v : values)
        key.insert(v);
    return key;
}

// Runs from 1 to size() because keys count from one. The ignore flags are not part of the result,
// so tests check them separately.
std::vector<uint32_t> Values(const RenderKey& key) {
    std::vector<uint32_t> out;
    for (int32_t i = 1; i <= key.size(); ++i)
        out.push_back(key[i].GetUInt32());
    return out;
}

// Little-endian words, as the bytes lie in memory.
uint32_t LE(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. 'a', 'b', 'c', 'd' give 0x64636261.
    return uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
}

} // namespace

TEST(RenderKey, EqualityIsValueByValue) {
    EXPECT_TRUE(RenderKey() == RenderKey());
    EXPECT_FALSE(KeyOf({1, 2}) == KeyOf({1, 2, 3}));
    EXPECT_FALSE(KeyOf({1, 2}) == KeyOf({1, 3}));
    EXPECT_TRUE(KeyOf({1, 2}) == KeyOf({1, 2}));
    // The flags differ but the cells do not, so the keys are equal.
    EXPECT_TRUE(RenderKey(true, true) == RenderKey(false, false));

    RenderKey plus, minus;
    plus << ParameterValue(0.0f);
    minus << ParameterValue(-0.0f);
    // As floats the two zeros are equal, but their cells are 0x00000000 and 0x80000000.
    EXPECT_FALSE(plus == minus);
    RenderKey same;
    same << ParameterValue(0.0f);
    EXPECT_TRUE(plus == same);
}

TEST(RenderKey, DisablersSwitchMatchingOffUntilTheOuterOneEnds) {
    const RenderKey key = KeyOf({7});
    {
        StRenderKeyMatchDisabler outer;
        EXPECT_FALSE(key == key);
        {
            StRenderKeyMatchDisabler inner;
            StRenderKeyMatchDisabler copy(inner);
            EXPECT_FALSE(key == key);
        }
        // Each disabler puts back the state it remembers, so the end of the inner ones leaves
        // matching off while the outer one lives.
        EXPECT_FALSE(key == key);
    }
    EXPECT_TRUE(key == key);
    // A copy made outside keeps the switch it copied, not the one it found.
    StRenderKeyMatchDisabler* outside = nullptr;
    {
        StRenderKeyMatchDisabler original;
        outside = new StRenderKeyMatchDisabler(original);
    }
    EXPECT_TRUE(key == key);
    // The copy remembers what the original had found, matching on, and puts that back. Had it
    // remembered the state at its own creation, matching would stay off here and in the tests that
    // follow.
    delete outside;
    EXPECT_TRUE(key == key);
}

TEST(RenderKey, IndexingCountsFromOne) {
    const RenderKey key = KeyOf({10, 20});
    EXPECT_EQ(10u, key[1].GetUInt32());
    EXPECT_EQ(20u, key[2].GetUInt32());
    EXPECT_THROW(key[0], std::out_of_range);
    EXPECT_THROW(key[3], std::out_of_range);
    EXPECT_THROW(RenderKey()[1], std::out_of_range);
}

TEST(RenderKey, FlagsAndCopies) {
    RenderKey flagged(true, true);
    flagged.insert(5);
    EXPECT_TRUE(flagged.IgnoresAcceleratedParameters());
    EXPECT_TRUE(flagged.IgnoresExtendedParameters());

    // Copy construction takes the cells and drops both flags, whereas the assignment below takes
    // the flags as well.
    const RenderKey copy(flagged);
    EXPECT_FALSE(copy.IgnoresAcceleratedParameters());
    EXPECT_FALSE(copy.IgnoresExtendedParameters());
    EXPECT_EQ(std::vector<uint32_t>{5}, Values(copy));

    RenderKey assigned = KeyOf({1, 2, 3});
    assigned = flagged;
    EXPECT_TRUE(assigned.IgnoresAcceleratedParameters());
    EXPECT_TRUE(assigned.IgnoresExtendedParameters());
    EXPECT_EQ(std::vector<uint32_t>{5}, Values(assigned));
    // Assigning a key to itself must not empty the list before it is copied.
    assigned = assigned;
    EXPECT_EQ(std::vector<uint32_t>{5}, Values(assigned));

    RenderKey key;
    key.SetIgnoreExtendedParameters(true);
    EXPECT_FALSE(key.IgnoresExtendedParameters());
    EXPECT_FALSE(key.IgnoresAcceleratedParameters());
    key.SetIgnoreExtendedParameters(false);
    EXPECT_TRUE(key.IgnoresExtendedParameters());
    EXPECT_TRUE(key.IgnoresAcceleratedParameters());
    key.SetIgnoreExtendedParameters(true);
    key.SetIgnoreAcceleratedParameters(true);
    EXPECT_TRUE(key.IgnoresAcceleratedParameters());

    // Clearing removes the cells and leaves the flags as they were.
    flagged.clear();
    EXPECT_EQ(0, flagged.size());
    EXPECT_TRUE(flagged.IgnoresExtendedParameters());
}

TEST(RenderKey, StringsPackFourBytesToAValue) {
    RenderKey key;
    // Five characters need two cells, the second filled up with zero bytes.
    key << std::string("abcde");
    EXPECT_EQ((std::vector<uint32_t>{LE('a', 'b', 'c', 'd'), LE('e', 0, 0, 0)}), Values(key));
    RenderKey other;
    other << std::string("abcdf");
    EXPECT_FALSE(key == other);

    struct Case {
        size_t length;
        size_t values;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 1}, {7, 2}, {8, 2}, {9, 3}};
    for (const Case& c : cases) {
        RenderKey k;
        // Characters of 0xFF make the zero padding visible. With length 7 the last cell has three
        // of them, 0xFFFFFFFF >> 8 = 0x00FFFFFF.
        k << std::string(c.length, '\xFF');
        ASSERT_EQ(c.values, static_cast<size_t>(k.size())) << c.length;
        // Full multiples of four have no padded cell, and for length 0 the index k[0] would throw.
        if (c.length % 4 != 0) {
            EXPECT_EQ(0xFFFFFFFFu >> (8 * (4 - c.length % 4)), k[k.size()].GetUInt32());
        }
    }
}

TEST(RenderKey, PixelsAndParameterValues) {
    RenderKey key;
    Pix64Base pixel;
    pixel.alpha = 0x8000;
    pixel.red = 1;
    pixel.green = 2;
    pixel.blue = 3;
    key << pixel;
    key << ParameterValue(1.0f) << ParameterValue(int32_t(-1));
    // A pixel takes two cells of two 16-bit channels each, the first in the low half: green 2 over
    // red 1, then alpha 0x8000 over blue 3.
    EXPECT_EQ((std::vector<uint32_t>{0x00020001u, 0x80000003u, 0x3F800000u, 0xFFFFFFFFu}),
              Values(key));
}

TEST(RenderKey, HandlesStreamTheirBlockAndNothingBeyond) {
    HandleStruct* handle = NewHandleStruct(5);
    ASSERT_NE(nullptr, handle);
    ASSERT_NE(nullptr, handle->data);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    std::memcpy(handle->data, bytes, 5);
    RenderKey key;
    key << handle;
    EXPECT_EQ((std::vector<uint32_t>{LE(1, 2, 3, 4), LE(5, 0, 0, 0)}), Values(key));

    // Grown blocks come zero-filled: the key sees zeros, never leftovers.
    SetHandleStructSize(handle, 9);
    ASSERT_EQ(9, GetHandleStructSize(handle));
    RenderKey grown;
    // Nine bytes make three cells, and the added bytes 6 to 9 are all zero.
    grown << handle;
    EXPECT_EQ((std::vector<uint32_t>{LE(1, 2, 3, 4), LE(5, 0, 0, 0), 0u}), Values(grown));
    DisposeHandleStruct(handle);

    // A null handle, an empty one and an attached record go into the same key, so the one size
    // check at the end covers all three.
    RenderKey none;
    none << static_cast<const HandleStruct*>(nullptr);
    HandleStruct* empty = NewHandleStruct(0);
    none << empty;
    DisposeHandleStruct(empty);
    // A record still attached to its resource has no block of its own.
    char resourceData[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    HandleStruct attached{resourceData, nullptr, resourceData, 8};
    none << &attached;
    EXPECT_EQ(0, none.size());
}
