// Pictures from the test program's own resources (EngineTests.rsrc):
// bitmap 300 is 2 x 1, bitmap 301 4 x 4 in four colour quarters.
#include "platform/StResPicture.h"

#include "foundation/LException.h"
#include "platform/ResourceImp.h"
#include "platform/XPort.h"

#include "zktport/LastError.h"

#include <gtest/gtest.h>

using namespace zkt;

namespace {

// Every test must leave as many live pictures as it found. TearDown disposes of the cache before
// comparing, because cached bitmaps count as live until then.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        SetResourceInstance(nullptr);
        fLive = LivePictureCount();
    }
    void TearDown() override {
        StResPicture::DisposeCache();
        EXPECT_EQ(fLive, LivePictureCount());
    }
    SInt32 fLive = 0;
};

TEST_F(Pictures, BoundsComeFromTheBitmap) {
    HBITMAP picture = GetPicture(300);
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(fLive + 1, LivePictureCount());
    Rect r{9, 9, 9, 9};
    SetLastError(5); // a failure left over from an earlier call does not count
    // Bounds start at 0, 0 whatever the rectangle held before, so the 2 x 1 bitmap gives bottom 1
    // and right 2.
    EXPECT_EQ(0, GetPictureBounds(picture, &r));
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(1, r.bottom);
    EXPECT_EQ(2, r.right);
    EXPECT_EQ(paramErr, GetPictureBounds(nullptr, &r));
    KillPicture(picture);
    // A failed load is not counted: one load and one kill leave the count where TearDown expects
    // it.
    EXPECT_EQ(nullptr, GetPicture(999));
}

TEST_F(Pictures, KillingMoreThanWereLoadedThrowsAndKeepsTheCount) {
    // Bring the count to 0 first, whatever earlier tests left.
    ASSERT_EQ(0, fLive);
    try {
        // With the count at 0 there is nothing left to kill, so this must throw before the count
        // becomes -1.
        KillPicture(nullptr);
        FAIL() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(SInt32(ZKT_FOURCC('a', 's', 'r', 't')), e.GetErrorCode());
    }
    EXPECT_EQ(0, LivePictureCount());
}

TEST_F(Pictures, WithoutTheCacheEachObjectLoadsAndDeletesItsOwn) {
    {
        StResPicture a(300);
        StResPicture b(300);
        EXPECT_FALSE(!a);
        // Without a cache the object owns its bitmap and deletes it at the end of the scope, so
        // two objects for the same ID hold two handles and raise the count by 2.
        EXPECT_TRUE(a.OwnsPicture());
        EXPECT_NE(static_cast<HBITMAP>(a), static_cast<HBITMAP>(b));
        EXPECT_EQ(fLive + 2, LivePictureCount());
    }
    EXPECT_EQ(fLive, LivePictureCount());
    StResPicture missing(999);
    EXPECT_TRUE(!missing);
}

TEST_F(Pictures, WithTheCacheObjectsShareOneBitmapUntilTheCacheGoes) {
    StResPicture::InitCache();
    StResPicture::InitCache(); // a second call keeps the one map
    HBITMAP shared = nullptr;
    {
        StResPicture a(300);
        StResPicture b(300);
        EXPECT_FALSE(a.OwnsPicture());
        // Kept past the objects so the handle can be checked once the cache is gone.
        shared = a;
        EXPECT_EQ(shared, static_cast<HBITMAP>(b));
        EXPECT_EQ(fLive + 1, LivePictureCount());
    }
    EXPECT_EQ(fLive + 1, LivePictureCount()); // destroying them deleted nothing
    {
        StResPicture missing(999);
        EXPECT_TRUE(!missing);
        ASSERT_NE(nullptr, StResPicture::sPictureMap);
        // The failed load is remembered as well: ID 999 has an entry in the map although there is
        // no bitmap for it.
        EXPECT_EQ(1u, StResPicture::sPictureMap->count(999)); // entered with null
    }
    StResPicture::DisposeCache();
    EXPECT_EQ(nullptr, StResPicture::sPictureMap);
    EXPECT_EQ(fLive, LivePictureCount());
    // GetObjectType answers 0 for a handle that no longer names a GDI object.
    EXPECT_EQ(0u, GetObjectType(shared)); // deleted once
}

TEST_F(Pictures, DrawingScalesTheWholeBitmapIntoTheRectangle) {
    HWND window = zkt_create_window(10, 10);
    HDC dc = GetDC(window);
    XPort port;
    SetPort(&port);
    port.BeginDraw(dc);
    HBITMAP picture = GetPicture(301);
    // The rectangle covers x and y 2 to 3, as right and bottom are exclusive. Each 2 x 2 quarter
    // shrinks to one pixel: red at (2, 2), green at (3, 2), blue at (2, 3), white at (3, 3). Pixel
    // (4, 4) lies outside and stays black.
    const Rect dst{2, 2, 4, 4}; // 4 x 4 into 2 x 2: one pixel per quarter
    DrawPicture(picture, &dst);
    port.EndDraw();
    EXPECT_EQ(&port, GetPort(nullptr)); // the bitmap drawing put it back
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 2, 2));
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(dc, 3, 2));
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 2, 3));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 3, 3));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 4, 4));
    KillPicture(picture);
    SetPort(nullptr);
    EXPECT_THROW(DrawPicture(picture, &dst), LException);
    ReleaseDC(window, dc);
    zkt_destroy_window(window);
}

} // namespace
