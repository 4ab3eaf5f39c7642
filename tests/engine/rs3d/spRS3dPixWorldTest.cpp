/*
 * Checks the reference counting of images held through spRS3dPixWorld, alone and in vectors. A new
 * image starts with a count of 0, and the pointers raise and lower it. The count belongs to the
 * object and not to its contents, so copying an image does not carry it over.
 */
#include "rs3d/spRS3dPixWorld.h"

#include <gtest/gtest.h>

// GCC cannot see that the counts checked here stay above zero, so it
// takes the release path of a temporary pointer for a use after free.
#pragma GCC diagnostic ignored "-Wuse-after-free"

using namespace zkt;

namespace {

// Reset in SetUp because it outlives a case; it shows a release after which the image itself can
// no longer be asked.
int gImagesDestroyed = 0;

class ProbeImage : public RS3dPixWorld {
public:
    explicit ProbeImage(uint32_t id) : RS3dPixWorld(RenderKey(), id, 0) {}
    ~ProbeImage() override { ++gImagesDestroyed; }
};

class spRS3dPixWorldTest : public ::testing::Test {
protected:
    void SetUp() override { gImagesDestroyed = 0; }
};

} // namespace

TEST_F(spRS3dPixWorldTest, TheImageIsItsOwnRefCountPart) {
    ProbeImage* image = new ProbeImage(1);
    spRS3dPixWorld sp(image);
    // The RefCount part lies at the start of the image, so a pointer made from either address
    // works on the same count.
    EXPECT_EQ(static_cast<void*>(sp.ptr()), static_cast<void*>(static_cast<RefCount*>(sp)));
    spRS3dPixWorld again(static_cast<RefCount*>(image));
    EXPECT_EQ(2, image->GetRefCount());
    EXPECT_TRUE(again == sp);
    EXPECT_EQ(1u, again->ID());
}

TEST_F(spRS3dPixWorldTest, VectorHoldsOneReferencePerElement) {
    ProbeImage* a = new ProbeImage(1);
    ProbeImage* b = new ProbeImage(2);
    {
        spRS3dPixWorldVector images;
        images.push_back(spRS3dPixWorld(a));
        images.push_back(spRS3dPixWorld(b));
        images.push_back(spRS3dPixWorld(a));
        EXPECT_EQ(2, a->GetRefCount());
        EXPECT_EQ(1, b->GetRefCount());

        spRS3dPixWorldVector copy(images);
        // Elements 0 and 2 of both vectors refer to a, which makes 2 + 2.
        EXPECT_EQ(4, a->GetRefCount());
        copy.clear();
        EXPECT_EQ(2, a->GetRefCount());

        images.resize(5);
        EXPECT_FALSE(images.at(4).valid());
        // Elements 1 to 4 go: the last reference to b, one of the two to a, and two empty
        // pointers.
        images.resize(1);
        EXPECT_EQ(1, gImagesDestroyed) << "b went with the tail";
        EXPECT_EQ(1, a->GetRefCount());
        images.erase(0);
        EXPECT_EQ(2, gImagesDestroyed);
    }
    EXPECT_EQ(2, gImagesDestroyed);
}

TEST_F(spRS3dPixWorldTest, CopiesOfAnImageStartUnheld) {
    RenderKey key;
    key.insert(42);
    RS3dPixWorld* original = new RS3dPixWorld(key, 7, 1);
    spRS3dPixWorld holder(original);
    RS3dPixWorld* copy = new RS3dPixWorld(*original);
    EXPECT_EQ(0, copy->GetRefCount());
    EXPECT_TRUE(*copy == *original);
    spRS3dPixWorld copyHolder(copy);
    *copy = RS3dPixWorld(RenderKey(), 7, 1);
    // Assignment replaces the key and ids but keeps the target's count. Taking over the
    // temporary's 0 would upset the release by copyHolder.
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_TRUE(*copy != *original) << "data IDs differ";
    EXPECT_TRUE(*copy == RS3dPixWorld(RenderKey(), 7, 9)) << "time ID does not take part";
}
