/*
 * Checks the typed vectors: bounds-checked access, ordered insertion and removal, and the pair of
 * mirror_first() and mirror_count(), which repeats the storage address and element count. Each
 * change may move the storage, so the mirror has to be brought up to date with it. The typed tests
 * run once per listed vector kind and draw their element values from Sample(); the plain tests
 * cover constness and string ownership.
 */
#include "support/TypedVectors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>

using namespace zkt;

namespace {

// One element value per vector kind, distinct from the filler.
template <class V> typename V::value_type Sample(int i);
template <> float Sample<floatVector>(int i) {
    return 0.5f + static_cast<float>(i);
}
template <> int Sample<intVector>(int i) {
    return -7 - i;
}
// The values have the top bit set, so a detour through a signed type would show. From i = 16 on
// the sum would wrap to 0, the filler value.
template <> uint32_t Sample<UInt32Vector>(int i) {
    return 0xFFFFFFF0u + static_cast<uint32_t>(i);
}
// Pointer samples are addresses in this array, so an index must stay within 0 to 7. They are
// non-null, and the ints are never read through them.
static int gTargets[8];
template <> void* Sample<voidPtrVector>(int i) {
    return &gTargets[i];
}
template <> ShaderArg* Sample<ShaderArgPtrVector>(int i) {
    return reinterpret_cast<ShaderArg*>(&gTargets[i]);
}
template <> LogString Sample<VkfStringVector>(int i) {
    return LogString("s%d", i);
}

template <class V> void ExpectOutOfRange(V& v, int32_t index) {
    try {
        v.at(index);
        // A non-fatal failure, so the other three forms of access are still tried.
        ADD_FAILURE() << "at(" << index << ") did not throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ("vector::at index out of range", e.what());
    }
    EXPECT_THROW(v[index], std::out_of_range);
    const V& c = v;
    EXPECT_THROW(c.at(index), std::out_of_range);
    EXPECT_THROW(c[index], std::out_of_range);
}

} // namespace

template <class V> class TypedVectorTest : public ::testing::Test {};
using VectorKinds = ::testing::Types<floatVector, intVector, UInt32Vector, voidPtrVector,
                                     ShaderArgPtrVector, VkfStringVector>;
TYPED_TEST_SUITE(TypedVectorTest, VectorKinds);

TYPED_TEST(TypedVectorTest, MirrorFollowsEveryChange) {
    TypeParam v;
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(0, v.size());
    EXPECT_EQ(nullptr, v.mirror_first());
    EXPECT_EQ(0, v.mirror_count());

    EXPECT_EQ(0, v.push_back(Sample<TypeParam>(0)));
    // The first element may allocate the storage, so the mirrored address has to be taken after
    // the push, not before.
    EXPECT_EQ(&v.at(0), v.mirror_first());
    EXPECT_EQ(1, v.mirror_count());
    EXPECT_TRUE(Sample<TypeParam>(0) == v.at(0));
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(i, v.push_back(Sample<TypeParam>(i)));
    EXPECT_EQ(v.raw(), v.mirror_first());
    EXPECT_EQ(6, v.mirror_count());

    v.erase(0);
    EXPECT_EQ(5, v.mirror_count());
    v.insert(0, Sample<TypeParam>(7));
    EXPECT_EQ(v.raw(), v.mirror_first());
    EXPECT_EQ(6, v.mirror_count());

    // The copy must mirror its own storage. An address copied from v would still point at v's
    // elements, which go away with the clear() below.
    TypeParam copy(v);
    EXPECT_EQ(copy.raw(), copy.mirror_first());
    EXPECT_EQ(6, copy.mirror_count());

    v.clear();
    EXPECT_EQ(nullptr, v.mirror_first());
    EXPECT_EQ(0, v.mirror_count());
    EXPECT_EQ(6, copy.size());
}

TYPED_TEST(TypedVectorTest, ResizeFillsWithTheEmptyValue) {
    using T = typename TypeParam::value_type;
    TypeParam v;
    v.push_back(Sample<TypeParam>(1));
    v.resize(4);
    ASSERT_EQ(4, v.size());
    EXPECT_EQ(4, v.mirror_count());
    EXPECT_TRUE(Sample<TypeParam>(1) == v.at(0));
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_TRUE(T() == v.at(i)) << i;
    // Index 3 gets a non-empty value, is cut off, then comes back. It must hold the filler again,
    // not what was there before.
    v.at(3) = Sample<TypeParam>(3);
    v.resize(2);
    EXPECT_EQ(2, v.mirror_count());
    v.resize(4);
    EXPECT_TRUE(T() == v.at(3));
    // A negative size is refused before anything changes, so the four elements remain.
    EXPECT_THROW(v.resize(-1), std::length_error);
    EXPECT_EQ(4, v.size());
}

TYPED_TEST(TypedVectorTest, EveryAccessIsChecked) {
    TypeParam v;
    // An empty vector has no first element to point at, so raw() throws where mirror_first() gives
    // null.
    EXPECT_THROW(v.raw(), std::out_of_range);
    ExpectOutOfRange(v, 0);
    v.push_back(Sample<TypeParam>(0));
    EXPECT_EQ(&v.at(0), v.raw());
    v.push_back(Sample<TypeParam>(1));
    ExpectOutOfRange(v, -1);
    ExpectOutOfRange(v, 2);
    EXPECT_TRUE(Sample<TypeParam>(1) == v.at(1));
    EXPECT_TRUE(Sample<TypeParam>(1) == v[1]);
    EXPECT_THROW(v.erase(2), std::out_of_range);
    EXPECT_THROW(v.erase(-1), std::out_of_range);
    // With two elements, insert accepts positions 0 to 2, where 2 appends, while erase accepts 0
    // and 1. The refused calls leave the vector as it was.
    EXPECT_THROW(v.insert(3, Sample<TypeParam>(2)), std::out_of_range);
    EXPECT_THROW(v.insert(-1, Sample<TypeParam>(2)), std::out_of_range);
    EXPECT_EQ(2, v.size());
}

TYPED_TEST(TypedVectorTest, InsertEraseAndAssignKeepOrder) {
    TypeParam v;
    v.insert(0, Sample<TypeParam>(1));
    TypeParam pushed;
    pushed.push_back(Sample<TypeParam>(1));
    ASSERT_EQ(pushed.size(), v.size());
    EXPECT_TRUE(pushed.at(0) == v.at(0));

    v.insert(1, Sample<TypeParam>(3)); // at the count: appends
    // The samples go from 1, 3 to 1, 2, 3 and then to 0, 1, 2, 3, so each value ends up at its own
    // index.
    v.insert(1, Sample<TypeParam>(2));
    v.insert(0, Sample<TypeParam>(0));
    ASSERT_EQ(4, v.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Sample<TypeParam>(i) == v.at(i)) << i;
    v.erase(1);
    ASSERT_EQ(3, v.size());
    EXPECT_TRUE(Sample<TypeParam>(2) == v.at(1));

    // Clearing the target before copying would lose the elements here, since source and target are
    // the same.
    v = v;
    ASSERT_EQ(3, v.size());
    EXPECT_TRUE(Sample<TypeParam>(3) == v.at(2));
    TypeParam other;
    other.push_back(Sample<TypeParam>(5));
    other = v;
    ASSERT_EQ(3, other.size());
    EXPECT_TRUE(Sample<TypeParam>(0) == other.at(0));
    EXPECT_NE(v.raw(), other.raw());
}

TEST(TypedVectors, ReadOnlyAccessOfPointerVectorsGivesPointersToConst) {
    // A const std::vector of pointers would still give access to mutable targets. These vectors
    // return a pointer to const by value instead, while non-pointer elements come as const
    // references.
    static_assert(
        std::is_same<decltype(std::declval<const voidPtrVector&>().at(0)), const void*>::value);
    static_assert(
        std::is_same<decltype(std::declval<const charPtrVector&>()[0]), const char*>::value);
    static_assert(std::is_same<decltype(std::declval<const ShaderInfoPtrVector&>().at(0)),
                               const ShaderInfo*>::value);
    static_assert(std::is_same<decltype(std::declval<const intVectorPtrVector&>().at(0)),
                               const intVector*>::value);
    static_assert(
        std::is_same<decltype(std::declval<const floatVector&>().at(0)), const float&>::value);
    static_assert(std::is_same<decltype(std::declval<const VkfStringVector&>().at(0)),
                               const LogString&>::value);
    // Assignment returns nothing, so assignments cannot be chained.
    static_assert(std::is_same<decltype(std::declval<intVector&>() = intVector()), void>::value);
    static_assert(sizeof(std::declval<const UInt32Vector&>().at(0)) == 4);
    static_assert(std::has_virtual_destructor<RS3dMaterialPtrVector>::value);
}

TEST(TypedVectors, StringVectorOwnsCopies) {
    VkfStringVector v;
    LogString name("texture");
    v.push_back(name);
    // Changing the original string afterwards must not reach the stored element.
    name.Format("changed");
    EXPECT_TRUE(v.at(0) == "texture");
    v.resize(2);
    EXPECT_EQ(0, v.at(1).GetLength());
}
