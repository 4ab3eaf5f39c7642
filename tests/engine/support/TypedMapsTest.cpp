/*
 * Checks the ordered typed maps, the key and value vectors that mirror small ones, and the cursor
 * each map carries. An insert or erase updates the mirrors and moves the cursor to the end, so a
 * walk has to begin with set_first() or set_last() after any change. Failed lookups and steps past
 * an end throw std::out_of_range. The image maps also show how many references the entries and
 * mirrors hold.
 */
#include "rs3d/spRS3dPixWorld.h"
#include "support/TypedMaps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// GCC cannot see that the counts checked here stay above zero, so it
// takes the release path of a temporary pointer for a use after free.
#pragma GCC diagnostic ignored "-Wuse-after-free"

using namespace zkt;

namespace {

std::vector<std::string> Keys(const StrIntMap& map) {
    VkfStringVector keys;
    // The leftover entry would show up in the result if get_all_keys() appended instead of
    // replacing the vector's contents.
    keys.push_back(LogString("stale"));
    map.get_all_keys(keys);
    std::vector<std::string> out;
    for (int32_t i = 0; i < keys.size(); ++i)
        out.emplace_back(keys.at(i));
    return out;
}

int gImagesDestroyed = 0;

class ProbeImage : public RS3dPixWorld {
public:
    explicit ProbeImage(uint32_t id) : RS3dPixWorld(RenderKey(), id, 0) {}
    ~ProbeImage() override { ++gImagesDestroyed; }
};

} // namespace

TEST(TypedMaps, InsertReplacesAndEraseOfAMissingKeyChangesNothing) {
    IntIntMap map;
    EXPECT_EQ(nullptr, map.findp(1));
    EXPECT_FALSE(map.has_key(1));
    map.insert(1, 10);
    map.insert(2, 20);
    map.insert(1, 11);
    EXPECT_EQ(2, map.size());
    EXPECT_EQ(11, map.find(1));
    EXPECT_EQ(20, map[2]);
    map.erase(3);
    EXPECT_EQ(2, map.size());
    *map.findp(2) = 21;
    EXPECT_EQ(21, static_cast<const IntIntMap&>(map).find(2));
    EXPECT_THROW(map.find(3), std::out_of_range);
    // This differs from std::map, where operator[] would add a default entry for the missing key.
    EXPECT_THROW(map[3], std::out_of_range);
    EXPECT_EQ(2, map.size()) << "operator[] never adds";
    map.erase(1);
    EXPECT_FALSE(map.has_key(1));
    map.clear();
    EXPECT_EQ(0, map.size());
    EXPECT_EQ(0, map.mirror_count());
}

TEST(TypedMaps, KeysComeInKeyOrder) {
    StrIntMap strings;
    strings.insert(LogString("b"), 1);
    strings.insert(LogString("a"), 2);
    strings.insert(LogString("B"), 3);
    // Keys compare as unsigned bytes: 'B' is 0x42, 'a' is 0x61 and this one is 0xE9, hence last.
    // Compared as signed char it would be negative and come first.
    strings.insert(LogString("\xE9"), 4);
    strings.insert(LogString("ab"), 5);
    EXPECT_EQ((std::vector<std::string>{"B", "a", "ab", "b", "\xE9"}), Keys(strings));

    IntIntMap ints;
    ints.insert(1, 0);
    ints.insert(-1, 0);
    intVector intKeys;
    ints.get_all_keys(intKeys);
    ASSERT_EQ(2, intKeys.size());
    EXPECT_EQ(-1, intKeys.at(0));

    NodeRS3dPixWorldMap nodes;
    // Node keys are unsigned, so 0xFFFFFFFF sorts after 1; read as signed it would be -1 and sort
    // before it, as in the int map above.
    nodes.insert(0xFFFFFFFFu, spRS3dPixWorld());
    nodes.insert(1u, spRS3dPixWorld());
    UInt32Vector nodeKeys;
    nodes.get_all_keys(nodeKeys);
    ASSERT_EQ(2, nodeKeys.size());
    EXPECT_EQ(1u, nodeKeys.at(0));
    EXPECT_EQ(0xFFFFFFFFu, nodeKeys.at(1));
}

TEST(TypedMaps, MirrorsHoldAtMostAHundredPairs) {
    IntIntMap map;
    // Keys go in from high to low, so ascending mirrors prove that they follow key order and not
    // insertion order.
    for (int i = 99; i >= 0; --i)
        map.insert(i, -i);
    ASSERT_EQ(100, map.mirror_keys().size());
    ASSERT_EQ(100, map.mirror_values().size());
    EXPECT_EQ(100, map.mirror_count());
    for (int32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(i, map.mirror_keys().at(i));
        EXPECT_EQ(-i, map.mirror_values().at(i));
    }
    // The 101st pair empties both mirror vectors, while mirror_count() goes on reporting the map's
    // size. Code that reads the mirrors must therefore not use that count as their length.
    map.insert(100, -100);
    EXPECT_EQ(101, map.mirror_count());
    EXPECT_EQ(0, map.mirror_keys().size());
    EXPECT_EQ(0, map.mirror_values().size());
    // Back at a hundred pairs the mirrors are filled again, now with keys 1 to 100.
    map.erase(0);
    EXPECT_EQ(100, map.mirror_count());
    ASSERT_EQ(100, map.mirror_keys().size());
    EXPECT_EQ(1, map.mirror_keys().at(0));
    EXPECT_EQ(-100, map.mirror_values().at(99));

    IntIntMap copy(map);
    EXPECT_EQ(100, copy.mirror_keys().size());
    copy = copy;
    EXPECT_EQ(100, copy.size());
    map.insert(-5, 5);
    EXPECT_EQ(100, copy.size());
}

TEST(TypedMaps, CursorWalksBothWays) {
    StrIntMap map;
    const char* names[] = {"c", "a", "d", "b"};
    for (int i = 0; i < 4; ++i)
        map.insert(LogString("%s", names[i]), i);

    std::string forward;
    map.set_first();
    for (int32_t i = 0; i < map.size(); ++i) {
        LogString key;
        const int value = map.get_next(key);
        forward += std::string(key) + std::to_string(value);
    }
    EXPECT_EQ("a1b3c0d2", forward);

    std::string backward;
    // The backward walk visits d, c, b, a, whose values are 2, 0, 3, 1.
    map.set_last();
    for (int32_t i = 0; i < map.size(); ++i)
        backward += std::to_string(map.get_previous());
    EXPECT_EQ("2031", backward);

    // Stepping past either end is an error, not a stray read.
    EXPECT_THROW(map.get_next(), std::out_of_range);
    // The backward walk has run off the front, and from there a step in either direction throws
    // until the cursor is set again.
    LogString key;
    EXPECT_THROW(map.get_previous(key), std::out_of_range);
    StrIntMap empty;
    empty.set_first();
    EXPECT_THROW(empty.get_next(), std::out_of_range);
    empty.set_last();
    EXPECT_THROW(empty.get_previous(), std::out_of_range);
}

TEST(TypedMaps, ChangesPutTheCursorAtTheEnd) {
    // The two sizes lie on either side of the mirror limit of a hundred, so the cursor rule is
    // shown with and without filled mirrors.
    for (int entries : {3, 150}) {
        SCOPED_TRACE(entries);
        IntIntMap map;
        for (int i = 0; i < entries; ++i)
            map.insert(i, i);
        map.set_first();
        map.get_next();
        map.insert(1, 7); // replaces: still a change
        EXPECT_THROW(map.get_next(), std::out_of_range);
        map.set_first();
        map.get_next();
        map.erase(1); // the entry after the cursor's goes
        EXPECT_THROW(map.get_next(), std::out_of_range);
        map.set_first();
        EXPECT_EQ(0, map.get_next());
        EXPECT_EQ(2, map.get_next());
    }
}

TEST(TypedMaps, PointerMapsHandOutThePointers) {
    // These checks are settled at compile time; declval supplies a map type without building a
    // map. A const map hands out pointers to const, so read-only access cannot change the targets.
    static_assert(
        std::is_same<decltype(std::declval<VkfStringShaderInfoPtrMap&>().find(LogString())),
                     ShaderInfo*>::value);
    static_assert(
        std::is_same<decltype(std::declval<const VkfStringShaderInfoPtrMap&>().find(LogString())),
                     const ShaderInfo*>::value);
    static_assert(
        std::is_same<decltype(std::declval<VkfStringShaderArgPtrMap&>().findp(LogString())),
                     ShaderArg**>::value);
    static_assert(std::is_same<decltype(std::declval<const StrIntMap&>().findp(LogString())),
                               const int*>::value);
    static_assert(std::is_same<decltype(std::declval<IntIntMap&>() = IntIntMap()), void>::value);

    int targets[2];
    // The addresses merely serve as distinct pointer values. No ShaderInfo exists behind them, so
    // they may be compared but not dereferenced.
    ShaderInfo* const first = reinterpret_cast<ShaderInfo*>(&targets[0]);
    ShaderInfo* const second = reinterpret_cast<ShaderInfo*>(&targets[1]);
    VkfStringShaderInfoPtrMap catalogue;
    catalogue.insert(LogString("plastic"), first);
    catalogue.insert(LogString("matte"), second);
    EXPECT_EQ(first, catalogue.find(LogString("plastic")));
    EXPECT_EQ(second, *catalogue.findp(LogString("matte")));
    EXPECT_EQ(second, catalogue.mirror_values().at(0));
    catalogue.set_first();
    EXPECT_EQ(second, catalogue.get_next());
    EXPECT_THROW(catalogue.find(LogString("metal")), std::out_of_range);
}

TEST(TypedMaps, ImageMapsHoldReferences) {
    gImagesDestroyed = 0;
    ProbeImage* a = new ProbeImage(1);
    ProbeImage* b = new ProbeImage(2);
    {
        StringRS3dPixWorldMap slots;
        slots.insert(LogString("texturename"), spRS3dPixWorld(a));
        EXPECT_EQ(2, a->GetRefCount()) << "the entry and the values mirror";
        // Replacing the value drops both references to the first image, from the entry and from
        // the mirror, so it is destroyed at once.
        slots.insert(LogString("texturename"), spRS3dPixWorld(b));
        EXPECT_EQ(1, gImagesDestroyed);
        EXPECT_EQ(2, b->GetRefCount());
        EXPECT_TRUE(slots.find(LogString("texturename")) == b);

        NodeRS3dPixWorldMap nodes;
        for (uint32_t id = 0; id < 101; ++id)
            nodes.insert(id, spRS3dPixWorld(b));
        EXPECT_EQ(2 + 101, b->GetRefCount()) << "no mirror beyond a hundred entries";
        // With 101 entries there was one reference each. Erasing one leaves 100 entries and brings
        // back a mirror of 100, so the count rises to 200 although an entry went.
        nodes.erase(0);
        EXPECT_EQ(2 + 200, b->GetRefCount());
        // The copy has its own entry and its own mirror, hence two more references.
        StringRS3dPixWorldMap copy(slots);
        EXPECT_EQ(2 + 200 + 2, b->GetRefCount());
    }
    EXPECT_EQ(2, gImagesDestroyed);
}
