/*
 * Checks the image holder XGWorld and the host-backed view XIImageAE. A world either makes its own
 * image, shares a reference-counted one or shows a plain image it does not count. Copying,
 * assigning, killing and destroying worlds move the reference count, which the tests read through
 * RefCount; resizing may replace the image.
 */
#include "platform/XGWorld.h"

#include "platform/XIImageAE.h"
#include "platform/XIImageNative.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zkt;

namespace {

// Reads the count by adding a reference and taking it off again. The image must hold at least one
// reference already, or the removal would drop the last one.
SInt32 RefCount(XIImageAlloc* image) {
    SInt32 n = image->AddRef() - 1;
    image->RemoveRef();
    return n;
}

TEST(XGWorld, SizedWorldIsTheEnginesImage) {
    XGWorld world(100, 50);
    EXPECT_TRUE(world.Valid());
    EXPECT_TRUE(world.BeginDraw());
    EXPECT_EQ(100, world.Width());
    EXPECT_EQ(50, world.Height());
    // 100 pixels of 8 or 4 bytes, with no padding at the end of the row.
    EXPECT_EQ(ZKT_IS_16BIT ? 800 : 400, world.RowBytes());
    EXPECT_EQ(ZKT_IS_16BIT ? 8 : 4, XGWorld::BytesPerPixel());
    EXPECT_TRUE(world.IsBottomUp());
    EXPECT_FALSE(world.IsReadOnly());
    Rect r = world.Bounds();
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(50, r.bottom);
    EXPECT_EQ(100, r.right);
    EXPECT_EQ(16384, XGWorld::MaxWidth());
    EXPECT_EQ(16384, XGWorld::MaxHeight());
    EXPECT_EQ(nullptr, world.GetGWorldPtr());
}

TEST(XGWorld, EmptyWorlds) {
    XGWorld none;
    XGWorld nullRect(static_cast<const Rect*>(nullptr));
    XGWorld nullBase(10, 10, 40, nullptr);
    // The three worlds are empty for different reasons, yet have to answer alike: zero sizes, null
    // pointers and an empty rectangle.
    for (const XGWorld* w : {&none, &nullRect, &nullBase}) {
        EXPECT_FALSE(w->Valid());
        EXPECT_EQ(nullptr, w->GetImage());
        EXPECT_EQ(0, w->Width());
        EXPECT_EQ(0, w->RowBytes());
        EXPECT_EQ(nullptr, w->BaseAddress());
        EXPECT_FALSE(w->IsBottomUp());
        Rect r;
        EXPECT_EQ(&r, w->GetBounds(&r));
        EXPECT_EQ(0, r.bottom);
        EXPECT_EQ(0, r.right);
    }
    // A failed allocation leaves an image without pixels.
    XGWorld zero(0, 10);
    EXPECT_NE(nullptr, zero.GetImage());
    EXPECT_FALSE(zero.Valid());
}

TEST(XGWorld, RectAndCallerMemory) {
    // Top 2, left 3, bottom 12, right 8: the width is 8 - 3 = 5 and the height 12 - 2 = 10.
    Rect r{2, 3, 12, 8};
    XGWorld fromRect(&r);
    EXPECT_EQ(5, fromRect.Width());
    EXPECT_EQ(10, fromRect.Height());
    std::vector<unsigned char> memory(4 * 64);
    // A negative height marks the rows as bottom-up; Height() still answers 4. The memory stays
    // the caller's and must outlive the world.
    XGWorld over(8, -4, 64, memory.data());
    EXPECT_EQ(memory.data(), over.BaseAddress());
    EXPECT_TRUE(over.IsBottomUp());
    EXPECT_EQ(4, over.Height());
}

TEST(XGWorld, CopiesShareOneCountedImage) {
    // Made with new so that it can be destroyed before its copies, which must keep the image
    // alive.
    auto* world = new XGWorld(4, 4);
    XIImageAlloc* image = world->GetImageAlloc();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(world->GetImage(), image);
    EXPECT_EQ(1, RefCount(image));
    XGWorld copy(*world);
    EXPECT_EQ(2, RefCount(image));
    XGWorld assigned;
    assigned = copy;
    EXPECT_EQ(3, RefCount(image));
    assigned = *world; // same image: nothing changes
    EXPECT_EQ(3, RefCount(image));
    delete world;
    EXPECT_TRUE(copy.Valid());
    EXPECT_EQ(2, RefCount(image));
    assigned.Kill();
    EXPECT_EQ(1, RefCount(image));
    EXPECT_FALSE(assigned.Valid());
}

TEST(XGWorld, AttachingImages) {
    auto* counted = new XIImageNative(kEngineImageDepth, 3, 3);
    {
        // The world takes over the reference the new image starts with instead of adding one, so
        // the count stays 1.
        XGWorld world(static_cast<XIImageAlloc*>(counted));
        EXPECT_EQ(1, RefCount(counted));
        world.SetImage(static_cast<XIImageAlloc*>(counted)); // already attached
        EXPECT_EQ(1, RefCount(counted));
        // Without this extra reference the image would go with the world at the end of the scope.
        counted->AddRef(); // keep it past the world
    }
    EXPECT_EQ(1, RefCount(counted));

    // Through the const XIImage pointer the image is shown without being counted, so it must be
    // kept alive by someone else.
    XGWorld plain(static_cast<const XIImage*>(counted));
    EXPECT_EQ(nullptr, plain.GetImageAlloc());
    EXPECT_EQ(1, RefCount(counted));
    // Counting an image that is already shown uncounted adds the reference.
    plain.SetImage(static_cast<XIImageAlloc*>(counted));
    EXPECT_EQ(2, RefCount(counted));
    // Detaching gives back the world's reference, 2 to 1; the last one is removed by hand below.
    plain.SetImage(static_cast<const XIImage*>(nullptr));
    EXPECT_EQ(1, RefCount(counted));
    counted->RemoveRef();
}

TEST(XGWorld, ReSize) {
    XGWorld world(6, 4);
    void* base = world.BaseAddress();
    static_cast<unsigned char*>(base)[0] = 9;
    // The size is still 6 x 4, so the image and its pixels are kept. A different height gives
    // cleared pixels, as the first byte shows: 9 before, 0 after.
    EXPECT_TRUE(world.ReSize(Rect{0, 0, 4, 6}));
    EXPECT_EQ(base, world.BaseAddress());
    EXPECT_EQ(9, static_cast<unsigned char*>(world.BaseAddress())[0]);
    EXPECT_TRUE(world.ReSize(Rect{0, 0, 5, 6}));
    EXPECT_EQ(5, world.Height());
    EXPECT_EQ(0, static_cast<unsigned char*>(world.BaseAddress())[0]);
    // An empty or null rectangle is refused.
    EXPECT_FALSE(world.ReSize(Rect{0, 0, 0, 6}));
    EXPECT_FALSE(world.ReSize(nullptr));

    // A world over a plain image drops it for an image of its own.
    std::vector<unsigned char> pixels(16);
    PF_LayerDef host = {};
    host.width = 2;
    host.height = 2;
    host.rowbytes = 8;
    host.data = pixels.data();
    XIImageAE view(&host, false);
    XGWorld over(static_cast<const XIImage*>(&view));
    EXPECT_TRUE(over.ReSize(Rect{0, 0, 3, 7}));
    EXPECT_NE(&view, over.GetImage());
    EXPECT_EQ(7, over.Width());
    EXPECT_TRUE(over.IsBottomUp());
}

TEST(XGWorld, OrientationForwardsToTheCountedImage) {
    XGWorld world(4, 10);
    // Changing the row order does not change the reported height, which stays positive.
    world.SetBottomUp(false);
    EXPECT_FALSE(world.IsBottomUp());
    EXPECT_EQ(10, world.Height());
    world.Cache();
    EXPECT_EQ(10, world.Height());
}

TEST(XIImageAE, ReadsTheHostWorldLive) {
    std::vector<unsigned char> pixels(4 * 64);
    PF_LayerDef host = {};
    host.world_flags = PF_WorldFlag_WRITEABLE;
    host.width = 10;
    host.height = 4;
    host.rowbytes = 64;
    host.data = pixels.data();
    XIImageAE view(&host, false);
    XGWorld world(static_cast<const XIImage*>(&view));
    EXPECT_EQ(10, world.Width());
    EXPECT_EQ(64, world.RowBytes());
    EXPECT_EQ(32, view.GetBitDepth());
    EXPECT_EQ(32, view.GetColorSpace());
    EXPECT_FALSE(world.IsBottomUp());
    EXPECT_FALSE(world.IsReadOnly());
    EXPECT_EQ(nullptr, view.GetNative());
    // The view keeps no copy of the size or depth: changes made to the host structure show at
    // once, so the structure must outlive the view.
    host.width = 7;
    host.world_flags |= PF_WorldFlag_DEEP;
    EXPECT_EQ(7, world.Width());
    EXPECT_EQ(64, view.GetBitDepth());
    // The second argument makes the view read-only even though the host world is marked writeable.
    XIImageAE readOnly(&host, true);
    EXPECT_TRUE(readOnly.IsReadOnly());
}

} // namespace
